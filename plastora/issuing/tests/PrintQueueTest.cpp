// The print queue dialog over a run dialog's engine with hand-made jobs.
#include <gtest/gtest.h>

#include <QComboBox>

#include "core/CommandIds.h"

#include "IssuingSupport.h"
#include "database/CBreloDB.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintJob.h"
#include "issuing/PrintManager.h"
#include "issuing/PrintProcess.h"
#include "issuing/PrintQueueDlg.h"
#include "shell/SpreadList.h"
#include "platform/Paths.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "vprinter/VirtualPrinter.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

namespace {

// Fixture with a print manager, two run dialogs and a queue dialog that shows the jobs of the
// first one's engine. Job i sits in grid row i + 1 and carries row id i + 1, so job index 4 is row
// 5 with id 5; the tests rely on that shift throughout.
class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
        issuingtest::KeyTexts({"M0105", "W0004", "W0032"});
        ASSERT_TRUE(manager.Create(nullptr, 100));
        // The manager is published before the queue dialog opens, because ShowPrintQueueDialog
        // takes no argument through which it could be handed over.
        g_pPrintManager = &manager;
        for (int d = 0; d < 2; ++d) {
            // This local hides the fixture's dlg member, which stays null until the queue dialog
            // is open.
            auto* dlg = new CBreloPrintDlg;
            ASSERT_TRUE(dlg->Create());
            manager.AddPrintDlg(dlg);
        }
        engine = manager.PrintDialogs()[0]->Engine();
        // The order matters: the colour table and the active rows used in the tests are matched to
        // these states by position.
        const int states[] = {JOB_READY, JOB_PRINTING, JOB_SPOOL, JOB_ERROR, JOB_SUCCESS};
        for (int i = 0; i < 5; ++i) {
            CPrintJob job;
            job.SetRowId(i + 1);
            job.AddFieldValue(CPrintJobField(QStringLiteral("NAME"), QStringLiteral("n%1").arg(i)));
            job.AddFieldValue(CPrintJobField(QStringLiteral("IC_CONFIG"), QStringLiteral("secret")));
            job.AddFieldValue(CPrintJobField(QStringLiteral("CITY"), QStringLiteral("c%1").arg(i)));
            engine->AddJob(job);
            // The state is set on the engine's entry, after the job is added, not on the local
            // job.
            engine->GetJob(i)->SetState(states[i]);
        }
        // Must match the three values added to each job. With the fixed owner, status and row id
        // columns ahead of them, the values land in columns 4 to 6.
        engine->m_nFieldCount = 3;
        ASSERT_EQ(ShowPrintQueueDialog(), 1);
        dlg = PrintQueueDialog();
        ASSERT_NE(dlg, nullptr);
        grid = dlg->Grid();
        ASSERT_NE(grid, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when an assertion ends SetUp early, so dlg may still be null. The
        // removal test has already closed the queue by now, so this command also has to work a
        // second time on the same dialog.
        if (dlg) dlg->RunCommand(ID_PRINTER_CLOSE_QUEUE);
        manager.CloseAllPrintDlgs();
        // Messages left by the closing are delivered while the global manager pointer is still
        // set.
        brelo::PumpMessages();
        g_pPrintManager = nullptr;
    }
    // Reads the background from column 1 only, standing for the whole row.
    std::uint32_t Back(int row) const {
        brelo::COLORREF back = 0, fore = 0;
        grid->GetColor(1, row, &back, &fore);
        return back;
    }

    CPrintManager manager;
    PrintProcess* engine = nullptr;
    CBreloPrintQueueDlg* dlg = nullptr;
    SpreadList* grid = nullptr;
};

