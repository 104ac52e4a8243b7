// The import windows with an accessibility client on the desktop (a screen
// reader): selecting every row of a sheet whose extent is huge tells the
// client about the selection without a list of its cells. Run under an X
// server with an accessibility bus (testing/with-a11y-bus.sh); elsewhere
// the tests are skipped.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <vector>

#include "database/CBreloDB.h"
#include "dataio/ImportExcel.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::ScriptedDialogs;
using brelo::testing::TempDir;

namespace {

// Qt's accessibility comes on once the program has found the bus.
bool AccessibilityActive() {
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) return QAccessible::isActive();
    QDeadlineTimer deadline(60000);
    while (!QAccessible::isActive() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return QAccessible::isActive();
}

// The peak resident size of the process so far, in kB.
long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The selection events the accessibility layer is given.
std::vector<std::pair<QObject*, int>> g_selectionEvents;
void RecordSelection(QAccessibleEvent* e) {
    if (e->type() == QAccessible::SelectionAdd || e->type() == QAccessible::SelectionRemove)
        g_selectionEvents.emplace_back(e->object(),
                                       e->type() == QAccessible::SelectionAdd ? e->child() : -1 - e->child());
}

}  // namespace

// A workbook whose only value stands in its last cell (XFD1048576): the
// window opens with every row selected and every cell locked, the memory
// grows by what the cells hold, not by the sheet's extent, and the client
// hears of the selection's first cell.
TEST(ImportAccessibility, LastCellWorkbookOpensWithAClientActive) {
    if (!AccessibilityActive()) GTEST_SKIP() << "no accessibility client (run under testing/with-a11y-bus.sh)";
    TempDir dir;
    g_BreloDB.ResetProject();
    g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
    g_BreloDB.m_project_name = QStringLiteral("Cards");
    g_BreloDB.MakeProjectPaths();
    const std::string book = dir.File("last.xlsx");
    QProcess p;
    p.start(QStringLiteral(BRELO_PYTHON3),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\nwb.active['XFD1048576'] = 'last'\n"
                            "wb.create_sheet('Two')['A1'] = 'x'\nwb.save(sys.argv[1])\n"),
             QString::fromStdString(book)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    ScriptedDialogs dialogs;
    const long before = PeakKb();
    {
        CImportExcelDlg d;
        ASSERT_EQ(d.SetInfo(QString::fromStdString(book)), 1);
        ASSERT_TRUE(d.Create());
        d.widget()->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(d.m_preview.GetMaxRows(), 1048575);
        ASSERT_EQ(d.m_preview.GetMaxCols(), 16384);
        EXPECT_EQ(d.m_preview.GetSelCount(), 1048575);
        EXPECT_TRUE(d.m_preview.GetLock(16384, 1048575));
        // Listing the cells of the selection alone would take gigabytes.
        EXPECT_LT(PeakKb() - before, 1024 * 1024) << "kB over the program's own";

        // Ctrl+A selects again from the active row; the client is told of
        // the first cell selected, as the view numbers its cells.
        g_selectionEvents.clear();
        QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(RecordSelection);
        d.m_preview.SelModeSendMessage(1, 0, 0, 0);
        d.m_preview.SetActiveCell(1, 3);
        d.OnPreviewKeyPress(Qt::Key_A, true);
        QAccessible::installUpdateHandler(previous);
        ASSERT_FALSE(g_selectionEvents.empty());
        const auto [object, child] = g_selectionEvents.back();
        EXPECT_EQ(object, &d.m_preview);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&d.m_preview);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->tableInterface(), nullptr);
        // Row 2 of the view (the active row 3 less one, as the rule has it), column 1.
        EXPECT_EQ(child, table->indexOfChild(table->tableInterface()->cellAt(1, 0)));
        EXPECT_EQ(d.m_preview.GetNextSelRow(0), 2);
        EXPECT_LT(PeakKb() - before, 1024 * 1024) << "kB over the program's own";

        // Another sheet and back: the huge selection goes with its rows
        // and comes again.
        ASSERT_TRUE(d.SelectSheet(2));
        EXPECT_EQ(d.m_preview.GetMaxRows(), 0);
        ASSERT_TRUE(d.SelectSheet(1));
        EXPECT_EQ(d.m_preview.GetMaxRows(), 1048575);
        EXPECT_EQ(d.m_preview.GetNextSelRow(0), 1);
        EXPECT_LT(PeakKb() - before, 1024 * 1024) << "kB over the program's own";
        EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    }
    g_BreloDB.ResetProject();
}
