/*
 * Gathers the facts for the shell choice and runs the program on Wayland from the instance lock to
 * the saved scene. The run builds its parts in order, each resting on the one before: lock,
 * toolkit, connected shell, platform, scene, tray. Signals and the tray's Esc meet in Ending,
 * which closes open dialogs and the tray.
 */
#include "platform/wayland/wayland_run.h"

#include "app/scene.h"
#include "platform/linux/tray_icon.h"
#include "platform/wayland/wayland_platform.h"
#include "platform/wayland/wayland_shell.h"
#include "platform/x11/x11_instance.h"

#include <gdk/gdkwayland.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <wayland-client.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) {
        *static_cast<bool*>(data) = true;
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

// A compositor that cannot be reached counts as one without the layer shell. The globals are
// announced within the round trip, so the answer is settled when it returns.
bool layerShellOffered() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return false;
    }
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener{onGlobal, onGlobalRemove};
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

// What ends the program from outside and what Esc ends from inside a menu reach these.
struct Ending {
    Scene& scene;
    WaylandPlatform& platform;
    TrayIcon* tray = nullptr;

    // Needs tray to be set, which happens only after the tray is built.
    void closeOpen() {
        platform.dialogs().closeAll();
        tray->close();
    }
};

// GLib calls this from the main loop and not inside the signal handler, so it may touch the scene
// and the dialogs. The source is kept, so a further signal is handled too.
gboolean onSignal(gpointer ending) {
    auto* end = static_cast<Ending*>(ending);
    end->scene.quit();
    end->closeOpen();
    return G_SOURCE_CONTINUE;
}

}  // namespace

ShellFacts gatherShellFacts(int argc, char** argv) {
    ShellFacts facts;
    for (int i = 1; i < argc; ++i) {
        // Arguments that name no shell are skipped; of several that do, the last one wins.
        if (const std::optional<ShellKind> asked = requestedShell(argv[i])) {
            facts.requested = asked;
        }
    }
    const char* display = std::getenv("WAYLAND_DISPLAY");
    facts.waylandSession = display != nullptr && *display != '\0';
    facts.layerShellOffered =
        facts.waylandSession && facts.requested != ShellKind::X11 && layerShellOffered();
    return facts;
}

int runWaylandShell(int argc, char** argv) {
    if (!takeInstanceLock()) {
        knockOnRunningCopy();
        return 1;
    }
    // GDK picks its backend when GTK starts, so this has to come before gtk_init_check.
    gdk_set_allowed_backends("wayland");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "klotterin: cannot open the Wayland display\n");
        return 1;
    }
    WaylandShell wayland(gdk_wayland_display_get_wl_display(gdk_display_get_default()));
    if (!wayland.connect()) {
        return 1;
    }
    WaylandPlatform platform(wayland);
    Scene scene(platform);
    Ending ending{scene, platform};
    TrayIcon tray(scene, [&ending] {
        if (ending.scene.onEscape()) {
            ending.closeOpen();
        }
    });
    // The tray's callback needs ending and ending needs the tray, so the pointer is filled in
    // here, before a signal or Esc can use it.
    ending.tray = &tray;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal, onSignal, &ending);
    }
    tray.show();
    wayland.start(scene);
    tray.refresh();
    listenForKnocks(platform);
    wayland.run();

    platform.sounds().stop();
    scene.saveAtExit();
    return 0;
}
