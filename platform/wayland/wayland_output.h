#pragma once

#include "physics/pixel_point.h"
#include "platform/wayland/wayland_overlay_surface.h"
#include "render/device_scale.h"

#include <cstdint>
#include <memory>
#include <string>

class WaylandShell;
struct wl_output;
struct zwlr_layer_surface_v1;
struct zxdg_output_v1;

// One output as the compositor describes it (wl_output, and xdg-output for where it lies in
// the logical layout and its name), followed as it changes, with the overlay's surface on it
// and the probe that says when the panels change what they keep.
class WaylandOutput {
public:
    WaylandOutput(WaylandShell& shell, uint32_t registryName, wl_output* output);
    ~WaylandOutput();
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    uint32_t registryName() const { return registryName_; }
    wl_output* output() const { return output_; }
    // Described whole at least once.
    bool ready() const { return ready_; }
    const ScreenRect& logical() const { return logical_; }
    // The output's scale (wl_output's, a whole number).
    DeviceScale scale() const { return {100 * scale_}; }
    const std::string& name() const { return name_; }
    // The current mode's refresh rate in mHz; 0 where the compositor does not say.
    int32_t refreshMillihertz() const { return refresh_; }

    // The overlay's surface on the output, made on the first call.
    OverlaySurface& overlay();
    bool hasOverlay() const { return overlay_ != nullptr; }

private:
    static void onGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                           const char*, const char*, int32_t);
    static void onMode(void* data, wl_output*, uint32_t flags, int32_t, int32_t, int32_t refresh);
    static void onDone(void* data, wl_output*);
    static void onScale(void* data, wl_output*, int32_t factor);
    static void onOutputName(void*, wl_output*, const char*);
    static void onOutputDescription(void*, wl_output*, const char*);
    static void onLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y);
    static void onLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height);
    static void onXdgDone(void* data, zxdg_output_v1*);
    static void onName(void* data, zxdg_output_v1*, const char* name);
    static void onDescription(void*, zxdg_output_v1*, const char*);
    static void onProbeConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                                 uint32_t width, uint32_t height);
    static void onProbeClosed(void*, zwlr_layer_surface_v1*);

    // What the compositor said since the last done becomes the output's description.
    void takeDescription();
    // A surface on the bottom layer that keeps no room of its own: the compositor sizes it to
    // what the panels leave, and configures it anew when that changes.
    void probePanels();

    WaylandShell& shell_;
    uint32_t registryName_;
    wl_output* output_;
    zxdg_output_v1* xdgOutput_ = nullptr;
    bool ready_ = false;
    ScreenRect logical_;
    ScreenRect told_;
    int32_t scale_ = 1;
    int32_t toldScale_ = 1;
    std::string name_;
    int32_t refresh_ = 0;
    wl_surface* probeSurface_ = nullptr;
    zwlr_layer_surface_v1* probe_ = nullptr;
    uint32_t probeWidth_ = 0;
    uint32_t probeHeight_ = 0;
    std::unique_ptr<OverlaySurface> overlay_;
};
