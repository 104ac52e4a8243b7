// A print run on a slow virtual printer, pictured while it goes: the run
// window with the records the engine handed it, then the queue window over
// the running jobs. The captions are the program's own texts when the
// message database is built. With BRELO_SCREENSHOT_DIR set, the pictures are
// kept there as PNG files.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

#include "core/CommandIds.h"

#include "DbTestSupport.h"
#include "IssuingSupport.h"
#include "database/CBreloDB.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintJob.h"
#include "issuing/PrintManager.h"
#include "issuing/PrintProcess.h"
#include "issuing/PrintQueueDlg.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "printlib/BreloComm2Commander.h"
#include "core/Globals.h"
#include "shell/SpreadList.h"
#include "database/MsgTexts.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

struct Person {
    const char* name;
    const char* number;
    const char* department;
};
constexpr Person kPeople[] = {
    {"Ada Moreno", "E-10231", "Finance"},        {"Bela Kovacs", "E-10232", "Logistics"},
    {"Chidi Okafor", "E-10233", "Research"},     {"Dana Whitfield", "E-10234", "Front Desk"},
    {"Emil Sandvik", "E-10235", "Maintenance"},  {"Farah Haddad", "E-10236", "Human Resources"},
};
constexpr int kRecords = static_cast<int>(std::size(kPeople));
const char16_t* const kFields[] = {u"Name", u"Employee_No", u"Department"};
constexpr char16_t kPrinter[] = u"BRELO-K USB 1";

// The width of one line of text as the view lays it out.
qreal LaidOutWidth(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    return line.naturalTextWidth();
}

// Every text of the grid shows whole, not cut short: the view draws a
// cell's text inside the cell's rectangle less the style's text margin on
// either side, a header's inside the section less the header margins.
void ExpectTextsShowWhole(SpreadList& grid, const char* what) {
    QStyle* style = grid.style();
    QHeaderView* header = grid.horizontalHeader();
    const int headerMargin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 1; c <= grid.GetMaxCols(); ++c) {
        const QString name = grid.GetCellText(c, 0);
        EXPECT_LE(LaidOutWidth(name, header->font()) + 2 * headerMargin, grid.GetColWidthInPixels(c))
            << what << " header \"" << name.toStdString() << "\"";
        for (int r = 1; r <= grid.GetMaxRows(); ++r) {
            QStyleOptionViewItem cell;
            cell.initFrom(&grid);
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, &grid) + 1;
            const QString text = grid.GetCellText(c, r);
            const int width = grid.visualRect(grid.model()->index(r - 1, c - 1)).width();
            EXPECT_LE(LaidOutWidth(text, grid.GetCellFont(c, r)) + 2 * margin, width)
                << what << " cell " << c << "," << r << " \"" << text.toStdString() << "\"";
        }
    }
}

