// The card move page against the virtual printer.
#include <QPushButton>

#include "TravikFixture.h"
#include "printlib/BreloTypes.h"

using namespace travik;
using namespace travik::test;
using brelo::vprinter::Device;
using brelo::vprinter::Model;

namespace {

// The count doubles as the write index, so the modules keep the order they are given in, and that
// order is what the page treats as left to right. An empty list leaves the value-initialised
// struct with count 0.
BreloPModuleList ListOf(std::initializer_list<std::uint16_t> modules) {
    BreloPModuleList l{};
    for (std::uint16_t m : modules) l.modules[l.count++] = m;
    return l;
}

}  // namespace

// Two views of the card are kept apart here: Move().CurrentModule() is what the page believes,
// CardModule() is where the virtual printer holds the card. Checking both shows whether the page
// and the printer agree after a command.
class MovePageTest : public TravikTest {
protected:
    QComboBox* C(int id) { return Move().Item<QComboBox>(id); }
    // Each entry comes back as its text, "=", and its item data in hex, so "P  [40]=40" checks the
    // label and the value behind it at once.
    std::vector<std::string> E(int id) { return Entries(C(id)); }
    // Selects by item data, not by text or index, so a test does not depend on the position of an
    // entry in the combo.
    void Select(int id, std::uint32_t data) { CTravikDlg::SelectComboItem(C(id), data); }
    // Refreshes the page explicitly after the selection, so that button states match the new
    // module. This changes only the page: the card stays where it is in the printer.
    void SetCurrent(std::uint8_t m) {
        Select(IDC_MOVE_CURRENT, m);
        Move().UpdateControls();
    }
    // Returns 0 when there is no card, so a stale cardModule in the model cannot pass for a
    // position. It reads the first device only and says nothing about tests connected to another
    // printer.
    std::uint8_t CardModule() {
        std::uint8_t m = 0;
        OnModel([&](Model& model) { m = model.devices[0]->card ? model.devices[0]->cardModule : 0; });
        return m;
    }
    Device& Dev(Model& m, int i = 0) { return *m.devices[static_cast<std::size_t>(i)]; }
    void Preempt() { dlg_->OnBnClickedPreemption(); }
};

