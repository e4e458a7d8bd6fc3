/*
 * Keeps the program to one copy per user with a file lock and answers later starts on a Unix
 * socket. take gets the lock first and only then makes the socket; serve, called after it, stores
 * the handler and puts the listener on GLib's main loop. Each accepted connection then has a watch
 * of its own, whose callback reads bytes, cuts them into lines, has them answered and decides
 * whether the watch stays. A watch field is zeroed when its callback ends the source, so that the
 * destructor does not remove it again.
 */
#include "platform/linux/single_instance.h"

#include "app/commands.h"
#include "platform/linux/instance_place.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// No request is longer than a command and a path, escaped.
constexpr size_t LONGEST_REQUEST = 64 * 1024;

}  // namespace

// One sender's state, kept on the heap because its watch holds the bare address, which must not
// move when connections_ grows. pending keeps the start of a request whose newline has not come
// yet.
struct SingleInstance::Connection {
    SingleInstance* owner = nullptr;
    int socket = -1;
    guint watch = 0;
    std::string pending;
};

SingleInstance::SingleInstance() = default;

// The connections are left to close with the process, so that a sender of --quit returns once
// the copy has ended.
SingleInstance::~SingleInstance() {
    // The watches point at this object and its connections, so they must go before that memory
    // does.
    for (const auto& connection : connections_) {
        if (connection->watch != 0) {
            g_source_remove(connection->watch);
        }
    }
    if (listenerWatch_ != 0) {
        g_source_remove(listenerWatch_);
    }
    if (listener_ >= 0) {
        close(listener_);
    }
    // Closed after the listener, so the old socket no longer listens when another copy can get the
    // lock. The lock file itself stays.
    if (lock_ >= 0) {
        close(lock_);
    }
}

SingleInstance::Outcome SingleInstance::take() {
    const InstancePlace place = findInstancePlace(true);
    if (place.folder.empty()) {
        problem_ = place.problem;
        return Outcome::Failed;
    }
    // Only the user can write the folder; a link found at the lock's name is still not
    // followed.
    const std::string path = place.lockPath();
    lock_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) {
        problem_ = path + " cannot be opened: " +
                   (errno == ELOOP ? std::string("a link is there") : std::strerror(errno));
        return Outcome::Failed;
    }
    // LOCK_NB makes this return at once instead of waiting for the other copy to end; EWOULDBLOCK
    // alone means that the lock is held elsewhere.
    if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return Outcome::Held;
        }
        problem_ = path + " cannot be locked: " + std::strerror(errno);
        return Outcome::Failed;
    }
    // Set only with the lock held, so an empty folder() means that it was not taken.
    folder_ = place.folder;
    listen(place.socketPath());
    return Outcome::Taken;
}

namespace {

// A socket listening at the path, or -1 and why.
int listeningSocket(const std::string& path, std::string& why) {
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        why = "the path is too long for a socket";
        return -1;
    }
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        why = std::strerror(errno);
        return -1;
    }
    // Only the lock's holder gets here, so a socket file left by an earlier copy is stale.
    unlink(path.c_str());
    // bind fails on a name that exists, hence the unlink before it. The backlog lets starts
    // connect before serve begins to accept.
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 16) != 0) {
        // The reason is read before close, which may change errno.
        why = std::strerror(errno);
        close(listener);
        return -1;
    }
    return listener;
}

}  // namespace

void SingleInstance::listen(const std::string& path) {
    std::string why;
    listener_ = listeningSocket(path, why);
    if (listener_ < 0) {
        std::fprintf(stderr, "klotterin: commands cannot reach this copy: %s: %s\n", path.c_str(),
                     why.c_str());
    }
}

void SingleInstance::serve(Handler handler) {
    // The handler must be in place before the watch, as a request calls it without checking that
    // there is one.
    handler_ = std::move(handler);
    if (listener_ >= 0) {
        listenerWatch_ = g_unix_fd_add(listener_, G_IO_IN, onListener, this);
    }
}

gboolean SingleInstance::onListener(gint, GIOCondition, gpointer self) {
    static_cast<SingleInstance*>(self)->acceptConnection();
    return G_SOURCE_CONTINUE;
}

// Another user's connection is closed before anything of it is read.
void SingleInstance::acceptConnection() {
    // The flags are given again because an accepted socket does not inherit them from the listener
    // on Linux.
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (socket < 0) {
        return;
    }
    if (!peerIsThisUser(socket)) {
        close(socket);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->owner = this;
    connection->socket = socket;
    connection->watch = g_unix_fd_add(socket, G_IO_IN, onConnection, connection.get());
    connections_.push_back(std::move(connection));
}

gboolean SingleInstance::onConnection(gint, GIOCondition, gpointer data) {
    auto& connection = *static_cast<Connection*>(data);
    SingleInstance& owner = *connection.owner;
    switch (owner.serveConnection(connection)) {
        case Serving::Reading:
            return G_SOURCE_CONTINUE;
        case Serving::Holding:
            connection.watch = 0;
            return G_SOURCE_REMOVE;
        case Serving::Done:
            break;
    }
    // The source goes with this return.
    connection.watch = 0;
    // drop frees the connection, so nothing may touch it afterwards.
    owner.drop(connection);
    return G_SOURCE_REMOVE;
}

SingleInstance::Serving SingleInstance::serveConnection(Connection& connection) {
    char bytes[4096];
    const ssize_t count = read(connection.socket, bytes, sizeof(bytes));
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return Serving::Reading;
    }
    // Zero means that the sender closed its end; a line still without its newline then goes
    // unanswered.
    if (count <= 0) {
        return Serving::Done;
    }
    connection.pending.append(bytes, static_cast<size_t>(count));
    size_t end = 0;
    // One read may hold several requests or part of one: "a\nb" answers a and keeps b until its
    // newline arrives.
    while ((end = connection.pending.find('\n')) != std::string::npos) {
        const std::string line = connection.pending.substr(0, end);
        connection.pending.erase(0, end + 1);
        bool ending = false;
        if (!reply(connection, answer(line, ending))) {
            return Serving::Done;
        }
        // Looked at only after the reply, so the sender has its answer before reading stops. Later
        // lines stay unanswered in pending.
        if (ending) {
            return Serving::Holding;
        }
    }
    // Whole lines are already taken out, so this bounds the unfinished rest: 65536 bytes may wait,
    // 65537 end the connection.
    if (connection.pending.size() > LONGEST_REQUEST) {
        reply(connection, answerLine("the request is too long"));
        return Serving::Done;
    }
    return Serving::Reading;
}

// A sender gone before its answer is no signal to the program.
bool SingleInstance::reply(const Connection& connection, const std::string& answer) {
    const std::string line = answer + "\n";
    // The socket does not block, so a full buffer can cut the send short; that counts as failure,
    // the same as an error.
    return send(connection.socket, line.data(), line.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(line.size());
}

std::string SingleInstance::answer(const std::string& line, bool& ending) {
    std::string error;
    const std::optional<RemoteCommand> command = parseRequest(line, error);
    if (!command) {
        // A line that does not parse leaves ending false, so the sender gets the error and may
        // send another.
        return answerLine(error);
    }
    ending = command->id == CMD_EXIT;
    return answerLine(handler_(*command));
}

void SingleInstance::drop(Connection& connection) {
    // Connection has no destructor to close its socket, so this comes before the erase frees the
    // number.
    close(connection.socket);
    std::erase_if(connections_, [&](const auto& held) { return held.get() == &connection; });
}
