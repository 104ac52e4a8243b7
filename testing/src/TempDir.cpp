#include "testing/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace brelo::testing {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brelo-test-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path_ = made ? std::string(made) : std::string();
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::Write(const std::string& name, const std::string& data) const {
    std::string p = File(name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return p;
}

static std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string BinDir() { return EnvOr("BRELO_BIN_DIR", "build/bin"); }
std::string SourceDir() { return EnvOr("BRELO_SOURCE_DIR", "."); }
std::string DemoDir() { return BinDir() + "/../demo"; }
std::string SharedDir() { return EnvOr("BRELO_SHARED_DIR", SourceDir() + "/../shared"); }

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
