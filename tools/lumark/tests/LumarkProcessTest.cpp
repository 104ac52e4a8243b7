// Lumark as a program, driven by a client in another process (this one)
// through its published command window.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "LumarkTestSupport.h"
#include "framework/Messages.h"
#include "framework/WindowChannel.h"
#include "testing/ForeignPeer.h"

using namespace lumark;
using namespace lumark::test;
using namespace std::chrono_literals;

namespace {

// The shared block of this user's Lumark.
const std::string kShareName = ShareNameFor(::geteuid());
// Points into kShareName, which is defined first and lives as long as the process, so the pointer
// stays valid in every test.
const char* const kShare = kShareName.c_str();

// Lumark is one per user on the whole machine (its block's name carries
// only the user), so a second run of these tests beside this one (another
// tree's suite) waits until this one has ended its Lumarks.
class MachineWideTurn {
public:
    // O_CLOEXEC keeps the descriptor out of the Lumarks started later; a child that inherited it
    // would hold the lock on after this process had let go. LOCK_EX blocks until no other run
    // holds the file.
    MachineWideTurn() : fd_(::open("/tmp/brelo-lumark-process-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~MachineWideTurn() {
        // Closing the descriptor drops the flock. The file itself stays, so the next run locks the
        // same one.
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    MachineWideTurn(const MachineWideTurn&) = delete;
    MachineWideTurn& operator=(const MachineWideTurn&) = delete;

private:
    int fd_;
};

// Each test gets a fresh fixture and with it the turn, a data root, a client folder and a process
// object. turn_ is declared first, so it is taken before the other members exist and given back
// after they are gone. Tests call Start and then talk to the window through Send, Cmd and Connect.
class ProcessTest : public ::testing::Test {
protected:
    MachineWideTurn turn_;
    void SetUp() override { Ini("MarkMs=0"); }
    void TearDown() override {
        // Nothing is left to end after a test that quit or signalled Lumark itself, or that
        // skipped before Start.
        if (lumark_.state() == QProcess::NotRunning) return;
        // Ended the way a client ends it, so the shared block goes too.
        Cmd(RQX_QUIT);
        if (!lumark_.waitForFinished(5000)) {
            // A killed process can't remove its shared block, so the block is unlinked here;
            // otherwise the next test would find it.
            lumark_.kill();
            lumark_.waitForFinished(5000);
            ::shm_unlink(kShare);
        }
    }
    // Replaces the whole file, so a test repeats MarkMs when it adds another key. Changes count
    // while Lumark runs: a Port=42 written after the connect is what RQX_READPORT then returns.
    void Ini(const std::string& markezd) {
        std::ofstream(root_.path() + "/markezd.ini", std::ios::trunc) << "[markezd]\n" << markezd << "\n";
    }
    QProcessEnvironment Env() {
        // Lumark gets the same root as this process, so that it works with the markezd.ini written
        // by Ini. The offscreen platform lets it run without a display.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("BRELO_ROOT", QString::fromStdString(root_.path()));
        env.insert("BRELO_DEBUG_OUTPUT", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    // Starts Lumark (from `folder`, default the program folder) and waits for
    // its window.
    void Start(const std::string& folder = brelo::testing::BinDir()) {
        lumark_.setProgram(QString::fromStdString(folder + "/Lumark"));
        lumark_.setProcessEnvironment(Env());
        // The log goes to a file and not to a pipe, so that tests can read it from the start as
        // often as they like while Lumark runs.
        lumark_.setStandardErrorFile(QString::fromStdString(root_.path() + "/lumark.err"));
        lumark_.start();
        ASSERT_TRUE(lumark_.waitForStarted(10000));
        // waitForStarted tells only that the process runs, not that its window exists. So the
        // window is polled every 20 ms for up to 15 s, and the log is shown if it never comes.
        QElapsedTimer t;
        t.start();
        while (!(hwnd_ = brelo::FindWindow(u"LUMARK")) && t.elapsed() < 15000) std::this_thread::sleep_for(20ms);
        ASSERT_NE(hwnd_, nullptr) << Stderr();
    }
    // Sends the record as WM_COPYDATA and waits for the answer. The size is the length claimed for
    // the record, which a test can set apart from the real one. What Lumark changes in the record
    // comes back in r.
    std::int32_t Send(RQX_REQUEST& r, std::uint32_t size = sizeof(RQX_REQUEST)) {
        brelo::COPYDATASTRUCT cds{1, size, &r};
        return static_cast<std::int32_t>(brelo::SendMessage(hwnd_, brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds)));
    }
    std::int32_t Cmd(std::int32_t cmd) {
        auto r = Req(cmd);
        return Send(r);
    }
    std::int32_t Connect() {
        auto r = Req(RQX_CONNECT);
        // The folder field takes up to 260 UTF-16 units.
        brelo::U16CopyTo(r.folder, 260, brelo::Utf8ToU16(client_.path()));
        return Send(r);
    }
    std::string Stderr() {
        std::string s;
        brelo::ReadFile(root_.path() + "/lumark.err", s);
        return s;
    }

    brelo::testing::ScopedBreloRoot root_;
    brelo::testing::TempDir client_;
    QProcess lumark_;
    // Filled by Start and needed by each Send; a second Start in the same test overwrites it.
    brelo::HWND hwnd_ = nullptr;
};

TEST_F(ProcessTest, SingleInstanceSharedBlockAndVersion) {
    Start();
    // The shared block names the process and its command window.
    int fd = ::shm_open(kShare, O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    LUMARK_INFO info{};
    // A short read would leave part of info at zero, so the full size is asserted before the
    // fields are compared.
    ASSERT_EQ(::pread(fd, &info, sizeof info, 0), static_cast<ssize_t>(sizeof info));
    ::close(fd);
    EXPECT_EQ(info.pid, static_cast<std::uint32_t>(lumark_.processId()));
    EXPECT_EQ(info.hwnd, reinterpret_cast<std::uintptr_t>(hwnd_));

    // A second start finds the first and ends with 0.
    QProcess second;
    second.setProgram(lumark_.program());
    second.setProcessEnvironment(Env());
    // Unlike lumark_, this process keeps its stderr on the default pipe, which is read below once
    // it has ended.
    second.start();
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_NE(second.readAllStandardError().toStdString().find("[LUMARK] Use previous Lumark."), std::string::npos);
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 0);  // the first one serves on

    EXPECT_EQ(Cmd(RQX_GETEXEVER), 1001500);
    std::string log = Stderr();
    EXPECT_NE(log.find("[LUMARK] ver : 1.0.15.0 (Linux)"), std::string::npos) << log;
    // BinDir may contain links or dots; canonical gives the resolved path, the form expected in
    // the log.
    std::string exe = std::filesystem::canonical(brelo::testing::BinDir() + "/Lumark").string();
    EXPECT_NE(log.find("[LUMARK] exe : \"" + exe + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("[LUMARK][<<<] RQX_GETEXEVER cmd."), std::string::npos);
    EXPECT_NE(log.find("[LUMARK]      RQX_GETEXEVER.res = 1001500"), std::string::npos);

    // Quitting ends the program with 0 and takes the block along.
    auto q = Req(RQX_QUIT);
    // A quit leaves the result field as the client sent it, so the 3 comes back as the answer.
    q.result = 3;
    EXPECT_EQ(Send(q), 3);
    ASSERT_TRUE(lumark_.waitForFinished(10000));
    EXPECT_EQ(lumark_.exitCode(), 0);
    // shm_open returns -1 once the name is gone.
    EXPECT_LT(::shm_open(kShare, O_RDONLY, 0), 0);
    EXPECT_EQ(brelo::FindWindow(u"LUMARK"), nullptr);
}

TEST_F(ProcessTest, AMutexWithoutAWindowDoesNotStopTheStart) {
    std::string folder = brelo::PrivateTempFolder();
    int fd = ::open((folder + "__MTX_LUMARK_AVOID_DUP_1543201472_").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // The lock is held by this process and not by a Lumark. While the shared lock stands, no other
    // descriptor can get an exclusive one, so Start shows that a held lock without a window is not
    // taken for a running Lumark. The descriptor stays open until the command has been answered.
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    Start();
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 0);
    ::close(fd);
}

TEST_F(ProcessTest, CommandsAndRefusalsAcrossProcesses) {
    Start();
    // For these codes Lumark leaves the result field alone, so the 1234 put in comes back; a
    // handler that set a result would show.
    for (std::int32_t code : {0, 6, 250}) {
        auto r = Req(code);
        r.result = 1234;
        EXPECT_EQ(Send(r), 1234) << code;
    }
    auto g = Req(RQX_GETPTSCALE);
    EXPECT_EQ(Send(g), 0);
    EXPECT_EQ(g.pointScale, 96);  // the value comes back in the record
    auto shortRecord = Req(RQX_SETPTSCALE);
    // The record itself is complete; only the claimed length of 100 bytes is too small. This and
    // the next case run before any connect, so the length is judged without a controller.
    EXPECT_EQ(Send(shortRecord, 100), kBadArgument);
    // Four bytes too many are refused as well: the real record lies in front and zeros follow.
    // Together with the short case this holds the length to exactly sizeof(RQX_REQUEST).
    std::vector<unsigned char> longer(sizeof(RQX_REQUEST) + 4, 0);
    std::memcpy(longer.data(), &shortRecord, sizeof shortRecord);
    brelo::COPYDATASTRUCT cds{1, static_cast<std::uint32_t>(longer.size()), longer.data()};
    EXPECT_EQ(brelo::SendMessage(hwnd_, brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds)), kBadArgument);

    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 1);
    auto pen = Req(RQX_SETPEN);
    pen.penNumber = 300;
    EXPECT_EQ(Send(pen), kBadArgument);
    Ini("MarkMs=0\nPort=42");
    auto port = Req(RQX_READPORT);
    EXPECT_EQ(Send(port), 0);
    // The port value comes back in the pointScale field, the same one that RQX_GETPTSCALE uses.
    EXPECT_EQ(port.pointScale, 42);
    auto save = Req(RQX_SAVEENTLIB);
    save.saveFlag = 1;
    brelo::U16CopyTo(save.entityPath, 260, u"/etc/lumark-entities.txt");
    // The refusal comes as the argument code, with the controller connected and the save flag set.
    EXPECT_EQ(Send(save), kBadArgument);
    Ini("MarkMs=0\nMarkResult=8");
    // The result 8 written to the ini after the connect reaches the client as BL_F_CASEOPEN.
    EXPECT_EQ(Cmd(RQX_LASER), BL_F_CASEOPEN);
    // A second connect closes the first one.
    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(Cmd(RQX_DISCONNECT), 0);
    // Two connects were made but only one disconnect succeeds, so connections don't stack up. With
    // nothing connected the answer is 40.
    EXPECT_EQ(Cmd(RQX_DISCONNECT), 40);
}

TEST_F(ProcessTest, StopIsServedWhileTheMarkingWaits) {
    Start();
    ASSERT_EQ(Connect(), 0);
    // Written after the connect. The 8 s are far longer than the test should take, which is what
    // makes the time limit at the end mean something.
    Ini("MarkMs=8000\nStopResult=0");
    std::atomic<bool> laserDone{false};
    // The start value -99 differs from the expected 0, so a result that was never stored can't
    // pass. Both flags are atomic because the laser thread writes them while this one reads.
    std::atomic<std::int32_t> laserResult{-99};
    QElapsedTimer t;
    t.start();
    // RQX_LASER blocks its sender until the marking ends, so it needs a thread of its own while
    // this one sends the other commands.
    std::thread laser([&] {
        laserResult = Cmd(RQX_LASER);
        laserDone = true;
    });
    // Gives the laser command time to arrive and start waiting; sent too early, the commands below
    // would not meet a running marking.
    std::this_thread::sleep_for(400ms);
    // During the marking only the stop and the plain queries are served.
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 1);
    EXPECT_EQ(Cmd(RQX_GETEXEVER), 1001500);
    EXPECT_EQ(Cmd(RQX_CLEARENTLIB), BL_F_PREEMPTION);
    EXPECT_EQ(Cmd(RQX_LASER), BL_F_PREEMPTION);
    auto pen = Req(RQX_SETPEN);
    EXPECT_EQ(Send(pen), BL_F_PREEMPTION);
    // Still unset, so the answers above were given during the marking and not after it.
    EXPECT_FALSE(laserDone);
    EXPECT_EQ(Cmd(RQX_STOPLASER), 0);
    laser.join();
    EXPECT_EQ(laserResult, 0);
    // Less than the 8000 ms of MarkMs, so it was the stop that ended the marking and not its time
    // running out.
    EXPECT_LT(t.elapsed(), 6000);
    std::string log = Stderr();
    // The second RQX_LASER was refused with another result, so this text matches only the first
    // one's end.
    auto stop = log.find("RQX_STOPLASER.res = 0"), done = log.find("RQX_LASER.res = 0x00000000(0)");
    ASSERT_NE(stop, std::string::npos);
    ASSERT_NE(done, std::string::npos);
    EXPECT_LT(stop, done);  // the stop was served while RQX_LASER still waited
}

TEST_F(ProcessTest, LibraryLackingAnEntryIsNotUsed) {
    brelo::testing::TempDir prog;
    // Lumark is started from a copy in a folder of its own, so that the library beside it can be
    // swapped without touching the real program folder.
    std::filesystem::copy_file(brelo::testing::BinDir() + "/Lumark", prog.path() + "/Lumark");
    std::filesystem::permissions(prog.path() + "/Lumark", std::filesystem::perms::owner_all);
    // The library that lacks an entry is put under the name MarkEzd.so, in the place of the full
    // one.
    std::filesystem::copy_file(brelo::testing::BinDir() + "/../tests/standins/MarkEzd_noMark.so",
                               prog.path() + "/MarkEzd.so");
    Start(prog.path());
    EXPECT_EQ(Connect(), 40);
    // The failed connect leaves Lumark running and answering, with no connection.
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 0);
    // A library in the client's folder is never loaded.
    std::filesystem::copy_file(brelo::testing::BinDir() + "/MarkEzd.so", client_.path() + "/MarkEzd.so");
    EXPECT_EQ(Connect(), 40);
}

TEST_F(ProcessTest, PeerOfAnotherUserIsNotServed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    Start();
    std::string folder = brelo::PrivateTempFolder() + "windows";
    std::string sock = folder + "/" + std::to_string(lumark_.processId()) + ".sock";
    // A quit is the telling command here: had it been obeyed, the process would end.
    RQX_REQUEST quit = Req(RQX_QUIT);
    // The header starts as zeros, so bytes that no put below touches go out as 0.
    std::string request(brelo::wire::kWireRequestSize, '\0');
    auto put = [&](std::size_t at, std::uint64_t v, int n) {
        // Writes the low byte first: the value 0x0102 with n = 2 gives the bytes 02 01.
        for (int i = 0; i < n; ++i) request[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, brelo::wire::kWireMagic, 4);
    put(4, brelo::wire::kWireVersion, 2);
    put(6, brelo::wire::kWireSend, 2);
    put(8, reinterpret_cast<std::uintptr_t>(hwnd_), 8);
    put(16, brelo::WM_COPYDATA, 4);
    put(20, brelo::wire::kWireCopyData, 4);
    // The length of the record, which follows directly after the header.
    put(40, sizeof quit, 4);
    request.append(reinterpret_cast<const char*>(&quit), sizeof quit);
    auto r = brelo::testing::SendAsOtherUser(65534, {root_.path(), root_.path() + "/tmp", folder}, sock, request);
    EXPECT_EQ(r, brelo::testing::ForeignResult::NoReply);
    // Leaves time for an obeyed quit to end the process, so that the check for Running can fail if
    // it was.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(lumark_.state(), QProcess::Running);
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 0);
}

// Ctrl+C (SIGINT) and SIGTERM end Lumark like a quit: status 0, the shared
// block and the command window gone.
TEST_F(ProcessTest, InterruptAndTerminateEndItCleanly) {
    // The same QProcess is started twice. The first round ends only after its window and block are
    // gone, so the second Start can't find the old window.
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        Start();
        // The block follows the window by a moment.
        int fd = -1;
        QElapsedTimer t;
        t.start();
        while ((fd = ::shm_open(kShare, O_RDONLY, 0)) < 0 && t.elapsed() < 10000) std::this_thread::sleep_for(20ms);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_EQ(::kill(static_cast<pid_t>(lumark_.processId()), sig), 0);
        ASSERT_TRUE(lumark_.waitForFinished(10000));
        // exitCode means something only after a normal exit; death by the signal itself would show
        // as CrashExit.
        EXPECT_EQ(lumark_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lumark_.exitCode(), 0);
        EXPECT_LT(::shm_open(kShare, O_RDONLY, 0), 0) << "the block stays behind";
        EXPECT_EQ(brelo::FindWindow(u"LUMARK"), nullptr);
    }
}

