/*
 * Checks that HandlerSlot asks the installed handler, falls back to the caller's function when the
 * slot is empty, and can be changed from inside a running handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/HandlerSlot.h"

using Slot = brelo::HandlerSlot<int(const std::string&)>;

TEST(HandlerSlot, TheInstalledHandlerAnswersFirstAndSetGivesTheOldOne) {
    Slot slot;
    int otherwiseCalls = 0;
    const auto otherwise = [&](const std::string& s) { return ++otherwiseCalls, static_cast<int>(s.size()); };
    EXPECT_EQ(slot.Ask(otherwise, "abc"), 3);
    EXPECT_FALSE(slot.Set([](const std::string&) { return 7; }));
    EXPECT_EQ(slot.Ask(otherwise, "abc"), 7);
    // Still 1: the fallback did not run while a handler was installed.
    EXPECT_EQ(otherwiseCalls, 1);
    const Slot::Handler old = slot.Set(nullptr);
    ASSERT_TRUE(old);
    EXPECT_EQ(old("x"), 7);
    EXPECT_FALSE(slot.Get());
    EXPECT_EQ(slot.Ask(otherwise, "abcd"), 4);
}

// The handler runs on a copy outside the lock: it may remove itself, and
// another thread may ask the slot meanwhile.
TEST(HandlerSlot, AHandlerMayReplaceItselfAndOthersAskWhileItRuns) {
    Slot slot;
    const auto none = [](const std::string&) { return -1; };
    slot.Set([&slot, none](const std::string& s) {
        slot.Set(nullptr);
        int fromThread = 0;
        std::thread t([&] { fromThread = slot.Ask(none, "y"); });
        // Joining inside the handler would deadlock if the slot held its lock during the call.
        t.join();
        return static_cast<int>(s.size()) * 10 + fromThread;
    });
    // The slot is already empty when the thread asks, so it gets -1: 2 * 10 - 1 = 19.
    EXPECT_EQ(slot.Ask(none, "ab"), 19);
    EXPECT_EQ(slot.Ask(none, "ab"), -1);
}
