// Panel rules without pixels: status lines, bit tables, lamps, fonts,
// ribbon names, panel layout and the command bytes with their descriptors.
#include <gtest/gtest.h>

#include "PanelRules.h"
#include "TolvaneDlg.h"

using namespace tolvane;

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

std::vector<QString> Texts(const std::vector<StatusLine>& lines) {
    std::vector<QString> t;
    for (const auto& l : lines) t.push_back(l.text);
    return t;
}

std::vector<std::uint8_t> Bytes(const PanelCommand& c) {
    return std::vector<std::uint8_t>(c.cmd.bytes.begin(), c.cmd.bytes.begin() + c.cmd.length);
}

}  // namespace

TEST(StatusArea, TitleStateAndCodeLines) {
    // Word 0, state 0: title and code line only.
    auto lines = StatusAreaLines(PanelKind::Input, 0x10, 0, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (StatusLine{"INPUT (10)", 0, true, 0, false}));
    EXPECT_EQ(lines[1], (StatusLine{"CODE : [0000000000000000]", 0, true, 0, true}));

    // State 0x21: both failures at level 2; 0xC0 adds nothing.
    lines = StatusAreaLines(PanelKind::Flipper, 0x61, 0x21, 0);
    EXPECT_EQ(Texts(lines), (std::vector<QString>{"FLIPPER (61)", "Action : FAIL", "Command : FAIL",
                                                  "CODE : [0000000000000000]"}));
    EXPECT_EQ(lines[1].level, 2);
    EXPECT_EQ(lines[2].level, 2);
    EXPECT_EQ(lines[1].indent, 8);
    EXPECT_EQ(StatusAreaLines(PanelKind::Flipper, 0x60, 0xC0, 0).size(), 2u);

    // Bit 0 without a text, bit 63 without a text.
    lines = StatusAreaLines(PanelKind::Input, 0x10, 0, 1);
    EXPECT_EQ(Texts(lines).back(), "(bit-1)");
    EXPECT_EQ(lines[1].text, "CODE : [0000000000000001]");
    EXPECT_EQ(Texts(StatusAreaLines(PanelKind::Input, 0x10, 0, 1ull << 63)).back(), "(bit-64)");
    EXPECT_EQ(LevelColour(lines.back().level), QColor(0, 0, 0));
}

TEST(StatusArea, PrinterRibbonLinesBeforeTheCode) {
    const auto lines = StatusAreaLines(PanelKind::Printer, 0x40, 0x02, 1ull << 8, RibbonInfo{0x20, 87});
    EXPECT_EQ(Texts(lines), (std::vector<QString>{"PRINT (40)", "Action : Running", "RIBBON TYPE : [YMCKO]",
                                                  "remain : 87", "CODE : [0000000000000100]", "magnetic encoding"}));
    EXPECT_TRUE(lines[2].bold);
    EXPECT_TRUE(lines[2].halfLineBefore);
    EXPECT_EQ(lines[3].indent, 8);
    EXPECT_EQ(lines[5].level, 0);  // magnetic encoding is black
}

TEST(StatusArea, LevelColours) {
    EXPECT_EQ(LevelColour(0), QColor(0, 0, 0));
    EXPECT_EQ(LevelColour(1), QColor(0x40, 0x20, 0xC0));
    EXPECT_EQ(LevelColour(2), QColor(0xC0, 0x40, 0x20));
    EXPECT_EQ(LevelColour(3), QColor(0xC0, 0x20, 0x20));
}

