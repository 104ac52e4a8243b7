// Sends one request to a local socket from a child process that runs as
// another user, the folders and the socket opened to it for the time.
#include "testing/ForeignPeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace brelo::testing {

ForeignResult SendAsOtherUser(unsigned uid, const std::vector<std::string>& folders, const std::string& socketPath,
                              const std::string& request) {
    std::vector<mode_t> modes;
    for (const auto& f : folders) {
        struct stat st{};
        ::stat(f.c_str(), &st);
        modes.push_back(st.st_mode & 07777);
        ::chmod(f.c_str(), 0711);
    }
    struct stat sst{};
    ::stat(socketPath.c_str(), &sst);
    ::chmod(socketPath.c_str(), 0666);

    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(3);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(2);
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) ::_exit(0);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) ::_exit(0);
        char b;
        ::_exit(::recv(fd, &b, 1, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    for (std::size_t i = 0; i < folders.size(); ++i) ::chmod(folders[i].c_str(), modes[i]);
    ::chmod(socketPath.c_str(), sst.st_mode & 07777);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
    switch (code) {
    case 0: return ForeignResult::NoReply;
    case 1: return ForeignResult::Replied;
    case 2: return ForeignResult::ConnectFailed;
    default: return ForeignResult::CannotSwitchUser;
    }
}

}  // namespace brelo::testing
