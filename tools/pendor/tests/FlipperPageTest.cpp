/*
 * Drives the flipper and laminator test pages against a simulated module and compares the card
 * commands it receives, the page's controls and the message boxes with fixed expectations. A test
 * sets up the module, its status bits and the ini file first and opens the page afterwards,
 * because the page settles its station state and buttons while it opens. Clicks that send card
 * commands hand them to a worker, which is joined before the module's log is read. Request hooks
 * change the simulated status, or a virtual smart card, while a sequence runs. The smart-card
 * tests are skipped where the PC/SC service cannot start.
 */
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <future>
#include <mutex>

#include "ModulePages.h"
#include "PageFixture.h"
#include "testing/Pcscd.h"
#include "testing/ScriptedDialogs.h"

namespace pendor {
namespace {

using brelo::testing::ScriptedDialogs;
using test::PageTest;
using test::SimModule;

// (command, parameter, distance) of the card requests a module received.
struct CardRequest {
    int command, parameter, distance;
    bool operator==(const CardRequest& o) const {
        return command == o.command && parameter == o.parameter && distance == o.distance;
    }
};
// GoogleTest prints the two sides of a failed comparison with this. std::hex stays in force on a
// stream until it is changed, hence the std::dec before the parameter: {0x35, 18, -40} prints as
// {35,18,-40}.
std::ostream& operator<<(std::ostream& os, const CardRequest& r) {
    return os << "{" << std::hex << r.command << "," << std::dec << r.parameter << "," << r.distance << "}";
}

// Reduces the module's log to five commands, in the order they arrived, so that a test can compare
// a whole sequence at once. Status requests (0x02) drop out, so polling between two moves does not
// disturb the expected lists.
std::vector<CardRequest> CardRequests(const SimModule& m) {
    std::vector<CardRequest> out;
    for (const auto& e : m.Log()) {
        // A frame has 12 header bytes, so the length is tested before bytes 6 and 7 are read.
        // Entries sent by the module and entries whose check is not 0 are left out.
        if (!e.fromHost || e.check != 0 || e.bytes.size() < 12) continue;
        const int c = e.bytes[6];
        if (c != 0x31 && c != 0x32 && c != 0x34 && c != 0x35 && c != 0x39) continue;
        int distance = 0;
        // The distance is the first payload word, high byte first and signed: FF FF FF D8 gives
        // -40. The other commands, and a 0x35 frame of fewer than 16 bytes, keep 0.
        if (c == 0x35 && e.bytes.size() >= 16)
            distance = static_cast<std::int32_t>((e.bytes[12] << 24) | (e.bytes[13] << 16) | (e.bytes[14] << 8) | e.bytes[15]);
        out.push_back({c, e.bytes[7], distance});
    }
    return out;
}

// Station board (bit 21) with other status-word bits.
std::vector<std::uint8_t> Status(std::uint32_t word) {
    // The word goes out high byte first, so bit 21 alone becomes 00 20 00 00. Six zero bytes fill
    // the status up to ten, because a report of nine bytes is not displayed when it comes in as
    // WM_QLM_STATUS.
    return {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
            static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word), 0, 0, 0, 0, 0, 0};
}
constexpr std::uint32_t kBoard = 1u << 21;

class FlipperPage : public PageTest {
protected:
    // The entry must carry the same numbers as the test's Module(6, 0, 4), though in another
    // order. Set the status and the ini file before this call; the tests read the station flag and
    // the enabled buttons right after it.
    std::unique_ptr<CDlgFlipper_Test> OpenPage() {
        auto p = std::make_unique<CDlgFlipper_Test>(nullptr);
        EXPECT_TRUE(p->Create());
        EXPECT_EQ(p->Attach(ModuleEntry{4, 6, 0}, nullptr), 1);
        return p;
    }
    // Until the worker is joined the log may still lack requests, and a following click could
    // overlap with the one before.
    static void Finish(CDlgFlipper_Test& page) { page.JoinWorker(); }
};

// Bit 21 alone makes the station present. Bit 8 beside it cancels that, as the second row shows,
// and so does a clear bit 21. The same flag decides the caption of 732 and whether the station
// controls are enabled.
TEST_F(FlipperPage, StationCheckSetsTheStationControls) {
    auto m = Module(6, 0, 4);
    struct Case {
        std::uint32_t word;
        bool present;
        const char* caption;
    } cases[] = {{kBoard, true, "Flip Vertical Pass"},
                 {kBoard | (1u << 8), false, "In Left Out Error Card"},
                 {0, false, "In Left Out Error Card"}};
    for (const Case& c : cases) {
        m->SetStatus(Status(c.word));
        auto page = OpenPage();
        EXPECT_EQ(page->StationPresent(), c.present);
        EXPECT_EQ(page->GetDlgItemText(732), QString::fromLatin1(c.caption));
        for (int id : {112, 113, 225, 109, 706, 707, 708, 116}) EXPECT_EQ(page->GetDlgItem(id)->isEnabled(), c.present);
        // Bits 9 and 10 show only with a station.
        m->SetStatus(Status(c.word | (1u << 9) | (1u << 10)));
        // The result is read straight after the call, with no worker to join. For bits of the
        // first status word the label number is the bit plus 33, so bit 9 belongs to label 42 and
        // bit 10 to label 43. Label 32 shows in all three rows although its bit is never set.
        page->OnBnClickedGetStatus();
        EXPECT_EQ(page->LabelShown(42), c.present);
        EXPECT_EQ(page->LabelShown(43), c.present);
        EXPECT_TRUE(page->LabelShown(32));
        EXPECT_EQ(page->IndicatorLit(341), c.present && !(c.word & (1u << 8)));
        m->SetStatus({});
    }
}

// Takes CheckCardBeforeTest through its answers. It returns true only in the last call, where bits
// 9, 30 and 31 are clear and no card is asked for. The steps build on one another: the status left
// by one is the starting point of the next.
TEST_F(FlipperPage, RemovalSequenceBeforeATest) {
    auto m = Module(6, 0, 4);
    m->SetCardIn(true);
    m->SetStatus(Status(kBoard | (1u << 9) | (1u << 31)));
    auto page = OpenPage();
    // A module that keeps reporting the card: three ejects, then the message.
    m->ClearLog();
    {
        ScriptedDialogs d;
        d.AnswerMessageBox(brelo::IDYES, u"The card is inside.");
        d.AnswerMessageBox(brelo::IDOK, u"Card removal failed");
        EXPECT_FALSE(page->CheckCardBeforeTest(false, false));
    }
    EXPECT_EQ(CardRequests(*m), (std::vector<CardRequest>{{0x31, 1, 0}, {0x31, 1, 0}, {0x31, 1, 0}}));
    // The first eject empties the transport: the card is taken from the front and the station.
    m->SetRequestHook([&m](std::uint8_t command, std::uint8_t, const std::vector<std::uint8_t>&) {
        // Each eject now clears bit 31 but leaves bit 9, so the page gets past the first eject and
        // goes on to the station. The expected list ends with the two 0x35 moves that also make up
        // "Move Base Position", followed by a last eject.
        if (command == 0x31) m->SetStatus(Status(kBoard | (1u << 9)));
    });
    m->ClearLog();
    {
        ScriptedDialogs d;
        d.AnswerMessageBox(brelo::IDYES, u"The card is inside.");
        // Even a removal that ends without the failure box returns false, so the test that asked
        // does not go on by itself.
        EXPECT_FALSE(page->CheckCardBeforeTest(false, false));
    }
    m->SetRequestHook(nullptr);
    EXPECT_EQ(CardRequests(*m), (std::vector<CardRequest>{{0x31, 1, 0}, {0x35, 24, -40}, {0x31, 1, 0},
                                                          {0x35, 40, -40}, {0x35, 18, -40}, {0x31, 1, 0}}));
    // No leaves the card; a card at the centre stops a smart-card test.
    m->ClearLog();
    {
        ScriptedDialogs d;
        // Bit 9 is still set from the hook above, which is why the question about the card comes
        // up again.
        d.AnswerMessageBox(brelo::IDNO, u"The card is inside.");
        EXPECT_FALSE(page->CheckCardBeforeTest(false, false));
        m->SetStatus(Status(kBoard | (1u << 30)));
        d.AnswerMessageBox(brelo::IDOK, u"Remove the card");
        // With the second argument true, bit 30 stops the call. With the first one true a card is
        // required, so the plain kBoard status stops it. With both false that same status passes.
        EXPECT_FALSE(page->CheckCardBeforeTest(false, true));
        m->SetStatus(Status(kBoard));
        d.AnswerMessageBox(brelo::IDOK, u"Put the card");
        EXPECT_FALSE(page->CheckCardBeforeTest(true, false));
        EXPECT_TRUE(page->CheckCardBeforeTest(false, false));
    }
    EXPECT_TRUE(CardRequests(*m).empty());
}

// The box takes 0 to 121, and an empty box counts as 0. An accepted value goes out as a single
// 0x35 request with parameter 36. The values just outside, 122 and -1, lead to a message box and
// no request.
TEST_F(FlipperPage, MovePositionDistances) {
    auto m = Module(6, 0, 4);
    m->SetStatus(Status(kBoard | (1u << 30)));  // a card at the centre
    auto page = OpenPage();
    struct Case {
        const char* text;
        bool sent;
        int distance;
    } cases[] = {{"", true, 0}, {"0", true, 0}, {"121", true, 121}, {"122", false, 0}, {"-1", false, 0}};
    for (const Case& c : cases) {
        m->ClearLog();
        page->SetDlgItemText(225, QString::fromLatin1(c.text));
        ScriptedDialogs d;
        if (!c.sent) d.AnswerMessageBox(brelo::IDOK, u"Over Distance Range ( 0 ~ 121 )");
        page->OnBnClickedMovePosition();
        Finish(*page);
        const auto r = CardRequests(*m);
        if (c.sent) EXPECT_EQ(r, (std::vector<CardRequest>{{0x35, 36, c.distance}})) << c.text;
        else EXPECT_TRUE(r.empty()) << c.text;
    }
    // After a move only the base position and the status functions remain.
    EXPECT_FALSE(page->GetDlgItem(106)->isEnabled());
    EXPECT_FALSE(page->GetDlgItem(109)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(116)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(169)->isEnabled());
    // The position buttons fill the box and move.
    m->ClearLog();
    // Sent as a command message instead of a direct handler call, so the page's own routing of
    // button 708 is covered too.
    page->SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(708, brelo::BN_CLICKED));
    Finish(*page);
    EXPECT_EQ(page->GetDlgItemText(225), QStringLiteral("111"));
    EXPECT_EQ(CardRequests(*m), (std::vector<CardRequest>{{0x35, 36, 111}}));
    // "Move Base Position" brings them back.
    m->SetStatus(Status(kBoard | (1u << 9)));
    m->SetRequestHook([&m](std::uint8_t command, std::uint8_t, const std::vector<std::uint8_t>&) {
        // Status requests (0x02) change nothing. After any other request the card is reported in
        // the station by bit 9, so the second move still finds it there.
        if (command == 0x02) return;
        m->SetStatus(Status(kBoard | (1u << 9)));
    });
    m->ClearLog();
    page->OnBnClickedMoveBasePosition();
    Finish(*page);
    // With the hook still in place, a further command would bring back bit 9, which the last step
    // needs to be clear.
    m->SetRequestHook(nullptr);
    EXPECT_EQ(CardRequests(*m), (std::vector<CardRequest>{{0x35, 40, -40}, {0x35, 18, -40}}));
    EXPECT_TRUE(page->GetDlgItem(106)->isEnabled());
    // Without a card in the station the base position is refused.
    m->SetStatus(Status(kBoard));
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"There is no card.");
    page->OnBnClickedMoveBasePosition();
}

