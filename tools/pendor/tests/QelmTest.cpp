#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "Qelm.h"
#include "modules/SimModule.h"
#include "platform/Clock.h"
#include "testing/TempDir.h"

namespace pendor {
namespace {

using brelo::sim::CommandBehaviour;
using brelo::sim::CommandResult;
using brelo::sim::SimModule;

// A module stand-in on COM<n> and a CQelm opened on it; the shortened
// clock runs five times as fast as real time.
class QelmOnModule : public ::testing::Test {
protected:
    void SetUp() override { brelo::SetSleepScale(0.2); }
    void TearDown() override {
        qelm_.Close();
        module_.reset();
        brelo::SetSleepScale(1.0);
    }
    void Start(std::uint8_t type, std::uint8_t index, int com = 4) {
        module_ = std::make_unique<SimModule>(type, index);
        ASSERT_TRUE(module_->Start(com));
        ASSERT_EQ(qelm_.Open(ModuleEntry{com, type, index}), QLM_OK);
    }
    int Requests(std::uint8_t cmd) const { return module_->RequestCount(cmd); }

    brelo::testing::ScopedBreloRoot root_;
    std::unique_ptr<SimModule> module_;
    CQelm qelm_;
};

TEST_F(QelmOnModule, EveryOperationWithoutALinkReturnsMinusOne) {
    CQelm q;
    CEchoPacket p;
    char text[100];
    std::vector<std::uint32_t> words;
    int n = 0;
    const std::uint32_t w = 0;
    const std::int32_t results[] = {
        q.GetEcho(p), q.GetStatus(p), q.GetStatusMulti(p), q.GetStatusHopper(p, 1), q.GetVersion(text),
        q.GetLaminInfo(text), q.ReadBackupMemory(0, 4, words, n), q.Eject(), q.EjectNoCheck(), q.Eject(false, nullptr, 1),
        q.MultiEject(1, 1, true), q.Insert(), q.Insert(false, nullptr, 0), q.CardPass(false, nullptr, 0),
        q.CardPosition(1, 10, false, nullptr), q.CardPosition(1), q.CardRequest(), q.CardFlip(1),
        q.ICContact(false, nullptr, true), q.CardLaminate(false, nullptr, 0), q.WriteBackupMemory(4, 1, &w),
        q.DCMotor(1), q.Reset(0), q.WriteMemory(0, reinterpret_cast<const std::uint8_t*>("x"), 1),
    };
    for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], QLM_E_NOLINK) << "operation " << i;
}

TEST_F(QelmOnModule, OpenTwiceOnOneSlotAndOnABusyPort) {
    Start(1, 0);
    EXPECT_EQ(qelm_.Open(ModuleEntry{4, 1, 0}), QLM_E_NOLINK);
    CQelm other;
    EXPECT_EQ(other.Open(ModuleEntry{4, 1, 0}), QLM_E_OPEN);  // the port takes one link
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.Open(ModuleEntry{9, 1, 0}), QLM_E_OPEN);  // no such port
}

TEST_F(QelmOnModule, AModuleRunningTooLongIsNotReadyAfterFiveSeconds) {
    Start(6, 0);
    module_->SetCommand(0x34, CommandBehaviour{6000});
    const std::uint64_t t0 = brelo::ScaledTickCount();
    EXPECT_EQ(qelm_.CardPass(false, nullptr, 2), QLM_E_NOTREADY);
    const std::uint64_t waited = brelo::ScaledTickCount() - t0;
    EXPECT_GE(waited, 5000u);
    EXPECT_LT(waited, 6000u);
    EXPECT_EQ(Requests(0x34), 1);
}

