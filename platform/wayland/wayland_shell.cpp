/*
 * Runs the overlay on the toolkit's Wayland connection. The registry's announcements fill the
 * globals and the list of outputs; followOutputs turns the ready ones into a desktop, starts or
 * changes the scene and places a surface on each. runLoop then alternates between dispatching
 * events and doing what the pacer says: rest, wait or run a pass. Changes to the outputs only set
 * desktopStale_, and the loop acts on it before its next step, so the surfaces are not rearranged
 * inside a callback. played_ holds bare pointers into outputs_ and has to be kept in step with it.
 */
#include "platform/wayland/wayland_shell.h"

#include "app/outputs.h"
#include "app/overlay_layer.h"
#include "platform/linux/glib_loop.h"
#include "platform/linux/remote_command.h"
#include "platform/wayland/wayland_layer_shell.h"
#include "platform/wayland/wayland_sway_ipc.h"

#include <gdk/gdkwayland.h>
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

// Frames a compositor may hold back before a pass runs without them.
constexpr int PATIENT_PERIODS = 4;

// Binds at the lower of both versions, as asking for more than the compositor announced is a
// protocol error: offered 3 and wanted 4 gives 3. The caller names a T that matches the interface,
// which the cast cannot check.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered,
        uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// True when cutting inner to outer takes nothing away from it.
bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return outer.intersect(inner) == inner;
}

}  // namespace

// The display is borrowed from the toolkit, which must already be running on Wayland; this class
// never disconnects it.
WaylandShell::WaylandShell(SingleInstance& instance)
    : instance_(instance),
      display_(gdk_wayland_display_get_wl_display(gdk_display_get_default())) {}

// The watch goes first, so that it cannot fire on a half-destroyed shell. The toplevel watch, the
// pointer and the outputs follow while the globals they were made from still exist, and the
// registry goes last.
WaylandShell::~WaylandShell() {
    if (connectionWatch_ != 0) {
        g_source_remove(connectionWatch_);
    }
    toplevels_.reset();
    pointer_.reset();
    outputs_.clear();
    if (globals_.seat != nullptr) {
        wl_seat_destroy(globals_.seat);
    }
    if (globals_.layerShell != nullptr) {
        zwlr_layer_shell_v1_destroy(globals_.layerShell);
    }
    if (globals_.outputManager != nullptr) {
        zxdg_output_manager_v1_destroy(globals_.outputManager);
    }
    if (globals_.shm != nullptr) {
        wl_shm_destroy(globals_.shm);
    }
    if (globals_.compositor != nullptr) {
        wl_compositor_destroy(globals_.compositor);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    // The destroy requests are only queued until now, and the connection itself stays open.
    wl_display_flush(display_);
}

bool WaylandShell::connect() {
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener listener{onGlobal, onGlobalRemove};
    wl_registry_add_listener(registry_, &listener, this);
    // The globals, then the outputs they bring, then what those say of themselves.
    for (int round = 0; round < 3; ++round) {
        wl_display_roundtrip(display_);
    }
    // Names only the first global that is missing. A seat and the toplevel manager are not
    // required: without them there is no pointer or no watch of full-screen windows, and the
    // overlay still runs.
    const char* missing = globals_.compositor == nullptr      ? "wl_compositor"
                          : globals_.shm == nullptr           ? "wl_shm"
                          : globals_.layerShell == nullptr    ? "zwlr_layer_shell_v1"
                          : globals_.outputManager == nullptr ? "zxdg_output_manager_v1"
                                                              : nullptr;
    if (missing != nullptr) {
        std::fprintf(stderr, "klotterin: the Wayland compositor offers no %s\n", missing);
        return false;
    }
    return true;
}

// Called for the globals present at the start and for those that come later, such as a newly
// connected output. The first seat and the first toplevel manager are taken and further ones
// ignored, while each output gets an object that keeps its registry name, by which onGlobalRemove
// finds it again.
void WaylandShell::onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
    auto* self = static_cast<WaylandShell*>(data);
    Globals& g = self->globals_;
    const std::string_view kind = interface;
    if (kind == wl_compositor_interface.name) {
        g.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (kind == wl_shm_interface.name) {
        g.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (kind == zwlr_layer_shell_v1_interface.name) {
        g.layerShell =
            bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 3);
    } else if (kind == zxdg_output_manager_v1_interface.name) {
        g.outputManager = bind<zxdg_output_manager_v1>(
            registry, name, zxdg_output_manager_v1_interface, version, 3);
    } else if (kind == wl_seat_interface.name && g.seat == nullptr) {
        g.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
        self->pointer_ = std::make_unique<WaylandPointer>(*self, g.seat);
    } else if (kind == zwlr_foreign_toplevel_manager_v1_interface.name &&
               self->toplevels_ == nullptr) {
        self->toplevels_ = std::make_unique<ToplevelWatch>(
            *self, bind<zwlr_foreign_toplevel_manager_v1>(
                       registry, name, zwlr_foreign_toplevel_manager_v1_interface, version, 3));
    } else if (kind == wl_output_interface.name) {
        // Outputs come after the globals they need in a first round trip; one that comes
        // before them is bound in the next.
        self->outputs_.push_back(std::make_unique<WaylandOutput>(
            *self, name, bind<wl_output>(registry, name, wl_output_interface, version, 4)));
    }
}

void WaylandShell::onGlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<WaylandShell*>(data);
    auto gone = std::find_if(self->outputs_.begin(), self->outputs_.end(),
                             [&](const auto& o) { return o->registryName() == name; });
    if (gone == self->outputs_.end()) {
        return;
    }
    // The pointer and played_ hold bare pointers to the output, so both let go of it before the
    // erase destroys it.
    if (self->pointer_ != nullptr) {
        self->pointer_->forget(**gone);
    }
    std::erase(self->played_, gone->get());
    self->outputs_.erase(gone);
    self->desktopStale_ = true;
}

