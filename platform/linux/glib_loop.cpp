/*
 * Lets a caller sleep in GLib's default main context until an event or a given time, or work off
 * what is pending without blocking.
 */
#include "platform/linux/glib_loop.h"

#include "app/scene.h"

#include <glib.h>

#include <algorithm>

namespace {

gboolean onTimeout(gpointer fired) {
    *static_cast<bool*>(fired) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

PassPacer::Time steadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

void waitForEventOrUntil(PassPacer::Time when) {
    const auto milliseconds =
        std::chrono::ceil<std::chrono::milliseconds>(when - steadyNow()).count();
    bool fired = false;
    const guint timeout =
        g_timeout_add(static_cast<guint>(std::max<long>(milliseconds, 1)), onTimeout, &fired);
    g_main_context_iteration(nullptr, TRUE);
    // A timeout that fired has removed itself; one still pending must go, as it points to this
    // call's local variable.
    if (!fired) {
        g_source_remove(timeout);
    }
}

void dispatchPending(const Scene& scene) {
    while (g_main_context_iteration(nullptr, FALSE) && scene.running()) {
    }
}
