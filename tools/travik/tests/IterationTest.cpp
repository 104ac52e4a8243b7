// The batch iteration against the virtual printer, with failures injected
// at chosen cycles.
#include <QPushButton>
#include <QTabBar>

#include "TravikFixture.h"
#include "printlib/BreloTypes.h"

using namespace travik;
using namespace travik::test;

// Runs the magnetic page's batch against the virtual printer and compares log, counters, printer
// calls and message boxes with exact expectations. SetUp connects, picks tab 1 and clears the call
// log, so call counts start with the test. Run fills the batch controls, presses Batch, pumps
// messages until the iteration is gone and returns the log. Failures are injected before the
// press: the number after the result says how many calls fail, the last number how many calls of
// that entry pass first.
class IterationTest : public TravikTest {
protected:
    void SetUp() override {
        TravikTest::SetUp();
        Connected();
        dlg_->Tabs()->setCurrentIndex(1);  // the magnetic page
        // A fatal failure in SetUp keeps the test body from running, so no test presses a disabled
        // Batch.
        ASSERT_TRUE(dlg_->GetDlgItem(IDC_BATCH)->isEnabled());
        vp().ClearCallLog();
    }
    // Runs a batch to its end and gives the test log.
    QString Run(const QString& total, bool insert = true, bool eject = true) {
        dlg_->SetDlgItemText(IDC_ITER_TOTAL, total);
        dlg_->CheckDlgButton(IDC_ITER_INSERT, insert ? brelo::BST_CHECKED : brelo::BST_UNCHECKED);
        dlg_->CheckDlgButton(IDC_ITER_EJECT, eject ? brelo::BST_CHECKED : brelo::BST_UNCHECKED);
        dlg_->OnBnClickedBatch();
        // The run comes to its end while messages are handled, so the wait has to pump them. The
        // time bound turns a hung run into a failed expectation instead of a blocked test.
        EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return !dlg_->IterationExists(); }, 30000));
        // Messages posted before the iteration vanished may still be queued; without this pump the
        // returned log could lack its last lines.
        brelo::PumpMessages();
        return Log();
    }
    QString Text(int id) { return dlg_->GetDlgItemText(id); }
    static QString Lines(std::initializer_list<const char*> lines) {
        QString s;
        // The last line gets a line end too, as in the log, so Head() + Lines(...) can be compared
        // with the whole log for equality.
        for (const char* l : lines) s += QString::fromUtf8(l) + "\n";
        return s;
    }
    static QString Head() { return Lines({"----------------------------------", "Start ITERATION."}); }
    // Counts since the last ClearCallLog; a test with several runs has to clear in between to
    // count just the latest.
    std::size_t Count(const std::string& entry) { return CallsOf(entry).size(); }
};