// DIRECTION turns the ends round: without the key, card in sends 0, card out 1 and the function
// test 6; with DIRECTION=1 they send 1, 0 and 5. The pass mode does not depend on it, as both rows
// expect 10.
TEST_F(FlipperPage, DirectionAndPassModes) {
    struct Case {
        const char* ini;
        int cardIn, cardOut, function;
    } cases[] = {{"", 0, 1, 6}, {"[FLIPPER_BUTTON]\nDIRECTION=1\n", 1, 0, 5}};
    for (const Case& c : cases) {
        WriteProgramFile("Pendor.ini", c.ini);
        auto m = Module(6, 0, 4);
        m->SetStatus(Status(kBoard));
        auto page = OpenPage();
        page->OnBnClickedCardIn();
        Finish(*page);
        page->OnBnClickedCardOut();
        Finish(*page);
        page->OnBnClickedFunctionTest();
        Finish(*page);
        // The ninth pass choice sends mode 10.
        page->CheckRadioButton(723, 732, 732);
        page->SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(732, brelo::BN_CLICKED));
        page->OnBnClickedCardPass();
        Finish(*page);
        EXPECT_EQ(CardRequests(*m), (std::vector<CardRequest>{{0x32, c.cardIn, 0}, {0x31, c.cardOut, 0},
                                                              {0x34, c.function, 0}, {0x34, 10, 0}}));
    }
}

