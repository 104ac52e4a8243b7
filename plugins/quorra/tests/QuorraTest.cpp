// The MIFARE 1K plug-in: its area and key rules, and whole runs against the
// virtual printer's card in both reader frame families.
#include <numeric>

#include "QuorraSteps.h"
#include "platform/Format.h"
#include "testing/PrinterPluginFixture.h"

using namespace brelo::testing;
using brelo::plugin::Bytes;
using quorra::Area;

// The odd shapes fix what the parser leaves behind. "4-123" keeps two characters of the end,
// "4.3-6" lacks its second dot and stops after the start, "123" fits no shape and stays all 0,
// while "x" counts as a single block and so gets end byte 15.
TEST(QuorraAreas, ParsedByPosition) {
    const struct {
        const char16_t* text;
        Area area;
    } cases[] = {
        {u"block4", {4, 0, 4, 15}},          {u"4", {4, 0, 4, 15}},
        {u"BLOCK12", {12, 0, 12, 15}},       {u"block4-block6", {4, 0, 6, 15}},
        {u"4-06", {4, 0, 6, 15}},            {u"12-13", {12, 0, 13, 15}},
        {u"4-123", {4, 0, 12, 15}},          {u"block4.3-block6.10", {4, 3, 6, 10}},
        {u"4.5-4.6", {4, 5, 4, 6}},          {u"4.3-6.1", {4, 3, 6, 1}},
        {u"4.3-6", {4, 3, 0, 0}},            {u"123", {0, 0, 0, 0}},
        {u"", {0, 0, 0, 0}},                 {u"x", {0, 0, 0, 15}},
    };
    for (const auto& c : cases) EXPECT_EQ(quorra::ParseArea(c.text), c.area) << brelo::U16ToUtf8(c.text);
}

// Lengths are measured against the area: 16 bytes fill block4 and 20 do not fit, while 0 is fine.
// "block4.0-block5.16" has a positive size, 33, and fails only on its end byte. "block3-block4"
// passes although it starts at a trailer, since its plan is blocks 4 and 5; block7 passes with -1,
// the length used for read sections.
TEST(QuorraAreas, Checks) {
    const struct {
        const char16_t* text;
        long long fieldLength;
        bool accepted;
    } cases[] = {
        {u"block4", 16, true},  {u"block4", 20, false},     {u"block2", 0, true},
        {u"block1", 0, false},  {u"block63", 0, false},     {u"block0", 0, false},
        {u"4.5-4.5", 1, false}, {u"4.5-4.6", 2, true},      {u"4.5-4.6", 3, false},
        {u"6-4", 0, false},     {u"block60-block62", 48, true},
        // Counting data blocks would run past the last one (58, 60, 61, 62, 64).
        {u"block58-block62", 0, false},
        {u"4.3-6", 0, false},   {u"block4.0-block5.16", 0, false}, {u"block4", -1, true},
        // A single trailer block is never written (its keys and access bits).
        {u"block3", 0, false},  {u"block7", 16, false},     {u"7.0-7.5", 6, false},
        {u"block59", 0, false}, {u"block3-block4", 16, true}, {u"block7", -1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorra::AreaAccepted(quorra::ParseArea(c.text), c.fieldLength), c.accepted)
            << brelo::U16ToUtf8(c.text) << " with " << c.fieldLength;
}

TEST(QuorraAreas, BlocksOfAWriteStepOverTrailers) {
    // Reduces a plan to pairs of block number and authenticate flag, so that the order and the
    // sector changes can be compared in one go.
    auto blocks = [](const char16_t* area) {
        std::vector<std::pair<int, bool>> b;
        for (const auto& p : quorra::PlanBlocks(quorra::ParseArea(area))) b.push_back({p.block, p.authenticate});
        return b;
    };
    using V = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(blocks(u"block6-block8"), (V{{6, false}, {8, true}, {9, false}}));
    // Block 3 moves on to 4 and is flagged; the second block then starts from 3 + 1 + 1 = 5, in
    // the same sector, and needs no new authentication.
    EXPECT_EQ(blocks(u"block3-block4"), (V{{4, true}, {5, false}}));
    // A single trailer block is refused before it is planned (Checks).
    EXPECT_FALSE(quorra::AreaAccepted(quorra::ParseArea(u"block3"), 0));
    const auto plan = quorra::PlanBlocks(quorra::ParseArea(u"block4.3-block6.10"));
    // An assertion rather than an expectation, because the lines below index the plan.
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].first, 3);
    // The first block takes bytes 3 to 15, which are 13 field bytes; the next full block brings
    // the offset to 29.
    EXPECT_EQ(plan[1].fieldOffset, 13u);
    EXPECT_EQ(plan[2].fieldOffset, 29u);
    EXPECT_EQ(plan[2].last, 10);
}

