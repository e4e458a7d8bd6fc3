/*
 * Settles which folder this user's instance may use, and offers two helpers for Unix sockets. The
 * environment, the user id and the facts about the runtime folder go to chooseInstanceFolder; the
 * folder it names is made if asked for, then examined and judged by whyNotPrivate. The result
 * carries either the folder or the reason there is none.
 */
#include "platform/linux/instance_place.h"

#include "app/instance_folder.h"
#include "persist/user_folders.h"

#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

FolderFacts factsOf(const std::string& path) {
    struct stat status {};
    // lstat does not follow a link, so a link to a folder is not reported as a folder. A path that
    // is empty or cannot be examined gives the default facts.
    if (path.empty() || lstat(path.c_str(), &status) != 0) {
        return {};
    }
    return {true, S_ISDIR(status.st_mode), static_cast<uint32_t>(status.st_uid),
            static_cast<uint32_t>(status.st_mode & 07777)};
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The folder's missing parents are made as the XDG rules ask of the cache home (0700); the
// folder itself with mkdir, which takes no name that is there, a link included.
std::string makeFolder(const std::string& folder) {
    const std::string parent = folder.substr(0, folder.rfind('/'));
    if (!parent.empty() && g_mkdir_with_parents(parent.c_str(), 0700) != 0) {
        return parent + " cannot be made: " + std::strerror(errno);
    }
    // Something already there is no failure here, whatever it is: the caller examines it
    // afterwards.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return folder + " cannot be made: " + std::strerror(errno);
    }
    return {};
}

}  // namespace

InstancePlace findInstancePlace(bool make) {
    const std::string runtimeDir = variable("XDG_RUNTIME_DIR");
    const gchar* home = g_get_home_dir();
    // A relative runtime folder is not looked at: the choice ignores it.
    const InstanceFolderFacts facts{
        static_cast<uint32_t>(getuid()), runtimeDir,
        isAbsolutePath(runtimeDir) ? factsOf(runtimeDir) : FolderFacts{},
        variable("XDG_CACHE_HOME"), home != nullptr ? home : ""};
    const std::optional<std::string> folder = chooseInstanceFolder(facts);
    if (!folder) {
        return {{},
                "there is no runtime folder (XDG_RUNTIME_DIR) and no home folder to keep it in"};
    }
    if (make) {
        if (std::string problem = makeFolder(*folder); !problem.empty()) {
            return {{}, problem};
        }
    }
    // Examined after the making, so a folder that was already there meets the same test as a new
    // one. The last field of a failed result tells a missing folder from an unsuitable one.
    const FolderFacts found = factsOf(*folder);
    std::string problem = whyNotPrivate(*folder, found, facts.uid);
    return problem.empty() ? InstancePlace{*folder, {}} : InstancePlace{{}, problem, !found.exists};
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // The terminating null must fit too: with Linux's 108-byte sun_path the longest path is 107
    // bytes.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsThisUser(int socket) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    // The kernel supplies the peer's user id, not the peer's own messages; a failed query counts
    // as another user.
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof(credentials) && credentials.uid == getuid();
}
