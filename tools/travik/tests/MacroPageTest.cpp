// The macro page: recording through the card move page, the script and
// recorder views, playback with its idle waits and stop request.
#include <QPlainTextEdit>

#include "Macro.h"
#include "SubDlgMacro.h"
#include "TravikFixture.h"

using namespace travik;
using namespace travik::test;

namespace {

// Records button presses of the card move page as macro items, checks how they are shown, and
// plays them back against the virtual printer. While recording is on, a press adds an item and
// moves no card; the recorder window shows it at once, the script view on the next OnTimer, which
// the tests call themselves. Playback goes through the items for the given number of passes and
// reports failures in message boxes, from whose handlers the tests press stop or close. Two tests
// without the fixture check the recorder's placing and the texts and masks.
constexpr const char* kDevice = "BRELO-P USB 0001";

class MacroPageTest : public TravikTest {
protected:
    void SetUp() override {
        TravikTest::SetUp();
        std::string ini = kPrintersIni;
        const std::string modules = "Modules=0x10,0x40,0x60,0x62,0x70";
        // Adds the laminator module 0x50 to the printer's list for the idle wait test. The text
        // searched for must stand in kPrintersIni exactly like this: if it is not found, replace
        // throws std::out_of_range. The tests connect afterwards, so they see the new list.
        ini.replace(ini.find(modules), modules.size(), "Modules=0x10,0x40,0x50,0x60,0x62,0x70");
        ASSERT_TRUE(vp().Configure(dir_.Write("printers.ini", ini)));
    }
    CSubDlgMacro& Page() { return *dynamic_cast<CSubDlgMacro*>(dlg_->FindPage(IDD_PAGE_MACRO)); }
    CDlgMacroQuickRecord& Recorder() { return *dynamic_cast<CDlgMacroQuickRecord*>(dlg_->MacroRecorder()); }
    QString Script() { return Page().Item<QPlainTextEdit>(IDC_MACRO_SCRIPT)->toPlainText(); }
    void Select(int id, std::uint32_t data) {
        // The entry is chosen by its data, here a module number, so the order of the list does not
        // matter.
        CTravikDlg::SelectComboItem(Move().Item<QComboBox>(id), data);
        Move().UpdateControls();
    }
    // Records Card Move to `to` and Card Eject to `ejectTo` (0: none).
    void Record(std::vector<std::pair<std::uint8_t, bool>> presses) {
        // Meant for an empty macro; with items present, this press would first ask whether to
        // delete them.
        Page().OnBnClickedRecordStart();
        for (const auto& [to, eject] : presses) {
            Select(eject ? IDC_MOVE_EJECT_TO : IDC_MOVE_TO, to);
            eject ? Move().OnCardEject() : Move().OnCardMove();
        }
        Page().OnBnClickedRecordStop();
        // The script view is filled on a tick, so one is made here by hand before the test looks
        // at it.
        Page().OnTimer();
    }
    // Message boxes answered with `answer`.
    void Answer(int answer) {
        // The handler has to store the request itself, as BoxTexts would otherwise have nothing to
        // show for these boxes.
        brelo::SetMessageBoxHandler([this, answer](const brelo::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            boxes_.push_back({brelo::U16ToUtf8(r.text), r.flags});
            return answer;
        });
    }
};

// The recording window goes beside the main window, never over it, and
// stays on the screen.
TEST(MacroRecorderPlace, BesideTheMainWindowInsideTheScreen) {
    // The window is centred on the main window's height and moved into the screen. First case: x =
    // 500 - 300 = 200, y = 100 + (500 - 400) / 2 = 150. Third case: 100 on the left is too little,
    // so x = 100 + 600 = 700, and y = 750 is cut to 1024 - 400 = 624. Last case: 100 free on the
    // left beats 80 on the right, and x = 100 - 300 is raised to 0.
    const QRect screen(0, 0, 1280, 1024);
    const QSize own(300, 400);
    const struct {
        QRect main;
        QPoint at;
    } cases[] = {
        {QRect(500, 100, 600, 500), QPoint(200, 150)},   // room on the left
        {QRect(0, 0, 600, 500), QPoint(600, 50)},        // at the left edge: right of it
        {QRect(100, 700, 600, 500), QPoint(700, 624)},   // low on the screen: kept inside
        {QRect(100, 0, 1100, 1000), QPoint(0, 300)},     // no room on either side: the wider side
    };
    for (const auto& c : cases) {
        const QPoint at = MacroRecorderPlace(c.main, own, screen);
        EXPECT_EQ(at, c.at) << c.main.x() << "," << c.main.y();
        EXPECT_TRUE(screen.contains(QRect(at, own))) << c.main.x();
    }
    for (const auto& c : cases) {
        // The wide window leaves less than 300 on both sides, so an overlap cannot be avoided
        // there.
        if (c.main.width() > 1000) continue;
        EXPECT_FALSE(QRect(MacroRecorderPlace(c.main, own, screen), own).intersects(c.main)) << c.main.x();
    }
}

TEST(MacroTexts, LinesAndBusyMasks) {
    MacroItem move;
    move.fromModule = 0x40, move.toModule = 0x60;
    // The script line gives modules with two hex digits and positions with eight; the recorder
    // line shows module names instead, 0x40 as P0 and 0x60 as F0.
    EXPECT_EQ(FormatMacroScriptLine(move), "MOVE( 40, 00000000, 60, 00000000 );");
    EXPECT_EQ(FormatMacroRecorderLine(move), "MOVE\tP0 -> F0");
    MacroItem hopper;
    hopper.fromModule = 0x20, hopper.fromPosition = 0x30, hopper.toModule = 0xFF, hopper.toPosition = 0x20001;
    EXPECT_EQ(FormatMacroScriptLine(hopper), "MOVE( 20, 00000030, FF, 00020001 );");
    MacroItem other = move;
    // A kind other than the default has no text, so it gives an empty line rather than a wrong
    // MOVE.
    other.kind = 1;
    EXPECT_EQ(FormatMacroScriptLine(other), "");
    EXPECT_EQ(GetMacroItemKindName(other), "");
    struct Case {
        std::uint8_t module;
        std::uint64_t mask;
    };
    // A set bit in the mask means busy for that kind of module. 0x5FF for a printer module is bits
    // 0 to 8 and bit 10, without bit 9; 0x2007F for the laminator is bits 0 to 6 and bit 17. A
    // mask of 0 has no busy bit.
    for (const Case c : {Case{0x10, 0x20002}, Case{0x21, 0xFC0B}, Case{0x41, 0x5FF}, Case{0x50, 0x2007F},
                         Case{0x62, 0x20007}, Case{0x70, 0x2000D}, Case{0x80, 0}, Case{0xFF, 0}})
        EXPECT_EQ(MacroBusyMask(c.module), c.mask) << int(c.module);
}

TEST_F(MacroPageTest, RecordingThroughTheMovePage) {
    Connected(QString::fromLatin1(kDevice), true);
    EXPECT_FALSE(Page().GetDlgItem(IDC_MACRO_PLAY)->isEnabled());  // nothing recorded yet
    vp().ClearCallLog();
    Page().OnBnClickedRecordStart();
    EXPECT_TRUE(BoxTexts().empty());  // an empty macro asks nothing
    EXPECT_EQ(dlg_->m_nMacroRecording, 1);
    EXPECT_TRUE(Recorder().widget()->isVisible());
    EXPECT_FALSE(Page().GetDlgItem(IDC_MACRO_START)->isEnabled());
    EXPECT_TRUE(Page().GetDlgItem(IDC_MACRO_STOP)->isEnabled());
    // Two presses between two ticks both reach the script view, in order.
    Select(IDC_MOVE_TO, 0x60);
    Move().OnCardMove();
    Select(IDC_MOVE_EJECT_TO, 0xFF);
    Move().OnCardEject();
    EXPECT_EQ(Recorder().GetDlgItemText(IDC_MACRO_COUNT), "2 Macros are Recorded.");
    // The second item starts at F0, where the first one ended, although no card has moved: the
    // recording follows the card on its own.
    EXPECT_EQ(Recorder().Item<QPlainTextEdit>(IDC_MACRO_LIST)->toPlainText(), "MOVE\tI0 -> F0\nMOVE\tF0 -> FF\n");
    EXPECT_EQ(Script(), "");
    Page().OnTimer();
    EXPECT_EQ(Script(), "MOVE( 10, 00000000, 60, 00000000 );\nMOVE( 60, 00000000, FF, 00000000 );\n");
    Page().OnBnClickedRecordStop();
    EXPECT_EQ(dlg_->m_nMacroRecording, 0);
    EXPECT_FALSE(Recorder().widget()->isVisible());
    EXPECT_TRUE(Calls().empty());  // recording moved no card
    ASSERT_EQ(Page().Items().size(), 2u);
    // Both items print as MOVE, so this flag is what tells playback which of the two buttons to
    // press.
    EXPECT_FALSE(Page().Items()[0].eject);
    EXPECT_TRUE(Page().Items()[1].eject);
    EXPECT_TRUE(Page().GetDlgItem(IDC_MACRO_PLAY)->isEnabled());
}

TEST_F(MacroPageTest, NewRecordingAsksFirst) {
    Connected(QString::fromLatin1(kDevice), true);
    Record({{0x40, false}, {0x60, false}, {0xFF, true}});
    ASSERT_EQ(Page().Items().size(), 3u);
    // No: nothing changes.
    Answer(brelo::IDNO);
    Page().OnBnClickedRecordStart();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Previous macro will be deleted.\n\nContinue Anyway?"}));
    EXPECT_EQ(Page().Items().size(), 3u);
    EXPECT_EQ(dlg_->m_nMacroRecording, 0);
    EXPECT_TRUE(Page().GetDlgItem(IDC_MACRO_START)->isEnabled());
    // Yes: cleared; the next tick empties the script view.
    Answer(brelo::IDYES);
    Page().OnBnClickedRecordStart();
    EXPECT_TRUE(Page().Items().empty());
    EXPECT_EQ(dlg_->m_nMacroRecording, 1);
    EXPECT_EQ(Recorder().GetDlgItemText(IDC_MACRO_COUNT), "0 Macros are Recorded.");
    // The items are gone at once, but the view still has the old text until the next tick.
    EXPECT_FALSE(Script().isEmpty());
    Page().OnTimer();
    EXPECT_EQ(Script(), "");
    Page().OnBnClickedRecordStop();
}

TEST_F(MacroPageTest, PlaybackPressesTheRecordingButton) {
    Connected(QString::fromLatin1(kDevice), true);
    // A move to the output hopper made by "Card Move" plays as that move.
    Record({{0x70, false}, {0xFF, true}});
    struct Case {
        const char* passes;
        std::size_t moves;
        const char* done;
    };
    // Each pass presses both buttons once, so "3" gives three moves and three ejects. A text
    // without a number counts as 0 passes and is not refused, unlike the negative value below.
    for (const Case& c : {Case{"3", 3, "3"}, Case{"0", 0, "0"}, Case{"none", 0, "0"}}) {
        SCOPED_TRACE(c.passes);
        vp().ClearCallLog();
        Page().SetDlgItemText(IDC_MACRO_PASSES, QString::fromLatin1(c.passes));
        Page().OnBnClickedPlay();
        EXPECT_EQ(CallsOf("BreloP_CardMove2").size(), c.moves);
        EXPECT_EQ(CallsOf("BreloP_CardEject2").size(), c.moves);
        if (c.moves) {
            EXPECT_EQ(ArgsOf("BreloP_CardMove2")[0], "0x10, 0x00, 0x70, 0x00, 0");
        }
        EXPECT_EQ(Page().GetDlgItemText(IDC_MACRO_DONE), c.done);
        EXPECT_FALSE(Page().IsPlaying());
    }
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(vp().FinishedCards().size(), 3u);
    Page().SetDlgItemText(IDC_MACRO_PASSES, "-2");
    Page().OnBnClickedPlay();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Iteration value is not valid!"}));
}

TEST_F(MacroPageTest, StopDuringTheSecondPass) {
    Connected(QString::fromLatin1(kDevice), true);
    Record({{0x40, false}, {0xFF, true}});
    // The second pass's move fails; its box is where the user presses the
    // play button again.
    vp().InjectResult("BreloP_CardMove2", static_cast<std::int32_t>(0x80000011u), 1, 1);
    std::string caption;
    brelo::SetMessageBoxHandler([&](const brelo::MessageBoxRequest& r) {
        if (brelo::U16ToUtf8(r.text).rfind("Error while CardMove", 0) == 0) {
            // This runs inside the failure box, while the outer OnBnClickedPlay is still in its
            // loop, so the press is taken as a stop request and not as a new start. The caption
            // must be read here, because it is back to its normal text once the loop ends.
            Page().OnBnClickedPlay();
            caption = Page().GetDlgItemText(IDC_MACRO_PLAY).toStdString();
        }
        return brelo::IDOK;
    });
    Page().SetDlgItemText(IDC_MACRO_PASSES, "5");
    Page().OnBnClickedPlay();
    EXPECT_EQ(caption, "Macro Play Stoping ...");
    EXPECT_EQ(CallsOf("BreloP_CardMove2").size(), 2u);
    // The pass in which the stop came is not counted as done, though its move was called.
    EXPECT_EQ(Page().GetDlgItemText(IDC_MACRO_DONE), "1");
    EXPECT_EQ(Page().GetDlgItemText(IDC_MACRO_PLAY), "Macro Play Start");
    EXPECT_TRUE(Page().GetDlgItem(IDC_MACRO_PASSES)->isEnabled());
}

TEST_F(MacroPageTest, IdleWaitsByMask) {
    Connected(QString::fromLatin1(kDevice), true);
    dlg_->StopStatusThread();  // only the wait reads the status
    struct Case {
        const char* name;
        std::uint64_t printer, laminator;
        bool waits;
    };
    // The second case sets printer bits 9 and 40 and laminator bit 7, just beside the masked ones,
    // so the wait must end after one cycle.
    const std::vector<Case> cases = {
        {"idle", 0, 0, false},
        {"bits outside the masks", 0x200 | (1ull << 40), 0x80, false},
        {"printer bit 10", 0x400, 0, true},
        {"laminator bit 17", 0, 1u << 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vp().SetModuleStatus(kDevice, 0x40, c.printer));
        ASSERT_TRUE(vp().SetModuleStatus(kDevice, 0x50, c.laminator));
        vp().ClearCallLog();
        // The result is 0 in the busy cases too: the wait gives up at its bound without calling
        // that a failure.
        EXPECT_EQ(Page().WaitModulesIdle(0x40, 0x50, 0xFF), 0);
        const auto reads = ArgsOf("BreloP_GetStatus");
        if (c.waits) {
            EXPECT_GT(reads.size(), 20u);  // until the bound
        } else {
            EXPECT_EQ(reads, (std::vector<std::string>{"0x40, &", "0x50, &"}));  // one cycle
        }
    }
    // A module of 0xFF is not read; a failing read ends the wait.
    ASSERT_TRUE(vp().SetModuleStatus(kDevice, 0x40, 0x1));
    vp().ClearCallLog();
    // Module 0x40 is busy through bit 0, so without the failing read of 0x33, which is not in the
    // printer's list, the wait would go on reading.
    EXPECT_NE(Page().WaitModulesIdle(0xFF, 0x40, 0x33), 0);
    EXPECT_EQ(ArgsOf("BreloP_GetStatus"), (std::vector<std::string>{"0x40, &", "0x33, &"}));
}

TEST_F(MacroPageTest, ClosingDuringPlaybackWaitsForTheLoop) {
    Connected(QString::fromLatin1(kDevice), true);
    Record({{0x40, false}, {0xFF, true}});
    bool closeAsked = false;
    brelo::SetMessageBoxHandler([&](const brelo::MessageBoxRequest&) {
        // Further boxes may come up before the loop ends; the close is sent just once.
        if (!closeAsked) {
            closeAsked = true;
            // Sent from within the playback loop, the close must not destroy the dialog under the
            // running code. It becomes a stop request, and the window stays visible until the loop
            // is left.
            dlg_->SendMessage(brelo::WM_CLOSE);  // the window's close button
            EXPECT_TRUE(Page().StopRequested());
            EXPECT_TRUE(dlg_->widget()->isVisible());
        }
        return brelo::IDOK;
    });
    vp().InjectResult("BreloP_CardMove2", static_cast<std::int32_t>(0x80000011u), 1, 0);
    Page().SetDlgItemText(IDC_MACRO_PASSES, "4");
    Page().OnBnClickedPlay();
    EXPECT_TRUE(closeAsked);
    EXPECT_FALSE(Page().IsPlaying());
    // The stop takes hold in the first pass, so the other three make no move.
    EXPECT_EQ(CallsOf("BreloP_CardMove2").size(), 1u);
    brelo::PumpMessages();  // the close posted after the loop
    EXPECT_FALSE(dlg_->widget()->isVisible());
}

}  // namespace