// The count and the stored bytes are checked apart because they can differ: "123" counts one pair
// but also stores the lone 3. Lower-case letters give zeros and still count as pairs.
TEST(QuorraKeys, HexPairs) {
    const struct {
        const char16_t* text;
        int count;
        Bytes bytes;
    } cases[] = {
        {u"FFFFFFFFFFFF", 6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {u"ffffffffffff", 6, {0, 0, 0, 0, 0, 0}},
        {u"A0 B1 C2", 3, {0xA0, 0xB1, 0xC2}},
        {u"A0  B1", 2, {0xA0, 0x0B}},
        {u"12G4", 2, {0x12, 0x04}},
        {u"123", 1, {0x12, 0x03}},
    };
    for (const auto& c : cases) {
        // The call below uses the default capacity of 128, which is larger than this buffer. The
        // texts here store at most six bytes; a longer case needs a larger buffer or its own
        // capacity.
        std::uint8_t out[8] = {};
        EXPECT_EQ(quorra::ParseHexBytes(c.text, out), c.count) << brelo::U16ToUtf8(c.text);
        // Compares as many bytes as the case lists, not as many as were counted, which is how the
        // uncounted last digit becomes visible.
        EXPECT_EQ(Bytes(out, out + c.bytes.size()), c.bytes) << brelo::U16ToUtf8(c.text);
    }
    EXPECT_EQ(quorra::KeyDigits(u" FF FF\tFF FF FF FF "), u"FFFFFFFFFFFF");
}

namespace {
const char* kSettings = "Quorra_Mifare1K.ini";

// Builds one input section of the settings file. The default key is the one in the virtual card's
// trailers, so a case that leaves it alone can authenticate and fails only for the reason under
// test.
std::string WriteSection(int n, const std::string& field, const std::string& area,
                         const std::string& key = "FFFFFFFFFFFF", const std::string& ab = "A") {
    return "[Field" + std::to_string(n) + "]\nI/O=Input\nField=" + field + "\nArea=" + area + "\nKey=" + key +
           "\nKeyAB=" + ab + "\n";
}

Bytes Block(const brelo::vprinter::Card& card, int block) {
    return Bytes(card.mifare.memory.begin() + block * 16, card.mifare.memory.begin() + block * 16 + 16);
}

// Consecutive values make each byte's place in the field recognisable: with Range(1, 48), the
// second block written must start with 17 and the third with 33.
Bytes Range(int from, int count) {
    Bytes b(static_cast<std::size_t>(count));
    std::iota(b.begin(), b.end(), static_cast<std::uint8_t>(from));
    return b;
}

// Built from the range rather than from a C string, so zero bytes inside a block are kept.
std::string Chars(const Bytes& b) { return std::string(b.begin(), b.end()); }
}  // namespace

// Each TEST_P below runs once per station in kStations, so expectations that depend on the reader
// family ask Duali().
class QuorraOnPrinter : public PrinterPluginTest {
protected:
    void SetUp() override {
        PrinterPluginTest::SetUp();
        OpenPrinter("MIFARE1K");
        Load("Quorra.so", "", "");
    }
    // The frames sent, each as its mode and first bytes.
    std::vector<std::string> FrameHeads(std::size_t bytes = 6) const {
        // Cutting each frame short keeps keys and block data out of the comparison. Five bytes
        // show the block number of a PC/SC frame, at index 3; a DUALi read or write needs six, as
        // its block number is at index 5.
        std::vector<std::string> out;
        for (const auto& s : station_.Frames()) {
            std::string h = std::to_string(s.mode) + ":";
            for (std::size_t i = 0; i < s.frame.size() && i < bytes; ++i)
                h += brelo::Format8("%02X", s.frame[i]);
            out.push_back(h);
        }
        return out;
    }
};

// Follows 48 bytes through an area of three data blocks with a trailer in between, then reads part
// of the result and the UID back in the same run. The frames, the records and the ejected card are
// all checked.
TEST_P(QuorraOnPrinter, WritesAnAreaOverATrailerAndReadsBlockAndUid) {
    const auto step = Run(kSettings,
                          WriteSection(1, "Name", "block6-block8") +
                              "[Field2]\nI/O=Output\nField=Stored\nFunc=ReadBlock\nArea=block8.2-block8.5\n"
                              "Key=FFFFFFFFFFFF\nKeyAB=A\nType=Integer\n"
                              "[Field3]\nI/O=Output\nField=CardUID\nFunc=ReadUID\n",
                          {ByteValue(u"Name", PLUGIN_KIND_RAW, Chars(Range(1, 48)))});
    EXPECT_EQ(step.start, 0);
    // Stops the test here when a record is missing, since both are indexed below.
    ASSERT_EQ(step.records.size(), 2u);
    EXPECT_EQ(step.records[0].name, u"Stored");
    EXPECT_EQ(step.records[0].kind, PLUGIN_KIND_INTEGER);
    Bytes stored = {19, 20, 21, 22};  // bytes 2 to 5 of block 8
    // The read section always delivers 16 bytes, with zeros behind the four selected ones.
    stored.resize(16, 0);
    EXPECT_EQ(step.records[0].value, stored);
    EXPECT_EQ(step.records[1].Text(), CardUid());
    EXPECT_EQ(step.name, u"CardUID");  // the host takes the first text record

    // Each block is written and then read back at once. Blocks 6 and 8 are in different sectors
    // and have their own key load and authentication; block 9 shares the sector of 8 and has none.
    // No read comes before a write, because all three blocks are written whole.
    const std::vector<std::string> pcsc = {
        "1:FF82200006", "1:FF88000660", "1:FFD6000610", "1:FFB0000610",  // block 6
        "1:FF82200006", "1:FF88000860", "1:FFD6000810", "1:FFB0000810",  // a new sector: block 8
        "1:FFD6000910", "1:FFB0000910",                                  // block 9
        "1:FF82200006", "1:FF88000860", "1:FFB0000810",                  // the read section
        "1:FFCA000000"};
    // The DUALi run has no separate authentication frame: the key load, sent with mode -1, stands
    // alone. Its last byte shown, FF, is already the first byte of the key.
    const std::vector<std::string> duali = {
        "-1:FD2F000006FF", "1:FD3700001106", "1:FD3500000106",
        "-1:FD2F000006FF", "1:FD3700001108", "1:FD3500000108",
        "1:FD3700001109", "1:FD3500000109",
        "-1:FD2F000006FF", "1:FD3500000108",
        "1:FD0000000117"};
    EXPECT_EQ(FrameHeads(Duali() ? 6 : 5), Duali() ? duali : pcsc);
    // The printer library got each frame with the plug-in's mode (BreloCommP)
    // or -1 (BreloComm2).
    const auto log = brelo::vprinter::VirtualPrinter::Instance().CallLog();
    const auto frames = station_.Frames();
    ASSERT_EQ(log.size(), frames.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        const bool commp = GetParam().library == ContactlessStation::Library::CommP;
        EXPECT_EQ(log[i].entry, commp ? "BreloP_RFTransmit" : "BreloComm_RFTransmit");
        const std::string mode = commp ? std::to_string(frames[i].mode) : "-1";
        // The comma is part of the comparison, so the whole first argument must match and not just
        // its first characters.
        EXPECT_EQ(log[i].args.substr(0, mode.size() + 1), mode + ",") << i;
    }

    const auto card = Ejected();
    EXPECT_EQ(Block(card, 6), Range(1, 16));
    EXPECT_EQ(Block(card, 8), Range(17, 16));
    EXPECT_EQ(Block(card, 9), Range(33, 16));
    const Bytes trailer = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x80, 0x69,
                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Block 7 lies inside the configured range 6 to 8 and must still hold its keys and access
    // bits.
    EXPECT_EQ(Block(card, 7), trailer);
    // The write ends at block 9, so the next block is still as empty as on a new card.
    EXPECT_EQ(Block(card, 10), Bytes(16, 0));
}

// `result` is the expected start value, 0 or 2, and `sends` tells whether any frame went out. A
// bad area, a key of the wrong length or an unknown field must fail with no frame sent; a
// well-formed but wrong key is noticed only by the card, after frames have been sent.
TEST_P(QuorraOnPrinter, RefusedAreasAndKeysFailTheRunBeforeAnyFrame) {
    const struct {
        std::string section;
        std::size_t fieldLength;
        int result;
        bool sends;
    } cases[] = {
        {WriteSection(1, "V", "block2"), 16, 0, true},
        {WriteSection(1, "V", "block1"), 4, 2, false},
        {WriteSection(1, "V", "block63"), 4, 2, false},
        {WriteSection(1, "V", "block4"), 20, 2, false},
        {WriteSection(1, "V", "block4"), 16, 0, true},
        {WriteSection(1, "V", "4.5-4.5"), 1, 2, false},
        {WriteSection(1, "V", "4.5-4.6"), 2, 0, true},
        {WriteSection(1, "V", "block58-block62"), 4, 2, false},
        {WriteSection(1, "V", "block3"), 4, 2, false},
        {WriteSection(1, "V", "block7.0-block7.3"), 4, 2, false},
        {WriteSection(1, "V", "block4", "FF FF FF FF FF FF"), 4, 0, true},
        {WriteSection(1, "V", "block4", "FFFFFFFFFF"), 4, 2, false},
        {WriteSection(1, "V", "block4", "FFFFFFFFFFFF", "b"), 4, 0, true},
        {WriteSection(1, "Missing", "block4"), 4, 2, false},
        // Lower-case digits make a zero key, which the card refuses.
        {WriteSection(1, "V", "block4", "ffffffffffff"), 4, 2, true},
    };
    for (const auto& c : cases) {
        // The station keeps the frames of all cases, so each one is judged by whether the total
        // has grown.
        const std::size_t before = station_.Frames().size();
        const auto step = Run(kSettings, c.section, {ByteValue(u"V", PLUGIN_KIND_RAW, std::string(c.fieldLength, 'v'))});
        EXPECT_EQ(step.start, c.result) << c.section;
        EXPECT_EQ(station_.Frames().size() > before, c.sends) << c.section;
    }
    const auto card = Ejected();
    // All cases share one card. Only the first one writes block 2, so its bytes are still there at
    // the end.
    EXPECT_EQ(Block(card, 2), Bytes(16, 'v'));
    // The trailers keep the transport keys and access bits.
    const Bytes transport = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x80, 0x69,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Block(card, 3), transport);
    EXPECT_EQ(Block(card, 7), transport);
}

