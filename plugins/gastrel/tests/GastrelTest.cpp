// The proximity-card encoder through the test host, writing through the
// 125 kHz writer library onto the reader library's virtual tag.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/DebugOut.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "testing/PluginFixture.h"
#include "ts_lf_sdk/TsLfSdk.h"

namespace {

using brelo::testing::BuildPluginData;
using brelo::testing::PluginValue;
using brelo::testing::TextValue;

const char kSettingsName[] = "Gorva_Encoding_Sample.ini";
const char16_t kConfigKey[] = u"HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\BreloDB\\Config";

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class GastrelTest : public brelo::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        setenv("BRELO_ROOT", root_.path().c_str(), 1);
        // A tag of the card stock the installed writer library is set up for.
        const std::string pyrrel = std::string(std::getenv("BRELO_BIN_DIR")) + "/plugin/additional/Pyrrel.ini";
        const std::string password = brelo::U16ToUtf8(brelo::GetPrivateProfileString(u"Tag", u"Password", u"", pyrrel));
        const std::string config = brelo::U16ToUtf8(brelo::GetPrivateProfileString(u"Tag", u"ConfigWord", u"", pyrrel));
        ASSERT_EQ(password.size(), 8u);
        WriteFile(root_.path() + "/ts_lf_sdk.ini",
                  "[Reader]\nKind=USB\nVersion=242\n[Tag]\nPresent=1\nPassword=" + password + "\nBlock0=" + config +
                      "\nBlock6=55AA0FF0\n");
        TSLF_SimReload();
        brelo::SetDebugOutputSink([this](const std::u16string& t) {
            std::lock_guard<std::mutex> lock(debugMutex_);
            debug_.push_back(brelo::U16ToUtf8(t));
        });
    }
    void TearDown() override {
        brelo::SetDebugOutputSink(nullptr);
        host_.Unload();
        unsetenv("BRELO_ROOT");
        PluginTest::TearDown();
    }
    std::int32_t Start(const std::vector<PluginValue>& values) {
        const auto data = BuildPluginData(1, u"", nullptr, values);
        return host_.startPlugin(nullptr, reinterpret_cast<const PLUGINDATA*>(data.data()),
                                 static_cast<std::int32_t>(data.size()));
    }
    static std::vector<PluginValue> Card(const std::u16string& facility, const std::u16string& card,
                                         const std::u16string* format) {
        std::vector<PluginValue> v{TextValue(u"Facility", facility), TextValue(u"Card", card)};
        if (format) v.push_back(TextValue(u"Format", *format));
        return v;
    }
    static TSLF_SIM_TAG Tag() {
        TSLF_SIM_TAG t{};
        TSLF_SimTag(&t);
        return t;
    }
    std::string WorkFolder() const { return brelo::PrivateTempFolder() + "PluginGorva"; }

    brelo::testing::TempDir root_;
    std::mutex debugMutex_;
    std::vector<std::string> debug_;
};

