#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include "database/CBreloDB.h"
#include "dataio/ConcatDlg.h"
#include "dataio/ImportExcel.h"
#include "framework/Messages.h"
#include "framework/SpreadGrid.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::ScriptedDialogs;
using brelo::testing::TempDir;

namespace {

std::string Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return "<timeout>";
    return p.readAllStandardOutput().trimmed().toStdString();
}

std::string Sql(const std::string& db, const std::string& sql) {
    return Run(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(db), QString::fromStdString(sql)});
}

void Shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("BRELO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w) return;
    w->show();
    w->grab().save(QString::fromUtf8(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Message texts named by their keys, so the scripted answers can check them.
void KeyTexts() {
    g_BreloDB.m_language = 0;
    for (const char* k : {"M0007", "M0008", "M0009", "M0059", "M0069", "M0181"})
        g_BreloDB.m_msg_maps[0][k] = QString::fromLatin1(k);
}

// A project with the card fields NAME and CITY, and workbooks beside it:
// BOOK.XLS (xlwt; sheet "People" with the title Name twice and a number,
// sheet "Titles" of one row) and empty.xlsx (openpyxl; one empty sheet).
class WindowFixture {
public:
    WindowFixture() {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        g_BreloDB.m_project_name = QStringLiteral("Cards");
        g_BreloDB.MakeProjectPaths();
        db = g_BreloDB.m_db_path.utf8();
        Sql(db, "CREATE TABLE Cards_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, NAME TEXT, CITY TEXT);");
        const char* names[] = {"NAME", "CITY"};
        for (int i = 0; i < 2; ++i) {
            g_BreloDB.m_bindings[static_cast<size_t>(i)].column_name = QString::fromLatin1(names[i]);
            g_BreloDB.m_bindings[static_cast<size_t>(i)].kind = 10;
        }
        g_BreloDB.m_binding_len = 2;
        g_BreloDB.SQLite_GetFieldListInTable();
        g_BreloDB.CloseDB();
        xls = dir.File("BOOK.XLS");
        empty = dir.File("empty.xlsx");
        const std::string script = dir.Write("make.py",
            "import sys, xlwt, openpyxl\n"
            "wb = xlwt.Workbook(); ws = wb.add_sheet('People')\n"
            "for c, t in enumerate(['Name', 'City', 'Name', 'Count']): ws.write(0, c, t)\n"
            "for r in range(1, 4):\n"
            "    for c, v in enumerate(['first%d' % r, 'town%d' % r, 'second%d' % r, 12.5]): ws.write(r, c, v)\n"
            "ws2 = wb.add_sheet('Titles')\n"
            "for c, t in enumerate(['Name', 'Town']): ws2.write(0, c, t)\n"
            "wb.save(sys.argv[1])\n"
            "openpyxl.Workbook().save(sys.argv[2])\n");
        Run(QStringLiteral(BRELO_PYTHON3), {QString::fromStdString(script), QString::fromStdString(xls),
                                            QString::fromStdString(empty)});
        KeyTexts();
    }
    ~WindowFixture() {
        g_BreloDB.CloseDB();
        g_BreloDB.m_msg_maps[0].clear();
        g_BreloDB.ResetProject();
    }
    TempDir dir;
    std::string db, xls, empty;
};

void Choose(CImportExcelDlg& d, int row, const QString& title) {
    d.m_binding.SetRow(row);
    d.m_binding.SetCol(5);
    d.m_binding.SetText(title);
    brelo::SS_CELLCOORD cell{5, row};
    d.SendMessage(brelo::SSM_COMBOSELCHANGE, 1953, reinterpret_cast<brelo::LPARAM>(&cell));
}

}  // namespace

// The window over an .xls named in capitals: sheets listed, a title present
// twice binds to its first column, numbers show six decimals, a sheet change
// keeps the matched titles, and a one-row sheet refuses every binding.
TEST(ImportExcelWindow, SheetsTitlesAndImport) {
    WindowFixture fx;
    ScriptedDialogs dialogs;
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.xls)), 1);
    EXPECT_FALSE(d.m_xlsxMode);
    ASSERT_TRUE(d.Create());
    auto* sheets = d.Item<QComboBox>(1634);
    ASSERT_NE(sheets, nullptr);
    EXPECT_EQ(sheets->count(), 2);
    EXPECT_EQ(sheets->itemText(1), QStringLiteral("Titles"));
    EXPECT_EQ(d.m_preview.GetMaxRows(), 3);
    EXPECT_EQ(d.m_preview.GetCellText(4, 1), QStringLiteral("12.500000"));
    EXPECT_EQ(d.m_preview.GetSelCount(), 3);
    EXPECT_EQ(d.FindExcelColumn(QStringLiteral("Name")), 1);
    Choose(d, 1, QStringLiteral("Name"));
    Choose(d, 2, QStringLiteral("Count"));
    EXPECT_EQ(d.m_binding.GetCellText(3, 1), QStringLiteral("Name"));
    EXPECT_EQ(d.m_binding.GetCellText(3, 2), QStringLiteral("Count"));
    // A click in the preview shows that row in the record view.
    brelo::SS_CELLCOORD click{1, 2};
    d.SendMessage(brelo::SSM_CLICK, 1951, reinterpret_cast<brelo::LPARAM>(&click));
    EXPECT_EQ(d.m_record.GetCellText(1, 2), QStringLiteral("first2"));
    Shot(d.widget(), "import_excel_dialog");

    // Ctrl+A after choosing one row selects from the active row to the last.
    d.m_preview.SelModeSendMessage(1, 0, 0, 0);
    d.m_preview.SetActiveCell(1, 3);  // the grid counts its active row from the cell above
    QTest::keyClick(&d.m_preview, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(d.m_preview.GetSelCount(), 2);

    // The second sheet: titles kept in the binding grid, M0007 on binding.
    sheets->setCurrentIndex(1);
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1634, brelo::CBN_SELCHANGE));
    EXPECT_EQ(d.m_curSheet, 2);
    EXPECT_EQ(d.m_preview.GetMaxRows(), 0);
    EXPECT_EQ(d.m_binding.GetCellText(3, 1), QStringLiteral("Name"));
    dialogs.AnswerMessageBox(1, u"M0007");
    dialogs.AnswerMessageBox(1, u"M0008");
    Choose(d, 2, QStringLiteral("Town"));
    EXPECT_EQ(d.m_binding.GetCellText(3, 2), QStringLiteral("Count"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // Back to the first sheet and import through the Import button.
    sheets->setCurrentIndex(0);
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1634, brelo::CBN_SELCHANGE));
    dialogs.AnswerMessageBox(1, u"M0069 3");
    dialogs.AnswerMessageBox(1);  // M0009
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1550, brelo::BN_CLICKED));
    EXPECT_EQ(d.Result(), brelo::IDOK);
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(INDEX_ || ':' || NAME || ':' || CITY, ' ') FROM Cards_tbl;"),
              "1:first1:12.500000 2:first2:12.500000 3:first3:12.500000");
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// Escape and Enter do not end the dialog; Cancel and the close box do.
// The window over an .xlsx workbook: the preview shows each cell of the
// sheet as its format shows it (texts, formatted numbers and dates,
// booleans), and a click shows that row in the record view.
TEST(ImportExcelWindow, WorkbookPreviewShowsTheSheet) {
    WindowFixture fx;
    ScriptedDialogs dialogs;
    const std::string book = fx.dir.File("cards.xlsx");
    const std::string script = fx.dir.Write("book.py",
        "import sys, datetime, openpyxl\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Cards'\n"
        "ws.append(['Name', 'City', 'Joined', 'Count', 'Member'])\n"
        "for r in range(1, 4):\n"
        "    ws.append(['Kim %d' % r, 'town %d' % r, datetime.datetime(2012, 3, 10 + r), 12.5 * r, r != 2])\n"
        "    ws.cell(r + 1, 3).number_format = 'yyyy-mm-dd'\n"
        "    ws.cell(r + 1, 4).number_format = '0.00'\n"
        "wb.create_sheet('Other')\n"
        "wb.save(sys.argv[1])\n");
    ::Run(QStringLiteral(BRELO_PYTHON3), {QString::fromStdString(script), QString::fromStdString(book)});
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(book)), 1);
    EXPECT_TRUE(d.m_xlsxMode);
    ASSERT_TRUE(d.Create());
    auto* sheets = d.Item<QComboBox>(1634);
    ASSERT_NE(sheets, nullptr);
    EXPECT_EQ(sheets->count(), 2);
    ASSERT_EQ(d.m_preview.GetMaxRows(), 3);
    ASSERT_EQ(d.m_preview.GetMaxCols(), 5);
    const QStringList titles = {"Name", "City", "Joined", "Count", "Member"};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(d.m_preview.GetCellText(c, 0), titles[c - 1]);
    const QStringList rows[] = {{"Kim 1", "town 1", "2012-03-11", "12.50", "TRUE"},
                                {"Kim 2", "town 2", "2012-03-12", "25.00", "FALSE"},
                                {"Kim 3", "town 3", "2012-03-13", "37.50", "TRUE"}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 5; ++c) EXPECT_EQ(d.m_preview.GetCellText(c, r), rows[r - 1][c - 1]) << r << "," << c;
    brelo::SS_CELLCOORD click{1, 2};
    d.SendMessage(brelo::SSM_CLICK, 1951, reinterpret_cast<brelo::LPARAM>(&click));
    EXPECT_EQ(d.m_record.GetCellText(1, 2), QStringLiteral("Kim 2"));
    EXPECT_EQ(d.m_record.GetCellText(1, 8), QStringLiteral("2012-03-12"));
    Shot(d.widget(), "import_excel_xlsx_dialog");
}

