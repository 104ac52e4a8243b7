// The print queue dialog over a run dialog's engine with hand-made jobs.
#include <gtest/gtest.h>

#include <QComboBox>

#include "IssuingSupport.h"
#include "database/CBreloDB.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintJob.h"
#include "issuing/PrintManager.h"
#include "issuing/PrintProcess.h"
#include "issuing/PrintQueueDlg.h"
#include "shell/Neighbours.h"
#include "shell/SpreadList.h"
#include "platform/Paths.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

namespace {

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
        issuingtest::KeyTexts({"M0105", "W0004", "W0032"});
        ASSERT_TRUE(manager.Create(nullptr, 100));
        g_pPrintManager = &manager;
        for (int d = 0; d < 2; ++d) {
            auto* dlg = new CBreloPrintDlg;
            ASSERT_TRUE(dlg->Create());
            manager.AddPrintDlg(dlg);
        }
        engine = manager.PrintDialogs()[0]->Engine();
        const int states[] = {JOB_READY, JOB_PRINTING, JOB_SPOOL, JOB_ERROR, JOB_SUCCESS};
        for (int i = 0; i < 5; ++i) {
            CPrintJob job;
            job.SetRowId(i + 1);
            job.AddFieldValue(CPrintJobField(QStringLiteral("NAME"), QStringLiteral("n%1").arg(i)));
            job.AddFieldValue(CPrintJobField(QStringLiteral("IC_CONFIG"), QStringLiteral("secret")));
            job.AddFieldValue(CPrintJobField(QStringLiteral("CITY"), QStringLiteral("c%1").arg(i)));
            engine->AddJob(job);
            engine->GetJob(i)->SetState(states[i]);
        }
        engine->m_nFieldCount = 3;
        ASSERT_EQ(RunFrameDialog(QStringLiteral("CPrintManager::ShowQueueDialog")), 1);
        dlg = PrintQueueDialog();
        ASSERT_NE(dlg, nullptr);
        grid = dlg->Grid();
        ASSERT_NE(grid, nullptr);
    }
    void TearDown() override {
        if (dlg) dlg->RunCommand(1333);
        manager.CloseAllPrintDlgs();
        brelo::PumpMessages();
        g_pPrintManager = nullptr;
    }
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
    dlg->RefreshAll();
    EXPECT_EQ(dlg->PrinterList()->count(), 2);
    EXPECT_EQ(manager.GetQueueDlgIndex(), 0);
    ASSERT_EQ(grid->GetMaxRows(), 5);
    EXPECT_EQ(grid->TSpread::GetText(1, 0), QStringLiteral("OWNER"));
    EXPECT_EQ(grid->TSpread::GetText(2, 0), QStringLiteral("PRINT STATUS"));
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
    EXPECT_TRUE(dlg->GetWindowText().startsWith(QStringLiteral("BRELO Plastora Card Printer(")));
    EXPECT_TRUE(dlg->GetWindowText().endsWith(QStringLiteral("[READY]"))) << dlg->GetWindowText().toStdString();
}

TEST_F(PrintQueue, StateChangesReachTheRowAndBusyJobsKeepTheirState) {
    // A worker's state change shows in the row once the UI thread runs.
    engine->GetJob(0)->SetState(JOB_PAUSE);
    brelo::PumpMessages();
    EXPECT_EQ(grid->TSpread::GetText(2, 1), CPrintJob::StateToText(JOB_PAUSE));
    EXPECT_EQ(Back(1), 0x00F2FFu);
    dlg->UpdateJobRow(1, QStringLiteral("nonsense"));
    EXPECT_EQ(Back(1), 0x00F2FFu);
    // Pausing a printing job is refused with a note.
    grid->SetActiveCell(1, 2);
    {
        brelo::testing::ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0105");
        dlg->RunCommand(1082);
        EXPECT_EQ(boxes.UnexpectedCount(), 0);
    }
    EXPECT_EQ(engine->GetJob(1)->GetState(), JOB_PRINTING);
    // A finished job printed again is registered with the manager again.
    grid->SetActiveCell(1, 5);
    dlg->RunCommand(1080);
    EXPECT_EQ(engine->GetJob(4)->GetState(), JOB_READY);
    const auto states = manager.PrintStates();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().rowid, 5);
}

TEST_F(PrintQueue, RemovingNotPrintingJobsKeepsPrintingAndSpooled) {
    dlg->RunCommand(1332);
    ASSERT_EQ(engine->GetJobCount(), 2);
    EXPECT_EQ(engine->GetJob(0)->GetState(), JOB_PRINTING);
    EXPECT_EQ(engine->GetJob(1)->GetState(), JOB_SPOOL);
    EXPECT_EQ(engine->GetJob(1)->GetQueueIndex(), 1);
    EXPECT_EQ(grid->GetMaxRows(), 2);
    dlg->RunCommand(1333);
    EXPECT_FALSE(manager.IsQueueDlgVisible());
    EXPECT_EQ(manager.GetQueueDlgIndex(), -1);
}

TEST_F(PrintQueue, QueueAndRunWindowsAreDrawn) {
    EXPECT_TRUE(issuingtest::Drawn(dlg->widget(), "print_queue"));
    EXPECT_TRUE(issuingtest::Drawn(manager.PrintDialogs()[0]->widget(), "print_run"));
}

}  // namespace
