// Printer lookup on the driver stand-in's spooler and the virtual printer's
// device lists: scores and ties, name completion, product ids to model
// codes, list merging, module counts and the set-up handles.
#include <gtest/gtest.h>

#include <cstring>

#include "document/PrinterLookup.h"
#include "driver/PrintSystem.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "core/Globals.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using brelo::testing::ScopedBreloRoot;
using namespace PrtUtils;

// Sixteen characters are enough for any 32-bit value: two for "0x", at most eight digits and the
// terminator.
std::string Hex(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

class LookupTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, so the tests can take both libraries as loaded.
    // TearDown runs in either case.
    void SetUp() override {
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
    }
    // The spooler set-up and the two commanders live outside the fixture and would reach the next
    // test. Pointing the spooler at none.ini, which no test here writes, drops this test's queues
    // while the folder still exists.
    void TearDown() override {
        g_BreloCommander.Unload();
        g_BreloComm2Commander.Unload();
        brelo::printsys::Configure(root.path() + "/none.ini");
    }
    void Write(const std::string& ini) {
        brelo::WriteFileAtomic(root.path() + "/printers.ini", ini);
        brelo::printsys::Configure();
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
    }
    ScopedBreloRoot root;
};

// Sections are numbered from 1 and must agree with the Count the caller writes. Further settings
// come in `more`, parted by line breaks.
std::string Queue(int k, const std::string& name, const std::string& more) {
    return "[Queue" + std::to_string(k) + "]\nName=" + name + "\n" + more + "\n";
}

