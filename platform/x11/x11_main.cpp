// klotterin: the X11 shell around the core. One instance per user, which takes commands from
// later starts; the scene is saved at Esc, Exit, --quit, the ending signals
// (platform/linux/ending_signals.h) and when the X connection ends, and the program exits
// with 0.

#include "persist/utf8.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/launch.h"
#include "platform/x11/x11_shell.h"

#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
    SingleInstance instance;
    SceneFileLock sceneLock;
    const Launch launch = ::launch(argc, argv, instance, sceneLock);
    if (launch.exitStatus) {
        return *launch.exitStatus;
    }
    if (launch.shell == ShellChoice::Wayland) {
        std::fputs("klotterin: this build has no Wayland shell; it runs on X11\n", stderr);
    }
    // The overlay needs the X11 backend, also under a Wayland session (XWayland). The command
    // line is the program's own: the toolkit gets none of it.
    gdk_set_allowed_backends("x11");
    int toolkitArgc = 1;
    if (!gtk_init_check(&toolkitArgc, &argv)) {
        std::fprintf(stderr, "klotterin: cannot open the X display\n");
        return launch.noLock.empty() ? 1 : EXIT_NO_LOCK;
    }
    if (!launch.noLock.empty()) {
        GtkDialogs().showMessage(fromUtf8(launch.noLock), L"Klotterin");
        return EXIT_NO_LOCK;
    }
    X11Shell shell(instance);
    return shell.run();
}
