#pragma once

// The Wayland shell: one connection (the toolkit's, so that its boxes, dialogs and the tray
// share the one loop), the compositor's globals, an overlay surface per output, the pointer,
// the watch of full-screen windows, and the scene with the tray, the commands of later starts
// and the signals. Every listener reaches its part through its user data; the shell is made in
// main and owned there.

#include "app/desktop.h"
#include "app/pass_pacer.h"
#include "app/scene.h"
#include "platform/linux/ending_signals.h"
#include "platform/linux/global_quit_shortcut.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/tray_icon.h"
#include "platform/wayland/wayland_output.h"
#include "platform/wayland/wayland_platform.h"
#include "platform/wayland/wayland_pointer.h"
#include "platform/wayland/wayland_progress.h"
#include "platform/wayland/wayland_toplevels.h"

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

class WaylandShell {
public:
    struct Globals {
        wl_compositor* compositor = nullptr;
        wl_shm* shm = nullptr;
        zwlr_layer_shell_v1* layerShell = nullptr;
        zxdg_output_manager_v1* outputManager = nullptr;
        wl_seat* seat = nullptr;
    };

    // The toolkit started on its Wayland backend; the instance's lock taken.
    explicit WaylandShell(SingleInstance& instance);
    ~WaylandShell();
    WaylandShell(const WaylandShell&) = delete;
    WaylandShell& operator=(const WaylandShell&) = delete;

    // Shows the overlay on every output and the tray icon, plays until Exit, --quit or a
    // signal, and saves the scene: the program's exit code.
    int run();

    const Globals& globals() const { return globals_; }
    // Nothing until the scene has started.
    Scene* scene() { return started_ ? &scene_ : nullptr; }

    // A tile of the scene's frame changed: each output that shows it shows the change.
    void presentTile(size_t tile, const ScreenRect& changed);

    // From the parts: an output came, changed or went; a frame was drawn; a present's time;
    // the toplevels' states changed.
    void outputsChanged() { desktopStale_ = true; }
    void frameAsked();
    void frameDone();
    void presented(std::chrono::steady_clock::duration took);
    void toplevelsChanged();
    // The output of a surface; nothing for a surface that is not the overlay's.
    WaylandOutput* outputOfSurface(const wl_surface* surface) const;
    // The output object's index among the outputs played on; nothing for another.
    std::optional<size_t> playedIndexOf(const wl_output* output) const;

private:
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static gboolean onConnectionLost(gint fd, GIOCondition condition, gpointer shell);

    // The globals bound and every output described; false (after saying why on stderr) when
    // the compositor lacks what the overlay needs.
    bool connect();
    // Passes paced by the compositor's frames while anything moves; a wait with no timer when
    // nothing does.
    void runLoop();
    void closeOpenDialogs();
    // The program's own boxes and dialogs are ordinary windows, below the overlay's layer:
    // while one is open the overlay stands aside for it.
    void followOpenDialogs();
    // A signal or the user's global key: the program ends and whatever is open closes.
    void endAtOnce();

    // The outputs as they are now, the surfaces placed on them, and the scene told.
    void followOutputs();
    std::vector<WaylandOutput*> readyOutputs() const;
    PassPacer::Time refreshPeriod() const;
    // The oldest frame asked for that the compositor has not drawn yet: a compositor may hold
    // back the frames of an output it does not show, so passes wait for one only so long.
    std::optional<std::chrono::steady_clock::time_point> oldestFrameAsked() const;

    SingleInstance& instance_;
    wl_display* display_;
    // The watch that saves the scene when the compositor goes.
    guint connectionWatch_ = 0;
    wl_registry* registry_ = nullptr;
    Globals globals_;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    // The outputs played on, in the order of the desktop's monitors.
    std::vector<WaylandOutput*> played_;
    std::unique_ptr<WaylandPointer> pointer_;
    std::unique_ptr<ToplevelWatch> toplevels_;
    WaylandPlatform platform_{*this};
    Scene scene_{platform_};
    bool started_ = false;
    // No Wayland client sees keys past a tray host's own menu: nothing to watch for it.
    TrayIcon tray_{scene_,
                   [this] {
                       if (scene_.onEscape()) {
                           closeOpenDialogs();
                       }
                   },
                   {}};
    EndingSignals signals_{[this] { endAtOnce(); }};
    GlobalQuitShortcut quitShortcut_{[this] { endAtOnce(); }};
    Desktop desktop_;
    bool desktopStale_ = false;
    ProgressFile progress_;
    std::optional<PassPacer> pacer_;
};
