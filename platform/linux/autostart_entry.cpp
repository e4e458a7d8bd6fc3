#include "platform/linux/autostart_entry.h"

#include "app/autostart.h"
#include "persist/file_access.h"
#include "persist/user_folders.h"
#include "platform/linux/program_icon.h"
#include "platform/linux/user_data_folder.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Where desktops look for what to start at login: $XDG_CONFIG_HOME/autostart, by default
// ~/.config/autostart. GLib always gives a home.
fs::path autostartFile() {
    const std::optional<std::string> config =
        xdgBaseFolder(std::getenv("XDG_CONFIG_HOME"), g_get_home_dir(), "/.config");
    return fs::path(config.value_or("/")) / "autostart" / "klotterin.desktop";
}

std::optional<std::string> programPath() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::nullopt : std::optional(program.string());
}

// The icon as a file beside the scene's, which the entry names whether or not the icon is
// installed in a theme; the installed icon's name when it could not be written.
std::string entryIcon() {
    const std::optional<std::string> data = userDataFolder();
    const std::string icon = data.value_or("") + "/Klotterin/klotterin.png";
    return data && writeProgramIcon(icon) ? icon : "klotterin";
}

// An entry is a few lines; a file far longer is none of ours.
constexpr std::streamsize LONGEST_ENTRY = 64 * 1024;

}  // namespace

bool autostartEntryStartsProgram() {
    std::error_code error;
    std::optional<std::ifstream> in = openForReading(autostartFile(), error);
    const std::optional<std::string> program = programPath();
    if (!in || !program) {
        return false;
    }
    std::string entry(LONGEST_ENTRY, '\0');
    in->read(entry.data(), LONGEST_ENTRY);
    entry.resize(static_cast<size_t>(in->gcount()));
    return desktopEntryStartsProgram(entry, *program);
}

bool setAutostartEntry(bool on) {
    const fs::path file = autostartFile();
    std::error_code error;
    if (!on) {
        fs::remove(file, error);
        return !error;
    }
    const std::optional<std::string> program = programPath();
    const std::optional<std::string> entry =
        program ? desktopEntryFor(*program, entryIcon()) : std::nullopt;
    if (!entry) {
        return false;
    }
    fs::create_directories(file.parent_path(), error);
    return !error && replaceFile(file, *entry, error);
}

std::optional<std::wstring> whyAutostartEntryCannotStart() {
    const std::optional<std::string> program = programPath();
    return program ? whyDesktopCannotStart(*program) : std::nullopt;
}
