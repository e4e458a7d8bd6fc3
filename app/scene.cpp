#include "app/scene.h"

#include "app/notices.h"
#include "app/platform.h"
#include "app/save_messages.h"
#include "app/scene_file.h"
#include "klots/free_place.h"
#include "klots/palettes.h"
#include "klots/play_area.h"
#include "klots/spawning.h"
#include "persist/file_access.h"
#include "persist/save_file.h"
#include "persist/save_location.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

void Scene::takeDesktop(const Desktop& desktop) {
    frameOrigin_ = frameOriginOf(desktop);
    physics.create(playOutlineOf(desktop));
    const ScreenRect& screen = physics.outline.bounds;
    const std::vector<ScreenRect> tiles = frameTilesOf(desktop);
    frame_.resize(screen.right, screen.bottom, tiles, tileScalesOf(desktop));
    hitMap_.resize(tiles);
    // The shell looks again for a full-screen program on the new screen.
    hidden_.assign(tiles.size(), false);
    partlyAside_ = false;
}

// The scene is laid out anew from its arrangement each time, so a change and a change back
// give it back as it was, and a smaller screen squeezes only what it must.
void Scene::changeDesktop(const Desktop& desktop) {
    interaction.end();
    if (!arrangement_) {
        arrangement_ = sceneOnScreen();
    }
    interaction.forget();
    store.clear();
    takeDesktop(desktop);
    applyOnScreen(*arrangement_);
    settleIn();
}

SceneData Scene::sceneOnScreen() const {
    return movedBy(sceneDataOf(store, physics, renderer), frameOrigin_.x, frameOrigin_.y);
}

void Scene::applyOnScreen(const SceneData& data) {
    applySceneData(movedBy(data, -int64_t{frameOrigin_.x}, -int64_t{frameOrigin_.y}), store,
                   physics, renderer);
}

// What rests where it is laid stays there to the pixel: a scene saved at rest starts again
// as it was shown, and a new work area moves nothing that still stands.
void Scene::settleIn() {
    bringInside(store, PlayArea::of(physics));
    store.createMissingBodies();
    physics.sleepWhatStands();
    show();
    wake();
}

// A new scene's klots may sit deep inside each other, which would push them apart at speed
// and keep the world busy: they are moved apart first.
void Scene::settleNewScene() {
    const PlayArea area = PlayArea::of(physics);
    bringInside(store, area);
    moveApartOverlaps(store, area);
    settleIn();
}

void Scene::touch() {
    arrangement_.reset();
    wake();
}

void Scene::respawn() {
    arrangement_.reset();
    interaction.forget();
    store.clear();
    spawn(store);
    settleNewScene();
}

void Scene::replaceWith(const SceneData& data) {
    arrangement_.reset();
    interaction.forget();
    store.clear();
    applyOnScreen(data);
    settleNewScene();
}

void Scene::choosePalette(int paletteId) {
    applyPalette(store, paletteId);
    arrangement_.reset();
    show();
}

void Scene::setGravity(bool on) {
    physics.setGravity(on ? GRAVITY_ON : 0.0f);
    touch();
}

void Scene::setDebugOverlay(bool on) {
    renderer.setDebugOverlay(on);
    redraw();
    touch();
}

SavePlace Scene::locateSaveFolder() {
    const std::optional<std::wstring> known = platform_.knownFolderPath();
    const SavePlace place =
        savePlaceFor(known, known ? WorkingDirectory{} : platform_.workingDirectory());
    if (known) {
        platform_.debugOutput(L"Got Folder Path: ");
        platform_.debugOutput(place.folder);
        platform_.debugOutput(L"\n");
    } else {
        platform_.debugOutput(L"NO Folder Path\n");
    }
    saveFolder = absolutePath(place.folder);
    return place;
}