// Each row feeds one module list to the page and names the entries expected in each combo. "Out"
// (FF) comes first among the current modules but last among the targets, and it is missing from
// the give-to list, which also leaves out the flippers. The resting module is 0x10 when the list
// starts with it, and FF in the other rows. A kind without a letter, 0x90, still gets an entry,
// with empty text.
TEST_F(MovePageTest, CombosOfModuleLists) {
    Connected();
    struct Case {
        const char* name;
        BreloPModuleList list;
        std::vector<std::string> current, to, eject, flippers, giveTo;
        std::uint8_t resting;
    };
    const Case cases[] = {
        {"chain",
         ListOf({0x10, 0x40, 0x60, 0x62, 0x70}),
         {"out [FF]=ff", "I  [10]=10", "P  [40]=40", "F  [60]=60", "F  [62]=62", "O  [70]=70"},
         {"P  [40]=40", "F  [60]=60", "F  [62]=62", "O  [70]=70", "out [FF]=ff"},
         {"out [FF]=ff", "F  [60]=60", "F  [62]=62"},
         {"F  [60]=60", "F  [62]=62"},
         {"I  [10]=10", "P  [40]=40", "O  [70]=70"},
         0x10},
        {"printer first",
         ListOf({0x40, 0x70}),
         {"out [FF]=ff", "P  [40]=40", "O  [70]=70"},
         {"P  [40]=40", "O  [70]=70", "out [FF]=ff"},
         {"out [FF]=ff"},
         {},
         {"P  [40]=40", "O  [70]=70"},
         0xFF},
        {"unknown kind",
         ListOf({0x90, 0x40}),
         {"out [FF]=ff", "=90", "P  [40]=40"},
         {"=90", "P  [40]=40", "out [FF]=ff"},
         {"out [FF]=ff"},
         {},
         {"=90", "P  [40]=40"},
         0xFF},
        {"empty", ListOf({}), {"out [FF]=ff"}, {"out [FF]=ff"}, {"out [FF]=ff"}, {}, {}, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same page is refilled for each row, so entries left over from the previous list
        // would show up as a mismatch. The empty list at the end must leave just "out".
        Move().SetDeviceInfo(c.list);
        EXPECT_EQ(E(IDC_MOVE_CURRENT), c.current);
        EXPECT_EQ(E(IDC_MOVE_TO), c.to);
        EXPECT_EQ(E(IDC_MOVE_EJECT_TO), c.eject);
        EXPECT_EQ(E(IDC_MOVE_FLIPPER), c.flippers);
        EXPECT_EQ(E(IDC_MOVE_FLIP_FLIPPER), c.flippers);
        EXPECT_EQ(E(IDC_MOVE_ERROR_BIN), c.flippers);
        EXPECT_EQ(E(IDC_MOVE_GIVE_TO), c.giveTo);
        EXPECT_TRUE(E(IDC_MOVE_EJECT_LINE).empty());
        // isVisibleTo asks whether the control would show if the page did. isVisible would also be
        // false whenever the page itself is not on screen, and would prove nothing.
        EXPECT_FALSE(Move().GetDlgItem(IDC_MOVE_SOURCE_LINE)->isVisibleTo(Move().widget()));
        EXPECT_EQ(Move().CurrentModule(), c.resting);
        EXPECT_EQ(C(IDC_MOVE_TO)->currentIndex(), 0);
    }
    // With the printer first the card is "out": moving is possible, the
    // commands that need a module are not.
    Move().SetDeviceInfo(ListOf({0x40, 0x70}));
    EXPECT_TRUE(Move().GetDlgItem(IDC_MOVE_CARD_MOVE)->isEnabled());
    EXPECT_FALSE(Move().GetDlgItem(IDC_MOVE_CARD_EJECT)->isEnabled());
    EXPECT_FALSE(Move().GetDlgItem(IDC_MOVE_CARD_FLIP)->isEnabled());
    EXPECT_FALSE(Move().GetDlgItem(IDC_MOVE_LOCK)->isEnabled());
}

TEST_F(MovePageTest, HopperLinesFromTheHoppersStatus) {
    // The status has to be in the model before connecting, because the line combos are checked
    // straight after it. The hopper belongs to the third device, hence index 2 and the name ending
    // in 0003.
    OnModel([](Model& m) { m.devices[2]->svc.status[0x20] = (1u << 4) | (1u << 5) | (1u << 8); });
    Connected(QStringLiteral("BRELO-P USB 0003"));
    EXPECT_EQ(E(IDC_MOVE_SOURCE_LINE), (std::vector<std::string>{"Auto=0", "1=10", "2=20", "5=50"}));
    EXPECT_EQ(E(IDC_MOVE_EJECT_LINE), (std::vector<std::string>{"1=10000", "2=20000"}));
    EXPECT_EQ(C(IDC_MOVE_EJECT_LINE)->currentText(), "2");
    EXPECT_TRUE(Move().GetDlgItem(IDC_MOVE_SOURCE_LINE)->isVisibleTo(Move().widget()));
    EXPECT_EQ(E(IDC_MOVE_EJECT_TO), (std::vector<std::string>{"out [FF]=ff", "MI [20]=20", "F  [61]=61"}));
    EXPECT_EQ(Move().CurrentModule(), 0x20);
    EXPECT_TRUE(Move().GetDlgItem(IDC_MOVE_SOURCE_LINE)->isEnabled());

    // A move from line 5 of the hopper.
    Select(IDC_MOVE_SOURCE_LINE, 0x50);
    Select(IDC_MOVE_TO, 0x40);
    Move().OnCardMove();
    // The line's item data goes to the library unchanged as the second argument.
    EXPECT_EQ(ArgsOf("BreloP_CardMove2"), (std::vector<std::string>{"0x20, 0x50, 0x40, 0x00, 0"}));
    EXPECT_EQ(Move().m_nLastResult, 0);
}

TEST_F(MovePageTest, EjectIntoAHopperLine) {
    OnModel([](Model& m) { m.devices[2]->svc.status[0x20] = 0xF0; });  // lines 1-4
    Connected(QStringLiteral("BRELO-P USB 0003"));
    Select(IDC_MOVE_TO, 0x40);
    Move().OnCardMove();
    // An assertion that stops the test, since the eject below only makes sense from the printer
    // module.
    ASSERT_EQ(Move().CurrentModule(), 0x40);
    Select(IDC_MOVE_EJECT_TO, 0x20);
    // The change notification is sent by hand, so that the page's own handler runs and shows the
    // line combo for the hopper target.
    Move().SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(IDC_MOVE_EJECT_TO, brelo::CBN_SELCHANGE));
    EXPECT_TRUE(Move().GetDlgItem(IDC_MOVE_EJECT_LINE)->isVisibleTo(Move().widget()));
    Select(IDC_MOVE_EJECT_LINE, 0x30000);
    Select(IDC_MOVE_EJECT_SIDE, 1);
    Move().OnCardEject();
    EXPECT_EQ(ArgsOf("BreloP_CardEject2"), (std::vector<std::string>{"0x40, 0, 0x20, 196609"}));  // 0x30001
    EXPECT_EQ(Move().m_nLastResult, 0);
    brelo::PumpMessages();
    EXPECT_EQ(Move().CurrentModule(), 0x20);  // the resting module
}