TEST_P(QuorraOnPrinter, PartialBlocksKeepTheCardsOtherBytes) {
    // Both sections belong to one run, so the second must merge with what the first has just
    // written. The area 4.3-4.6 has four bytes and "wxy" only three, so byte 6 turns from G into
    // zero, while the bytes outside the area stay.
    ASSERT_EQ(Run(kSettings, WriteSection(1, "Full", "block4") + WriteSection(2, "Part", "4.3-4.6"),
                  {ByteValue(u"Full", PLUGIN_KIND_RAW, "ABCDEFGHIJKLMNOP"), ByteValue(u"Part", PLUGIN_KIND_RAW, "wxy")})
                  .start,
              0);
    // Starting at a trailer: the data go on in blocks 8 and 9.
    ASSERT_EQ(Run(kSettings, WriteSection(1, "Two", "block7.4-block8.1"),
                  {ByteValue(u"Two", PLUGIN_KIND_RAW, "0123456789abcd")})
                  .start,
              0);
    const auto card = Ejected();
    // The explicit length is needed because the expected text contains a zero, at which a plain C
    // string would end.
    EXPECT_EQ(Chars(Block(card, 4)), std::string("ABCwxy\0HIJKLMNOP", 16));
    // Twelve of the 14 characters fit into block 8 from byte 4 on, and the last two go to block 9.
    // The literal is split because digits right after \0 would be read as part of the octal
    // escape.
    EXPECT_EQ(Chars(Block(card, 8)), std::string("\0\0\0\0" "0123456789ab", 16));
    EXPECT_EQ(Chars(Block(card, 9)), std::string("cd") + std::string(14, '\0'));
}

