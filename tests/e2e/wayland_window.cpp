// A window of the tests' own below the overlay on a Wayland compositor: one flat colour, and a
// line on stdout for what it gets, so a test sees which presses reach it.
//
//     wayland_window TITLE [fullscreen] [RRGGBB]
//
// Prints "shown WIDTH HEIGHT" each time it is drawn at a size, and "press N X Y" for the N-th
// press of the left button at (X, Y) of the window.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The colour the tests look for unless told another: (40, 200, 200).
constexpr uint32_t COLOUR = 0xFF28C8C8;

struct Window {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t shownWidth = 0;
    int32_t shownHeight = 0;
    wl_buffer* buffer = nullptr;
    double x = 0;
    double y = 0;
    int presses = 0;
    uint32_t colour = COLOUR;
};

void draw(Window& w) {
    const int32_t width = w.width > 0 ? w.width : 400;
    const int32_t height = w.height > 0 ? w.height : 300;
    if (width != w.shownWidth || height != w.shownHeight) {
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        const int file = memfd_create("wayland-window", MFD_CLOEXEC);
        if (file < 0 || ftruncate(file, static_cast<off_t>(bytes)) != 0) {
            return;
        }
        auto* pixels = static_cast<uint32_t*>(
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0));
        for (size_t i = 0; i < bytes / 4; ++i) {
            pixels[i] = w.colour;
        }
        munmap(pixels, bytes);
        wl_shm_pool* pool = wl_shm_create_pool(w.shm, file, static_cast<int32_t>(bytes));
        if (w.buffer != nullptr) {
            wl_buffer_destroy(w.buffer);
        }
        w.buffer =
            wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(file);
        w.shownWidth = width;
        w.shownHeight = height;
    }
    wl_surface_attach(w.surface, w.buffer, 0, 0);
    wl_surface_damage_buffer(w.surface, 0, 0, width, height);
    wl_surface_commit(w.surface);
    std::printf("shown %d %d\n", width, height);
    std::fflush(stdout);
}

void onPing(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

void onSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    draw(*static_cast<Window*>(data));
}

void onToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* w = static_cast<Window*>(data);
    w->width = width;
    w->height = height;
}

void onClose(void*, xdg_toplevel*) {
    _exit(0);
}

void onBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void onCapabilities(void*, xdg_toplevel*, wl_array*) {}

void onEnter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto* w = static_cast<Window*>(data);
    w->x = wl_fixed_to_double(x);
    w->y = wl_fixed_to_double(y);
}
void onLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void onMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    onEnter(data, nullptr, 0, nullptr, x, y);
}
void onButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    auto* w = static_cast<Window*>(data);
    if (button == BTN_LEFT && state == WL_POINTER_BUTTON_STATE_PRESSED) {
        std::printf("press %d %d %d\n", ++w->presses, static_cast<int>(w->x),
                    static_cast<int>(w->y));
        std::fflush(stdout);
    }
}
void onAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* w = static_cast<Window*>(data);
    const auto bind = [&](const wl_interface& kind, uint32_t version) {
        return wl_registry_bind(registry, name, &kind, version);
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        w->compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        w->shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        w->wmBase = static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && w->seat == nullptr) {
        w->seat = static_cast<wl_seat*>(bind(wl_seat_interface, 1));
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

// The seat's pointer once it has one: the tests' virtual pointer may come after the window.
void onSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    static wl_pointer* pointer = nullptr;
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && pointer == nullptr) {
        pointer = wl_seat_get_pointer(seat);
        // A seat of version 1 sends no events of later versions.
        static const wl_pointer_listener listener{onEnter, onLeave, onMotion, onButton, onAxis,
                                                  nullptr, nullptr, nullptr,  nullptr,  nullptr};
        wl_pointer_add_listener(pointer, &listener, data);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wayland_window TITLE [fullscreen]\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wayland_window: no Wayland display\n");
        return 1;
    }
    Window w;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener registryListener{onGlobal, onGlobalRemove};
    wl_registry_add_listener(registry, &registryListener, &w);
    wl_display_roundtrip(display);
    if (w.compositor == nullptr || w.shm == nullptr || w.wmBase == nullptr || w.seat == nullptr) {
        std::fprintf(stderr, "wayland_window: the compositor lacks what a window needs\n");
        return 1;
    }
    static const xdg_wm_base_listener baseListener{onPing};
    xdg_wm_base_add_listener(w.wmBase, &baseListener, &w);
    static const wl_seat_listener seatListener{onSeatCapabilities, nullptr};
    wl_seat_add_listener(w.seat, &seatListener, &w);
    w.surface = wl_compositor_create_surface(w.compositor);
    w.xdgSurface = xdg_wm_base_get_xdg_surface(w.wmBase, w.surface);
    static const xdg_surface_listener surfaceListener{onSurfaceConfigure};
    xdg_surface_add_listener(w.xdgSurface, &surfaceListener, &w);
    w.toplevel = xdg_surface_get_toplevel(w.xdgSurface);
    static const xdg_toplevel_listener toplevelListener{onToplevelConfigure, onClose, onBounds,
                                                        onCapabilities};
    xdg_toplevel_add_listener(w.toplevel, &toplevelListener, &w);
    xdg_toplevel_set_title(w.toplevel, argv[1]);
    xdg_toplevel_set_app_id(w.toplevel, argv[1]);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "fullscreen") == 0) {
            xdg_toplevel_set_fullscreen(w.toplevel, nullptr);
        } else {
            w.colour = 0xFF000000 | static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 16));
        }
    }
    wl_surface_commit(w.surface);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
