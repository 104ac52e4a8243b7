// The UHF plug-in through the test host, against the simulated reader on a
// pseudo-terminal listed in the registry store's serial-port key.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>

#include "platform/SerialPort.h"
#include "testing/PluginFixture.h"

extern char** environ;

namespace {

using brelo::testing::Bytes;
using brelo::testing::BuildPluginData;
using brelo::testing::TextValue;

const std::string kEpcHex = "E20034120102030405060708";
const std::u16string kEpcText = u"E2 00 34 12 01 02 03 04 05 06 07 08";

const std::string kSettings =
    "[Field1]\r\nI/O=Input\r\nField=Text\r\n[Field2]\r\nI/O=Output\r\nField=EPC\r\n";

class UlmeraTest : public brelo::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        setenv("BRELO_ROOT", root_.path().c_str(), 1);
    }
    void TearDown() override {
        host_.Unload();  // stops the receive thread before the line goes
        StopSim();
        unsetenv("BRELO_ROOT");
        PluginTest::TearDown();
    }

    // Starts the simulated reader on a new pseudo-terminal.
    void StartSim(const std::string& modes, const std::string& password = "00000000",
                  const std::string& epc = kEpcHex) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = ptsname(master_);
        // Held open so the master never sees a hang-up between the plug-in's opens.
        keep_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(keep_, 0);
        termios t{};
        tcgetattr(keep_, &t);
        cfmakeraw(&t);
        tcsetattr(keep_, TCSANOW, &t);
        log_ = root_.path() + "/uhf.log";
        const std::string program = std::string(std::getenv("BRELO_BIN_DIR")) + "/BreloUhfReader";
        std::vector<std::string> args{program, "--fd", "3", "--epc", epc, "--log", log_, "--password", password};
        if (!modes.empty()) {
            args.push_back("--mode");
            args.push_back(modes);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, master_, 3);
        ASSERT_EQ(posix_spawn(&sim_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    void StopSim() {
        if (sim_ > 0) {
            kill(sim_, SIGTERM);
            int status = 0;
            waitpid(sim_, &status, 0);
            sim_ = 0;
        }
        if (keep_ >= 0) ::close(keep_);
        if (master_ >= 0) ::close(master_);
        keep_ = master_ = -1;
    }
    std::vector<std::string> SimLog() {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    bool Logged(const std::string& prefix) {
        for (const std::string& l : SimLog())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // An unopenable first port, then the simulated reader.
    void ListPorts() {
        ASSERT_TRUE(brelo::RegisterSerialComm(root_.path() + "/no-such-tty", 1));
        ASSERT_TRUE(brelo::RegisterSerialComm(slave_, 2));
    }
    std::int32_t Start(const std::vector<brelo::testing::PluginValue>& values) {
        const Bytes data = BuildPluginData(1, u"", nullptr, values);
        return host_.startPlugin(nullptr, reinterpret_cast<const PLUGINDATA*>(data.data()),
                                 static_cast<std::int32_t>(data.size()));
    }
    std::int32_t Output(std::u16string& text, std::u16string& name) {
        const char16_t* t = nullptr;
        const char16_t* n = nullptr;
        std::int32_t length = -1;
        const std::int32_t r = reinterpret_cast<PFN_GetOutputText>(host_.getOutputInfo)(&t, &length, &n);
        if (r == 0) {
            text.assign(t, static_cast<std::size_t>(length));
            name = n;
        }
        return r;
    }

    brelo::testing::TempDir root_;
    int master_ = -1, keep_ = -1;
    pid_t sim_ = 0;
    std::string slave_, log_;
};

// Every disturbance of the line still gives the tag, the write and the read-back.
class UlmeraLineTest : public UlmeraTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UlmeraLineTest, FindsTheTagWritesAndReadsBack) {
    StartSim(GetParam());
    ListPorts();
    Load("Ulmera.so", "Ulmera.ini", kSettings);
    PLUGININFO info{};
    ASSERT_EQ(host_.getPluginInfo(&info), 0);
    EXPECT_EQ(std::u16string(info.name), u"Ulmera");
    EXPECT_EQ(std::u16string(info.description), u"UHF Card Sample");
    EXPECT_EQ(info.type, 256u);

    ASSERT_EQ(host_.setReaderInfo(0), 0);
    EXPECT_EQ(Start({TextValue(u"Text", u"ABC")}), 0);
    std::u16string text, name;
    ASSERT_EQ(Output(text, name), 0);
    EXPECT_EQ(text, kEpcText);
    EXPECT_EQ(name, u"EPC");

    // Three characters go as four bytes (the "0" completes the last word)
    // and are read back as two words.
    EXPECT_TRUE(Logged("WRITE pwd=00000000 epc=" + kEpcHex + " bank=3 addr=0 data=41424330")) << SimLog().size();
    EXPECT_TRUE(Logged("READ pwd=00000000 epc=" + kEpcHex + " bank=3 addr=0 words=2"));
    EXPECT_TRUE(Logged("STOP"));
    EXPECT_FALSE(Logged("BADCRC"));  // every frame the plug-in sent had a sound CRC

    EXPECT_EQ(host_.endPlugin(nullptr, 0), 0);
    ASSERT_EQ(Output(text, name), 0);
    EXPECT_EQ(text, u"");
}

INSTANTIATE_TEST_SUITE_P(Ulmera, UlmeraLineTest,
                         ::testing::Values("", "noise", "split", "falsebb", "badcrc", "noise,split,falsebb,badcrc"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param[0] ? i.param : "clean";
                             for (char& c : n)
                                 if (c == ',') c = '_';
                             return n;
                         });

struct FailCase {
    const char* name;
    const char* modes;
    std::u16string text;
    bool withInput;
    const char* password;  // in the settings file ("" for the default)
    bool wrote;            // the reader got a write
};

class UlmeraFailTest : public UlmeraTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(UlmeraFailTest, RunGivesMinusOne) {
    const FailCase& c = GetParam();
    StartSim(c.modes);
    ListPorts();
    std::string settings = kSettings;
    if (c.password[0]) settings = std::string("[Tag]\r\nAccessPassword=") + c.password + "\r\n" + settings;
    Load("Ulmera.so", "Ulmera.ini", settings);
    ASSERT_EQ(host_.setReaderInfo(0), 0);
    std::vector<brelo::testing::PluginValue> values;
    if (c.withInput) values.push_back(TextValue(u"Text", c.text));
    EXPECT_EQ(Start(values), -1);
    EXPECT_EQ(Logged("WRITE"), c.wrote);
}

INSTANTIATE_TEST_SUITE_P(
    Ulmera, UlmeraFailTest,
    ::testing::Values(FailCase{"writeFails", "failwrite", u"ABC", true, "", true},
                      FailCase{"readBackDiffers", "wrongread", u"ABCD", true, "", true},
                      FailCase{"writeNeverAnswered", "mutewrite", u"AB", true, "", true},
                      FailCase{"writeRefusedForPassword", "", u"AB", true, "11223344", true},
                      FailCase{"noInputEntry", "", u"", false, "", false},
                      FailCase{"characterAboveFF", "", u"A\u0101", true, "", false},
                      FailCase{"malformedPassword", "", u"AB", true, "1122", false}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

TEST_F(UlmeraTest, AccessPasswordComesFromTheSettingsFile) {
    StartSim("", "A1B2C3D4");
    ListPorts();
    Load("Ulmera.so", "Ulmera.ini", "[Tag]\r\nAccessPassword=a1b2c3d4\r\n" + kSettings);
    ASSERT_EQ(host_.setReaderInfo(0), 0);
    EXPECT_EQ(Start({TextValue(u"Text", u"Hi")}), 0);
    EXPECT_TRUE(Logged("WRITE pwd=A1B2C3D4"));
    EXPECT_TRUE(Logged("READ pwd=A1B2C3D4 epc=" + kEpcHex + " bank=3 addr=0 words=1"));
}

TEST_F(UlmeraTest, SilentReaderAndNoPortsGiveMinusOne) {
    // No ports at all.
    Load("Ulmera.so", "Ulmera.ini", kSettings);
    EXPECT_EQ(host_.setReaderInfo(0), -1);
    std::u16string text, name;
    EXPECT_EQ(Output(text, name), -1);  // no output section has run

    // A reader that never answers: the search gives up after its bound.
    StartSim("silent");
    ListPorts();
    EXPECT_EQ(host_.setReaderInfo(0), -1);
    EXPECT_TRUE(Logged("INVENTORY"));
}

TEST_F(UlmeraTest, InventoryReplyWithoutEpcWakesNobody) {
    StartSim("", "00000000", "");
    ListPorts();
    Load("Ulmera.so", "Ulmera.ini", kSettings);
    EXPECT_EQ(host_.setReaderInfo(0), -1);
    EXPECT_TRUE(Logged("INVENTORY"));
    EXPECT_FALSE(Logged("STOP"));  // an empty text does not end the inventory
}

TEST_F(UlmeraTest, MissingSettingsFileShowsTheBox) {
    StartSim("");
    ListPorts();
    Load("Ulmera.so", "", "");
    ASSERT_EQ(host_.setReaderInfo(0), 0);
    EXPECT_EQ(Start({TextValue(u"Text", u"AB")}), -1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Failed to open ini path"});
    EXPECT_FALSE(Logged("WRITE"));
}

}  // namespace