TEST_F(MovePageTest, MoveEjectAndTheirFailures) {
    Connected();
    Select(IDC_MOVE_TO, 0x40);
    Move().OnCardMove();
    EXPECT_EQ(Move().CurrentModule(), 0x40);
    EXPECT_EQ(CardModule(), 0x40);
    // A failed move leaves the current module.
    Select(IDC_MOVE_TO, 0x70);
    vp().InjectResult("BreloP_CardMove2", BL_F_CARDMOVE);
    Move().OnCardMove();
    EXPECT_EQ(Move().m_nLastResult, BL_F_CARDMOVE);
    EXPECT_EQ(Move().CurrentModule(), 0x40);
    // An injected result is used up by one call: the eject right below fails with it, and the
    // later eject succeeds without any reset.
    vp().InjectResult("BreloP_CardEject2", BL_F_NOCARDISINSIDE);
    Move().OnCardEject();
    EXPECT_EQ(Move().CurrentModule(), 0x40);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error while CardMove... (error=0x80000351)",
                                                    "Error while CardEject... (error=0x8000000A)"}));
    for (const Box& b : Boxes()) EXPECT_EQ(b.flags, brelo::MB_ICONWARNING);
    // Eject to the output: the card is gone, the hopper is current again.
    Move().OnCardEject();
    // With "out" as the target there is neither a line nor a side to pass, so the last argument is
    // 0.
    EXPECT_EQ(ArgsOf("BreloP_CardEject2").back(), "0x40, 0, 0xFF, 0");
    EXPECT_EQ(Move().CurrentModule(), 0x10);
    EXPECT_EQ(CardModule(), 0);
    EXPECT_EQ(vp().FinishedCards().size(), 1u);
}

TEST_F(MovePageTest, TheCurrentModuleFollowsTheCard) {
    CTravikDlg& d = Connected();
    Select(IDC_MOVE_TO, 0x40);
    Move().OnCardMove();
    ASSERT_EQ(CardModule(), 0x40);
    // Connected again with the card still in the printer: the page starts
    // where the card is, not at the input hopper.
    d.OnBnClickedConnect();
    // The button toggles. The first click disconnects and this one connects again, while the card
    // stays in the model in between.
    d.OnBnClickedConnect();
    ASSERT_TRUE(d.IsConnected());
    brelo::PumpMessages();
    EXPECT_EQ(Move().CurrentModule(), 0x40);
    // A move from the hopper fails while the card is inside; the page goes
    // on showing the module that holds it.
    SetCurrent(0x10);
    Select(IDC_MOVE_TO, 0x40);
    Move().OnCardMove();
    brelo::PumpMessages();
    EXPECT_NE(Move().m_nLastResult, 0);
    EXPECT_EQ(Move().CurrentModule(), 0x40);
    // Exactly one box: returning to the module that really holds the card must not raise a message
    // of its own.
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the code is left open, as the test
    // only cares that the move reports an error starting with 8.
    EXPECT_EQ(Boxes()[0].text.rfind("Error while CardMove... (error=0x8", 0), 0u) << Boxes()[0].text;
}

