#include "app/scene.h"

#include "app/platform.h"
#include "persist/file_access.h"
#include "persist/save_file.h"
#include "persist/save_location.h"

#include <filesystem>
#include <system_error>

void Scene::createWorld() {
    const std::optional<ScreenRect> taskbar = platform.taskbarRect();
    const int32_t floor =
        taskbar ? floorHeightForTaskbar(*taskbar, window.screenWidth, window.screenHeight) : 0;
    physics.create(window.screenWidth, window.screenHeight, floor);
}

void Scene::locateSaveFile() {
    const std::optional<std::wstring> known = platform.knownFolderPath();
    const std::wstring folder = saveFolderFor(known);
    if (known) {
        platform.debugOutput(L"Got Folder Path: ");
        platform.debugOutput(folder);
        platform.debugOutput(L"\n");
    } else {
        platform.debugOutput(L"NO Folder Path\n");
    }
    saveFolder = absolutePath(folder);
    savePath = defaultSavePathFor(standardSavePathIn(folder));
}

void Scene::start() {
    createWorld();
    locateSaveFile();
    if (const std::optional<SceneData> saved = readSaveFileAt(savePath)) {
        applySceneData(*saved, store, physics);
    } else {
        store.spawn();
    }
    show();
}

void Scene::runPass(float frameTime) {
    store.update();
    physics.updateDragTarget();
    physics.step(frameTime);
    show();
}

void Scene::show() {
    renderer.render(window, store, physics);
    platform.presentFrame(window.frame);
}

bool Scene::onPointer(PointerEvent event, PixelPoint point) {
    return handlePointerEvent(store, event, point);
}

bool Scene::saveTo(const std::wstring& path) {
    // The product folder is made whatever file is written; its parent too, which the system
    // makes on Windows but not always elsewhere.
    std::error_code ignored;
    std::filesystem::create_directories(toFilePath(saveFolder), ignored);
    return writeSaveFile(path, store, physics);
}

void Scene::saveAtExit() {
    // A snap preview shows the dragged assembly beside its target, away from the place it
    // holds while the preview lasts; the file keeps the scene as the screen shows it.
    for (const auto& k : store.klots) {
        k->pos = k->drawPos;
    }
    saveTo(savePath);
}
