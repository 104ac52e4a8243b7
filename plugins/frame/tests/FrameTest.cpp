// The frame shared by the plug-ins: the records against hand-built bytes,
// the log, and the exports' behaviour through the test host.
#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "frame/PluginFrame.h"
#include "platform/Event.h"
#include "testing/PluginFixture.h"

using namespace brelo::testing;
using brelo::plugin::Bytes;

namespace {

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutName(Bytes& b, std::size_t at, const std::u16string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        b[at + 2 * i] = static_cast<std::uint8_t>(name[i]);
        b[at + 2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
}
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::int32_t FakeCallback(std::uint32_t, std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t*,
                          std::uint8_t*) {
    return 0;
}

// A reader answering FF CA with a UID and everything else with 6A 00.
Transmitter UidReader(Bytes uid) {
    return [uid](std::int32_t, std::int32_t n, const std::uint8_t* f, std::int32_t* rl, std::uint8_t* r) {
        Bytes a = n >= 2 && f[0] == 0xFF && f[1] == 0xCA ? uid : Bytes();
        if (a.empty()) a = {0x6A, 0x00};
        else a.insert(a.end(), {0x90, 0x00});
        std::copy(a.begin(), a.end(), r);
        *rl = static_cast<std::int32_t>(a.size());
        return 0;
    };
}

}  // namespace

TEST(PluginRecords, InputRecordAsTheHostBuildsIt) {
    const Bytes data = BuildPluginData(7, u"DUALi", &FakeCallback, {TextValue(u"Name", u"AB")});
    Bytes expected(168, 0);
    Put32(expected, 0, 7);
    Put32(expected, 4, 168);
    Put32(expected, 8, 2);
    PutName(expected, 12, u"DUALi");
    Put32(expected, 76, PLUGIN_KIND_READER);
    Put32(expected, 80, 8);
    const PLUGINXMITPROC cb = &FakeCallback;
    std::memcpy(expected.data() + 84, &cb, 8);
    PutName(expected, 92, u"Name");
    Put32(expected, 156, PLUGIN_KIND_TEXT);
    Put32(expected, 160, 4);
    expected[164] = 'A';
    expected[166] = 'B';
    EXPECT_EQ(data, expected);
}

TEST(PluginRecords, InputCopyTakesOnlyWhatLiesInsideTheRecord) {
    const Bytes full = BuildPluginData(9, u"Reader", &FakeCallback,
                                       {TextValue(u"One", u"1"), ByteValue(u"Two", PLUGIN_KIND_RAW, "xyz")});
    ASSERT_EQ(full.size(), 92u + 74u + 75u);
    struct Case {
        const char* what;
        Bytes data;
        std::int64_t size;
        std::size_t entries;
        bool callback;
    };
    Bytes bigCount = full;
    Put32(bigCount, 8, 9);
    Bytes smallHeader = full;
    Put32(smallHeader, 4, 92 + 74);
    Bytes hugeLength = full;
    Put32(hugeLength, 92 + 68, 0xFFFFFFF0u);
    Bytes shortReader = BuildPluginData(9, u"Reader", nullptr, {});
    Put32(shortReader, 80, 4);  // a 32-bit address cannot be a callback here
    const Case cases[] = {
        {"whole record", full, static_cast<std::int64_t>(full.size()), 3, true},
        {"count beyond the entries", bigCount, static_cast<std::int64_t>(full.size()), 3, true},
        {"buffer cut inside entry 2", full, static_cast<std::int64_t>(full.size() - 1), 2, true},
        {"record size smaller than the buffer", smallHeader, static_cast<std::int64_t>(full.size()), 2, true},
        {"entry length beyond the record", hugeLength, static_cast<std::int64_t>(full.size()), 1, true},
        {"shorter than the header", full, 11, 0, false},
        {"reader entry of 4 bytes", shortReader, static_cast<std::int64_t>(shortReader.size()), 1, false},
    };
    for (const Case& c : cases) {
        const brelo::plugin::InputCopy in = brelo::plugin::ParseInput(c.data.data(), c.size);
        EXPECT_EQ(in.entries.size(), c.entries) << c.what;
        EXPECT_EQ(in.callback != nullptr, c.callback) << c.what;
    }
    const brelo::plugin::InputCopy in = brelo::plugin::ParseInput(full.data(), static_cast<std::int64_t>(full.size()));
    EXPECT_EQ(in.deviceId, 9u);
    EXPECT_EQ(in.ReaderName(), u"Reader");
    EXPECT_EQ(in.entries[2].data, (Bytes{'x', 'y', 'z'}));
    EXPECT_EQ(in.entries[2].kind, PLUGIN_KIND_RAW);
    EXPECT_EQ(brelo::plugin::ParseInput(nullptr, 100).entries.size(), 0u);
}

TEST(PluginRecords, OutputRecordsArePackedAndGrow) {
    brelo::plugin::OutputBuffer out;
    std::int32_t length = -1, count = -1;
    EXPECT_EQ(out.First(&length, &count), nullptr);
    out.Allocate(10);
    const std::u16string longName(40, u'N');
    const Bytes a = {1, 2, 3};
    out.Append(longName, 3, a.data(), a.size());
    out.Append(u"B", 1, nullptr, 0);
    const auto* first = reinterpret_cast<const std::uint8_t*>(out.First(&length, &count));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(length, 72 + 3 + 72);
    EXPECT_EQ(count, 2);
    Bytes expected(147, 0);
    PutName(expected, 0, std::u16string(31, u'N'));
    Put32(expected, 64, 3);
    Put32(expected, 68, 3);
    expected[72] = 1;
    expected[73] = 2;
    expected[74] = 3;
    PutName(expected, 75, u"B");
    Put32(expected, 75 + 64, 1);
    EXPECT_EQ(Bytes(first, first + 147), expected);
    const auto records = ReadPluginRecords(reinterpret_cast<const PLUGINOUTPUT*>(first), length, count);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name.size(), 31u);
    out.Release();
    out.Append(u"C", 1, a.data(), a.size());
    EXPECT_EQ(out.First(&length, &count), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(count, 0);
}

class FrameTest : public PluginTest {};

TEST_F(FrameTest, LogLinesAreUtf16WithOneMarkAndTakeTextAsData) {
    const brelo::LocalTime t{2026, 3, 4, 5, 6, 7, 89, 3};
    brelo::PinLocalTimeForTests(&t);
    brelo::plugin::PluginLog log("quorra.log");
    log.Write(u"a %s %d b");
    log.Write(u"x");
    brelo::PinLocalTimeForTests(nullptr);
    const std::string expected = "\xFF\xFE" + brelo::U16ToLEBytes(u"[QUORRA] 2026.03.04 05:06:07.089 - a %s %d b\r\n"
                                                                 u"[QUORRA] 2026.03.04 05:06:07.089 - x\r\n");
    EXPECT_EQ(ReadAll(Documents("quorra.log")), expected);
    struct stat st {};
    ASSERT_EQ(stat(Documents("quorra.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FrameTest, InformationRecordOfEachPlugin) {
    struct Case {
        const char* library;
        std::u16string name, description;
    } cases[] = {
        {"Quorra.so", u"Quorra_Mifare1K", u"Mifare1K Sample"},
        {"Ostrel.so", u"Ostrel", u"Desfire Sample"},
        {"Velmont.so", u"Velmont", u"Mifare RF Plugin for Acquire UID(CSN)."},
    };
    for (const Case& c : cases) {
        Load(c.library, "", "");
        EXPECT_EQ(host_.getPluginInfo(nullptr), -1) << c.library;
        std::uint8_t raw[708];
        std::memset(raw, 0xCC, sizeof raw);
        ASSERT_EQ(host_.getPluginInfo(reinterpret_cast<PLUGININFO*>(raw)), 0) << c.library;
        EXPECT_EQ(brelo::U16FromFixed(reinterpret_cast<const char16_t*>(raw), 64), c.name);
        EXPECT_EQ(brelo::U16FromFixed(reinterpret_cast<const char16_t*>(raw + 128), 256), c.description);
        std::uint32_t type, wait, timeout;
        std::memcpy(&type, raw + 640, 4);
        std::memcpy(&wait, raw + 644, 4);
        std::memcpy(&timeout, raw + 648, 4);
        EXPECT_EQ(type, 256u);
        EXPECT_EQ(wait, 0u);
        EXPECT_EQ(timeout, 0u);
        EXPECT_EQ(Bytes(raw + 652, raw + 708), Bytes(56, 0xCC)) << c.library;
        EXPECT_EQ(host_.endPlugin(nullptr, 0), 0) << "EndPlugin without a run, " << c.library;
        host_.Unload();
    }
}

// The settings scan through the MIFARE plug-in, with UID sections against
// a reader that always answers.
class ScanTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        device_ = RegisterEngine(UidReader({0xDE, 0xAD, 0xBE, 0xEF}));
    }
    void TearDown() override {
        UnregisterEngine(device_);
        FrameTest::TearDown();
    }
    PluginHost::Step Run(const std::string& ini, std::vector<PluginValue> values = {}) {
        std::ofstream(dir_.File("Quorra_Mifare1K.ini"), std::ios::trunc) << ini;
        return host_.Run(BuildPluginData(device_, u"Virtual RF", HostTransmitProc(), values), u"Virtual RF");
    }
    static std::vector<std::u16string> Names(const std::vector<PluginRecord>& records) {
        std::vector<std::u16string> n;
        for (const auto& r : records) n.push_back(r.name);
        return n;
    }
    std::uint32_t device_ = 0;
};

TEST_F(ScanTest, SectionsRunOnceInAscendingOrder) {
    const auto cwd = std::filesystem::current_path();
    Load("Quorra.so", "", "");
    const auto step = Run("[Field1]\nI/O=Output\nField=First\nFunc=UID\n"
                          "[Field3]\nI/O=Output\nField=Third\n"
                          "[Field2]\nI/O=Output\nField=Second\n"
                          "[Field0]\nI/O=Output\nField=Zero\n");
    EXPECT_EQ(step.start, 0);
    EXPECT_EQ(Names(step.records), (std::vector<std::u16string>{u"First", u"Third"}));
    EXPECT_EQ(step.records[0].Text(), u"DEADBEEF");
    EXPECT_EQ(step.records[0].kind, PLUGIN_KIND_TEXT);
    EXPECT_EQ(step.name, u"First");
    EXPECT_EQ(step.text, u"DEADBEEF");
    EXPECT_EQ(std::filesystem::current_path(), cwd);  // the host is threaded: never changed

    // The first record as the host reads it.
    std::int32_t length = 0, count = 0;
    const auto* raw = reinterpret_cast<const std::uint8_t*>(
        reinterpret_cast<PFN_GetOutputInfo>(host_.getOutputInfo)(&length, &count));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(length, 2 * (72 + 16));
    EXPECT_EQ(count, 2);
    Bytes expected(88, 0);
    PutName(expected, 0, u"First");
    Put32(expected, 64, PLUGIN_KIND_TEXT);
    Put32(expected, 68, 16);
    PutName(expected, 72, u"DEADBEEF");
    EXPECT_EQ(Bytes(raw, raw + 88), expected);
}

TEST_F(ScanTest, TheMifarePluginLogsItsLoadAndUnload) {
    Load("Quorra.so", "", "");
    host_.Unload();
    const std::string log = ReadAll(Documents("quorra.log"));
    const std::u16string text = brelo::U16FromLEBytes(std::string_view(log).substr(2));
    EXPECT_EQ(log.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(text.find(u" - InitInstance()\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u" - ExitInstance()\r\n"), std::u16string::npos);
}

TEST_F(ScanTest, BlanksAroundTheEqualsSignAndLongNames) {
    Load("Quorra.so", "", "");
    std::string ini;
    for (int i = 1; i <= 6; ++i)
        ini += "[Field" + std::to_string(i) + "]\r\nI/O = Output\r\nField = F" + std::to_string(i) + "\r\n";
    ini += "[Field7]\r\nI/O=Output\r\nField=" + std::string(32, 'L') + "\r\n";
    const auto step = Run(ini);
    ASSERT_EQ(step.records.size(), 7u);
    EXPECT_EQ(step.records[5].name, u"F6");
    EXPECT_EQ(step.records[6].name, std::u16string(31, u'L'));
}

TEST_F(ScanTest, SecondStartReplacesTheFirstRun) {
    Load("Quorra.so", "", "");
    EXPECT_EQ(Run("[Field1]\nI/O=Output\nField=One\n[Field2]\nI/O=Output\nField=Two\n").records.size(), 2u);
    std::int32_t length = 0, count = 0;
    const auto step = Run("[Field1]\nI/O=Output\nField=Again\n");
    EXPECT_EQ(Names(host_.OutputRecords(&length, &count)), (std::vector<std::u16string>{u"Again"}));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(length, 72 + 16);
    EXPECT_EQ(host_.endPlugin(nullptr, 0), 0);
    bool buffer = true;
    EXPECT_TRUE(host_.OutputRecords(&length, &count, &buffer).empty());
    EXPECT_FALSE(buffer);
}

TEST_F(ScanTest, MissingSettingsFileFailsWithTheHostsBox) {
    Load("Quorra.so", "", "");
    const auto step = host_.Run(BuildPluginData(device_, u"Virtual RF", HostTransmitProc(), {}), u"Virtual RF");
    EXPECT_EQ(step.start, -1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Failed to open ini path"}));
    EXPECT_FALSE(step.hasOutput);
}

TEST_F(ScanTest, HostEventIsSignalledWhenTheRunEnds) {
    Load("Quorra.so", "Quorra_Mifare1K.ini", "[Field1]\nI/O=Output\nField=UID\n");
    struct HostEvent : PLUGINEVENT {
        brelo::Event done;
        std::atomic<std::thread::id> by;
    } event;
    event.Signal = [](PLUGINEVENT* self) {
        auto* e = static_cast<HostEvent*>(self);
        e->by = std::this_thread::get_id();
        e->done.Set();
    };
    PLUGININFO info{};
    ASSERT_EQ(host_.getPluginInfo(&info), 0);
    const Bytes data = BuildPluginData(device_, u"Virtual RF", HostTransmitProc(), {});
    ASSERT_EQ(host_.startPlugin(&event, reinterpret_cast<const PLUGINDATA*>(data.data()),
                                static_cast<std::int32_t>(data.size())),
              0);
    ASSERT_TRUE(event.done.Wait(10000));
    EXPECT_NE(event.by.load(), std::this_thread::get_id());
    const auto records = host_.OutputRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Text(), u"DEADBEEF");
    EXPECT_EQ(host_.endPlugin(nullptr, 0), 0);
}

TEST_F(ScanTest, TwoHostThreadsTakeTurns) {
    Load("Quorra.so", "Quorra_Mifare1K.ini", "[Field1]\nI/O=Output\nField=UID\n");
    PLUGININFO info{};
    ASSERT_EQ(host_.getPluginInfo(&info), 0);
    const Bytes data = BuildPluginData(device_, u"Virtual RF", HostTransmitProc(), {});
    std::atomic<int> failures{0};
    auto run = [&] {
        for (int i = 0; i < 20; ++i) {
            if (host_.startPlugin(nullptr, reinterpret_cast<const PLUGINDATA*>(data.data()),
                                  static_cast<std::int32_t>(data.size())) != 0)
                ++failures;
            std::int32_t length = 0, count = 0;
            reinterpret_cast<PFN_GetOutputInfo>(host_.getOutputInfo)(&length, &count);
        }
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(host_.endPlugin(nullptr, 0), 0);
}

TEST_F(ScanTest, UnloadingWaitsForARunningWorker) {
    // A reader that takes its time, so the run is still going at the unload.
    const std::uint32_t slow = RegisterEngine([](std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t* rl,
                                                 std::uint8_t* r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        r[0] = 0x11;
        r[1] = 0x90;
        r[2] = 0x00;
        *rl = 3;
        return 0;
    });
    const std::string path = InstallPlugin(dir_.path(), "Quorra.so", "Quorra_Mifare1K.ini",
                                           "[Field1]\nI/O=Output\nField=UID\n");
    for (bool endFirst : {true, false}) {
        ASSERT_TRUE(host_.Load(path)) << host_.Error();
        PLUGININFO info{};
        ASSERT_EQ(host_.getPluginInfo(&info), 0);
        PLUGINEVENT event{[](PLUGINEVENT*) {}};
        const Bytes data = BuildPluginData(slow, u"Virtual RF", HostTransmitProc(), {});
        ASSERT_EQ(host_.startPlugin(&event, reinterpret_cast<const PLUGINDATA*>(data.data()),
                                    static_cast<std::int32_t>(data.size())),
                  0);
        if (endFirst) host_.Release();
        else host_.Unload();
        EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still mapped, endFirst " << endFirst;
    }
    UnregisterEngine(slow);
}
