#include "platform/x11/x11_overlay.h"

#include "platform/x11/x11_display.h"
#include "render/hit_bands.h"
#include "render/hit_map.h"
#include "render/overlay_window.h"
#include "render/shape_steps.h"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/shapeproto.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

XRectangle rectangleOf(const ScreenRect& r) {
    return {static_cast<short>(r.left), static_cast<short>(r.top),
            static_cast<unsigned short>(r.width()), static_cast<unsigned short>(r.height())};
}

// The drawn pixels of the area (device pixels) as the hit map's bands, each logical pixel
// covering the device pixels that show it.
std::vector<XRectangle> drawnRectangles(const HitMap& drawn, DeviceScale scale,
                                        const ScreenRect& deviceArea) {
    std::vector<XRectangle> rectangles;
    for (const ScreenRect& band : hitBandsOf(drawn, scale.logicalOf(deviceArea))) {
        rectangles.push_back(rectangleOf(scale.deviceOf(band)));
    }
    return rectangles;
}

}  // namespace

X11Overlay::X11Overlay(const X11Display& x, const HitMap& drawn) : x_(x), drawn_(drawn) {}

X11Overlay::~X11Overlay() {
    releaseImages();
}

// A compositing manager owns this selection while it runs.
Atom X11Overlay::compositorSelection() const {
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x_.display));
    return x_.atom(name.c_str());
}

bool X11Overlay::compositorRunning() const {
    return XGetSelectionOwner(x_.display, compositorSelection()) != None;
}

// The overlay covers the monitors the scene plays on; the frame's pixels are the overlay's own.
// At a scale, the window's device pixels are the frame's as DeviceScale maps them, from where
// the frame's top-left pixel shows.
void X11Overlay::place(const Desktop& desktop, PixelPoint primaryInRoot) {
    scale_ = desktop.monitors.empty() ? DeviceScale{} : desktop.monitors.front().scale;
    const ScreenRect played = scale_.deviceOf(playOutlineOf(desktop).bounds);
    const PixelPoint origin = frameOriginOf(desktop);
    rect_ = played.shifted(primaryInRoot.x + scale_.deviceOf(origin.x),
                           primaryInRoot.y + scale_.deviceOf(origin.y));
    desktop_ = desktop;
}

ScreenRect X11Overlay::rootRectOf(const ScreenRect& logical) const {
    const PixelPoint origin = frameOriginOf(desktop_);
    return scale_.deviceOf(logical.shifted(-origin.x, -origin.y)).shifted(rect_.left, rect_.top);
}

// A round trip has the server finish every request before it, the put too: one that failed
// says nothing more.
void X11Overlay::waitForPut(const TileImage& tile) {
    if (tile.pendingPut != 0) {
        XSync(x_.display, False);
        for (const auto& each : images_) {
            each->pendingPut = 0;
        }
    }
}

void X11Overlay::releaseImage(TileImage& tile) {
    if (tile.image == nullptr) {
        return;
    }
    waitForPut(tile);
    if (tile.shared) {
        XShmDetach(x_.display, &tile.shm);
        XSync(x_.display, False);
        shmdt(tile.shm.shmaddr);
        tile.shm = XShmSegmentInfo{};
    } else {
        std::free(tile.image->data);
    }
    tile.image->data = nullptr;
    XDestroyImage(tile.image);
    tile.image = nullptr;
}

void X11Overlay::releaseImages() {
    for (const auto& tile : images_) {
        releaseImage(*tile);
    }
    images_.clear();
}

XImage* X11Overlay::createSharedImage(XShmSegmentInfo& shm, int width, int height) {
    if (!XShmQueryExtension(x_.display)) {
        return nullptr;
    }
    XImage* image = XShmCreateImage(x_.display, visual_, 32, ZPixmap, nullptr, &shm,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) {
        return nullptr;
    }
    shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shm.shmid >= 0) {
        shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = True;
        // A server on another machine refuses the segment.
        gdk_x11_display_error_trap_push(gdk_display_get_default());
        XShmAttach(x_.display, &shm);
        XSync(x_.display, False);
        const bool attached = gdk_x11_display_error_trap_pop(gdk_display_get_default()) == 0;
        // Freed once both sides have let go of it.
        shmctl(shm.shmid, IPC_RMID, nullptr);
        if (attached && image->data != reinterpret_cast<char*>(-1)) {
            return image;
        }
        if (image->data != reinterpret_cast<char*>(-1)) {
            shmdt(image->data);
        }
    }
    image->data = nullptr;
    XDestroyImage(image);
    shm = XShmSegmentInfo{};
    return nullptr;
}

