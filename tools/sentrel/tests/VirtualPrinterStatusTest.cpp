// The watcher's status read on what the virtual printer publishes by
// itself: a device with a queue, driven through BreloCommP, shows its
// ribbon count, its card, an encoding failure and a scheduled jam.
#include <gtest/gtest.h>

#include <cstdio>

#include "PrinterStatus.h"
#include "SentrelFixture.h"
#include "platform/DynLib.h"
#include "platform/Registry.h"
#include "printlib/BreloTypes.h"
#include "vprinter/VirtualPrinter.h"

namespace sentrel {
namespace {

using namespace sentrel::test;
namespace ps = brelo::printsys;

using OpenFn = std::int32_t (*)(BHANDLE*, const char16_t*, std::int32_t, std::int32_t);
using CloseFn = std::int32_t (*)(BHANDLE);
using MoveFn = std::int32_t (*)(BHANDLE, std::uint8_t, std::uint8_t, std::int32_t);
using PositionFn = std::int32_t (*)(BHANDLE, std::uint8_t, std::int32_t);
using StatusFn = std::int32_t (*)(BHANDLE, std::uint8_t, std::uint64_t*);
using PowerFn = std::int32_t (*)(BHANDLE, std::uint8_t, std::int32_t*, std::uint8_t*);

struct Watcher {
    DisplayMode mode;
    RibbonAlarmState alarm;
    bool pending = false;
    std::u16string text;
    StatusReader r{&mode, &alarm, &pending, &text};
    PrinterStatusRecord One() {
        PrinterStatusTable t;
        r.ReadPrinterStatus(t);
        EXPECT_EQ(t.count, 1u);
        return t.records[0];
    }
};

TEST(SentrelVirtualPrinter, ScheduledFaultsShowInTheStatusRead) {
    Spooler sp({{"Desk", "Vantro BRELO-N Card Printer"}});
    // The jam comes on the fifth card movement check, after an encoding failure.
    const std::string ini = QueueIni({{"Desk", "Vantro BRELO-N Card Printer"}}) +
                            "[Printers]\nCount=2\n"
                            "[Printer1]\nName=Desk\nId=SN77\nVersion=1.00.61x\nModules=0x10,0x40,0x60,0x70\n"
                            "Queue=Desk\nRibbonCapacity=200\nRibbonRemaining=41\n"
                            "Faults=EncodingFailure;CardJam:4:1\n"
                            "[Printer2]\nName=Other\nModules=0x10,0x40\n";
    FILE* f = std::fopen((sp.root() + "/printers.ini").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fwrite(ini.data(), 1, ini.size(), f);
    std::fclose(f);
    ps::Configure();
    brelo::vprinter::VirtualPrinter::Instance().Configure();

    // Configuring publishes the state at start.
    Watcher w;
    PrinterStatusRecord r = w.One();
    EXPECT_EQ(r.remaining, 41u);
    EXPECT_EQ(r.capacity, 200u);
    EXPECT_EQ(r.errorWord, 0u);
    EXPECT_EQ(r.serial, u"SN77");

    brelo::DynLib lib;
    ASSERT_TRUE(lib.Open(brelo::testing::BinDir() + "/BreloCommP.so")) << lib.LastError();
    const auto open = lib.Function<OpenFn>("BreloPDCL_OpenDevice");
    const auto close = lib.Function<CloseFn>("BreloPDCL_CloseDevice");
    const auto move = lib.Function<MoveFn>("BreloP_CardMove");
    const auto position = lib.Function<PositionFn>("BreloP_CardMovePosition");
    const auto status = lib.Function<StatusFn>("BreloP_GetStatus");
    const auto power = lib.Function<PowerFn>("BreloP_ICPowerOn2");
    ASSERT_TRUE(open && close && move && position && status && power);
    BHANDLE h = 0;
    ASSERT_EQ(open(&h, u"Desk", 0, 1), BL_OK);

    // A card through the printer module uses one panel and is inside.
    ASSERT_EQ(move(h, 0x10, 0x40, 0), BL_OK);
    r = w.One();
    EXPECT_EQ(r.remaining, 40u);
    EXPECT_EQ(r.statusWord & 0x1000u, 0x1000u);

    // A call that changes nothing publishes nothing: a value taken away
    // stays away until the state changes again.
    ASSERT_TRUE(brelo::reg::DeleteValue(ps::PrinterDriverDataKey(u"Desk"), u"PrinterStatus"));
    std::uint64_t word = 0;
    EXPECT_EQ(status(h, 0x40, &word), BL_OK);
    std::vector<std::uint8_t> block;
    EXPECT_FALSE(brelo::reg::GetBinary(ps::PrinterDriverDataKey(u"Desk"), u"PrinterStatus", block));

    // The failed chip encoding leaves its message for the watcher, once.
    ASSERT_EQ(move(h, 0x40, 0x60, 0), BL_OK);
    ASSERT_EQ(position(h, 0x60, 2), BL_OK);
    std::uint8_t atr[64] = {};
    std::int32_t length = sizeof(atr);
    EXPECT_EQ(power(h, 0x60, &length, atr), BL_F_ENCODING);
    r = w.One();
    EXPECT_TRUE(w.pending);
    EXPECT_EQ(w.text, u"Contact chip encoding failed");
    EXPECT_EQ(r.errorWord, 0u);
    w.pending = false;
    w.text.clear();
    EXPECT_EQ(status(h, 0x40, &word), BL_OK);
    w.One();
    EXPECT_FALSE(w.pending);

    // The scheduled jam shows as the card-out error and needs attention.
    EXPECT_EQ(move(h, 0x60, 0x70, 0), BL_F_CARDMOVE);
    r = w.One();
    EXPECT_EQ(r.errorWord & 0x4u, 0x4u);
    EXPECT_EQ(r.needsAttention, 1);
    EXPECT_EQ(close(h), BL_OK);

    // The device without a queue publishes nothing.
    EXPECT_FALSE(brelo::reg::KeyExists(ps::PrinterDriverDataKey(u"Other")));
    brelo::vprinter::VirtualPrinter::Instance().Configure(sp.root() + "/none.ini");
}

}  // namespace
}  // namespace sentrel
