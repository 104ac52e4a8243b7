// The plug-in manager with the test plug-ins of BRELO_PM_TEST_PLUGINS, each
// test in a program folder of its own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QMenu>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "database/CBreloDB.h"
#include "framework/Ribbon.h"
#include "issuing/PluginManager.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "testing/TempDir.h"

namespace fs = std::filesystem;
using brelo::ribbon::ControlType;
using brelo::testing::TempDir;

namespace {

// A file that is missing or can't be opened gives an empty string, not an exception, so a
// comparison with expected content fails as an ordinary test failure.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects UTF-16 units from a byte offset up to a zero unit, which is not part of the result. The
// length is not checked, so the text must end inside the buffer. Each unit goes through memcpy
// because a byte buffer promises no alignment for char16_t.
std::u16string Text16(const std::uint8_t* buffer, std::size_t offset) {
    std::u16string out;
    for (std::size_t at = offset;; at += 2) {
        char16_t c;
        std::memcpy(&c, buffer + at, 2);
        if (c == 0) return out;
        out.push_back(c);
    }
}

// Reads four bytes in the machine's own byte order. The memcpy avoids a misaligned or aliased
// access through a cast pointer.
std::int32_t Int32(const std::uint8_t* buffer, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, buffer + offset, 4);
    return v;
}

// Gives each test a fresh program folder with an empty plug-in folder, and points the process-wide
// state (program folder, environment, g_BreloDB) at it. Tests install plug-ins first, then scan
// with Listed and use what the scan found.
class PluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder paths end in a slash because the tests append file names to them directly.
        program = dir.path() + "/program/";
        plugins = program + "plugin/";
        fs::create_directories(plugins);
        brelo::SetProgramFolderForTests(program);
        log = dir.File("plugins.log");
        // The variable is set before a test loads its first plug-in. Several tests read this log
        // to see which calls reached the plug-in and with which values.
        setenv("BRELO_TESTPLUGIN_LOG", log.c_str(), 1);
        g_BreloDB.ResetProject();
    }
    // The program folder, the environment and g_BreloDB outlive the fixture, so they are put back
    // here. TearDown also runs after a failed ASSERT, so the picture variable is cleared even when
    // its test stops early.
    void TearDown() override {
        brelo::SetProgramFolderForTests("");
        unsetenv("BRELO_TESTPLUGIN_LOG");
        unsetenv("BRELO_TESTPLUGIN_PICTURE");
        g_BreloDB.ResetProject();
    }
    // Copies a test plug-in into the program's plug-in folder.
    std::string Install(const std::string& name, const std::string& as = {}, unsigned mode = 0755) {
        // Without a second name the file keeps the plug-in's own: Install("TestWait") gives
        // plugin/TestWait.so, while Install("TestChip", "TESTCHIP.SO") changes only the file name.
        // The chmod after the copy sets the exact mode, since the umask does not apply to it and
        // 0775 stays writable by the group.
        const std::string target = plugins + (as.empty() ? name + ".so" : as);
        fs::copy_file(std::string(BRELO_PM_TEST_PLUGINS) + "/" + name + ".so", target,
                      fs::copy_options::overwrite_existing);
        ::chmod(target.c_str(), mode);
        return target;
    }
    // Scans the plug-in folder through the manager and returns the names in the order the manager
    // lists them. The check is an EXPECT because googletest's ASSERT macros can't be used in a
    // function that returns a value.
    std::vector<std::string> Listed(CPluginManager& pm) {
        auto list = std::make_unique<PLUGINLIST>();
        EXPECT_EQ(pm.PluginGetList(list.get()), 0);
        std::vector<std::string> names;
        for (int i = 0; i < list->count; ++i)
            names.push_back(brelo::U16ToUtf8(brelo::U16FromFixed(list->info[i].name, 64)));
        return names;
    }
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does
    // not load it. A successful dlopen still adds a reference, and the dlclose gives it back;
    // otherwise the check itself would keep the library mapped.
    bool StillMapped(const std::string& path) {
        void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h) ::dlclose(h);
        return h != nullptr;
    }

    brelo::testing::ScopedBreloRoot root;  // the private temp folder is the test's own
    TempDir dir;
    std::string program, plugins, log;
};

