// The contact chip and expert pages against the virtual printer.
#include <QLineEdit>

#include "SubDlgExpert.h"
#include "SubDlgIC.h"
#include "TravikFixture.h"

using namespace travik;
using namespace travik::test;

namespace {

// The tests call the pages' handlers directly and compare the library calls, their arguments and
// the message boxes with what each step should cause. A test connects first, which gives it the
// dialog and its pages; the chip steps also need the preemption and a card in the flipper. The
// expert tests hand the page module lists of their own, to reach layouts the configured printer
// does not have. The virtual printer, its call log and the box list are shared state that lasts
// across the cases of one test, so each case clears or resets what it counts.
constexpr const char* kDevice = "BRELO-P USB 0001";
// The codes have the top bit set and do not fit a positive 32-bit number, so they are written
// unsigned and cast: 0x8000000A becomes -2147483638, and the boxes show it in hexadecimal again.
const std::int32_t kNoCard = static_cast<std::int32_t>(0x8000000Au);
const std::int32_t kEncoding = static_cast<std::int32_t>(0x8000000Bu);

// Adds a chip station on module 0x60 and two chip readers to the shared printer description, and
// brings a card to the flipper for the tests that need one.
class ChipPageTest : public TravikTest {
protected:
    void SetUp() override {
        TravikTest::SetUp();
        std::string ini = kPrintersIni;
        // The marker line is 16 characters long with its line end, so the new lines go in right
        // after it, within the section of the first printer that has it. kPrintersIni must contain
        // the line exactly as written here.
        ini.insert(ini.find("MagEncoder=0x40\n") + 16, "ChipStation=0x60\nICReader1=Chip Reader A\nICReader2=Chip Reader B\n");
        ASSERT_TRUE(vp().Configure(dir_.Write("printers.ini", ini)));
    }
    CSubDlgIC& IC() { return *dynamic_cast<CSubDlgIC*>(dlg_->FindPage(IDD_PAGE_IC)); }
    // Connected, preempted, the card resting in the flipper.
    void CardInFlipper() {
        Connected();
        dlg_->OnBnClickedPreemption();
        // A card left by an earlier case is taken out of the device first, so that the move below
        // starts with a fresh one from module 0x10.
        OnModel([](brelo::vprinter::Model& m) { m.devices[0]->card.reset(); });
        ASSERT_EQ(dlg_->Commander().CardMove2(std::uint8_t{0x10}, std::uint8_t{0}, std::uint8_t{0x60}, std::uint8_t{0},
                                              std::int32_t{0}),
                  0);
        // Connecting, preempting and moving leave calls and perhaps boxes behind; clearing them
        // here lets a test compare the complete list of its own calls.
        vp().ClearCallLog();
        ClearBoxes();
    }
};

TEST_F(ChipPageTest, ModuleAndReaderLists) {
    Connected();
    EXPECT_EQ(Entries(IC().Item<QComboBox>(IDC_IC_MODULE)), (std::vector<std::string>{"Flipper [60]=60"}));
    EXPECT_EQ(Entries(IC().Item<QComboBox>(IDC_IC_READER)),
              (std::vector<std::string>{"Chip Reader A=1", "Chip Reader B=2"}));
    for (int id : {IDC_IC_HEAD_DOWN, IDC_IC_HEAD_UP, IDC_IC_POWER_ON, IDC_IC_POWER_OFF, IDC_IC_ATR})
        EXPECT_TRUE(IC().GetDlgItem(id)->isEnabled()) << id;
    // isVisibleTo asks whether the control would show if its page did, so the check does not pass
    // merely because the page itself is not on screen.
    for (int id : {IDC_IC_BATCH_POWER_ON, IDC_IC_BATCH_ITERATION, IDC_IC_FROM, IDC_IC_TO, IDC_IC_SLIDER, IDC_IC_DISTANCE})
        EXPECT_FALSE(IC().GetDlgItem(id)->isVisibleTo(IC().widget())) << id;

    // A flipper without the station bit is left out; the position moves
    // stay and go to module 0xFF.
    BreloPModuleList list{};
    list.count = 2;
    list.modules[0] = 0x10, list.modules[1] = 0x62;
    IC().SetDeviceInfo(list);
    EXPECT_EQ(IC().Item<QComboBox>(IDC_IC_MODULE)->count(), 0);
    for (int id : {IDC_IC_HEAD_DOWN, IDC_IC_HEAD_UP, IDC_IC_POWER_ON, IDC_IC_POWER_OFF, IDC_IC_ATR})
        EXPECT_FALSE(IC().GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(IC().GetDlgItem(IDC_IC_MOVE_POSITION)->isEnabled());
    // A position move without the preemption stops at a message box, so it is taken before the
    // call is counted.
    dlg_->OnBnClickedPreemption();
    vp().ClearCallLog();
    IC().OnMovePosition(false);
    // The second argument is the position: false moves the card in to position 2, true moves it
    // out to position 4.
    EXPECT_EQ(ArgsOf("BreloP_CardMovePosition"), (std::vector<std::string>{"0xFF, 2"}));

    dlg_->OnBnClickedConnect();  // disconnect empties the readers
    EXPECT_EQ(IC().Item<QComboBox>(IDC_IC_READER)->count(), 0);
}

// Runs the whole chip sequence by hand, in the order the hardware needs: card in, head down, power
// on, then the same backwards. The batch command must make this same series of calls.
TEST_F(ChipPageTest, StepsWithTheAnswerToReset) {
    CardInFlipper();
    IC().OnMovePosition(false);
    IC().OnHead(true);
    IC().OnPowerOn();
    EXPECT_EQ(IC().GetDlgItemText(IDC_IC_ATR), "3B 02 14 50");
    IC().OnPowerOff();
    IC().OnHead(false);
    IC().OnMovePosition(true);
    EXPECT_EQ(IC().m_nLastResult, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BreloP_CardMovePosition", "BreloP_ICHContact", "BreloP_ICPowerOn2",
                                                 "BreloP_ICPowerOff2", "BreloP_ICHDiscontact",
                                                 "BreloP_CardMovePosition"}));
    EXPECT_EQ(ArgsOf("BreloP_CardMovePosition"), (std::vector<std::string>{"0x60, 2", "0x60, 4"}));
    EXPECT_TRUE(Log().contains("> IC_POWER_ON (mod:60) ... OK\n      ATR : [ 3B 02 14 50 ]\n"));
    EXPECT_TRUE(Log().contains("> IC_POWER_OFF (mod:60) ... OK\n"));
    EXPECT_TRUE(BoxTexts().empty());

