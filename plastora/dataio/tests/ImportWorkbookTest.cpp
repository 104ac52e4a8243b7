// The Import Excel window over workbooks of outside writers (the reader
// tests' fixtures: openpyxl, Gnumeric's ssconvert, hand-built packages):
// the sheet it opens on and how hidden sheets are listed, formula cells of
// an .xls arriving as their stored results in the card table (read back
// with sqlite3), cells whose results cannot be read named to the user,
// 1904 dates, and refusals that say why.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QProcess>

#include "database/CBreloDB.h"
#include "dataio/ImportExcel.h"
#include "framework/Messages.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::ScriptedDialogs;
using brelo::testing::TempDir;

namespace {

std::string Run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) return "<timeout>";
    if (code) *code = p.exitCode();
    return p.readAllStandardOutput().trimmed().toStdString();
}

std::string Sql(const std::string& db, const std::string& sql) {
    return Run(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(db), QString::fromStdString(sql)});
}

bool HaveSsconvert() { return std::system("command -v ssconvert > /dev/null 2>&1") == 0; }

// A project whose card table has the text fields NAME, FULL, TWICE, NEXT,
// FLAG and RATIO, all bound to the design, and the reader tests' workbooks
// beside it.
class WorkbookProject {
public:
    WorkbookProject() {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        g_BreloDB.m_project_name = QStringLiteral("Cards");
        g_BreloDB.MakeProjectPaths();
        db = g_BreloDB.m_db_path.utf8();
        Sql(db,
            "CREATE TABLE Cards_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, NAME TEXT, FULL TEXT,"
            " TWICE TEXT, NEXT TEXT, FLAG TEXT, RATIO TEXT);");
        for (int i = 0; i < 6; ++i) {
            g_BreloDB.m_bindings[static_cast<size_t>(i)].column_name = QString::fromLatin1(kFields[i]);
            g_BreloDB.m_bindings[static_cast<size_t>(i)].kind = 10;
        }
        g_BreloDB.m_binding_len = 6;
        g_BreloDB.SQLite_GetFieldListInTable();
        g_BreloDB.CloseDB();
        const QString script = QString::fromStdString(brelo::testing::SourceDir()) +
                               QStringLiteral("/plastora/dataio/workbook/tests/make_reader_fixtures.py");
        int code = -1;
        Run(QStringLiteral(BRELO_PYTHON3), {script, QString::fromStdString(dir.path())}, &code);
        ok = code == 0;
        g_BreloDB.m_language = 0;
        auto& texts = g_BreloDB.m_msg_maps[0];
        for (const char* k : {"M0007", "M0008", "M0009", "M0069"}) texts[k] = QString::fromLatin1(k);
        texts["M0181"] = QStringLiteral("unreadable %s: %s");
        texts["M0182"] = QStringLiteral("%s (hidden)");
        texts["M0183"] = QStringLiteral("%s and %s more");
        texts["M0184"] = QStringLiteral("no results in %s of %s");
    }
    ~WorkbookProject() {
        g_BreloDB.CloseDB();
        g_BreloDB.m_msg_maps[0].clear();
        g_BreloDB.ResetProject();
    }
    QString File(const char* name) const { return QString::fromStdString(dir.File(name)); }
    // Binds field row r of the binding grid (in the order of kFields) to a
    // sheet column title.
    static void Bind(CImportExcelDlg& d, const QStringList& titles) {
        for (int r = 1; r <= titles.size(); ++r) {
            d.m_binding.SetRow(r);
            d.m_binding.SetCol(3);
            d.m_binding.SetText(titles[r - 1]);
        }
    }
    static constexpr const char* kFields[] = {"NAME", "FULL", "TWICE", "NEXT", "FLAG", "RATIO"};
    TempDir dir;
    std::string db;
    bool ok = false;
};

QStringList ListedSheets(CImportExcelDlg& d) {
    QStringList out;
    if (auto* sheets = d.Item<QComboBox>(1634))
        for (int i = 0; i < sheets->count(); ++i) out << sheets->itemText(i);
    return out;
}

}  // namespace