void Scene::start(const Desktop& desktop) {
    takeDesktop(desktop);
    const SavePlace place = locateSaveFolder();
    const RestoredScene restored =
        restoreScene(standardSavePathIn(place.folder), place.workingDirectoryCandidates);
    savePath = restored.savePath;
    if (restored.scene) {
        replaceWith(*restored.scene);
    } else {
        respawn();
    }
    if (!restored.unread.empty()) {
        platform_.showMessage(describeUnreadFiles(restored.unread), UNREAD_FILES_CAPTION);
    } else if (!restored.scene) {
        platform_.showNotice(FIRST_START_NOTICE);
    }
}

namespace {

// A second of passes at 60 Hz, and three.
constexpr int STILL_PASSES_TO_REST = 60;
constexpr int SLOW_PASSES_TO_REST = 180;

}  // namespace

bool Scene::needsPass() const {
    if (aside_) {
        return false;
    }
    if (changed_ || interaction.holds()) {
        return true;
    }
    return !physics.isResting();
}

void Scene::runPass(float seconds) {
    if (!needsPass() || saveDuringStep_.taken()) {
        return;
    }
    changed_ = false;
    store.update();
    physics.updateDragTarget();
    saveDuringStep_.beginStep();
    physics.step(seconds);
    if (!saveDuringStep_.endStep()) {
        // Another thread saved the scene for an end that will not wait for this pass.
        return;
    }
    // The frame shows where the step left the world: Box2D may have put it to sleep within
    // the step, and then no pass follows that would.
    store.update();
    sleepWhenStill(redraw());
}

Scene::StepSave Scene::saveAtExitDuringStep() {
    return saveDuringStep_.save([this] {
        keepShownPlaces();
        return savePath.empty() ? ExitSave{} : writeExitSave();
    });
}

bool Scene::redraw() {
    if (aside_) {
        return false;
    }
    const TileAreas& areas = renderer.render(frame_, store, physics);
    present(areas);
    return std::any_of(areas.begin(), areas.end(), [](const auto& area) { return area; });
}

void Scene::sleepWhenStill(bool drew) {
    if (aside_) {
        return;
    }
    // Box2D's position correction can shift a body in a pile by a pixel now and then without
    // any speed, for ever: after a longer while without speed the world sleeps all the same.
    const bool moving = physics.isMoving();
    stillPasses_ = drew || moving ? 0 : stillPasses_ + 1;
    slowPasses_ = moving ? 0 : slowPasses_ + 1;
    if (stillPasses_ >= STILL_PASSES_TO_REST || slowPasses_ >= SLOW_PASSES_TO_REST) {
        physics.sleepAll();
    }
    // A pile can come to rest with a klot wedged inside another, which the next start would
    // move apart: it is moved apart now, and falls to rest again.
    if (!physics.isResting()) {
        restSearched_ = false;
        return;
    }
    if (!restSearched_) {
        restSearched_ = true;
        if (moveApartOverlaps(store, PlayArea::of(physics))) {
            wake();
        }
    }
}

// The hit map tells what is on screen, so it changes once the frame is shown.
// The map first: a shell may take the window's input shape from it as it presents, and a
// hook that reads it a moment early takes a press on a pixel about to show.
// A hidden tile shows nothing until it is shown again, whatever is drawn into it meanwhile.
void Scene::present(const TileAreas& areas) {
    for (size_t i = 0; i < areas.size() && i < frame_.tiles.size(); ++i) {
        if (areas[i] && !hidden_[i]) {
            presentTile(i, *areas[i]);
        }
    }
}

void Scene::presentTile(size_t i, const ScreenRect& area) {
    const OverlayWindow& tile = frame_.tiles[i];
    hitMap_.update(tile, area);
    DeviceFrame& device = frame_.devices[i];
    platform_.presentFrame(i, device.frame(tile), device.show(tile, area));
}

void Scene::show() {
    renderer.invalidate();
    redraw();
}

// An event the interaction took, or any event while it holds an assembly or that ends its
// hold, changes the scene: a join by a pull ends the hold on a move that is passed on, and the
// joined klots need a pass to be shown in their place.
bool Scene::onPointer(PointerEvent event, PixelPoint point) {
    if (aside_) {
        return false;
    }
    const bool held = interaction.holds();
    const bool consumed = interaction.handle(event, point);
    if (consumed || held || interaction.holds()) {
        touch();
    }
    return consumed;
}

