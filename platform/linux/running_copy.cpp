#include "platform/linux/running_copy.h"

#include "app/command_line.h"
#include "app/commands.h"
#include "platform/linux/instance_place.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// A connection to the copy that runs, read a line at a time.
class Channel {
public:
    ~Channel() {
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    // Connects; false, and why, when no copy of this user can be reached.
    bool open(std::string& why) {
        const InstancePlace place = findInstancePlace(false);
        if (place.folder.empty()) {
            why = place.missing ? "no copy of Klotterin runs"
                                : "no copy of Klotterin can be reached: " + place.problem;
            return false;
        }
        sockaddr_un address;
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket_ < 0 || !socketAddress(place.socketPath(), address)) {
            why = "no copy of Klotterin can be reached at " + place.socketPath();
            return false;
        }
        if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            why = errno == ENOENT || errno == ECONNREFUSED
                      ? std::string("no copy of Klotterin runs")
                      : "no copy of Klotterin can be reached: " + std::string(std::strerror(errno));
            return false;
        }
        if (!peerIsThisUser(socket_)) {
            why = "the socket " + place.socketPath() + " is another user's";
            return false;
        }
        return true;
    }
    bool send(const std::string& line) {
        const std::string bytes = line + "\n";
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // The next line; nothing once the copy has closed the connection.
    std::optional<std::string> readLine() {
        size_t end = 0;
        while ((end = pending_.find('\n')) == std::string::npos) {
            char bytes[4096];
            const ssize_t count = read(socket_, bytes, sizeof(bytes));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return std::nullopt;
            }
            pending_.append(bytes, static_cast<size_t>(count));
        }
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
    }

private:
    int socket_ = -1;
    std::string pending_;
};

// The running copy's reasons are written for a box, a line each: on stderr they read as one.
void report(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(stderr, "klotterin: %s\n", text.c_str());
}

}  // namespace

int sendToRunningCopy(const std::vector<RemoteCommand>& commands) {
    Channel channel;
    std::string why;
    if (!channel.open(why)) {
        report(why);
        return EXIT_NO_COPY_RUNNING;
    }
    for (const RemoteCommand& command : commands) {
        if (!channel.send(requestLine(command))) {
            report("the copy that runs ended before it took every command");
            return EXIT_NOT_CARRIED_OUT;
        }
        const std::optional<std::string> line = channel.readLine();
        if (!line) {
            report("the copy that runs ended before it answered");
            return EXIT_NOT_CARRIED_OUT;
        }
        const Answer answer = parseAnswer(*line);
        if (!answer.ok) {
            report(answer.failure);
            return EXIT_NOT_CARRIED_OUT;
        }
    }
    // The copy closes the connection as it ends, after the save.
    if (!commands.empty() && commands.back().id == CMD_EXIT) {
        while (channel.readLine()) {
        }
    }
    return EXIT_DONE;
}

// The copy reads the request after the close too; a copy that is slow to answer does not
// hold the start up.
void knockOnRunningCopy() {
    Channel channel;
    std::string why;
    if (channel.open(why)) {
        channel.send(requestLine({CMD_SECOND_START, {}}));
    }
}
