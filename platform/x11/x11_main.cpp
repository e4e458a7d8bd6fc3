// klotterin: the X11 shell around the core. One instance per user; the scene is saved at Esc,
// Exit, SIGTERM, SIGINT, SIGHUP and when the X connection ends, and the program exits with 0.

#include "app/scene.h"
#include "persist/utf8.h"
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

using Clock = std::chrono::steady_clock;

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
    stopSounds();
    shell.scene->saveAtSessionEnd();
    _exit(0);
}

// The refresh period of the primary monitor's mode; 60 Hz where it does not say.
Clock::duration refreshPeriod() {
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
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hertz));
}

gboolean onTimeout(gpointer fired) {
    *static_cast<bool*>(fired) = true;
    return G_SOURCE_REMOVE;
}

// Blocks in the toolkit's loop until an event (X, D-Bus, a signal) or the time is up.
void waitUntil(Clock::time_point when) {
    const auto milliseconds =
        std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    bool fired = false;
    const guint timeout =
        g_timeout_add(static_cast<guint>(std::max<long>(milliseconds, 1)), onTimeout, &fired);
    g_main_context_iteration(nullptr, TRUE);
    if (!fired) {
        g_source_remove(timeout);
    }
}

void dispatchPending(const Scene& scene) {
    while (g_main_context_iteration(nullptr, FALSE) && scene.running()) {
    }
}

void reportResting(bool resting) {
    if (resting != shell.resting) {
        shell.resting = resting;
        reportProgress();
        XFlush(shell.display);
    }
}

// Passes paced to the display while anything moves; a wait with no timer when nothing does.
void runLoop(Scene& scene) {
    const Clock::duration period = refreshPeriod();
    // What the start left waiting (the tray's set-up among it) is no time the world missed.
    dispatchPending(scene);
    Clock::time_point previous = Clock::now();
    Clock::time_point nextPass = previous;
    while (scene.running()) {
        dispatchPending(scene);
        if (!scene.running()) {
            break;
        }
        if (!scene.needsPass()) {
            reportResting(true);
            g_main_context_iteration(nullptr, TRUE);
            // Time spent waiting is no time the world missed.
            previous = Clock::now();
            nextPass = previous;
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now < nextPass) {
            waitUntil(nextPass);
            continue;
        }
        // A pass that ran late does not make the next ones hurry.
        nextPass = std::max(nextPass + period, now);
        scene.runPass(std::chrono::duration<float>(now - previous).count());
        previous = now;
        ++shell.passes;
        shell.resting = false;
        reportProgress();
        XFlush(shell.display);
    }
}

}  // namespace

std::optional<std::wstring> X11Platform::knownFolderPath() {
    const gchar* folder = g_get_user_data_dir();
    if (folder == nullptr || *folder == '\0') {
        return std::nullopt;
    }
    return fromUtf8(folder);
}

void X11Platform::debugOutput(const std::wstring& text) {
    std::fputs(toUtf8(text).c_str(), stderr);
}

int main(int argc, char** argv) {
    const ShellChoice choice = chooseShell(gatherShellFacts(argc, argv));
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
    if (!initOverlayWindow(scene)) {
        return 1;
    }
    XSetIOErrorHandler(onConnectionLost);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal, onSignal, nullptr);
    }
    watchEvents();
    addTrayIcon();
    grabEscape(true);
    checkForFullScreen();
    scene.start(shell.desktop);
    refreshTrayMenu();
    listenForKnocks();
    runLoop(scene);

    stopSounds();
    scene.saveAtExit();
    releaseImages();
    return 0;
}
