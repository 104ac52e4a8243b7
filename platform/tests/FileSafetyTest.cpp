// Files that users keep: a write that fails leaves the old file whole and
// no temp file, temp files of a writer that died are cleared, and the lock
// of an open document is held while its holder lives and no longer.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "testing/Mounts.h"
#include "testing/TempDir.h"

using brelo::testing::TempDir;

namespace {

std::string Read(const std::string& path) {
    std::string s;
    return brelo::ReadFile(path, s) ? s : std::string("<missing>");
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

brelo::AtomicWriteStep g_failAt;
int g_failWith = 0;
int FailingStep(const std::string&, brelo::AtomicWriteStep step) { return step == g_failAt ? g_failWith : 0; }

// A pid that no process has: a child that has ended and been reaped.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

TEST(AtomicWrite, AFailedStepKeepsTheOldFileAndTellsWhy) {
    for (auto [step, err] : {std::pair{brelo::AtomicWriteStep::Write, ENOSPC}, std::pair{brelo::AtomicWriteStep::Rename, EIO}}) {
        TempDir dir;
        const std::string path = dir.Write("p.cbp", "old settings");
        g_failAt = step;
        g_failWith = err;
        brelo::SetAtomicWriteHookForTests(&FailingStep);
        errno = 0;
        EXPECT_FALSE(brelo::WriteFileAtomic(path, "new settings"));
        EXPECT_EQ(errno, err);
        brelo::SetAtomicWriteHookForTests(nullptr);
        EXPECT_EQ(Read(path), "old settings");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"p.cbp"});  // no temp file left
    }
}

TEST(AtomicWrite, AFullFileSystemKeepsTheOldFile) {
    TempDir dir;
    auto mount = brelo::testing::ScopedMount::Tmpfs(dir.File("small"), 64 * 1024);
    if (!mount.Mounted()) GTEST_SKIP() << mount.Error();
    const std::string path = dir.File("small/p.cbp");
    ASSERT_TRUE(brelo::WriteFileAtomic(path, "old settings"));
    brelo::testing::FillFileSystem(dir.File("small"));
    errno = 0;
    EXPECT_FALSE(brelo::WriteFileAtomic(path, std::string(8192, 'n')));
    EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
    EXPECT_EQ(Read(path), "old settings");
    EXPECT_EQ(Names(dir.File("small")), (std::vector<std::string>{"filler", "p.cbp"}));
}

TEST(AtomicWrite, StaleTempFilesOfDeadWritersAreRemoved) {
    TempDir dir;
    const std::string path = dir.Write("Demo.cbp", "x");
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(getppid());
    for (const std::string& name : {"Demo.cbp.tmp." + dead + ".0", "Demo.cbp.tmp." + dead + ".17",
                                    "Demo.cbp.tmp." + alive + ".3",        // its writer still runs
                                    "Demo.cbp.tmp." + dead,                // not a temp name
                                    "Demo.cbp.tmp." + dead + ".1.keep",    // not a temp name
                                    "Other.cbp.tmp." + dead + ".0"})       // another file's
        dir.Write(name, "t");
    EXPECT_EQ(brelo::RemoveStaleTempFiles(path), 2);
    std::vector<std::string> left{"Demo.cbp", "Demo.cbp.tmp." + dead, "Demo.cbp.tmp." + dead + ".1.keep",
                                  "Demo.cbp.tmp." + alive + ".3", "Other.cbp.tmp." + dead + ".0"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(dir.path()), left);
}

TEST(HeldFileLock, BusyWhileTheHolderLivesFreeWhenItDies) {
    TempDir dir;
    const std::string path = dir.File("Demo.lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        brelo::HeldFileLock lock;
        const char ok = lock.Take(path, "holder") == brelo::HeldFileLock::Result::Locked ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        for (;;) pause();
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    brelo::HeldFileLock mine;
    EXPECT_EQ(mine.Take(path, "second"), brelo::HeldFileLock::Result::Busy);
    EXPECT_EQ(brelo::HeldFileLock::Holder(path), "holder");
    // A crash leaves the file, never the lock.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(mine.Take(path, "second"), brelo::HeldFileLock::Result::Locked);
    EXPECT_EQ(brelo::HeldFileLock::Holder(path), "second");
    mine.Release();
    EXPECT_FALSE(std::filesystem::exists(path));
    // A folder that takes no file: no lock, and nothing in the way.
    EXPECT_EQ(mine.Take(dir.File("no/such/folder/x.lock"), "x"), brelo::HeldFileLock::Result::Unavailable);
    close(ready[0]);
    close(ready[1]);
}