XImage* X11Overlay::createPlainImage(int width, int height) {
    auto* pixels = static_cast<char*>(std::calloc(static_cast<size_t>(width) * height, 4));
    XImage* image =
        XCreateImage(x_.display, visual_, 32, ZPixmap, 0, pixels, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), 32, width * 4);
    if (image == nullptr) {
        std::free(pixels);
    }
    return image;
}

// The renderer's premultiplied BGRA rows are the 32-bit visual's own layout on a
// little-endian client: the frame's rows are copied into the image as they are.
bool X11Overlay::createImage(TileImage& tile) {
    const int width = tile.rect.width();
    const int height = tile.rect.height();
    tile.image = createSharedImage(tile.shm, width, height);
    tile.shared = tile.image != nullptr;
    if (tile.image == nullptr) {
        tile.image = createPlainImage(width, height);
    }
    if (tile.image == nullptr || tile.image->bytes_per_line != width * 4) {
        std::fprintf(stderr, "klotterin: no image of %dx%d pixels\n", width, height);
        return false;
    }
    return true;
}

// One image per tile of the frame, where the tile lies in the window (the window begins where
// the frame does): what no monitor shows has none.
bool X11Overlay::createImages() {
    for (const ScreenRect& rect : frameTilesOf(desktop_)) {
        auto& tile = images_.emplace_back(std::make_unique<TileImage>());
        tile->rect = scale_.deviceOf(rect);
        if (!createImage(*tile)) {
            return false;
        }
    }
    return true;
}

// The one shape that follows the picture. Presses reach a window where its bounding and its
// input shape both cover it, so without a compositor the bounding shape serves for both and
// the input shape stays the whole window.
int X11Overlay::pictureShape() const {
    return composited_ ? ShapeInput : ShapeBounding;
}

void X11Overlay::takeStoredShape() {
    XShapeCombineShape(x_.display, window_, pictureShape(), 0, 0, shapeStore_, ShapeBounding,
                       ShapeSet);
}

// A bounding shape's first rectangle lies above the window, where it shows and takes
// nothing. The server weighs a new bounding shape against the part of the screen left to it
// rectangle by rectangle, each looked up from the top, until one lies inside and another
// outside: with every rectangle inside that costs it the square of their number, thousands
// squared for a dense scene; with this one outside, it stops at the second. An input shape
// is spared that weighing, and gains nothing from the rectangle.
void X11Overlay::clearShapes() {
    XRectangle outside{0, -1, 1, 1};
    XShapeCombineRectangles(x_.display, shapeStore_, ShapeBounding, 0, 0, &outside,
                            composited_ ? 0 : 1, ShapeSet, Unsorted);
    takeStoredShape();
}

// The rectangles joined to the stored shape in as many requests as they need: Xlib sends a
// shape's rectangles without the big-request length, so one request holds at most what the
// plain length counts, and a longer one wraps that count and breaks the connection's stream.
// Each run of a banded list is banded still, and the union of the runs is that of the whole.
void X11Overlay::uniteRectangles(const std::vector<XRectangle>& rectangles) {
    constexpr long unitsPerRectangle = sizeof(xRectangle) / 4;
    const long room = XMaxRequestSize(x_.display) - sz_xShapeRectanglesReq / 4;
    const auto most = static_cast<size_t>(room / unitsPerRectangle);
    for (size_t at = 0; at < rectangles.size(); at += most) {
        const size_t count = std::min(most, rectangles.size() - at);
        XShapeCombineRectangles(x_.display, shapeStore_, ShapeBounding, 0, 0,
                                const_cast<XRectangle*>(rectangles.data() + at),
                                static_cast<int>(count), ShapeUnion, YXBanded);
    }
}