// Separates work done once per run from work done per cycle. With a total of 3, the preemption and
// the coercivity setting are called once, while insert, write and read are called three times.
TEST_F(IterationTest, CleanRun) {
    const QString log = Run("3");
    EXPECT_EQ(log, Head() + Lines({"ITER [1/3].", "ITER [2/3].", "ITER [3/3].", "Finish ITERATION."}));
    EXPECT_EQ(Text(IDC_ITER_CURRENT), "3");
    EXPECT_EQ(Text(IDC_ITER_ERRORS), "0");
    EXPECT_EQ(Text(IDC_ITER_RETRIES), "0");
    // The run asked for the preemption and gave it back.
    EXPECT_EQ(Count("BreloP_RequestPreemption"), 1u);
    EXPECT_EQ(Count("BreloP_ReleasePreemption"), 1u);
    // FFFF is the text shown while no preemption is held; a terminated run leaves another value
    // here.
    EXPECT_EQ(Text(IDC_PREEMPT_ID), "FFFF");
    EXPECT_EQ(Count("BreloP_SetEncConfig"), 1u);
    EXPECT_EQ(Count("BreloP_CardMove2"), 3u);
    EXPECT_EQ(Count("BreloP_WriteEncoder"), 3u);
    EXPECT_EQ(Count("BreloP_ReadEncoder"), 3u);
    EXPECT_EQ(CallsOf("BreloP_CardEject2")[0].args, "0x40, 0, 0xFF, 0");
    EXPECT_EQ(vp().FinishedCards().size(), 3u);
    // The batch flag must be back at 0, since it changes how a page acts: with it set, a bad
    // coercivity is clamped instead of refused.
    for (CSubDlgBase* p : dlg_->Pages()) EXPECT_EQ(p->m_bBatch, 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(dlg_->GetDlgItem(IDC_BATCH)->isEnabled());
}

// A failed insert or eject ends the run and leaves the error count at 0; a failed write or read is
// retried once, and if that fails too it counts as one error and the next cycle follows. For
// "write fails twice on cycle 2", one write passes, then two fail: retries 1, errors 1, and cycle
// 3 still runs. When the retry succeeds, as in "write retried once", retries is 1, errors stays 0
// and the log has no error line.
TEST_F(IterationTest, FailuresAtChosenCycles) {
    struct Case {
        const char* name;
        std::function<void()> inject;
        const char* total;
        std::vector<const char*> lines;  // after the head
        const char* current;
        const char* errors;
        const char* retries;
        // Reads include retries: a read failing twice on cycle 1 of 2 gives two calls for cycle 1
        // and one for cycle 2, so 3.
        std::size_t finished, reads;
        std::vector<std::string> boxes;  // none: "Prompt Error Message" is off
    };
    // clang-format off
    const Case cases[] = {
        {"insert fails on cycle 3 of 10",
         [] { vp().InjectResult("BreloP_CardMove2", BL_F_CARDMOVE, 1, 2); },
         "10",
         {"ITER [1/10].", "ITER [2/10].", "ITER [3/10].", "  Card Move Error [10 to 40] : 0x80000351",
          "Finish ITERATION."},
         "3", "0", "0", 2, 2,
         {}},
        {"write fails twice on cycle 2",
         [] { vp().InjectResult("BreloP_WriteEncoder", BL_F_MAGRW, 2, 1); },
         "3",
         {"ITER [1/3].", "ITER [2/3].", "  Mag Write Error : 0x80000018", "ITER [3/3].", "Finish ITERATION."},
         "3", "1", "1", 3, 2, {}},
        {"read fails twice on cycle 1",
         [] { vp().InjectResult("BreloP_ReadEncoder", BL_F_MAGRW, 2); },
         "2",
         {"ITER [1/2].", "  Mag Read Error : 0x80000018", "ITER [2/2].", "Finish ITERATION."},
         "2", "1", "1", 2, 3, {}},
        {"write retried once",
         [] { vp().InjectResult("BreloP_WriteEncoder", BL_F_MAGRW, 1, 1); },
         "2",
         {"ITER [1/2].", "ITER [2/2].", "Finish ITERATION."},
         "2", "0", "1", 2, 2, {}},
        {"eject fails on cycle 2",
         [] { vp().InjectResult("BreloP_CardEject2", BL_F_NOCARDISINSIDE, 1, 1); },
         "5",
         {"ITER [1/5].", "ITER [2/5].", "  Card Eject Error [40 to 70] : 0x8000000A", "Finish ITERATION."},
         "2", "0", "0", 1, 2,
         {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg_->Item<QPlainTextEdit>(IDC_TEST_LOG)->clear();
        vp().ClearCallLog();
        // The failed eject leaves its card in the printer, where it would disturb the next case.
        // The card is moved out directly in the model, which adds no printer call, and the list is
        // cleared again because that eject may add to it.
        OnModel([](brelo::vprinter::Model& m) {
            m.finished.clear();
            if (m.devices[0]->card) m.Eject(*m.devices[0], false), m.finished.clear();
        });
        // Injected after the cleanup and right before the run, so that the calls to let pass are
        // counted from the run's first cycle.
        c.inject();
        QString expected = Head();
        for (const char* l : c.lines) expected += QString::fromUtf8(l) + "\n";
        EXPECT_EQ(Run(c.total).toStdString(), expected.toStdString());
        EXPECT_EQ(Text(IDC_ITER_CURRENT), c.current);
        EXPECT_EQ(Text(IDC_ITER_ERRORS), c.errors);
        EXPECT_EQ(Text(IDC_ITER_RETRIES), c.retries);
        EXPECT_EQ(vp().FinishedCards().size(), c.finished);
        EXPECT_EQ(Text(IDC_PREEMPT_ID), "FFFF");
        // A write error skips the read of its cycle.
        EXPECT_EQ(Count("BreloP_ReadEncoder"), c.reads);
        EXPECT_EQ(BoxTexts(), c.boxes);
        ClearBoxes();
    }
}

TEST_F(IterationTest, DifferentDataIsLoggedTrackByTrack) {
    // Cycle 2's first track load is answered without effect, so the card
    // keeps cycle 1's track 1.
    vp().InjectResult("BreloP_SetEncBuffer", BL_OK, 1, 3);
    const QString log = Run("2");
    // After the run the write box holds cycle 2's text and the read box what was really on the
    // card. If both were equal, the log check below would prove nothing.
    const QString w1 = Mag().GetDlgItemText(kMagTracks[0].writeData);
    const QString r1 = Mag().GetDlgItemText(kMagTracks[0].readData);
    ASSERT_NE(w1, r1);
    QString expected = Head() + Lines({"ITER [1/2].", "ITER [2/2].", "  Mag Write & Read Data is Different"});
    expected += "    T1 Write = [" + w1 + "]\n    T1 Read  = [" + r1 + "]\n";
    // Tracks 2 and 3 match, yet they are logged as well: one differing track brings out the texts
    // of all three compared tracks.
    for (int t = 1; t < 3; ++t) {
        const QString w = Mag().GetDlgItemText(kMagTracks[t].writeData);
        expected += QString("    T%1 Write = [%2]\n    T%1 Read  = [%3]\n").arg(t + 1).arg(w).arg(w);
    }
    expected += "Finish ITERATION.\n";
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Text(IDC_ITER_ERRORS), "1");
}

TEST_F(IterationTest, ReadOnlyTrackIsLoggedButNotCompared) {
    // JIS read but not written: no write box, so it is read and never compared.
    Mag().CheckDlgButton(kMagTracks[3].readBox, brelo::BST_CHECKED);
    Mag().CheckDlgButton(kMagTracks[0].readBox, brelo::BST_UNCHECKED);
    Mag().CheckDlgButton(kMagTracks[1].readBox, brelo::BST_UNCHECKED);
    Mag().CheckDlgButton(kMagTracks[2].readBox, brelo::BST_UNCHECKED);
    const QString log = Run("1");
    EXPECT_EQ(log, Head() + Lines({"ITER [1/1].", "Finish ITERATION."}));
    // Mask 0x08 is the bit of the fourth track alone, so the cleared read boxes of the other three
    // had their effect.
    EXPECT_EQ(CallsOf("BreloP_ReadEncoder")[0].args, "0x40, 0x08, 0x00");
    // No box at all: only insert and eject act.
    for (const MagTrack& t : kMagTracks) {
        Mag().CheckDlgButton(t.readBox, brelo::BST_UNCHECKED);
        Mag().CheckDlgButton(t.writeBox, brelo::BST_UNCHECKED);
    }
    vp().ClearCallLog();
    Run("1");
    EXPECT_EQ(Count("BreloP_WriteEncoder") + Count("BreloP_ReadEncoder") + Count("BreloP_SetEncBuffer"), 0u);
    EXPECT_EQ(Count("BreloP_CardMove2"), 1u);
    EXPECT_EQ(Count("BreloP_CardEject2"), 1u);
}

TEST_F(IterationTest, TotalsZeroAndNegative) {
    dlg_->SetDlgItemText(IDC_ITER_TOTAL, "");
    dlg_->OnBnClickedBatch();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please Enter Valid Value..."}));
    EXPECT_FALSE(dlg_->IterationExists());
    EXPECT_EQ(Log(), "");
    // Unlike the empty text, a negative total is accepted. The run starts, sets the coercivity,
    // takes the preemption and finishes without a single cycle.
    const QString log = Run("-2");
    EXPECT_EQ(log, Head() + Lines({"Finish ITERATION."}));
    EXPECT_EQ(Count("BreloP_SetEncConfig"), 1u);
    EXPECT_EQ(Count("BreloP_RequestPreemption"), 1u);
    EXPECT_EQ(Count("BreloP_CardMove2"), 0u);
}

TEST_F(IterationTest, TerminatedRunKeepsItsPreemption) {
    // The total is far too large to be reached before the second press, so the run can end just by
    // being stopped.
    dlg_->SetDlgItemText(IDC_ITER_TOTAL, "100000");
    dlg_->CheckDlgButton(IDC_ITER_INSERT, brelo::BST_CHECKED);
    dlg_->CheckDlgButton(IDC_ITER_EJECT, brelo::BST_CHECKED);
    dlg_->OnBnClickedBatch();
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return Log().contains("ITER [3/100000]"); }, 10000));
    EXPECT_TRUE(Mag().m_bBatch);
    // The same button stops a running batch. The iteration is already gone when the call returns,
    // before messages are pumped again.
    dlg_->OnBnClickedBatch();
    EXPECT_FALSE(dlg_->IterationExists());
    brelo::PumpMessages();
    EXPECT_TRUE(Log().endsWith("Terminate ITERATION.\n"));
    EXPECT_FALSE(Log().contains("Finish ITERATION."));
    EXPECT_NE(Text(IDC_PREEMPT_ID), "FFFF");
    for (CSubDlgBase* p : dlg_->Pages()) EXPECT_EQ(p->m_bBatch, 0);
    // Switching away from the magnetic tab disables Batch.
    dlg_->Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(dlg_->GetDlgItem(IDC_BATCH)->isEnabled());
}