// The values 2 and yes both leave their button disabled when the page opens. The flags set no more
// than this opening state, since the end of a test enables both buttons again.
TEST_F(FlipperPage, ButtonFlagsComeBackAfterTheFirstTest) {
    WriteProgramFile("Pendor.ini", "[FLIPPER_BUTTON]\nCARDOUT=2\nECHO=yes\n");
    auto m = Module(6, 0, 4);
    m->SetStatus(Status(kBoard));
    auto page = OpenPage();
    EXPECT_FALSE(page->GetDlgItem(107)->isEnabled());
    EXPECT_FALSE(page->GetDlgItem(157)->isEnabled());
    page->OnBnClickedCardIn();
    Finish(*page);
    // Finish only waits for the worker. Events queued for the page are handled on this thread, so
    // they have to be processed before the buttons are checked.
    QApplication::processEvents();
    EXPECT_TRUE(page->GetDlgItem(107)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(157)->isEnabled());
}

TEST_F(FlipperPage, StatusReportsNeedTenBytesGetStatusSix) {
    auto m = Module(6, 0, 4);
    auto page = OpenPage();
    CPacket nine;
    const std::uint8_t payload[9] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    nine.Build(9, 0x60, 0, 0x20, 0, 0, 0x02, 0, payload);
    // SendMessage returns after the message has been handled, so the packet on the stack outlives
    // the use of its pointer.
    page->SendMessage(WM_QLM_STATUS, reinterpret_cast<brelo::WPARAM>(&nine));
    EXPECT_EQ(page->GetDlgItemText(263), QString());
    EXPECT_FALSE(page->IndicatorLit(332));
    // The same nine bytes are accepted as the answer to GetStatus, so the length rule depends on
    // the way a status arrives. The leading 0x80 is bit 31 of the first word, which gives the
    // 80000000 in the text.
    m->SetStatus(std::vector<std::uint8_t>(payload, payload + 9));
    page->OnBnClickedGetStatus();
    EXPECT_EQ(page->GetDlgItemText(263), QStringLiteral("80000000 000000"));
    EXPECT_TRUE(page->IndicatorLit(332));
    EXPECT_TRUE(page->DrawFlag(5));
}

