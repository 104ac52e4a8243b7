// The DESFire plug-in: its frames, and whole runs against the virtual
// printer's DESFire card, with the log they leave.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "OstrelSteps.h"
#include "testing/PrinterPluginFixture.h"

using namespace brelo::testing;
using brelo::plugin::Bytes;

namespace {
Bytes Hex(const std::string& text) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3)
        b.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return b;
}
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
const char* kSettings = "Ostrel.ini";
}  // namespace

TEST(OstrelFrames, AsTheReaderTakesThem) {
    ostrel::FrameParams p;
    p.file = 1;
    p.offset = 2;
    p.length = 16;
    ostrel::FrameParams w;
    w.file = 3;
    w.length = 3;
    w.data = {'a', 'b', 'c'};
    const struct {
        int command;
        const ostrel::FrameParams& params;
        Bytes frame;
    } cases[] = {
        {ostrel::kFindCard, p, Hex("FE 4C FE FE 00 04 00 00 01 00 00")},
        {ostrel::kSelectApp, p, Hex("FE 3A FE FE 07 02 00 04 5A 00 00 01 00")},
        {ostrel::kAuthenticate, p, Hex("FE 3A FE FE 12 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")},
        {ostrel::kCreateFile, p, Hex("FE 3A FE FE 0B 02 00 08 CD 01 00 EE EE 50 00 00 00")},
        {ostrel::kRead, p, Hex("FE 3A FE FE 0B 02 00 08 BD 01 02 00 00 10 00 00 00")},
        {ostrel::kWrite, w, Hex("FE 3A FE FE 0E 02 00 08 3D 03 00 00 00 03 00 00 61 62 63 00")},
    };
    for (const auto& c : cases) EXPECT_EQ(ostrel::BuildFrame(c.command, c.params), c.frame) << c.command;

    ostrel::FrameParams k;
    k.keyNo = 7;
    k.key.assign(16, 0xAB);
    const Bytes auth = ostrel::BuildFrame(ostrel::kAuthenticate, k);
    EXPECT_EQ(ostrel::LoggedFrame(ostrel::kAuthenticate, auth), u"fe3afefe12" + std::u16string(34, u'*') + u"0000");
    EXPECT_EQ(ostrel::LoggedFrame(ostrel::kRead, ostrel::BuildFrame(ostrel::kRead, p)),
              u"fe3afefe0b020008bd0102000010000000");
}