// Puts two acceptable plug-ins among files that each break one condition. TestNoWait, TestNever,
// TestCapture and TestZero are accepted in other tests as regular .so files of mode 0755, so here
// it is the mode, the extension or the link that keeps them out.
TEST_F(PluginManagerTest, ScanListsOnlyWholePluginsThatNobodyElseCanWrite) {
    CPluginManager pm;
    // A null list is refused with -1, while an empty folder is a successful scan with no entries.
    EXPECT_EQ(pm.PluginGetList(nullptr), -1);
    EXPECT_TRUE(Listed(pm).empty());

    Install("TestWait");
    Install("TestChip", "TESTCHIP.SO");          // the extension in any case
    Install("TestHalf");                          // no EndPlugin
    Install("TestNoWait", "Shared.so", 0775);     // group may write it
    Install("TestNever", "Open.so", 0757);        // anybody may write it
    Install("TestCapture", "capture.dll");        // not a library of this system
    fs::create_symlink(std::string(BRELO_PM_TEST_PLUGINS) + "/TestZero.so", plugins + "Linked.so");
    fs::create_directory(plugins + "Folder.so");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // scan. The 0644 set next denies writing to group and others, which leaves the content as the
    // reason to reject the file.
    std::ofstream(plugins + "Garbage.so") << "not a library";
    ::chmod((plugins + "Garbage.so").c_str(), 0644);

    // The names come from the plug-ins' own information and not from the files, so TESTCHIP.SO is
    // listed as "TestChip". The comparison includes the order: TestChip comes first although it
    // was installed second.
    EXPECT_EQ(Listed(pm), (std::vector<std::string>{"TestChip", "TestWait"}));
    // Loading one would fail the same way.
    PLUGININFO info{};
    EXPECT_FALSE(pm.TestFile(plugins + "TestHalf.so", &info));
    EXPECT_TRUE(pm.TestFile(plugins + "TestWait.so", &info));
    // These are the values TestWait reports about itself. Type 256 puts it in the contactless
    // popup of the ribbon test, and the time-out of 5 is the wait of up to 5 s in the wait test.
    EXPECT_EQ(info.type, 256u);
    EXPECT_EQ(info.waitFlag, 1u);
    EXPECT_EQ(info.timeout, 5u);
    EXPECT_FALSE(pm.TestFile("", &info));
    EXPECT_FALSE(pm.TestFile(plugins + "TestWait.so", nullptr));
}

// Walks one plug-in through scan, ready, start and release, and checks that a call out of order
// gets an error code and leaves the state as it was.
TEST_F(PluginManagerTest, OneUseAtATimeAndNamesIgnoreCase) {
    Install("TestNoWait");
    CPluginManager pm;
    ASSERT_EQ(Listed(pm).size(), 1u);
    std::int32_t failed = 0;

    // Two errors are kept apart: a name that is null or not in the list is invalid, while a listed
    // plug-in that has not been made ready is "not loaded".
    EXPECT_EQ(pm.PluginReady(u"Nobody"), BLX_F_INVALIDPLUGINNAME);
    EXPECT_EQ(pm.PluginReady(nullptr), BLX_F_INVALIDPLUGINNAME);
    EXPECT_EQ(pm.PluginStart(u"TestNoWait", &failed, nullptr, 0), BLX_F_PLUGINNOTLOADED);
    EXPECT_EQ(pm.PluginRelease(u"TestNoWait", nullptr, 0), BLX_F_PLUGINNOTLOADED);
    EXPECT_EQ(pm.PluginRelease(u"Nobody", nullptr, 0), BLX_F_INVALIDPLUGINNAME);

    EXPECT_EQ(pm.PluginReady(u"testnowait"), 0);
    EXPECT_EQ(pm.PluginReady(u"TestNoWait"), BLX_F_PLUGINALREADYLOADED);
    // A null failure pointer gets the same code as a null name, even though the plug-in is loaded
    // at this point.
    EXPECT_EQ(pm.PluginStart(u"TestNoWait", nullptr, nullptr, 0), BLX_F_INVALIDPLUGINNAME);
    EXPECT_EQ(pm.PluginStart(nullptr, &failed, nullptr, 0), BLX_F_INVALIDPLUGINNAME);
    // A scan while the plug-in is in use keeps its use.
    EXPECT_EQ(Listed(pm).size(), 1u);
    EXPECT_EQ(pm.PluginReady(u"TestNoWait"), BLX_F_PLUGINALREADYLOADED);
    // The start succeeds after the refused calls and the extra scan, so none of them unloaded the
    // plug-in. The third spelling of the name still finds the same entry.
    EXPECT_EQ(pm.PluginStart(u"TESTNOWAIT", &failed, nullptr, 0), 0);
    EXPECT_EQ(failed, 0);
    // Released under another case, it loads again.
    EXPECT_EQ(pm.PluginRelease(u"TESTNOWAIT", nullptr, 0), 0);
    // The release has to unmap the library, not just mark the plug-in as free. The next ready call
    // then loads it anew.
    EXPECT_FALSE(StillMapped(plugins + "TestNoWait.so"));
    EXPECT_EQ(pm.PluginReady(u"TestNoWait"), 0);
    EXPECT_EQ(pm.PluginRelease(u"TestNoWait", nullptr, 0), 0);
}

