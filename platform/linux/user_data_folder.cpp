/*
 * Gives the shared XDG rules this process's XDG_DATA_HOME and GLib's home folder, for both path
 * forms.
 */
#include "platform/linux/user_data_folder.h"

#include "persist/user_folders.h"

#include <glib.h>

#include <cstdlib>

std::optional<std::string> userDataFolder() {
    return xdgBaseFolder(std::getenv("XDG_DATA_HOME"), g_get_home_dir(), "/.local/share");
}

std::optional<std::wstring> userDataPath() {
    return xdgDataHome(std::getenv("XDG_DATA_HOME"), g_get_home_dir());
}
