// Several threads calling one binder at once leave the virtual printer
// consistent: every call is logged once, values written are read back
// whole, and every card that was fed is ejected exactly once.
#include <atomic>
#include <thread>

#include "PrinterFixture.h"
#include "printlib/BreloCommander.h"

using namespace printertest;

class Concurrency : public PrinterTest {};

TEST_F(Concurrency, OneBinderManyThreads) {
    CBreloCommander b;
    ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
    ASSERT_EQ(b.DCLOpenDevice(u"BRELO-P USB 0001", 1, 2), 0);
    vp().ClearCallLog();

    constexpr int kThreads = 6;
    constexpr int kRounds = 150;
    std::atomic<int> calls{0}, fed{0}, ejected{0}, badReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Configuration items are per thread: a read gives back the
                // thread's own last write.
                b.ExSetConfig(100 + t, i);
                std::int32_t v = -1;
                b.ExGetConfig(100 + t, &v);
                if (v != i) ++badReads;
                std::uint64_t status = 0;
                b.GetStatus(std::uint8_t{0x40}, &status);
                char16_t text[32] = {};
                std::int32_t length = 32;
                b.GetVersion(text, &length, 0x40);
                calls += 5;  // the version counts its module selection
                // Two threads also race card moves: each success is a card.
                if (t < 2) {
                    if (b.CardMove(std::uint8_t{0x10}, std::uint8_t{0x40}, 1) == 0) ++fed;
                    if (b.CardEject(std::uint8_t{0x40}) == 0) ++ejected;
                    calls += 2;
                }
            }
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(vp().CallLog().size(), static_cast<std::size_t>(calls.load()));
    // A card may still be inside when the last eject lost its race.
    const int inside = vp().CardInside("BRELO-P USB 0001") ? 1 : 0;
    EXPECT_EQ(fed.load(), ejected.load() + inside);
    EXPECT_EQ(vp().FinishedCards().size(), static_cast<std::size_t>(ejected.load()));
    EXPECT_GT(fed.load(), 0);
    EXPECT_EQ(b.DCLCloseDevice(), 0);
    EXPECT_EQ(vp().OpenHandleCount(), 0u);
}