class PrintRunShots : public ::testing::Test {
protected:
    void SetUp() override {
        savedMsgs = g_BreloDB.m_msg_maps;
        savedRes = g_BreloDB.m_res_maps;
        dbtest::InstallIdTexts();
        LoadTexts();
        // Cards take 3 s each: the clock runs ten times as fast as the wall
        // clock, so the run is still going while the windows are pictured.
        brelo::SetSleepScale(0.1);
        brelo::WriteFileAtomic(root.path() + "/printers.ini",
                               "[Printers]\nCount=1\n[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\n"
                               "ProductId=0x0300\nMode=1\nPrintTime=30000\n");
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));

        project = std::make_unique<dbtest::Project>(kRecords);
        std::string sql = "ALTER TABLE Staff_tbl ADD COLUMN Employee_No TEXT;"
                          "ALTER TABLE Staff_tbl ADD COLUMN Department TEXT;";
        for (int i = 0; i < kRecords; ++i)
            sql += std::string("UPDATE Staff_tbl SET Name = '") + kPeople[i].name + "', Employee_No = '" +
                   kPeople[i].number + "', Department = '" + kPeople[i].department +
                   "' WHERE INDEX_ = " + std::to_string(i + 1) + ";";
        dbtest::Sqlite3(project->DbPath(), sql);
        g_BreloDB.AttachGrid(&grid);
        g_BreloDB.m_cbd_imagecnt = static_cast<int>(std::size(kFields));
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            g_BreloDB.m_field_info[i] = DesignFieldEntry{};
            g_BreloDB.m_field_info[i].name = QString::fromUtf16(kFields[i]);
            g_BreloDB.m_field_info[i].kind = 32;
        }
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
        ASSERT_EQ(grid.GetMaxRows(), kRecords);

        // The design the engine opens.
        ASSERT_EQ(issuingtest::SaveDesign({kFields[0], kFields[1], kFields[2]}), 1);
        ASSERT_TRUE(manager.Create(nullptr, 100));
        g_pPrintManager = &manager;
    }
    void TearDown() override {
        // Whatever is left of the run ends at once.
        brelo::SetSleepScale(0);
        if (CBreloPrintDlg* dlg = g_pCurPrintDlg)
            brelo::PumpMessagesUntil([&] { return !dlg->Engine()->HasThread(); }, 30000);
        if (CBreloPrintQueueDlg* queue = PrintQueueDialog()) queue->RunCommand(ID_PRINTER_CLOSE_QUEUE);
        issuingtest::EndManager(manager);
        project.reset();
        g_BreloComm2Commander.Unload();
        brelo::SetSleepScale(1);
        g_BreloDB.m_msg_maps = savedMsgs;
        g_BreloDB.m_res_maps = savedRes;
    }
    // The program's message texts in English; readable stand-ins for the
    // few this run shows when the database is not built.
    static void LoadTexts() {
        const QString db = QString::fromStdString(brelo::testing::BinDir()) + QStringLiteral("/BRELO.db");
        g_BreloDB.m_language = 0;
        if (QFile::exists(db) && g_BreloDB.OpenMsgDB(db)) {
            g_BreloDB.m_msg_db->LoadStringTable(QStringLiteral("MsgString"), 0);
            g_BreloDB.m_msg_db->LoadStringTable(QStringLiteral("ResourceString"), 0);
            g_BreloDB.CloseMsgDB();
        }
        for (const auto& [key, text] : {std::pair{"W0003", "Cancel"}, {"W0004", "Print"}, {"W0032", "Close"}})
            if (LookupMsgText(key).isEmpty()) g_BreloDB.m_msg_maps[0][key] = QString::fromLatin1(text);
    }

    brelo::testing::ScopedBreloRoot root;
    std::unique_ptr<dbtest::Project> project;
    SpreadList grid;
    CPrintManager manager;
    decltype(g_BreloDB.m_msg_maps) savedMsgs;
    decltype(g_BreloDB.m_res_maps) savedRes;
};