// The Gnumeric .xls: the window opens on the active sheet Data (the hidden
// first sheet listed as hidden), its formula cells show their stored
// results, and Import writes them into the card table.
TEST(ImportExcelWorkbook, XlsFormulaResultsFromTheActiveSheetIntoTheCardTable) {
    if (!HaveSsconvert()) GTEST_SKIP() << "Gnumeric's ssconvert is not installed: no .xls with stored formula results";
    WorkbookProject fx;
    ASSERT_TRUE(fx.ok);
    ScriptedDialogs dialogs;
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(fx.File("formulas.xls")), 1);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(ListedSheets(d), (QStringList{"Hidden (hidden)", "Data", "Other"}));
    EXPECT_EQ(d.Item<QComboBox>(1634)->currentIndex(), 1);
    EXPECT_EQ(d.m_curSheet, 2);
    ASSERT_EQ(d.m_preview.GetMaxRows(), 2);
    const QStringList titles = {"Name", "Num", "Born", "Full", "Twice", "Next", "Big", "Ratio", "Blank", "Long"};
    for (int c = 1; c <= titles.size(); ++c) EXPECT_EQ(d.m_preview.GetCellText(c, 0), titles[c - 1]);
    const QStringList first = {"Ann", "12", "36925.000000", "Ann Lee", "24.000000", "36926.000000", "1", "#DIV/0!", ""};
    for (int c = 1; c <= first.size(); ++c) EXPECT_EQ(d.m_preview.GetCellText(c, 1), first[c - 1]) << c;
    EXPECT_TRUE(d.m_preview.GetCellText(10, 1).startsWith(QStringLiteral("ababab")));  // as long as a cell holds

    WorkbookProject::Bind(d, {"Name", "Full", "Twice", "Next", "Big", "Ratio"});
    dialogs.AnswerMessageBox(1, u"M0069 2");
    dialogs.AnswerMessageBox(1, u"M0009");
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1550, brelo::BN_CLICKED));
    EXPECT_EQ(d.Result(), brelo::IDOK);
    EXPECT_EQ(Sql(fx.db,
                  "SELECT group_concat(INDEX_ || '|' || NAME || '|' || FULL || '|' || TWICE || '|' || NEXT || '|' ||"
                  " FLAG || '|' || RATIO || '|' || PRTMARK, char(10)) FROM Cards_tbl;"),
              "1|Ann|Ann Lee|24.000000|36926.000000|1|#DIV/0!|\n"
              "2|Bob|Bob Lee|7.000000|36526.000000|0|-0.117647|");
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// A formula whose stored result cannot be read is named, with its sheet,
// when the sheet is shown; the cell stays empty.
TEST(ImportExcelWorkbook, UnreadFormulaResultsAreNamed) {
    if (!HaveSsconvert()) GTEST_SKIP() << "Gnumeric's ssconvert is not installed: no .xls with stored formula results";
    WorkbookProject fx;
    ASSERT_TRUE(fx.ok);
    ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(1, u"no results in D2 of Data");
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(fx.File("unread.xls")), 1);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(d.m_preview.GetCellText(4, 1), QString());
    EXPECT_EQ(d.m_preview.GetCellText(4, 2), QStringLiteral("Bob Lee"));
    // Another sheet without such cells says nothing.
    auto* sheets = d.Item<QComboBox>(1634);
    sheets->setCurrentIndex(2);
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1634, brelo::CBN_SELCHANGE));
    EXPECT_EQ(d.m_curSheet, 3);
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// .xlsx: the active sheet (openpyxl's workbook, whose first sheet is
// hidden), and a view that names the hidden first sheet itself: the first
// visible one.
TEST(ImportExcelWorkbook, XlsxOpensOnTheSheetItsUserSees) {
    WorkbookProject fx;
    ASSERT_TRUE(fx.ok);
    ScriptedDialogs dialogs;
    {
        CImportExcelDlg d;
        ASSERT_EQ(d.SetInfo(fx.File("formulas.xlsx")), 1);
        ASSERT_TRUE(d.Create());
        EXPECT_EQ(ListedSheets(d), (QStringList{"Hidden (hidden)", "Data", "Other"}));
        EXPECT_EQ(d.Item<QComboBox>(1634)->currentIndex(), 1);
        EXPECT_EQ(d.m_preview.GetCellText(1, 1), QStringLiteral("Ann"));
        // Choosing the hidden sheet shows it.
        d.Item<QComboBox>(1634)->setCurrentIndex(0);
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1634, brelo::CBN_SELCHANGE));
        EXPECT_EQ(d.m_preview.GetCellText(1, 0), QStringLiteral("Secret"));
    }
    {
        CImportExcelDlg d;
        ASSERT_EQ(d.SetInfo(fx.File("active_hidden.xlsx")), 1);
        ASSERT_TRUE(d.Create());
        EXPECT_EQ(ListedSheets(d), (QStringList{"First (hidden)", "Second", "Third"}));
        EXPECT_EQ(d.m_curSheet, 2);
        EXPECT_EQ(d.m_preview.GetCellText(1, 0), QStringLiteral("Second"));
    }
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// A workbook in the 1904 date system: the preview, the import and the
// format step see 2001-02-03 (not four years and a day earlier).
TEST(ImportExcelWorkbook, Dates1904ArriveAsTheirDays) {
    WorkbookProject fx;
    ASSERT_TRUE(fx.ok);
    ScriptedDialogs dialogs;
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(fx.File("d1904.xlsx")), 1);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.m_preview.GetCellText(2, 1), QStringLiteral("2001-02-03"));
    EXPECT_EQ(d.m_preview.GetCellText(4, 1), QStringLiteral("13:30"));
    WorkbookProject::Bind(d, {"Name", "Born"});
    dialogs.AnswerMessageBox(1, u"M0069 1");
    dialogs.AnswerMessageBox(1, u"M0009");
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1550, brelo::BN_CLICKED));
    EXPECT_EQ(Sql(fx.db, "SELECT NAME || '|' || FULL FROM Cards_tbl;"), "Ann|2001-02-03");

    // The format step's "3-14-2012" date of the same cell.
    CImportExcelDlg f;
    ASSERT_EQ(f.SetInfo(fx.File("d1904.xlsx")), 1);
    f.InitGrids();
    f.SetFormatList(1, QStringLiteral("Born:30109"));
    EXPECT_EQ(f.m_preview.GetCellText(2, 1), QStringLiteral("2-3-1 0:00 AM"));
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// Refusals name the reason: a shared-strings part the package lacks, an
// .xls that is a text file.
TEST(ImportExcelWorkbook, RefusalsSayWhy) {
    WorkbookProject fx;
    ASSERT_TRUE(fx.ok);
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    const QString nosst = fx.File("nosst.xlsx");
    const QString text = QString::fromStdString(fx.dir.Write("list.xls", "Name,City\nAnn,Oslo\n"));
    {
        CImportExcelDlg d;
        EXPECT_EQ(d.SetInfo(nosst), 0);
    }
    {
        CImportExcelDlg d;
        EXPECT_EQ(d.SetInfo(text), 0);
    }
    ASSERT_EQ(dialogs.MessageBoxes().size(), 2u);
    EXPECT_EQ(QString::fromStdU16String(dialogs.MessageBoxes()[0].text),
              "unreadable " + QDir::toNativeSeparators(nosst) +
                  ": cell A1 of the sheet Sheet1 names a shared string, and the shared strings part "
                  "xl/sharedStrings.xml is missing");
    EXPECT_EQ(QString::fromStdU16String(dialogs.MessageBoxes()[1].text),
              "unreadable " + QDir::toNativeSeparators(text) +
                  ": the file is not an .xls workbook (it does not begin as a compound document does)");
}