TEST(OstrelFrames, ReadValueIsTheDataAfterTheStatusBytes) {
    Bytes longer = {0x00, 0x00};
    for (int i = 0; i < 20; ++i) longer.push_back(static_cast<std::uint8_t>(i + 1));
    longer.insert(longer.end(), {0x90, 0x00});
    Bytes first16(longer.begin() + 2, longer.begin() + 18);
    const struct {
        Bytes reply, value;
    } cases[] = {
        {Hex("00 00 41 42 90 00"), Hex("41 42 00 00 00 00 00 00 00 00 00 00 00 00 00 00")},
        {longer, first16},
        {Hex("00 00 90 00"), Bytes(16, 0)},
        {Hex("90 00"), Bytes(16, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(ostrel::ReadValue(c.reply), c.value);
    EXPECT_TRUE(ostrel::CardAccepted(Hex("00 00 90 00")));
    EXPECT_FALSE(ostrel::CardAccepted(Hex("00 F0 90 00")));
    EXPECT_FALSE(ostrel::CardAccepted(Hex("00 00 6A 82")));
}

class OstrelOnPrinter : public PrinterPluginTest {
protected:
    void SetUp() override {
        PrinterPluginTest::SetUp();
        OpenPrinter("DESFIRE");
        Load("Ostrel.so", "", "");
    }
    std::vector<std::uint8_t> CardCommands() const {
        std::vector<std::uint8_t> c;
        for (const auto& s : station_.Frames()) c.push_back(s.frame[1] == 0x4C ? 0x4C : s.frame[8]);
        return c;
    }
    static Bytes File(const brelo::vprinter::Card& card, std::uint8_t file) {
        const auto app = card.desfire.apps.find(1);
        if (app == card.desfire.apps.end()) return {};
        const auto f = app->second.find(file);
        return f == app->second.end() ? Bytes() : f->second;
    }
};

TEST_P(OstrelOnPrinter, WritesAMissingFileReadsItAndTheUid) {
    const auto step = Run(kSettings,
                          "[Field1]\nI/O=Input\nField=Name\nFileno=1\nOffset=2\nSize=8\n"
                          "[Field2]\nI/O=Output\nField=Stored\nFunc=ReadBlock\nFileno=1\nOffset=0\nSize=12\n"
                          "Type=Other\n"
                          "[Field3]\nI/O=Output\nField=Serial\nFunc=ReadUID\n",
                          {TextValue(u"Name", u"AB")});
    EXPECT_EQ(step.start, 0);
    // Prepared; the write finds no file, makes it and writes again, then
    // reads; the read section opens the card again; the UID section.
    EXPECT_EQ(CardCommands(), (std::vector<std::uint8_t>{0x4C, 0x5A, 0x00, 0x3D, 0xCD, 0x3D, 0xBD, 0x4C, 0x5A, 0x00,
                                                          0xBD, 0x4C}));
    ASSERT_EQ(step.records.size(), 2u);
    EXPECT_EQ(step.records[0].name, u"Stored");
    EXPECT_EQ(step.records[0].kind, PLUGIN_KIND_RAW);
    EXPECT_EQ(step.records[0].value, Hex("00 00 41 00 42 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(step.records[1].Text(), CardUid());
    Bytes file(80, 0);
    file[2] = 'A';
    file[4] = 'B';
    EXPECT_EQ(File(Ejected(), 1), file);
}

TEST_P(OstrelOnPrinter, SizesAndFieldLengths) {
    const struct {
        const char* size;
        std::size_t field;
        int result;
        bool writes;
    } cases[] = {
        {"8", 8, 0, true},
        {"300", 1, 0, true},    // its low byte: 44
        {"250", 1, 2, false},   // the WRITE frame's length byte would wrap
        {"100", 1, 2, true},    // more than the card's 80-byte file
        {"2", 3, 2, false},     // the field does not fit
    };
    for (const auto& c : cases) {
        const std::size_t before = station_.Frames().size();
        const auto step = Run(kSettings, std::string("[Field1]\nI/O=Input\nField=V\nFileno=4\nOffset=0\nSize=") +
                                             c.size + "\n",
                              {ByteValue(u"V", PLUGIN_KIND_RAW, std::string(c.field, 'v'))});
        EXPECT_EQ(step.start, c.result) << c.size;
        bool wrote = false;
        for (std::size_t i = before; i < station_.Frames().size(); ++i) wrote |= station_.Frames()[i].frame[8] == 0x3D;
        EXPECT_EQ(wrote, c.writes) << c.size;
    }
    Bytes file(80, 0);
    file[0] = 'v';  // the 44-byte write of one 'v' cleared the first write's rest
    EXPECT_EQ(File(Ejected(), 4), file);
}

TEST_P(OstrelOnPrinter, AReadOfAMissingFileAddsNoRecord) {
    const auto step = Run(kSettings, "[Field1]\nI/O=Output\nField=Stored\nFunc=ReadBlock\nFileno=5\nSize=4\n");
    EXPECT_EQ(step.start, 2);
    EXPECT_TRUE(step.records.empty());
}

TEST_P(OstrelOnPrinter, LogsEveryCommandWithTheKeyMasked) {
    const brelo::LocalTime t{2026, 3, 4, 5, 6, 7, 89, 3};
    brelo::PinLocalTimeForTests(&t);
    const auto step = Run(kSettings,
                          "[Desfire]\nKeyNo=1\nKey=0102030405060708 090A0B0C0D0E0F10\n"
                          "[Field1]\nI/O=Output\nField=Serial\n");
    brelo::PinLocalTimeForTests(nullptr);
    EXPECT_EQ(step.start, 0);
    const std::string raw = ReadAll(Documents("ostrel.log"));
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(raw.substr(0, 2), "\xFF\xFE");
    const std::u16string text = brelo::U16FromLEBytes(std::string_view(raw).substr(2));
    std::vector<std::u16string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(u"\r\n", at);
        ASSERT_NE(end, std::u16string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    const std::u16string p = u"[QUORRA] 2026.03.04 05:06:07.089 - ";
    const std::u16string uid = CardUid();
    const std::u16string lowerUid = brelo::U16ToLowerAscii(uid);
    const std::vector<std::u16string> expected = {
        p + u"[CMD ] => DUALI_CMD_FINDCARD",
        p + u"[SEND] => fe4cfefe00040000010000",
        p + u"[RECV] => 000000000000000007" + lowerUid + u"9000",
        p + u"[CMD ] => DUALI_CMD_SELECTAPP",
        p + u"[SEND] => fe3afefe070200045a00000100",
        p + u"[RECV] => 00009000",
        p + u"[CMD ] => DUALI_CMD_AUTHENTICATION",
        p + u"[SEND] => fe3afefe12" + std::u16string(34, u'*') + u"0000",
        p + u"[RECV] => 00009000",
        p + u"[CMD ] => DUALI_CMD_FINDCARD",
        p + u"[SEND] => fe4cfefe00040000010000",
        p + u"[RECV] => 000000000000000007" + lowerUid + u"9000",
    };
    EXPECT_EQ(lines, expected);
    // The key went to the card, never to the log.
    const auto frames = station_.Frames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(Bytes(frames[2].frame.begin() + 5, frames[2].frame.begin() + 22),
              Hex("01 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"));
    struct stat st {};
    ASSERT_EQ(stat(Documents("ostrel.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(step.records.size(), 1u);
    EXPECT_EQ(step.records[0].Text(), uid);
}

TEST_P(OstrelOnPrinter, ACardThatCannotBePreparedEndsTheRunWithOne) {
    const struct {
        const char* desfire;
        bool sendsAuth;
    } cases[] = {
        {"[Desfire]\nKeyNo=2\n", true},          // the card knows no key 2
        {"[Desfire]\nKey=0102\n", false},        // not a 16-byte key
        {"[Desfire]\nKey=", false},
    };
    for (const auto& c : cases) {
        const std::size_t before = station_.Frames().size();
        std::string ini = c.desfire;
        if (ini.back() == '=') ini += std::string(31, '0') + "G\n";
        const auto step = Run(kSettings, ini + "[Field1]\nI/O=Output\nField=Serial\n");
        EXPECT_EQ(step.start, 1) << c.desfire;
        bool auth = false;
        for (std::size_t i = before; i < station_.Frames().size(); ++i) auth |= station_.Frames()[i].frame[4] == 0x12;
        EXPECT_EQ(auth, c.sendsAuth) << c.desfire;
        std::int32_t length = -1, count = -1;
        EXPECT_TRUE(host_.OutputRecords(&length, &count).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(DualiReaders, OstrelOnPrinter, ::testing::Values(kStations[1], kStations[3], kStations[4]), StationName);

class OstrelOtherReaders : public PrinterPluginTest {};

TEST_P(OstrelOtherReaders, SendNothingLogNothingAndSucceed) {
    OpenPrinter("DESFIRE");
    Load("Ostrel.so", "", "");
    const auto step = Run(kSettings,
                          "[Field1]\nI/O=Input\nField=Missing\nFileno=1\nSize=4\n"
                          "[Field2]\nI/O=Output\nField=Stored\nFunc=ReadBlock\nFileno=1\nSize=4\n"
                          "[Field3]\nI/O=Output\nField=Serial\n");
    EXPECT_EQ(step.start, 0);
    EXPECT_TRUE(station_.Frames().empty());
    EXPECT_TRUE(step.records.empty());
    struct stat st {};
    EXPECT_NE(stat(Documents("ostrel.log").c_str(), &st), 0);
}

INSTANTIATE_TEST_SUITE_P(PcScReaders, OstrelOtherReaders, ::testing::Values(kStations[0], kStations[2]), StationName);