// Runs the same scan, ready, start and release for four plug-ins that differ in whether they ask
// for a wait, when they signal and how long the host may wait.
TEST_F(PluginManagerTest, WaitsEndWithCompletionOrTimeOut) {
    struct Case {
        const char* plugin;
        std::int32_t result;
        const char* started;  // how StartPlugin was called
        bool unloaded;        // the library is gone after the release
    };
    const Case cases[] = {
        {"TestWait", 0, "event=1", true},        // signals after 300 ms, waits up to 5 s
        {"TestNoWait", 0, "event=0", true},      // no wait asked for
        {"TestNever", kPluginWaitTimeout, "event=1", false},  // 1 s, never signals
        {"TestZero", kPluginWaitTimeout, "event=1", true},    // time-out 0, signals after 400 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        // Starting without a log keeps the lines of an earlier case out of the searches and the
        // failure message.
        fs::remove(log);
        const std::string path = Install(c.plugin);
        CPluginManager pm;
        // Exactly one plug-in is expected because each round removes its file at the end.
        ASSERT_EQ(Listed(pm).size(), 1u);
        const std::u16string name = brelo::Utf8ToU16(c.plugin);
        ASSERT_EQ(pm.PluginReady(name.c_str()), 0);
        std::vector<std::uint8_t> data(12, 0);
        // Three 32-bit words make the 12 bytes passed to the start. The plug-in logs the first as
        // device=101, and the second equals the record's size.
        const std::uint32_t header[3] = {101, 12, 0};
        std::memcpy(data.data(), header, 12);
        std::int32_t failed = 0;
        // The outcome of the wait is the return value, and the plug-in's own failure code comes
        // back separately. A time-out therefore returns kPluginWaitTimeout while failed stays 0.
        EXPECT_EQ(pm.PluginStart(name.c_str(), &failed, data.data(), 12), c.result);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(pm.PluginRelease(name.c_str(), nullptr, 0), 0);
        const std::string lines = ReadAll(log);
        EXPECT_NE(lines.find(std::string(c.plugin) + " start " + c.started + " size=12 device=101"),
                  std::string::npos)
            << lines;
        EXPECT_NE(lines.find(std::string(c.plugin) + " end"), std::string::npos);
        // TestNever and TestZero both time out, but only TestNever, which never signals, must
        // still be mapped after its release. TestZero signals after 400 ms and is gone by then.
        EXPECT_EQ(!StillMapped(path), c.unloaded);
        fs::remove(path);
    }
}

