// Window messages to a window of another process (framework_channel_peer).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "framework/Messages.h"
#include "framework/WindowChannel.h"
#include "platform/Paths.h"
#include "testing/ForeignPeer.h"
#include "testing/TempDir.h"

using namespace brelo;
using namespace std::chrono_literals;

namespace {

constexpr UINT kAdd = WM_USER + 1, kWait = WM_USER + 2, kRelease = WM_USER + 3, kCount = WM_USER + 4,
               kDie = WM_USER + 5;

class WindowChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        peer_.setProgram(QString::fromStdString(brelo::testing::BinDir() + "/../tests/framework_channel_peer"));
        peer_.setArguments({"ChannelPeer"});
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("BRELO_ROOT", QString::fromStdString(root_.path()));
        peer_.setProcessEnvironment(env);
        peer_.start();
        ASSERT_TRUE(peer_.waitForReadyRead(20000)) << peer_.errorString().toStdString();
        ASSERT_EQ(peer_.readLine().trimmed().toStdString(), "READY");
        hwnd_ = FindWindow(u"channelpeer");  // class names ignore case
        ASSERT_NE(hwnd_, nullptr);
    }
    void TearDown() override {
        if (peer_.state() != QProcess::NotRunning) {
            SendMessage(hwnd_, WM_CLOSE);
            if (!peer_.waitForFinished(5000)) peer_.kill();
        }
    }
    std::string Folder() { return PrivateTempFolder() + "windows"; }

    brelo::testing::ScopedBreloRoot root_;
    QProcess peer_;
    HWND hwnd_ = nullptr;
};

TEST_F(WindowChannelTest, NumbersAndBlocksTravelBothWays) {
    EXPECT_EQ(SendMessage(hwnd_, kAdd, 40, 2), 42);
    EXPECT_EQ(SendMessage(hwnd_, kAdd, 5, -9), -4);

    unsigned char block[5] = {1, 2, 3, 4, 5};
    COPYDATASTRUCT cds{100, sizeof block, block};
    EXPECT_EQ(SendMessage(hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 105);
    // The receiver's copy comes back into the sender's block.
    EXPECT_EQ(std::vector<unsigned char>(block, block + 5), (std::vector<unsigned char>{5, 4, 3, 2, 1}));
    // A WM_COPYDATA without record reaches the receiver as a null record.
    EXPECT_EQ(SendMessage(hwnd_, WM_COPYDATA, 0, 0), -1);

    LRESULT r = 0;
    EXPECT_TRUE(SendMessageTimeout(hwnd_, kAdd, 1, 1, SMTO_NORMAL, 5000, &r));
    EXPECT_EQ(r, 2);
}

TEST_F(WindowChannelTest, UnknownNamesAndHandlesReachNothing) {
    EXPECT_EQ(FindWindow(u"NOSUCHCLASS"), nullptr);
    EXPECT_EQ(FindWindow(u""), nullptr);
    // The peer's process with a window number it never gave out.
    auto forged = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd_) + 2);
    EXPECT_EQ(SendMessage(forged, kAdd, 1, 1), 0);
    LRESULT r = 99;
    EXPECT_FALSE(SendMessageTimeout(forged, kAdd, 1, 1, SMTO_NORMAL, 2000, &r));
    EXPECT_EQ(r, 99);
}

TEST_F(WindowChannelTest, FolderAndSocketArePrivate) {
    struct stat st{};
    ASSERT_EQ(::lstat(Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string sock = Folder() + "/" + std::to_string(peer_.processId()) + ".sock";
    ASSERT_EQ(::lstat(sock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// While the peer's window waits in a nested pump, other senders are served;
// each sender gets its own reply.
TEST_F(WindowChannelTest, SeveralSendersAtOnceAndNestedPump) {
    std::atomic<LRESULT> waited{0};
    std::thread waiter([&] { waited = SendMessage(hwnd_, kWait); });
    std::this_thread::sleep_for(200ms);
    std::vector<std::thread> senders;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&, i] {
            unsigned char b[3] = {static_cast<unsigned char>(i), 7, 9};
            COPYDATASTRUCT cds{static_cast<std::uintptr_t>(i), 3, b};
            if (SendMessage(hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)) == i + 3 && b[0] == 9 &&
                b[2] == i)
                ++good;
        });
    for (auto& t : senders) t.join();
    EXPECT_EQ(good, 4);
    EXPECT_EQ(waited.load(), 0);  // still waiting
    EXPECT_EQ(SendMessage(hwnd_, kRelease), 1);
    waiter.join();
    EXPECT_EQ(waited.load(), 7);
}

TEST_F(WindowChannelTest, TimeoutAndLostPeerEndTheWait) {
    LRESULT never = 55;
    EXPECT_FALSE(SendMessageTimeout(hwnd_, kWait, 0, 0, SMTO_NORMAL, 300, &never));
    EXPECT_EQ(never, 55);
    SendMessage(hwnd_, kRelease);

    std::thread waiter([&] { SendMessage(hwnd_, kWait); });
    std::this_thread::sleep_for(200ms);
    LRESULT r = 55;
    // The window is busy in a nested pump but serves this; a send the
    // window never answers in time comes back false.
    EXPECT_TRUE(SendMessageTimeout(hwnd_, kAdd, 2, 3, SMTO_NORMAL, 5000, &r));
    EXPECT_EQ(r, 5);
    SendMessage(hwnd_, kRelease);
    waiter.join();

    // The peer ends in the middle of a call: the sender gets 0.
    EXPECT_EQ(SendMessage(hwnd_, kDie), 0);
    peer_.waitForFinished(5000);
    EXPECT_EQ(SendMessage(hwnd_, kAdd, 1, 1), 0);
    EXPECT_EQ(FindWindow(u"ChannelPeer"), nullptr);
}

// A process of another user reaches nothing even when the folder and the
// socket are opened up: the peer's credentials are checked before a byte
// is read.
TEST_F(WindowChannelTest, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    std::string sock = Folder() + "/" + std::to_string(peer_.processId()) + ".sock";
    LRESULT before = SendMessage(hwnd_, kCount);
    std::string request(wire::kWireRequestSize, '\0');
    auto put = [&](std::size_t at, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) request[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, wire::kWireMagic, 4);
    put(4, wire::kWireVersion, 2);
    put(6, wire::kWireSend, 2);
    put(8, reinterpret_cast<std::uintptr_t>(hwnd_), 8);
    put(16, kAdd, 4);
    auto r = brelo::testing::SendAsOtherUser(65534, {root_.path(), root_.path() + "/tmp", Folder()}, sock, request);
    EXPECT_EQ(r, brelo::testing::ForeignResult::NoReply);
    EXPECT_EQ(SendMessage(hwnd_, kCount), before + 1);  // only our own count call arrived
}

}  // namespace
