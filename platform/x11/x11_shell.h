#pragma once

// The X11 shell: one object, built in main, that owns the scene and every part around it.
// X events reach it through a GDK filter on the toolkit's one connection, so one blocking
// main loop waits on them, D-Bus and the signals alike; each toolkit callback finds the shell
// through the user data it carries.

#include "app/scene.h"
#include "platform/linux/ending_signals.h"
#include "platform/linux/global_quit_shortcut.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/tray_icon.h"
#include "platform/x11/x11_desktop_scale.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_full_screen.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_overlay.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/x11_work_area.h"

#include <gdk/gdk.h>

#include <optional>
#include <string>

class X11Shell {
public:
    // The toolkit started on its X11 backend; the instance's lock taken.
    explicit X11Shell(SingleInstance& instance);
    X11Shell(const X11Shell&) = delete;
    X11Shell& operator=(const X11Shell&) = delete;
    ~X11Shell();

    // Shows the overlay and the tray icon, plays until Esc, Exit, a signal or the end of the
    // connection, and saves the scene: the program's exit code.
    int run();

private:
    static GdkFilterReturn filterEvent(GdkXEvent* native, GdkEvent*, gpointer shell);
    static int onConnectionLost(Display*);

    void watchEvents();
    void runLoop();
    void onRootEvent(const XEvent& event);
    void onRootProperty(Atom property);
    X11WorkArea::Measured measure();
    void followIfChanged();
    void checkForFullScreen();
    void takeEscape();
    void closeOpenDialogs();
    std::vector<Window> openDialogWindows() const;
    // A signal or the user's global key: the program ends and whatever is open closes.
    void endAtOnce();

    SingleInstance& instance_;
    X11Display x_;
    // The platform presents through the overlay, which is made after the scene whose hit map
    // it follows; nothing is presented before run starts the scene.
    X11Platform platform_{overlay_};
    Scene scene_{platform_};
    X11Overlay overlay_{x_, scene_.hitMap()};
    X11WorkArea workArea_{x_};
    X11DesktopScale scale_{x_};
    X11FullScreenWatch fullScreen_{x_, workArea_.struts()};
    X11Input input_{x_, scene_, overlay_};
    TrayIcon tray_{scene_, [this] { takeEscape(); }, [this] { input_.watchPastGrabs(); }};
    EndingSignals signals_{[this] { endAtOnce(); }};
    GlobalQuitShortcut quitShortcut_{[this] { endAtOnce(); }};
};