TEST(StatusBits, TablesPerKind) {
    struct Case {
        PanelKind kind;
        int bit;
        ModuleStatusWord word;  // 0: only the bit itself
        const char* text;       // nullptr: no line at all
        int level;
    };
    const ModuleStatusWord b21 = 1ull << 21;
    const std::vector<Case> cases = {
        {PanelKind::Input, 25, 0, "almost empty cards", 0},
        {PanelKind::Input, 33, 0, "error while eject card", 2},
        {PanelKind::Input, 48, 0, "initializing failure", 3},
        {PanelKind::Input, 0, 0, "(bit-1)", 0},
        // Flipper: bits that need board version 2.
        {PanelKind::Flipper, 4, 0, nullptr, 0},
        {PanelKind::Flipper, 12, 0, nullptr, 0},
        {PanelKind::Flipper, 25, 0, nullptr, 0},
        {PanelKind::Flipper, 36, 0, nullptr, 0},
        {PanelKind::Flipper, 37, 0, nullptr, 0},
        {PanelKind::Flipper, 12, b21 | 1u << 12, "not installed scanner module", 0},
        {PanelKind::Flipper, 36, b21 | 1ull << 36, "ic contactor contact error", 2},
        {PanelKind::Flipper, 6, 0, "(bit-7)", 0},
        {PanelKind::Flipper, 21, 0, "board ver. 2", 0},
        // Laminator: bit 23 never shows; 39 and 41 share their text.
        {PanelKind::Laminator, 23, 0, nullptr, 0},
        {PanelKind::Laminator, 39, 0, "ext. flipper connection failure", 3},
        {PanelKind::Laminator, 41, 0, "ext. flipper connection failure", 3},
        {PanelKind::Laminator, 20, 0, "case is opened", 0},
        {PanelKind::Stacker, 26, 0, "output hopper is full", 0},
        {PanelKind::Stacker, 1, 0, "(bit-2)", 0},
        {PanelKind::Stacker, 33, 0, "(bit-34)", 0},
        {PanelKind::MultiInput, 42, 0, "hopper 1 card empty", 0},
        {PanelKind::MultiInput, 16, 0, "(bit-17)", 0},
        {PanelKind::MultiInput, 3, 0, "excuting command", 1},
        {PanelKind::Printer, 8, 0, "magnetic encoding", 0},
        {PanelKind::Printer, 0, 0, "doing SBS Command", 1},
        {PanelKind::Printer, 11, 0, "(bit-12)", 0},
        {PanelKind::Printer, 63, 0, "(bit-64)", 0},
        {PanelKind::Printer, 57, 0, "thermal head is absent", 3},
    };
    for (const auto& c : cases) {
        const ModuleStatusWord word = c.word ? c.word : (1ull << c.bit);
        const auto t = DecodeStatusBit(c.kind, c.bit, word);
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " bit " << c.bit);
        if (c.text == nullptr) {
            EXPECT_FALSE(t.has_value());
            continue;
        }
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->text, c.text);
        EXPECT_EQ(t->level, c.level);
    }
    // A clear bit never shows.
    EXPECT_FALSE(DecodeStatusBit(PanelKind::Input, 25, 0).has_value());
    // Laminator bits 39 and 41 together: two lines of the same text.
    const auto lines = Texts(StatusAreaLines(PanelKind::Laminator, 0x50, 0, (1ull << 39) | (1ull << 41)));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ext. flipper connection failure"), 2);
}

TEST(StatusBits, FlipperBoardVersionRuleInTheArea) {
    // Bits 4, 5, 8-12, 25, 36, 37 set without bit 21: no lines below the code.
    ModuleStatusWord w = 0;
    for (int b : {4, 5, 8, 9, 10, 11, 12, 25, 36, 37}) w |= 1ull << b;
    EXPECT_EQ(StatusAreaLines(PanelKind::Flipper, 0x60, 0, w).size(), 2u);
    const auto lines = Texts(StatusAreaLines(PanelKind::Flipper, 0x60, 0, (1ull << 21) | (1ull << 12)));
    EXPECT_EQ(lines, (std::vector<QString>{"FLIPPER (60)", "CODE : [0000000000201000]",
                                           "not installed scanner module", "board ver. 2"}));
}

