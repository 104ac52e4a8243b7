/*
 * Tests the trace log against real files in a temporary root: the line format byte by byte, the
 * length limits, writing from several threads, the settings switch and the cleanup of old files.
 * The fixture pins the clock, so that file name and time stamp are known in advance, collects
 * message boxes instead of showing them and switches tracing on. The switch, the clock, the box
 * handler and the program folder are process-wide, so they are reset after each test.
 */
#include "core/TraceLog.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "testing/TempDir.h"

using brelo::testing::ScopedBreloRoot;
using brelo::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Expected bytes written by hand: UTF-16LE of ASCII text.
std::string Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        // The low byte comes first and the high byte is zero, which holds for ASCII alone: "A"
        // becomes 41 00.
        out += c;
        out += '\0';
    }
    return out;
}

// Binary mode keeps CR LF and zero bytes as they are on disk. A file that cannot be opened reads
// as an empty string, so a missing trace file shows up as a failed comparison.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct TraceFixture : ::testing::Test {
    ScopedBreloRoot root;
    brelo::LocalTime t{2024, 3, 7, 14, 5, 9, 42, 4};
    std::vector<brelo::MessageBoxRequest> boxes;
    brelo::MessageBoxHandler oldHandler;

    // Tracing is switched on directly here, without the settings file, so most tests need no
    // program folder.
    void SetUp() override {
        brelo::PinLocalTimeForTests(&t);
        oldHandler = brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            boxes.push_back(r);
            return brelo::IDOK;
        });
        g_bTraceLog = true;
    }
    void TearDown() override {
        g_bTraceLog = false;
        brelo::PinLocalTimeForTests(nullptr);
        brelo::SetMessageBoxHandler(oldHandler);
        brelo::SetProgramFolderForTests("");
    }
    // Spells out the name for the pinned date by hand instead of calling TraceLogFileName, so the
    // two can be checked independently.
    std::string TodayFile() const { return brelo::TraceFolder() + "/breloproc_2024_3_7.log"; }
};

}  // namespace

// Checks the folder as well as the return value: a dropped call must not even create the trace
// folder.
TEST_F(TraceFixture, OffWritesNothing) {
    g_bTraceLog = false;
    EXPECT_EQ(WriteTraceLog(u"CMainFrame::OnCreate", u"START"), 0);
    EXPECT_FALSE(fs::exists(brelo::TraceFolder()));
}

TEST_F(TraceFixture, FileNameLineFormatBomAndCrLf) {
    EXPECT_EQ(WriteTraceLog(u"CMainFrame::SetWorkspace", u"m_iWorkspace = %d", 2), 1);
    t.hour = 9;
    t.millisecond = 7;
    // Pinned again after the change, so the test does not depend on whether the clock keeps the
    // pointer or a copy. Hour 9 and millisecond 7 then show the padding: 09 and 007.
    brelo::PinLocalTimeForTests(&t);
    EXPECT_EQ(WriteTraceLog(QStringLiteral("CPrintManager::Print"), QStringLiteral("nPage = %d %s"), 3,
                            QStringLiteral("ok")),
              1);
    EXPECT_EQ(WriteTraceLog(u"Tag", u""), 1);
    // The mark stands once, before the first line; later calls append without another, whichever
    // overload they use. An empty format still leaves the tag, a blank and the line end.
    std::string expected = "\xFF\xFE" + Le("2024.03.07 14:05:09.042 - [CMainFrame::SetWorkspace] m_iWorkspace = 2\r\n") +
                           Le("2024.03.07 09:05:09.007 - [CPrintManager::Print] nPage = 3 ok\r\n") +
                           Le("2024.03.07 09:05:09.007 - [Tag] \r\n");
    EXPECT_EQ(Slurp(TodayFile()), expected);
    EXPECT_TRUE(boxes.empty());

    // Daily names carry no leading zeros.
    EXPECT_EQ(TraceLogFileName(2024, 10, 1), QStringLiteral("breloproc_2024_10_1.log"));
    EXPECT_EQ(TraceLogFileName(2025, 12, 31), QStringLiteral("breloproc_2025_12_31.log"));
}

