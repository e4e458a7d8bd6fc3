#include "app/scene.h"

#include "app/platform.h"
#include "app/save_messages.h"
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

std::wstring Scene::locateSaveFile() {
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
    return standardSavePathIn(folder);
}

void Scene::start() {
    createWorld();
    const RestoredScene restored = restoreScene(locateSaveFile());
    savePath = restored.savePath;
    if (restored.scene) {
        applySceneData(*restored.scene, store, physics);
    } else {
        store.spawn();
    }
    show();
    if (!restored.unread.empty()) {
        platform.showMessage(describeUnreadFiles(restored.unread), UNREAD_FILES_CAPTION);
    }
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
    const std::error_code error = writeScene(path);
    if (error) {
        platform.showMessage(describeFailedSave(path, error), SAVE_FAILED_CAPTION);
    }
    return !error;
}

void Scene::saveAtExit() {
    saveTo(savePath);
}

void Scene::saveAtSessionEnd() {
    writeScene(savePath);
}

std::error_code Scene::writeScene(const std::wstring& path) {
    // The product folder is made whatever file is written; its parent too, which the system
    // makes on Windows but not always elsewhere.
    std::error_code ignored;
    std::filesystem::create_directories(toFilePath(saveFolder), ignored);
    std::error_code error;
    writeSaveFile(path, store, physics, error);
    return error;
}
