#pragma once

#include "app/desktop.h"
#include "app/platform.h"
#include "app/save_during_step.h"
#include "app/scene_commands.h"
#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"
#include "klots/palettes.h"
#include "persist/save_file.h"
#include "persist/save_location.h"
#include "physics/physics_world.h"
#include "render/frame_renderer.h"
#include "render/frame_tiles.h"
#include "render/hit_map.h"
#include "render/overlay_window.h"

#include <atomic>
#include <optional>
#include <string>
#include <system_error>

// Everything one run of the program is made of: the overlay's frame and screen, the world,
// the klots with the mouse interaction, and the system services they use. The shell (or
// the headless driver, or a test) makes one and hands it every event on one thread, the main
// thread; only what says so may be called from another. Here is what the shells call; the
// commands' part is SceneCommands.
class Scene final : public SceneCommands {
public:
    explicit Scene(Platform& platform)
        : platform_(platform), store(physics, platform), interaction(store) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Builds the world for the desktop the shell measured, restores the saved scene or spawns
    // a fresh one, and shows the first frame; then says once which save files it could not
    // take whole, or, where there was no save file at all, greets with the first start's
    // notice.
    void start(const Desktop& desktop);
    // The desktop changed (its size, its panels): the interaction ends, the world is built for
    // the new screen with the same switches, every assembly is brought inside it, and the
    // whole frame is shown. The scene is kept as it was arranged before the change: the files
    // written show that arrangement, not one a smaller screen squeezed, and a later change lays
    // it out again, until the scene is touched (a pointer event it takes, a command that
    // changes it).
    void changeDesktop(const Desktop& desktop);

    // Whether a pass would change anything: the mouse holds an assembly, an event has
    // changed the scene since the last pass, or a body is awake. Bodies that have not moved
    // the picture for a second and move no faster than a pixel in a few seconds, or have
    // moved no faster than that for three seconds, are put to sleep. When none of that holds,
    // the program may wait for input instead.
    bool needsPass() const;
    // One pass of the main loop: klots, drag target, world step, then what changed drawn where
    // the step left it and presented. A pass that is not needed does nothing.
    void runPass(float seconds);
    // A pointer event from the hook; true when it is consumed. Nothing is while standing
    // aside.
    bool onPointer(PointerEvent event, PixelPoint point);
    // Esc pressed anywhere: ends the program, unless it stands aside. True when it was taken.
    // Any thread.
    bool onEscape();

    // A full-screen program took the foreground (true) or left it (false). Aside, the klots
    // are hidden by one transparent present, no pass runs, and no pointer event or Esc is
    // taken; a drag, preview or carry ends as if let go. Back, the next pass shows the whole
    // frame again.
    void standAside(bool aside);
    // The same for a full-screen program over this part of the frame (its monitor, in the
    // frame's pixels), or none (nothing). Over some monitors only, only their tiles stand
    // aside: each is hidden by one transparent present and takes no press (the hit map is
    // empty there), while the klots of the others go on as before, and the world with them; a
    // drag, preview or carry ends as if let go, and Esc is not taken, as the keyboard is the
    // program's. Over every monitor this is standAside(true).
    void standAsideOver(const std::optional<ScreenRect>& covered);
    // Whether a full-screen program has the foreground, over any monitor. Any thread.
    bool standingAside() const { return aside_ || partlyAside_; }

    bool running() const override { return running_; }
    void quit() override { running_ = false; }

    // The end of the shut-down: the scene as shown to the default save file.
    void saveAtExit();
    // The same at the end of the Windows session, which allows no message box.
    void saveAtSessionEnd();
    // From another thread, so that the program can end while a pass takes long: when the main
    // thread is inside a pass's world step, where no klot changes, writes the klots as
    // saveAtExit does (as the next frame would show them, at most one step on from the frame
    // shown) and keeps the main thread from changing the scene again: the pass ends without a
    // frame at the step's end, and saveAtExit writes nothing. No box is shown here (the main
    // thread, which may own the windows a box would talk to, is busy): a failure is told by
    // saveAtExit. Nothing is done while the main thread is anywhere else.
    using StepSave = SaveDuringStep::Outcome;
    StepSave saveAtExitDuringStep();

