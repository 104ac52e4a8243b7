// Travik's module names and status texts, and the device state lines.
#include <gtest/gtest.h>

#include "DeviceState.h"
#include "StatusTexts.h"
#include "platform/Text.h"

using namespace travik;

namespace {
// Turns the UTF-16 texts into UTF-8 so they can be compared with the plain string literals of the
// cases.
std::string U8(const std::u16string& s) { return brelo::U16ToUtf8(s); }
}  // namespace

// The high digit of an address picks the module type and the low digit the unit: 0x52 gives the
// letter name "L2". The three texts fall back separately. 0x31 has no name but still a label, 0x80
// has a name but its letter name is just the two hex digits, and 0x90 has neither name nor label.
// 0x62 is the exception to the type rule: its name is its own, while letter and label stay those
// of 0x61's type.
TEST(TravikNames, ModuleNamesLettersAndLabels) {
    struct Case {
        std::uint8_t address;
        const char* name;
        const char* letter;
        const char* label;
    };
    const Case cases[] = {
        {0x10, "Input-Hopper [10]", "I0", "I  [10]"},
        {0x21, "Multi-Input-Hopper [21]", "M1", "MI [21]"},
        {0x31, "", "31", "E  [31]"},
        {0x40, "Printer [40]", "P0", "P  [40]"},
        {0x52, "Laminator [52]", "L2", "L  [52]"},
        {0x61, "Flipper [61]", "F1", "F  [61]"},
        {0x62, "Laser [62]", "F2", "F  [62]"},
        {0x7F, "Output-Hopper [7F]", "OF", "O  [7F]"},
        {0x80, "Multi-Output-Hopper [80]", "80", "MO [80]"},
        {0x90, "", "90", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(U8(FormatModuleName(c.address)), c.name);
        EXPECT_EQ(U8(GetModuleLetterName(c.address)), c.letter);
        EXPECT_EQ(U8(ModuleComboLabel(c.address)), c.label);
    }
}

TEST(TravikNames, StateBits) {
    // The array index is the bit number. Bits 6 and 7 carry no text, so they must decode to an
    // empty BitText even when set.
    const BitText expected[8] = {{u"Action : FAIL", 2},   {u"Action : Running", 1}, {u"Detect Card", 0},
                                 {u"Initializing...", 1}, {u"Command : Running", 1}, {u"Command : FAIL", 2},
                                 {},                      {}};
    // 0xFF has each of the eight bits set and 0x00 has none, so every position is checked both lit
    // and clear.
    for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE(bit);
        EXPECT_EQ(DecodeStateBit(0xFF, bit), expected[bit]);
        EXPECT_EQ(DecodeStateBit(0x00, bit), BitText{});
    }
}

// DecodeStatusBits takes the whole status word as well as the bit number, since the meaning of one
// bit can depend on another. A set bit without a text, in a type that has a table, gives a
// placeholder counted from one: bit 2 becomes "(bit-3)" and bit 63 "(bit-64)".
TEST(TravikNames, StatusBitsPerModuleType) {
    struct Case {
        std::uint8_t address;
        std::uint64_t status;
        int bit;
        BitText expected;
    };
    // Bit 21 marks board version 2. For 0x60, bit 4 alone decodes to nothing, but together with
    // this bit it gives "ic contactor contacted". Bit 22 needs no such partner.
    const std::uint64_t b21 = 1ull << 21;
    const Case cases[] = {
        {0x10, 1ull << 1, 1, {u"card ejecting", 1}},
        {0x10, 1ull << 48, 48, {u"initializing failure", 3}},
        {0x10, 1ull << 2, 2, {u"(bit-3)", 0}},
        {0x20, 1ull << 8, 8, {u"detect hopper 5", 0}},
        {0x20, 1ull << 53, 53, {u"hopper 6 has error", 2}},
        {0x40, 1ull << 11, 11, {u"ready", 0}},
        {0x40, 1ull << 10, 10, {u"receiving print data", 1}},
        {0x40, 1ull << 30, 30, {u"Manual Mode", 0}},
        {0x40, 1ull << 12, 12, {u"(bit-13)", 0}},
        {0x40, 1ull << 63, 63, {u"(bit-64)", 0}},
        {0x40, 1ull << 0, 0, {u"doing SBS Command", 1}},
        {0x40, 1ull << 57, 57, {u"thermal head is absent", 3}},
        {0x50, 1ull << 39, 39, {u"ext. flipper connection failure", 3}},
        {0x50, 1ull << 41, 41, {u"ext. flipper connection failure", 3}},
        {0x50, 1ull << 23, 23, {u"Detect a card from center sensor B", 0}},
        // Board-2 bits of the flipper count only with bit 21.
        {0x60, 1ull << 4, 4, {}},
        {0x60, (1ull << 4) | b21, 4, {u"ic contactor contacted", 0}},
        {0x60, (1ull << 4) | b21, 21, {u"board ver. 2", 0}},
        {0x61, 1ull << 8, 8, {}},
        {0x61, (1ull << 8) | b21, 8, {u"extended board absent", 0}},
        {0x61, 1ull << 22, 22, {u"faced to bottom", 0}},
        // The laser unit has a table of its own.
        {0x62, 1ull << 15, 15, {u"BRELO-PLE", 0}},
        {0x62, 1ull << 4, 4, {u"ic contactor lifting", 1}},
        {0x62, 1ull << 8, 8, {u"(bit-9)", 0}},
        {0x60, 1ull << 15, 15, {u"(bit-16)", 0}},
        {0x70, 1ull << 26, 26, {u"output hopper have space", 0}},
        // Types without a table show nothing, whatever the word holds.
        {0x30, ~0ull, 15, {}},
        {0x80, ~0ull, 0, {}},
        {0x90, ~0ull, 63, {}},
        // A clear bit shows nothing.
        {0x40, 0, 11, {}},
    };
    for (const Case& c : cases) {
        // The cast to int makes the address print as a number rather than as a character, so a
        // failing case reads like "40 bit 11".
        SCOPED_TRACE(testing::Message() << std::hex << int(c.address) << " bit " << std::dec << c.bit);
        EXPECT_EQ(DecodeStatusBits(c.address, c.status, c.bit), c.expected);
    }
}

