#pragma once

// A command from a later start (platform/linux/single_instance.h), carried out as the tray
// menu's would be.

#include "app/instance_protocol.h"

#include <functional>
#include <optional>
#include <string>

class SceneCommands;
class TrayIcon;

// Through the menu's dispatch; the tray's labels follow, and `closeOpen` runs when the command
// ended the program, so that nothing open keeps it waiting. Why it was not carried out.
std::optional<std::string> carryOutRemoteCommand(SceneCommands& scene, TrayIcon& tray,
                                                 const std::function<void()>& closeOpen,
                                                 const RemoteCommand& command);