TEST_F(FlipperPage, JogWhileHeld) {
    auto m = Module(6, 0, 4);
    m->SetStatus(Status(kBoard));
    auto page = OpenPage();
    auto* left = page->Item<QPushButton>(719);
    ASSERT_NE(left, nullptr);
    QTest::mousePress(left, Qt::LeftButton);
    EXPECT_TRUE(page->JogRunning(0));
    // qWait keeps the event loop running, which a plain sleep would not, so the page's timers are
    // served while the button is held. The time has to be long enough for the two commands
    // expected below.
    QTest::qWait(450);
    QTest::mouseRelease(left, Qt::LeftButton);
    EXPECT_FALSE(page->JogRunning(0));
    // A command already on the line when the button came up may still
    // arrive; after that, nothing more.
    QTest::qWait(150);
    // Taken after the extra wait, so that a late command is in both counts and does not look like
    // one sent after the release.
    const auto sent = m->MotorCommands();
    EXPECT_GE(sent.size(), 2u);
    for (std::uint8_t p : sent) EXPECT_EQ(p, 2);
    QTest::qWait(250);
    EXPECT_EQ(m->MotorCommands().size(), sent.size());  // nothing after the release
}

// ---- laminator test page -----------------------------------------------------

class LaminatorTestPage : public PageTest {
protected:
    // The second number is 5 here, where the flipper page has 6, and must agree with the Module(5,
    // 0, 4) of the tests.
    std::unique_ptr<CDlgLaminator_Test> OpenPage() {
        auto p = std::make_unique<CDlgLaminator_Test>(nullptr);
        EXPECT_TRUE(p->Create());
        EXPECT_EQ(p->Attach(ModuleEntry{4, 5, 0}, nullptr), 1);
        return p;
    }
    // Unlike CardRequests this keeps 0x38 and leaves out 0x34 and 0x35. No distance is read, so
    // that field is always 0.
    static std::vector<CardRequest> Requests(const SimModule& m) {
        std::vector<CardRequest> out;
        for (const auto& e : m.Log())
            if (e.fromHost && e.check == 0 && e.bytes.size() >= 12 &&
                (e.bytes[6] == 0x31 || e.bytes[6] == 0x32 || e.bytes[6] == 0x38 || e.bytes[6] == 0x39))
                out.push_back({e.bytes[6], e.bytes[7], 0});
        return out;
    }
};