TEST_F(PluginManagerTest, OutputAndReaderCallsPassThroughOnlyWhereExported) {
    Install("TestNoWait");
    Install("TestChip");
    Install("TestWait");
    CPluginManager pm;
    ASSERT_EQ(Listed(pm).size(), 3u);
    // All three are loaded side by side: the limit of one use at a time holds for each plug-in,
    // not for the manager.
    for (const char16_t* n : {u"TestNoWait", u"TestChip", u"TestWait"}) ASSERT_EQ(pm.PluginReady(n), 0);

    const char16_t* value = nullptr;
    const char16_t* field = nullptr;
    // Starts at a value that no text length can have, so the checks below can't pass unless the
    // call has written it.
    std::int32_t length = -1;
    // Two-value form: the first text record.
    EXPECT_EQ(pm.PluginResult(u"testnowait", &value, &length, &field), 0);
    EXPECT_EQ(std::u16string(value), u"VALUE-2");
    // The length counts UTF-16 units without the closing zero: "VALUE-2" gives 7, where bytes
    // would give 14.
    EXPECT_EQ(length, 7);
    EXPECT_EQ(std::u16string(field), u"Out");
    // Three-value form of a plug-in that exports SetReaderInfo.
    EXPECT_EQ(pm.PluginResult(u"TestChip", &value, &length, &field), 0);
    EXPECT_EQ(std::u16string(value), u"VALUE-3");
    EXPECT_EQ(length, 7);
    EXPECT_EQ(std::u16string(field), u"Out3");
    // A listed and loaded plug-in without a result gets the same -1 as an unknown name.
    EXPECT_EQ(pm.PluginResult(u"TestWait", &value, &length, &field), -1);
    EXPECT_EQ(pm.PluginResult(u"Nobody", &value, &length, &field), -1);

    EXPECT_EQ(pm.PluginSetInfo(u"TestChip", 1), 0);
    // The log shows that the value 1 arrived in the plug-in. TestNoWait is loaded too, yet the
    // same call returns -1 for it.
    EXPECT_NE(ReadAll(log).find("TestChip reader=1"), std::string::npos);
    EXPECT_EQ(pm.PluginSetInfo(u"TestNoWait", 1), -1);
    EXPECT_EQ(pm.PluginSetInfo(u"Nobody", 1), -1);

    // The release frees the engine's output record.
    pm.m_pOutput = std::make_unique<PLUGINRESULT[]>(1);
    pm.m_nOutputCnt = 1;
    // The record was set by the test and not by TestNoWait, and this release must still clear both
    // the pointer and the count.
    EXPECT_EQ(pm.PluginRelease(u"TestNoWait", nullptr, 0), 0);
    EXPECT_EQ(pm.m_pOutput, nullptr);
    EXPECT_EQ(pm.m_nOutputCnt, 0);
    EXPECT_EQ(pm.PluginRelease(u"TestChip", nullptr, 0), 0);
    EXPECT_EQ(pm.PluginRelease(u"TestWait", nullptr, 0), 0);
}

TEST(PluginFileNames, UniqueNames) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"photo.jpg", u"photo(1).jpg"},       {u"photo(1).jpg", u"photo(2).jpg"},
        {u"photo(9).jpg", u"photo(10).jpg"},   {u"photo(x).jpg", u"photo(x)(1).jpg"},
        {u"photo().jpg", u"photo(1).jpg"},     {u"photo", u"photo(1)"},
        {u"photo(3)", u"photo(3)(1)"},         {u"a.b.png", u"a.b(1).png"},
        {u"x.averyverylongextension", u"x.averyverylongextension(1)"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CPluginManager::MakeUniqueFileName(in), out) << brelo::U16ToUtf8(in);
}

