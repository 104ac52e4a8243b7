// Advisory file locks across processes (flock), always with a bound on the
// wait so a stuck peer can never hang the program.
#pragma once
#include <cstdint>
#include <string>

namespace brelo {

// Takes an exclusive lock on an open descriptor, waiting at most
// `timeoutMs` milliseconds. False when the lock could not be taken.
bool LockFd(int fd, std::uint32_t timeoutMs = 10000);

// The lock of a file that is replaced by rename (temp file + rename): it is
// taken on the file itself, created empty when missing, and taken again when
// another process replaced the file while we waited, so the holder always
// locks the file that is currently at `path`. Released by the destructor.
class ReplaceLock {
public:
    explicit ReplaceLock(const std::string& path, std::uint32_t timeoutMs = 10000);
    ~ReplaceLock();
    ReplaceLock(const ReplaceLock&) = delete;
    ReplaceLock& operator=(const ReplaceLock&) = delete;
    bool Locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace brelo