// Keeps the order in which the outputs were announced; one that is not ready yet is left out.
std::vector<WaylandOutput*> WaylandShell::readyOutputs() const {
    std::vector<WaylandOutput*> ready;
    for (const auto& output : outputs_) {
        if (output->ready()) {
            ready.push_back(output.get());
        }
    }
    return ready;
}

// Searches only the outputs played on, so a surface of the toolkit's own windows gives nothing.
WaylandOutput* WaylandShell::outputOfSurface(const wl_surface* surface) const {
    for (WaylandOutput* output : played_) {
        if (output->hasOverlay() && output->overlay().surface() == surface) {
            return output;
        }
    }
    return nullptr;
}

std::optional<size_t> WaylandShell::playedIndexOf(const wl_output* output) const {
    for (size_t i = 0; i < played_.size(); ++i) {
        if (played_[i]->output() == output) {
            return i;
        }
    }
    return std::nullopt;
}

// Brings the desktop, the played outputs, the scene and the surfaces in line with the outputs that
// are ready. The first call that finds one starts the scene; later calls change its desktop, or do
// nothing when the same outputs have the same monitors.
void WaylandShell::followOutputs() {
    desktopStale_ = false;
    std::vector<WaylandOutput*> ready = readyOutputs();
    if (ready.empty()) {
        // No output to show on: the scene waits, as it is, for one to come.
        played_.clear();
        // With played_ empty, the comparison further down cannot match when an output returns, so
        // its surface is placed anew.
        return;
    }
    const std::map<std::string, ScreenRect> usable = swayUsableAreas();
    std::vector<OutputFacts> facts;
    for (const WaylandOutput* output : ready) {
        // An output whose name is not among the usable areas passes none on. The facts keep the
        // order of ready, so the primary's index fits both lists.
        const auto area = usable.find(output->name());
        facts.push_back(
            {output->logical(),
             area == usable.end() ? std::nullopt : std::optional<ScreenRect>(area->second),
             output->scale()});
    }
    const Desktop desktop = desktopOfOutputs(facts);
    // The monitors' order: the primary first, then the others as they came.
    const size_t primary = primaryOutputOf(facts);
    // For ready outputs A, B, C with B as the primary this gives B, A, C. The loop below pairs
    // played_[i] with desktop.monitors[i], so both orders have to agree.
    std::vector<WaylandOutput*> ordered{ready[primary]};
    for (size_t i = 0; i < ready.size(); ++i) {
        if (i != primary) {
            ordered.push_back(ready[i]);
        }
    }
    if (started_ && ordered == played_ && desktop.monitors == desktop_.monitors) {
        return;
    }
    desktop_ = desktop;
    played_ = ordered;
    if (started_) {
        scene_.changeDesktop(desktop);
    } else {
        scene_.start(desktop);
        started_ = true;
    }
    const std::vector<ScreenRect> tiles = frameTilesOf(desktop);
    const PixelPoint origin = frameOriginOf(desktop);
    for (size_t i = 0; i < played_.size(); ++i) {
        // Desktop coordinates may be negative, while the frame starts at zero: with the origin at
        // -1920, a monitor at -1920 moves to 0 and one at 0 moves to 1920.
        const ScreenRect inFrame = desktop.monitors[i].bounds.shifted(-origin.x, -origin.y);
        // A surface shows a single tile, so the first one that holds the whole monitor is taken.
        const auto tile = std::find_if(tiles.begin(), tiles.end(),
                                       [&](const ScreenRect& t) { return inside(inFrame, t); });
        played_[i]->overlay().place(scene_, static_cast<size_t>(tile - tiles.begin()), inFrame);
    }
    // The covered output is known by its index and its place in the frame, and both may just have
    // changed.
    toplevelsChanged();
}