// Checks that a release copies the captured picture into the work folder without replacing a file
// there, and reports the new name in the caller's buffer.
TEST_F(PluginManagerTest, CapturePictureIsCopiedUnderAFreeName) {
    Install("TestCapture");
    Install("TestCaptureText");
    const std::string source = dir.Write("camera/pic.png", "PNGDATA");
    setenv("BRELO_TESTPLUGIN_PICTURE", source.c_str(), 1);
    const std::string work = dir.path() + "/work";
    fs::create_directories(work);
    // Occupies the picture's own name, so the first copy has to take a number.
    std::ofstream(work + "/pic.png") << "older";
    const std::u16string work16 = brelo::Utf8ToU16(work);

    CPluginManager pm;
    ASSERT_EQ(Listed(pm).size(), 2u);
    // The runs build on each other, because each leaves its copy behind: pic.png is taken at the
    // start, then pic(1).png, then pic(2).png. The last run uses the other plug-in and continues
    // the same numbering.
    const std::pair<const char16_t*, const char*> runs[] = {
        {u"TestCapture", "pic(1).png"}, {u"TestCapture", "pic(2).png"}, {u"TestCaptureText", "pic(3).png"}};
    for (const auto& [plugin, expected] : runs) {
        SCOPED_TRACE(expected);
        // A new buffer filled with 0xEE for each run means that a field the release does not write
        // can't pass with a value left from the run before.
        std::vector<std::uint8_t> buffer(kCaptureBufferSize, 0xEE);
        ASSERT_EQ(pm.PluginReady(plugin, work16.c_str()), 0);
        std::int32_t failed = 0;
        ASSERT_EQ(pm.PluginStart(plugin, &failed, nullptr, 0), 0);
        ASSERT_EQ(pm.PluginRelease(plugin, buffer.data(), kCaptureBufferSize), 0);
        const std::u16string name = brelo::Utf8ToU16(expected);
        EXPECT_EQ(Text16(buffer.data(), kCapturePathOffset), name);
        // For "pic(1).png", 10 units and the closing zero make 22 bytes. The size field adds 84 to
        // that and holds 106.
        EXPECT_EQ(Int32(buffer.data(), kCaptureLengthOffset), static_cast<std::int32_t>((name.size() + 1) * 2));
        EXPECT_EQ(Int32(buffer.data(), kCaptureSizeOffset), static_cast<std::int32_t>((name.size() + 1) * 2 + 84));
        EXPECT_EQ(ReadAll(work + "/" + expected), "PNGDATA");
    }
    EXPECT_EQ(ReadAll(work + "/pic.png"), "older");

    // A buffer smaller than the plug-in's room: nothing is read or written
    // past its size.
    std::vector<std::uint8_t> buffer(kCaptureBufferSize, 0xEE);
    // Room for 84 bytes and the source path with its closing zero, and no more. A path of 40
    // characters gives 84 + 82 = 166.
    const std::int32_t small = static_cast<std::int32_t>(84 + 2 * (source.size() + 1));
    ASSERT_EQ(pm.PluginReady(u"TestCapture", work16.c_str()), 0);
    // There is no start between ready and release here, and the picture is still copied, under the
    // next free name.
    ASSERT_EQ(pm.PluginRelease(u"TestCapture", buffer.data(), small), 0);
    EXPECT_EQ(Text16(buffer.data(), kCapturePathOffset), u"pic(4).png");
    // Everything from the stated size on must still hold the fill value. ASSERT stops at the first
    // changed byte instead of reporting each one.
    for (std::size_t i = static_cast<std::size_t>(small); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;

    // Without a work folder the picture goes to the private temp folder.
    ASSERT_EQ(pm.PluginReady(u"TestCapture"), 0);
    std::vector<std::uint8_t> own(kCaptureBufferSize, 0);
    ASSERT_EQ(pm.PluginRelease(u"TestCapture", own.data(), kCaptureBufferSize), 0);
    // The buffer holds only the file name, so the folder has to be put in front to find the copy.
    // The name carries no number because this folder has no pic.png yet.
    const std::string copied = brelo::PrivateTempFolder() + brelo::U16ToUtf8(Text16(own.data(), kCapturePathOffset));
    EXPECT_EQ(copied, root.path() + "/tmp/pic.png");
    EXPECT_EQ(ReadAll(copied), "PNGDATA");
}

// The ribbon group of the three plug-in popups.
struct PluginRibbon {
    // Builds a model whose three popups start with empty menus, so the actions found in them later
    // come from FillRibbonMenus.
    PluginRibbon() {
        auto* tab = model.AddTab(2356);
        group = model.AddGroup(tab, 2331);
        for (int id : {kPopupCapture, kPopupChip, kPopupContactless})
            model.SetPopup(model.AddControl(group, id, ControlType::Popup), new QMenu());
    }
    // Returns each action's command id, kept in its data, and its check mark, in menu order.
    // Comparing the whole list covers ids, order and marks at once.
    std::vector<std::pair<int, bool>> Items(int popup) {
        std::vector<std::pair<int, bool>> out;
        for (QAction* a : model.FindControl(popup)->popup->actions()) out.push_back({a->data().toInt(), a->isChecked()});
        return out;
    }
    brelo::ribbon::RibbonModel model;
    brelo::ribbon::Group* group = nullptr;
};

TEST_F(PluginManagerTest, RibbonPopupsOfferEachKindFromItsFirstPlugin) {
    CPluginManager pm;
    PluginRibbon ribbon;
    // The fill returns 1 even without plug-ins. An empty popup shows up as a disabled control, not
    // as an error.
    EXPECT_EQ(pm.FillRibbonMenus(ribbon.model, ribbon.group), 1);
    for (int id : {kPopupCapture, kPopupChip, kPopupContactless}) {
        EXPECT_FALSE(ribbon.model.IsEnabled(id)) << id;
        EXPECT_TRUE(ribbon.Items(id).empty());
    }

    Install("TestWait");
    Install("TestNoWait");
    Install("TestChip");
    Install("TestCapture");
    Install("TestCaptureText");
    // The saved choices decide the marks: the chip plug-in is named with its setup on and gets
    // checked, while the contactless one is named with its setup off and must stay unchecked.
    g_BreloDB.m_ic_type = QStringLiteral("TestChip");
    g_BreloDB.m_ic_setup = 1;
    g_BreloDB.m_rf_type = QStringLiteral("TestWait");
    g_BreloDB.m_rf_setup = 0;  // chosen, but its encoding is off
    EXPECT_EQ(pm.FillRibbonMenus(ribbon.model, ribbon.group), 1);
    using Items = std::vector<std::pair<int, bool>>;
    // Ids count up from a base for each popup, so the second capture plug-in is 62211 + 1 = 62212.
    // The contactless popup starts again at its own base, 62409.
    EXPECT_EQ(ribbon.Items(kPopupCapture), (Items{{62211, true}, {62212, false}}));
    EXPECT_EQ(ribbon.Items(kPopupChip), (Items{{62308, true}}));
    EXPECT_EQ(ribbon.Items(kPopupContactless), (Items{{62409, false}, {62410, false}}));
    for (int id : {kPopupCapture, kPopupChip, kPopupContactless}) EXPECT_TRUE(ribbon.model.IsEnabled(id)) << id;
    // The test chooses no capture plug-in. The fill checks the first one and stores its name in
    // the project data as well.
    EXPECT_EQ(g_BreloDB.m_capture_plugin.str(), QStringLiteral("TestCapture"));
    EXPECT_EQ(pm.MenuItemName(62409), QStringLiteral("TestNoWait"));
    EXPECT_EQ(pm.MenuItemName(62410), QStringLiteral("TestWait"));
    // 62213 lies in the capture range, but only two capture plug-ins are installed, so it has no
    // name.
    EXPECT_EQ(pm.MenuItemName(62213), QString());

    // A command of an item reaches the ribbon's command signal.
    int triggered = 0;
    QObject::connect(&ribbon.model, &brelo::ribbon::RibbonModel::commandTriggered, [&](int id) { triggered = id; });
    ribbon.model.FindControl(kPopupContactless)->popup->actions().at(1)->trigger();
    EXPECT_EQ(triggered, 62410);

    // Choosing one unchecks the others of its popup; check 0 only unchecks.
    auto* contactless = ribbon.model.FindControl(kPopupContactless);
    // Selecting moves the check mark and also writes the plug-in's name to the project data, as
    // the checks of m_rf_type show.
    EXPECT_EQ(pm.SelectPlugin(contactless, 62410, 1), 1);
    EXPECT_EQ(ribbon.Items(kPopupContactless), (Items{{62409, false}, {62410, true}}));
    EXPECT_EQ(g_BreloDB.m_rf_type.str(), QStringLiteral("TestWait"));
    EXPECT_EQ(pm.SelectPlugin(contactless, 62409, 1), 1);
    EXPECT_EQ(ribbon.Items(kPopupContactless), (Items{{62409, true}, {62410, false}}));
    EXPECT_EQ(g_BreloDB.m_rf_type.str(), QStringLiteral("TestNoWait"));
    EXPECT_EQ(pm.SelectPlugin(contactless, 62409, 0), 1);
    EXPECT_EQ(ribbon.Items(kPopupContactless), (Items{{62409, false}, {62410, false}}));
    // Even a null control gives 1, so the return value does not tell whether a selection was made.
    EXPECT_EQ(pm.SelectPlugin(nullptr, 62409, 1), 1);

    // Each range holds one command per plug-in of a list.
    const std::pair<int, std::uint32_t> ranges[] = {{62210, 0},     {62211, 1},     {62242, 1},   {62243, 0},
                                                    {62308, 16},    {62339, 16},    {62340, 0},   {62409, 256},
                                                    {62440, 256},   {62441, 0}};
    // The ranges are 62211 to 62242, 62308 to 62339 and 62409 to 62440, 32 commands each. The
    // table takes both ends of each, and ids just outside such as 62210 and 62441 must give 0.
    for (const auto& [id, type] : ranges) EXPECT_EQ(PluginCommandType(id), type) << id;
}

// Choosing a plug-in brings its settings file and the project's into line, but only when the
// project's path lies inside the project folder. The table covers each direction of the copy and
// the paths that must be left alone.
TEST_F(PluginManagerTest, ChosenPluginSettingsFollowTheProjectInsideItsFolder) {
    Install("TestChip");
    const std::string project = dir.path() + "/project/";
    fs::create_directories(project);
    g_BreloDB.m_project_dir = QString::fromStdString(project);
    // The plug-in's own settings file, found whatever its case.
    const std::string programIni = plugins + "testchip.ini";
    CPluginManager pm;
    PluginRibbon ribbon;
    ASSERT_EQ(pm.FillRibbonMenus(ribbon.model, ribbon.group), 1);
    auto* chip = ribbon.model.FindControl(kPopupChip);
    // While no settings file exists, the path is built from the listed name. Once testchip.ini is
    // there, the spelling on disk is returned.
    EXPECT_EQ(pm.PluginSettingsFile(QStringLiteral("TestChip")), plugins + "TestChip.ini");
    std::ofstream(programIni) << "program";
    EXPECT_EQ(pm.PluginSettingsFile(QStringLiteral("TestChip")), programIni);

    // Both outside cases point at this one file, which must keep its content to the end.
    const std::string outside = dir.Write("elsewhere/shared.ini", "outside");
    struct Case {
        const char* what;
        std::string path;         // the project's settings path before
        const char* projectFile;  // its content before, null: missing
        std::string expectPath;
        const char* expectProject;  // its content after, null: missing
        const char* expectProgram;
    };
    // An empty path becomes the program's file. A missing project file is created from the
    // program's, and an existing one overwrites the program's. The "climbing out" path begins with
    // the project folder but leads through ".." to the outside file, so comparing the beginning of
    // the path is not enough to tell where it ends up.
    const Case cases[] = {
        {"empty path", "", nullptr, programIni, nullptr, "program"},
        {"the same file", programIni, nullptr, programIni, nullptr, "program"},
        {"new project file", project + "chip.ini", nullptr, project + "chip.ini", "program", "program"},
        {"project file wins", project + "chip.ini", "project", project + "chip.ini", "project", "project"},
        {"outside the project", outside, "outside", outside, "outside", "program"},
        {"climbing out", project + "../elsewhere/shared.ini", "outside", project + "../elsewhere/shared.ini",
         "outside", "program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection may have overwritten the program's file and created the project's, so both
        // are reset before each case.
        std::ofstream(programIni, std::ios::trunc) << "program";
        fs::remove(project + "chip.ini");
        // Writes only the file that is really inside the project. The outside file keeps what
        // dir.Write put there, so a change by the manager would show.
        if (c.projectFile && c.path.find(project) == 0 && c.path.find("..") == std::string::npos)
            std::ofstream(c.path) << c.projectFile;
        g_BreloDB.m_ic_ini_path = QString::fromStdString(c.path);
        EXPECT_EQ(pm.SelectPlugin(chip, 62308, 1), 1);
        EXPECT_EQ(g_BreloDB.m_ic_type.str(), QStringLiteral("TestChip"));
        EXPECT_EQ(g_BreloDB.m_ic_ini_path.utf8(), c.expectPath);
        if (c.expectProject && !c.path.empty() && c.path != programIni) {
            EXPECT_EQ(ReadAll(c.path), c.expectProject);
        }
        if (!c.expectProject && c.path.find(project) == 0) {
            EXPECT_FALSE(fs::exists(c.path));
        }
        EXPECT_EQ(ReadAll(programIni), c.expectProgram);
    }
    EXPECT_EQ(ReadAll(outside), "outside");
}

// Drives the capture dialog through the module Camlet.so, whose answers come from an environment
// variable, so no user is needed.
TEST_F(PluginManagerTest, CamletAnswersAsScripted) {
    CPluginManager pm;
    char16_t folder[1024] = {};
    char16_t name[256] = {};
    // Loading with no module in the folder is allowed, and the dialog then answers -1. The later
    // load, after the copy, picks the module up.
    pm.LoadCaptureModule();
    EXPECT_EQ(pm.ShowCaptureDialog(nullptr, folder, name), -1);  // no Camlet here

    fs::copy_file(brelo::testing::BinDir() + "/plugin/Camlet.so", plugins + "Camlet.so");
    ::chmod((plugins + "Camlet.so").c_str(), 0755);
    const std::string camletLog = dir.File("camlet.log");
    // Each call of the dialog takes the next answer: the three entries give -1, then 0, then 1
    // with a picture.
    setenv("BRELO_CAMLET_SCRIPT", "-1,0,captured", 1);
    setenv("BRELO_CAMLET_LOG", camletLog.c_str(), 1);
    const std::string shots = dir.path() + "/shots/";
    fs::create_directories(shots);
    // Takes the first number, so the capture has to choose Camlet_002.png and leave this file as
    // it is.
    std::ofstream(shots + "Camlet_001.png") << "kept";
    brelo::U16CopyTo(folder, 1024, brelo::Utf8ToU16(shots));

    pm.LoadCaptureModule();
    EXPECT_EQ(pm.ShowCaptureDialog(nullptr, folder, name), -1);
    EXPECT_EQ(pm.ShowCaptureDialog(nullptr, folder, name), 0);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(pm.ShowCaptureDialog(nullptr, folder, name), 1);
    EXPECT_EQ(std::u16string(name), u"Camlet_002.png");
    // A PNG file begins with the byte 0x89, so the letters stand at positions 1 to 3.
    EXPECT_EQ(ReadAll(shots + "Camlet_002.png").substr(1, 3), "PNG");
    // The picture a capture leaves is a whole PNG file: every chunk's CRC
    // and the picture data check out with Python's zlib, and ImageMagick
    // reads it without a complaint.
    const std::string check =
        "/usr/bin/python3 -c \"import struct,sys,zlib\n"
        "b=open(sys.argv[1],'rb').read(); assert b[:8]==b'\\x89PNG\\r\\n\\x1a\\n'; i=8; idat=b''\n"
        "while i<len(b):\n"
        " n,=struct.unpack('>I',b[i:i+4]); t=b[i+4:i+8]; d=b[i+8:i+8+n]\n"
        " assert struct.unpack('>I',b[i+8+n:i+12+n])[0]==zlib.crc32(t+d), t\n"
        " idat+=d if t==b'IDAT' else b''; i+=12+n\n"
        "w,h=struct.unpack('>II',b[16:24]); assert len(zlib.decompress(idat))==h*(1+3*w)\n"
        "print(w,h)\" " +
        shots + "Camlet_002.png > " + dir.File("png.txt") + " 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << ReadAll(dir.File("png.txt"));
    // The script prints the size only after its assertions hold. For 120 by 150 the unpacked data
    // must be 150 * (1 + 3 * 120) = 54150 bytes: a filter byte for each row and three bytes for
    // each pixel. Errors go to the same file, so the exact match also rules out extra output.
    EXPECT_EQ(ReadAll(dir.File("png.txt")), "120 150\n");
    const std::string identify =
        "identify -regard-warnings " + shots + "Camlet_002.png > " + dir.File("id.txt") + " 2>&1";
    // With -regard-warnings a mere warning also changes the exit code, so 0 means that ImageMagick
    // had nothing to report.
    EXPECT_EQ(std::system(identify.c_str()), 0) << ReadAll(dir.File("id.txt"));
    EXPECT_NE(ReadAll(dir.File("id.txt")).find("PNG 120x150"), std::string::npos) << ReadAll(dir.File("id.txt"));
    EXPECT_EQ(ReadAll(shots + "Camlet_001.png"), "kept");
    const std::string lines = ReadAll(camletLog);
    EXPECT_NE(lines.find("answer=-1 result=-1"), std::string::npos) << lines;
    EXPECT_NE(lines.find("answer=0 result=0"), std::string::npos);
    EXPECT_NE(lines.find("answer=captured result=1 name=Camlet_002.png"), std::string::npos);
    // TearDown does not clear these two variables, so the test removes them itself before another
    // one runs in the same process.
    unsetenv("BRELO_CAMLET_SCRIPT");
    unsetenv("BRELO_CAMLET_LOG");
}

}  // namespace