TEST(TravikDeviceState, LinesOfTheEntries) {
    // The entries left at zero add no lines: the expected list ends with the flipper of e[3].
    StateEntries e{};
    // State 0x21 is bits 0 and 5, which gives the two FAIL lines at level 2. Bits 30 and 12 make
    // the word 0x40001000, and their lines come in rising bit order, so (bit-13) stands before
    // Manual Mode.
    e[0] = {0x40, 0x21, (1ull << 30) | (1ull << 12)};
    e[1] = {0xFF, 0x01, 1};  // never drawn
    // State 0x04 is bit 2, so Detect Card appears: the state bits decode the same way for a type
    // that has no status table.
    e[2] = {0x31, 0x04, ~0ull};
    e[3] = {0x60, 0, (1ull << 4)};
    const std::vector<StatusLine> lines = StatusLines(e);
    std::vector<std::string> texts;
    // Each line is flattened to "kind:text:level" so one vector comparison checks order, text and
    // level together. The kinds seen are 0 for the name, 1 for the state heading, 2 for a state
    // bit, 3 for the status heading and 4 for a status bit.
    for (const auto& l : lines) texts.push_back(std::to_string(int(l.kind)) + ":" + U8(l.text) + ":" + std::to_string(l.level));
    const std::vector<std::string> expected = {
        "0:Printer [40]:0", "1:State : [21]:0", "2:Action : FAIL:2", "2:Command : FAIL:2",
        "3:Status : [0000000040001000]:0", "4:(bit-13):0", "4:Manual Mode:0",
        // The encoder has no name and no status lines.
        "0::0", "1:State : [04]:0", "2:Detect Card:0", "3:Status : [FFFFFFFFFFFFFFFF]:0",
        // A flipper without board 2 shows no line for bit 4.
        "0:Flipper [60]:0", "1:State : [00]:0", "3:Status : [0000000000000010]:0",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(LevelColor(2), QColor(0xC0, 0x40, 0x20));
    EXPECT_EQ(LevelColor(1), QColor(0x40, 0x20, 0xC0));
    EXPECT_EQ(LevelColor(3), QColor(0xC0, 0x20, 0x20));
    // Level 7 lies outside the levels 0 to 3 used by the texts above and must fall back to black.
    EXPECT_EQ(LevelColor(7), QColor(0, 0, 0));
}

TEST(TravikDeviceState, PictureShowsTheLinesInTheirColours) {
    StateEntries e{};
    // With a status word of 0 the coloured text comes from the two FAIL lines of state 0x21 alone.
    e[0] = {0x40, 0x21, 0};
    const QImage img = RenderDeviceState(e, QSize(240, 200));
    // A wrong size ends the test here, before pixels are read at fixed coordinates.
    ASSERT_EQ(img.size(), QSize(240, 200));
    // The last pixel of the bottom right corner lies clear of the text, so it shows the bare
    // background.
    EXPECT_EQ(img.pixelColor(239, 199), DeviceStateBackground());
    int black = 0, error = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Text edges are smoothed: count pixels near the colours.
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++black;
            // Level 2 is (0xC0, 0x40, 0x20), that is 192, 64, 32. Red leads by 128 and 160, so a
            // margin of 60 still catches partly blended edges.
            if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) ++error;
        }
    // Lower bounds are used because the exact number of pixels depends on the font and its
    // smoothing.
    EXPECT_GT(black, 50);  // name and headings
    EXPECT_GT(error, 20);  // the two FAIL lines
    // Nothing to show: only the background.
    const QImage empty = RenderDeviceState(StateEntries{}, QSize(50, 50));
    EXPECT_EQ(empty.pixelColor(25, 25), DeviceStateBackground());
}
