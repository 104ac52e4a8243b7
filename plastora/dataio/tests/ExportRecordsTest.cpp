/*
 * Exports card records to workbooks and to a database copy, then checks the results with outside
 * programs instead of the exporter's own code. Each test builds ExportFixture first, which fills
 * the global g_BreloDB and a small project database, then calls SetTarget before InitGrids or
 * Create: 1 for the Excel tests, 0 for the database copy. The records to export are given as grid
 * positions, not keys, and an empty list stands for the whole table. Answers for message boxes and
 * file dialogs are queued before the call that opens them.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QProcess>

#include "database/CBreloDB.h"
#include "dataio/ExportRecords.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::ScriptedDialogs;
using brelo::testing::TempDir;

namespace {

// Only standard output is returned, with surrounding white space trimmed, so expected texts carry
// no final newline. A program that cannot be started also makes waitForFinished return false and
// gives "<timeout>".
std::string Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return "<timeout>";
    return p.readAllStandardOutput().trimmed().toStdString();
}

// Runs in a separate process with its own connection, so it sees just what has been committed to
// the file.
std::string Sql(const std::string& db, const std::string& sql) {
    return Tool(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(db), QString::fromStdString(sql)});
}

std::string Py(const std::string& code, const std::string& arg) {
    return Tool(QStringLiteral(BRELO_PYTHON3), {QStringLiteral("-c"), QString::fromStdString(code), QString::fromStdString(arg)});
}

// Eight card holders with two picture fields; record 4 has no pictures.
class ExportFixture {
public:
    ExportFixture() {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        g_BreloDB.m_project_name = QStringLiteral("Cards");
        g_BreloDB.MakeProjectPaths();
        db = g_BreloDB.m_db_path.utf8();
        // Keys are ten times the position (position 2 has key 20), so a mix-up of the two shows in
        // the results. PHOTO starts with FFD8FF00 and SIGN is exactly FFD8FF01, which lets a test
        // tell from the fourth byte which field a picture file came from.
        Sql(db,
            "CREATE TABLE Cards_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, NAME TEXT, PHOTO BLOB,"
            " SIGN BLOB, PHOTO_CONFIG TEXT, SIGN_CONFIG TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<8)"
            " INSERT INTO Cards_tbl SELECT i*10, '*', 'info'||i, 'Имя '||i||' 名', CASE WHEN i=4 THEN NULL ELSE"
            " x'FFD8FF00'||randomblob(i) END, CASE WHEN i=4 THEN NULL ELSE x'FFD8FF01' END, '1;2', '' FROM n;");
        const char* names[] = {"NAME", "PHOTO", "SIGN"};
        for (int i = 0; i < 3; ++i) {
            BindingEntry& b = g_BreloDB.m_bindings[static_cast<size_t>(i)];
            b.column_name = QString::fromLatin1(names[i]);
            b.kind = b.column_kind = i == 0 ? 10 : 11;
        }
        g_BreloDB.m_binding_len = 3;
        g_BreloDB.SQLite_GetFieldListInTable();
    }
    // The body runs before the members are destroyed, so the database is closed while its
    // directory object still exists. The reset keeps this project's globals from reaching the next
    // test.
    ~ExportFixture() {
        g_BreloDB.CloseDB();
        g_BreloDB.ResetProject();
    }
    TempDir dir;
    std::string db;
};

// Asks for the next selected row after the last one found, starting from 0, until the answer is no
// longer positive; the rows come out in the order the grid gives them.
std::vector<int> Selected(SpreadList& g) {
    std::vector<int> out;
    for (int r = g.GetNextSelRow(0); r > 0; r = g.GetNextSelRow(r)) out.push_back(r);
    return out;
}

// InitGrids leaves all eight rows selected, so the selection is started over before the wanted
// rows are added. Each row is sent as a range of its own, from r to r.
void Select(SpreadList& g, std::initializer_list<int> rows) {
    g.SelModeSendMessage(1, 0, 0, 0);
    for (int r : rows) g.SelModeSendMessage(6, 1, r, r);
}

}  // namespace

TEST(ExportRecords, FieldGridAndRecords) {
    ExportFixture fx;
    CExpRecordsDlg d;
    d.SetTarget(1);
    d.InitGrids();
    // The bound fields come first in binding order, then the table's other columns; INDEX_ is not
    // offered. GetCellText takes the column before the row.
    const QStringList rows = {"NAME", "PHOTO", "SIGN", "PRTMARK", "PRTINFO", "PHOTO_CONFIG", "SIGN_CONFIG"};
    ASSERT_EQ(d.m_fields.GetMaxRows(), rows.size());
    for (int r = 1; r <= rows.size(); ++r) EXPECT_EQ(d.m_fields.GetCellText(1, r), rows[r - 1]);
    EXPECT_EQ(d.m_fields.GetCellText(3, 4), QString());  // PRTMARK left out without extra fields
    d.SetExtraFields(true);
    EXPECT_EQ(d.m_fields.GetCellText(3, 4), QStringLiteral("PRTMARK"));
    EXPECT_EQ(d.m_nTotal, 8);
    EXPECT_EQ(d.m_records.GetCellText(1, 2), QStringLiteral("Имя 2 名"));
    EXPECT_EQ(d.m_records.GetCellText(2, 2), QStringLiteral("Image"));
    EXPECT_EQ(Selected(d.m_records).size(), 8u);
    EXPECT_EQ(d.m_strImageFolder, QStringLiteral("Cards_Image"));
    // Each ".." and each separator becomes one underscore: "../../etc" has two of both, which
    // gives four underscores before "etc".
    EXPECT_EQ(CExpRecordsDlg::PlainName(QStringLiteral("../../etc")), QStringLiteral("____etc"));
    EXPECT_EQ(CExpRecordsDlg::PlainName(QStringLiteral("a\\b")), QStringLiteral("a_b"));
}

// A picture stored as PNG (with transparency) is exported as JPEG data, as
// its ".jpg" name says; JPEG bytes are copied as they are.
TEST(ExportRecords, PicturesAreJpegFiles) {
    ExportFixture fx;
    QImage png(24, 16, QImage::Format_ARGB32);
    // The transparent pixels are black underneath. If the alpha were merely dropped, the right
    // half would turn black, and the green check below would fail.
    png.fill(qRgba(0, 0, 0, 0));
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 16; ++y) png.setPixel(x, y, qRgb(200, 0, 0));
    const std::string source = fx.dir.File("photo.png");
    ASSERT_TRUE(png.save(QString::fromStdString(source), "PNG"));
    // readfile is a function of the sqlite3 command-line shell, not of SQL itself. Key 10 is the
    // record at position 1, the one chosen below.
    Sql(fx.db, "UPDATE Cards_tbl SET PHOTO = readfile('" + source + "') WHERE INDEX_ = 10;");
    ScriptedDialogs dialogs;
    CExpRecordsDlg d;
    d.SetTarget(1);
    d.InitGrids();
    d.m_pSelRows = {1};
    ASSERT_EQ(d.ExportToExcel(QString::fromStdString(fx.dir.File("out.xlsx"))), 1);
    const std::string pics = fx.dir.path() + "/Cards_Image/";
    EXPECT_EQ(Tool(QStringLiteral("head"), {QStringLiteral("-c3"), QString::fromStdString(pics + "PHOTO_1_00000001.jpg")}),
              "\xFF\xD8\xFF");
    QImage back;
    ASSERT_TRUE(back.load(QString::fromStdString(pics + "PHOTO_1_00000001.jpg"), "JPG"));
    EXPECT_EQ(back.size(), QSize(24, 16));
    // JPEG is lossy, so the colours are compared with limits, not exact values. Both pixels lie
    // well away from the edge at x = 12, where the halves may blend.
    EXPECT_GT(qRed(back.pixel(3, 8)), 150);    // the red half
    EXPECT_GT(qGreen(back.pixel(20, 8)), 230);  // transparency on white
    // These four bytes are no decodable picture, so they can come out unchanged only by being
    // copied, not by being encoded again.
    EXPECT_EQ(Tool(QStringLiteral("head"), {QStringLiteral("-c4"), QString::fromStdString(pics + "SIGN_1_00000001.jpg")}),
              std::string("\xFF\xD8\xFF\x01", 4));
}

TEST(ExportRecords, WorkbooksReadBack) {
    ExportFixture fx;
    ScriptedDialogs dialogs;
    CExpRecordsDlg d;
    d.SetTarget(1);
    d.InitGrids();
    // Positions 3 and 8: the second exported record is at position 7.
    d.m_pSelRows = {3, 8};
    const std::string xlsx = fx.dir.File("out.xlsx");
    ASSERT_EQ(d.ExportToExcel(QString::fromStdString(xlsx)), 1);
    EXPECT_EQ(d.m_progress.GetPos(), 100);
    const std::string pics = fx.dir.path() + "/Cards_Image/";
    // The picture cells hold full file paths. In a file name the first number is the record's
    // position and the second counts the exported records, so position 8 gives PHOTO_8_00000002.
    // The empty SIGN_CONFIG is read as None and leaves the bare "|" at the end of each line.
    EXPECT_EQ(Py("import sys,openpyxl\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                 "for r in ws.iter_rows(values_only=True): print('|'.join('' if v is None else v for v in r))\n",
                 xlsx),
              "NAME|PHOTO|SIGN|PHOTO_CONFIG|SIGN_CONFIG\n"
              "Имя 3 名|" + pics + "PHOTO_3_00000001.jpg|" + pics + "SIGN_3_00000001.jpg|1;2|\n"
              "Имя 8 名|" + pics + "PHOTO_8_00000002.jpg|" + pics + "SIGN_8_00000002.jpg|1;2|");
    EXPECT_EQ(Tool(QStringLiteral("head"), {QStringLiteral("-c4"), QString::fromStdString(pics + "SIGN_8_00000002.jpg")}),
              std::string("\xFF\xD8\xFF\x01", 4));

    // .xls of every record, with the extra fields; record 4 has no pictures.
    d.m_pSelRows.clear();
    d.SetExtraFields(true);
    const std::string xls = fx.dir.File("out.xls");
    ASSERT_EQ(d.ExportToExcel(QString::fromStdString(xls)), 1);
    // Nine rows are the heading and eight records. With the heading as row 0, row_values(4) is
    // record 4, whose NULL pictures give empty cells instead of paths.
    EXPECT_EQ(Py("import sys,xlrd\nws=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                 "print(ws.nrows, '|'.join(ws.row_values(0)))\nprint('|'.join(ws.row_values(4)[:4]))\n",
                 xls),
              "9 NAME|PHOTO|SIGN|PRTMARK|PRTINFO|PHOTO_CONFIG|SIGN_CONFIG\nИмя 4 名|||*");
    // ExportToExcel shows no box when it succeeds; the closing message belongs to
    // OnBnClickedExport.
    EXPECT_EQ(dialogs.MessageBoxes().size(), 0u);
}

TEST(ExportRecords, DatabaseCopyHoldsExactlyTheChosen) {
    ExportFixture fx;
    ScriptedDialogs dialogs;
    CExpRecordsDlg d;
    d.SetTarget(0);
    d.InitGrids();
    d.m_pSelRows = {2, 5};
    const std::string copy = fx.dir.File("copy.db");
    ASSERT_EQ(d.ExportToDB(QString::fromStdString(copy)), 1);
    // Positions 2 and 5 carry the keys 20 and 50, which the copy keeps without renumbering.
    EXPECT_EQ(Sql(copy, "SELECT group_concat(INDEX_) FROM Cards_tbl;"), "20,50");
    EXPECT_EQ(Sql(copy, "PRAGMA integrity_check;"), "ok");
    // Free pages could still hold data of the records that were not chosen and would make the file
    // larger, so none may be left.
    EXPECT_EQ(Sql(copy, "PRAGMA freelist_count;"), "0");
    EXPECT_EQ(Sql(fx.db, "SELECT count(*) FROM Cards_tbl;"), "8");
    // Nothing chosen: the whole table.
    d.m_pSelRows.clear();
    // The target already exists from the first export. A count of 8 shows that it was replaced,
    // not added to.
    ASSERT_EQ(d.ExportToDB(QString::fromStdString(copy)), 1);
    EXPECT_EQ(Sql(copy, "SELECT count(*) FROM Cards_tbl;"), "8");
    // The project's own file, also under another spelling, is refused.
    dialogs.AnswerMessageBox(1);
    EXPECT_EQ(d.ExportToDB(QString::fromStdString(fx.dir.path() + "/./Cards.db")), 0);
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(Sql(fx.db, "SELECT count(*) FROM Cards_tbl;"), "8");
}

TEST(ExportRecords, ExportButtonMessages) {
    ExportFixture fx;
    ScriptedDialogs dialogs;
    CExpRecordsDlg d;
    d.SetTarget(1);
    d.InitGrids();
    // Cancel in the file dialog: no closing message.
    dialogs.AnswerMessageBox(1);  // M0065
    // The answers are queued in the order the button asks: first the question, then the file name,
    // and the closing message only after a finished export.
    dialogs.CancelFileDialog();
    EXPECT_EQ(d.OnBnClickedExport(), 0);
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);
    // A completed export: M0066.
    Select(d.m_records, {1, 2});
    dialogs.AnswerMessageBox(1);
    dialogs.AnswerFileDialog({QString::fromStdString(fx.dir.File("a.xlsx"))});
    dialogs.AnswerMessageBox(1);  // M0066
    EXPECT_EQ(d.OnBnClickedExport(), 1);
    // The count runs over the whole test: one box from the cancelled export and two from this one.
    EXPECT_EQ(dialogs.MessageBoxes().size(), 3u);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(fx.dir.File("a.xlsx"))));
    // A failed export shows its failure, not M0066, and keeps the old file:
    // an .xls cannot hold that many rows.
    fx.dir.Write("keep.xls", "old");
    d.m_pSelRows.clear();
    // An .xls sheet has 65536 rows. With no rows chosen the total decides, so raising it is enough
    // to pass the limit without creating the records.
    d.m_nTotal = 70000;
    dialogs.AnswerMessageBox(1);
    EXPECT_EQ(d.ExportToExcel(QString::fromStdString(fx.dir.File("keep.xls"))), 0);
    EXPECT_EQ(dialogs.MessageBoxes().size(), 4u);
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    QFile keep(QString::fromStdString(fx.dir.File("keep.xls")));
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("old"));
}

TEST(ExportRecords, WindowDrivenOffscreen) {
    ExportFixture fx;
    ScriptedDialogs dialogs;
    CExpRecordsDlg d;
    d.SetTarget(1);
    int checks = 0;
    // Has to be set before Create, which calls it once.
    d.m_checkCBDInfo = [&] { ++checks; };
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(d.GetWindowText(), QStringLiteral("Export to Excel"));
    EXPECT_EQ(d.GetDlgItemText(2105), QStringLiteral("Total Records : 8"));
    EXPECT_EQ(d.GetDlgItemText(1764), QStringLiteral("Cards_Image"));
    // Extra Fields rebuilds the field grid.
    d.Item<QCheckBox>(1643)->click();
    EXPECT_EQ(d.m_fields.GetCellText(3, 4), QStringLiteral("PRTMARK"));
    const QByteArray shots = qgetenv("BRELO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        d.widget()->show();
        d.widget()->grab().save(QString::fromUtf8(shots) + QStringLiteral("/export_dialog.png"));
    }
    // A picture folder typed with separators stays inside the project.
    d.Item<QLineEdit>(1764)->setText(QStringLiteral("../out"));
    dialogs.AnswerMessageBox(1);
    dialogs.AnswerFileDialog({QString::fromStdString(fx.dir.File("w.xlsx"))});
    dialogs.AnswerMessageBox(1);
    d.Item<QPushButton>(1546)->click();
    EXPECT_EQ(d.Result(), brelo::IDOK);
    // "../out" becomes "__out", so the folder is created below the project directory instead of
    // beside it.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(fx.dir.path() + "/__out/PHOTO_1_00000001.jpg")));
    EXPECT_EQ(dialogs.MessageBoxes().size(), 2u);
    // The Save As dialog starts in the project's folder.
    ASSERT_EQ(dialogs.FileDialogs().size(), 1u);
    // The suggested file name is the project's name with the extension of the Excel target.
    EXPECT_EQ(dialogs.FileDialogs()[0].initialPath, QString::fromStdString(fx.dir.path() + "/Cards.xlsx"));
}
