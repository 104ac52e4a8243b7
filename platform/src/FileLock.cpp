// Advisory file locks with a bounded wait: a lock on a file descriptor, the
// lock held while a file is replaced, and the held lock with its holder's
// name written in it.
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

HeldFileLock::Result HeldFileLock::Take(const std::string& path, const std::string& holder) {
    Release();
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return Result::Unavailable;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            close(fd);
            return err == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
        }
        // A holder that released the lock removes the file: a lock taken on
        // the removed file guards nothing, so take the new one.
        struct stat held{}, now{};
        if (fstat(fd, &held) != 0 || stat(path.c_str(), &now) != 0 || held.st_ino != now.st_ino ||
            held.st_dev != now.st_dev) {
            close(fd);
            continue;
        }
        if (ftruncate(fd, 0) == 0) {
            const char* p = holder.data();
            std::size_t left = holder.size();
            while (left > 0) {
                const ssize_t w = pwrite(fd, p, left, static_cast<off_t>(holder.size() - left));
                if (w <= 0) break;
                p += w;
                left -= static_cast<std::size_t>(w);
            }
        }
        fd_ = fd;
        path_ = path;
        return Result::Locked;
    }
    return Result::Unavailable;
}

void HeldFileLock::Release() {
    if (fd_ < 0) return;
    // Removed while still held, so nobody locks the file on its way out.
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
}

std::string HeldFileLock::Holder(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) text.assign(buf, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

}  // namespace brelo
