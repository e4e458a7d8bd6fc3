/*
 * Shows one tile of the scene's frame on a layer surface, through up to three shared-memory
 * buffers. Placement, changes, configures and the callback given to each buffer all lead to flush,
 * which presents the pending rectangle or returns and leaves it pending. Each buffer has a stale
 * rectangle of what it missed while others were shown, so a reused one catches up first.
 * Rectangles pass through three spaces: the whole frame's pixels, the surface's logical pixels and
 * the buffer's device pixels.
 */
#include "platform/wayland/wayland_overlay_surface.h"

#include "app/scene.h"
#include "platform/wayland/wayland_layer_shell.h"
#include "platform/wayland/wayland_shell.h"
#include "render/hit_bands.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace {

// More than two only while the compositor holds two (it reads one, shows another).
constexpr size_t MOST_BUFFERS = 3;

// Around both; an empty one adds nothing.
ScreenRect unite(const ScreenRect& a, const ScreenRect& b) {
    return a.empty() ? b : b.empty() ? a : a.united(b);
}

ScreenRect clipped(const ScreenRect& r, int32_t width, int32_t height) {
    return r.intersect({0, 0, width, height});
}

}  // namespace

OverlaySurface::OverlaySurface(WaylandShell& shell, wl_output* output) : shell_(shell) {
    const WaylandShell::Globals& globals = shell.globals();
    surface_ = wl_compositor_create_surface(globals.compositor);
    layer_ = zwlr_layer_shell_v1_get_layer_surface(globals.layerShell, surface_, output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "klotterin");
    static const zwlr_layer_surface_v1_listener listener{onConfigure, onClosed};
    zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 0);
    // Zero lets the compositor choose the size, which is allowed because opposite edges are
    // anchored.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    // A surface takes every press until told otherwise: none until something is drawn.
    inputRegion_ = wl_compositor_create_region(globals.compositor);
    wl_surface_set_input_region(surface_, inputRegion_);
    // Commits without a buffer: attaching one before the first configure is a protocol error, and
    // flush holds back while width_ is 0.
    wl_surface_commit(surface_);
}

OverlaySurface::~OverlaySurface() {
    // A callback still under way would otherwise reach onFrameDone with a destroyed object.
    if (frameCallback_ != nullptr) {
        wl_callback_destroy(frameCallback_);
    }
    wl_region_destroy(inputRegion_);
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
    buffers_.clear();
}

DeviceScale OverlaySurface::scale() const {
    return scene_ != nullptr && tile_ < scene_->frame().devices.size()
               ? scene_->frame().devices[tile_].scale()
               : DeviceScale{};
}

// The scene is kept by pointer and has to outlive its use here; until the first call flush
// presents nothing.
void OverlaySurface::place(const Scene& scene, size_t tile, const ScreenRect& inFrame) {
    scene_ = &scene;
    tile_ = tile;
    inFrame_ = inFrame;
    showAnew();
}