TEST(RibbonNames, MaskedCodeOrHex) {
    const std::vector<std::pair<std::int32_t, QString>> cases = {
        {0x20, "YMCKO"}, {0, "YMCKO"},       {1, "YMCKO.K"},     {7, "BYMCKO"},     {8, "YMCKFO"},
        {0x1920, "YMC.K.O"}, {9, "0x0009"}, {0x1901, "0x1901"}, {-1, "0xFFFFFFFF"}, {0x29, "0x0029"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(RibbonName(code), name) << code;
}

TEST(Fonts, SizesAtTheWidthThresholds) {
    const std::vector<std::pair<int, int>> label = {{277, 13}, {276, 10}, {222, 10}, {221, 9}, {185, 9},
                                                    {184, 8}, {159, 8},  {158, 7}};
    for (const auto& [w, size] : label) EXPECT_EQ(LabelFontSize(w), size) << w;
    const std::vector<std::pair<int, int>> value = {{185, 13}, {184, 10}, {159, 10}, {158, 5}};
    for (const auto& [w, size] : value) EXPECT_EQ(ValueFontSize(w), size) << w;
}

TEST(Lamps, FromTheStatusWord) {
    // Input hopper: 25 and 26 light the quantity lamps; 29, 30, 31 the
    // third, first and second conveyer sensors.
    auto l = LampsOf(PanelKind::Input, (1u << 25) | (1u << 26));
    EXPECT_TRUE(l[kInCardEmpty] && l[kInNearEmpty]);
    l = LampsOf(PanelKind::Input, 1u << 29);
    EXPECT_TRUE(l[kInConveyer3]);
    EXPECT_FALSE(l[kInConveyer1] || l[kInConveyer2]);
    EXPECT_TRUE(LampsOf(PanelKind::Input, 1u << 30)[kInConveyer1]);
    EXPECT_TRUE(LampsOf(PanelKind::Input, 1u << 31)[kInConveyer2]);

    // Stacker: contact and card full are lit while their bits are clear.
    l = LampsOf(PanelKind::Stacker, 0);
    EXPECT_EQ(std::count(l.begin(), l.end(), true), 2);
    EXPECT_TRUE(l[kStCartridgeContact] && l[kStCardFull]);
    EXPECT_FALSE(LampsOf(PanelKind::Stacker, 1u << 26)[kStCardFull]);

    // Laminator: key lock inverted.
    EXPECT_TRUE(LampsOf(PanelKind::Laminator, 0)[kLaKeyLock]);
    EXPECT_FALSE(LampsOf(PanelKind::Laminator, 1u << 20)[kLaKeyLock]);

    // Flipper: scanner sensors only while fitted (bit 21 set, 12 clear).
    const ModuleStatusWord sensors = (1u << 9) | (1u << 10);
    l = LampsOf(PanelKind::Flipper, sensors | (1u << 21));
    EXPECT_TRUE(l[kFlScannerIn] && l[kFlScannerOut]);
    l = LampsOf(PanelKind::Flipper, sensors | (1u << 21) | (1u << 12));
    EXPECT_FALSE(l[kFlScannerIn] || l[kFlScannerOut]);
    EXPECT_FALSE(LampsOf(PanelKind::Flipper, sensors)[kFlScannerIn]);
    EXPECT_FALSE(ScannerFitted(1u << 12));
    EXPECT_TRUE(LampsOf(PanelKind::Flipper, 1u << 28)[kFlHorizontal]);

    // Multi-input hopper: bit 42 lights connection 1's empty lamp; 46 and
    // 47 light nothing; 30 and 31 the card-in lamps of connection 4.
    l = LampsOf(PanelKind::MultiInput, 1ull << 42);
    EXPECT_TRUE(l[kMuEmpty]);
    EXPECT_EQ(std::count(l.begin(), l.end(), true), 1);
    l = LampsOf(PanelKind::MultiInput, (1ull << 46) | (1ull << 47) | (1ull << 16));
    EXPECT_EQ(std::count(l.begin(), l.end(), true), 0);
    l = LampsOf(PanelKind::MultiInput, 1ull << 31);
    EXPECT_TRUE(l[12 + kMuIn2]);
    EXPECT_FALSE(l[12 + kMuIn1]);
}

TEST(Lamps, FromTheMonitoringBuffer) {
    std::uint8_t buf[128] = {};
    const auto lampsFor = [&](std::uint32_t w0) {
        for (int i = 0; i < 4; ++i) buf[i] = static_cast<std::uint8_t>(w0 >> (8 * i));
        return PrinterMonitorOf(buf, sizeof buf).lamps;
    };
    auto l = lampsFor(0xE0);
    EXPECT_EQ(l, (std::vector<bool>{false, false, false, false, false, true, true, true}));
    l = lampsFor(0x100);
    EXPECT_EQ(l, (std::vector<bool>{false, true, false, false, false, false, false, false}));
    l = lampsFor(0x4);
    EXPECT_EQ(std::count(l.begin(), l.end(), true), 0);
    buf[8] = 0x34;
    buf[9] = 0x12;
    buf[10] = 0xFF;
    buf[11] = 0xFF;
    const auto m = PrinterMonitorOf(buf, sizeof buf);
    EXPECT_EQ(m.b, 0x1234u);
    EXPECT_EQ(m.g, 0xFFFFu);
}

TEST(Commands, BytesAndDescriptors) {
    struct Case {
        const char* name;
        PanelCommand command;
        std::vector<std::uint8_t> bytes;
        PanelCommandDesc desc;
    };
    const auto d = [](int len, bool wait, bool variant, int before, int after, bool suspend) {
        return PanelCommandDesc{len, wait, variant, before, after, suspend};
    };
    const std::vector<Case> cases = {
        {"flipper vertical", FlipperTurn(0x60, 0, true),
         {0x60, 0x12, 0x60, 0, 0, 0x28, 0, 0, 0, 0, 0, 0, 0, 0}, d(14, true, true, 500, 100, true)},
        {"flipper horizontal", FlipperTurn(0x61, 0, false),
         {0x60, 0x12, 0x61, 0, 0, 0x18, 0, 0, 0, 0, 0, 0, 0, 0}, d(14, true, true, 500, 100, true)},
        {"flipper conveyer back", FlipperConveyer(0x60, 0, 0x02), {0x60, 0x16, 0x60, 0, 0, 0x02},
         d(6, true, false, 0, 0, true)},
        {"laminator pan stopped", LaminatorCommand(0x50, 0, 0x80, false), {0x60, 0x16, 0x50, 0, 0, 0x80},
         d(6, true, false, 0, 0, true)},
        {"laminator pan running", LaminatorCommand(0x50, 0, 0x80, true), {0x60, 0x16, 0x50, 0, 0, 0x80},
         d(6, true, true, 0, 0, true)},
        {"laminator head up", LaminatorCommand(0x50, 0, 0x20, true), {0x60, 0x16, 0x50, 0, 0, 0x20},
         d(6, false, false, 0, 0, true)},
        {"laminator winder", LaminatorCommand(0x50, 0, 0x40, false), {0x60, 0x16, 0x50, 0, 0, 0x40},
         d(6, true, false, 0, 0, true)},
        {"printer fan", PrinterCommand(0x40, PrinterControl::Fan, true, true), {0x40, 0x70, 0x01},
         d(3, false, false, 0, 0, true)},
        {"printer head down", PrinterCommand(0x40, PrinterControl::HeadDown, false, false), {0x40, 0x11, 0x00},
         d(3, false, false, 0, 0, true)},
        {"printer winder right", PrinterCommand(0x40, PrinterControl::WinderRight, true, false),
         {0x40, 0x70, 0x04, 1, 0, 0, 0, 0xA0, 0x0F, 0, 0}, d(11, true, true, 0, 0, true)},
        {"printer winder stop", PrinterCommand(0x40, PrinterControl::WinderStop, false, false),
         {0x40, 0x70, 0x04, 0, 0, 0, 0, 0xA0, 0x0F, 0, 0}, d(11, true, false, 0, 0, true)},
        {"printer conveyer left", PrinterCommand(0x40, PrinterControl::ConveyerLeft, false, true),
         {0x40, 0x70, 0x07, 0x11, 0, 0, 0, 0xBC, 0x02, 0, 0, 0xC4, 0x09, 0, 0, 0x2C, 0x01, 0, 0, 0, 0, 0, 0},
         d(23, true, true, 0, 0, true)},
        {"printer conveyer stop", PrinterCommand(0x40, PrinterControl::ConveyerStop, false, false),
         {0x40, 0x70, 0x07, 0x10, 0, 0, 0, 0xBC, 0x02, 0, 0, 0xC4, 0x09, 0, 0, 0x2C, 0x01, 0, 0, 0, 0, 0, 0},
         d(23, true, false, 0, 0, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bytes(c.command), c.bytes);
        EXPECT_EQ(c.command.desc.length, c.desc.length);
        EXPECT_EQ(c.command.desc.wait, c.desc.wait);
        EXPECT_EQ(c.command.desc.waitVariant, c.desc.waitVariant);
        EXPECT_EQ(c.command.desc.delayBeforeWait, c.desc.delayBeforeWait);
        EXPECT_EQ(c.command.desc.delayAfter, c.desc.delayAfter);
        EXPECT_EQ(c.command.desc.suspendPanels, c.desc.suspendPanels);
    }
}

TEST(Commands, ScannerSequences) {
    struct Step {
        std::uint8_t sub;
        std::int32_t p1, p2;
        int after;
    };
    const auto check = [](const std::vector<PanelCommand>& got, const std::vector<Step>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].cmd.bytes[5], want[i].sub) << i;
            EXPECT_EQ(got[i].cmd.GetInt32(6), want[i].p1) << i;
            EXPECT_EQ(got[i].cmd.GetInt32(10), want[i].p2) << i;
            EXPECT_EQ(got[i].desc.delayAfter, want[i].after) << i;
            EXPECT_EQ(got[i].desc.delayBeforeWait, 500);
            EXPECT_TRUE(got[i].desc.wait && got[i].desc.waitVariant);
            EXPECT_FALSE(got[i].desc.suspendPanels);
            EXPECT_EQ(got[i].desc.length, 14);
        }
    };
    check(FlipperScannerUp(0x60, 0, true), {{0x20, 0, 0, 100}, {0x4A, 45, 100, 200}});
    check(FlipperScannerUp(0x60, 0, false), {{0x20, 0, 0, 200}, {0x4A, 150, 100, 200}, {0x10, 0, 0, 200}});
    check(FlipperScannerDown(0x60, 0), {{0x20, 0, 0, 100}, {0x4A, -45, 100, 100}, {0x10, 0, 0, 100}});
}

