/*
 * Keeps one record per window the compositor announces and updates it from that window's events.
 * Outputs and state are only stored as they arrive; onDone and onClosed are what make the shell
 * look, and it can then read the result through facts(). The manager's listener gets the watch as
 * its data, each handle's listener its own Toplevel, which leads back to the watch.
 */
#include "platform/wayland/wayland_toplevels.h"

#include "platform/wayland/wayland_shell.h"

#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client-protocol.h>

#include <algorithm>
#include <optional>

ToplevelWatch::ToplevelWatch(WaylandShell& shell, zwlr_foreign_toplevel_manager_v1* manager)
    : shell_(shell), manager_(manager) {
    static const zwlr_foreign_toplevel_manager_v1_listener listener{onToplevel, onFinished};
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &listener, this);
}

ToplevelWatch::~ToplevelWatch() {
    // The handles are separate protocol objects that destroying the manager does not remove, so
    // each is destroyed here.
    for (const auto& toplevel : toplevels_) {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    }
    if (manager_ != nullptr) {
        zwlr_foreign_toplevel_manager_v1_stop(manager_);
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    }
}

std::vector<ToplevelFacts> ToplevelWatch::facts() const {
    std::vector<ToplevelFacts> all;
    for (const auto& toplevel : toplevels_) {
        ToplevelFacts facts{toplevel->activated, toplevel->fullScreen, {}};
        for (const wl_output* output : toplevel->outputs) {
            // An output without a played index is left out, but the window stays in the list, if
            // need be with no outputs at all.
            if (const std::optional<size_t> index = shell_.playedIndexOf(output)) {
                facts.outputs.push_back(*index);
            }
        }
        all.push_back(std::move(facts));
    }
    return all;
}

void ToplevelWatch::onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                               zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<ToplevelWatch*>(data);
    // The listener keeps the record's address, so each record lives on the heap: growing the
    // vector moves the pointers, not the records.
    auto& toplevel = self->toplevels_.emplace_back(
        std::make_unique<Toplevel>(Toplevel{self, handle, false, false, {}}));
    static const zwlr_foreign_toplevel_handle_v1_listener listener{
        onTitle, onAppId, onOutputEnter, onOutputLeave, onState, onDone, onClosed, onParent};
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, toplevel.get());
}

// The manager sends nothing after this event. The null keeps the destructor from destroying it a
// second time; the windows' handles stay until they close or the watch ends.
void ToplevelWatch::onFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    auto* self = static_cast<ToplevelWatch*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    self->manager_ = nullptr;
}

// These events are not needed, but libwayland aborts on an event whose listener entry is null, so
// the functions must exist.
void ToplevelWatch::onTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void ToplevelWatch::onAppId(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void ToplevelWatch::onParent(void*, zwlr_foreign_toplevel_handle_v1*,
                             zwlr_foreign_toplevel_handle_v1*) {}

void ToplevelWatch::onOutputEnter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
    static_cast<Toplevel*>(data)->outputs.push_back(output);
}

void ToplevelWatch::onOutputLeave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
    auto& outputs = static_cast<Toplevel*>(data)->outputs;
    outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
}

void ToplevelWatch::onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state) {
    auto* toplevel = static_cast<Toplevel*>(data);
    // Each event carries the complete set of states, so one that is no longer listed has to fall
    // back to false.
    toplevel->activated = false;
    toplevel->fullScreen = false;
    const auto* values = static_cast<const uint32_t*>(state->data);
    // The array's size is in bytes: 8 bytes hold two states.
    for (size_t i = 0; i < state->size / sizeof(uint32_t); ++i) {
        toplevel->activated |= values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        toplevel->fullScreen |= values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN;
    }
}

// Ends a batch of changes, so the shell is told once and finds outputs and state that belong
// together.
void ToplevelWatch::onDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    static_cast<Toplevel*>(data)->watch->shell_.toplevelsChanged();
}

void ToplevelWatch::onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* toplevel = static_cast<Toplevel*>(data);
    // Taken out first, as erasing the record frees what toplevel points to. The shell is told
    // last, when facts() no longer lists the window.
    ToplevelWatch* self = toplevel->watch;
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    std::erase_if(self->toplevels_, [&](const auto& t) { return t.get() == toplevel; });
    self->shell_.toplevelsChanged();
}