void OverlaySurface::showAnew() {
    for (const auto& buffer : buffers_) {
        buffer->stale = {0, 0, buffer->width(), buffer->height()};
    }
    // Emptied as a whole, then filled again by flush from the hit map, unless the surface is
    // hidden. Setting it again is needed because the surface holds a copy, not this region.
    wl_region_subtract(inputRegion_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_input_region(surface_, inputRegion_);
    pending_ = scale().deviceOf(ScreenRect{0, 0, inFrame_.width(), inFrame_.height()});
    flush();
}

bool OverlaySurface::canMoveBelow() const {
    return zwlr_layer_surface_v1_get_version(layer_) >=
           ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION;
}

// A hidden surface stays mapped (one unmapped would have to be configured anew): its buffers
// are cleared and its input region left empty.
void OverlaySurface::stand(OverlayStanding standing) {
    if (standing == standing_) {
        return;
    }
    // Read before standing_ is overwritten: coming back from hidden needs the picture drawn again,
    // while a move between layers keeps it.
    const bool shownAgain = standing_ == OverlayStanding::Hidden;
    standing_ = standing;
    if (standing != OverlayStanding::Hidden && canMoveBelow()) {
        zwlr_layer_surface_v1_set_layer(layer_, standing == OverlayStanding::AboveAll
                                                    ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY
                                                    : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM);
        // The layer is double-buffered state, so the move takes effect only with a commit; no new
        // buffer is needed.
        wl_surface_commit(surface_);
    }
    if (standing == OverlayStanding::Hidden || shownAgain) {
        showAnew();
    }
}

// With inFrame_ {1920, 0, 3840, 1080}, a change of {1900, 10, 1940, 30} becomes {0, 10, 20, 30}
// here, and {0, 20, 40, 60} in the buffer at scale 2. Changes that cannot be shown yet grow into
// one rectangle around them all.
void OverlaySurface::show(const ScreenRect& changedInFrame) {
    const ScreenRect local =
        clipped(changedInFrame.shifted(-inFrame_.left, -inFrame_.top),
                inFrame_.right - inFrame_.left, inFrame_.bottom - inFrame_.top);
    pending_ = unite(pending_, scale().deviceOf(local));
    flush();
}

// Buffers of another size (the tile's scale changed with the scene's desktop) are let go.
ShmBuffer* OverlaySurface::freeBuffer() {
    std::erase_if(buffers_, [this](const auto& buffer) {
        return buffer->width() != bufferWidth() || buffer->height() != bufferHeight();
    });
    for (const auto& buffer : buffers_) {
        // A busy buffer may still be read by the compositor, so it is not written to.
        if (!buffer->busy()) {
            return buffer.get();
        }
    }
    if (buffers_.size() >= MOST_BUFFERS) {
        // Null makes flush return with pending_ untouched, so a later call shows it.
        return nullptr;
    }
    auto buffer = std::make_unique<ShmBuffer>(shell_.globals().shm, bufferWidth(), bufferHeight(),
                                              [this] { flush(); });
    if (!buffer->valid()) {
        return nullptr;
    }
    // A new buffer has nothing of the picture yet.
    buffer->stale = {0, 0, bufferWidth(), bufferHeight()};
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

// From the tile's device pixels, where the surface's begin among them.
void OverlaySurface::copyFromFrame(ShmBuffer& buffer, const ScreenRect& local) const {
    const DeviceFrame& device = scene_->frame().devices[tile_];
    const FrameBuffer& frame = device.frame(scene_->frame().tiles[tile_]);
    // Adding dx and dy turns a tile pixel into a surface pixel. If the tile begins at 3800 and the
    // surface at 3840, dx is -40, and the tile's column 40 lands in column 0.
    const int32_t dx = device.rect().left - scale().deviceOf(inFrame_.left);
    const int32_t dy = device.rect().top - scale().deviceOf(inFrame_.top);
    // Rows and columns of the surface the tile does not hold stay transparent.
    const ScreenRect inTile = clipped(local.shifted(-dx, -dy), frame.width, frame.height);
    if (inTile.empty()) {
        return;
    }
    const auto rowBytes = static_cast<size_t>(inTile.right - inTile.left) * 4;
    // Row by row, since the two strides may differ; a pixel takes 4 bytes.
    for (int32_t y = inTile.top; y < inTile.bottom; ++y) {
        std::memcpy(buffer.pixels() + static_cast<ptrdiff_t>(y + dy) * buffer.stride() +
                        static_cast<ptrdiff_t>(inTile.left + dx) * 4,
                    frame.bits + static_cast<ptrdiff_t>(y) * frame.stride +
                        static_cast<ptrdiff_t>(inTile.left) * 4,
                    rowBytes);
    }
}

// The region is in the surface's logical pixels, as the hit map.
void OverlaySurface::updateInputRegion(const ScreenRect& changed) {
    // Takes the changed area out of the region, then adds back the bands the hit map has there.
    // The hit map is in frame pixels, hence the shift out and back: with inFrame_.left at 1920, a
    // band starting at 1930 is added at 10.
    const ScreenRect local = scale().logicalOf(changed);
    wl_region_subtract(inputRegion_, local.left, local.top, local.right - local.left,
                       local.bottom - local.top);
    const ScreenRect area = local.shifted(inFrame_.left, inFrame_.top);
    for (const ScreenRect& band : hitBandsOf(scene_->hitMap(), area)) {
        wl_region_add(inputRegion_, band.left - inFrame_.left, band.top - inFrame_.top,
                      band.right - band.left, band.bottom - band.top);
    }
    wl_surface_set_input_region(surface_, inputRegion_);
}

void OverlaySurface::flush() {
    if (scene_ == nullptr || width_ == 0 || pending_.empty() ||
        tile_ >= scene_->frame().tiles.size()) {
        return;
    }
    ShmBuffer* buffer = freeBuffer();
    if (buffer == nullptr) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    const ScreenRect changed = clipped(pending_, bufferWidth(), bufferHeight());
    // Writes more than it damages: what this buffer missed is already on screen from another one.
    // Missing {0, 0, 10, 10} with {20, 20, 30, 30} changed, it is written over {0, 0, 30, 30} but
    // damages only the latter.
    const ScreenRect written =
        clipped(unite(buffer->stale, changed), bufferWidth(), bufferHeight());
    // What is drawn where no frame pixel is (a surface larger than its part of the frame).
    for (int32_t y = written.top; y < written.bottom; ++y) {
        std::memset(buffer->pixels() + static_cast<ptrdiff_t>(y) * buffer->stride() +
                        static_cast<ptrdiff_t>(written.left) * 4,
                    0, static_cast<size_t>(written.right - written.left) * 4);
    }
    const bool hidden = standing_ == OverlayStanding::Hidden;
    if (!hidden) {
        copyFromFrame(*buffer, written);
    }
    // The other buffers now lack this change and have to catch up when their turn comes.
    for (const auto& other : buffers_) {
        if (other.get() != buffer) {
            other->stale = unite(other->stale, changed);
        }
    }
    buffer->stale = {};
    pending_ = {};
    // The pending part lay outside the buffer: there is nothing to present, and the buffer stays
    // unattached.
    if (changed.empty()) {
        return;
    }
    if (!hidden) {
        updateInputRegion(changed);
    }
    // Tells the compositor how many buffer pixels make a logical one: 200 percent gives 2. This,
    // the attach, the damage and the input region take effect together at the commit.
    wl_surface_set_buffer_scale(surface_, scale().percent / 100);
    wl_surface_attach(surface_, buffer->buffer(), 0, 0);
    buffer->attached();
    wl_surface_damage_buffer(surface_, changed.left, changed.top, changed.right - changed.left,
                             changed.bottom - changed.top);
    // One callback at a time: presents made while it is outstanding do not ask again, so
    // frameAskedAt_ keeps the time of the present that asked.
    if (frameCallback_ == nullptr) {
        frameCallback_ = wl_surface_frame(surface_);
        static const wl_callback_listener listener{onFrameDone};
        wl_callback_add_listener(frameCallback_, &listener, this);
        frameAskedAt_ = started;
        shell_.frameAsked();
    }
    wl_surface_commit(surface_);
    shell_.presented(std::chrono::steady_clock::now() - started);
}

void OverlaySurface::onConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                                 uint32_t width, uint32_t height) {
    auto* self = static_cast<OverlaySurface*>(data);
    // The acknowledgement has to come before the commit that answers this configure, which flush
    // may make below.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    if (w != self->width_ || h != self->height_) {
        self->width_ = w;
        self->height_ = h;
        // Buffers of the old size are of no use, and the whole new area becomes pending. At an
        // unchanged size flush only retries what was waiting.
        self->buffers_.clear();
        self->pending_ = {0, 0, self->bufferWidth(), self->bufferHeight()};
    }
    self->flush();
}

void OverlaySurface::onClosed(void* data, zwlr_layer_surface_v1*) {
    // The compositor let go of the surface (its output went): the output's end follows.
    auto* self = static_cast<OverlaySurface*>(data);
    // Without a scene flush returns at once; the Wayland objects stay until the destructor.
    self->scene_ = nullptr;
}

void OverlaySurface::onFrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* self = static_cast<OverlaySurface*>(data);
    wl_callback_destroy(callback);
    // Cleared before the shell is told, so that framePending already says no when it asks.
    self->frameCallback_ = nullptr;
    self->shell_.frameDone();
}