// One byte is too short to be a byte-order mark. The expected content has no 'x' left, so the
// leftover is replaced and not kept in front of the mark.
TEST_F(TraceFixture, OneByteLeftoverGetsTheMarkAtOffsetZero) {
    brelo::MakeFolders(brelo::TraceFolder());
    std::ofstream(TodayFile(), std::ios::binary) << 'x';
    WriteTraceLog(u"T", u"A");
    EXPECT_EQ(Slurp(TodayFile()), "\xFF\xFE" + Le("2024.03.07 14:05:09.042 - [T] A\r\n"));
}

TEST_F(TraceFixture, UnopenableFileShowsEmptyErrorBoxAndReturnsOne) {
    // The trace folder is a plain file, so nothing can be created in it.
    std::ofstream(brelo::TraceFolder()) << "not a folder";
    EXPECT_EQ(WriteTraceLog(u"T", u"A"), 1);
    EXPECT_EQ(WriteTraceLog(u"T", u"B"), 1);
    // Two failed calls give two boxes: the error is reported each time and not just once.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"ERROR");
    EXPECT_EQ(boxes[0].text, u"");
    EXPECT_EQ(boxes[0].flags & brelo::MB_ICONMASK, brelo::MB_ICONWARNING);
}

// Shows two separate limits. A long format is cut so that stamp, tag and format together make 1023
// characters; a short format with a long argument is cut after expansion, at 4095. The line end is
// not counted and is still written. In the third line the "%d" of the tag takes no argument, so
// the 5 reaches the caller's format.
TEST_F(TraceFixture, OversizedLinesAreCutAndPercentInTagsStaysLiteral) {
    std::u16string longFormat(5000, u'a');
    EXPECT_EQ(WriteTraceLog(u"T", longFormat), 1);
    std::u16string longArg(6000, u'b');
    EXPECT_EQ(WriteTraceLog(u"T", u"%s", longArg), 1);
    EXPECT_EQ(WriteTraceLog(u"100%d", u"x %d", 5), 1);
    std::string data = Slurp(TodayFile()).substr(2);
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < data.size();) {
        std::size_t e = data.find(Le("\r\n"), p);
        ASSERT_NE(e, std::string::npos);
        lines.push_back(data.substr(p, e - p));
        // CR LF takes four bytes in UTF-16LE.
        p = e + 4;
    }
    ASSERT_EQ(lines.size(), 3u);
    // Sizes are in bytes, two for each character.
    EXPECT_EQ(lines[0].size(), 1023u * 2);
    EXPECT_EQ(lines[1].size(), 4095u * 2);
    EXPECT_EQ(lines[2], Le("2024.03.07 14:05:09.042 - [100%d] x 5"));
}

// Eight threads write 150 lines each, 1200 in all. Lines of different threads may mix in any
// order, but none may be torn, lost or out of order within its own thread.
TEST_F(TraceFixture, LinesFromManyThreadsArriveWhole) {
    constexpr int kThreads = 8, kLines = 150;
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n)
        threads.emplace_back([n] {
            for (int i = 0; i < kLines; ++i) WriteTraceLog(u"Worker::Run", u"thread %d line %d of a longer text", n, i);
        });
    // Everything is joined before the file is read, so no line can still be on its way.
    for (auto& th : threads) th.join();
    std::string data = Slurp(TodayFile());
    ASSERT_EQ(data.substr(0, 2), "\xFF\xFE");
    data = data.substr(2);
    std::vector<int> seen(kThreads, 0);
    std::size_t count = 0;
    for (std::size_t p = 0; p < data.size();) {
        std::size_t e = data.find(Le("\r\n"), p);
        ASSERT_NE(e, std::string::npos);
        std::string line;
        // Taking every second byte keeps the low bytes, which turns the ASCII line back into plain
        // text for sscanf.
        for (std::size_t i = p; i < e; i += 2) line += data[i];
        int n = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "2024.03.07 14:05:09.042 - [Worker::Run] thread %d line %d", &n, &i), 2)
            << line;
        ASSERT_TRUE(n >= 0 && n < kThreads);
        // `seen[n]` is both the number of lines found so far and the line number that thread n
        // must bring next, so a gap or a repeat fails at once.
        EXPECT_EQ(seen[static_cast<std::size_t>(n)], i);  // in order per thread
        ++seen[static_cast<std::size_t>(n)];
        ++count;
        p = e + 4;
    }
    EXPECT_EQ(count, static_cast<std::size_t>(kThreads * kLines));
}

