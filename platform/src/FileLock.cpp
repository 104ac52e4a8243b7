#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Clock.h"

namespace brelo {

bool LockFd(int fd, std::uint32_t timeoutMs) {
    const std::uint64_t start = TickCount();
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (TickCount() - start >= timeoutMs) return false;
        Sleep(2);
    }
}

ReplaceLock::ReplaceLock(const std::string& path, std::uint32_t timeoutMs) {
    const std::uint64_t start = TickCount();
    for (;;) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        std::uint64_t spent = TickCount() - start;
        if (spent >= timeoutMs || !LockFd(fd, static_cast<std::uint32_t>(timeoutMs - spent))) {
            close(fd);
            return;
        }
        // The file may have been replaced while we waited: the lock then
        // belongs to the old inode and protects nothing.
        struct stat held{}, now{};
        if (fstat(fd, &held) == 0 && stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
            held.st_dev == now.st_dev) {
            fd_ = fd;
            return;
        }
        close(fd);
        if (TickCount() - start >= timeoutMs) return;
    }
}

ReplaceLock::~ReplaceLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace brelo
