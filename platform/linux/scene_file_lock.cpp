#include "platform/linux/scene_file_lock.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>

SceneFileLock::~SceneFileLock() {
    if (file_ >= 0) {
        close(file_);
    }
}

SceneFileLock::Outcome SceneFileLock::take(const std::string& path) {
    gchar* folder = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        return Outcome::Failed;
    }
    // An open file description's lock conflicts with the process-wide record locks Wine's
    // server takes, and goes only with this file's close.
    struct flock firstByte {};
    firstByte.l_type = F_WRLCK;
    firstByte.l_whence = SEEK_SET;
    firstByte.l_start = 0;
    firstByte.l_len = 1;
    if (fcntl(file, F_OFD_SETLK, &firstByte) != 0) {
        const bool held = errno == EAGAIN || errno == EACCES;
        close(file);
        return held ? Outcome::Held : Outcome::Failed;
    }
    file_ = file;
    return Outcome::Taken;
}
