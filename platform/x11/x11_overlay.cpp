#include "app/desktop.h"
#include "app/scene.h"
#include "platform/x11/x11_shell.h"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/shapeproto.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

X11Shell shell;

namespace {

// A compositing manager owns this selection while it runs.
Atom compositorSelection() {
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(shell.display));
    return XInternAtom(shell.display, name.c_str(), False);
}

bool compositorRunning() {
    return XGetSelectionOwner(shell.display, compositorSelection()) != None;
}

ScreenRect rectOf(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y, x + width, y + height};
}

// Four 32-bit items from `at` on: x, y, width, height.
ScreenRect rectAt(const std::vector<unsigned long>& items, size_t at) {
    const auto item = [&](size_t i) { return static_cast<int32_t>(items[at + i]); };
    return rectOf(item(0), item(1), item(2), item(3));
}

ScreenRect intersection(const ScreenRect& a, const ScreenRect& b) {
    ScreenRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return {};
    }
    return r;
}

bool empty(const ScreenRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The work area of the monitor: the toolkit's per-monitor areas of the current desktop where
// a desktop publishes them, else the desktop's one work area cut to the monitor.
ScreenRect workAreaOf(const ScreenRect& monitor) {
    const std::vector<unsigned long> current =
        windowItems(shell.root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const unsigned long desktop = current.empty() ? 0 : current[0];
    const std::string perMonitor = "_GTK_WORKAREAS_D" + std::to_string(desktop);
    const std::vector<unsigned long> areas =
        windowItems(shell.root, perMonitor.c_str(), XA_CARDINAL);
    for (size_t i = 0; i + 3 < areas.size(); i += 4) {
        const ScreenRect area = rectAt(areas, i);
        const ScreenRect inside = intersection(area, monitor);
        if (!empty(inside)) {
            return inside;
        }
    }
    const std::vector<unsigned long> workAreas =
        windowItems(shell.root, "_NET_WORKAREA", XA_CARDINAL);
    const size_t at = static_cast<size_t>(desktop) * 4;
    if (at + 3 < workAreas.size()) {
        const ScreenRect area = rectAt(workAreas, at);
        const ScreenRect inside = intersection(area, monitor);
        if (!empty(inside)) {
            return inside;
        }
    }
    return monitor;
}

int32_t width(const ScreenRect& r) {
    return r.right - r.left;
}

int32_t height(const ScreenRect& r) {
    return r.bottom - r.top;
}

ScreenRect shifted(const ScreenRect& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The monitors in root-window pixels with their work areas, the primary first; the whole
// screen where RandR reports none.
std::vector<Monitor> rootMonitors() {
    std::vector<Monitor> found;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(shell.display, shell.root, True, &count);
    for (int i = 0; monitors != nullptr && i < count; ++i) {
        const ScreenRect bounds =
            rectOf(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height);
        found.push_back({bounds, workAreaOf(bounds), monitors[i].primary != 0});
    }
    if (monitors != nullptr) {
        XRRFreeMonitors(monitors);
    }
    if (found.empty()) {
        const int screen = DefaultScreen(shell.display);
        const ScreenRect whole =
            rectOf(0, 0, DisplayWidth(shell.display, screen), DisplayHeight(shell.display, screen));
        found.push_back({whole, workAreaOf(whole), true});
    }
    leaveOutStruts(found);
    std::stable_partition(found.begin(), found.end(), [](const Monitor& m) { return m.primary; });
    return found;
}

// The overlay covers the monitors the scene plays on; the frame's pixels are the overlay's own.
void placeOverlay(const Desktop& desktop) {
    const std::vector<Monitor> monitors = rootMonitors();
    const ScreenRect played = playOutlineOf(desktop).bounds;
    const ScreenRect primary = monitors.front().bounds;
    const PixelPoint origin = frameOriginOf(desktop);
    shell.overlayRect = shifted(played, primary.left + origin.x, primary.top + origin.y);
    shell.desktop = desktop;
}

// A round trip has the server finish every request before it, the put too: one that failed
// says nothing more.
void waitForPut(X11Shell::TileImage& tile) {
    if (tile.pendingPut != 0) {
        XSync(shell.display, False);
        for (const auto& each : shell.images) {
            each->pendingPut = 0;
        }
    }
}

void releaseImage(X11Shell::TileImage& tile) {
    if (tile.image == nullptr) {
        return;
    }
    waitForPut(tile);
    if (tile.shared) {
        XShmDetach(shell.display, &tile.shm);
        XSync(shell.display, False);
        shmdt(tile.shm.shmaddr);
        tile.shm = XShmSegmentInfo{};
    } else {
        std::free(tile.image->data);
    }
    tile.image->data = nullptr;
    XDestroyImage(tile.image);
    tile.image = nullptr;
}

XImage* createSharedImage(XShmSegmentInfo& shm, int width, int height) {
    if (!XShmQueryExtension(shell.display)) {
        return nullptr;
    }
    XImage* image = XShmCreateImage(shell.display, shell.visual, 32, ZPixmap, nullptr, &shm,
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
        XShmAttach(shell.display, &shm);
        XSync(shell.display, False);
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

XImage* createPlainImage(int width, int height) {
    auto* pixels = static_cast<char*>(std::calloc(static_cast<size_t>(width) * height, 4));
    XImage* image =
        XCreateImage(shell.display, shell.visual, 32, ZPixmap, 0, pixels,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (image == nullptr) {
        std::free(pixels);
    }
    return image;
}

// The renderer's premultiplied BGRA rows are the 32-bit visual's own layout on a
// little-endian client: the frame's rows are copied into the image as they are.
bool createImage(X11Shell::TileImage& tile) {
    const int width = tile.rect.right - tile.rect.left;
    const int height = tile.rect.bottom - tile.rect.top;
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
bool createImages() {
    for (const ScreenRect& rect : frameTilesOf(shell.desktop)) {
        auto& tile = shell.images.emplace_back(std::make_unique<X11Shell::TileImage>());
        tile->rect = rect;
        if (!createImage(*tile)) {
            return false;
        }
    }
    return true;
}

// The one shape that follows the picture. Presses reach a window where its bounding and its
// input shape both cover it, so without a compositor the bounding shape serves for both and
// the input shape stays the whole window.
int pictureShape() {
    return shell.composited ? ShapeInput : ShapeBounding;
}

void takeStoredShape() {
    XShapeCombineShape(shell.display, shell.overlay, pictureShape(), 0, 0, shell.shapeStore,
                       ShapeBounding, ShapeSet);
}

void clearShapes() {
    XShapeCombineRectangles(shell.display, shell.shapeStore, ShapeBounding, 0, 0, nullptr, 0,
                            ShapeSet, Unsorted);
    takeStoredShape();
}

// The drawn pixels of the area as rectangles in bands: rows with the same runs are joined
// into one band, so a resting row of klots costs a few rectangles, not one per pixel row.
std::vector<XRectangle> drawnRectangles(const HitMap& drawn, const ScreenRect& area) {
    std::vector<XRectangle> rectangles;
    std::vector<std::pair<int32_t, int32_t>> runs;
    std::vector<std::pair<int32_t, int32_t>> bandRuns;
    size_t bandStart = 0;
    int32_t runsRow = area.top;
    const auto closeRow = [&](int32_t y) {
        if (runs == bandRuns && y > area.top) {
            for (size_t i = bandStart; i < rectangles.size(); ++i) {
                ++rectangles[i].height;
            }
        } else {
            bandRuns = runs;
            bandStart = rectangles.size();
            for (const auto& [x0, x1] : runs) {
                rectangles.push_back({static_cast<short>(x0), static_cast<short>(y),
                                      static_cast<unsigned short>(x1 - x0), 1});
            }
        }
        runs.clear();
    };
    drawn.forEachRun(area, [&](int32_t y, int32_t x0, int32_t x1) {
        for (; runsRow < y; ++runsRow) {
            closeRow(runsRow);
        }
        runs.emplace_back(x0, x1);
    });
    for (; runsRow < area.bottom; ++runsRow) {
        closeRow(runsRow);
    }
    return rectangles;
}

// The rectangles joined to the stored shape in as many requests as they need: Xlib sends a
// shape's rectangles without the big-request length, so one request holds at most what the
// plain length counts, and a longer one wraps that count and breaks the connection's stream.
// Each run of a banded list is banded still, and the union of the runs is that of the whole.
void uniteRectangles(const std::vector<XRectangle>& rectangles) {
    constexpr long unitsPerRectangle = sizeof(xRectangle) / 4;
    const long room = XMaxRequestSize(shell.display) - sz_xShapeRectanglesReq / 4;
    const auto most = static_cast<size_t>(room / unitsPerRectangle);
    for (size_t at = 0; at < rectangles.size(); at += most) {
        const size_t count = std::min(most, rectangles.size() - at);
        XShapeCombineRectangles(shell.display, shell.shapeStore, ShapeBounding, 0, 0,
                                const_cast<XRectangle*>(rectangles.data() + at),
                                static_cast<int>(count), ShapeUnion, YXBanded);
    }
}

// Only the changed rectangle of the shape is rebuilt: a whole-frame shape costs tens of
// milliseconds. The shape the overlay shows changes once, so the server uncovers only what
// the change uncovers, not the whole rectangle first.
void reshape(const ScreenRect& changed) {
    XRectangle cut{static_cast<short>(changed.left), static_cast<short>(changed.top),
                   static_cast<unsigned short>(changed.right - changed.left),
                   static_cast<unsigned short>(changed.bottom - changed.top)};
    const std::vector<XRectangle> drawn = drawnRectangles(shell.scene->hitMap(), changed);
    XShapeCombineRectangles(shell.display, shell.shapeStore, ShapeBounding, 0, 0, &cut, 1,
                            ShapeSubtract, Unsorted);
    uniteRectangles(drawn);
    takeStoredShape();
}

void setWindowNames() {
    XStoreName(shell.display, shell.overlay, "Klotterin");
    XClassHint hint{const_cast<char*>("klotterin"), const_cast<char*>("Klotterin")};
    XSetClassHint(shell.display, shell.overlay, &hint);
    const long pid = getpid();
    XChangeProperty(shell.display, shell.overlay, XInternAtom(shell.display, "_NET_WM_PID", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                    1);
}

bool createOverlay() {
    XVisualInfo info{};
    if (!XMatchVisualInfo(shell.display, DefaultScreen(shell.display), 32, TrueColor, &info)) {
        std::fprintf(stderr, "klotterin: the display offers no 32-bit visual\n");
        return false;
    }
    shell.visual = info.visual;
    shell.colormap = XCreateColormap(shell.display, shell.root, shell.visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = shell.colormap;
    // No background: an expose (a shape grown) would paint over the frame just put.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const ScreenRect& b = shell.overlayRect;
    shell.overlay = XCreateWindow(
        shell.display, shell.root, b.left, b.top, static_cast<unsigned>(b.right - b.left),
        static_cast<unsigned>(b.bottom - b.top), 0, 32, InputOutput, shell.visual,
        CWColormap | CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWEventMask, &attributes);
    shell.gc = XCreateGC(shell.display, shell.overlay, 0, nullptr);
    // Inside the overlay, so that no compositing manager takes it for a window of its own.
    shell.shapeStore = XCreateWindow(
        shell.display, shell.overlay, 0, 0, static_cast<unsigned>(b.right - b.left),
        static_cast<unsigned>(b.bottom - b.top), 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    setWindowNames();
    shell.progressAtom = XInternAtom(shell.display, "_KLOTTERIN_PROGRESS", False);
    return true;
}

}  // namespace

void releaseImages() {
    for (const auto& tile : shell.images) {
        releaseImage(*tile);
    }
    shell.images.clear();
}

std::vector<unsigned long> windowItems(Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(shell.display, window, XInternAtom(shell.display, name, False), 0, 1024,
                           False, type, &actualType, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

Desktop measureDesktop() {
    Desktop desktop;
    desktop.monitors = rootMonitors();
    // Play-area pixels start at the primary's top-left corner.
    const ScreenRect origin = desktop.monitors.front().bounds;
    for (Monitor& monitor : desktop.monitors) {
        monitor.bounds = shifted(monitor.bounds, -origin.left, -origin.top);
        monitor.workArea = shifted(monitor.workArea, -origin.left, -origin.top);
    }
    return desktop;
}

bool sameDesktop(const Desktop& a, const Desktop& b) {
    const auto same = [](const ScreenRect& r, const ScreenRect& q) {
        return r.left == q.left && r.top == q.top && r.right == q.right && r.bottom == q.bottom;
    };
    return std::equal(a.monitors.begin(), a.monitors.end(), b.monitors.begin(), b.monitors.end(),
                      [&](const Monitor& m, const Monitor& n) {
                          return same(m.bounds, n.bounds) && same(m.workArea, n.workArea) &&
                                 m.primary == n.primary;
                      });
}

bool initOverlayWindow(Scene& scene) {
    shell.scene = &scene;
    shell.display = gdk_x11_get_default_xdisplay();
    shell.root = DefaultRootWindow(shell.display);
    int error = 0;
    if (!XShapeQueryExtension(shell.display, &shell.shapeEventBase, &error) ||
        !XRRQueryExtension(shell.display, &shell.randrEventBase, &error)) {
        std::fprintf(stderr, "klotterin: the display lacks the SHAPE or RandR extension\n");
        return false;
    }
    if (!XFixesQueryExtension(shell.display, &shell.fixesEventBase, &error)) {
        std::fprintf(stderr, "klotterin: the display lacks the XFIXES extension\n");
        return false;
    }
    XFixesSelectSelectionInput(shell.display, shell.root, compositorSelection(),
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    shell.composited = compositorRunning();
    placeOverlay(measureDesktop());
    if (!createOverlay() || !createImages()) {
        releaseImages();
        return false;
    }
    clearShapes();
    XMapRaised(shell.display, shell.overlay);
    return true;
}

void followScreen(const Desktop& desktop) {
    releaseImages();
    placeOverlay(desktop);
    const ScreenRect& r = shell.overlayRect;
    XMoveResizeWindow(shell.display, shell.overlay, r.left, r.top, static_cast<unsigned>(width(r)),
                      static_cast<unsigned>(height(r)));
    XResizeWindow(shell.display, shell.shapeStore, static_cast<unsigned>(width(r)),
                  static_cast<unsigned>(height(r)));
    clearShapes();
    if (!createImages()) {
        shell.scene->quit();
        return;
    }
    shell.scene->changeDesktop(desktop);
}

void followCompositor() {
    const bool composited = compositorRunning();
    if (composited == shell.composited || shell.images.empty()) {
        return;
    }
    shell.composited = composited;
    // Both shapes back to the whole window, then the one that now follows the picture taken
    // from the whole of it, once.
    for (const int kind : {ShapeBounding, ShapeInput}) {
        XShapeCombineMask(shell.display, shell.overlay, kind, 0, 0, None, ShapeSet);
    }
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    clearShapes();
    for (const auto& tile : shell.images) {
        reshape(tile->rect);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    XFlush(shell.display);
}

void keepOnTop(Window stacked) {
    if (stacked == shell.overlay ||
        gdk_x11_window_lookup_for_display(gdk_display_get_default(), stacked) != nullptr) {
        return;
    }
    // A window that puts itself back over the overlay each time (another program that keeps
    // itself on top) is left there after a few rounds in a short time, not fought at full
    // speed; it is raised over again once it has been quiet for a while.
    X11Shell::Rival& rival = shell.rival;
    const auto now = std::chrono::steady_clock::now();
    if (stacked != rival.window || now - rival.since > std::chrono::seconds(2)) {
        rival = {stacked, 0, now};
    }
    if (++rival.rounds > 5) {
        return;
    }
    XRaiseWindow(shell.display, shell.overlay);
}

void reportProgress() {
    const long counts[4] = {shell.passes, shell.presents, shell.resting, shell.presentMicroseconds};
    XChangeProperty(shell.display, shell.overlay, shell.progressAtom, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(counts), 4);
}

// The changed rectangle is copied and put where the tile lies in the window, without waiting
// for the server, which may be busy for a compositing manager: only a present that finds the
// tile's last shared put not yet done waits for it before it writes into the memory that put
// reads.
void X11Platform::presentFrame(size_t index, const FrameBuffer& frame, const ScreenRect& changed) {
    if (index >= shell.images.size() || empty(changed)) {
        return;
    }
    X11Shell::TileImage& tile = *shell.images[index];
    XImage* image = tile.image;
    if (image == nullptr || frame.width != image->width || frame.height != image->height) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    waitForPut(tile);
    auto* target = reinterpret_cast<uint8_t*>(image->data);
    const auto rowBytes = static_cast<size_t>(changed.right - changed.left) * 4;
    for (int32_t y = changed.top; y < changed.bottom; ++y) {
        const ptrdiff_t offset = static_cast<ptrdiff_t>(y) * frame.stride + changed.left * 4;
        std::memcpy(target + static_cast<ptrdiff_t>(y) * image->bytes_per_line + changed.left * 4,
                    frame.bits + offset, rowBytes);
    }
    const auto width = static_cast<unsigned>(changed.right - changed.left);
    const auto height = static_cast<unsigned>(changed.bottom - changed.top);
    const int x = tile.rect.left + changed.left;
    const int y = tile.rect.top + changed.top;
    // An error of the shape or the put (the server out of memory, say) costs that present
    // only: the next one draws over it, where the toolkit's handler would end the program
    // without saving. Trapped without a round trip: the present does not wait.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    // The shape first: the area it uncovers is then drawn at once.
    reshape(shifted(changed, tile.rect.left, tile.rect.top));
    if (tile.shared) {
        tile.pendingPut = NextRequest(shell.display);
        XShmPutImage(shell.display, shell.overlay, shell.gc, image, changed.left, changed.top, x, y,
                     width, height, True);
    } else {
        XPutImage(shell.display, shell.overlay, shell.gc, image, changed.left, changed.top, x, y,
                  width, height);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    XFlush(shell.display);
    ++shell.presents;
    shell.presentMicroseconds +=
        static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - started)
                                  .count());
    reportProgress();
    XFlush(shell.display);
}

bool takePutDone(const XEvent& event) {
    if (event.type != XShmGetEventBase(shell.display) + ShmCompletion) {
        return false;
    }
    // Only the completion of a tile's last put frees its memory; an earlier one may come late.
    for (const auto& tile : shell.images) {
        if (tile->pendingPut != 0 && event.xany.serial >= tile->pendingPut) {
            tile->pendingPut = 0;
        }
    }
    return true;
}