TEST(ImportExcelWindow, EmptySheetAndClosing) {
    WindowFixture fx;
    ScriptedDialogs dialogs;
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.empty)), 1);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.m_record.GetMaxRows(), 100);
    EXPECT_EQ(d.m_record.GetCellText(1, 0), QStringLiteral("Excel Fields"));
    Shot(d.widget(), "import_excel_empty");
    QTest::keyClick(d.widget(), Qt::Key_Escape);
    QTest::keyClick(d.widget(), Qt::Key_Return);
    EXPECT_TRUE(d.widget()->isVisible());
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1527, brelo::BN_CLICKED));
    EXPECT_EQ(d.Result(), brelo::IDCANCEL);
    EXPECT_FALSE(d.widget()->isVisible());
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// The backstage command: no project gives M0059; a cancelled file dialog
// and a damaged workbook show no window.
TEST(ImportExcelWindow, RunCommand) {
    ScriptedDialogs dialogs;
    g_BreloDB.ResetProject();
    KeyTexts();
    dialogs.AnswerMessageBox(1, u"M0059");
    EXPECT_EQ(RunImportExcel(), brelo::IDCANCEL);
    WindowFixture fx;
    dialogs.CancelFileDialog();
    EXPECT_EQ(RunImportExcel(), brelo::IDCANCEL);
    dialogs.AnswerFileDialog({QString::fromStdString(fx.dir.Write("bad.xlsx", "not a zip"))});
    dialogs.AnswerMessageBox(1, u"M0181");
    EXPECT_EQ(RunImportExcel(), brelo::IDCANCEL);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

TEST(ConcatDlg, BuildsTheExpression) {
    g_BreloDB.m_concat_expr.clear();
    CConcatDlg d;
    d.SetFieldList(QStringLiteral("First:String#Pic:Image#a,b:String#Last:String"));
    ASSERT_TRUE(d.Create());
    auto* combo = d.Item<QComboBox>(1627);
    auto* list = d.Item<QListWidget>(1866);
    ASSERT_TRUE(combo && list);
    // A name holding "," is not offered.
    EXPECT_EQ(combo->count(), 3);
    struct Step {
        const char* name;
        int listed;
    } steps[] = {{"Last", 1}, {"Pic", 1}, {"Last", 1}, {"First", 2}};
    for (const Step& s : steps) {
        combo->setCurrentText(QString::fromLatin1(s.name));
        d.OnBnClickedAdd();
        EXPECT_EQ(list->count(), s.listed) << s.name;
    }
    Shot(d.widget(), "concat_dialog");
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(d.widget()->isVisible());
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1608, brelo::BN_CLICKED));
    EXPECT_EQ(d.Result(), brelo::IDOK);
    EXPECT_EQ(g_BreloDB.m_concat_expr, QStringLiteral("=CON(Last,First)"));

    // OK with nothing chosen leaves the text empty.
    CConcatDlg e;
    e.SetFieldList(QStringLiteral("A:String"));
    ASSERT_TRUE(e.Create());
    e.OnBnClickedOk();
    EXPECT_EQ(g_BreloDB.m_concat_expr, QString());
}