// Only the changed rectangle of the shape is rebuilt: a whole-frame shape costs tens of
// milliseconds. The shape the overlay shows changes once, so the server uncovers only what
// the change uncovers. `emptied`: the tile (in the window's pixels) is first taken out of the
// shape shown, so that the server repaints what it uncovers against the few rectangles left
// of the windows below, and the whole tile must be put again.
void X11Overlay::reshape(const ScreenRect& changed, const ScreenRect* emptied) {
    XRectangle cut = rectangleOf(changed);
    const std::vector<XRectangle> drawn = drawnRectangles(drawn_, scale_, changed);
    XShapeCombineRectangles(x_.display, shapeStore_, ShapeBounding, 0, 0, &cut, 1, ShapeSubtract,
                            Unsorted);
    uniteRectangles(drawn);
    if (emptied != nullptr) {
        XRectangle whole = rectangleOf(*emptied);
        XShapeCombineRectangles(x_.display, window_, pictureShape(), 0, 0, &whole, 1, ShapeSubtract,
                                Unsorted);
    }
    takeStoredShape();
}

void X11Overlay::setWindowNames() {
    XStoreName(x_.display, window_, "Klotterin");
    XClassHint hint{const_cast<char*>("klotterin"), const_cast<char*>("Klotterin")};
    XSetClassHint(x_.display, window_, &hint);
    const long pid = getpid();
    XChangeProperty(x_.display, window_, x_.atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

bool X11Overlay::createWindow() {
    XVisualInfo info{};
    if (!XMatchVisualInfo(x_.display, DefaultScreen(x_.display), 32, TrueColor, &info)) {
        std::fprintf(stderr, "klotterin: the display offers no 32-bit visual\n");
        return false;
    }
    visual_ = info.visual;
    colormap_ = XCreateColormap(x_.display, x_.root, visual_, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap_;
    // No background: an expose (a shape grown) would paint over the frame just put.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const auto width = static_cast<unsigned>(rect_.width());
    const auto height = static_cast<unsigned>(rect_.height());
    window_ = XCreateWindow(
        x_.display, x_.root, rect_.left, rect_.top, width, height, 0, 32, InputOutput, visual_,
        CWColormap | CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWEventMask, &attributes);
    gc_ = XCreateGC(x_.display, window_, 0, nullptr);
    // Inside the overlay, so that no compositing manager takes it for a window of its own.
    shapeStore_ = XCreateWindow(x_.display, window_, 0, 0, width, height, 0, 0, InputOnly,
                                CopyFromParent, 0, nullptr);
    setWindowNames();
    progressAtom_ = x_.atom("_KLOTTERIN_PROGRESS");
    return true;
}

bool X11Overlay::create(const Desktop& desktop, PixelPoint primaryInRoot) {
    XFixesSelectSelectionInput(x_.display, x_.root, compositorSelection(),
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    composited_ = compositorRunning();
    place(desktop, primaryInRoot);
    if (!createWindow() || !createImages()) {
        releaseImages();
        return false;
    }
    clearShapes();
    XMapRaised(x_.display, window_);
    return true;
}

bool X11Overlay::follow(const Desktop& desktop, PixelPoint primaryInRoot) {
    releaseImages();
    place(desktop, primaryInRoot);
    const auto width = static_cast<unsigned>(rect_.width());
    const auto height = static_cast<unsigned>(rect_.height());
    XMoveResizeWindow(x_.display, window_, rect_.left, rect_.top, width, height);
    XResizeWindow(x_.display, shapeStore_, width, height);
    clearShapes();
    return createImages();
}

void X11Overlay::followCompositor() {
    const bool composited = compositorRunning();
    if (composited == composited_ || images_.empty()) {
        return;
    }
    composited_ = composited;
    // Both shapes back to the whole window, then the one that now follows the picture taken
    // from the whole of it, once.
    for (const int kind : {ShapeBounding, ShapeInput}) {
        XShapeCombineMask(x_.display, window_, kind, 0, 0, None, ShapeSet);
    }
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    clearShapes();
    for (const auto& tile : images_) {
        reshape(tile->rect, nullptr);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    XFlush(x_.display);
}

// Just below the lowest of the dialogs' windows, which the root lists bottom to top.
void X11Overlay::stackBelow(const std::vector<Window>& dialogs) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    under_ = 0;
    if (dialogs.empty() ||
        XQueryTree(x_.display, x_.root, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned i = 0; i < count && under_ == 0; ++i) {
        if (std::find(dialogs.begin(), dialogs.end(), children[i]) != dialogs.end()) {
            under_ = children[i];
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    if (under_ != 0) {
        XWindowChanges below{};
        below.sibling = under_;
        below.stack_mode = Below;
        gdk_x11_display_error_trap_push(gdk_display_get_default());
        XConfigureWindow(x_.display, window_, CWSibling | CWStackMode, &below);
        gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    }
}

void X11Overlay::restack(const std::vector<Window>& dialogs) {
    XRaiseWindow(x_.display, window_);
    stackBelow(dialogs);
}

void X11Overlay::followGone(Window gone, const std::vector<Window>& dialogs) {
    if (gone == under_ && gone != 0) {
        restack(dialogs);
    }
}

void X11Overlay::keepOnTop(Window stacked, const std::vector<Window>& dialogs) {
    if (std::find(dialogs.begin(), dialogs.end(), stacked) != dialogs.end()) {
        stackBelow(dialogs);
        return;
    }
    if (stacked == window_ || x_.isToolkitWindow(stacked)) {
        return;
    }
    // A window that puts itself back over the overlay each time (another program that keeps
    // itself on top) is left there after a few rounds in a short time, not fought at full
    // speed; it is raised over again once it has been quiet for a while.
    const auto now = std::chrono::steady_clock::now();
    if (stacked != rival_.window || now - rival_.since > std::chrono::seconds(2)) {
        rival_ = {stacked, 0, now};
    }
    if (++rival_.rounds > 5) {
        return;
    }
    restack(dialogs);
}

void X11Overlay::reportProgress() {
    const long counts[4] = {passes_, presents_, resting_, presentMicroseconds_};
    XChangeProperty(x_.display, window_, progressAtom_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(counts), 4);
}

void X11Overlay::countPass() {
    ++passes_;
    resting_ = false;
    reportProgress();
    XFlush(x_.display);
}

void X11Overlay::reportResting(bool resting) {
    if (resting != resting_) {
        resting_ = resting;
        reportProgress();
        XFlush(x_.display);
    }
}

// The changed rectangle is copied and put where the tile lies in the window, without waiting
// for the server, which may be busy for a compositing manager: only a present that finds the
// tile's last shared put not yet done waits for it before it writes into the memory that put
// reads.
void X11Overlay::present(size_t index, const FrameBuffer& frame, const ScreenRect& changed) {
    if (index >= images_.size() || changed.empty()) {
        return;
    }
    TileImage& tile = *images_[index];
    XImage* image = tile.image;
    if (image == nullptr || frame.width != image->width || frame.height != image->height) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    waitForPut(tile);
    auto* target = reinterpret_cast<uint8_t*>(image->data);
    const auto rowBytes = static_cast<size_t>(changed.width()) * 4;
    for (int32_t y = changed.top; y < changed.bottom; ++y) {
        const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * frame.stride + changed.left * 4;
        std::memcpy(target + static_cast<ptrdiff_t>(y) * image->bytes_per_line + changed.left * 4,
                    frame.bits + offset, rowBytes);
    }
    // The image holds the whole frame shown, so a tile emptied is put again whole.
    const ScreenRect shown = changed.shifted(tile.rect.left, tile.rect.top);
    const bool emptied = !composited_ && reshapesInTwoSteps(shown, tile.rect);
    const ScreenRect put = emptied ? ScreenRect{0, 0, image->width, image->height} : changed;
    const auto width = static_cast<unsigned>(put.width());
    const auto height = static_cast<unsigned>(put.height());
    const int x = tile.rect.left + put.left;
    const int y = tile.rect.top + put.top;
    // An error of the shape or the put (the server out of memory, say) costs that present
    // only: the next one draws over it, where the toolkit's handler would end the program
    // without saving. Trapped without a round trip: the present does not wait.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    // The shape first: the area it uncovers is then drawn at once.
    reshape(shown, emptied ? &tile.rect : nullptr);
    if (tile.shared) {
        tile.pendingPut = NextRequest(x_.display);
        XShmPutImage(x_.display, window_, gc_, image, put.left, put.top, x, y, width, height, True);
    } else {
        XPutImage(x_.display, window_, gc_, image, put.left, put.top, x, y, width, height);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    XFlush(x_.display);
    ++presents_;
    presentMicroseconds_ +=
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - started)
                                  .count());
    reportProgress();
    XFlush(x_.display);
}

bool X11Overlay::takePutDone(const XEvent& event) {
    if (event.type != XShmGetEventBase(x_.display) + ShmCompletion) {
        return false;
    }
    // Only the completion of a tile's last put frees its memory; an earlier one may come late.
    for (const auto& tile : images_) {
        if (tile->pendingPut != 0 && event.xany.serial >= tile->pendingPut) {
            tile->pendingPut = 0;
        }
    }
    return true;
}
