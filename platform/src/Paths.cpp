// The program's fixed folders: the running program's file and folder, the
// root, registry and trace folders from the environment and the user's
// home, and the override tests set.
#include "platform/Paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <mutex>
#include <random>
#include <sstream>

namespace brelo {

namespace {
// Works out folders from the environment and provides the file operations that go with them. The
// folder functions read the environment afresh on each call, and only the program folder has an
// override, guarded by the mutex. WriteFileAtomic and RemoveStaleTempFiles depend on one naming
// scheme: the first creates temp files named after the target, process and a counter, and the
// second recognises those whose process has gone.
std::mutex g_mutex;
std::string g_programFolderOverride;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
std::string Home() {
    std::string h = Env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}
}  // namespace

std::string ProgramFilePath() {
    char buf[PATH_MAX + 1];
    // readlink adds no terminator, so one byte of buf is kept back for the zero written below.
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return {};
    buf[n] = 0;
    return buf;
}

// The result ends in '/' on every path, so a file name can be appended directly.
std::string ProgramFolder() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_programFolderOverride.empty()) return g_programFolderOverride;
    }
    std::string p = ProgramFilePath();
    auto pos = p.rfind('/');
    return pos == std::string::npos ? std::string("./") : p.substr(0, pos + 1);
}

void SetProgramFolderForTests(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_programFolderOverride = folder;
    if (!g_programFolderOverride.empty() && g_programFolderOverride.back() != '/') g_programFolderOverride += '/';
}

// BRELO_ROOT is used as it stands, while the other bases get "/brelo" added: HOME=/home/u alone
// gives /home/u/.config/brelo.
std::string BreloRoot() {
    std::string r = Env("BRELO_ROOT");
    if (!r.empty()) return r;
    std::string x = Env("XDG_CONFIG_HOME");
    if (x.empty()) x = Home() + "/.config";
    return x + "/brelo";
}

std::string RegistryRoot() { return BreloRoot() + "/registry"; }

std::string TraceFolder() {
    std::string r = Env("BRELO_ROOT");
    if (!r.empty()) return r + "/log";
    std::string x = Env("XDG_STATE_HOME");
    if (x.empty()) x = Home() + "/.local/state";
    return x + "/brelo";
}

std::string DocumentsFolder() { return Home() + "/Documents"; }

// Returns an empty string when the folder cannot be had as a real directory of this user with mode
// 0700, so callers must test for that.
std::string PrivateTempFolder() {
    std::string base = Env("BRELO_ROOT");
    std::string dir;
    if (!base.empty()) {
        dir = base + "/tmp";
    } else {
        std::string run = Env("XDG_RUNTIME_DIR");
        if (!run.empty()) dir = run + "/brelo";
        else dir = "/tmp/brelo-" + std::to_string(getuid());
    }
    mkdir(dir.c_str(), 0700);  // parents are expected to exist except under BRELO_ROOT
    // The first mkdir fails when BRELO_ROOT itself does not exist yet, so the root is built and
    // the folder tried again.
    if (!base.empty()) { MakeFolders(base, 0700); mkdir(dir.c_str(), 0700); }
    struct stat st{};
    // This check also covers the mkdir results ignored above. lstat does not follow links, so a
    // symlink at this path is refused even if it leads to a directory.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return {};
    return dir + "/";
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::path p(path);
    if (std::filesystem::is_directory(p, ec)) return true;
    std::string cur;
    std::stringstream ss(path);
    std::string part;
    if (path[0] == '/') cur = "/";
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        cur += part;
        // EEXIST is fine for parents already there or just made by another process. If the last
        // part is a plain file, the final is_directory check returns false.
        if (mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) return false;
        cur += '/';
    }
    return std::filesystem::is_directory(p, ec);
}

// An absolute b does not replace a: "/x" and "/y" give "/x/y".
std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    bool as = a.back() == '/', bs = b.front() == '/';
    if (as && bs) return a + b.substr(1);
    if (as || bs) return a + b;
    return a + "/" + b;
}

namespace {
std::atomic<AtomicWriteHook> g_atomicWriteHook{nullptr};

int HookResult(const std::string& path, AtomicWriteStep step) {
    // Loaded once, so the pointer tested is the one called even if another thread resets the hook.
    AtomicWriteHook hook = g_atomicWriteHook.load();
    return hook ? hook(path, step) : 0;
}

// Drops the temp file and leaves `err` in errno for the caller.
bool FailWrite(int fd, const std::string& tmp, int err) {
    if (fd >= 0) close(fd);
    unlink(tmp.c_str());
    // Set last, because close and unlink may change errno themselves.
    errno = err;
    return false;
}

constexpr const char* kTempInfix = ".tmp.";
}  // namespace

void SetAtomicWriteHookForTests(AtomicWriteHook hook) { g_atomicWriteHook.store(hook); }

// Readers of path see the old content or the new, not a half-written file. The temp file lies
// beside the target because rename cannot cross file systems.
bool WriteFileAtomic(const std::string& path, const std::string& data, unsigned mode) {
    static std::atomic<unsigned> counter{0};
    std::string tmp = path + kTempInfix + std::to_string(getpid()) + "." + std::to_string(counter++);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return FailWrite(fd, tmp, errno);
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    if (int err = HookResult(path, AtomicWriteStep::Write)) return FailWrite(fd, tmp, err);
    // The data is flushed before the rename, so after a crash the new name does not stand for
    // content still unwritten.
    if (fsync(fd) != 0) return FailWrite(fd, tmp, errno);
    // The descriptor is not closed again after a failed close, hence the -1.
    if (close(fd) != 0) return FailWrite(-1, tmp, errno);
    if (int err = HookResult(path, AtomicWriteStep::Rename)) return FailWrite(-1, tmp, err);
    if (rename(tmp.c_str(), path.c_str()) != 0) return FailWrite(-1, tmp, errno);
    // The new file is already in place, so this result cannot turn success into failure.
    HookResult(path, AtomicWriteStep::Renamed);
    return true;
}

int RemoveStaleTempFiles(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string prefix = target.filename().string() + kTempInfix;
    std::error_code ec;
    int removed = 0;
    for (std::filesystem::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // <pid>.<counter>, digits only.
        const std::string rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) continue;
        // For a target a.ini, a.ini.tmp.4242.7 passes; a.ini.tmp.4242.7.1 and a.ini.tmp.x.7 are
        // left alone.
        if (rest.find_first_not_of("0123456789.") != std::string::npos || rest.find('.', dot + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(rest.substr(0, dot).c_str(), nullptr, 10);
        if (pid <= 0 || pid > INT_MAX) continue;
        // Signal 0 only probes the process. EPERM means it exists under another user, so its temp
        // file may still be in use.
        const bool alive = pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
        if (alive) continue;
        std::error_code rec;
        std::error_code tec;
        if (!std::filesystem::is_regular_file(it->symlink_status(tec))) continue;
        if (std::filesystem::remove(it->path(), rec)) ++removed;
    }
    return removed;
}

// data is replaced only after a complete read; on failure it keeps its old content and errno tells
// why.
bool ReadFile(const std::string& path, std::string& data) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string out;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return false;
    }
    // The size only saves reallocations; reading goes on to end of file, so files reporting size
    // 0, as under /proc, are read too.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char block[65536];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            close(fd);
            errno = err;
            return false;
        }
        out.append(block, static_cast<std::size_t>(n));
    }
    close(fd);
    data = std::move(out);
    return true;
}

}  // namespace brelo
