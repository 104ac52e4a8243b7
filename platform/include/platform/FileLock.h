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

// A lock file held for as long as a document is open, so a second process
// sees that it is taken. The lock is the kernel's (flock): a process that
// dies drops it, so a crash never leaves the document locked, even though
// the file itself stays behind until the next holder releases it.
class HeldFileLock {
public:
    enum class Result { Locked, Busy, Unavailable };
    HeldFileLock() = default;
    ~HeldFileLock() { Release(); }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    // Takes the lock at `path` without waiting and writes `holder` (who
    // holds it) into the file. Busy when another holder has it;
    // Unavailable when the file cannot be made (a read-only folder).
    Result Take(const std::string& path, const std::string& holder);
    // Drops the lock and removes the file.
    void Release();
    bool Held() const { return fd_ >= 0; }
    // What the current holder wrote into the lock file at `path`.
    static std::string Holder(const std::string& path);

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace brelo
