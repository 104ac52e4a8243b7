// A temporary folder for one test, removed with everything in it afterwards.
#pragma once
#include <string>

namespace brelo::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Folder path without trailing '/'.
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string File(const std::string& name) const;
    // Writes a file (creating sub-folders) and returns its path.
    std::string Write(const std::string& name, const std::string& data) const;

private:
    std::string path_;
};

// Sets BRELO_BIN_DIR, BRELO_SOURCE_DIR and BRELO_SHARED_DIR where they are
// unset, from the build folder this test program lies in (its CMakeCache.txt
// names the source tree), so a test runs by hand as it runs under ctest.
// A folder that cannot be found is named in one line on stderr; false then.
bool FindTestFolders();

// Folder of the built program folder (build/bin), from BRELO_BIN_DIR.
std::string BinDir();
// Source tree and the shared fixtures folder.
std::string SourceDir();
std::string SharedDir();
// The demo project the build writes (build/demo).
std::string DemoDir();

// Sets BRELO_ROOT to a fresh temp folder for the life of the object, so a
// test's registry, trace files and private temp folder stay its own.
class ScopedBreloRoot {
public:
    ScopedBreloRoot();
    ~ScopedBreloRoot();
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace brelo::testing