TEST_F(PrintQueue, OpeningListsEachPrinterOnceAndShowsTheFirstPrintersJobs) {
    EXPECT_TRUE(manager.IsQueueDlgVisible());
    EXPECT_EQ(dlg->PrinterList()->count(), 2);
    // A second refresh must not append the two printers again.
    dlg->RefreshAll();
    EXPECT_EQ(dlg->PrinterList()->count(), 2);
    EXPECT_EQ(manager.GetQueueDlgIndex(), 0);
    ASSERT_EQ(grid->GetMaxRows(), 5);
    // Row 0 is the header row. The qualified call picks TSpread's own GetText, not one that
    // SpreadList may declare.
    EXPECT_EQ(grid->TSpread::GetText(1, 0), QStringLiteral("OWNER"));
    EXPECT_EQ(grid->TSpread::GetText(2, 0), QStringLiteral("PRINT STATUS"));
    // One colour per state in SetUp's order: ready, printing, spooled, error, success.
    const std::uint32_t colours[] = {0xFFFFFF, 0x00FF00, 0xF0F0F0, 0x0000FF, 0xC0F4FA};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(grid->TSpread::GetText(1, r), QStringLiteral("Server")) << r;
        EXPECT_EQ(grid->TSpread::GetText(3, r), QString::number(r)) << r;
        EXPECT_EQ(Back(r), colours[r - 1]) << r;
        // A configuration value stays out of its column; the next value keeps its own.
        EXPECT_EQ(grid->TSpread::GetText(4, r), QStringLiteral("n%1").arg(r - 1));
        EXPECT_EQ(grid->TSpread::GetText(5, r), QString());
        EXPECT_EQ(grid->TSpread::GetText(6, r), QStringLiteral("c%1").arg(r - 1));
    }
    // Only the two ends of the title are pinned; the text between them is left open.
    EXPECT_TRUE(dlg->GetWindowText().startsWith(QStringLiteral("BRELO Plastora Card Printer(")));
    EXPECT_TRUE(dlg->GetWindowText().endsWith(QStringLiteral("[READY]"))) << dlg->GetWindowText().toStdString();
}

TEST_F(PrintQueue, StateChangesReachTheRowAndBusyJobsKeepTheirState) {
    // A worker's state change shows in the row once the UI thread runs.
    engine->GetJob(0)->SetState(JOB_PAUSE);
    brelo::PumpMessages();
    EXPECT_EQ(grid->TSpread::GetText(2, 1), CPrintJob::StateToText(JOB_PAUSE));
    EXPECT_EQ(Back(1), 0x00F2FFu);
    // A status text that names no state must leave the row's colour as it was.
    dlg->UpdateJobRow(1, QStringLiteral("nonsense"));
    EXPECT_EQ(Back(1), 0x00F2FFu);
    // Pausing a printing job is refused with a note.
    grid->SetActiveCell(1, 2);
    {
        brelo::testing::ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0105");
        dlg->RunCommand(ID_JOB_PAUSE);
        // Zero means no box other than the scripted note came up.
        EXPECT_EQ(boxes.UnexpectedCount(), 0);
    }
    EXPECT_EQ(engine->GetJob(1)->GetState(), JOB_PRINTING);
    // A finished job printed again is registered with the manager again.
    grid->SetActiveCell(1, 5);
    dlg->RunCommand(ID_JOB_READY);
    EXPECT_EQ(engine->GetJob(4)->GetState(), JOB_READY);
    const auto states = manager.PrintStates();
    // Stops the test here, since back() on an empty container is undefined.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().rowid, 5);
}

// Ready, failed and finished jobs go, so five become two. The spooled job moves from index 2 to 1,
// and its stored queue index has to follow.
TEST_F(PrintQueue, RemovingNotPrintingJobsKeepsPrintingAndSpooled) {
    dlg->RunCommand(ID_PRINTER_REMOVE_NOT_PRINTING);
    ASSERT_EQ(engine->GetJobCount(), 2);
    EXPECT_EQ(engine->GetJob(0)->GetState(), JOB_PRINTING);
    EXPECT_EQ(engine->GetJob(1)->GetState(), JOB_SPOOL);
    EXPECT_EQ(engine->GetJob(1)->GetQueueIndex(), 1);
    EXPECT_EQ(grid->GetMaxRows(), 2);
    dlg->RunCommand(ID_PRINTER_CLOSE_QUEUE);
    EXPECT_FALSE(manager.IsQueueDlgVisible());
    // The index is 0 while the queue shows the first printer and -1 once it is closed.
    EXPECT_EQ(manager.GetQueueDlgIndex(), -1);
}