TEST_P(QuorraOnPrinter, TheLastPrefixMatchIsWrittenAsUtf16) {
    // "Num" begins both "Num" and "NUMBER"; "No" would begin neither.
    ASSERT_EQ(Run(kSettings, WriteSection(1, "Num", "block4"),
                  {TextValue(u"Num", u"1"), TextValue(u"NUMBER", u"22"), TextValue(u"Other", u"3")})
                  .start,
              0);
    // "22" is stored as two UTF-16 characters, low byte first, so it takes four bytes; the rest of
    // the block is zero. The literal is split to keep the second 2 out of the escape.
    EXPECT_EQ(Chars(Block(Ejected(), 4)), std::string("2\0" "2\0", 4) + std::string(12, '\0'));
}

TEST_P(QuorraOnPrinter, ADroppedWriteFailsTheRunAndKeepsEarlierBlocks) {
    int writes = 0;
    // The counter moves only on write frames, because && evaluates it last; key loads and reads in
    // between do not shift it. The second write is the one for block 5.
    station_.dropIf = [&](const Bytes& f) {
        const bool write = (f[0] == 0xFF && f[1] == 0xD6) || (f[0] == 0xFD && f[1] == 0x37);
        return write && ++writes == 2;
    };
    const auto step = Run(kSettings, WriteSection(1, "V", "block4-block6"),
                          {ByteValue(u"V", PLUGIN_KIND_RAW, std::string(48, 'v'))});
    EXPECT_EQ(step.start, 2);
    const auto card = Ejected();
    EXPECT_EQ(Block(card, 4), Bytes(16, 'v'));
    // The dropped write ends the section at once, so block 6 is never tried either.
    EXPECT_EQ(Block(card, 5), Bytes(16, 0));
    EXPECT_EQ(Block(card, 6), Bytes(16, 0));
}

