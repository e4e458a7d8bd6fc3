#include "platform/x11/x11_instance.h"

#include "app/notices.h"
#include "app/platform.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The user's runtime folder, else a name of the user's own in /tmp.
std::string runtimePath(const char* suffix) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? std::string(runtime) + "/klotterin" + suffix
                               : "/tmp/klotterin-" + std::to_string(getuid()) + suffix;
}

// A socket address for the path; false when the path is too long for one.
bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

gboolean onKnock(gint listener, GIOCondition, gpointer platform) {
    const int knock = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (knock >= 0) {
        close(knock);
        static_cast<Platform*>(platform)->showNotice(ALREADY_RUNNING_NOTICE);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

bool takeInstanceLock() {
    const std::string path = runtimePath(".lock");
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0;
}

void knockOnRunningCopy() {
    sockaddr_un address;
    const int knock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (knock >= 0 && socketAddress(runtimePath(".socket"), address)) {
        connect(knock, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    if (knock >= 0) {
        close(knock);
    }
}

// Only the lock's holder gets here, so a socket file left by an earlier copy is stale.
void listenForKnocks(Platform& platform) {
    const std::string path = runtimePath(".socket");
    sockaddr_un address;
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        return;
    }
    unlink(path.c_str());
    if (!socketAddress(path, address) ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 4) != 0) {
        close(listener);
        return;
    }
    g_unix_fd_add(listener, G_IO_IN, onKnock, &platform);
}