    // Power on away from the chip position fails and empties the ATR.
    IC().OnPowerOn();
    // The edit still held the answer of the first power on, so an empty text proves that a failure
    // clears it.
    EXPECT_EQ(IC().GetDlgItemText(IDC_IC_ATR), "");
    EXPECT_TRUE(Log().contains("> IC_POWER_ON (mod:60) ... Failed (0x80000352)\n"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed - error : 0x80000352"}));
}

TEST_F(ChipPageTest, PositionNeedsThePreemption) {
    Connected();
    vp().ClearCallLog();
    IC().OnMovePosition(true);
    // The refusal is the page's own: it sets -1 and makes no library call.
    EXPECT_EQ(IC().m_nLastResult, -1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Preemption, First..."}));
    EXPECT_TRUE(CallsOf("BreloP_CardMovePosition").empty());
    // The batch shows that box once and nothing more.
    ClearBoxes();
    IC().RunCommand(IDC_IC_BATCH_POWER_ON);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Preemption, First..."}));
    EXPECT_EQ(IC().m_nLastResult, -1);
}

TEST_F(ChipPageTest, ModuleWaitTimesOutAndSendsAnyway) {
    CardInFlipper();
    ASSERT_TRUE(vp().SetModuleState(kDevice, 0x60, 0x10));  // a command that never ends
    IC().OnHead(true);
    // The state is polled until a bound is reached, and the command then goes out regardless and
    // may succeed. The check is a lower limit, not an exact count, so it does not depend on the
    // exact number of polls.
    EXPECT_GT(CallsOf("BreloP_GetModuleState").size(), 20u);
    EXPECT_EQ(ArgsOf("BreloP_ICHContact"), (std::vector<std::string>{"0x60"}));
    EXPECT_EQ(IC().m_nLastResult, 0);
}

TEST_F(ChipPageTest, BatchPowerOn) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::int32_t>> failures;
        // False ejects the card beforehand, so the first move fails with the printer's real
        // no-card answer instead of an injected one.
        bool cardInside;
        std::vector<std::string> calls;
        std::string box;
    };
    const std::vector<std::string> all = {"BreloP_CardMovePosition", "BreloP_ICHContact", "BreloP_ICPowerOn2",
                                          "BreloP_ICPowerOff2", "BreloP_ICHDiscontact", "BreloP_CardMovePosition"};
    // Two rules show here. A step that fails skips what depends on it, yet the card is still moved
    // out once it was moved in. The reported result is that of the last failing step: with
    // 0x8000000B from power on and 0x8000000A from power off, the box shows 0x8000000A.
    const std::vector<Case> cases = {
        {"all steps", {}, true, all, "Success"},
        {"position move fails", {}, false, {"BreloP_CardMovePosition"}, "Failed and result is 0x8000000A"},
        {"head down fails",
         {{"BreloP_ICHContact", kEncoding}},
         true,
         {"BreloP_CardMovePosition", "BreloP_ICHContact", "BreloP_CardMovePosition"},
         "Failed and result is 0x8000000B"},
        {"power on and off fail, the later one is reported",
         {{"BreloP_ICPowerOn2", kEncoding}, {"BreloP_ICPowerOff2", kNoCard}},
         true,
         all,
         "Failed and result is 0x8000000A"},
        {"a later success keeps an earlier failure", {{"BreloP_ICPowerOn2", kEncoding}}, true, all,
         "Failed and result is 0x8000000B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case connects anew, because the dialog is destroyed at the end of the loop body.
        CardInFlipper();
        if (!c.cardInside) {
            ASSERT_EQ(dlg_->Commander().CardEject(std::uint8_t{0x60}), 0);
        }
        vp().ClearCallLog();
        // The failures are injected after the setup, and the log is cleared after the eject, so
        // neither touches the calls of the batch itself.
        for (const auto& [entry, code] : c.failures) vp().InjectResult(entry, code);
        IC().RunCommand(IDC_IC_BATCH_POWER_ON);
        EXPECT_EQ(Calls(), c.calls);
        ASSERT_FALSE(BoxTexts().empty());
        // A failing step may show a box of its own first, so only the last one, the batch's
        // summary, is compared. Its flags are 0x30, the warning icon, unless all went well.
        EXPECT_EQ(BoxTexts().back(), c.box);
        EXPECT_EQ(Boxes().back().flags, c.box == "Success" ? 0u : 0x30u);
        EXPECT_EQ(IC().m_bBatch, 0);
        dlg_.reset();
    }
}

TEST_F(ChipPageTest, BatchIteration) {
    CardInFlipper();
    struct Case {
        const char *from, *to;
        std::string box;
        std::size_t batches;
    };
    // Both ends of the range are included, so 50 to 52 runs three batches. A start above the end
    // runs none and still reports, with an empty list, while a missing end is asked for before
    // anything moves.
    const std::vector<Case> cases = {
        {"50", "52", " Successed Distance is below\n\n{ 50,51,52 }\n", 3},
        {"60", "59", " Successed Distance is below\n\n{  }\n", 0},
        {"", "90", "Please, put the 'from' distance", 0},
        {"50", "", "Please, put the 'to' distance", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "~" + c.to);
        vp().ClearCallLog();
        ClearBoxes();
        IC().SetDlgItemText(IDC_IC_FROM, QString::fromLatin1(c.from));
        IC().SetDlgItemText(IDC_IC_TO, QString::fromLatin1(c.to));
        IC().RunCommand(IDC_IC_BATCH_ITERATION);
        EXPECT_EQ(BoxTexts().back(), c.box);
        // Each batch powers the chip on once, so these calls count the batches.
        EXPECT_EQ(CallsOf("BreloP_ICPowerOn2").size(), c.batches);
        EXPECT_EQ(IC().GetDlgItemText(IDC_IC_DISTANCE), "60");  // the shown distance comes back
    }
    // Each batch that went well told its own "Success" first.
    IC().SetDlgItemText(IDC_IC_FROM, "1");
    IC().SetDlgItemText(IDC_IC_TO, "2");
    ClearBoxes();
    IC().RunCommand(IDC_IC_BATCH_ITERATION);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Success", "Success", " Successed Distance is below\n\n{ 1,2 }\n"}));
}

class ExpertPageTest : public TravikTest {
protected:
    CSubDlgExpert& Expert() { return *dynamic_cast<CSubDlgExpert*>(dlg_->FindPage(IDD_PAGE_EXPERT)); }
    // The page reacts to a new list through a posted message, so the queue is emptied before the
    // test looks at the selection or the controls.
    void SetList(const std::vector<std::uint8_t>& modules) {
        BreloPModuleList list{};
        for (std::uint8_t m : modules) list.modules[list.count++] = m;
        Expert().SetDeviceInfo(list);
        brelo::PumpMessages();  // the posted selection change
    }
};

TEST_F(ExpertPageTest, ModuleListAndControls) {
    Connected(QStringLiteral("BRELO-P USB 0001"), true);
    EXPECT_EQ(Entries(Expert().Item<QComboBox>(IDC_EXPERT_MODULE)),
              (std::vector<std::string>{"I  [10]=10", "P  [40]=40", "F  [60]=60", "F  [62]=62", "O  [70]=70"}));
    struct Case {
        std::vector<std::uint8_t> modules;
        int selected;  // module, -1 for none
        std::string caption;
        bool move, printerOnly;
    };
    // The first printing module in list order is selected, so 0x50 is taken although 0x40 follows
    // it. The card move test is open to 0x40 and 0x41, the fan and the test mode to 0x40 alone.
    const std::vector<Case> cases = {
        {{0x10, 0x40, 0x60}, 0x40, "[P0] Card Move Test", true, true},
        {{0x10, 0x41}, 0x41, "[P1] Card Move Test", true, false},
        {{0x20, 0x50, 0x40}, 0x50, "[P#] Card Move Test", false, false},
        {{0x10, 0x60, 0x70, 0x80}, -1, "[P#] Card Move Test", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + " " + std::to_string(c.selected));
        SetList(c.modules);
        // A case with nothing selected is written as -1, for which the page answers 0xFF.
        EXPECT_EQ(c.selected < 0 ? 0xFF : c.selected, Expert().GetSelectedModule());
        EXPECT_EQ(Expert().GetDlgItemText(IDC_EXPERT_MOVE_TEST), QString::fromStdString(c.caption));
        EXPECT_EQ(Expert().GetDlgItem(IDC_EXPERT_MOVE_TEST)->isEnabled(), c.move);
        EXPECT_EQ(Expert().GetDlgItem(IDC_EXPERT_FAN)->isEnabled(), c.printerOnly);
        EXPECT_EQ(Expert().GetDlgItem(IDC_EXPERT_TEST_MODE)->isEnabled(), c.printerOnly);
    }
    // While a macro records, only the count edits stay usable.
    SetList({0x40});
    dlg_->m_nMacroRecording = 1;
    Expert().UpdateControls();
    for (int id : {IDC_EXPERT_MODULE, IDC_EXPERT_MOVE_TEST, IDC_EXPERT_FAN, IDC_EXPERT_TEST_MODE})
        EXPECT_FALSE(Expert().GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(Expert().GetDlgItem(IDC_EXPERT_TOTAL)->isEnabled());
    dlg_->m_nMacroRecording = 0;
}

TEST_F(ExpertPageTest, CardMoveTest) {
    Connected(QStringLiteral("BRELO-P USB 0001"), true);
    // More than one module in the record: refused before any call.
    vp().ClearCallLog();
    // The connected printer lists five modules, and the test runs only with a single one; the list
    // set below has just 0x40.
    Expert().OnCardMoveTest();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please, remove other devices."}));
    EXPECT_TRUE(Calls().empty());

    SetList({0x40});
    struct Case {
        const char* count;
        std::vector<std::string> moves;
        std::string box;
    };
    // A count of n makes n pairs of moves, 430 forward and 430 back, then one of -700: three
    // rounds give 3 * 2 + 1 = 7 moves, and zero rounds only the last. The card is fed in once,
    // whatever the count.
    const std::vector<Case> cases = {
        {"0", {"0x40, 0, -700, 0"}, "Success"},
        {"3",
         {"0x40, 3, 430, 0", "0x40, 0, -430, 0", "0x40, 3, 430, 0", "0x40, 0, -430, 0", "0x40, 3, 430, 0",
          "0x40, 0, -430, 0", "0x40, 0, -700, 0"},
         "Success"},
        {"", {}, "Please, insert a iteration count."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        OnModel([](brelo::vprinter::Model& m) { m.devices[0]->card.reset(); });
        vp().ClearCallLog();
        ClearBoxes();
        Expert().SetDlgItemText(IDC_EXPERT_TOTAL, QString::fromLatin1(c.count));
        Expert().OnCardMoveTest();
        EXPECT_EQ(ArgsOf("BreloP_CardMoveSensor"), c.moves);
        EXPECT_EQ(CallsOf("BreloP_CardIn").size(), c.box == "Success" ? 1u : 0u);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.box}));
    }
    // The last case was refused for its empty count, so the edit still shows the three rounds of
    // the run before it.
    EXPECT_EQ(Expert().GetDlgItemText(IDC_EXPERT_COUNT), "3");
    // A failing move ends the loop and is reported.
    Expert().SetDlgItemText(IDC_EXPERT_TOTAL, "5");
    OnModel([](brelo::vprinter::Model& m) { m.devices[0]->card.reset(); });
    ClearBoxes();
    // Two moves succeed and the third fails. Exactly three moves in the log show that neither the
    // remaining rounds nor the closing -700 move follow; a full run of five would make eleven.
    vp().InjectResult("BreloP_CardMoveSensor", kNoCard, 1, 2);
    vp().ClearCallLog();
    Expert().OnCardMoveTest();
    EXPECT_EQ(ArgsOf("BreloP_CardMoveSensor").size(), 3u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error - 0x8000000A"}));
    EXPECT_EQ(Boxes().back().flags, 0u);
}

TEST_F(ExpertPageTest, FanAndTestModeAfterIdle) {
    Connected(QStringLiteral("BRELO-P USB 0001"), true);
    SetList({0x40});
    vp().ClearCallLog();
    Expert().OnFanTest();
    EXPECT_EQ(ArgsOf("BreloP_ExCmdSend"), (std::vector<std::string>{"40 70 01, 3"}));
    EXPECT_TRUE(BoxTexts().empty());

    // The toggle waits while a busy bit is set, then switches bit 31.
    struct Case {
        std::uint64_t bits;
        bool toggled;
    };
    // Bits 0x400 and 0x1 count as busy, 0x200 does not. The closing idle case shows that a refused
    // toggle does not block the next one.
    for (const Case c : {Case{0x0, true}, Case{0x200, true}, Case{0x400, false}, Case{0x1, false}, Case{0x0, true}}) {
        SCOPED_TRACE(c.bits);
        ASSERT_TRUE(vp().SetModuleStatus(kDevice, 0x40, c.bits));
        const bool before = vp().ModuleServiceOf(kDevice)->testMode;
        vp().ClearCallLog();
        Expert().OnToggleTestMode();
        EXPECT_EQ(CallsOf("BreloP_ExToggleTestMode").size(), c.toggled ? 1u : 0u);
        // The mode lasts from case to case, so it is compared with its value before the call: if
        // toggled, the expected value is the opposite of `before`, otherwise `before` itself.
        EXPECT_EQ(vp().ModuleServiceOf(kDevice)->testMode, before != c.toggled);
        if (!c.toggled) {
            EXPECT_GT(CallsOf("BreloP_GetStatus").size(), 20u);  // waited for the bound
        }
    }
    std::uint64_t status = 0;
    OnModel([&](brelo::vprinter::Model& m) { status = m.StatusP(*m.devices[0], 0x40); });
    // Three of the five cases toggled, so the mode went on, off and on again, and the status must
    // end with bit 31 set.
    EXPECT_TRUE(status & (1ull << 31));
}

}  // namespace
