#pragma once

// The X11 half of the overlay: every handle the shell holds for the life of the process, and
// the scene it serves. One X connection, GDK's, carries the overlay, the toolkit's boxes and
// dialogs and the tray's fallback icon; X events reach the shell through a GDK filter, so
// one blocking main loop waits on all of them.

#include "app/desktop.h"
#include "physics/pixel_point.h"
#include "platform/linux/linux_platform.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Scene;
class TrayIcon;
struct FrameBuffer;

// The services of the seam: the present through X11, the rest Linux's.
class X11Platform final : public LinuxPlatform {
public:
    void presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) override;
};

struct X11Shell {
    Scene* scene = nullptr;
    X11Platform* platform = nullptr;
    TrayIcon* tray = nullptr;
    Display* display = nullptr;
    Window root = 0;
    Window overlay = 0;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    GC gc = nullptr;
    // A compositing manager blends the window's alpha; without one the bounding shape
    // follows it.
    bool composited = false;
    // An unmapped window whose bounding shape is where the picture's shape is built: a shape
    // change of a window that is shown costs the server a pass over the screen's windows and
    // every rectangle of the shape (thousands for a first-start scene), one of a window that
    // is not shown only the rectangles. The overlay takes the built shape over in one change.
    Window shapeStore = 0;
    int shapeEventBase = 0;
    int fixesEventBase = 0;
    int randrEventBase = 0;
    // The desktop last handed to the scene, and where the overlay covers the monitors the
    // scene plays on, in root-window pixels.
    Desktop desktop;
    ScreenRect overlayRect;
    // The shell's copy of one tile of the scene's frame: a shared-memory image where the
    // server offers one, else a plain image put over the connection. Its segment's record
    // stays where it is while the image lives: the image points to it.
    struct TileImage {
        XImage* image = nullptr;
        XShmSegmentInfo shm{};
        bool shared = false;
        // Where the tile lies in the overlay window.
        ScreenRect rect;
        // The request number of the last shared put while the server has not said it is done
        // reading the image; 0 once it has.
        unsigned long pendingPut = 0;
    };
    std::vector<std::unique_ptr<TileImage>> images;
    // Counted for whoever watches the overlay's progress property (tests, benchmarks), with
    // whether the loop waits for input because nothing moves and the presents' time.
    uint32_t passes = 0;
    uint32_t presents = 0;
    bool resting = false;
    uint32_t presentMicroseconds = 0;
    Atom progressAtom = 0;
    bool escapeGrabbed = false;
    // The last window stacked over the overlay, and how often in a row lately.
    struct Rival {
        Window window = 0;
        int rounds = 0;
        std::chrono::steady_clock::time_point since;
    } rival;
};

extern X11Shell shell;

// The overlay window over every monitor with an image per tile and empty shapes, mapped;
// false (after saying why on stderr) when the display cannot carry it.
bool initOverlayWindow(Scene& scene);
// The images' memory given back, at the end.
void releaseImages();
// The monitors and their work areas in play-area pixels (app/desktop.h).
Desktop measureDesktop();
bool sameDesktop(const Desktop& a, const Desktop& b);
// Where no desktop publishes a work area, the monitors' work areas (root-window pixels) are
// what the docks' struts leave, and the windows asked are followed for changes of theirs.
void leaveOutStruts(std::vector<Monitor>& monitors);
// An event after which the struts may keep another part of the screen.
bool changesStruts(const XEvent& event);
// The events the struts' follower asks for on the window: none where it follows none.
long strutEventsOf(Window window);
// The desktop changed: window, image and world follow.
void followScreen(const Desktop& desktop);
// A window's property of 32-bit items of the type; empty when it is not set as such.
std::vector<unsigned long> windowItems(Window window, const char* name, Atom type);
// A compositing manager started or stopped: the shapes change over (a whole-window reshape,
// as rare as that event).
void followCompositor();
// Puts the overlay back on top after another window was mapped or stacked over it.
void keepOnTop(Window stacked);
// The server's word that a shared put is done (true), handled; false for other events.
bool takePutDone(const XEvent& event);
// Publishes the pass and present counts, the resting flag and the presents' time on the
// overlay.
void reportProgress();

// X events for the shell: pointer, Esc, screen and stacking changes, the followed window.
void watchEvents();
// Esc (without Ctrl, Shift, Alt or Super) is taken on the whole display while grabbed.
void grabEscape(bool grab);
// Esc pressed: the program ends and whatever is open closes, unless it stands aside.
void takeEscape();

// Full-screen programs: the active window followed, the scene stood aside while it covers
// the primary monitor.
void checkForFullScreen();
// A property or structure event of a window other than the overlay.
void noticeWindowEvent(const XEvent& event);

// One copy per user: a lock held for the life of the process, false when another copy holds
// it. A second start knocks on a socket beside it before it ends, and the copy that listens
// there says that it runs.
bool takeInstanceLock();
void knockOnRunningCopy();
void listenForKnocks();

// Ends whatever box, dialog or menu is open, as Esc ends the program from inside one.
void closeOpenDialogs();