TEST_P(QuorraOnPrinter, ADifferingReadBackShowsTheBoxWritesOnAndFailsTheRun) {
    // Changes one data byte and leaves the status alone, so the read succeeds and only the
    // comparison fails. Byte 1 is data in both families: the second byte of the block for PC/SC
    // and the first for DUALi. The size test spares replies that hold only a status.
    station_.tamper = [](const Bytes& f, Bytes& reply) {
        const bool readOf4 = (f[0] == 0xFF && f[1] == 0xB0 && f[3] == 4) || (f[0] == 0xFD && f[1] == 0x35 && f[5] == 4);
        if (readOf4 && reply.size() > 3) reply[1] ^= 0x55;
    };
    const auto step = Run(kSettings, WriteSection(1, "V", "block4-block5"),
                          {ByteValue(u"V", PLUGIN_KIND_RAW, std::string(32, 'v'))});
    EXPECT_EQ(step.start, 2);
    // Exactly one box: block 4 is written whole and therefore read only once, and block 5 reads
    // back unchanged.
    EXPECT_EQ(Boxes(), std::vector<std::string>{Duali() ? "Data is different from Write and Read.."
                                                        : "Data is Differs from Write and Read.."});
    // Block 5 is written in spite of the difference in block 4, though the run as a whole fails.
    EXPECT_EQ(Block(Ejected(), 5), Bytes(16, 'v'));
}

// The key is well-formed but is not the card's, so the settings pass and the card refuses; a
// failed read section leaves no record.
TEST_P(QuorraOnPrinter, AReadThatTheCardRefusesFailsTheRun) {
    const auto step = Run(kSettings,
                          "[Field1]\nI/O=Output\nField=Stored\nFunc=ReadBlock\nArea=block4\nKey=A0A1A2A3A4A5\nKeyAB=A\n");
    EXPECT_EQ(step.start, 2);
    EXPECT_TRUE(step.records.empty());
}

TEST_P(QuorraOnPrinter, NoUidDiscardsTheRunsOutput) {
    // Replaces the UID replies with bare status bytes. Without its last two bytes the PC/SC reply
    // is empty, and the DUALi reply is shorter than the ten bytes required, so both end in an
    // empty UID.
    station_.tamper = [](const Bytes& f, Bytes& reply) {
        if (f[0] == 0xFF && f[1] == 0xCA) reply = {0x6A, 0x82};
        if (f[0] == 0xFD && f[1] == 0x00) reply = {0x01, 0x6A, 0x82};
    };
    const auto step = Run(kSettings,
                          "[Field1]\nI/O=Output\nField=Stored\nFunc=ReadBlock\nArea=block4\nKey=FFFFFFFFFFFF\n"
                          "[Field2]\nI/O=Output\nField=UID\n"
                          "[Field3]\nI/O=Output\nField=Later\nFunc=ReadBlock\nArea=block5\nKey=FFFFFFFFFFFF\n");
    // A missing UID does not count as a failed run: the start value stays 0, but the blocks read
    // before and after it are not delivered.
    EXPECT_EQ(step.start, 0);
    ExpectNoOutput();
}

INSTANTIATE_TEST_SUITE_P(Readers, QuorraOnPrinter, ::testing::ValuesIn(kStations), StationName);