// Each user's Lumark has its own block (its name carries the user, mode
// 0600): a second user's Lumark on the same machine runs and publishes
// itself beside the first.
TEST_F(ProcessTest, ASecondUsersLumarkHasItsOwnBlock) {
    // The name checks need no second process, so they run for every user before the skip.
    EXPECT_NE(ShareNameFor(0), ShareNameFor(65534));
    EXPECT_EQ(ShareNameFor(1000).rfind("/__SHARE_LUMARK_INFO_1543201472_", 0), 0u);
    if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
    Start();
    struct stat st {};
    // On Linux a shared block is a file in /dev/shm, so its owner and mode can be read with stat.
    // The name already starts with a slash.
    ASSERT_EQ(::stat(("/dev/shm" + kShareName).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    brelo::testing::TempDir other;
    // The second Lumark runs as 65534 and has to write in this folder, which root created.
    ASSERT_EQ(::chown(other.path().c_str(), 65534, 65534), 0);
    const std::string otherShare = "/dev/shm" + ShareNameFor(65534);
    ::unlink(otherShare.c_str());
    QProcess second;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("BRELO_ROOT", QString::fromStdString(other.path()));
    env.insert("HOME", QString::fromStdString(other.path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The inherited runtime folder belongs to the first user, so the second Lumark must not be
    // pointed at it.
    env.remove("XDG_RUNTIME_DIR");
    second.setProcessEnvironment(env);
    second.setProgram("/usr/bin/setpriv");
    // setpriv changes the user and then replaces itself with Lumark, so second.processId() is the
    // pid that the block must name.
    second.setArguments({"--reuid=65534", "--regid=65534", "--clear-groups",
                         QString::fromStdString(brelo::testing::BinDir() + "/Lumark")});
    second.setStandardErrorFile(QString::fromStdString(other.path() + "/err"));
    second.start();
    ASSERT_TRUE(second.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    // Stops early when the process ends, so a failed start shows its log at once and not after 60
    // s.
    while (::stat(otherShare.c_str(), &st) != 0 && t.elapsed() < 60000 && second.state() == QProcess::Running)
        std::this_thread::sleep_for(20ms);
    std::string err;
    brelo::ReadFile(other.path() + "/err", err);
    ASSERT_EQ(::stat(otherShare.c_str(), &st), 0) << err;
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(second.state(), QProcess::Running);
    LUMARK_INFO info{};
    // The block is 0600 and belongs to 65534; it opens here because this test runs as root.
    int fd = ::open(otherShare.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pread(fd, &info, sizeof info, 0), static_cast<ssize_t>(sizeof info));
    ::close(fd);
    EXPECT_EQ(info.pid, static_cast<std::uint32_t>(second.processId()));
    // The first one serves on, its block untouched.
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 0);
    ASSERT_EQ(::stat(("/dev/shm" + kShareName).c_str(), &st), 0);
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_NE(::stat(otherShare.c_str(), &st), 0);
}

}  // namespace