TEST_F(PrintRunShots, RunAndQueueWindowsWhileTheRunGoes) {
    std::vector<int> rows;
    for (int r = 1; r <= kRecords; ++r) rows.push_back(r);
    manager.SetPrintRows(rows.data(), kRecords, kPrinter);
    ASSERT_EQ(manager.PrintProcess(), 1);
    CBreloPrintDlg* dlg = g_pCurPrintDlg;
    ASSERT_NE(dlg, nullptr);
    PrintProcess* engine = dlg->Engine();
    ASSERT_NE(engine, nullptr);

    // The run window lists every record the engine was handed, READY.
    QWidget* run = dlg->widget();
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return run->isVisible(); }, 5000));
    SpreadList* jobs = dlg->Grid();
    ASSERT_NE(jobs, nullptr);
    ASSERT_EQ(jobs->GetMaxRows(), kRecords);
    ASSERT_EQ(jobs->GetMaxCols(), 2 + static_cast<int>(std::size(kFields)));
    EXPECT_EQ(jobs->GetCellText(1, 0), QStringLiteral("RId"));
    EXPECT_EQ(jobs->GetCellText(2, 0), QStringLiteral("St."));
    for (std::size_t f = 0; f < std::size(kFields); ++f)
        EXPECT_EQ(jobs->GetCellText(static_cast<int>(f) + 3, 0), QString::fromUtf16(kFields[f]));
    for (int r = 1; r <= kRecords; ++r) {
        EXPECT_EQ(jobs->GetCellText(1, r), QString::number(r)) << r;
        EXPECT_EQ(jobs->GetCellText(2, r), QStringLiteral("R")) << r;
        EXPECT_EQ(jobs->GetCellText(3, r), QString::fromLatin1(kPeople[r - 1].name)) << r;
        EXPECT_EQ(jobs->GetCellText(5, r), QString::fromLatin1(kPeople[r - 1].department)) << r;
    }
    auto* print = dlg->Item<QAbstractButton>(IDC_PRINTRUN_PRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), LookupMsgText("W0004"));
    ExpectTextsShowWhole(*jobs, "run");
    EXPECT_TRUE(issuingtest::Drawn(run, "print_run_ready"));

    // Print: the rows become the engine's jobs, the window hides and the
    // first card goes to the printer.
    print->click();
    EXPECT_FALSE(run->isVisible());
    ASSERT_EQ(engine->GetJobCount(), kRecords);
    const auto printing = [&] {
        for (int i = 0; i < engine->GetJobCount(); ++i)
            if (auto job = engine->GetJob(i); job && job->GetState() == JOB_PRINTING) return true;
        return false;
    };
    ASSERT_TRUE(brelo::PumpMessagesUntil(printing, 10000));

    // The queue window, opened as the frame's queue command opens it.
    ASSERT_EQ(ShowPrintQueueDialog(), 1);
    CBreloPrintQueueDlg* queue = PrintQueueDialog();
    ASSERT_NE(queue, nullptr);
    QWidget* window = queue->widget();
    ASSERT_TRUE(window->isVisible());
    brelo::PumpMessages();
    ASSERT_TRUE(engine->HasThread()) << "the run ended before the queue was pictured";
    EXPECT_EQ(queue->PrinterList()->currentText(), QString::fromUtf16(kPrinter));
    EXPECT_EQ(queue->GetWindowText().toStdString(), "BRELO Plastora Card Printer(Staff.cbp)[PRINTING]");
    SpreadList* rowsGrid = queue->Grid();
    ASSERT_NE(rowsGrid, nullptr);
    ASSERT_EQ(rowsGrid->GetMaxRows(), kRecords);
    EXPECT_EQ(rowsGrid->GetCellText(4, 0), QStringLiteral("Name"));
    // Each row shows its job's state as it was last posted: at least one
    // card is at the printer, the last one still waits.
    int atPrinter = 0;
    for (int r = 1; r <= kRecords; ++r) {
        const QString state = rowsGrid->GetCellText(2, r);
        EXPECT_NE(CPrintJob::StateFromText(state), -1) << r << " " << state.toStdString();
        if (state == QStringLiteral("PRINTING")) ++atPrinter;
        EXPECT_EQ(rowsGrid->GetCellText(1, r), QStringLiteral("Server"));
        EXPECT_EQ(rowsGrid->GetCellText(3, r), QString::number(r));
        EXPECT_EQ(rowsGrid->GetCellText(4, r), QString::fromLatin1(kPeople[r - 1].name));
        EXPECT_EQ(rowsGrid->GetCellText(6, r), QString::fromLatin1(kPeople[r - 1].department));
    }
    EXPECT_GE(atPrinter, 1);
    EXPECT_EQ(rowsGrid->GetCellText(2, kRecords), QStringLiteral("READY"));
    ExpectTextsShowWhole(*rowsGrid, "queue");
    EXPECT_TRUE(issuingtest::Drawn(window, "print_queue_running"));

    // The run ends with every card delivered.
    brelo::SetSleepScale(0);
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !engine->HasThread(); }, 30000));
    brelo::PumpMessages();
    for (int i = 0; i < engine->GetJobCount(); ++i) EXPECT_EQ(engine->GetJob(i)->GetState(), JOB_SUCCESS) << i;
}

}  // namespace
