/*
 * Checks that a manual event stays set until Reset, while a wait that succeeds clears an automatic
 * one, also when another thread sets it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/Event.h"

TEST(Event, ManualStaysSetAutoReleasesOneWaiter) {
    brelo::Event manual(true, false), automatic(false, true);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));

    std::thread setter([&] { automatic.Set(); });
    // The limit turns a lost Set into a failure instead of a hang.
    EXPECT_TRUE(automatic.Wait(10000));
    setter.join();
    EXPECT_FALSE(automatic.IsSet());
}