TEST(Buttons, MotorRows) {
    EXPECT_EQ(StopSubCommand(true, 2, false, 4), 2);
    EXPECT_EQ(StopSubCommand(false, 2, true, 4), 4);
    EXPECT_EQ(StopSubCommand(false, 8, false, 4), 0);
    const MotorButtons idle = ConveyorButtons(false, false);
    EXPECT_TRUE(idle.left && idle.right && !idle.stop);
    const MotorButtons running = ConveyorButtons(false, true);
    EXPECT_TRUE(!running.left && !running.right && running.stop);
}

TEST(MainDialogRules, PanelRectsAndLetters) {
    const QRect area(10, 20, 900, 600);
    auto r = PanelRects(area, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], QRect(310, 20, 300, 600));  // the middle third
    r = PanelRects(area, 2);
    EXPECT_EQ(r[0], QRect(160, 20, 300, 600));
    EXPECT_EQ(r[1], QRect(460, 20, 300, 600));  // two thirds, centred
    r = PanelRects(area, 5);
    EXPECT_EQ(r[4], QRect(730, 20, 180, 600));
    EXPECT_TRUE(PanelRects(area, 0).empty());

    EXPECT_EQ(AddressesOfLetters("IFPSLMx"), (std::vector<ModuleType>{0x10, 0x60, 0x40, 0x70, 0x50, 0x20, 0}));
    EXPECT_EQ(AddressesOfLetters(QString(200, 'P')).size(), 127u);
}

TEST(MainDialogRules, TraceLine) {
    // Hours are not wrapped at 24.
    EXPECT_EQ(TraceLine(90061001, "Run..........\n"), "[25:01:01:001] Run..........\n");
    EXPECT_EQ(TraceLine(0, QString(300, 'x')).size(), 127);
}
