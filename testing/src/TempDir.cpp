// The test's temporary folder, the build, source, demo and shared folders
// found from the environment or the build folder above the test program,
// and a $BRELO_ROOT of its own for a test's lifetime.
#include "testing/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace brelo::testing {

TempDir::TempDir() {
    // mkdtemp writes the folder's real name over the six X, so it needs a writable string of our
    // own.
    std::string tmpl = (std::filesystem::temp_directory_path() / "brelo-test-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    // If the folder could not be made the path stays empty, and the destructor then removes
    // nothing.
    path_ = made ? std::string(made) : std::string();
}

TempDir::~TempDir() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

// The name may hold sub-folders, which are made first: "a/b.txt" creates a. An existing file is
// replaced.
std::string TempDir::Write(const std::string& name, const std::string& data) const {
    std::string p = File(name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return p;
}

// A variable that is set but empty counts as not set.
static std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

namespace {

// The build folder above `exe`: the nearest folder holding CMakeCache.txt.
std::filesystem::path BuildFolderOf(const std::filesystem::path& exe) {
    std::error_code ec;
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "CMakeCache.txt", ec)) return dir;
        // The parent of the root folder is the root itself, so without this the loop would never
        // end.
        if (dir == dir.parent_path()) break;
    }
    return {};
}

std::string CacheValue(const std::filesystem::path& cache, const std::string& key) {
    std::ifstream in(cache);
    std::string line;
    // The colon keeps a key from matching a longer one that begins the same way. A line
    // "KEY:INTERNAL=/src" gives "/src" for KEY.
    const std::string prefix = key + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        const auto eq = line.find('=');
        if (eq != std::string::npos) return line.substr(eq + 1);
    }
    return {};
}

bool IsSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

// Sets the variables that BinDir, SourceDir and SharedDir read, so it has to run before them. A
// missing folder does not stop the search: each one is reported and the result is then false.
bool FindTestFolders() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto build = ec ? std::filesystem::path() : BuildFolderOf(exe);
    bool ok = true;
    auto need = [&](const char* name, const std::filesystem::path& found, const char* what) {
        // A value from the environment wins and is not checked.
        if (IsSet(name)) return;
        if (!found.empty() && std::filesystem::is_directory(found, ec)) {
            setenv(name, found.lexically_normal().string().c_str(), 1);
            return;
        }
        std::fprintf(stderr, "%s is not set and %s was not found from %s; set %s\n", name, what,
                     exe.string().c_str(), name);
        ok = false;
    };
    need("BRELO_BIN_DIR", build.empty() ? build : build / "bin", "the program folder (<build>/bin)");
    const std::string source = build.empty() ? std::string() : CacheValue(build / "CMakeCache.txt", "CMAKE_HOME_DIRECTORY");
    need("BRELO_SOURCE_DIR", source, "the source tree (CMAKE_HOME_DIRECTORY of CMakeCache.txt)");
    // The shared fixtures lie beside the source tree, or beside a folder
    // above it when the tree is a work tree in a sub-folder.
    std::filesystem::path shared;
    // Read back from the environment, since it may come from the user or have just been set above.
    if (const char* src = std::getenv("BRELO_SOURCE_DIR"); src && *src) {
        // For a source tree /a/b/src this tries /a/b/shared, then /a/shared, then /shared, and
        // takes the first that holds fixtures.
        for (auto dir = std::filesystem::absolute(src, ec).parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "shared" / "fixtures", ec)) {
                shared = dir / "shared";
                break;
            }
            if (dir == dir.parent_path()) break;
        }
    }
    need("BRELO_SHARED_DIR", shared, "the shared fixtures folder (shared/ beside the source tree or above it)");
    return ok;
}

std::string BinDir() { return EnvOr("BRELO_BIN_DIR", "build/bin"); }
std::string SourceDir() { return EnvOr("BRELO_SOURCE_DIR", "."); }
std::string DemoDir() { return BinDir() + "/../demo"; }
std::string SharedDir() { return EnvOr("BRELO_SHARED_DIR", SourceDir() + "/../shared"); }

// The old value is copied before setenv replaces it, and hadOld_ keeps an empty variable apart
// from one that was not set, so the destructor can restore either.
ScopedBreloRoot::ScopedBreloRoot() {
    const char* o = std::getenv("BRELO_ROOT");
    hadOld_ = o != nullptr;
    if (o) old_ = o;
    setenv("BRELO_ROOT", dir_.path().c_str(), 1);
}

ScopedBreloRoot::~ScopedBreloRoot() {
    if (hadOld_) setenv("BRELO_ROOT", old_.c_str(), 1);
    else unsetenv("BRELO_ROOT");
}

}  // namespace brelo::testing