TEST_F(LaminatorTestPage, DirectionCardCheckAndTheAutomaticRun) {
    struct Case {
        const char* ini;
        int cardIn, cardOut;
    } cases[] = {{"", 0, 1}, {"[LAMINATOR_BUTTON]\nDIRECTION=1\n", 1, 0}};
    for (const Case& c : cases) {
        WriteProgramFile("Pendor.ini", c.ini);
        auto m = Module(5, 0, 4);
        auto page = OpenPage();
        page->OnBnClickedCardIn();
        page->JoinWorker();
        page->OnBnClickedCardOut();
        page->JoinWorker();
        {
            ScriptedDialogs d;
            d.AnswerMessageBox(brelo::IDOK, u"Put the Card");
            page->OnBnClickedLaminating();  // bit 24 clear: nothing sent
        }
        // No dialog is scripted at this point. The run consists of card in, 0x38 with parameter 1
        // and card out, and follows the DIRECTION of the ini file like the single buttons.
        page->OnBnClickedAutoLaminating();  // no card check
        page->JoinWorker();
        EXPECT_EQ(Requests(*m), (std::vector<CardRequest>{{0x32, c.cardIn, 0}, {0x31, c.cardOut, 0},
                                                          {0x32, c.cardIn, 0}, {0x38, 1, 0}, {0x31, c.cardOut, 0}}));
    }
    // A failing laminate ends the automatic run before the eject.
    auto m = Module(5, 0, 4);
    m->SetCommand(0x38, {0, brelo::sim::CommandResult::Error, -1});
    auto page = OpenPage();
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"Laminating Failed. (");
    page->OnBnClickedAutoLaminating();
    page->JoinWorker();
    const auto r = Requests(*m);
    ASSERT_FALSE(r.empty());
    // Comparing just the last command makes the check independent of how often 0x38 is sent, but a
    // card out (0x31) after it would fail.
    EXPECT_EQ(r.back().command, 0x38);
}

// The eight status bytes read as one 64-bit number, high byte first, and label n belongs to bit n
// - 1. In {0, 0, 0, 1, 0, 0, 0, 0} bit 32 is set, so label 33 shows; a 1 in the last byte is bit 0
// and shows label 1.
TEST_F(LaminatorTestPage, StatusDisplay) {
    auto m = Module(5, 0, 4);
    auto page = OpenPage();
    m->SetStatus({0, 0, 0, 1, 0, 0, 0, 0});
    page->OnBnClickedGetStatus();
    EXPECT_TRUE(page->IndicatorLit(342));
    EXPECT_FALSE(page->IndicatorLit(343));
    EXPECT_TRUE(page->LabelShown(33));
    EXPECT_FALSE(page->LabelShown(32));  // no label shows without its bit here
    // Bit 55 never shows; a report needs ten bytes.
    m->SetStatus({0, 0, 0, 0, 0x00, 0x40, 0x00, 0x01});
    page->OnBnClickedGetStatus();
    EXPECT_FALSE(page->LabelShown(56));
    EXPECT_TRUE(page->LabelShown(1));
    CPacket nine;
    const std::uint8_t payload[9] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0};
    nine.Build(9, 0x50, 0, 0x20, 0, 0, 0x02, 0, payload);
    page->SendMessage(WM_QLM_STATUS, reinterpret_cast<brelo::WPARAM>(&nine));
    EXPECT_FALSE(page->IndicatorLit(355));
    // As on the flipper page, nine bytes are enough when GetStatus asks for them. The 0x80 in
    // front is bit 63 and lights 355.
    m->SetStatus(std::vector<std::uint8_t>(payload, payload + 9));
    page->OnBnClickedGetStatus();
    EXPECT_TRUE(page->IndicatorLit(355));
    EXPECT_TRUE(page->DrawFlag(4));  // encoder A
}