// While a macro is recorded, the move and eject buttons add steps to the recorder and send nothing
// to the printer. The page still advances its current module, so that the next step starts where
// the previous one ended.
TEST_F(MovePageTest, RecordingMovesNothing) {
    Connected();
    dlg_->SetMacroRecorder(std::make_unique<MacroMoveList>());
    // A marker value that the commands here do not produce. Finding it again at the end shows that
    // recording leaves the last result alone.
    Move().m_nLastResult = 77;
    dlg_->m_nMacroRecording = 1;
    Move().UpdateControls();
    EXPECT_TRUE(Move().GetDlgItem(IDC_MOVE_CARD_EJECT)->isEnabled());
    EXPECT_FALSE(Move().GetDlgItem(IDC_MOVE_CARD_FLIP)->isEnabled());
    // Connecting has already logged calls, so the log is emptied to make the later check cover the
    // recorded steps alone.
    vp().ClearCallLog();
    Select(IDC_MOVE_TO, 0x60);
    Move().OnCardMove();
    brelo::PumpMessages();
    EXPECT_EQ(Move().CurrentModule(), 0x60);
    Move().OnCardEject();  // from a flipper: no eject position while recording
    brelo::PumpMessages();
    EXPECT_EQ(Move().CurrentModule(), 0x10);
    EXPECT_TRUE(Calls().empty());
    // The dialog took ownership of the recorder, so it is fetched back through the base pointer to
    // read the list.
    auto* list = dynamic_cast<MacroMoveList*>(dlg_->MacroRecorder());
    ASSERT_NE(list, nullptr);
    // The second step starts at 0x60, the target of the first, although no card ever got there.
    // The last member tells an eject from a move.
    EXPECT_EQ(list->items, (std::vector<MacroMove>{{0x10, 0, 0x60, 0, false}, {0x60, 0, 0xFF, 0, true}}));
    EXPECT_EQ(Move().m_nLastResult, 77);
}

TEST_F(MovePageTest, FlipperEjectPosition) {
    Connected();
    Select(IDC_MOVE_TO, 0x60);
    Move().OnCardMove();
    OnModel([](Model& m) { m.devices[0]->svc.status[0x60] = (1u << 21) | (1u << 10); });
    SetCurrent(0x60);
    vp().ClearCallLog();
    // Without a preemption: only the status read.
    Move().OnCardEject();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Preemption, First..."}));
    // Calls() is empty even though the status was read, so status reads do not count in it.
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Move().m_nLastResult, 0);
    // With one: into the eject position, then out.
    Preempt();
    // Drops the preemption's own calls, as the next check compares the whole sequence.
    vp().ClearCallLog();
    Move().OnCardEject();
    // The order matters as much as the calls: the card must be in the eject position before the
    // eject is sent.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BreloP_CardMoveSensor", "BreloP_CardMovePosition",
                                                 "BreloP_CardEject2"}));
    EXPECT_EQ(ArgsOf("BreloP_CardMoveSensor"), (std::vector<std::string>{"0x60, 32, 0, 3500"}));
    EXPECT_EQ(ArgsOf("BreloP_CardMovePosition"), (std::vector<std::string>{"0x60, 4"}));
    EXPECT_EQ(Move().m_nLastResult, 0);
}