// Several outputs may lie on the same tile, for instance when they mirror each other, so the
// search does not stop at the first match.
void WaylandShell::presentTile(size_t tile, const ScreenRect& changed) {
    if (tile >= scene_.frame().tiles.size()) {
        return;
    }
    // The tile's device pixels that changed, as the frame's logical ones they show.
    const DeviceFrame& device = scene_.frame().devices[tile];
    // The change counts from the tile's own corner and is first moved to the tile's place in
    // device pixels: a left edge of 10 in a tile at 3840 becomes 3850 before the scale is applied.
    const ScreenRect inFrame =
        device.scale().logicalOf(changed.shifted(device.rect().left, device.rect().top));
    for (WaylandOutput* output : played_) {
        if (output->hasOverlay() && output->overlay().tile() == tile) {
            output->overlay().show(inFrame);
        }
    }
    // Requests wait in the client's buffer until a flush; without this the change could stay there
    // while the loop sleeps.
    wl_display_flush(display_);
}

void WaylandShell::presented(std::chrono::steady_clock::duration took) {
    progress_.presented(took);
}

// Tells the scene which part of the frame a full-screen window covers, or nothing when there is
// none. An index past the played outputs counts as none.
void WaylandShell::toplevelsChanged() {
    if (!started_ || toplevels_ == nullptr) {
        return;
    }
    const std::optional<size_t> covered = fullScreenOutputOf(toplevels_->facts());
    std::optional<ScreenRect> inFrame;
    if (covered && *covered < played_.size()) {
        inFrame = played_[*covered]->overlay().inFrame();
    }
    scene_.standAsideOver(inFrame);
}

// The first played output sets the pace. 144000 mHz is 144 Hz, a period of about 6.9 ms; with no
// output, or a rate outside 20 to 500 Hz, 60 Hz is assumed, which also keeps the division away
// from zero.
PassPacer::Time WaylandShell::refreshPeriod() const {
    const int32_t millihertz = played_.empty() ? 0 : played_.front()->refreshMillihertz();
    const double hertz = millihertz >= 20000 && millihertz <= 500000 ? millihertz / 1000.0 : 60.0;
    return std::chrono::duration_cast<PassPacer::Time>(std::chrono::duration<double>(1.0 / hertz));
}

// Empty when no played overlay waits for a frame, which is how frameDone and the loop tell that
// the display is free.
std::optional<Clock::time_point> WaylandShell::oldestFrameAsked() const {
    std::optional<Clock::time_point> oldest;
    for (WaylandOutput* output : played_) {
        const OverlaySurface& overlay = output->overlay();
        if (overlay.framePending() && (!oldest || overlay.frameAskedAt() < *oldest)) {
            oldest = overlay.frameAskedAt();
        }
    }
    return oldest;
}

// The pacer exists only while runLoop runs; frames asked for earlier, as by the first placing,
// pass unnoticed here.
void WaylandShell::frameAsked() {
    if (pacer_) {
        pacer_->displayBusy();
    }
}

// With two overlays waiting, the first frame drawn leaves the display busy and the second frees
// it. An overlay must have cleared its own pending mark before it calls this, or it would hold
// itself back.
void WaylandShell::frameDone() {
    progress_.framed();
    if (pacer_ && !oldestFrameAsked()) {
        pacer_->displayCanTakeFrame();
    }
}

