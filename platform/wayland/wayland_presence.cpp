/*
 * Collects the facts the shell choice rests on, from the environment and a brief Wayland
 * connection. The connection is tried last and only in a Wayland session where X11 was not
 * requested, since && stops at the first false.
 */
#include "platform/wayland/wayland_presence.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace {

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) {
        *static_cast<bool*>(data) = true;
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

bool layerShellOffered() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return false;
    }
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener{onGlobal, onGlobalRemove};
    wl_registry_add_listener(registry, &listener, &offered);
    // The registry's announcements arrive during this round trip. The listener writes to a local
    // variable, so the connection must not outlive this function.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

}  // namespace

ShellFacts gatherShellFacts(ShellChoice requested) {
    ShellFacts facts;
    facts.requested = requested;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    facts.waylandSession = display != nullptr && *display != '\0';
    facts.layerShellOffered =
        facts.waylandSession && requested != ShellChoice::X11 && layerShellOffered();
    return facts;
}