TEST_F(MovePageTest, CardOutGoesToTheNeighbour) {
    Connected();
    Select(IDC_MOVE_TO, 0x40);
    Move().OnCardMove();
    struct Case {
        std::uint32_t side;
        std::uint8_t from, to;
    };
    // The rows form one walk of the card along the chain 40, 60, 62, 70, with one step back and
    // forth at the start. Side 1 goes to the next module in the list and side 0 to the previous
    // one. Each row starts where the one before it ended, so rows cannot be reordered or removed
    // singly.
    for (const Case& c : {Case{1, 0x40, 0x60}, Case{0, 0x60, 0x40}, Case{1, 0x40, 0x60}, Case{1, 0x60, 0x62},
                          Case{1, 0x62, 0x70}, Case{1, 0x70, 0xFF}}) {
        SCOPED_TRACE(int(c.from));
        SetCurrent(c.from);
        Select(IDC_MOVE_CARDOUT_SIDE, c.side);
        Move().OnCardOut();
        brelo::PumpMessages();
        EXPECT_EQ(Move().m_nLastResult, 0);
        // Past the last module the page shows FF itself. An eject, in contrast, puts it back on
        // the resting module.
        EXPECT_EQ(Move().CurrentModule(), c.to);
    }
    EXPECT_EQ(CardModule(), 0);  // out of the printer past the end
    SetCurrent(0x40);
    Move().OnCardOut();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error while CardOut... (error=0x8000000A)"}));
    EXPECT_EQ(Move().CurrentModule(), 0x40);
    // Module Card In: the module takes a card in; the current module stays.
    ClearBoxes();
    Move().OnCardIn();
    EXPECT_EQ(CallsOf("BreloP_CardIn").back().args, "0x40, 0, 0");
    EXPECT_EQ(Move().m_nLastResult, 0);
    Move().OnCardIn();  // a card is inside already
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error while CardIn... (error=0x80000009)"}));
    EXPECT_EQ(Move().CurrentModule(), 0x40);
}

// A flip has two steps: CardMoveQuick gives the card to the flipper, then CardPass turns it and
// hands it back. The give side is 1 when the flipper comes later in the list than the module (40
// to 60) and 0 when it comes earlier (62 to 60). The pass mode is 4, plus 1 if the card arrives
// from the right and plus 2 if it leaves to the right: 7 for module 62, 4 for module 40.
TEST_F(MovePageTest, FlipSidesAndModes) {
    Connected();
    Select(IDC_MOVE_TO, 0x62);
    Move().OnCardMove();
    struct Case {
        std::uint8_t module, flipper;
        const char* pass;
        const char* quick;
    };
    for (const Case& c : {Case{0x62, 0x60, "0x60, 0x07, 1, 0", "0x62, 0x00, 0, 0"},
                          Case{0x40, 0x60, "0x60, 0x04, 1, 0", "0x40, 0x01, 0, 0"}}) {
        SCOPED_TRACE(int(c.module));
        // The first row leaves the card in 0x62, so it is brought to 0x40 before the second row
        // flips from there.
        if (c.module == 0x40) {
            SetCurrent(0x62);
            Select(IDC_MOVE_TO, 0x40);
            Move().OnCardMove();
        }
        SetCurrent(c.module);
        Select(IDC_MOVE_FLIPPER, c.flipper);
        vp().ClearCallLog();
        Move().OnCardFlip();
        EXPECT_EQ(ArgsOf("BreloP_CardPass"), (std::vector<std::string>{c.pass}));
        EXPECT_EQ(ArgsOf("BreloP_CardMoveQuick"), (std::vector<std::string>{c.quick}));
        EXPECT_EQ(Move().m_nLastResult, 0);
        EXPECT_EQ(Move().CurrentModule(), c.module);  // unchanged
    }
    vp().InjectResult("BreloP_CardPass", BL_F_CARDMOVE);
    Move().OnCardFlip();
    vp().InjectResult("BreloP_CardMoveQuick", BL_F_MOVEPOSITION);
    Move().OnCardFlip();
    // The text names the failed step: a refused pass mentions the flipper only, a refused give
    // mentions both modules.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed to Flip Card [60]... (error=80000351)",
                                                    "Failed to Give Card [40] to [60]... (error=80000352)"}));
}