TEST_F(LaminatorTestPage, WinderButtonFlagsAndRealTimeResumed) {
    WriteProgramFile("Pendor.ini", "[LAMINATOR_BUTTON]\nFUCTION TEST=0\nLAMINATINGWITHCARDIN=0\n");
    auto m = Module(5, 0, 4);
    auto page = OpenPage();
    EXPECT_FALSE(page->GetDlgItem(126)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(125)->isEnabled());
    page->OnBnClickedRibbonWinder();
    EXPECT_TRUE(page->WinderOn());
    EXPECT_FALSE(page->GetDlgItem(122)->isEnabled());
    // The second click gives control 122 back. Both clicks send a 0x39 request, which makes the
    // two counted below.
    page->OnBnClickedRibbonWinder();
    EXPECT_TRUE(page->GetDlgItem(122)->isEnabled());
    EXPECT_EQ(m->RequestCount(0x39), 2);
    // The status timer stops for a test and runs again after it.
    page->CheckDlgButton(195, brelo::BST_CHECKED);
    page->OnBnClickedRealTimeStatus();
    page->OnBnClickedCardIn();
    page->JoinWorker();
    QApplication::processEvents();
    EXPECT_TRUE(page->GetDlgItem(126)->isEnabled());  // the end of a test enables it
    // Read after the test has ended, so earlier status requests do not count. The wait must cover
    // at least one tick of the restarted timer.
    const int before = m->RequestCount(0x02);
    QTest::qWait(1300);
    EXPECT_GT(m->RequestCount(0x02), before);
}

// ---- the smart-card tests under a real PC/SC service ------------------------

class FlipperSmartCard : public PageTest {
protected:
    // The virtual card goes in when the card reaches `distance` and out at the eject.
    void HookCard(SimModule& m, brelo::testing::Pcscd& pcscd, int distance) {
        // The hook and its jobs hold pcscd by reference. A test therefore has to wait for the jobs
        // and remove the hook before its Pcscd object ends.
        m.SetRequestHook([this, &pcscd, distance](std::uint8_t command, std::uint8_t parameter,
                                                  const std::vector<std::uint8_t>& payload) {
            // Requests can come from the page's worker while the test's own thread uses jobs_, so
            // the hook and WaitJobs both take the mutex.
            std::lock_guard<std::mutex> l(mutex_);
            // The payload comes without the header here, so the distance is in bytes 0 to 3, where
            // CardRequests reads bytes 12 to 15.
            const int d = payload.size() >= 4 ? static_cast<std::int32_t>((payload[0] << 24) | (payload[1] << 16) |
                                                                            (payload[2] << 8) | payload[3])
                                              : 0;
            // The insertion runs as its own job so that the module can answer the move without
            // waiting for the reader. The future must be kept: the destructor of a future from
            // std::async blocks until the task has ended.
            if (command == 0x35 && parameter == 36 && d == distance)
                jobs_.push_back(std::async(std::launch::async, [&pcscd] { return pcscd.InsertCard(0); }));
            if (command == 0x31) jobs_.push_back(std::async(std::launch::async, [&pcscd] { return pcscd.RemoveCard(0); }));
        });
    }
    // Call it after JoinWorker, when the page has sent its last request and no new job can be
    // added by it.
    void WaitJobs() {
        std::lock_guard<std::mutex> l(mutex_);
        for (auto& j : jobs_) j.wait();
        jobs_.clear();
    }
    // Four characters hold a space, two hex digits and the ending zero. {0x3B, 0x02} becomes "3B
    // 02", with no space in front.
    static std::u16string AtrText(const std::vector<std::uint8_t>& atr) {
        std::u16string s;
        for (std::size_t i = 0; i < atr.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", atr[i]);
            for (const char* p = hex; *p; ++p) s += static_cast<char16_t>(*p);
        }
        return s;
    }
    std::unique_ptr<CDlgFlipper_Test> OpenPage() {
        auto p = std::make_unique<CDlgFlipper_Test>(nullptr);
        EXPECT_TRUE(p->Create());
        EXPECT_EQ(p->Attach(ModuleEntry{4, 6, 0}, nullptr), 1);
        return p;
    }
    std::mutex mutex_;
    std::vector<std::future<bool>> jobs_;
};