// The order matters: the globals must be bound before outputs can be followed, and commands from
// later starts are served only after followOutputs has had its chance to start the scene.
int WaylandShell::run() {
    if (!connect()) {
        return 1;
    }
    // Checked before the toolkit's own source, which ends the process without a word to
    // anyone when it finds the connection gone.
    connectionWatch_ = g_unix_fd_add_full(G_PRIORITY_HIGH, wl_display_get_fd(display_),
                                          static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR),
                                          onConnectionLost, this, nullptr);
    platform_.dialogs().followOpen([this] { followOpenDialogs(); });
    tray_.show();
    quitShortcut_.start();
    followOutputs();
    tray_.refresh();
    instance_.serve([this](const RemoteCommand& command) {
        return carryOutRemoteCommand(
            scene_, tray_, [this] { closeOpenDialogs(); }, command);
    });
    runLoop();

    platform_.sounds().stop();
    scene_.saveAtExit();
    return 0;
}

// The session is gone with the compositor: the scene is written without a box, and the
// process ends here, as the toolkit, whose connection it was too, allows no return.
gboolean WaylandShell::onConnectionLost(gint, GIOCondition, gpointer shell) {
    auto* self = static_cast<WaylandShell*>(shell);
    // _exit runs no destructors and no exit handlers, so whatever has to be kept is written before
    // it.
    self->platform_.sounds().stop();
    self->scene_.saveAtSessionEnd();
    _exit(0);
}

void WaylandShell::closeOpenDialogs() {
    platform_.dialogs().closeAll();
    tray_.close();
}

// Called when the set of open dialogs changes. Each overlay is asked on its own whether it can
// move below, as the answer decides how it stands aside. The flush sends the change at once, since
// the loop may be resting with no pass to follow.
void WaylandShell::followOpenDialogs() {
    const size_t open = platform_.dialogs().open().size();
    for (WaylandOutput* output : played_) {
        if (output->hasOverlay()) {
            OverlaySurface& overlay = output->overlay();
            overlay.stand(overlayStandingFor(open, overlay.canMoveBelow()));
        }
    }
    wl_display_flush(display_);
}

// The scene is told to quit first, so the loop finds it no longer running once the dialogs have
// closed.
void WaylandShell::endAtOnce() {
    scene_.quit();
    closeOpenDialogs();
}

// Passes paced by the compositor's frames while anything moves; a wait with no timer when
// nothing does.
void WaylandShell::runLoop() {
    pacer_.emplace(refreshPeriod());
    // Events are dispatched before each check of running(), so a quit among them ends the loop
    // without another pass.
    for (dispatchPending(scene_); scene_.running(); dispatchPending(scene_)) {
        // Done before the next step is chosen, so that a pass never draws for an output that has
        // gone.
        if (desktopStale_) {
            followOutputs();
        }
        // With no output to play on, the scene's wish for a pass is held back, and the loop need
        // not spin for a picture nobody sees.
        const PassPacer::Step step =
            pacer_->next(scene_.needsPass() && !played_.empty(), steadyNow());
        switch (step.action) {
            case PassPacer::Step::Action::Rest:
                progress_.rest(true);
                // TRUE blocks until some source has an event, so an idle program uses no processor
                // time.
                g_main_context_iteration(nullptr, TRUE);
                break;
            case PassPacer::Step::Action::WaitForDisplay: {
                const std::optional<Clock::time_point> asked = oldestFrameAsked();
                const PassPacer::Time patience = PATIENT_PERIODS * refreshPeriod();
                // At 60 Hz the patience is four periods, about 67 ms from the oldest request.
                // After that, or when no frame is pending, the display is declared free so that a
                // hidden output cannot stall the scene; before it, the wait ends at the deadline
                // or at an earlier event.
                if (!asked || steadyNow() >= asked->time_since_epoch() + patience) {
                    pacer_->displayCanTakeFrame();
                } else {
                    waitForEventOrUntil(asked->time_since_epoch() + patience);
                }
                break;
            }
            case PassPacer::Step::Action::WaitUntil:
                waitForEventOrUntil(step.until);
                break;
            case PassPacer::Step::Action::Pass:
                // The pass commits its surfaces first and the flush then sends them, before the
                // loop can go to sleep.
                scene_.runPass(step.worldSeconds);
                progress_.passed();
                wl_display_flush(display_);
                break;
        }
    }
    // Frame callbacks that arrive after the loop find no pacer and only count their frame.
    pacer_.reset();
}