TEST_F(QelmOnModule, CommandResultsFromTheModule) {
    Start(6, 1);
    module_->SetCommand(0x39, CommandBehaviour{300});
    EXPECT_EQ(qelm_.CardFlip(3), QLM_OK);
    module_->SetCommand(0x35, CommandBehaviour{200, CommandResult::Error});
    EXPECT_EQ(qelm_.CardPosition(1), QLM_E_MODULE);
    module_->SetError(false);
    module_->SetCommand(0x32, CommandBehaviour{0, CommandResult::NoReply, 1});
    EXPECT_EQ(qelm_.Insert(), QLM_OK);  // the reply is dropped anyway
    EXPECT_TRUE(module_->CardIn());
    // The request frames carry the module's address and the parameters.
    for (const auto& e : module_->Log()) {
        if (e.fromHost && e.check == 0) {
            EXPECT_EQ(e.bytes[2], 0x61);
        }
    }
}

// A command the module answers with "Rejected" did not run: every command
// reports it as a failure instead of waiting for a module that stays idle.
TEST_F(QelmOnModule, ARejectedCommandIsAFailure) {
    Start(6, 1);
    struct Case {
        const char* name;
        std::uint8_t command;
        std::function<std::int32_t()> run;
    } cases[] = {
        {"CardFlip", 0x39, [&] { return qelm_.CardFlip(3); }},
        {"Insert", 0x32, [&] { return qelm_.Insert(); }},
        {"CardPass", 0x34, [&] { return qelm_.CardPass(false, nullptr, 2); }},
        {"EjectNoCheck", 0x31, [&] { return qelm_.EjectNoCheck(); }},
        {"MultiEject", 0x31, [&] { return qelm_.MultiEject(1, 5, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        module_->SetCommand(c.command, CommandBehaviour{0, CommandResult::Rejected});
        EXPECT_EQ(c.run(), QLM_E_REJECTED);
        module_->SetCommand(c.command, CommandBehaviour{0, CommandResult::Ok});
    }
    // Accepted again, the same command succeeds.
    EXPECT_EQ(qelm_.CardFlip(3), QLM_OK);
}

TEST_F(QelmOnModule, EjectNeedsTheCardBitExceptOnTheMultiInputHopper) {
    Start(1, 0);
    EXPECT_EQ(qelm_.Eject(), QLM_E_NOCARD);
    EXPECT_EQ(Requests(0x31), 0);  // nothing sent
    EXPECT_GE(Requests(0x01), 1);
    module_->SetCardIn(true);
    module_->SetCommand(0x31, CommandBehaviour{100, CommandResult::Ok, 0});
    EXPECT_EQ(qelm_.Eject(), QLM_OK);
    EXPECT_EQ(Requests(0x31), 1);
    EXPECT_FALSE(module_->CardIn());
    qelm_.Close();

    module_ = std::make_unique<SimModule>(2, 0);
    ASSERT_TRUE(module_->Start(5));
    ASSERT_EQ(qelm_.Open(ModuleEntry{5, 2, 0}), QLM_OK);
    EXPECT_EQ(qelm_.Eject(), QLM_OK);
    EXPECT_EQ(Requests(0x31), 1);
    EXPECT_EQ(qelm_.MultiEject(3, 0x01020304, true), QLM_OK);
    const auto log = module_->Log();
    const auto last = std::find_if(log.rbegin(), log.rend(), [](const auto& e) { return e.fromHost && e.bytes[6] == 0x31; });
    ASSERT_NE(last, log.rend());
    EXPECT_EQ(std::vector<std::uint8_t>(last->bytes.begin() + 12, last->bytes.end()),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(QelmOnModule, ResetWithAndWithoutWaitingForTheMode) {
    Start(7, 0);
    module_->SetReset(true, 4000);
    std::uint64_t t0 = brelo::ScaledTickCount();
    EXPECT_EQ(qelm_.Reset(0x05), QLM_OK);  // bit 2: no wait for the new mode
    EXPECT_GE(brelo::ScaledTickCount() - t0, 3000u);
    EXPECT_LT(brelo::ScaledTickCount() - t0, 4000u);
    EXPECT_EQ(module_->Mode(), 0);  // still switching

    module_->SetRunningFor(0);
    module_->SetMode(0);
    t0 = brelo::ScaledTickCount();
    EXPECT_EQ(qelm_.Reset(0x01), QLM_OK);  // to the boot loader, waiting
    EXPECT_GE(brelo::ScaledTickCount() - t0, 4000u);
    EXPECT_EQ(module_->Mode(), 1);

    module_->SetReset(false, 0);
    EXPECT_EQ(qelm_.Reset(0x00), QLM_E_MODULE);
}

TEST_F(QelmOnModule, ALaminatorStillInitializingIsReady) {
    Start(5, 1);
    module_->SetInitializing(true);
    module_->SetLaminInfo("AB film");
    char info[100] = {};
    EXPECT_EQ(qelm_.GetLaminInfo(info), QLM_OK);
    EXPECT_STREQ(info, "AB film");
    qelm_.Close();
    module_ = std::make_unique<SimModule>(1, 0);
    ASSERT_TRUE(module_->Start(6));
    ASSERT_EQ(qelm_.Open(ModuleEntry{6, 1, 0}), QLM_OK);
    module_->SetInitializing(true);
    char text[12];
    EXPECT_EQ(qelm_.GetVersion(text), QLM_E_NOTREADY);  // an input hopper must finish first
    EXPECT_EQ(Requests(0x03), 0);
}

TEST_F(QelmOnModule, QueriesReadWhatTheModuleHolds) {
    Start(1, 0);
    module_->SetText(0, "AB12CD34EF56GH78");
    module_->SetWords(4, {100, 200, 300});
    std::vector<std::uint32_t> words;
    int received = 0;
    ASSERT_EQ(qelm_.ReadBackupMemory(0, 7, words, received), QLM_OK);
    ASSERT_EQ(received, 7);
    EXPECT_EQ(DecodeWordText(reinterpret_cast<const std::uint8_t*>(words.data()), 16), u"AB12CD34EF56GH78");
    EXPECT_EQ(words[4], 100u);
    EXPECT_EQ(words[6], 300u);

    const std::uint32_t set[2] = {7, 8};
    EXPECT_EQ(qelm_.WriteBackupMemory(5, 2, set), QLM_OK);
    EXPECT_EQ(module_->Words(4, 3), (std::vector<std::uint32_t>{100, 7, 8}));

    char text[12];
    module_->SetVersion("IH V1.02");
    ASSERT_EQ(qelm_.GetVersion(text), QLM_OK);
    EXPECT_STREQ(text, "IH V1.02");
    module_->SetVersion("ABCDEFGHIJKL");  // 12 bytes: shown empty, never stale
    ASSERT_EQ(qelm_.GetVersion(text), QLM_OK);
    EXPECT_STREQ(text, "");

    // No reply: the receive's code, nothing written.
    module_->SetSilent(true);
    words = {42};
    received = -5;
    EXPECT_EQ(qelm_.ReadBackupMemory(0, 4, words, received), QLM_E_INCOMPLETE);
    EXPECT_EQ(received, -5);
    EXPECT_EQ(words, (std::vector<std::uint32_t>{42}));
}

TEST_F(QelmOnModule, MotorFirmwareBlocksAndBadReplies) {
    Start(6, 0);
    EXPECT_EQ(qelm_.DCMotor(9), QLM_OK);
    // The motor command gets no reply: wait for the module to have it.
    EXPECT_TRUE(module_->WaitForMotorCommands(1, 5000));
    EXPECT_EQ(module_->MotorCommands(), (std::vector<std::uint8_t>{9}));
    std::vector<std::uint8_t> image(5000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t at = 0; at < image.size(); at += 2048)
        ASSERT_EQ(qelm_.WriteMemory(static_cast<std::uint32_t>(at), image.data() + at,
                                    static_cast<int>(std::min<std::size_t>(2048, image.size() - at))),
                  QLM_OK);
    EXPECT_EQ(module_->Image(), image);
    EXPECT_EQ(module_->MemoryWrites().size(), 3u);

    // A reply with a broken CRC, then noise in front: the exchange still
    // ends with the right code.
    CStatusPacket status;
    module_->SetStatus({0, 0, 0, 5});
    module_->SetBadCrc(1);
    EXPECT_EQ(qelm_.GetStatus(status), QLM_E_HEADER);
    module_->SetNoise(3);
    EXPECT_EQ(qelm_.GetStatus(status), QLM_OK);
    EXPECT_EQ(status.PayloadLength(), 4);
    module_->SetNoise(0);
    module_->SetSplit(true);
    EXPECT_EQ(qelm_.GetStatus(status), QLM_OK);
}

TEST_F(QelmOnModule, PollStatusCountsAndSendsEachReply) {
    Start(1, 0);
    module_->SetStatus({0x80, 0, 0, 1});
    std::atomic<int> seen{0};
    brelo::HWND wnd = brelo::RegisterWindow([&](brelo::HWND, brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM) {
        if (msg == WM_QLM_STATUS) {
            const auto* p = reinterpret_cast<const CPacket*>(w);
            if (p->PayloadLength() == 4 && p->Payload()[0] == 0x80) ++seen;
        }
        return brelo::LRESULT{0};
    });
    module_->SetReplyDelay(60);
    qelm_.PollStatus(wnd, 50);
    EXPECT_EQ(Requests(0x02), 1);
    EXPECT_EQ(seen.load(), 1);
    module_->SetReplyDelay(0);
    qelm_.PollStatus(wnd, 0);
    EXPECT_EQ(Requests(0x02), 1);
    qelm_.PollStatus(wnd, 300);
    EXPECT_GE(Requests(0x02), 3);
    EXPECT_EQ(seen.load(), Requests(0x02));
    brelo::UnregisterWindow(wnd);
}

TEST_F(QelmOnModule, FramesAreReportedAfterTheLockIsFree) {
    Start(1, 2);
    struct Report {
        std::vector<std::uint8_t> frame;
        int port, direction;
    };
    std::vector<Report> reports;
    brelo::HWND wnd = brelo::RegisterWindow([&](brelo::HWND, brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM l) {
        if (msg == WM_QLM_PACKET) {
            const auto* f = reinterpret_cast<const std::uint8_t*>(w);
            const auto* n = reinterpret_cast<const PacketNotify*>(l);
            reports.push_back({std::vector<std::uint8_t>(f, f + CPacket::FrameLength(f)), n->nPort, n->nDirection});
            // The lock is free: taking it here must not hang.
            LockModules();
            UnlockModules();
        }
        return brelo::LRESULT{0};
    });
    qelm_.SetNotify(wnd, WM_QLM_PACKET);
    CEchoPacket echo;
    ASSERT_EQ(qelm_.GetEcho(echo), QLM_OK);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].direction, 0);
    EXPECT_EQ(reports[0].frame[2], 0x12);
    EXPECT_EQ(reports[1].direction, 1);
    EXPECT_EQ(reports[1].port, 4);
    std::uint8_t header[12];
    qelm_.GetLastEcho(header);
    EXPECT_EQ(0, std::memcmp(header, reports[1].frame.data(), 12));
    // A reply that never came is not reported.
    module_->SetSilent(true);
    EXPECT_EQ(qelm_.GetEcho(echo), QLM_E_INCOMPLETE);
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(echo.Byte(QLM_H_FLAGS), 0);  // no reply flag left behind
    brelo::UnregisterWindow(wnd);
}

TEST_F(QelmOnModule, TwoThreadsOnOneLockNeverTakeEachOthersReplies) {
    Start(2, 0);
    module_->SetHopperStatus(1, {1});
    module_->SetHopperStatus(2, {2, 2});
    std::atomic<int> wrong{0};
    auto worker = [&](std::uint8_t hopper) {
        for (int i = 0; i < 40; ++i) {
            CStatusPacket p;
            if (qelm_.GetStatusHopper(p, hopper) != QLM_OK || p.PayloadLength() != hopper || p.Payload()[0] != hopper)
                ++wrong;
        }
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Requests(0x02), 80);
}

}  // namespace
}  // namespace pendor
