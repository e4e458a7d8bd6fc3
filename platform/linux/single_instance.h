#pragma once

// The user's one copy of the program: a lock held for the life of the process, in a folder
// only the user can write (instance_place.h), and a socket beside it on which later starts
// knock and send their commands (app/instance_protocol.h). Requests are served on GLib's main
// loop, and only from connections of the same user.

#include "app/instance_protocol.h"

#include <glib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SingleInstance {
public:
    enum class Outcome { Taken, Held, Failed };
    // Carries out one request; the reason it was not carried out, or nothing when it was.
    using Handler = std::function<std::optional<std::string>(const RemoteCommand&)>;

    SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // The lock given back; the connections close with the process.
    ~SingleInstance();

    // Takes the lock; Held when another copy holds it, Failed when it cannot be made, and
    // problem() then says why. Once held, the socket listens at once: a start from then on
    // waits for its answer until serve runs. A socket that cannot be made is told on stderr;
    // the copy runs on without commands.
    Outcome take();
    const std::string& problem() const { return problem_; }
    // The folder of the lock once taken, the user's own of mode 0700: other files of the
    // program's own that no one else may plant a link for go there too.
    const std::string& folder() const { return folder_; }

    // From now on each request is read and handed to the handler, and its answer sent back.
    // After the command that ends the program (quit) nothing more is read: the connection
    // stays open until the end.
    void serve(Handler handler);

private:
    struct Connection;
    static gboolean onListener(gint listener, GIOCondition condition, gpointer self);
    static gboolean onConnection(gint socket, GIOCondition condition, gpointer connection);
    void acceptConnection();
    // Reading on; Holding after the command that ends the program: open, unread, to the end;
    // Done when the sender is gone or its connection is spoilt.
    enum class Serving { Reading, Holding, Done };
    // Reads what came and answers each whole line.
    Serving serveConnection(Connection& connection);
    static bool reply(const Connection& connection, const std::string& answer);
    // The line's answer; ending set after the command that ends the program.
    std::string answer(const std::string& line, bool& ending);
    void drop(Connection& connection);
    void listen(const std::string& path);

    std::string problem_;
    std::string folder_;
    int lock_ = -1;
    int listener_ = -1;
    guint listenerWatch_ = 0;
    Handler handler_;
    std::vector<std::unique_ptr<Connection>> connections_;
};
