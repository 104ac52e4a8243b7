/*
 * Checks how serial ports are listed and how the modules behind them are found, using simulated
 * modules registered under a temporary root. The tests fill the port list, run the search and
 * compare the entries with what each simulated module was set up to be. The modules' request logs
 * then show what the probes sent.
 */
#include <gtest/gtest.h>

#include "QlmDiscovery.h"
#include "modules/SimModule.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/Text.h"
#include "testing/TempDir.h"

namespace pendor {
namespace {

using brelo::sim::SimModule;

class Discovery : public ::testing::Test {
protected:
    void SetUp() override { brelo::SetSleepScale(0.2); }
    // Probes can outlast the search that started them, so they must finish before the sleep scale
    // and the temporary root change under them.
    void TearDown() override {
        EXPECT_TRUE(WaitForProbes(5000));
        brelo::SetSleepScale(1.0);
    }
    brelo::testing::ScopedBreloRoot root_;
};

TEST_F(Discovery, NoPortsGiveNothingAtOnce) {
    std::uint8_t ports[256];
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int count = -1;
    EXPECT_NE(EnumSerialPorts(ports, 256, count), 0);  // no port list at all
    EXPECT_EQ(count, 0);
    ModuleList list;
    const std::uint64_t t0 = brelo::ScaledTickCount();
    EXPECT_EQ(FindSerialModules(list), 0);
    EXPECT_LT(brelo::ScaledTickCount() - t0, 200u);
    EXPECT_EQ(list.nCount, 0);
}

TEST_F(Discovery, PortListKeepsOrderAndSkipsWhatNamesNoPort) {
    // Kept are COM3, "COM 7" and COM1, in that order. Port 0, a number too large for a byte,
    // another prefix and small letters are dropped.
    const char16_t* data[] = {u"COM3", u"COM0", u"LPT1", u"com2", u"COM300", u"COM 7", u"COM1"};
    int i = 0;
    for (const char16_t* d : data)
        brelo::reg::SetString(brelo::kSerialCommKey, brelo::Utf8ToU16("/dev/fake" + std::to_string(i++)), d);
    brelo::reg::SetDword(brelo::kSerialCommKey, u"/dev/dword", 5);
    std::uint8_t ports[256];
    int count = 0;
    EXPECT_EQ(EnumSerialPorts(ports, 256, count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ports[0], 3);
    EXPECT_EQ(ports[1], 7);
    EXPECT_EQ(ports[2], 1);
    // A full array ends the list without an error: room for two gives the first two.
    EXPECT_EQ(EnumSerialPorts(ports, 2, count), 0);
    EXPECT_EQ(count, 2);
}

TEST_F(Discovery, ModulesInListOrderWithTheirAddresses) {
    SimModule lam(5, 1), hopper(1, 0), flip(6, 2);
    // The modules start on ports 3, 1 and 12, so a list sorted by port would fail the checks
    // below.
    ASSERT_TRUE(lam.Start(3));
    ASSERT_TRUE(hopper.Start(1));
    ASSERT_TRUE(flip.Start(12));
    ModuleList list;
    EXPECT_EQ(FindSerialModules(list), 0);
    ASSERT_EQ(list.nCount, 3);
    EXPECT_EQ(list.entries[0].nPort, 3);
    EXPECT_EQ(list.entries[0].nType, 5);
    EXPECT_EQ(list.entries[0].nIndex, 1);
    EXPECT_EQ(list.entries[1].nPort, 1);
    EXPECT_EQ(list.entries[1].nType, 1);
    EXPECT_EQ(list.entries[2].nPort, 12);
    EXPECT_EQ(list.entries[2].nIndex, 2);
    // Each probe asked the any-module address once and let go of its port.
    for (SimModule* m : {&lam, &hopper, &flip}) {
        ASSERT_EQ(m->RequestCount(0x01), 1);
        EXPECT_EQ(m->Log().front().bytes[2], 0xFF);
    }
    brelo::SerialPort again;
    EXPECT_TRUE(again.Open(lam.Device(), 115200));
}

TEST_F(Discovery, SilentBusyAndMissingPortsHideNoOther) {
    SimModule silent(1, 0), busy(7, 0), good(6, 0), oddAddress(0, 0x0F);
    ASSERT_TRUE(silent.Start(2));
    ASSERT_TRUE(busy.Start(3));
    ASSERT_TRUE(oddAddress.Start(4));
    brelo::RegisterSerialComm("/dev/pts/does-not-exist", 5);
    ASSERT_TRUE(good.Start(6));
    silent.SetSilent(true);
    brelo::SerialPort holder;  // another program has the port
    ASSERT_TRUE(holder.Open(busy.Device(), 115200));
    ModuleList list;
    FindSerialModules(list);
    ASSERT_EQ(list.nCount, 1);
    EXPECT_EQ(list.entries[0].nPort, 6);
    EXPECT_EQ(list.entries[0].nType, 6);
    // The port is held elsewhere, so no request may have reached this module.
    EXPECT_EQ(busy.RequestCount(0x01), 0);
    EXPECT_EQ(oddAddress.RequestCount(0x01), 1);  // answered 0x0F: no entry
}

}  // namespace
}  // namespace pendor
