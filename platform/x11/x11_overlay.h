#pragma once

// The overlay: one override-redirect window of a 32-bit visual over the monitors the scene
// plays on, an image per tile of the frame, and the shape that follows the picture, so that
// presses beside what is drawn reach the windows below.

#include "app/desktop.h"
#include "physics/pixel_point.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class HitMap;
struct FrameBuffer;
struct X11Display;

class X11Overlay {
public:
    // `drawn`: what the frames shown have where, which the shape follows.
    X11Overlay(const X11Display& x, const HitMap& drawn);
    X11Overlay(const X11Overlay&) = delete;
    X11Overlay& operator=(const X11Overlay&) = delete;
    ~X11Overlay();

    // The window over the desktop's monitors played on with an image per tile and empty
    // shapes, mapped; false (after saying why on stderr) when the display cannot carry it.
    // `primaryInRoot`: where the desktop's origin lies in the root window.
    bool create(const Desktop& desktop, PixelPoint primaryInRoot);
    // Window and images follow the desktop; false when the images cannot be made again.
    bool follow(const Desktop& desktop, PixelPoint primaryInRoot);
    // A compositing manager started or stopped: the shapes change over (a whole-window
    // reshape, as rare as that event).
    void followCompositor();
    // Puts the overlay back on top after another window was mapped or stacked over it, but
    // below the windows of the program's own open boxes and dialogs (`dialogs`, each a window
    // on the root), which take every press on them.
    void keepOnTop(Window stacked, const std::vector<Window>& dialogs);
    // A window went from the screen: one the overlay stood below gives the top back to it.
    void followGone(Window gone, const std::vector<Window>& dialogs);
    // The server's word that a shared put is done (true), handled; false for other events.
    bool takePutDone(const XEvent& event);
    // Shows the changed rectangle of one tile of the frame (Platform::presentFrame).
    void present(size_t tile, const FrameBuffer& frame, const ScreenRect& changed);

    // Counted for whoever watches the overlay's progress property (tests, benchmarks), with
    // whether the loop waits for input because nothing moves and the presents' time.
    void countPass();
    void reportResting(bool resting);

    Window window() const { return window_; }
    // The desktop last followed, and where the window covers its monitors played on, in
    // root-window pixels.
    const Desktop& desktop() const { return desktop_; }
    const ScreenRect& rect() const { return rect_; }
    // The scale the desktop's monitors are drawn at (X11 has one for all), and where a
    // rectangle of the desktop's logical pixels lies in the root window.
    DeviceScale scale() const { return scale_; }
    ScreenRect rootRectOf(const ScreenRect& logical) const;

private:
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
    // The last window stacked over the overlay, and how often in a row lately.
    struct Rival {
        Window window = 0;
        int rounds = 0;
        std::chrono::steady_clock::time_point since;
    };

    void restack(const std::vector<Window>& dialogs);
    void stackBelow(const std::vector<Window>& dialogs);
    Atom compositorSelection() const;
    bool compositorRunning() const;
    void place(const Desktop& desktop, PixelPoint primaryInRoot);
    bool createWindow();
    void setWindowNames();
    bool createImages();
    bool createImage(TileImage& tile);
    XImage* createSharedImage(XShmSegmentInfo& shm, int width, int height);
    XImage* createPlainImage(int width, int height);
    void waitForPut(const TileImage& tile);
    void releaseImage(TileImage& tile);
    void releaseImages();
    int pictureShape() const;
    void takeStoredShape();
    void clearShapes();
    void uniteRectangles(const std::vector<XRectangle>& rectangles);
    // `changed` in the window's pixels.
    void reshape(const ScreenRect& changed, const ScreenRect* emptied);
    void reportProgress();

    const X11Display& x_;
    const HitMap& drawn_;
    Window window_ = 0;
    Visual* visual_ = nullptr;
    Colormap colormap_ = 0;
    GC gc_ = nullptr;
    // A compositing manager blends the window's alpha; without one the bounding shape
    // follows it.
    bool composited_ = false;
    // An unmapped window whose bounding shape is where the picture's shape is built: a shape
    // change of a window that is shown costs the server a pass over the screen's windows and
    // every rectangle of the shape (thousands for a first-start scene), one of a window that
    // is not shown only the rectangles. The overlay takes the built shape over in one change.
    Window shapeStore_ = 0;
    Desktop desktop_;
    DeviceScale scale_;
    ScreenRect rect_;
    std::vector<std::unique_ptr<TileImage>> images_;
    Atom progressAtom_ = 0;
    uint32_t passes_ = 0;
    uint32_t presents_ = 0;
    bool resting_ = false;
    uint32_t presentMicroseconds_ = 0;
    Rival rival_;
    // The dialog's window the overlay was last stacked below; none while it is on top.
    Window under_ = 0;
};
