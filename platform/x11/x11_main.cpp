// klotterin: the X11 shell around the core. One instance per user; the scene is saved at Esc,
// Exit, SIGTERM, SIGINT, SIGHUP and when the X connection ends, and the program exits with 0.

#include "app/shell_choice.h"
#include "platform/wayland/wayland_run.h"
#include "platform/x11/x11_instance.h"
#include "platform/x11/x11_shell.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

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
    X11Shell shell;
    return shell.run();
}
