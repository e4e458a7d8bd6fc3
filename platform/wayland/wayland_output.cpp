/*
 * Gathers what the compositor says of one output and tells the shell when the layout has to be
 * worked out again. Position, size and scale first land in told values, and a done event makes
 * them the description, so the shell does not see half an update. The probe surface brings the
 * other news: its configured size follows the room the panels leave. The listeners carry the
 * object's own address, so it has to outlive its proxies, which the destructor destroys.
 */
#include "platform/wayland/wayland_output.h"

#include "platform/wayland/wayland_layer_shell.h"
#include "platform/wayland/wayland_shell.h"

#include <wayland-client.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <algorithm>

WaylandOutput::WaylandOutput(WaylandShell& shell, uint32_t registryName, wl_output* output)
    : shell_(shell), registryName_(registryName), output_(output) {
    // Static because libwayland keeps the pointer to the listener and does not copy the table.
    static const wl_output_listener listener{onGeometry, onMode,       onDone,
                                             onScale,    onOutputName, onOutputDescription};
    wl_output_add_listener(output_, &listener, this);
    xdgOutput_ = zxdg_output_manager_v1_get_xdg_output(shell.globals().outputManager, output_);
    static const zxdg_output_v1_listener xdgListener{onLogicalPosition, onLogicalSize, onXdgDone,
                                                     onName, onDescription};
    zxdg_output_v1_add_listener(xdgOutput_, &xdgListener, this);
    probePanels();
}

WaylandOutput::~WaylandOutput() {
    overlay_.reset();
    // A layer surface has to be destroyed before the wl_surface it gives a role to.
    zwlr_layer_surface_v1_destroy(probe_);
    wl_surface_destroy(probeSurface_);
    zxdg_output_v1_destroy(xdgOutput_);
    // Release tells the compositor that the output is no longer used; older versions lack the
    // request, and there only the client's proxy can be freed.
    if (wl_output_get_version(output_) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output_);
    } else {
        wl_output_destroy(output_);
    }
}

OverlaySurface& WaylandOutput::overlay() {
    if (overlay_ == nullptr) {
        overlay_ = std::make_unique<OverlaySurface>(shell_, output_);
    }
    return *overlay_;
}

void WaylandOutput::probePanels() {
    const WaylandShell::Globals& globals = shell_.globals();
    probeSurface_ = wl_compositor_create_surface(globals.compositor);
    probe_ = zwlr_layer_shell_v1_get_layer_surface(globals.layerShell, probeSurface_, output_,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
                                                   "klotterin-panels");
    static const zwlr_layer_surface_v1_listener listener{onProbeConfigure, onProbeClosed};
    zwlr_layer_surface_v1_add_listener(probe_, &listener, this);
    zwlr_layer_surface_v1_set_anchor(
        probe_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Zone 0 makes the compositor keep the probe clear of the panels' zones; the overlay's -1
    // would ignore them and tell nothing.
    zwlr_layer_surface_v1_set_exclusive_zone(probe_, 0);
    wl_region* none = wl_compositor_create_region(globals.compositor);
    // The empty region lets presses through. The request copies it, so it can be destroyed at
    // once.
    wl_surface_set_input_region(probeSurface_, none);
    wl_region_destroy(none);
    // The first commit carries no buffer: it asks for the configure that brings the size.
    wl_surface_commit(probeSurface_);
}

void WaylandOutput::takeDescription() {
    // An empty rectangle, as before xdg-output has spoken, is not ready and leaves the last
    // description in place. The first whole one differs from the empty logical_, so the shell
    // hears of it.
    ready_ = told_.right > told_.left && told_.bottom > told_.top;
    if (ready_ && (!(told_ == logical_) || toldScale_ != scale_)) {
        logical_ = told_;
        scale_ = toldScale_;
        shell_.outputsChanged();
    }
}

// Handlers with nothing to do still have to exist: libwayland aborts on an event whose listener
// entry is null.
void WaylandOutput::onGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                               const char*, const char*, int32_t) {}

void WaylandOutput::onMode(void* data, wl_output*, uint32_t flags, int32_t, int32_t,
                           int32_t refresh) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        static_cast<WaylandOutput*>(data)->refresh_ = refresh;
    }
}

void WaylandOutput::onDone(void* data, wl_output*) {
    static_cast<WaylandOutput*>(data)->takeDescription();
}

// Kept to what the core draws at: 1 to 4.
void WaylandOutput::onScale(void* data, wl_output*, int32_t factor) {
    static_cast<WaylandOutput*>(data)->toldScale_ = std::clamp(factor, 1, 4);
}
void WaylandOutput::onOutputName(void*, wl_output*, const char*) {}
void WaylandOutput::onOutputDescription(void*, wl_output*, const char*) {}

// Moves the rectangle and keeps its size, so position and size may come in either order: {0, 0,
// 1920, 1080} told to lie at 1920, 0 becomes {1920, 0, 3840, 1080}.
void WaylandOutput::onLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    ScreenRect& told = static_cast<WaylandOutput*>(data)->told_;
    told = {x, y, x + (told.right - told.left), y + (told.bottom - told.top)};
}

void WaylandOutput::onLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    ScreenRect& told = static_cast<WaylandOutput*>(data)->told_;
    told.right = told.left + width;
    told.bottom = told.top + height;
}

// Since xdg-output 3 the output's done closes its description; before, this one does.
void WaylandOutput::onXdgDone(void* data, zxdg_output_v1*) {
    static_cast<WaylandOutput*>(data)->takeDescription();
}

void WaylandOutput::onName(void* data, zxdg_output_v1*, const char* name) {
    static_cast<WaylandOutput*>(data)->name_ = name;
}

void WaylandOutput::onDescription(void*, zxdg_output_v1*, const char*) {}

void WaylandOutput::onProbeConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                                     uint32_t width, uint32_t height) {
    auto* self = static_cast<WaylandOutput*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    // A configure that repeats the size is acknowledged but does not make the shell lay out again.
    if (width != self->probeWidth_ || height != self->probeHeight_) {
        self->probeWidth_ = width;
        self->probeHeight_ = height;
        self->shell_.outputsChanged();
    }
}

void WaylandOutput::onProbeClosed(void*, zwlr_layer_surface_v1*) {}
