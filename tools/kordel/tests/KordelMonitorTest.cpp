// The monitor's lines, change rules, pauses and log files against a
// scripted PC/SC service.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "FakePcsc.h"
#include "KordelMonitor.h"
#include "testing/TempDir.h"

namespace kordel::test {
namespace {

// Checks the text of single lines first, then runs whole scripts through RunMonitor and compares
// what reaches the hooks and the log files. Most scripts run on the test's own thread: the fake
// clears keepRunning at the script's end, which makes the call return. The clock is pinned, so
// lines can be compared to the letter. The pause test alone needs a second thread, because its
// fake lists no reader until the test clears the flag.
brelo::LocalTime Time(int year, int month, int day, int h = 9, int m = 8, int s = 7) {
    brelo::LocalTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = h;
    t.minute = m;
    t.second = s;
    return t;
}

// A file that cannot be opened gives an empty list, so a missing log shows up as a failed
// comparison.
std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Holds the clock for its own lifetime. The null in the destructor frees it again, also when a
// scripted pass has pinned another time in between, so the next test starts with the real clock.
struct PinnedTime {
    explicit PinnedTime(const brelo::LocalTime& t) { brelo::PinLocalTimeForTests(&t); }
    ~PinnedTime() { brelo::PinLocalTimeForTests(nullptr); }
};

TEST(KordelLine, StateTexts) {
    const unsigned char atr[] = {0x3B, 0x95, 0x13, 0x81};
    struct Case {
        DWORD state;
        const char* tail;
    };
    // The low bits are the SCARD_STATE flags: 0x22 is changed and present, 0xA2 adds exclusive,
    // 0x122 in use, 0x222 mute. The same answer-to-reset goes in with each row, yet only the plain
    // present state prints it. The upper half of the value is printed but does not alter the text.
    const Case cases[] = {
        {0x00010022, "0x00010022  There is  a card in the reader.  (ATR= 3B 95 13 81)  "},
        {0x00000012, "0x00000012  There is NO card in the reader.  "},
        {0x000000A2, "0x000000A2  There is  a card in the reader.  (exclusive mode)  "},
        {0x00000122, "0x00000122  There is  a card in the reader.  (shared mode)     "},
        {0x00000222, "0x00000222  There is an unresponsive card in the reader.  "},
        {0x0000000A, "0x0000000A  Reader has been removed.  "},
        {0x00000003, "0x00000003  Reader be ignored.  "},
        {0x00000002, "0x00000002  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StateLine(Time(2024, 5, 17), "Reader A", c.state, atr, sizeof atr),
                  std::string("2024-05-17 09:08:07  Reader A:  ") + c.tail);
}

TEST(KordelLine, LimitsOfAnswerAndLine) {
    unsigned char atr[40];
    for (int i = 0; i < 40; ++i) atr[i] = static_cast<unsigned char>(i);
    // An answer-to-reset is at most 33 bytes.
    std::string line = StateLine(Time(2024, 5, 17), "R", 0x22, atr, 40);
    // Byte i has the value i, so the 33rd and last byte allowed is 0x20; a 34th would print as "
    // 21".
    EXPECT_NE(line.find(" 1F 20)  "), std::string::npos) << line;
    EXPECT_EQ(line.find(" 21"), std::string::npos);
    // The line buffer holds 1023 bytes.
    std::string longName(2000, 'n');
    // The name alone is longer than the buffer, so the line is cut, and one byte of kLineCapacity
    // goes to the closing null.
    EXPECT_EQ(StateLine(Time(2024, 5, 17), longName.c_str(), 0x12, atr, 0).size(), kLineCapacity - 1);
    EXPECT_EQ(LogFileName(Time(2024, 5, 17)), "2024-05-Kordel.log");
}

class MonitorTest : public ::testing::Test {
protected:
    // Set fake.passes before calling this: it returns only when the script is used up. The pause
    // hook counts instead of waiting, so passes without readers cost no time.
    void Run() {
        fake.endFlags = &flags;
        flags.keepRunning = true;
        MonitorHooks hooks;
        hooks.addLine = [this](const std::string& l) { lines.push_back(l); };
        hooks.showError = [this](const std::string& e) { errors.push_back(e); };
        hooks.pause = [this](MonitorFlags&) { ++pauses; };
        hooks.logFolder = dir.path();
        RunMonitor(fake, flags, hooks);
    }

    FakePcsc fake;
    MonitorFlags flags;
    std::vector<std::string> lines, errors;
    int pauses = 0;
    brelo::testing::TempDir dir;
    PinnedTime time{Time(2024, 5, 17)};
};

TEST_F(MonitorTest, OneLinePerRealChange) {
    // Traced by reader: pass 1 starts from 0 and gives two lines. In pass 2 A repeats 0x12 and B's
    // 0x10026 has the unknown bit 0x4. In pass 3 A's 0x10 lacks the changed bit 0x2, while B's
    // 0x20012 counts. Pass 4 fails, so three lines remain.
    fake.passes = {
        Step({"Reader A", "Reader B"}, {0x12, 0x10022}, {{}, {0x3B, 0x02}}),
        // Same state again, and an undetermined state: nothing.
        Step({"Reader A", "Reader B"}, {0x12, 0x10026}),
        // Changed bit missing for A; B loses its card.
        Step({"Reader A", "Reader B"}, {0x10, 0x20012}),
        // A failed wait reports nothing, whatever it left in the records.
        Step({"Reader A", "Reader B"}, {0x30022, 0x30022}, {}, SCARD_E_TIMEOUT),
    };
    Run();
    const std::vector<std::string> want = {
        "2024-05-17 09:08:07  Reader A:  0x00000012  There is NO card in the reader.  ",
        "2024-05-17 09:08:07  Reader B:  0x00010022  There is  a card in the reader.  (ATR= 3B 02)  ",
        "2024-05-17 09:08:07  Reader B:  0x00020012  There is NO card in the reader.  ",
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(FileLines(dir.File("2024-05-Kordel.log")), want);
    // Each pass starts from the states the last one reported.
    ASSERT_GE(fake.seenCurrent.size(), 3u);
    EXPECT_EQ(fake.seenCurrent[0], (std::vector<DWORD>{0, 0}));
    EXPECT_EQ(fake.seenCurrent[1], (std::vector<DWORD>{0x12, 0x10022}));
    // B's 0x10026 gave no line but is still carried into the next pass as its current state.
    EXPECT_EQ(fake.seenCurrent[2], (std::vector<DWORD>{0x12, 0x10026}));
    EXPECT_EQ(fake.lastTimeout, kWaitMs);
    EXPECT_FALSE(flags.running);
    EXPECT_EQ(fake.releaseCalls, 1);
}

TEST_F(MonitorTest, NoReaderOrFailedListingPausesAndForgetsStates) {
    fake.passes = {
        Step({"Reader A"}, {0x12}),
        ListFailure(SCARD_E_NO_READERS_AVAILABLE),
        Step({}, {}),  // listed, but no reader
        Step({"Reader A"}, {0x12}),
    };
    Run();
    // After a failed listing the same state counts as new again.
    EXPECT_EQ(lines.size(), 2u);
    // The last wait belongs to the fourth pass, as the listing that ends the script fails. Its 0
    // instead of 0x12 shows that the earlier state was dropped.
    EXPECT_EQ(fake.seenCurrent.back(), (std::vector<DWORD>{0}));
    // One pause per pass without readers, plus the one ending the script.
    EXPECT_EQ(pauses, 3);
}

// The fake lists all 40 names, so the limit seen here is the monitor's own: both the wait and the
// lines stop at 32.
TEST_F(MonitorTest, AtMostThirtyTwoReaders) {
    Pass p;
    for (int i = 0; i < 40; ++i) {
        p.readers.push_back("Reader " + std::to_string(i));
        p.events.push_back(0x12);
    }
    fake.passes = {p};
    Run();
    ASSERT_EQ(fake.seenCount.size(), 1u);
    EXPECT_EQ(fake.seenCount[0], 32u);
    EXPECT_EQ(lines.size(), 32u);
}

TEST_F(MonitorTest, LinesOfTwoMonthsGoToTwoFiles) {
    // Two seconds lie between the passes and the month changes in them. The file must therefore be
    // chosen for each line from that line's time, not once when the monitor starts.
    fake.passes = {
        At(Step({"Reader A"}, {0x12}), Time(2024, 5, 31, 23, 59, 59)),
        At(Step({"Reader A"}, {0x10022}, {{0x3B}}), Time(2024, 6, 1, 0, 0, 1)),
    };
    Run();
    EXPECT_EQ(FileLines(dir.File("2024-05-Kordel.log")),
              (std::vector<std::string>{"2024-05-31 23:59:59  Reader A:  0x00000012  There is NO card in the reader.  "}));
    EXPECT_EQ(FileLines(dir.File("2024-06-Kordel.log")),
              (std::vector<std::string>{
                  "2024-06-01 00:00:01  Reader A:  0x00010022  There is  a card in the reader.  (ATR= 3B)  "}));
}

TEST_F(MonitorTest, LineIsShownWhenTheLogCannotBeOpened) {
    // Sets its own hooks because Run() would log into the existing folder. The path lies in a
    // fresh temporary folder, so it cannot exist, and the line must reach addLine all the same.
    fake.passes = {Step({"Reader A"}, {0x12})};
    fake.endFlags = &flags;
    flags.keepRunning = true;
    MonitorHooks hooks;
    hooks.addLine = [this](const std::string& l) { lines.push_back(l); };
    hooks.pause = [](MonitorFlags&) {};
    hooks.logFolder = dir.File("no/such/folder");
    RunMonitor(fake, flags, hooks);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(MonitorTest, NoServiceReportsOnceAndNeverRuns) {
    fake.establishRc = static_cast<LONG>(SCARD_E_NO_SERVICE);
    Run();
    EXPECT_EQ(errors, (std::vector<std::string>{"SCardEstablishContext() Failed... (err=8010001D)\n"
                                                        "The smart-card service (pcscd) is not running: start it and "
                                                        "open Kordel again.\n"}));
    // Without a context there is nothing to list and nothing to release, so both counts stay at 0.
    EXPECT_EQ(fake.listCalls, 0);
    EXPECT_EQ(fake.releaseCalls, 0);
    EXPECT_FALSE(flags.running);
}

// Without readers the default pause waits between passes instead of asking
// the service again at once, and still ends soon after Stop.
TEST(KordelMonitorPause, WaitsBetweenPassesWithoutReaders) {
    FakePcsc fake;  // no script, no end: lists no reader for ever
    // With no script and no endFlags, each pass gets a list holding just the closing null, so the
    // loop stays in its branch without readers.
    fake.idleReaders.clear();
    MonitorFlags flags;
    flags.keepRunning = true;
    MonitorHooks hooks;
    std::thread t([&] { RunMonitor(fake, flags, hooks); });
    while (!flags.running) std::this_thread::yield();
    // The wait for `running` comes first, so these 150 ms fall while the monitor is at work. With
    // no pause between passes, listCalls would run far past 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    flags.keepRunning = false;
    t.join();
    EXPECT_LE(fake.listCalls, 2);
    EXPECT_FALSE(flags.running);
}

}  // namespace
}  // namespace kordel::test
