/*
 * Asks sway once for its workspaces and turns the visible ones into a rectangle per output. Each
 * question opens its own connection, sends a header without payload, reads a header and then the
 * JSON it announces, and closes the socket again. A failure on the way, from a missing SWAYSOCK to
 * JSON that is no array, ends in an empty map rather than an error.
 */
#include "platform/wayland/wayland_sway_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr char MAGIC[] = "i3-ipc";
// The terminating zero is not part of the message: 7 - 1 = 6 bytes.
constexpr size_t MAGIC_LENGTH = sizeof MAGIC - 1;
constexpr uint32_t GET_WORKSPACES = 1;
// Far more than the workspaces of any desktop take.
constexpr uint32_t LONGEST_ANSWER = 1 << 22;

// A stream socket may take only part of the bytes, so the rest is offered again until none is
// left. MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that would end
// the program.
bool sendAll(int socket, const void* bytes, size_t length) {
    const auto* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t sent = send(socket, at, length, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        at += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

bool receiveAll(int socket, void* bytes, size_t length) {
    auto* at = static_cast<char*>(bytes);
    while (length > 0) {
        const ssize_t got = recv(socket, at, length, 0);
        // Zero means the peer closed before the whole length came; a timeout arrives here as -1.
        if (got <= 0) {
            return false;
        }
        at += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

int connectToSway() {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, or the strcpy below would run past
    // sun_path.
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) {
        return -1;
    }
    std::strcpy(address.sun_path, path);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A sway that hangs costs the start a second, not the program.
    const timeval limit{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (socket >= 0 &&
        connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

std::optional<std::string> ask(uint32_t type) {
    const int socket = connectToSway();
    if (socket < 0) {
        return std::nullopt;
    }
    // Magic, payload length, message type: 6 + 4 + 4 = 14 bytes, the two numbers in the machine's
    // own byte order. The answer's header has the same layout and is read into the same array.
    char header[MAGIC_LENGTH + 8];
    std::memcpy(header, MAGIC, MAGIC_LENGTH);
    const uint32_t none = 0;
    std::memcpy(header + MAGIC_LENGTH, &none, 4);
    std::memcpy(header + MAGIC_LENGTH + 4, &type, 4);
    std::optional<std::string> answer;
    uint32_t length = 0;
    if (sendAll(socket, header, sizeof header) && receiveAll(socket, header, sizeof header) &&
        std::memcmp(header, MAGIC, MAGIC_LENGTH) == 0) {
        std::memcpy(&length, header + MAGIC_LENGTH, 4);
        std::string payload(length, '\0');
        if (length <= LONGEST_ANSWER && receiveAll(socket, payload.data(), length)) {
            answer = std::move(payload);
        }
    }
    close(socket);
    return answer;
}

}  // namespace

std::map<std::string, ScreenRect> swayUsableAreas() {
    std::map<std::string, ScreenRect> areas;
    const std::optional<std::string> answer = ask(GET_WORKSPACES);
    if (!answer) {
        return areas;
    }
    // With exceptions switched off, broken JSON gives a discarded value, which is no array either.
    const nlohmann::json workspaces = nlohmann::json::parse(*answer, nullptr, false);
    if (!workspaces.is_array()) {
        return areas;
    }
    for (const nlohmann::json& workspace : workspaces) {
        if (!workspace.is_object() || !workspace.value("visible", false) ||
            !workspace.contains("rect") || !workspace.contains("output") ||
            !workspace["output"].is_string()) {
            continue;
        }
        const nlohmann::json& rect = workspace["rect"];
        // A side that is missing or not an integer counts as 0.
        const auto number = [&](const char* key) {
            return rect.contains(key) && rect[key].is_number_integer() ? rect[key].get<int32_t>()
                                                                       : 0;
        };
        const int32_t x = number("x");
        const int32_t y = number("y");
        // Position and size become corners: x 1920 with width 1280 gives a right edge of 3200.
        areas[workspace["output"].get<std::string>()] = {x, y, x + number("width"),
                                                         y + number("height")};
    }
    return areas;
}
