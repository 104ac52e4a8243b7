// The 125 kHz writer library against the reader library's virtual reader
// and tag. A copy of the library is loaded from the test's folder with a
// settings file of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/DynLib.h"
#include "testing/TempDir.h"
#include "ts_lf_sdk/TsLfSdk.h"

namespace {

using Write2 = std::int32_t (*)(std::int32_t, std::int32_t);
using Write3 = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t);

const char kPyrrelSettings[] = "[Tag]\r\nPassword=5A5A1234\r\nConfigWord=00148040\r\n";
// The virtual reader's configuration: a USB reader and a tag of the card
// stock (the same password and configuration word), with `changes` of the
// form "Section.Key=Value;...".
std::string ReaderIni(const std::string& changes = "") {
    std::map<std::string, std::map<std::string, std::string>> ini{
        {"Reader", {{"Kind", "USB"}, {"Version", "242"}}},
        {"Tag", {{"Present", "1"}, {"Password", "5A5A1234"}, {"Block0", "00148040"}, {"Block6", "3CC3A55A"}}},
    };
    std::istringstream in(changes);
    for (std::string item; std::getline(in, item, ';');) {
        const auto dot = item.find('.'), eq = item.find('=');
        if (dot == std::string::npos || eq == std::string::npos) continue;
        ini[item.substr(0, dot)][item.substr(dot + 1, eq - dot - 1)] = item.substr(eq + 1);
    }
    std::string out;
    for (const auto& [section, keys] : ini) {
        out += "[" + section + "]\n";
        for (const auto& [k, v] : keys) out += k + "=" + v + "\n";
    }
    return out;
}
const std::string kStockTag = ReaderIni();

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream in(TSLF_SimLog());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

class PyrrelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("BRELO_ROOT", root_.path().c_str(), 1);
        brelo::SetSleepScale(0);
        const std::string bin = std::getenv("BRELO_BIN_DIR");
        std::filesystem::copy_file(bin + "/plugin/additional/Pyrrel.so", dir_.path() + "/Pyrrel.so");
        WriteFile(dir_.path() + "/Pyrrel.ini", kPyrrelSettings);
        Reader(kStockTag);
        ASSERT_TRUE(lib_.Open(dir_.path() + "/Pyrrel.so")) << lib_.LastError();
        w26_ = lib_.Function<Write2>("Write_HID26Bit");
        w34_ = lib_.Function<Write2>("Write_HID34Bit");
        w35_ = lib_.Function<Write2>("Write_HID35Bit");
        w36_ = lib_.Function<Write3>("Write_HID36Bit");
        w37_ = lib_.Function<Write2>("Write_HID37Bit");
        ASSERT_TRUE(w26_ && w34_ && w35_ && w36_ && w37_);
    }
    void TearDown() override {
        lib_.Close();
        brelo::SetSleepScale(1);
        unsetenv("BRELO_ROOT");
    }
    // The virtual reader's configuration; the library reads it again.
    void Reader(const std::string& ini) {
        WriteFile(root_.path() + "/ts_lf_sdk.ini", ini);
        TSLF_SimReload();
    }
    static TSLF_SIM_TAG Tag() {
        TSLF_SIM_TAG t{};
        TSLF_SimTag(&t);
        return t;
    }
    // Every handle that opened was closed exactly once; none other was.
    static void ExpectClosedOnce() {
        std::map<std::string, int> opened, closed;
        for (const std::string& l : LogLines()) {
            if (l.rfind("Open ", 0) == 0) {
                const std::string h = l.substr(l.find("-> ") + 3);
                if (h != "-1") ++opened[h];
            } else if (l.rfind("Close ", 0) == 0) {
                ++closed[l.substr(6)];
            }
        }
        EXPECT_EQ(opened, closed);
        EXPECT_EQ(Tag().openHandles, 0);
    }
    static bool Logged(const std::string& prefix) {
        for (const std::string& l : LogLines())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    brelo::testing::TempDir root_, dir_;
    brelo::DynLib lib_;
    Write2 w26_ = nullptr, w34_ = nullptr, w35_ = nullptr, w37_ = nullptr;
    Write3 w36_ = nullptr;
};

TEST_F(PyrrelTest, RangeEdgesOfTheFiveFormats) {
    struct Case {
        int bits;
        std::int32_t facility, issue, card;
        std::int32_t want;
    } cases[] = {
        {26, 256, 0, 1, -3},   {26, -1, 0, 1, -3},        {26, 1, 0, 0, -4},       {26, 1, 0, 65536, -4},
        {26, 1, 0, -1, -4},    {26, 255, 0, 65535, 0},    {26, 0, 0, 1, 0},        {34, 65536, 0, 1, -3},
        {34, 1, 0, 65536, -4}, {34, 65535, 0, 65535, 0},  {35, 4096, 0, 1, -3},    {35, 1, 0, 1048576, -4},
        {35, 4095, 0, 1048575, 0}, {37, 65536, 0, 1, -3}, {37, 1, 0, 524288, -4},  {37, 65535, 0, 524287, 0},
        {36, 256, 0, 1, -3},   {36, 256, 1024, 0, -3},    {36, 1, 1024, 1, -2},    {36, 1, -1, 1, -2},
        {36, 1, 1024, 0, -2},  {36, 1, 0, 0, -4},         {36, 1, 0, 65536, -4},   {36, 255, 1023, 65535, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.facility) + "/" + std::to_string(c.issue) +
                     "/" + std::to_string(c.card));
        Reader(kStockTag);
        std::int32_t r;
        switch (c.bits) {
        case 26: r = w26_(c.facility, c.card); break;
        case 34: r = w34_(c.facility, c.card); break;
        case 35: r = w35_(c.facility, c.card); break;
        case 37: r = w37_(c.facility, c.card); break;
        default: r = w36_(c.facility, c.issue, c.card); break;
        }
        EXPECT_EQ(r, c.want);
        if (c.want != 0) {
            EXPECT_TRUE(LogLines().empty()) << "the reader was called";
            continue;
        }
        const TSLF_SIM_TAG t = Tag();
        EXPECT_EQ(t.format, c.bits);
        EXPECT_EQ(t.facility, c.facility);
        EXPECT_EQ(t.card, c.card);
        if (c.bits == 36) {
            EXPECT_EQ(t.issue, c.issue);
        }
        ExpectClosedOnce();
    }
}

