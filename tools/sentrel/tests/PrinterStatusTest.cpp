// The status read and the panel texts, on values published through the
// driver stand-in.
#include <gtest/gtest.h>

#include "PrinterStatus.h"
#include "SentrelFixture.h"
#include "driver/PrinterData.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace sentrel {
namespace {

using namespace sentrel::test;
namespace ps = brelo::printsys;

constexpr char kN[] = "Vantro BRELO-N Card Printer";
constexpr char kT[] = "Vantro BRELO-T Card Printer";
constexpr char kP[] = "Vantro BRELO-P Card Printer";
constexpr char kM[] = "Vantro BRELO-M Card Printer";

// One status reader with the state it points to. The reader keeps pointers to the sibling members,
// so a copied Reader would still write to the original's state. Alarm, mode and pending text live
// here and carry over from one Read() to the next, while the table is new for each read.
struct Reader {
    DisplayMode mode;
    RibbonAlarmState alarm;
    bool pending = false;
    std::u16string text;
    StatusReader r{&mode, &alarm, &pending, &text};
    PrinterStatusTable Read() {
        PrinterStatusTable t;
        r.ReadPrinterStatus(t);
        return t;
    }
    // Reads once and returns the first record, for tests with a single queue. The count is checked
    // with EXPECT because ASSERT cannot be used in a function that returns a value, so after a
    // wrong count the caller still goes on with records[0].
    PrinterStatusRecord One() {
        PrinterStatusTable t = Read();
        EXPECT_EQ(t.count, 1u);
        return t.records[0];
    }
};

std::string U8(const std::u16string& s) { return brelo::U16ToUtf8(s); }

// One set of published words and the panel it must give. The status and error words are 64 bits
// wide so that the kind 3 and kind 4 tables can share the type; kind 3 narrows them when
// publishing.
struct RuleCase {
    const char* what;
    std::uint64_t s, e;
    std::uint16_t remaining;
    const char* line1;  // "*" stands for the panel name
    const char* line2;
    const char* line3;
    int attention;
};

// Compares whole display lines, padding included, so a text with the right words but shifted by
// one space fails. Only the texts and the attention flag come from the case here; its status and
// error words serve the caller.
void CheckLines(const PrinterStatusRecord& r, const RuleCase& c, const std::u16string& name) {
    const std::string l1 = std::string(c.line1) == "*" ? U8(name) : c.line1;
    EXPECT_EQ(U8(r.line1), l1) << c.what;
    EXPECT_EQ(U8(r.line2), c.line2) << c.what;
    EXPECT_EQ(U8(r.line3), c.line3) << c.what;
    EXPECT_EQ(r.needsAttention, c.attention) << c.what;
}

// Pins which message wins when several bits are set, as well as the texts themselves.
TEST(SentrelStatus, Kind3Rules) {
    Spooler sp({{"BRELO-N office", kN}});
    // The number in an error text is the position of the error bit: 0x8 is bit 3 and gives 03,
    // 0x1000 is bit 12 and gives 12. Bit 14 (0x4000) counts as no error here, so it leaves both
    // the initializing and the ready text in place. The missing TPH outranks the bit 0 error set
    // with it, and printing (0x200) outranks the cover bit 0x20000 and the board test bit
    // 0x80000000.
    const RuleCase cases[] = {
        {"tph", 0x400, 0x800000 | 0x1, 100, " Check Please.. ", " TPH Not Found  ", "", 1},
        {"init error", 0x400, 0x8, 100, " INIT Error 03+ ", " <Retry  Retry> ",
         "Card transport to magnetic encoding position", 1},
        {"init, unmasked error", 0x400, 0x4000, 100, "[1.2.3][00|00]", "  Initializing  ", "", 1},
        {"ribbon not found", 0, 0x400000, 100, " Check Please.. ", "Ribbon Not Found", "Check ribbon", 1},
        {"ribbon zero", 0, 0, 0, " Check Please.. ", "  Ribbon Zero   ", "Check ribbon", 1},
        {"printing first of several", 0x200 | 0x20000 | 0x80000000u, 0, 100, "*", "   Printing!    ", "", 1},
        {"board test", 0x80000000u, 0, 100, "Board Test Mode ", "      Wait      ", "", 1},
        {"top cover", 0x20000, 0, 100, " Top Cover Open ", "<-Card Moving ->", "Please close top cover", 1},
        {"ready", 0, 0x4000, 100, "*", "  System Ready  ", "", 0},
        {"print error", 0, 0x1000, 100, "Print Error 12+ ", "<Retry   Cancel>", "Card rotate to back side", 1},
    };
    for (const RuleCase& c : cases) {
        Publish("BRELO-N office", "N1", "1.2.3", Kind3Block(static_cast<std::uint32_t>(c.s),
                                                             static_cast<std::uint32_t>(c.e), 500, c.remaining));
        // A new Reader for each case keeps alarm or mode state of an earlier case out of the
        // result.
        Reader rd;
        const PrinterStatusRecord r = rd.One();
        EXPECT_EQ(r.modelKind, 3);
        CheckLines(r, c, u"   BRELO-N S    ");
    }
}

// The same rules on 64-bit words, where several conditions sit above bit 31 and would be lost if a
// word were cut to 32 bits.
TEST(SentrelStatus, Kind4Rules) {
    Spooler sp({{"My BRELO-T", kT}});
    const std::uint64_t single = 1ull << 28;  // not dual: the S form of the name
    // Bit 40 marks an initialization error but lies outside the bits that have a number, so the
    // text shows 32, the value for "no number". An error in the low word keeps its position: 0x2
    // is bit 1 and gives 01.
    const RuleCase cases[] = {
        {"tph", single | 1, 1ull << 36, 100, " Check Please.. ", " TPH Not Found  ", "", 1},
        {"init error above 32 bits", single | 1, 1ull << 40, 100, " INIT Error 32+ ", " <Retry  Retry> ", "", 1},
        {"init", single | 1, 0, 100, "[2.0.1][00|00]", "  Initializing  ", "", 1},
        {"ribbon not found", single, 1ull << 32, 100, " Check Please.. ", "Ribbon Not Found", "Check ribbon", 1},
        {"ribbon zero", single, 0, 0, " Check Please.. ", "  Ribbon Zero   ", "Check ribbon", 1},
        {"printing", single | 0x100 | (1ull << 61), 0, 100, "*", "   Printing!    ", "", 1},
        {"board test", single | (1ull << 61), 0, 100, "Board Test Mode ", "      Wait      ", "", 1},
        {"top cover", single | (1ull << 51), 0, 100, " Top Cover Open ", "<-Card Moving ->", "Please close top cover", 1},
        {"ready", single, 0, 100, "*", "  System Ready  ", "", 0},
        {"print error", single, 0x2, 100, "Print Error 01+ ", "<Retry   Cancel>", "Card transport to print position", 1},
    };
    for (const RuleCase& c : cases) {
        Publish("My BRELO-T", "T1", "2.0.1", Kind4Block(c.s, c.e, 500, c.remaining));
        Reader rd;
        const PrinterStatusRecord r = rd.One();
        EXPECT_EQ(r.modelKind, 4);
        CheckLines(r, c, u"    BRELO-TS    ");
    }
}

// A case for kinds 1 and 0, whose result also depends on the printer type, the lock type and two
// laminator words. Leaving both laminator words at 0 means a printer without a laminator.
struct Kind1Case {
    const char* what;
    std::uint32_t s, e;
    std::uint16_t remaining;
    std::uint32_t printerType, lockType;
    std::uint32_t lam0, lam1;
    const char* line1;
    const char* line2;
    const char* line3;
    int attention;
};

// Runs a table against one queue whose name says nothing about the model. The callers' serials
// differ only in their first character, and that alone makes the reader report kind 1 for "1A2B"
// and kind 0 for "3A2B".
void RunKind1(const char* serial, const std::vector<Kind1Case>& cases, int kind) {
    Spooler sp({{"Desk printer", kP}});
    for (const Kind1Case& c : cases) {
        // A laminator needs both the status bit 0x400000 and its own published value, so the two
        // are set together. The firmware matters too: 1.00.61 is just new enough for the laminator
        // to be recognized.
        const bool lam = c.lam0 != 0 || c.lam1 != 0;
        // Firmware 1.00.61 (the driver's version text has one character more).
        Publish("Desk printer", serial, "1.00.61x", Kind1Block(c.s | (lam ? 0x400000u : 0u), c.e, 10, c.remaining),
                c.printerType, c.lockType, lam ? LaminatorValue(c.lam0, c.lam1) : std::vector<std::uint8_t>{});
        Reader rd;
        const PrinterStatusRecord r = rd.One();
        EXPECT_EQ(r.modelKind, kind);
        EXPECT_EQ(r.laminator, lam) << c.what;
        const RuleCase rc{c.what, c.s, c.e, c.remaining, c.line1, c.line2, c.line3, c.attention};
        // The panel name gains an L when a laminator is found, so cases marked "*" would also
        // catch a wrong laminator decision.
        CheckLines(r, rc, lam ? u"    BRELO-PL    " : u"    BRELO-P     ");
    }
}

TEST(SentrelStatus, Kind1Rules) {
    // Several cases share an error bit and differ in one other input. Error 0x100000 asks to
    // remove the ribbon when the type has bit 3 and reports a missing ribbon otherwise; 0x10000000
    // asks to verify the PC for lock type 1 and to unlock for 0. Unlike kind 3, bit 14 alone is an
    // error here, shown without a number; with 0x4 beside it the number is 02. The cleaning
    // request gives way to the printing text when the type has bit 14.
    RunKind1("1A2B", {
        {"tph", 0x20000000, 0x40000 | 1, 50, 0, 0, 0, 0, " Check Please.. ", " TPH Not Found  ", "", 1},
        {"init error", 0x20000000, 0x1, 50, 0, 0, 0, 0, " INIT Error 00+ ", " <Retry  Retry> ", "Card in from hopper", 1},
        {"init", 0x20000000, 0, 50, 0, 0, 0, 0, "[1.00.61][00|00]", " Initialize...  ", "", 1},
        {"lami cover", 0, 0, 50, 0, 0, 0x8000, 0x10000, "Lami. Cover Open ", "  Please Close  ",
         "Please close laminator cover", 1},
        {"lami film zero", 0, 0, 50, 0, 0, 0x1, 0x10000, "Lami. Film Zero ", "Plz Error Clear ",
         "Please replace to new film", 1},
        {"remove ribbon", 0, 0x100000, 50, 0x8, 0, 0, 0, " Check Please.. ", " Remove Ribbon  ", "Remove ribbon", 1},
        {"ribbon not found", 0, 0x100000, 50, 0, 0, 0, 0, " Check Please.. ", "Ribbon Not Found", "Check ribbon", 1},
        {"verify pc", 0, 0x10000000, 50, 0, 1, 0, 0, "*", " Verify your PC ", "Authentication failed", 1},
        {"locked", 0, 0x10000000, 50, 0, 0, 0, 0, "*", "Unlock Please.. ", "BRELO is locked", 1},
        {"ribbon zero", 0, 0, 0, 0, 0, 0, 0, " Check Please.. ", "  Ribbon Zero   ", "Check ribbon", 1},
        {"count low", 0, 0, 9, 0, 0, 0, 0, " Check Please.. ", "Ribbon Count Low", "Remained ribbon count is low", 1},
        {"clean", 0x80000 | 0x1000, 0, 50, 0, 0, 0, 0, "Do printer clean", "  System Ready  ", "", 1},
        {"clean not for type bit 14", 0x80000 | 0x1000, 0, 50, 0x4000, 0, 0, 0, "*", "   Printing!    ", "", 1},
        {"board test", 0x80000000u, 0, 50, 0, 0, 0, 0, "Board Test Mode ", "      Wait      ", "", 1},
        {"top cover", 0x10000000, 0, 50, 0, 0, 0, 0, " Top Cover Open ", "<-Card Moving ->", "Please close top cover", 1},
        {"ready", 0, 0, 50, 0, 0, 0, 0, "*", "  System Ready  ", "", 0},
        {"bit 14 alone", 0, 0x4000, 50, 0, 0, 0, 0, "  Print Error!  ", "<-Any Key Push->", "", 1},
        {"print error", 0, 0x4 | 0x4000, 50, 0, 0, 0, 0, "Print Error 02+ ", "<Retry   Cancel>", "Card out to stacker", 1},
    }, 1);
}

// Cases where kind 0 words its second line differently or picks another message, plus the
// unchanged ready text. Error 0x4 is a card out error here, not the numbered error 02 of kind 1,
// and the board test still outranks it.
TEST(SentrelStatus, Kind0Differences) {
    RunKind1("3A2B", {
        {"init error", 0x20000000, 0x1, 50, 0, 0, 0, 0, " INIT Error 00+ ", "    < Retry >     ", "Card in from hopper", 1},
        {"card out", 0, 0x4, 50, 0, 0, 0, 0, " Card Out Error ", "   < Cancel >   ", "", 1},
        {"board test before card out", 0x80000000u, 0x4, 50, 0, 0, 0, 0, "Board Test Mode ", "      Wait      ", "", 1},
        {"top cover", 0x10000000, 0, 50, 0, 0, 0, 0, " Top Cover Open ", "    < Eject >   ", "Please close top cover", 1},
        {"ready", 0, 0, 50, 0, 0, 0, 0, "*", "  System Ready  ", "", 0},
        {"bit 14 alone", 0, 0x4000, 50, 0, 0, 0, 0, "  Print Error!  ", "   < Cancel >   ", "", 1},
        {"print error", 0, 0x8, 50, 0, 0, 0, 0, "Print Error 03+ ", "   < Cancel >   ",
         "Card transport to magnetic encoding position", 1},
    }, 0);
}

// Exercises the second laminator word with the first at 0. The film conditions come before the
// numbered errors; after that the lowest set bit gives the number, so 0x10 | 0x40 is error 4 and
// not 6.
TEST(SentrelStatus, LaminatorTable) {
    struct Lam {
        std::uint32_t l;
        const char* line1;
        const char* line3;
    } cases[] = {
        {0x10000 | 0x1, "Lami. Film Zero ", "Please replace to new film"},
        {0x80000000u | 0x1, "Lami. Film Empty", "Please input new film"},
        {0x1 | 0x10, " Lami. Error 0  ", ""},
        {0x10 | 0x40, " Lami. Error 4  ", ""},
        {0x40, " Lami. Error 6  ", ""},
        {0x100, " Lami. Error 8  ", ""},
        {0x200, " Lami. Error 9  ", ""},
        {0x400, " Lami. Error 10 ", ""},
        {0x1000, " Lami. Error 12 ", ""},
        {0x800, " Lami. Error 32 ", ""},  // bit 11 is never an error number
    };
    Spooler sp({{"Desk", kP}});
    for (const Lam& c : cases) {
        // The main error word is 0 and 50 prints remain, so the texts can only come from the
        // laminator word.
        Publish("Desk", "1", "1.00.61x", Kind1Block(0x400000, 0, 10, 50), 0, 0, LaminatorValue(0, c.l));
        Reader rd;
        const PrinterStatusRecord r = rd.One();
        EXPECT_EQ(U8(r.line1), c.line1);
        EXPECT_EQ(U8(r.line2), "Plz Error Clear ");
        EXPECT_EQ(U8(r.line3), c.line3);
    }
    // All 0xFF in the first eight bytes: no laminator error.
    std::vector<std::uint8_t> ff(64, 0);
    // Eight bytes cover both 32-bit laminator words. Taken literally they would set every error
    // bit; the reader must store 0 for both words, yet still report the laminator as present.
    for (int i = 0; i < 8; ++i) ff[i] = 0xFF;
    Publish("Desk", "1", "1.00.61x", Kind1Block(0x400000, 0, 10, 50), 0, 0, ff);
    Reader rd;
    const PrinterStatusRecord r = rd.One();
    EXPECT_TRUE(r.laminator);
    EXPECT_EQ(r.laminatorStatus[0], 0u);
    EXPECT_EQ(r.laminatorStatus[1], 0u);
    EXPECT_EQ(U8(r.line2), "  System Ready  ");
}

// The error number is the lowest set bit that survives a mask, or 32 if none does.
TEST(SentrelStatus, ErrorNumberMask) {
    // In 0x4C00 | 0x100000 bits 10, 11 and 14 are masked out, which leaves bit 20. Bit 22 still
    // counts while bit 23 and those above it do not, so 0xFF800000 gives 32. A high bit does not
    // hide a low one: bit 33 with 0x8000 gives 15.
    const std::pair<std::uint64_t, int> cases[] = {
        {0, 32}, {0x1, 0}, {0x200, 9}, {0x400, 32}, {0x800, 32}, {0x1000, 12}, {0x2000, 13}, {0x4000, 32},
        {0x8000, 15}, {0x400000, 22}, {0x800000, 32}, {0xFF800000u, 32}, {0x4C00 | 0x100000, 20},
        {1ull << 32, 32}, {(1ull << 33) | 0x8000, 15},
    };
    for (const auto& [w, n] : cases) EXPECT_EQ(ErrorNumber(w), n) << std::hex << w;
}

TEST(SentrelStatus, KindTestAndFirmwareNumber) {
    // The model text is still found after nine leading characters but not after ten, where the
    // name falls back to kind 1. That is also the result for an empty name or one without a model
    // letter.
    EXPECT_EQ(KindOfPrinterName(u"123456789BRELO-N"), 3);
    EXPECT_EQ(KindOfPrinterName(u"1234567890BRELO-N"), 1);
    EXPECT_EQ(KindOfPrinterName(u"xx brelo-th"), 4);
    EXPECT_EQ(KindOfPrinterName(u"DRAVON-YH 2"), 4);
    EXPECT_EQ(KindOfPrinterName(u""), 1);
    EXPECT_EQ(KindOfPrinterName(u"BRELO"), 1);
    // The digits are joined with the dots dropped, so 1.00.60 becomes 10060 and versions can be
    // compared as integers. Text without digits gives 0.
    EXPECT_EQ(FirmwareNumber(u"1.00.60"), 10060);
    EXPECT_EQ(FirmwareNumber(u""), 0);
    EXPECT_EQ(FirmwareNumber(u"abc"), 0);
    // Eleven digits go in and the first nine come back, a value that still fits a 32-bit int.
    EXPECT_EQ(FirmwareNumber(u"1.2.3.4.5.6.7.8.9.0.1"), 123456789);
}

// Checks how serial, firmware and status bits select the name variant. The records follow the
// order of the queues, which the fixed indexes below rely on.
TEST(SentrelStatus, PanelNamesAndVariants) {
    Spooler sp({{"M1", kM}, {"M2", kM}, {"BRELO-T 1", kT}, {"BRELO-T 2", kT}, {"BRELO-T 3", kT}, {"P1", kP}});
    // Row 0: CH in the serial's third and fourth characters picks row 6.
    Publish("M1", "12CH34", "1.00.61x", Kind1Block(0x400000, 0, 10, 50), 0, 0, LaminatorValue(0, 0));
    // Claims a laminator through 0x400000, but with firmware one step too old, and also sets bit
    // 23. The trailing x is dropped on reading, leaving 1.00.60.
    Publish("M2", "12AB34", "1.00.60x", Kind1Block(0x400000 | 0x800000, 0, 10, 50));
    // For kind 4 the dual form is the one with bit 28 clear. With bit 28 set, bit 30 chooses
    // between the L form and the S form, as the next two printers show.
    Publish("BRELO-T 1", "T", "1", Kind4Block(0, 0, 100, 50));
    Publish("BRELO-T 2", "T", "1", Kind4Block(0x40000000 | 0x10000000, 0, 100, 50));
    Publish("BRELO-T 3", "T", "1", Kind4Block(0x10000000, 0, 100, 50));
    Publish("P1", "1", "1.00.61x", Kind1Block(0x800000, 0, 10, 50));
    Reader rd;
    const PrinterStatusTable t = rd.Read();
    ASSERT_EQ(t.count, 6u);
    EXPECT_EQ(t.records[0].driverIndex, 6);
    EXPECT_EQ(U8(PanelName(t.records[0])), "   BRELO-W ML   ");
    // Firmware 10060 is not above 10060: no laminator, so bit 23 gives dual.
    EXPECT_EQ(t.records[1].driverIndex, 0);
    EXPECT_FALSE(t.records[1].laminator);
    EXPECT_EQ(U8(PanelName(t.records[1])), "   BRELO-M D    ");
    EXPECT_EQ(U8(t.records[1].firmwareVersion), "1.00.60");
    EXPECT_EQ(U8(PanelName(t.records[2])), "    BRELO-TD    ");
    EXPECT_EQ(U8(PanelName(t.records[3])), "    BRELO-TL    ");
    EXPECT_EQ(U8(PanelName(t.records[4])), "    BRELO-TS    ");
    EXPECT_EQ(U8(PanelName(t.records[5])), "    BRELO-PD    ");
    // The driver version is a 64-bit number of four 16-bit parts: 0x0003, 0x0001, 0x0000 and
    // 0x000C read as 3.1.0.12.
    EXPECT_EQ(U8(t.records[5].driverVersion), "3.1.0.12");
    EXPECT_EQ(U8(t.records[5].serial), "1");
}

// Nineteen queues go in: one with a foreign driver, which gets no record, one offline and
// seventeen ordinary ones. The table stops at 16 records.
TEST(SentrelStatus, QueuesOfflineUnsupportedAndTooMany) {
    std::vector<QueueSpec> queues{{"Other", "Some Laser Driver"}, {"Away", kN, 0x400}};
    for (int i = 0; i < 17; ++i) queues.push_back({"Q" + std::to_string(i), kN});
    Spooler sp(queues);
    // Publishes a busy status and an error for the offline queue, so the blank lines and the
    // missing attention flag below show that its values are ignored.
    Publish("Away", "N", "1", Kind3Block(0x200, 0x8, 500, 100));
    for (int i = 0; i < 17; ++i) Publish("Q" + std::to_string(i), "N", "1", Kind3Block(0, 0, 500, 100));
    Reader rd;
    const PrinterStatusTable t = rd.Read();
    ASSERT_EQ(t.count, 16u);
    const PrinterStatusRecord& away = t.records[0];
    EXPECT_EQ(U8(away.printerName), "Away");
    EXPECT_EQ(away.online, 0);
    EXPECT_EQ(away.needsAttention, 0);
    EXPECT_EQ(U8(away.line1), std::string(16, ' '));
    EXPECT_EQ(U8(away.line2), std::string(16, ' '));
    // The offline queue takes record 0, so Q0 to Q14 fill records 1 to 15, and Q15 and Q16 are
    // left out.
    EXPECT_EQ(U8(t.records[15].printerName), "Q14");
    // Every opened printer must be closed again, even when the read ends at a full table.
    EXPECT_EQ(ps::OpenPrinterCount(), 0u);
}

// A queue whose status value cannot be read leaves no gap: the next printer moves up into its
// place.
TEST(SentrelStatus, MissingValueSkipsOnlyThatPrinter) {
    Spooler sp({{"A", kN}, {"B", kN}});
    Publish("A", "N", "1", Kind3Block(0, 0, 500, 100));
    Publish("B", "N", "1", Kind3Block(0, 0, 500, 100));
    brelo::reg::DeleteValue(ps::PrinterDriverDataKey(u"A"), u"PrinterStatus");
    Reader rd;
    const PrinterStatusTable t = rd.Read();
    ASSERT_EQ(t.count, 1u);
    EXPECT_EQ(U8(t.records[0].printerName), "B");
    // The slot past the count must stay empty, with nothing of the skipped printer left in it.
    EXPECT_EQ(U8(t.records[1].printerName), "");
    // The handle must be closed on the failure path as well.
    EXPECT_EQ(ps::OpenPrinterCount(), 0u);
}

// A read in first-run state switches the display to Off, drops the popup mode and returns no
// records.
TEST(SentrelStatus, FirstRunTurnsOffAndOffReadsNothing) {
    Spooler sp({{"A", kN}});
    Publish("A", "N", "1", Kind3Block(0, 0, 500, 100));
    Reader rd;
    rd.mode.firstRun = true;
    rd.mode.popup = true;
    EXPECT_EQ(rd.Read().count, 0u);
    EXPECT_FALSE(rd.mode.firstRun);
    EXPECT_TRUE(rd.mode.off);
    EXPECT_FALSE(rd.mode.popup);
    // The first-run flag is already cleared, so this second read tests the Off mode by itself.
    EXPECT_EQ(rd.Read().count, 0u);
}

TEST(SentrelStatus, ErrorMessageTakenOnceAndLongOneLeft) {
    Spooler sp({{"A", kN}, {"B", kN}});
    Publish("A", "N", "1", Kind3Block(0, 0, 500, 100));
    Publish("B", "N", "1", Kind3Block(0, 0, 500, 100));
    const std::u16string key = ps::PrinterDriverDataKey(u"A");
    // The longest text that is accepted: 63 characters and the terminator make 64.
    const std::u16string fits(63, u'x');
    ASSERT_TRUE(brelo::reg::SetString(key, u"ErrorMessage", fits));
    Reader rd;
    rd.Read();
    EXPECT_TRUE(rd.pending);
    EXPECT_EQ(rd.text, fits);
    std::u16string left;
    // Taking the text also deletes it from the registry; otherwise each later read would report it
    // again.
    EXPECT_FALSE(brelo::reg::GetString(key, u"ErrorMessage", left));
    // Clears the flag as the consumer of the text would, so that the next read could set it again
    // if the value were still there.
    rd.pending = false;
    rd.Read();
    EXPECT_FALSE(rd.pending);

    // 64 characters do not fit beside the terminator: left for the driver.
    const std::u16string tooLong(64, u'y');
    ASSERT_TRUE(brelo::reg::SetString(ps::PrinterDriverDataKey(u"B"), u"ErrorMessage", tooLong));
    rd.Read();
    EXPECT_FALSE(rd.pending);
    EXPECT_TRUE(brelo::reg::GetString(ps::PrinterDriverDataKey(u"B"), u"ErrorMessage", left));
    EXPECT_EQ(left, tooLong);
}

// Follows one alarm through raising, closing, waiting for a period of prints, raising again and
// the final stop. All reads share one Reader, because the alarm depends on what earlier reads left
// behind.
TEST(SentrelStatus, RibbonAlarmSequence) {
    Spooler sp({{"BRELO-N A", kN}});
    Reader rd;
    rd.alarm.enabled = true;
    rd.alarm.percent = 20;
    rd.alarm.period = 5;
    // Starts with a full period already counted, so the first alarm does not have to wait for five
    // prints.
    rd.alarm.printedSince = 5;
    rd.alarm.maxCount = 1;
    // The capacity is 100, so the remaining count is also the percentage.
    auto read = [&](std::uint16_t remaining) {
        Publish("BRELO-N A", "N", "1", Kind3Block(0, 0, 100, remaining));
        return rd.One();
    };
    // Above the threshold: nothing.
    read(50);
    EXPECT_FALSE(rd.alarm.pictureMode);
    // At 20 %: raised; the read's panel rules rewrite lines 1 and 2.
    PrinterStatusRecord r = read(20);
    EXPECT_TRUE(rd.alarm.pictureMode);
    EXPECT_TRUE(rd.alarm.newAlarm);
    EXPECT_EQ(rd.alarm.lastRemaining, 20u);
    EXPECT_EQ(rd.alarm.printedSince, 0);
    EXPECT_EQ(rd.alarm.lastKind, 3);
    EXPECT_EQ(U8(r.line2), "  System Ready  ");
    // While the picture shows, prints restart the count.
    read(18);
    EXPECT_EQ(rd.alarm.printedSince, 0);
    EXPECT_EQ(rd.alarm.lastRemaining, 18u);
    // The user closes the picture (closedCount 1 <= maxCount 1).
    rd.alarm.pictureMode = false;
    rd.alarm.newAlarm = false;
    rd.alarm.closedCount = 1;
    read(15);  // printedSince 3: not yet a period
    // The count grows by the drop since the last read: 18 - 15 = 3. The next read adds 15 - 13 = 2
    // and reaches the period of 5.
    EXPECT_EQ(rd.alarm.printedSince, 3);
    EXPECT_FALSE(rd.alarm.pictureMode);
    // The period is completed by this read, but the alarm does not rise until the next one, so the
    // check sees the count as it stood before this read added to it.
    read(13);  // printedSince 5: a whole period printed
    EXPECT_EQ(rd.alarm.printedSince, 5);
    EXPECT_FALSE(rd.alarm.pictureMode);
    read(12);  // raised again
    EXPECT_TRUE(rd.alarm.pictureMode);
    EXPECT_EQ(rd.alarm.lastRemaining, 12u);
    // Closed twice (above maxCount): never again.
    rd.alarm.pictureMode = false;
    rd.alarm.closedCount = 2;
    read(5);
    read(1);
    EXPECT_FALSE(rd.alarm.pictureMode);
    // The raise at 12 restarted the count, and it goes on even though no alarm can follow: 12 - 5
    // = 7, then 5 - 1 = 4 more, 11 in all.
    EXPECT_EQ(rd.alarm.printedSince, 11);
}

// Checks the printer calls the reader is built on, with their Windows result codes, then a device
// state published for the same queue.
TEST(SentrelStatus, DriverStandInCalls) {
    Spooler sp({{"A", kN}});
    ps::PrinterHandle h = 0;
    EXPECT_FALSE(ps::OpenPrinterW(u"Nope", &h));
    ASSERT_TRUE(ps::OpenPrinterW(u"A", &h));
    Publish("A", "N1", "1", Kind3Block(0, 0, 1, 1), 7);
    std::uint8_t buf[8] = {};
    std::uint32_t type = 0, needed = 0;
    // A buffer that is too small must still report the size needed. The serial "N1" takes two
    // bytes, with no terminator counted.
    EXPECT_EQ(ps::GetPrinterDataW(h, u"PrinterSerial", &type, buf, 1, &needed), ps::ERROR_MORE_DATA);
    EXPECT_EQ(needed, 2u);
    EXPECT_EQ(ps::GetPrinterDataW(h, u"PrinterSerial", &type, buf, 8, &needed), ps::ERROR_SUCCESS);
    EXPECT_EQ(type, ps::REG_BINARY);
    EXPECT_EQ(ps::GetPrinterDataW(h, u"Missing", &type, buf, 8, &needed), ps::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ps::GetPrinterDataW(h, u"PrinterType", &type, buf, 4, &needed), ps::ERROR_SUCCESS);
    EXPECT_EQ(type, ps::REG_DWORD);
    // The type was published as 7 and is stored as a DWORD; its lowest byte comes first.
    EXPECT_EQ(buf[0], 7);
    ps::DRIVER_INFO_6 info;
    // The structure passed is the level 6 one, so a request for another level must fail rather
    // than fill it.
    EXPECT_FALSE(ps::GetPrinterDriverW(h, 3, &info));
    ASSERT_TRUE(ps::GetPrinterDriverW(h, 6, &info));
    EXPECT_EQ(info.dwlDriverVersion, 0x000300010000000Cull);
    EXPECT_TRUE(ps::ClosePrinter(h));
    // A closed handle must be refused, even for a value that was readable before.
    EXPECT_EQ(ps::GetPrinterDataW(h, u"PrinterSerial", &type, buf, 8, &needed), ps::ERROR_INVALID_HANDLE);

    // The device state of the virtual printer, published for its queue.
    ps::DeviceState st;
    // A jam must arrive as error bit 2, the 0x4 checked at the end. The two ribbon numbers differ
    // so that swapping them would show.
    st.jammed = true;
    st.ribbonRemaining = 40;
    st.ribbonCapacity = 200;
    ASSERT_TRUE(ps::PublishDeviceState(u"A", st, "1X", "1.00.61x"));
    Reader rd;
    const PrinterStatusRecord r = rd.One();
    EXPECT_EQ(r.capacity, 200u);
    EXPECT_EQ(r.remaining, 40u);
    EXPECT_EQ(r.errorWord, 0x4u);
}

}  // namespace
}  // namespace sentrel