    // The pixels last drawn, tile by tile; a shell's presentFrame copies the changed part into
    // its own surface.
    const FrameTiles& frame() const { return frame_; }
    // What the last frame shown has where; during a present, what the frame being shown has.
    const HitMap& hitMap() const { return hitMap_; }

    size_t klotCount() const { return store.klots.size(); }

    // The commands' part.
    Platform& platform() const override { return platform_; }
    void respawn() override;
    void replaceWith(const SceneData& data) override;
    void choosePalette(int paletteId) override;
    std::optional<int> paletteInUse() const override { return ::paletteInUse(store); }
    bool gravityOn() const override { return physics.isGravityOn(); }
    void setGravity(bool on) override;
    bool debugOverlayOn() const override { return renderer.debugOverlayOn(); }
    void setDebugOverlay(bool on) override;
    bool saveTo(const std::wstring& path) override;
    std::error_code writeScene(const std::wstring& path) override;
    const std::wstring& sceneFile() const override { return savePath; }
    void wake() override {
        changed_ = true;
        restSearched_ = false;
    }

    // What the test fixture reaches inside.
    class TestSeam;

private:
    // The frame, the hit map and the world for the screen the desktop gives.
    void takeDesktop(const Desktop& desktop);
    // The scene in the screen pixels of save files, and a scene in them put into the store.
    SceneData sceneOnScreen() const;
    void applyOnScreen(const SceneData& data);
    // Every assembly brought inside the screen, what stands there put to sleep, the whole
    // frame shown, the next pass run.
    void settleIn();
    // The same for a scene just spawned or read, with its deep overlaps moved apart.
    void settleNewScene();
    // The scene changed by the user: what it shows is now its arrangement.
    void touch();
    // Sets the save folder and gives where the scene is looked for.
    SavePlace locateSaveFolder();
    // The scene as a save writes it, with the save folder made.
    SceneData sceneToSave() const;
    ExitSave writeExitSave();
    void tellOfExitSave(const ExitSave& save);
    void keepShownPlaces();
    // Draws the whole frame and presents it.
    void show();
    // Draws what changed since the last frame and presents that part; nothing while aside.
    // Returns whether anything was drawn.
    bool redraw();
    // After a pass's frame: a world that has shown no change for a second, or had no speed for
    // longer, is put to sleep. Only passes count: a frame a command shows is no time gone by.
    // A world asleep has what sits deep inside others moved apart, to fall to rest anew.
    void sleepWhenStill(bool drew);
    void present(const TileAreas& areas);
    void presentTile(size_t tile, const ScreenRect& area);
    // Standing aside with every tile, or back.
    void standAsideWhole(bool aside);
    // The tiles flagged hidden, the others shown again.
    void hideTiles(const std::vector<bool>& hidden);

    Platform& platform_;
    FrameTiles frame_;
    PhysicsWorld physics;
    KlotStore store;
    MouseInteraction interaction;
    FrameRenderer renderer;
    HitMap hitMap_;
    std::atomic<bool> running_{true};
    SaveDuringStep saveDuringStep_;
    // Where the scene is restored from and saved to, fixed at start; empty when the exit
    // saves nowhere.
    std::wstring saveFolder;
    std::wstring savePath;
    bool changed_ = true;
    std::atomic<bool> aside_{false};
    // Standing aside over some monitors only, and the tiles hidden for it.
    std::atomic<bool> partlyAside_{false};
    std::vector<bool> hidden_;
    // The scene as arranged before the screen changed, until touched.
    std::optional<SceneData> arrangement_;
    // Where the frame's top-left pixel lies on the screen.
    PixelPoint frameOrigin_;
    // Passes in a row that changed no pixel while no body moved faster than a pixel in a few
    // seconds, and passes in a row in which no body did.
    int stillPasses_ = 0;
    int slowPasses_ = 0;
    // The scene has been searched for klots inside others since the world last came to rest
    // or the scene was last changed: a held row that stands still keeps passes running at
    // rest, which would search the whole scene each time.
    bool restSearched_ = false;
};