TEST_F(PrintQueue, QueueAndRunWindowsAreDrawn) {
    EXPECT_TRUE(issuingtest::Drawn(dlg->widget(), "print_queue"));
    EXPECT_TRUE(issuingtest::Drawn(manager.PrintDialogs()[0]->widget(), "print_run"));
}

// Before any run: the columns are the project's bound card columns and the
// list holds the printers of the configuration, BreloCommP's first.
TEST(PrintQueueIdle, ShowsTheBoundColumnsAndTheConfiguredPrinters) {
    brelo::testing::ScopedBreloRoot root;
    brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
    const std::string ini = root.path() + "/printers.ini";
    // The P printers are listed after the S one, yet the list is expected to start with P, so file
    // order does not decide.
    ASSERT_TRUE(brelo::WriteFileAtomic(ini, "[Printers]\nCount=3\n"
                                            "[Printer1]\nLibrary=2\nName=S\nDeviceName=BRELO-S USB\n"
                                            "[Printer2]\nLibrary=P\nName=P\nDeviceName=BRELO-P USB\n"
                                            "[Printer3]\nLibrary=P\nName=Gone\nDeviceName=BRELO-P Gone\n"));
    ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(ini));
    // Has to precede the opening of the queue, whose printer list is checked without this device.
    brelo::vprinter::VirtualPrinter::Instance().SetDevicePresent("BRELO-P Gone", false);
    ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
    ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
    // The binding table is global and outlives this test, so its length is kept and put back at
    // the end.
    const int oldLen = g_BreloDB.m_binding_len;
    g_BreloDB.m_binding_len = 3;
    g_BreloDB.m_bindings[0].field_name = QStringLiteral("Name");
    g_BreloDB.m_bindings[0].column_name = QStringLiteral("FullName");
    g_BreloDB.m_bindings[1].field_name = QStringLiteral("Photo");
    g_BreloDB.m_bindings[1].column_name = QStringLiteral("Photo");
    g_BreloDB.m_bindings[2].field_name = QStringLiteral("Unbound");
    // With an empty column name the header falls back to the field name, giving "Unbound"; the
    // first binding shows "FullName" rather than "Name".
    g_BreloDB.m_bindings[2].column_name = QString();
    CPrintManager manager;
    ASSERT_TRUE(manager.Create(nullptr, 100));
    g_pPrintManager = &manager;
    ASSERT_EQ(ShowPrintQueueDialog(), 1);
    CBreloPrintQueueDlg* dlg = PrintQueueDialog();
    ASSERT_NE(dlg, nullptr);
    SpreadList* grid = dlg->Grid();
    ASSERT_NE(grid, nullptr);
    // Three fixed columns plus three bindings.
    ASSERT_EQ(grid->GetMaxCols(), 6);
    const QString headers[] = {"OWNER", "PRINT STATUS", "ROWID", "FullName", "Photo", "Unbound"};
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(grid->TSpread::GetText(c, 0), headers[c - 1]) << c;
        // No caption is cut short.
        EXPECT_GE(grid->GetColWidthInPixels(c), grid->GetMaxTextCellSize(c, 0)) << c;
    }
    EXPECT_EQ(grid->GetMaxRows(), 0);
    QComboBox* list = dlg->PrinterList();
    ASSERT_EQ(list->count(), 2);  // the device that is not connected is not offered
    EXPECT_EQ(list->itemText(0), QStringLiteral("BRELO-P USB"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("BRELO-S USB"));
    // Choosing one before any run shows no jobs and keeps the list.
    list->setCurrentIndex(1);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is
    // emitted by hand.
    emit list->activated(1);
    EXPECT_EQ(grid->GetMaxRows(), 0);
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(issuingtest::Drawn(dlg->widget(), "print_queue_idle"));
    dlg->RunCommand(ID_PRINTER_CLOSE_QUEUE);
    brelo::PumpMessages();
    // The manager is a local, so the global pointer is cleared before it goes out of scope.
    g_pPrintManager = nullptr;
    g_BreloDB.m_binding_len = oldLen;
    // The printer libraries are unloaded last, after the dialog is closed and its messages have
    // run.
    g_BreloCommander.Unload();
    g_BreloComm2Commander.Unload();
}

}  // namespace
