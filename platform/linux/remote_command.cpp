/*
 * Runs one received command on the scene, brings the tray up to date and returns the failure's
 * text, if any, as UTF-8.
 */
#include "platform/linux/remote_command.h"

#include "app/commands.h"
#include "app/scene_commands.h"
#include "persist/utf8.h"
#include "platform/linux/tray_icon.h"

std::optional<std::string> carryOutRemoteCommand(SceneCommands& scene, TrayIcon& tray,
                                                 const std::function<void()>& closeOpen,
                                                 const RemoteCommand& command) {
    const std::optional<std::wstring> failure =
        dispatchCommand(scene, command.id, fromUtf8(command.file));
    // Asked after the dispatch, as the command itself may have stopped the scene.
    if (!scene.running()) {
        closeOpen();
    }
    tray.refresh();
    return failure ? std::optional<std::string>(toUtf8(*failure)) : std::nullopt;
}