// Moves a card through a flipper into another module with three orders: the target takes in, the
// flipper passes, the source gives out. The page then follows them through GetModuleState. Two
// kinds of failure are told apart: an order refused at once, and an accepted order that fails or
// never finishes while it is watched.
TEST_F(MovePageTest, FlipMoveWatchesTheModules) {
    Connected();
    Select(IDC_MOVE_TO, 0x40);
    Move().OnCardMove();
    brelo::PumpMessages();
    Select(IDC_MOVE_FLIP_FLIPPER, 0x60);
    Select(IDC_MOVE_GIVE_TO, 0x70);
    vp().ClearCallLog();
    Move().OnCardFlipMove();
    EXPECT_EQ(ArgsOf("BreloP_CardIn"), (std::vector<std::string>{"0x70, 0, 1"}));
    // Mode 6 is 4 plus 2: the card comes from 0x40 on the left and leaves to 0x70 on the right.
    // The way back below gives 4 plus 1.
    EXPECT_EQ(ArgsOf("BreloP_CardFlipPass"), (std::vector<std::string>{"0x60, 0x06, 1"}));
    EXPECT_EQ(ArgsOf("BreloP_CardOut"), (std::vector<std::string>{"0x40, 1, 1"}));
    // Three modules with at least two reads each make 6.
    EXPECT_GE(CallsOf("BreloP_GetModuleState").size(), 6u);  // running, then done
    EXPECT_EQ(Move().m_nLastResult, 0);
    brelo::PumpMessages();
    EXPECT_EQ(Move().CurrentModule(), 0x70);
    EXPECT_EQ(CardModule(), 0x70);
    bool flipped = false;
    OnModel([&](Model& m) { flipped = m.devices[0]->card->flipped; });
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(Boxes().empty());

    // M right of T: sides 1 and 0, mode 5.
    Select(IDC_MOVE_GIVE_TO, 0x40);
    vp().ClearCallLog();
    Move().OnCardFlipMove();
    EXPECT_EQ(ArgsOf("BreloP_CardIn"), (std::vector<std::string>{"0x40, 1, 1"}));
    EXPECT_EQ(ArgsOf("BreloP_CardFlipPass"), (std::vector<std::string>{"0x60, 0x05, 1"}));
    EXPECT_EQ(ArgsOf("BreloP_CardOut"), (std::vector<std::string>{"0x70, 0, 1"}));

    // A module that reports a failed command.
    brelo::PumpMessages();
    ASSERT_EQ(Move().CurrentModule(), 0x40);
    Select(IDC_MOVE_GIVE_TO, 0x70);
    // Unlike an injected result, this fault does not refuse an order. It surfaces while the
    // modules are watched, which is why its message names no step.
    ASSERT_TRUE(vp().ScheduleFault("BRELO-P USB 0001", brelo::vprinter::Fault::CardJam));
    Move().OnCardFlipMove();
    EXPECT_EQ(Move().m_nLastResult, BL_F_CARDMOVE);
    // A module that keeps running: the watch ends after its bound.
    OnModel([](Model& m) {
        // The jam and the old runs are cleared first, or the previous failure would be reported
        // again. The poll count is then set far beyond what the watch allows, so that it ends with
        // the timeout.
        m.devices[0]->jammed = false;
        m.devices[0]->runs.clear();
        m.devices[0]->runPolls = 1000000;
    });
    Move().OnCardFlipMove();
    EXPECT_EQ(Move().m_nLastResult, BL_F_WAITTIMEOUT);
    OnModel([](Model& m) {
        // Brings the model back to short runs with the card in 0x40, as the interrupted flips may
        // have left it elsewhere and the messages below name 40 as the source.
        m.devices[0]->runPolls = 3;
        m.devices[0]->runs.clear();
        m.devices[0]->cardModule = 0x40;
    });
    // The first order refused.
    vp().InjectResult("BreloP_CardIn", BL_F_MODULEBUSY);
    Move().OnCardFlipMove();
    vp().InjectResult("BreloP_CardFlipPass", BL_F_MODULEBUSY);
    Move().OnCardFlipMove();
    vp().InjectResult("BreloP_CardOut", BL_F_MODULEBUSY);
    Move().OnCardFlipMove();
    // The first two texts come from the watch and name no step. The other three name the refused
    // order and its module.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Failed to Flip Pass - ... (error=80000351)",
                              "Failed to Flip Pass - ... (error=8000000D)",
                              "Failed to Flip Pass - Card In [70]... (error=80000359)",
                              "Failed to Flip Pass - Flip [60]... (error=80000359)",
                              "Failed to Flip Pass - Card Out [40]... (error=80000359)",
                          }));
    EXPECT_EQ(Move().CurrentModule(), 0x40);
}