// The virtual card goes in only when the page moves to the distance of the row, 91 for contact and
// 111 for contactless, so a move to another distance would leave no ATR to show.
TEST_F(FlipperSmartCard, ContactAndContactlessShowTheAtr) {
    struct Case {
        const char* reader;
        bool contact;
        int distance;
    } cases[] = {{"Gemalto PC Twin Reader", true, 91}, {"DE-ABCM Reader", false, 111}};
    for (const Case& c : cases) {
        // Declared first in the loop body, so it is destroyed after the module whose hook refers
        // to it.
        brelo::testing::Pcscd pcscd(c.reader);
        if (!pcscd.Start()) GTEST_SKIP() << "the PC/SC service cannot start here: " << pcscd.Error();
        auto m = Module(6, 0, 4);
        m->SetCardIn(true);
        m->SetStatus(Status(kBoard));
        HookCard(*m, pcscd, c.distance);
        auto page = OpenPage();
        ScriptedDialogs d;
        // The ATR text is checked after the run from the recorded boxes, so no answer is scripted
        // for it.
        d.AllowUnexpected(true);
        if (c.contact) page->OnBnClickedContactTest();
        else page->OnBnClickedContactlessTest();
        page->JoinWorker();
        WaitJobs();
        m->SetRequestHook(nullptr);
        ASSERT_FALSE(pcscd.CardAtr().empty());
        const auto boxes = d.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"ATR : [" + AtrText(pcscd.CardAtr()) + u"]") << c.reader;
        const auto r = CardRequests(*m);
        ASSERT_GE(r.size(), 2u);
        // Whatever came before, the run must end with the move back and the eject.
        EXPECT_EQ(r[r.size() - 2], (CardRequest{0x35, 18, -40}));
        EXPECT_EQ(r.back(), (CardRequest{0x31, 1, 0}));
    }
}

TEST_F(FlipperSmartCard, WithoutAMatchingReaderThePcscCodeAfterTheWait) {
    brelo::testing::Pcscd pcscd;  // "Virtual PCD": neither pattern
    if (!pcscd.Start()) GTEST_SKIP() << "the PC/SC service cannot start here: " << pcscd.Error();
    auto m = Module(6, 0, 4);
    m->SetCardIn(true);
    m->SetStatus(Status(kBoard));
    HookCard(*m, pcscd, 91);
    auto page = OpenPage();
    ScriptedDialogs d;
    d.AllowUnexpected(true);
    const std::uint64_t start = brelo::TickCount();
    page->OnBnClickedContactTest();
    page->JoinWorker();
    WaitJobs();
    m->SetRequestHook(nullptr);
    // The page has to keep trying for at least two seconds before it reports that no reader fits.
    EXPECT_GE(brelo::TickCount() - start, 2000u);
    const auto boxes = d.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests the start of the text only. PC/SC error codes have the form
    // 8010xxxx, so the check does not depend on which one the service gives.
    EXPECT_EQ(boxes[0].text.rfind(u"Failed. (8010", 0), 0u);
    const auto r = CardRequests(*m);
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[r.size() - 2], (CardRequest{0x35, 18, -40}));  // the card is returned and ejected
    EXPECT_EQ(r.back(), (CardRequest{0x31, 1, 0}));
}

}  // namespace
}  // namespace pendor