// Ties go to the queue enumerated first, so the cases that expect the second queue prove a real
// difference in rank. Those that expect the first card printer show a tie or a rule that gives the
// second no lead.
TEST_F(LookupTest, DefaultCardPrinterByScoreFirstOfTheBestWins) {
    struct Case {
        const char* what;
        std::string queues;
        int count;
        const char* name;
        const char* port;
    };
    const Case cases[] = {
        {"foreign drivers are no candidates",
         Queue(1, "Office", "Type=0\nAttributes=4") + Queue(2, "Card A", "Type=5\nAttributes=0x80"), 2, "Card A",
         "USB001"},
        {"equal scores: the first enumerated",
         Queue(1, "Card A", "Type=5\nPort=USB001") + Queue(2, "Card B", "Type=6\nPort=USB002"), 2, "Card A",
         "USB001"},
        {"a local printer beats a connection of equal score",
         Queue(1, "Net C", "Type=5\nConnection=1\nAttributes=0x80") + Queue(2, "Card A", "Type=5\nPort=\\\\srv\\a"),
         2, "Card A", "\\\\srv\\a"},
        {"attribute word exactly 4 gets +2",
         Queue(1, "Card A", "Type=5") + Queue(2, "Card B", "Type=5\nAttributes=4\nPort=USB009"), 2, "Card B",
         "USB009"},
        {"4 plus other bits gets no default bonus",
         Queue(1, "Card A", "Type=5\nPort=\\\\s\\a") + Queue(2, "Card B", "Type=5\nAttributes=0x404"), 2, "Card A",
         "\\\\s\\a"},
        {"a shared port scores like a connection",
         Queue(1, "Card A", "Type=5\nAttributes=0x80") + Queue(2, "Card B", "Type=5\nAttributes=0x80\nPort=\\\\s\\b"),
         2, "Card B", "\\\\s\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("[Spooler]\nCount=" + std::to_string(c.count) + "\n" + c.queues);
        // The name starts with old text, so a lookup that succeeds without writing its output is
        // caught too.
        std::u16string name = u"old", port;
        ASSERT_TRUE(FindDefaultCardPrinter(&name, &port));
        EXPECT_EQ(brelo::U16ToUtf8(name), c.name);
        EXPECT_EQ(brelo::U16ToUtf8(port), c.port);
    }
    // With only a foreign driver left the lookup fails and also clears the name, so a caller can't
    // go on with the old one. ResolvePrinterFullName differs: it leaves the name alone on failure.
    Write("[Spooler]\nCount=1\n" + Queue(1, "Office", "Type=0"));
    std::u16string name = u"old", port;
    EXPECT_FALSE(FindDefaultCardPrinter(&name, &port));
    EXPECT_TRUE(name.empty());
}

TEST_F(LookupTest, NamesPortsAndAttributes) {
    Write("[Spooler]\nCount=4\n" + Queue(1, "BRELO-P 2", "Type=6\nPort=USB002") +
          Queue(2, "BRELO-PX", "Type=6\nPort=USB003") + Queue(3, "Lab", "Type=5\nPort=IP_10.0.0.7") +
          Queue(4, "Direct", "Type=5\nPort=10.0.0.8\nAttributes=0x80"));
    // Both BRELO-P 2 (9 characters) and BRELO-PX (8) begin with this text when case is ignored.
    // The shorter one wins although it is listed second.
    std::u16string name = u"brelo-p", port;
    ASSERT_TRUE(ResolvePrinterFullName(name, &port));
    EXPECT_EQ(name, u"BRELO-PX");  // the shorter name
    EXPECT_EQ(port, u"USB003");
    name = u"Nothing";
    EXPECT_FALSE(ResolvePrinterFullName(name, &port));
    EXPECT_EQ(name, u"Nothing");

    // Unlike the completion above, this lookup wants the exact name, case included: "Lab" is
    // found, "lab" is not.
    name = u"Lab";
    ASSERT_TRUE(FindPrinterByName(name, &port));
    EXPECT_EQ(port, u"IP_10.0.0.7");
    name = u"lab";
    EXPECT_FALSE(FindPrinterByName(name, &port));

    // The caller passes the bare address and the match allows for the IP_ prefix on the queue's
    // port. Passing the prefix as well therefore fails.
    EXPECT_TRUE(MatchPrinterIpPort(u"Lab", u"10.0.0.7"));
    EXPECT_FALSE(MatchPrinterIpPort(u"Lab", u"IP_10.0.0.7"));
    EXPECT_FALSE(MatchPrinterIpPort(u"Direct", u"10.0.0.8"));  // a direct queue fails the attribute test
    EXPECT_FALSE(MatchPrinterIpPort(u"Missing", u"10.0.0.7"));
    EXPECT_FALSE(MatchPrinterIpPort(u"Lab", u""));
    EXPECT_TRUE(TestPrinterAttributes(u"Lab"));
    EXPECT_FALSE(TestPrinterAttributes(u"Direct"));
    EXPECT_FALSE(TestPrinterAttributes(u"Missing"));
}

TEST_F(LookupTest, PrinterDeviceHandlesAndTheirLimits) {
    const std::string n32(32, 'A'), n33(33, 'A');
    // The two names stand on either side of the length limit: 32 characters pass, 33 are refused
    // although that queue exists.
    Write("[Spooler]\nCount=2\n" + Queue(1, n32, "Type=5\nPort=USB004\nDriver=Drv") + Queue(2, n33, "Type=5"));
    DevNamesHandle names;
    DevModeHandle dm;
    ASSERT_TRUE(GetPrinterDevice(brelo::Utf8ToU16(n32), &names, &dm, u""));
    // Called without buffers and with mode 0, DocumentProperties returns the number of bytes
    // needed, so the expected size isn't written down here.
    const int expectDm = brelo::printsys::DocumentProperties(brelo::Utf8ToU16(n32).c_str(), nullptr, nullptr, 0);
    EXPECT_EQ(static_cast<int>(dm.bytes.size()), expectDm);
    // Counted in 16-bit units: 4 for the header, 3 for "Drv", 32 for the name, 6 for "USB004" and
    // 3 terminators, which makes 48 units or 96 bytes.
    ASSERT_EQ(names.bytes.size(), 2u * (4 + 3 + 32 + 6 + 3));
    // Reads one 16-bit unit, low byte first, from the byte buffer.
    auto u16 = [&](std::size_t unit) { return names.bytes[unit * 2] | (names.bytes[unit * 2 + 1] << 8); };
    // The header holds offsets in units, not bytes. The driver starts at 4, right after the
    // header; "Drv" and its terminator put the device at 8; 32 characters and a terminator put the
    // port at 41, whose own terminator is unit 47.
    EXPECT_EQ(u16(0), 4);
    EXPECT_EQ(u16(1), 8);
    EXPECT_EQ(u16(2), 41);
    EXPECT_EQ(u16(3), 0);
    EXPECT_EQ(u16(4), 'D');
    EXPECT_EQ(u16(41), 'U');
    EXPECT_EQ(u16(47), 0);

    EXPECT_FALSE(GetPrinterDevice(brelo::Utf8ToU16(n32), &names, &dm, u"USB005"));  // silent port mismatch
    EXPECT_FALSE(GetPrinterDevice(brelo::Utf8ToU16(n32), nullptr, &dm, u""));
    brelo::testing::ScriptedDialogs dialogs;
    // Answers are queued before the call that opens the box, each tied to the bracketed printer
    // name. The counts at the end show that the long name and the missing queue raised one box
    // each.
    dialogs.AnswerMessageBox(1, u"[" + brelo::Utf8ToU16(n33) + u"]");
    EXPECT_FALSE(GetPrinterDevice(brelo::Utf8ToU16(n33), &names, &dm, u""));
    dialogs.AnswerMessageBox(1, u"[Gone]");
    EXPECT_FALSE(GetPrinterDevice(u"Gone", &names, &dm, u""));
    ASSERT_EQ(dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

TEST_F(LookupTest, ProductIdsGiveModelCodes) {
    struct Case {
        int productId;
        const char* device;
        int model;
    };
    // The id picks the family and must lie in its range: 0x031F still gives 2, 0x0320 gives 0
    // despite the BRELO-K name. For the 0x1200 ids the word "Laser", in that exact case, turns 6
    // into 7; "PX" alone doesn't.
    const Case cases[] = {
        {0x0100, "BRELO-J USB", 1}, {0x0305, "BRELO-K USB", 2}, {0x031F, "BRELO-K USB", 2},
        {0x0200, "BRELO-L USB", 3}, {0x02E0, "BRELO-M USB", 4}, {0x02FA, "BRELO-M USB", 4},
        {0x0500, "BRELO-N USB", 5}, {0x1200, "BRELO-P USB", 6}, {0x1203, "BRELO-P laser", 6},
        {0x1200, "BRELO-P Laser", 7}, {0x1200, "BRELO-PX USB", 6}, {0x0800, "BRELO-T USB", 8},
        {0x0320, "BRELO-K USB", 0}, {0x02D0, "BRELO-M USB", 0}, {0, "BRELO-N USB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.productId) + " " + c.device);
        EXPECT_EQ(ModelFromProductId(c.productId, brelo::Utf8ToU16(c.device)), c.model);
    }
    // Through the libraries: the BRELO-P names through BreloCommP, the others
    // through BreloComm2; an unknown id leaves the outputs alone.
    Write("[Printers]\nCount=4\n"
          "[Printer1]\nLibrary=2\nName=K1\nDeviceName=BRELO-K USB 1\nProductId=0x0301\nMode=2\n"
          "[Printer2]\nLibrary=P\nName=PX\nDeviceName=BRELO-PX Laser 1\nProductId=0x1201\nMode=1\n"
          "[Printer3]\nLibrary=2\nName=Odd\nDeviceName=Odd USB\nProductId=0x7770\n"
          "[Printer4]\nLibrary=2\nName=T1\nDeviceName=BRELO-T USB 1\nProductId=0x0800\nMode=2\n");
    // The first element receives the model code, the second the printer's Mode setting. The -5 is
    // no valid result, so an untouched output can be told from a written one.
    std::int32_t out[2] = {-5, -5};
    ASSERT_TRUE(GetPrinterModel(u"BRELO-K USB 1", out));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 2);
    ASSERT_TRUE(GetPrinterModel(u"BRELO-PX Laser 1", out));
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 1);
    // The lookups above have written both elements, so they are set back before the failing calls.
    out[0] = out[1] = -5;
    EXPECT_FALSE(GetPrinterModel(u"Odd USB", out));
    EXPECT_FALSE(GetPrinterModel(u"BRELO-P not listed", out));
    EXPECT_EQ(out[0], -5);
    EXPECT_EQ(out[1], -5);
    // This one goes by the Name entry, not the DeviceName, and is case-sensitive.
    ASSERT_TRUE(FindPrinterModel(u"T1", out));  // third in BreloComm2's list
    EXPECT_EQ(out[0], 8);
    EXPECT_FALSE(FindPrinterModel(u"t1", out));
}

// Names are the prefix and a running number, such as A0, A1, A2. The copy brings no terminator;
// the zeroed list supplies it.
BreloDeviceList MakeList(int n, const char* prefix) {
    BreloDeviceList l;
    std::memset(&l, 0, sizeof l);
    l.count = n;
    for (int i = 0; i < n; ++i) {
        const std::u16string s = brelo::Utf8ToU16(std::string(prefix) + std::to_string(i));
        std::copy(s.begin(), s.end(), l.entries[i].deviceName);
    }
    return l;
}

std::u16string DevName(const BreloDeviceList& l, int i) { return l.entries[i].deviceName; }

// The third argument's entries come first in the result, then those of the second argument that
// aren't among them. `out` is reused on purpose: a merge must replace the earlier count and not
// add to it.
TEST(MergeLists, SecondFirstThenNewEntriesOfTheFirst) {
    BreloDeviceList out;
    const BreloDeviceList empty = MakeList(0, "");
    const BreloDeviceList a = MakeList(3, "A");
    MergeDeviceLists(out, a, empty);
    EXPECT_EQ(out.count, 3);
    EXPECT_EQ(DevName(out, 2), u"A2");
    MergeDeviceLists(out, empty, a);
    EXPECT_EQ(out.count, 3);
    MergeDeviceLists(out, empty, empty);
    EXPECT_EQ(out.count, 0);

    // Forty entries meet room for 32: P0 to P19 fill places 0 to 19, C0 to C11 fill 20 to 31, and
    // C12 to C19 are left out.
    MergeDeviceLists(out, MakeList(20, "C"), MakeList(20, "P"));
    ASSERT_EQ(out.count, 32);
    EXPECT_EQ(DevName(out, 0), u"P0");
    EXPECT_EQ(DevName(out, 20), u"C0");
    EXPECT_EQ(DevName(out, 31), u"C11");

    // Shared names are dropped; repeats inside the first list stay.
    BreloDeviceList first = MakeList(3, "X");
    std::u16string dup = u"X0";
    std::copy(dup.begin(), dup.end(), first.entries[2].deviceName);
    first.entries[2].deviceName[2] = 0;
    BreloDeviceList second = MakeList(2, "X");
    std::u16string other = u"Y";
    // "Y" is shorter than the "X0" it replaces; without clearing the entry first, it would read
    // "Y0".
    std::fill(std::begin(second.entries[0].deviceName), std::end(second.entries[0].deviceName), 0);
    std::copy(other.begin(), other.end(), second.entries[0].deviceName);
    // X1 is dropped because the second list has it. Both X0 entries stay, since names are compared
    // with the second list only and not with what was just added, giving Y, X1, X0, X0.
    MergeDeviceLists(out, first, second);  // second: Y, X1; first: X0, X1, X0
    ASSERT_EQ(out.count, 4);
    EXPECT_EQ(DevName(out, 2), u"X0");
    EXPECT_EQ(DevName(out, 3), u"X0");
}

TEST_F(LookupTest, ConnectedModulesOfTheChosenDevice) {
    Write("[Printers]\nCount=3\n"
          "[Printer1]\nLibrary=P\nName=Single\nId=S01\nDeviceName=BRELO-P USB 1\nProductId=0x1200\n"
          "Modules=0x10,0x40,0x60,0x70\n"
          "[Printer2]\nLibrary=P\nName=Dual\nId=D02\nDeviceName=BRELO-P USB 2\nProductId=0x1200\n"
          "Modules=0x10,0x40,0x41,0x70\n"
          "[Printer3]\nLibrary=P\nName=Net\nId=N03\nDeviceName=BRELO-P NET 3\nProductId=0x1200\nNetwork=1\n"
          "Modules=0x40,0x42\n");
    struct Case {
        const char* filter;
        bool ok;
        int dual;
    };
    // The device is chosen by the text after the first underscore, up to the next one, compared
    // with its Id: "X_N03_more" finds N03. Two modules in the 0x40 range give 1, while S01 with
    // 0x40 and 0x60 gives 0.
    const Case cases[] = {
        {"", true, 0}, {"X_D02", true, 1}, {"X_N03_more", true, 1}, {"X_S01", true, 0},
        {"X_none", false, -1}, {"nofield", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // The start value doubles as the expected one for the failing filters, which must leave
        // the output untouched.
        std::int32_t dual = -1;
        EXPECT_EQ(CheckConnectedModules(&dual, brelo::Utf8ToU16(c.filter)), c.ok);
        EXPECT_EQ(dual, c.dual);
        EXPECT_FALSE(g_BreloCommander.IsOpened());  // closed on every way out
    }
}

// Plain text checks that need neither libraries nor printers, hence no fixture. The BRELO-P test
// finds its text anywhere in the name but minds the case.
TEST(PrinterNames, TextTests) {
    EXPECT_TRUE(IsBreloPPrinterName(u"Vantro BRELO-PX"));
    EXPECT_FALSE(IsBreloPPrinterName(u"brelo-p"));
    EXPECT_TRUE(IsHighDpiPrinterName(u"Each"));
    EXPECT_FALSE(IsHighDpiPrinterName(u"BRELO-N"));
    EXPECT_EQ(ModelNameText(7), u"BRELO-PX");
    EXPECT_EQ(ModelNameText(0), u"");
    EXPECT_EQ(ModelNameText(9), u"");
}

}  // namespace