// The section and key names match in any letter case and blanks around the value are ignored, but
// the value itself must be "YES" in capitals.
TEST_F(TraceFixture, SwitchReadsOnlyExactYes) {
    TempDir program;
    brelo::SetProgramFolderForTests(program.path());
    struct Case {
        const char* ini;  // nullptr: no settings file
        bool on;
    } cases[] = {
        {nullptr, false},
        {"[LOG]\r\nSETLOG=YES\r\n", true},
        {"[log]\r\nsetlog = YES \r\n", true},
        {"[LOG]\r\nSETLOG=yes\r\n", false},
        {"[LOG]\r\nSETLOG=Yes\r\n", false},
        {"[LOG]\r\nSETLOG=NO\r\n", false},
        {"[OTHER]\r\nSETLOG=YES\r\n", false},
    };
    for (const auto& c : cases) {
        // The file of the previous case is removed first, so that the case without a settings file
        // really has none.
        fs::remove(program.File("BRELO_Plastora.ini"));
        if (c.ini) program.Write("BRELO_Plastora.ini", c.ini);
        // Starts from the opposite of the expected state, so a call that leaves the switch alone
        // fails. This also proves that the function switches tracing off and not just on.
        g_bTraceLog = !c.on;
        InitTraceLogFromSettings();
        EXPECT_EQ(g_bTraceLog, c.on) << (c.ini ? c.ini : "(no file)");
    }
}

// The 51 files are 30 of September 2024, 19 of August 2023 and 2 of October 2024. The folder and
// other.log are there to show that neither is counted or deleted.
TEST_F(TraceFixture, CleanupKeeps49InCodeUnitNameOrder) {
    TempDir program;
    brelo::SetProgramFolderForTests(program.path());
    program.Write("BRELO_Plastora.ini", "[LOG]\r\nSETLOG=YES\r\n");
    const std::string folder = brelo::TraceFolder();
    brelo::MakeFolders(folder);
    brelo::MakeFolders(folder + "/breloproc_folder");  // folders never count
    std::ofstream(folder + "/other.log") << "x";
    // 49 files of September, then 1 October and 10 October: in code-unit
    // order "breloproc_2024_10_..." comes before "breloproc_2024_9_...".
    std::vector<std::string> names;
    for (int d = 1; d <= 30; ++d) names.push_back("breloproc_2024_9_" + std::to_string(d) + ".log");
    for (int d = 1; d <= 19; ++d) names.push_back("breloproc_2023_8_" + std::to_string(d) + ".log");
    names.push_back("breloproc_2024_10_1.log");
    names.push_back("breloproc_2024_10_10.log");
    for (const auto& n : names) std::ofstream(folder + "/" + n) << "x";
    ASSERT_EQ(Utils::CountingLOGFile(), 51);

    // 50 files: nothing is deleted.
    fs::remove(folder + "/breloproc_2024_10_10.log");
    // 50 files are the most that stay untouched; cleanup starts at 51 and then goes down to 49,
    // not 50.
    InitTraceLogFromSettings();
    EXPECT_EQ(Utils::CountingLOGFile(), 50);
    std::ofstream(folder + "/breloproc_2024_10_10.log") << "x";

    // With 51 files, 51 - 49 = 2 are deleted.
    InitTraceLogFromSettings();
    EXPECT_EQ(Utils::CountingLOGFile(), 49);
    // The two smallest names were the 2023 files 8_1 and 8_10.
    EXPECT_FALSE(fs::exists(folder + "/breloproc_2023_8_1.log"));
    // "8_1.log" sorts before "8_10.log" because '.' has a smaller code than '0'. "8_11.log" would
    // be the third and must survive.
    EXPECT_FALSE(fs::exists(folder + "/breloproc_2023_8_10.log"));
    EXPECT_TRUE(fs::exists(folder + "/breloproc_2023_8_11.log"));
    EXPECT_TRUE(fs::exists(folder + "/breloproc_2024_10_1.log"));
    EXPECT_TRUE(fs::exists(folder + "/other.log"));
    EXPECT_TRUE(fs::is_directory(folder + "/breloproc_folder"));

    // A count above the files present deletes what there is and stops.
    Utils::DeleteLOGFile(200);
    EXPECT_EQ(Utils::CountingLOGFile(), 0);
}
