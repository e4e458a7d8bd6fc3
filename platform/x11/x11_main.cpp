// klotterin: the X11 shell around the core. One instance per user; the scene is saved at Esc,
// Exit, SIGTERM, SIGINT, SIGHUP and when the X connection ends, and the program exits with 0.

#include "platform/x11/x11_instance.h"
#include "platform/x11/x11_shell.h"

#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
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
    X11Shell shell;
    return shell.run();
}
