// klotterin: the Linux program, on the Wayland shell where the compositor offers the layer
// shell, else on the X11 shell around the core (also under a Wayland session, through
// XWayland). One instance per user, which takes commands from later starts; the scene is
// saved at Esc, Exit, --quit, the ending signals (platform/linux/ending_signals.h) and, on
// X11, when the X connection ends, and the program exits with 0.

#include "app/shell_choice.h"
#include "persist/utf8.h"
#include "platform/linux/gtk_dialogs.h"
#include "platform/linux/launch.h"
#include "platform/wayland/wayland_presence.h"
#include "platform/wayland/wayland_shell.h"
#include "platform/x11/x11_shell.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    SingleInstance instance;
    SceneFileLock sceneLock;
    const Launch launch = ::launch(argc, argv, instance, sceneLock);
    if (launch.exitStatus) {
        return *launch.exitStatus;
    }
    const ShellDecision decision = chooseShell(gatherShellFacts(launch.shell));
    if (decision.shell == ShellChoice::Automatic) {
        std::fprintf(stderr, "klotterin: %s\n", std::string(decision.refusal).c_str());
        return EXIT_WRONG_COMMAND_LINE;
    }
    const bool wayland = decision.shell == ShellChoice::Wayland;
    // Each overlay needs its own backend of the toolkit. The command line is the program's
    // own: the toolkit gets none of it.
    gdk_set_allowed_backends(wayland ? "wayland" : "x11");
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
        std::fprintf(stderr, "klotterin: cannot open the %s display\n", wayland ? "Wayland" : "X");
        return launch.noLock.empty() ? 1 : EXIT_NO_LOCK;
    }
    if (!launch.noLock.empty()) {
        GtkDialogs().showMessage(fromUtf8(launch.noLock), L"Klotterin");
        return EXIT_NO_LOCK;
    }
    if (wayland) {
        WaylandShell shell(instance);
        return shell.run();
    }
    X11Shell shell(instance);
    return shell.run();
}