TEST_F(GastrelTest, FormatFieldChoosesTheCardFormat) {
    struct Case {
        const char16_t* format;  // null: only two fields
        int bits;
    } cases[] = {{u"1", 34}, {u"2", 35}, {u"3", 37}, {u"4", 26}, {u"", 26}, {u"x", 26}, {nullptr, 26}};
    Load("Gastrel.so", kSettingsName, "");
    PLUGININFO info{};
    ASSERT_EQ(host_.getPluginInfo(&info), 0);
    EXPECT_EQ(std::u16string(info.name), u"Gorva_Encoding_Sample");
    EXPECT_EQ(std::u16string(info.description), u"Gorva_Encoding_Sample");
    EXPECT_EQ(info.type, 256u);
    EXPECT_EQ(host_.getOutputInfo, nullptr);
    EXPECT_EQ(host_.setReaderInfo, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        TSLF_SimReload();
        std::u16string format = c.format ? c.format : u"";
        EXPECT_EQ(Start(Card(u"12", u"345", c.format ? &format : nullptr)), 0);
        const TSLF_SIM_TAG t = Tag();
        EXPECT_EQ(t.format, c.bits);
        EXPECT_EQ(t.facility, 12);
        EXPECT_EQ(t.card, 345);
        EXPECT_EQ(t.openHandles, 0);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GastrelTest, WriterErrorIsTheResultAndShowsTheBox) {
    Load("Gastrel.so", kSettingsName, "");
    const std::u16string format = u"1";
    EXPECT_EQ(Start(Card(u"1", u"70000", &format)), -4);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Write_HID function error : Code = -4"});
    EXPECT_EQ(Tag().format, 0);
    // A number past the 32-bit range does not wrap into a valid one.
    EXPECT_EQ(Start(Card(u"1", u"4294967297", &format)), -4);
}

TEST_F(GastrelTest, SettingsFileInTheProgramFolderOrBesideTheLibrary) {
    // Beside the library only (no registry value).
    Load("Gastrel.so", kSettingsName, "");
    EXPECT_EQ(Start(Card(u"1", u"2", nullptr)), 0);
    host_.Unload();

    // In the program's plug-in folder only.
    brelo::testing::TempDir program, other;
    std::filesystem::create_directory(program.path() + "/plugin");
    WriteFile(program.path() + "/plugin/" + kSettingsName, "");
    ASSERT_TRUE(brelo::reg::SetString(kConfigKey, u"AppPath", brelo::Utf8ToU16(program.path())));
    const std::string path = brelo::testing::InstallPlugin(other.path(), "Gastrel.so", "", "");
    ASSERT_TRUE(host_.Load(path)) << host_.Error();
    EXPECT_EQ(Start(Card(u"1", u"3", nullptr)), 0);
    EXPECT_EQ(Tag().card, 3);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GastrelTest, WithoutSettingsFileNoTagIsTouched) {
    ASSERT_TRUE(brelo::reg::SetString(kConfigKey, u"AppPath", u"/nonexistent/brelo"));
    Load("Gastrel.so", "", "");
    EXPECT_EQ(Start(Card(u"1", u"2", nullptr)), -1);
    const std::string second = dir_.path() + "/" + kSettingsName;
    EXPECT_EQ(Boxes(), std::vector<std::string>{"failed to open \"" + second + "\""});
    std::lock_guard<std::mutex> lock(debugMutex_);
    EXPECT_EQ(debug_, (std::vector<std::string>{
                          "failed to open \"/nonexistent/brelo/plugin/Gorva_Encoding_Sample.ini\"\n",
                          "failed to open \"" + second + "\"\n"}));
    EXPECT_STREQ(TSLF_SimLog(), "");
}

TEST_F(GastrelTest, EndPluginEmptiesTheWorkFolderWithoutFollowingLinks) {
    Load("Gastrel.so", kSettingsName, "");
    const std::string work = WorkFolder();
    std::filesystem::create_directories(work + "/empty");
    std::filesystem::create_directories(work + "/full");
    WriteFile(work + "/full/kept.txt", "kept");
    WriteFile(work + "/scratch.tmp", "scratch");
    brelo::testing::TempDir victim;
    WriteFile(victim.path() + "/precious.txt", "precious");
    std::filesystem::create_symlink(victim.path() + "/precious.txt", work + "/link-to-file");
    std::filesystem::create_directory_symlink(victim.path(), work + "/link-to-folder");

    EXPECT_EQ(Start(Card(u"1", u"2", nullptr)), 0);
    EXPECT_EQ(host_.endPlugin(nullptr, 0), 0);

    EXPECT_FALSE(std::filesystem::exists(work + "/scratch.tmp"));
    EXPECT_FALSE(std::filesystem::exists(work + "/empty"));
    EXPECT_TRUE(std::filesystem::exists(work + "/full/kept.txt"));
    std::string text;
    ASSERT_TRUE(brelo::ReadFile(victim.path() + "/precious.txt", text));
    EXPECT_EQ(text, "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(work + "/link-to-file"));

    // Once emptied of everything, the folder itself goes.
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    WriteFile(work + "/a.tmp", "a");
    host_.Unload();
    Load("Gastrel.so", kSettingsName, "");
    EXPECT_EQ(host_.endPlugin(nullptr, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(work));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_NE(std::string(cwd), work);
}

}  // namespace
