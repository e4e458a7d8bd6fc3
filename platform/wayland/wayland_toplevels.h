#pragma once

#include "app/toplevels.h"

#include <memory>
#include <vector>

class WaylandShell;
struct wl_array;
struct wl_output;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

// The compositor's list of windows (wlr foreign-toplevel), followed for the activated
// full-screen one; the shell is told after each change a window has described whole.
class ToplevelWatch {
public:
    ToplevelWatch(WaylandShell& shell, zwlr_foreign_toplevel_manager_v1* manager);
    ~ToplevelWatch();
    ToplevelWatch(const ToplevelWatch&) = delete;
    ToplevelWatch& operator=(const ToplevelWatch&) = delete;

    // Every window with the outputs it shows on, as indices among the outputs played on.
    std::vector<ToplevelFacts> facts() const;

private:
    struct Toplevel {
        ToplevelWatch* watch;
        zwlr_foreign_toplevel_handle_v1* handle;
        bool activated = false;
        bool fullScreen = false;
        std::vector<wl_output*> outputs;
    };

    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                           zwlr_foreign_toplevel_handle_v1* handle);
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1*);
    static void onTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*);
    static void onAppId(void*, zwlr_foreign_toplevel_handle_v1*, const char*);
    static void onOutputEnter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output);
    static void onOutputLeave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output);
    static void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state);
    static void onDone(void* data, zwlr_foreign_toplevel_handle_v1*);
    static void onClosed(void* data, zwlr_foreign_toplevel_handle_v1*);
    static void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*);

    WaylandShell& shell_;
    zwlr_foreign_toplevel_manager_v1* manager_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
};