TEST_F(MovePageTest, ActionLockAndBinNeedAPreemption) {
    Connected();
    Select(IDC_MOVE_TO, 0x60);
    Move().OnCardMove();
    SetCurrent(0x60);
    Move().OnModuleAction();
    Move().OnLock(true);
    Move().OnMoveToErrorBin();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(3, "Please, Preemption First..."));
    // An information box and not a warning: the request is turned down before any command is sent,
    // as the empty call lists below confirm.
    for (const Box& b : Boxes()) EXPECT_EQ(b.flags, brelo::MB_ICONINFORMATION);
    EXPECT_TRUE(CallsOf("BreloP_CardMoveSensor").empty());
    EXPECT_TRUE(CallsOf("BreloP_ExCmdSend").empty());
    EXPECT_TRUE(CallsOf("BreloP_CardEjectBin").empty());

    Preempt();
    // Flipper options: "Vert." and "Scan Sensor" give 0x24; "Horz." then
    // clears "Vert.".
    Move().Item<QAbstractButton>(IDC_MOVE_OPT_VERT)->click();
    Move().Item<QAbstractButton>(IDC_MOVE_OPT_SCANSENSOR)->click();
    // An empty speed is sent as 0, and the distance keeps its sign.
    Move().SetDlgItemText(IDC_MOVE_SPEED, "");
    Move().SetDlgItemText(IDC_MOVE_DISTANCE, "-25");
    Move().OnModuleAction();
    Move().Item<QAbstractButton>(IDC_MOVE_OPT_HORZ)->click();
    EXPECT_EQ(Move().IsDlgButtonChecked(IDC_MOVE_OPT_VERT), brelo::BST_UNCHECKED);
    Move().Item<QAbstractButton>(IDC_MOVE_OPT_CENTERSENSOR)->click();
    EXPECT_EQ(Move().IsDlgButtonChecked(IDC_MOVE_OPT_SCANSENSOR), brelo::BST_UNCHECKED);
    Move().OnModuleAction();
    // 36 is 0x24 from the first pair of options and 18 is 0x12 from the second. A leftover option
    // from the first pair would add its bit to the second value.
    EXPECT_EQ(ArgsOf("BreloP_CardMoveSensor"), (std::vector<std::string>{"0x60, 36, -25, 0", "0x60, 18, -25, 0"}));
    // Other modules: the sensor's value (Right is 3).
    SetCurrent(0x40);
    Select(IDC_MOVE_SENSOR, 3);
    Move().OnModuleAction();
    EXPECT_EQ(ArgsOf("BreloP_CardMoveSensor").back(), "0x40, 3, -25, 0");

    // Lock and unlock with the held id.
    EXPECT_TRUE(Move().GetDlgItem(IDC_MOVE_LOCK)->isEnabled());
    Move().OnLock(true);
    std::uint64_t status = 0;
    // The lock is checked in the printer's own status, bit 24 of module 0x40, and not just by the
    // bytes sent.
    OnModel([&](Model& m) { status = m.StatusP(*m.devices[0], 0x40); });
    EXPECT_TRUE(status & (1ull << 24));
    Move().OnLock(false);
    // The third byte is the current module. The last one is 01 to lock and 02 to unlock.
    EXPECT_EQ(ArgsOf("BreloP_ExCmdSend"),
              (std::vector<std::string>{"60 16 40 01 01 01, 6", "60 16 40 01 01 02, 6"}));
    EXPECT_EQ(Move().m_nLastResult, 0);

    // Into the flipper's bin.
    SetCurrent(0x60);
    Move().OnMoveToErrorBin();
    EXPECT_EQ(ArgsOf("BreloP_CardEjectBin"), (std::vector<std::string>{"0x60, 0x60"}));
    brelo::PumpMessages();
    EXPECT_EQ(Move().CurrentModule(), 0x10);
    ASSERT_EQ(vp().FinishedCards().size(), 1u);
    // Tells a card dropped into the bin from one that left through the output, since both end up
    // among the finished cards.
    EXPECT_TRUE(vp().FinishedCards()[0].toEjectBin);
    // The preemption is still held, so this request reaches the library and fails there because no
    // card is left.
    Move().OnMoveToErrorBin();
    EXPECT_EQ(BoxTexts().back(), "Failed to Eject to Bin - ... (error=8000000A)");
}

