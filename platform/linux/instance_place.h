#pragma once

// Where the lock and the command socket of the user's one copy are (app/instance_folder.h),
// and the socket's checks, for the copy that runs and for the starts that talk to it.

#include <string>

struct sockaddr_un;

struct InstancePlace {
    // The folder, the user's own of mode 0700; empty when there is none, and why in problem.
    std::string folder;
    std::string problem;
    // The folder is not there (and was not to be made).
    bool missing = false;

    std::string lockPath() const { return folder + "/lock"; }
    std::string socketPath() const { return folder + "/socket"; }
};

// The place chosen from the environment; made (mode 0700, the cache home's missing folders
// too) where make is set and it is missing. A folder that is there is taken only when it is
// the user's own of mode 0700, a link to one not followed.
InstancePlace findInstancePlace(bool make);

// A socket address for the path; false when the path is too long for one.
bool socketAddress(const std::string& path, sockaddr_un& address);

// Whether the process at the other end of the connected socket runs as this user.
bool peerIsThisUser(int socket);
