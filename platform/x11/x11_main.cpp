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
    const Launch launch = ::launch(argc, argv, instance);
    if (launch.exitStatus) {
        return *launch.exitStatus;
    }
    if (launch.shell == ShellChoice::Wayland) {
        std::fputs("klotterin: this build has no Wayland shell; it runs on X11\n", stderr);
    }
    // The overlay needs the X11 backend, also under a Wayland session (XWayland). The command
    // line is the program's own: the toolkit gets none of it.
    gdk_set_allowed_backends("x11");
    // Without this the toolkit loads the GL driver (LLVM with it: some 47 MiB resident) only
    // to choose visuals for GL, which nothing here draws with. A user's own choice stands, and
    // programs started from here get their GL back.
    const bool glChosen = g_getenv("GDK_GL") != nullptr;
    if (!glChosen) {
        g_setenv("GDK_GL", "disable", TRUE);
    }
    int toolkitArgc = 1;
    const bool toolkit = gtk_init_check(&toolkitArgc, &argv);
    if (!glChosen) {
        g_unsetenv("GDK_GL");
    }
    if (!toolkit) {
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