TEST_F(MovePageTest, PositioningTest) {
    Connected();
    SetCurrent(0x40);
    // The distance is checked before the module: here the module is valid and the distance
    // missing, further down it is the reverse.
    Move().OnPositioningTest();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please insert valid distance value..."}));
    Move().SetDlgItemText(IDC_MOVE_POS_DISTANCE, "120");
    SetCurrent(0xFF);
    Move().OnPositioningTest();
    EXPECT_EQ(BoxTexts().back(), "Please select working module...");
    EXPECT_FALSE(Move().PositioningTestRunning());

    SetCurrent(0x62);
    Move().OnPositioningTest();
    EXPECT_TRUE(Move().PositioningTestRunning());
    EXPECT_EQ(Move().GetDlgItemText(IDC_MOVE_POS_TEST), "* STOP pos. move test *");
    // The steps run from the message loop, so the test has to pump for them. The 3000 limit keeps
    // a stalled run from hanging the suite.
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return CallsOf("BreloP_CardMoveSensor").size() >= 4; }, 3000));
    Move().OnPositioningTest();
    EXPECT_FALSE(Move().PositioningTestRunning());
    EXPECT_EQ(Move().GetDlgItemText(IDC_MOVE_POS_TEST), "* START pos. move test *");
    const auto args = ArgsOf("BreloP_CardMoveSensor");
    EXPECT_EQ(args[0], "0x62, 64, 120, 1368");
    // A flipper swings by reversing the sign of the distance. Other modules keep the distance and
    // switch between sensor 0 and 3, as the second run shows.
    EXPECT_EQ(args[1], "0x62, 64, -120, 1368");

    // A disconnect ends it before the device closes.
    SetCurrent(0x40);
    Move().OnPositioningTest();
    ASSERT_TRUE(Move().PositioningTestRunning());
    // Cleared after the start, yet the first entry found below is still sensor 0: the click itself
    // moves nothing, and the first step comes from the message loop.
    vp().ClearCallLog();
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return CallsOf("BreloP_CardMoveSensor").size() >= 2; }, 3000));
    EXPECT_EQ(ArgsOf("BreloP_CardMoveSensor")[0], "0x40, 0, 120, 1368");
    EXPECT_EQ(ArgsOf("BreloP_CardMoveSensor")[1], "0x40, 3, 120, 1368");
    dlg_->OnBnClickedConnect();
    EXPECT_FALSE(Move().PositioningTestRunning());
    EXPECT_EQ(Move().GetDlgItemText(IDC_MOVE_POS_TEST), "* START pos. move test *");
    const auto log = vp().CallLog();
    ASSERT_FALSE(log.empty());
    // A step sent after the close would be the last entry instead, so this proves that the test
    // run stopped in time.
    EXPECT_EQ(log.back().entry, "BreloPDCL_CloseDevice");
}
