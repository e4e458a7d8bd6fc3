// The tests' pointer on a Wayland compositor that has no input devices: a virtual pointer
// (wlr virtual-pointer) driven by lines on stdin, each answered with "done" once the
// compositor has handled it.
//
//     move X Y WIDTH HEIGHT   the pointer to (X, Y) of a layout WIDTH x HEIGHT
//     down BUTTON | up BUTTON 1 left, 3 right

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

// Runs while main's first roundtrip dispatches the registry events, once per global the compositor
// announces. It fills the Globals that main passed as data; what is not announced stays null,
// which main checks afterwards.
void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    // With several seats, the first one announced is kept.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

// Event timestamps come from the monotonic clock, so setting the wall clock cannot make them jump.
// The cast keeps the low 32 bits, so the value wraps after about 49.7 days; 12 s and 345678901 ns
// give 12345.
uint32_t milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wayland_pointer: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener{onGlobal, onGlobalRemove};
    wl_registry_add_listener(registry, &listener, &globals);
    // The registry's events arrive only when dispatched, so globals is still empty before this
    // call.
    wl_display_roundtrip(display);
    if (globals.seat == nullptr || globals.manager == nullptr) {
        std::fprintf(stderr, "wayland_pointer: no seat or no virtual-pointer manager\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "move") {
            // A number missing from the end of the line keeps its default, so the extents stay 1
            // rather than 0.
            uint32_t x = 0, y = 0, width = 1, height = 1;
            words >> x >> y >> width >> height;
            // The position is relative to the extents: "move 960 540 1920 1080" means the middle
            // of the layout.
            zwlr_virtual_pointer_v1_motion_absolute(pointer, milliseconds(), x, y, width, height);
        } else if (command == "down" || command == "up") {
            int button = 1;
            words >> button;
            zwlr_virtual_pointer_v1_button(pointer, milliseconds(),
                                           button == 3 ? BTN_RIGHT : BTN_LEFT,
                                           command == "down" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                             : WL_POINTER_BUTTON_STATE_RELEASED);
        }
        // The frame closes the group of events sent above. Unrecognized and blank lines get here
        // too, so they are also answered.
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            return 1;
        }
        // std::endl flushes, so a driver waiting on a pipe sees the answer at once.
        std::cout << "done" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_disconnect(display);
    return 0;
}
