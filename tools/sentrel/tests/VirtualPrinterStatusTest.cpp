// The watcher's status read on what the virtual printer publishes by
// itself: a device with a queue, driven through BreloCommP, shows its
// ribbon count, its card, an encoding failure and a scheduled jam.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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
using Move2Fn = std::int32_t (*)(BHANDLE, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::int32_t);
using EjectFn = std::int32_t (*)(BHANDLE, std::uint8_t, std::int32_t);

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
    // The record of one queue; an empty record when it was not read.
    PrinterStatusRecord Of(const std::u16string& queue) {
        PrinterStatusTable t;
        r.ReadPrinterStatus(t);
        for (std::uint32_t i = 0; i < t.count; ++i)
            if (t.records[i].printerName == queue) return t.records[i];
        return {};
    }
};

// The balloon's three lines of a record, as one text.
std::string Balloon(const PrinterStatusRecord& r) {
    return brelo::U16ToUtf8(r.line1 + u"|" + r.line2 + u"|" + r.line3);
}

TEST(SentrelVirtualPrinter, FirstStartPrintersShowReadyRibbonOutAndJam) {
    // The configuration a new user's first start writes, as run.sh runs it.
    brelo::testing::ScopedBreloRoot root;
    brelo::testing::TempDir home;
    const std::string command = "HOME='" + home.path() + "' '" + brelo::testing::SourceDir() +
                                "/scripts/first-start.sh' '" + brelo::testing::DemoDir() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    brelo::SetSleepScale(0);
    ps::Configure();
    brelo::vprinter::VirtualPrinter::Instance().Configure();

    // Both queues name their family driver: each printer is read, ready,
    // with the ribbon counter of a full ribbon.
    Watcher w;
    PrinterStatusTable t;
    w.r.ReadPrinterStatus(t);
    ASSERT_EQ(t.count, 2u);
    for (std::uint32_t i = 0; i < t.count; ++i) {
        SCOPED_TRACE(brelo::U16ToUtf8(t.records[i].printerName));
        EXPECT_EQ(t.records[i].line2, u"  System Ready  ");
        EXPECT_EQ(t.records[i].needsAttention, 0);
        EXPECT_EQ(t.records[i].capacity, 250u);
        EXPECT_EQ(t.records[i].remaining, 250u);
    }
    EXPECT_EQ(Balloon(w.Of(u"BRELO-P Virtual")), "    BRELO-P     |  System Ready  |");

    brelo::DynLib lib;
    ASSERT_TRUE(lib.Open(brelo::testing::BinDir() + "/BreloCommP.so")) << lib.LastError();
    const auto open = lib.Function<OpenFn>("BreloPDCL_OpenDevice");
    const auto close = lib.Function<CloseFn>("BreloPDCL_CloseDevice");
    const auto move = lib.Function<Move2Fn>("BreloP_CardMove2");
    ASSERT_TRUE(open && close && move);
    BHANDLE h = 0;
    ASSERT_EQ(open(&h, u"BRELO-P Virtual USB", 1, 2), BL_OK);
    auto& vp = brelo::vprinter::VirtualPrinter::Instance();

    // The ribbon runs out: a card from the hopper and one put in from the
    // left side both meet the empty ribbon.
    vp.Call("test", 0, "", [](brelo::vprinter::Model& m) {
        for (auto& d : m.devices) d->ribbonLeft = 0;
        return 0;
    });
    EXPECT_EQ(move(h, 0xFF, 0, 0x40, 0, 0), BL_F_EMPTYRIBBON);
    PrinterStatusRecord r = w.Of(u"BRELO-P Virtual");
    EXPECT_EQ(Balloon(r), " Check Please.. |Ribbon Not Found|Check ribbon");
    EXPECT_EQ(r.needsAttention, 1);
    EXPECT_EQ(move(h, 0x40, 0, 0xFF, 0, 0), BL_OK);  // the card taken out again
    EXPECT_EQ(move(h, 0x10, 0, 0x40, 0, 0), BL_F_EMPTYRIBBON);
    EXPECT_EQ(close(h), BL_OK);

    // Started afresh: a card stuck on its way to the print position (the
    // feed from the hopper passes) is a jam, not a print.
    vp.Configure();
    ASSERT_EQ(open(&h, u"BRELO-P Virtual USB", 1, 2), BL_OK);
    ASSERT_TRUE(vp.ScheduleFault("BRELO-P Virtual USB", brelo::vprinter::Fault::CardJam, 1));
    EXPECT_EQ(move(h, 0x10, 0, 0x40, 0, 0), BL_F_CARDMOVE);
    r = w.Of(u"BRELO-P Virtual");
    EXPECT_EQ(r.statusWord & 0x1000u, 0u);
    EXPECT_EQ(Balloon(r), "Print Error 01+ |<Retry   Cancel>|Card transport to print position");
    EXPECT_EQ(r.needsAttention, 1);
    EXPECT_EQ(close(h), BL_OK);
    brelo::SetSleepScale(1);
    vp.Configure(root.path() + "/none.ini");
    ps::Configure(root.path() + "/none.ini");
}

// A ribbon that is not counted is published as a printer without a ribbon
// counter reports it: the watcher shows the printer ready.
TEST(SentrelVirtualPrinter, AnUncountedRibbonIsNotAnEmptyOne) {
    Spooler sp({{"Desk", "Vantro BRELO-P Card Printer"}});
    const std::string ini = QueueIni({{"Desk", "Vantro BRELO-P Card Printer"}}) +
                            "[Printers]\nCount=1\n[Printer1]\nName=Desk\nId=SN9\nModules=0x10,0x40,0x70\nQueue=Desk\n";
    std::ofstream(sp.root() + "/printers.ini") << ini;
    ps::Configure();
    brelo::vprinter::VirtualPrinter::Instance().Configure();
    Watcher w;
    const PrinterStatusRecord r = w.One();
    EXPECT_EQ(r.capacity, 0u);
    EXPECT_EQ(r.remaining, 0xFFFFu);
    EXPECT_EQ(r.line2, u"  System Ready  ");
    EXPECT_EQ(r.needsAttention, 0);
    brelo::vprinter::VirtualPrinter::Instance().Configure(sp.root() + "/none.ini");
}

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