TEST_F(IterationTest, PromptShowsEachFailedStepOnce) {
    struct Case {
        const char* name;
        std::function<void()> inject;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"write fails",
         [] { vp().InjectResult("BreloP_WriteEncoder", BL_F_MAGRW, 2); },
         {"Mag Write Error : 0x80000018"}},
        {"insert fails",
         [] { vp().InjectResult("BreloP_CardMove2", BL_F_CARDMOVE); },
         {"Card Move Error [10 to 40] : 0x80000351"}},
    };
    dlg_->CheckDlgButton(IDC_ITER_PROMPT, brelo::BST_CHECKED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.inject();
        Run("1");
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(Mag().m_bPrompt, 1);
        EXPECT_EQ(Text(IDC_ITER_ERRORS), std::string(c.name) == "write fails" ? "1" : "0");
        ClearBoxes();
    }
    // After the run the pages show their own failures again.
    vp().InjectResult("BreloP_CardMove2", BL_F_CARDMOVE);
    // The page's own wording differs from the batch's "Card Move Error [10 to 40]", which shows
    // that the page is reporting for itself again.
    Move().OnCardMove();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error while CardMove... (error=0x80000351)"}));
}

TEST_F(IterationTest, DisconnectStopsTheRunFirst) {
    // Neither Insert nor Eject: only the stripe commands run, each cycle.
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "with Insert and Eject" : "stripe only");
        // The previous pass ended disconnected, so each pass needs a new connection and the tab
        // chosen again to enable Batch.
        Connected();
        dlg_->Tabs()->setCurrentIndex(1);
        dlg_->SetDlgItemText(IDC_ITER_TOTAL, "200");
        dlg_->CheckDlgButton(IDC_ITER_INSERT, insert ? brelo::BST_CHECKED : brelo::BST_UNCHECKED);
        dlg_->CheckDlgButton(IDC_ITER_EJECT, insert ? brelo::BST_CHECKED : brelo::BST_UNCHECKED);
        dlg_->OnBnClickedBatch();
        ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return Log().contains("ITER [2/200]"); }, 10000));
        EXPECT_NE(Text(IDC_PREEMPT_ID), "FFFF");
        // Pressed while connected, this button disconnects, and it has to end the run before it
        // returns.
        dlg_->OnBnClickedConnect();
        EXPECT_FALSE(dlg_->IterationExists());
        // What the stopped worker had posted arrives; nothing more is logged.
        brelo::PumpMessagesUntil([] { return false; }, 300);
        EXPECT_TRUE(Log().endsWith("Terminate ITERATION.\n")) << Log().toStdString();
        EXPECT_FALSE(Log().contains("0xFFFFFFFF")) << Log().toStdString();
        for (CSubDlgBase* p : dlg_->Pages()) EXPECT_EQ(p->m_bBatch, 0);
        // Disconnected: no preemption is shown, Batch and the positioning
        // test wait for the next connection, and no box came up.
        EXPECT_EQ(Text(IDC_CONNECT), "Connect");
        EXPECT_EQ(Text(IDC_PREEMPT_ID), "FFFF");
        EXPECT_FALSE(dlg_->GetDlgItem(IDC_BATCH)->isEnabled());
        EXPECT_FALSE(Move().GetDlgItem(IDC_MOVE_POS_TEST)->isEnabled());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    }
}
