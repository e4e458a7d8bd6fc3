// klotterin: the X11 shell around the core. One instance per user; the scene is saved at Esc,
// Exit, SIGTERM, SIGINT, SIGHUP and when the X connection ends, and the program exits with 0.

#include "app/pass_pacer.h"
#include "app/scene.h"
#include "platform/linux/glib_loop.h"
#include "platform/linux/tray_icon.h"
#include "platform/wayland/wayland_run.h"
#include "platform/x11/x11_shell.h"

#include <X11/extensions/Xrandr.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

void quitProgram() {
    shell.scene->quit();
    closeOpenDialogs();
}

gboolean onSignal(gpointer) {
    quitProgram();
    return G_SOURCE_CONTINUE;
}

// The session is gone with the connection: the scene is written without a box, and the
// process ends here, as Xlib allows no return.
int onConnectionLost(Display*) {
    shell.platform->sounds().stop();
    shell.scene->saveAtSessionEnd();
    _exit(0);
}

// The refresh period of the primary monitor's mode; 60 Hz where it does not say.
PassPacer::Time refreshPeriod() {
    double hertz = 0.0;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(shell.display, shell.root);
    const RROutput primary = XRRGetOutputPrimary(shell.display, shell.root);
    for (int c = 0; resources != nullptr && c < resources->ncrtc && hertz == 0.0; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(shell.display, resources, resources->crtcs[c]);
        const bool wanted =
            crtc != nullptr && crtc->mode != None &&
            (primary == None || std::find(crtc->outputs, crtc->outputs + crtc->noutput, primary) !=
                                    crtc->outputs + crtc->noutput);
        for (int m = 0; wanted && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id == crtc->mode && mode.hTotal != 0 && mode.vTotal != 0) {
                hertz = static_cast<double>(mode.dotClock) / (mode.hTotal * mode.vTotal);
            }
        }
        if (crtc != nullptr) {
            XRRFreeCrtcInfo(crtc);
        }
    }
    if (resources != nullptr) {
        XRRFreeScreenResources(resources);
    }
    if (hertz < 20.0 || hertz > 500.0) {
        hertz = 60.0;
    }
    return std::chrono::duration_cast<PassPacer::Time>(std::chrono::duration<double>(1.0 / hertz));
}

void reportResting(bool resting) {
    if (resting != shell.resting) {
        shell.resting = resting;
        reportProgress();
        XFlush(shell.display);
    }
}

void runLoop(Scene& scene) {
    PassPacer pacer(refreshPeriod());
    for (dispatchPending(scene); scene.running(); dispatchPending(scene)) {
        const PassPacer::Step step = pacer.next(scene.needsPass(), steadyNow());
        switch (step.action) {
            case PassPacer::Step::Action::Rest:
                reportResting(true);
                g_main_context_iteration(nullptr, TRUE);
                break;
            case PassPacer::Step::Action::WaitForDisplay:
                g_main_context_iteration(nullptr, TRUE);
                break;
            case PassPacer::Step::Action::WaitUntil:
                waitForEventOrUntil(step.until);
                break;
            case PassPacer::Step::Action::Pass:
                scene.runPass(step.worldSeconds);
                ++shell.passes;
                shell.resting = false;
                reportProgress();
                XFlush(shell.display);
                break;
        }
    }
}

}  // namespace

void closeOpenDialogs() {
    shell.platform->dialogs().closeAll();
    shell.tray->close();
}

int main(int argc, char** argv) {
    const ShellDecision choice = chooseShell(gatherShellFacts(argc, argv));
    if (!choice.shell) {
        std::fprintf(stderr, "klotterin: %s\n", std::string(choice.refusal).c_str());
        return 1;
    }
    if (*choice.shell == ShellKind::Wayland) {
        return runWaylandShell(argc, argv);
    }
    if (!takeInstanceLock()) {
        knockOnRunningCopy();
        return 1;
    }
    // The overlay needs the X11 backend, also under a Wayland session (XWayland).
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "klotterin: cannot open the X display\n");
        return 1;
    }
    X11Platform platform;
    Scene scene(platform);
    TrayIcon tray(scene, takeEscape);
    shell.platform = &platform;
    shell.tray = &tray;
    if (!initOverlayWindow(scene)) {
        return 1;
    }
    XSetIOErrorHandler(onConnectionLost);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal, onSignal, nullptr);
    }
    watchEvents();
    tray.show();
    grabEscape(true);
    checkForFullScreen();
    scene.start(shell.desktop);
    tray.refresh();
    listenForKnocks();
    runLoop(scene);

    platform.sounds().stop();
    scene.saveAtExit();
    releaseImages();
    return 0;
}