TEST_F(PyrrelTest, SuccessWritesTheNumberAndTheConfigurationWordInTheirCalls) {
    Reader(kStockTag);
    EXPECT_EQ(w37_(1234, 98765), 0);
    const TSLF_SIM_TAG t = Tag();
    EXPECT_EQ(t.format, 37);
    EXPECT_EQ(t.facility, 1234);
    EXPECT_EQ(t.card, 98765);
    const std::uint8_t config[4] = {0x00, 0x14, 0x80, 0x40};
    EXPECT_EQ(0, std::memcmp(t.block0, config, 4));
    const std::vector<std::string> want{
        "GetUSBDeviceNames 255",     "Open LF-USB-1 19200 0 1000 -> 1", "GetDeviceVersion 1 4 32",
        "SetFilter 1 9 4B 1",        "SetAnswerMode 1 2",               "Login 1 9 4",
        "Read 1 9 6 4",              "Read 1 9 0 4",                    "Write_FSK37Bit 1 9 1234 98765 0",
        "Write 1 9 0 00148040 0",    "Read_FSK37Bit 1",                 "Close 1"};
    EXPECT_EQ(LogLines(), want);
}

struct Scenario {
    const char* name;
    const char* reader;  // added to the stock tag's configuration
    int bits;            // 26 or 36
    std::int32_t want;
};

class PyrrelScenario : public PyrrelTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(PyrrelScenario, GivesItsResultAndClosesWhatItOpened) {
    const Scenario& s = GetParam();
    Reader(ReaderIni(s.reader));
    const std::int32_t r = s.bits == 36 ? w36_(12, 7, 345) : w26_(12, 345);
    EXPECT_EQ(r, s.want);
    ExpectClosedOnce();
    if (s.want != 0 && s.want != -7) {
        EXPECT_FALSE(Logged("Write")) << "the tag was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pyrrel, PyrrelScenario,
    ::testing::Values(
        Scenario{"noReader", "Reader.Kind=None", 26, -1},
        Scenario{"usbVersionFails", "Reader.VersionFailures=1", 26, -1},
        Scenario{"version241Refused", "Reader.Version=241", 26, -1},
        Scenario{"version242Taken", "Reader.Version=242", 26, 0},
        Scenario{"version150Refused", "Reader.Version=150", 26, -1},
        Scenario{"version151TakenOdd", "Reader.Version=151", 26, 0},
        Scenario{"version330RefusedEven", "Reader.Version=330", 26, -1},
        Scenario{"serialReader", "Reader.Kind=Serial", 26, 0},
        Scenario{"serialOpensOnThirdTry", "Reader.Kind=Serial;Reader.OpenFailures=2", 26, 0},
        Scenario{"serialVersionRetried", "Reader.Kind=Serial;Reader.VersionFailures=2", 26, 0},
        Scenario{"serialNeverOpens", "Reader.Kind=Serial;Reader.OpenFailures=100", 26, -1},
        Scenario{"serialVersionRefused", "Reader.Kind=Serial;Reader.Version=200", 26, -1},
        Scenario{"loginRefused", "Faults.RefuseLogin=1", 26, -5},
        Scenario{"otherTagPassword", "Tag.Password=00000000", 26, -5},
        Scenario{"block6NotComplementary", "Tag.Block6=3CC3A55B", 26, -6},
        Scenario{"block0Unexpected", "Tag.Block0=00148041", 26, -8},
        Scenario{"writeNotTaken", "Faults.WriteNotTaken=1", 26, -7},
        Scenario{"issueCodeNotTaken", "Faults.IssueNotTaken=1", 36, -7},
        Scenario{"issueCodeTaken", "", 36, 0}),
    [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.name); });

TEST_F(PyrrelTest, SerialOpenAttemptsAreBounded) {
    Reader(ReaderIni("Reader.Kind=Serial;Reader.OpenFailures=100"));
    EXPECT_EQ(w26_(1, 1), -1);
    int opens = 0;
    for (const std::string& l : LogLines()) opens += l.rfind("Open ", 0) == 0;
    EXPECT_EQ(opens, 5);
}

TEST_F(PyrrelTest, WithoutUsableSettingsNoReaderIsTouched) {
    for (const char* settings : {"", "[Tag]\r\nPassword=5A5A12\r\nConfigWord=00148040\r\n",
                                 "[Tag]\r\nPassword=5A5A1234\r\nConfigWord=0014804G\r\n"}) {
        WriteFile(dir_.path() + "/Pyrrel.ini", settings);
        Reader(kStockTag);
        EXPECT_EQ(w26_(1, 1), -1) << settings;
        EXPECT_TRUE(LogLines().empty());
    }
}

TEST(PyrrelInstall, ShippedSettingsFileIsReadableByItsUserOnly) {
    const std::string path = std::string(std::getenv("BRELO_BIN_DIR")) + "/plugin/additional/Pyrrel.ini";
    const auto perms = std::filesystem::status(path).permissions();
    using P = std::filesystem::perms;
    EXPECT_NE(perms & P::owner_read, P::none);
    EXPECT_EQ(perms & (P::group_all | P::others_all), P::none);
}

}  // namespace