bool Scene::onEscape() {
    if (standingAside()) {
        return false;
    }
    quit();
    return true;
}

// The frame's pixels are cleared for the transparent present; coming back draws them anew.
void Scene::standAside(bool aside) {
    hideTiles(std::vector<bool>(frame_.tiles.size(), false));
    standAsideWhole(aside);
}

void Scene::standAsideWhole(bool aside) {
    if (aside == aside_) {
        return;
    }
    if (aside) {
        interaction.letGo();
        frame_.clear();
        TileAreas whole;
        for (const OverlayWindow& tile : frame_.tiles) {
            const ScreenRect area = tile.area();
            whole.emplace_back(area.right > area.left && area.bottom > area.top
                                   ? std::optional<ScreenRect>{area}
                                   : std::nullopt);
        }
        present(whole);
    } else {
        renderer.invalidate();
        wake();
    }
    aside_ = aside;
}

void Scene::standAsideOver(const std::optional<ScreenRect>& covered) {
    std::vector<bool> hidden;
    for (const OverlayWindow& tile : frame_.tiles) {
        const ScreenRect r = tile.area();
        hidden.push_back(covered && covered->left < r.right && r.left < covered->right &&
                         covered->top < r.bottom && r.top < covered->bottom);
    }
    const bool every = std::find(hidden.begin(), hidden.end(), false) == hidden.end();
    if (covered && !every) {
        standAsideWhole(false);
        hideTiles(hidden);
    } else {
        standAside(covered.has_value());
    }
}

// A hidden tile's pixels are cleared for its transparent present; one shown again is drawn
// anew with the whole frame.
void Scene::hideTiles(const std::vector<bool>& hidden) {
    if (hidden == hidden_) {
        return;
    }
    for (size_t i = 0; i < hidden.size(); ++i) {
        if (hidden[i] && !hidden_[i]) {
            interaction.letGo();
            frame_.tiles[i].clear();
            presentTile(i, frame_.tiles[i].area());
        }
    }
    hidden_ = hidden;
    partlyAside_ = std::find(hidden.begin(), hidden.end(), true) != hidden.end();
    renderer.invalidate();
    wake();
}

bool Scene::saveTo(const std::wstring& path) {
    const std::error_code error = writeScene(path);
    if (error) {
        platform_.showMessage(describeFailedSave(path, error), SAVE_FAILED_CAPTION);
    }
    return !error;
}

// A snap preview shows the dragged assembly beside its target, away from the place it holds
// while the preview lasts; the file the program ends with keeps the scene as the screen shows
// it.
void Scene::keepShownPlaces() {
    for (const auto& k : store.klots) {
        k->pos = k->drawPos;
    }
}

// No save path: the start said why the exit saves nowhere.
void Scene::saveAtExit() {
    if (saveDuringStep_.taken()) {
        tellOfExitSave(saveDuringStep_.saved());
        return;
    }
    keepShownPlaces();
    if (!savePath.empty()) {
        tellOfExitSave(writeExitSave());
    }
}

void Scene::tellOfExitSave(const ExitSave& save) {
    if (const std::optional<SaveMessage> message = describeExitSave(savePath, save)) {
        platform_.showMessage(message->text, message->caption);
    }
}

void Scene::saveAtSessionEnd() {
    if (saveDuringStep_.taken()) {
        return;
    }
    keepShownPlaces();
    if (!savePath.empty()) {
        writeExitSave();
    }
}

// The product folder is made whatever file is written; its parent too, which the system
// makes on Windows but not always elsewhere.
SceneData Scene::sceneToSave() const {
    std::error_code ignored;
    std::filesystem::create_directories(toFilePath(saveFolder), ignored);
    return arrangement_ ? *arrangement_ : sceneOnScreen();
}

std::error_code Scene::writeScene(const std::wstring& path) {
    std::error_code error;
    writeSaveFile(path, sceneToSave(), error);
    return error;
}

ExitSave Scene::writeExitSave() {
    return saveAtExitTo(savePath, sceneToSave());
}
