#include "platform/x11/x11_shell.h"

#include "app/pass_pacer.h"
#include "platform/linux/glib_loop.h"
#include "platform/linux/remote_command.h"

#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// Xlib calls its handler for the end of the connection with no user data, and there is one
// connection: the shell it ends, while one runs.
X11Shell* connectionOwner = nullptr;

void waitForEvent() {
    g_main_context_iteration(nullptr, TRUE);
}

}  // namespace

X11Shell::X11Shell(SingleInstance& instance) : instance_(instance) {}

X11Shell::~X11Shell() {
    gdk_window_remove_filter(nullptr, filterEvent, this);
    if (connectionOwner == this) {
        XSetIOErrorHandler(nullptr);
        connectionOwner = nullptr;
    }
}

int X11Shell::run() {
    if (!x_.queryExtensions()) {
        return 1;
    }
    scale_.watch();
    const X11WorkArea::Measured measured = measure();
    if (!overlay_.create(measured.desktop, measured.primaryInRoot)) {
        return 1;
    }
    connectionOwner = this;
    XSetIOErrorHandler(onConnectionLost);
    watchEvents();
    tray_.show();
    quitShortcut_.start();
    input_.grabEscape(true);
    checkForFullScreen();
    scene_.start(overlay_.desktop());
    tray_.refresh();
    instance_.serve([this](const RemoteCommand& command) {
        return carryOutRemoteCommand(
            scene_, tray_, [this] { closeOpenDialogs(); }, command);
    });
    runLoop();

    platform_.sounds().stop();
    scene_.saveAtExit();
    return 0;
}

// The session is gone with the connection: the scene is written without a box, and the
// process ends here, as Xlib allows no return.
int X11Shell::onConnectionLost(Display*) {
    connectionOwner->platform_.sounds().stop();
    connectionOwner->scene_.saveAtSessionEnd();
    _exit(0);
}

// Passes paced to the display while anything moves; a wait with no timer when nothing does.
void X11Shell::runLoop() {
    PassPacer pacer(x_.refreshPeriod());
    for (dispatchPending(scene_); scene_.running(); dispatchPending(scene_)) {
        const PassPacer::Step step = pacer.next(scene_.needsPass(), steadyNow());
        switch (step.action) {
            case PassPacer::Step::Action::Rest:
                overlay_.reportResting(true);
                waitForEvent();
                break;
            case PassPacer::Step::Action::WaitForDisplay:
                waitForEvent();
                break;
            case PassPacer::Step::Action::WaitUntil:
                waitForEventOrUntil(step.until);
                break;
            case PassPacer::Step::Action::Pass:
                scene_.runPass(step.worldSeconds);
                overlay_.countPass();
                break;
        }
    }
}

void X11Shell::watchEvents() {
    // The toolkit selects on the root window through the same connection: its mask is kept.
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_.display, x_.root, &attributes);
    XSelectInput(x_.display, x_.root,
                 attributes.your_event_mask | SubstructureNotifyMask | PropertyChangeMask);
    XRRSelectInput(x_.display, x_.root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask |
                       RROutputPropertyNotifyMask);
    gdk_window_add_filter(nullptr, filterEvent, this);
}

GdkFilterReturn X11Shell::filterEvent(GdkXEvent* native, GdkEvent*, gpointer shell) {
    X11Shell& self = *static_cast<X11Shell*>(shell);
    const XEvent& event = *static_cast<XEvent*>(native);
    if (self.overlay_.takePutDone(event)) {
        return GDK_FILTER_REMOVE;
    }
    if (self.input_.takeWatchedEscape(event)) {
        self.takeEscape();
        return GDK_FILTER_CONTINUE;
    }
    if (self.scale_.changesWith(event)) {
        self.followIfChanged();
    }
    const Window overlay = self.overlay_.window();
    if (event.xany.window == overlay) {
        self.input_.takeOverlayEvent(event);
        return GDK_FILTER_REMOVE;
    }
    if (self.workArea_.struts().changeWith(event, overlay)) {
        self.followIfChanged();
    }
    if (event.xany.window == self.x_.root ||
        event.type == self.x_.randrEventBase + RRScreenChangeNotify) {
        self.onRootEvent(event);
        return event.type == KeyPress ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
    }
    if (self.fullScreen_.changesWith(event)) {
        self.checkForFullScreen();
    }
    return GDK_FILTER_CONTINUE;
}

void X11Shell::onRootEvent(const XEvent& event) {
    switch (event.type) {
        case KeyPress:
            if (input_.isEscape(event)) {
                takeEscape();
            }
            return;
        case MapNotify:
            overlay_.keepOnTop(event.xmap.window, openDialogWindows());
            return;
        case UnmapNotify:
            overlay_.followGone(event.xunmap.window, openDialogWindows());
            return;
        case ConfigureNotify:
            // Only a window now stacked straight over the overlay covers it; moves and
            // restacks below it do not.
            if (event.xconfigure.above == overlay_.window()) {
                overlay_.keepOnTop(event.xconfigure.window, openDialogWindows());
            }
            return;
        case PropertyNotify:
            onRootProperty(event.xproperty.atom);
            return;
        default:
            if (event.type == x_.fixesEventBase + XFixesSelectionNotify) {
                overlay_.followCompositor();
            } else if (event.type == x_.randrEventBase + RRScreenChangeNotify) {
                XRRUpdateConfiguration(const_cast<XEvent*>(&event));
                followIfChanged();
            }
            return;
    }
}

// The windows on the root that hold the open boxes and dialogs: their window manager's
// frames, or themselves without one.
std::vector<Window> X11Shell::openDialogWindows() const {
    std::vector<Window> windows;
    for (GtkDialog* dialog : platform_.dialogs().open()) {
        GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(dialog));
        const Window top = shown != nullptr ? x_.topLevelOf(gdk_x11_window_get_xid(shown)) : None;
        if (top != None) {
            windows.push_back(top);
        }
    }
    return windows;
}

void X11Shell::onRootProperty(Atom property) {
    if (workArea_.changeWith(property)) {
        followIfChanged();
    } else if (fullScreen_.changesWith(property)) {
        checkForFullScreen();
    }
}

// The scene plays in the logical pixels of the scale the desktop asks for.
X11WorkArea::Measured X11Shell::measure() {
    X11WorkArea::Measured measured = workArea_.measure(overlay_.window());
    measured.desktop = logicalDesktopOf(measured.desktop, scale_.read());
    return measured;
}

// Desktops rewrite their work areas, and the server reports screen changes, often without
// a change to the monitors: only a change ends a drag and rebuilds the world.
void X11Shell::followIfChanged() {
    const X11WorkArea::Measured now = measure();
    if (now.desktop == overlay_.desktop()) {
        return;
    }
    if (!overlay_.follow(now.desktop, now.primaryInRoot)) {
        scene_.quit();
        return;
    }
    scene_.changeDesktop(now.desktop);
}

void X11Shell::checkForFullScreen() {
    const bool aside = fullScreen_.activeCoversAMonitor(overlay_);
    if (aside != scene_.standingAside()) {
        scene_.standAside(aside);
        input_.grabEscape(!aside);
    }
}

// Esc pressed: the program ends and whatever is open closes, unless it stands aside.
void X11Shell::takeEscape() {
    if (scene_.onEscape()) {
        closeOpenDialogs();
    }
}

// Ends whatever box, dialog or menu is open, as Esc ends the program from inside one.
void X11Shell::closeOpenDialogs() {
    platform_.dialogs().closeAll();
    tray_.close();
}

void X11Shell::endAtOnce() {
    scene_.quit();
    closeOpenDialogs();
}
