#include <gtest/gtest.h>

#include <QDir>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "database/CBreloDB.h"
#include "dataio/ImportExcel.h"
#include "dataio/ImportText.h"
#include "shell/SpreadList.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::ScriptedDialogs;
using brelo::testing::TempDir;

namespace {

std::string RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return "<timeout>";
    return p.readAllStandardOutput().trimmed().toStdString();
}

std::string Sql(const std::string& db, const std::string& sql) {
    return RunTool(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(db), QString::fromStdString(sql)});
}

// A 1x1 24-bit BMP written byte by byte.
std::string TinyBmp() {
    std::string b = std::string("BM") + std::string("\x3a\0\0\0", 4) + std::string(4, '\0') + std::string("\x36\0\0\0", 4) +
                    std::string("\x28\0\0\0", 4) + std::string("\x01\0\0\0", 4) + std::string("\x01\0\0\0", 4) +
                    std::string("\x01\0\x18\0", 4) + std::string(4, '\0') + std::string("\x04\0\0\0", 4) +
                    std::string(16, '\0') + std::string("\x00\x00\xff\x00", 4);
    return b;
}

// A project whose card table has the highest key 41, bound to the design's
// fields NAME, CITY and PHOTO; a workbook of ten data rows beside it.
class ImportFixture {
public:
    explicit ImportFixture(const char* failOn = nullptr) {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        g_BreloDB.m_project_name = QStringLiteral("Cards");
        g_BreloDB.MakeProjectPaths();
        db = g_BreloDB.m_db_path.utf8();
        std::string sql =
            "CREATE TABLE Cards_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, NAME TEXT, CITY TEXT,"
            " PHOTO BLOB, PHOTO_CONFIG TEXT); INSERT INTO Cards_tbl (INDEX_, NAME) VALUES (41, 'old');";
        if (failOn)
            sql += std::string("CREATE TRIGGER fail BEFORE INSERT ON Cards_tbl WHEN NEW.NAME = '") + failOn +
                   "' BEGIN SELECT RAISE(ABORT, 'injected'); END;";
        Sql(db, sql);
        const char* names[] = {"NAME", "CITY", "PHOTO"};
        for (int i = 0; i < 3; ++i) {
            g_BreloDB.m_bindings[static_cast<size_t>(i)].column_name = QString::fromLatin1(names[i]);
            g_BreloDB.m_bindings[static_cast<size_t>(i)].kind = i == 2 ? 11 : 10;
        }
        g_BreloDB.m_binding_len = 3;
        g_BreloDB.SQLite_GetFieldListInTable();
        g_BreloDB.CloseDB();
        dir.Write("pics/p.bmp", TinyBmp());
        workbook = dir.File("book.xlsx");
        const std::string script = dir.Write("make.py",
            "import sys, openpyxl\n"
            "wb = openpyxl.Workbook(); ws = wb.active\n"
            "ws.append(['Name', 'First', 'Mid', 'Last', 'Photo', 'PRTMARK', 'PRTINFO', 'Photo_CONFIG'])\n"
            "for i in range(1, 11):\n"
            "    ws.append(['  n%d  ' % i, 'A%d' % i, '' if i % 2 else 'M', 'C', \"'pics\\\\p.bmp\" if i == 6 else 'pics/none.bmp',"
            " '*', 'L' * 3000 if i == 10 else 'info%d' % i, '1;2;3'])\n"
            "wb.save(sys.argv[1])\n");
        RunTool(QStringLiteral(BRELO_PYTHON3), {QString::fromStdString(script), QString::fromStdString(workbook)});
        g_BreloDB.m_language = 0;
        g_BreloDB.m_msg_maps[0]["D0001"] = QStringLiteral("stopped at row %d, added %d");
        g_BreloDB.m_msg_maps[0]["M0176"] = QStringLiteral("cause: %s");
        g_BreloDB.m_msg_maps[0]["M0069"] = QStringLiteral("to import:");
    }
    ~ImportFixture() {
        g_BreloDB.CloseDB();
        g_BreloDB.m_msg_maps[0].clear();
        g_BreloDB.ResetProject();
    }
    // Binds the rows of the binding grid: NAME, CITY, PHOTO.
    static void Bind(CImportExcelDlg& d, const QString& name, const QString& city, const QString& photo) {
        const QString texts[] = {name, city, photo};
        for (int r = 1; r <= 3; ++r) {
            d.m_binding.SetRow(r);
            d.m_binding.SetCol(3);
            d.m_binding.SetText(texts[r - 1]);
        }
    }
    TempDir dir;
    std::string db;
    std::string workbook;
};

}  // namespace

TEST(ImportExcel, OpensAndBuildsTheGrids) {
    ImportFixture fx;
    ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(2);  // the record view's picture folder question
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.workbook)), 1);
    d.InitGrids();
    EXPECT_EQ(d.m_preview.GetMaxRows(), 10);
    EXPECT_EQ(d.m_preview.GetCellText(1, 0), QStringLiteral("Name"));
    EXPECT_EQ(d.FindExcelColumn(QStringLiteral("Last")), 4);
    EXPECT_EQ(d.FindExcelColumn(QStringLiteral("none")), -1);
    // Rows: the bound columns, PRTMARK, PRTINFO and the picture's settings.
    const QStringList rows = {"NAME", "CITY", "PHOTO", "PRTMARK", "PRTINFO", "PHOTO_CONFIG"};
    ASSERT_EQ(d.m_binding.GetMaxRows(), rows.size());
    for (int r = 1; r <= rows.size(); ++r) EXPECT_EQ(d.m_binding.GetCellText(1, r), rows[r - 1]);
    EXPECT_EQ(d.m_binding.GetCellText(2, 3), QStringLiteral("Image"));
    EXPECT_EQ(d.m_stringColumns, QStringLiteral("Name:String#First:String#Mid:String#Last:String"));
    EXPECT_EQ(d.CheckFieldType(QStringLiteral("Image"), QStringLiteral("Photo")), 1);
    EXPECT_EQ(d.CheckFieldType(QStringLiteral("String"), QStringLiteral("Photo")), 0);
    EXPECT_EQ(d.CheckFieldType(QStringLiteral("String"), QStringLiteral("Gone")), 1);
    // Every data row is selected at start.
    EXPECT_EQ(d.m_preview.GetSelCount(), 10);
    // A damaged workbook is refused with M0099.
    const size_t before = dialogs.MessageBoxes().size();
    dialogs.AnswerMessageBox(1);
    CImportExcelDlg bad;
    EXPECT_EQ(bad.SetInfo(QString::fromStdString(fx.dir.Write("bad.xlsx", "not a zip"))), 0);
    EXPECT_EQ(dialogs.MessageBoxes().size(), before + 1);
}

// Workbooks saved with a password, written here as the office programs
// write them (a compound file holding an encrypted package for .xlsx, a
// workbook stream with a file-password record for .xls): the import says
// that a password protects them, not that they are damaged.
TEST(ImportExcel, PasswordProtectedWorkbooksAreToldAsSuch) {
    ImportFixture fx;
    g_BreloDB.m_msg_maps[0]["M0177"] = QStringLiteral("protected: %s");
    g_BreloDB.m_msg_maps[0]["M0181"] = QStringLiteral("unreadable %s: %s");
    const std::string script = fx.dir.Write("protect.py", R"PY(
import struct, sys, os
def cfb(path, streams):
    # Version 3, 512-byte sectors; every stream at least 4096 bytes so it
    # lies in regular sectors. Sector 0 the allocation table, 1 the directory.
    data, fat, starts, sector = b'', [0xFFFFFFFD, 0xFFFFFFFE], [], 2
    for name, body in streams:
        n = (len(body) + 511) // 512
        starts.append(sector)
        fat += [sector + k + 1 for k in range(n - 1)] + [0xFFFFFFFE]
        data += body + b'\0' * (n * 512 - len(body))
        sector += n
    fat += [0xFFFFFFFF] * (128 - len(fat))
    def entry(name, kind, start, size, right=0xFFFFFFFF, child=0xFFFFFFFF):
        raw = name.encode('utf-16-le') + b'\0\0'
        return (raw.ljust(64, b'\0') + struct.pack('<HBB3I', len(raw), kind, 1, 0xFFFFFFFF, right, child) +
                b'\0' * 36 + struct.pack('<3I', start, size, 0))
    d = entry('Root Entry', 5, 0xFFFFFFFE, 0, child=1)
    for i, (name, body) in enumerate(streams):
        d += entry(name, 2, starts[i], len(body), right=i + 2 if i + 1 < len(streams) else 0xFFFFFFFF)
    d = d.ljust(512, b'\0')
    header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16 + struct.pack('<5H', 0x3E, 3, 0xFFFE, 9, 6) + b'\0' * 6 +
              struct.pack('<9I', 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0) + struct.pack('<I', 0) +
              struct.pack('<I', 0xFFFFFFFF) * 108)
    with open(path, 'wb') as f:
        f.write(header + struct.pack('<128I', *fat) + d + data)
def record(kind, body):
    return struct.pack('<HH', kind, len(body)) + body
out = sys.argv[1]
cfb(out + '/protected.xlsx', [('EncryptionInfo', os.urandom(4096)), ('EncryptedPackage', os.urandom(8192))])
book = record(0x0809, struct.pack('<HHHHII', 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 0x0600))
book += record(0x002F, struct.pack('<HHH', 1, 1, 1) + os.urandom(48))
while len(book) < 4096:
    book += record(0x00E1, os.urandom(200))
book += record(0x000A, b'')
cfb(out + '/protected.xls', [('Workbook', book)])
)PY");
    ASSERT_EQ(RunTool(QStringLiteral(BRELO_PYTHON3), {QString::fromStdString(script), QString::fromStdString(fx.dir.path())}),
              "");
    for (const char* name : {"protected.xlsx", "protected.xls"}) {
        SCOPED_TRACE(name);
        ScriptedDialogs dialogs;
        dialogs.AllowUnexpected(true);
        CImportExcelDlg d;
        const QString path = QString::fromStdString(fx.dir.File(name));
        EXPECT_EQ(d.SetInfo(path), 0);
        ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
        EXPECT_EQ(QString::fromStdU16String(dialogs.MessageBoxes()[0].text), "protected: " + QDir::toNativeSeparators(path));
    }
    // A file that is no workbook is refused with what it is.
    {
        ScriptedDialogs dialogs;
        dialogs.AllowUnexpected(true);
        CImportExcelDlg d;
        const QString path = QString::fromStdString(fx.dir.Write("plain.xlsx", "PK not a package"));
        EXPECT_EQ(d.SetInfo(path), 0);
        ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
        EXPECT_EQ(
            QString::fromStdU16String(dialogs.MessageBoxes()[0].text),
            "unreadable " + QDir::toNativeSeparators(path) + ": the file is not an .xlsx package (Not a zip archive)");
    }
}

// Sheets whose extent is huge and whose content is small open with the
// grid's settings as properties of ranges (how fast is the benchmark's
// business): a workbook whose only value is in its last cell, and a text
// file of 60,000 columns. A workbook larger than the reader takes is
// refused with its size and the limit.
TEST(ImportExcel, HugeSheetsOpenAndTooLargeOnesAreRefused) {
    ImportFixture fx;
    g_BreloDB.m_msg_maps[0]["M0178"] = QStringLiteral("too large: %s, %s, at most %s");
    const std::string script = fx.dir.Write("huge.py", R"PY(
import sys, zipfile, openpyxl
out = sys.argv[1]
wb = openpyxl.Workbook(); wb.active['XFD1048576'] = 'last'; wb.save(out + '/last.xlsx')
with open(out + '/wide.csv', 'w') as f:
    f.write(','.join('C%d' % c for c in range(60000)) + '\n')
    f.write(','.join('v%d' % c for c in range(60000)) + '\n')
# A sheet part of 600 MB (spaces, which the package compresses to little).
wb = openpyxl.Workbook(); wb.active['A1'] = 'x'; wb.save(out + '/plain.xlsx')
src = zipfile.ZipFile(out + '/plain.xlsx')
with zipfile.ZipFile(out + '/big.xlsx', 'w', zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename != 'xl/worksheets/sheet1.xml':
            dst.writestr(item, data)
            continue
        with dst.open(item.filename, 'w', force_zip64=True) as part:
            head, tail = data.split(b'<sheetData>')
            part.write(head + b'<sheetData>')
            block = b' ' * (1 << 20)
            for _ in range(600):
                part.write(block)
            part.write(tail)
)PY");
    ASSERT_EQ(RunTool(QStringLiteral(BRELO_PYTHON3), {QString::fromStdString(script), QString::fromStdString(fx.dir.path())}),
              "");
    {
        ScriptedDialogs dialogs;
        CImportExcelDlg d;
        ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.dir.File("last.xlsx"))), 1);
        d.InitGrids();
        ASSERT_EQ(d.m_preview.GetMaxCols(), 16384);
        ASSERT_EQ(d.m_preview.GetMaxRows(), 1048575);
        EXPECT_EQ(d.m_preview.TSpread::GetText(16384, 1048575), QStringLiteral("last"));
        // Locked everywhere, the header and the far corner alike.
        for (auto [c, r] : {std::pair{1, 1}, std::pair{16384, 1048575}, std::pair{8000, 500000}, std::pair{1, 0}})
            EXPECT_TRUE(d.m_preview.GetLock(c, r)) << c << "," << r;
        EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    }
    {
        ScriptedDialogs dialogs;
        CImportTextDlg d;
        d.SetFilePath(QString::fromStdString(fx.dir.File("wide.csv")));
        ASSERT_TRUE(d.LoadText());
        d.InitGrids();
        EXPECT_EQ(d.m_preview.GetMaxCols(), 60000);
        ASSERT_EQ(d.m_record.GetMaxRows(), 180000);
        // The last column's title and value, and the rows' heights.
        EXPECT_EQ(d.m_record.TSpread::GetText(1, 179998), QStringLiteral("C59999"));
        EXPECT_EQ(d.m_record.TSpread::GetText(1, 179999), QStringLiteral("v59999"));
        EXPECT_EQ(d.m_record.GetRowHeight(179999), 15.0);
        EXPECT_EQ(d.m_record.GetRowHeight(180000), d.m_record.GetRowHeight(3));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.AllowUnexpected(true);
        CImportExcelDlg d;
        const QString path = QString::fromStdString(fx.dir.File("big.xlsx"));
        EXPECT_EQ(d.SetInfo(path), 0);
        ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
        const QString text = QString::fromStdU16String(dialogs.MessageBoxes()[0].text);
        EXPECT_TRUE(text.startsWith("too large: " + QDir::toNativeSeparators(path) + ", 600.0 MB, at most 512.0 MB"))
            << text.toStdString();
    }
}

TEST(ImportExcel, RowImportCases) {
    ImportFixture fx;
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);  // the one-time picture folder question: Cancel
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.workbook)), 1);
    d.InitGrids();
    ImportFixture::Bind(d, QStringLiteral("Name"), QStringLiteral("=CON(First, Mid,Last)"), QStringLiteral("Photo"));
    // Rows 5 to 9 of the preview.
    d.m_selRows = {5, 6, 7, 8, 9};
    ASSERT_EQ(d.ImportFromExcel(), 1);
    EXPECT_EQ(d.m_progress.GetPos(), 100);
    EXPECT_EQ(FieldsChangedFlag, 1);
    // Keys continue after 41; names trimmed; the concatenation keeps the
    // blank of an empty middle cell; PRTMARK never comes from the sheet,
    // PRTINFO does; picture settings stay empty; the apostrophe picture
    // (a Windows path) is stored, a missing one is not.
    EXPECT_EQ(Sql(fx.db, "SELECT INDEX_, NAME, CITY, quote(PRTMARK), PRTINFO, length(PHOTO), quote(PHOTO_CONFIG) FROM "
                         "Cards_tbl WHERE INDEX_ > 41 ORDER BY INDEX_;"),
              "42|n5|A5  C|''|info5|0|''\n"
              "43|n6|A6 M C|''|info6|58|''\n"
              "44|n7|A7  C|''|info7|0|''\n"
              "45|n8|A8 M C|''|info8|0|''\n"
              "46|n9|A9  C|''|info9|0|''");
    EXPECT_EQ(Sql(fx.db, "PRAGMA integrity_check;"), "ok");

    // A binding whose title vanished leaves the field empty; a type that
    // does not fit stops before anything is written.
    ImportFixture::Bind(d, QStringLiteral("Gone"), QString(), QString());
    d.m_selRows = {1};
    ASSERT_EQ(d.ImportFromExcel(), 1);
    EXPECT_EQ(Sql(fx.db, "SELECT INDEX_, quote(NAME), quote(CITY) FROM Cards_tbl WHERE INDEX_ = 47;"), "47|''|''");
    ImportFixture::Bind(d, QStringLiteral("Photo"), QString(), QString());
    const size_t boxes = dialogs.MessageBoxes().size();
    EXPECT_EQ(d.ImportFromExcel(), 0);
    EXPECT_EQ(dialogs.MessageBoxes().size(), boxes + 1);  // M0008
    EXPECT_EQ(Sql(fx.db, "SELECT count(*) FROM Cards_tbl;"), "7");
}

TEST(ImportExcel, EmptyTableStartsAtOne) {
    ImportFixture fx;
    Sql(fx.db, "DELETE FROM Cards_tbl;");
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.workbook)), 1);
    d.InitGrids();
    ImportFixture::Bind(d, QStringLiteral("Name"), QString(), QString());
    ASSERT_EQ(d.ImportFromExcel(), 1);
    EXPECT_EQ(Sql(fx.db, "SELECT min(INDEX_), max(INDEX_), count(*) FROM Cards_tbl;"), "1|10|10");
    // Long texts arrive whole.
    EXPECT_EQ(Sql(fx.db, "SELECT length(PRTINFO) FROM Cards_tbl WHERE INDEX_ = 10;"), "3000");
}

// A failure at row k keeps the k - 1 rows before it, says where it stopped
// and how many records were added, and leaves the rest selected.
TEST(ImportExcel, FailureKeepsTheRowsBefore) {
    ImportFixture fx("n4");
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.workbook)), 1);
    d.InitGrids();
    ImportFixture::Bind(d, QStringLiteral("Name"), QString(), QString());
    EXPECT_EQ(d.ImportFromExcel(), 0);
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(NAME) FROM (SELECT NAME FROM Cards_tbl WHERE INDEX_ > 41 ORDER BY INDEX_);"),
              "n1,n2,n3");
    bool told = false;
    for (const auto& b : dialogs.MessageBoxes())
        told = told || b.text == u"stopped at row 4, added 3\r\ncause: injected";
    EXPECT_TRUE(told);
    // The failed write is told once, by the box that says where it stopped;
    // the count before the import is an information.
    std::vector<std::u16string> errors;
    for (const auto& b : dialogs.MessageBoxes()) {
        if (b.caption == u"ERROR") errors.push_back(b.text);
        if (b.text.find(u"to import:") != std::u16string::npos) { EXPECT_EQ(b.caption, u"INFO"); }
    }
    EXPECT_EQ(errors, std::vector<std::u16string>{u"stopped at row 4, added 3\r\ncause: injected"});
    std::vector<int> selected;
    for (int r = d.m_preview.GetNextSelRow(0); r > 0; r = d.m_preview.GetNextSelRow(r)) selected.push_back(r);
    EXPECT_EQ(selected, (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
}

TEST(ImportExcel, PicturePathResolution) {
    ImportFixture fx;
    ScriptedDialogs dialogs;
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.workbook)), 1);
    const QString pic = QString::fromStdString(fx.dir.path() + "/pics/p.bmp");
    struct Case {
        const char* value;
        QString path;
    } cases[] = {
        {"pics\\p.bmp", pic},           // beside the project file, Windows separators
        {"..\\pics\\p.bmp", pic},       // "..\" removed for the project folder
        {".\\pics\\p.bmp", pic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(d.ResolvePicturePath(QString::fromLatin1(c.value))).canonicalFilePath(), c.path) << c.value;
    EXPECT_EQ(d.ResolvePicturePath(pic), pic);
    // Found nowhere: the folder question once; the chosen folder then holds.
    dialogs.AnswerMessageBox(1);
    d.m_browseImageFolder = [&] { return QString::fromStdString(fx.dir.path() + "/pics"); };
    EXPECT_EQ(d.ResolvePicturePath(QStringLiteral("p.bmp")), pic);
    EXPECT_EQ(d.ResolvePicturePath(QStringLiteral("q.bmp")), QString::fromStdString(fx.dir.path() + "/pics/q.bmp"));
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);
}

TEST(ImportExcel, FormatListRewritesThePreview) {
    ImportFixture fx;
    TempDir d2;
    const std::string book = d2.File("dates.xlsx");
    const std::string script = d2.Write("m.py",
        "import sys, openpyxl, datetime\n"
        "wb = openpyxl.Workbook(); ws = wb.active\n"
        "ws.append(['When', 'Text'])\n"
        "ws.append([datetime.datetime(2012, 3, 14, 13, 30), '2012/3/14'])\n"
        "ws['A2'].number_format = 'yyyy-mm-dd'\n"
        "wb.save(sys.argv[1])\n");
    RunTool(QStringLiteral(BRELO_PYTHON3), {QString::fromStdString(script), QString::fromStdString(book)});
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(book)), 1);
    d.InitGrids();
    EXPECT_EQ(d.m_preview.GetCellText(1, 1), QStringLiteral("2012-03-14"));
    d.SetFormatList(2, QStringLiteral("When:30109|Text:40113"));
    EXPECT_EQ(d.m_preview.GetCellText(1, 1), QStringLiteral("3-14-12 1:30 PM"));
    EXPECT_EQ(d.m_preview.GetCellText(2, 1), QStringLiteral("14-3-2012"));
    // General restores the value as read: the day count.
    d.SetFormatList(1, QStringLiteral("When:0"));
    EXPECT_EQ(d.m_preview.GetCellText(1, 1), QStringLiteral("40982.5625"));
}

TEST(ImportExcel, BindingGridHandlers) {
    ImportFixture fx;
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.workbook)), 1);
    d.InitGrids();
    auto choose = [&](int row, const QString& title) {
        d.m_binding.SetRow(row);
        d.m_binding.SetCol(5);
        d.m_binding.SetText(title);
        d.OnBindingComboChanged(5, row);
    };
    choose(1, QStringLiteral("Name"));
    EXPECT_EQ(d.m_binding.GetCellText(3, 1), QStringLiteral("Name"));
    const size_t boxes = dialogs.MessageBoxes().size();
    choose(3, QStringLiteral("First"));  // text for a picture field
    EXPECT_EQ(d.m_binding.GetCellText(3, 3), QString());
    EXPECT_EQ(dialogs.MessageBoxes().size(), boxes + 1);
    choose(1, QStringLiteral(" "));
    EXPECT_EQ(d.m_binding.GetCellText(3, 1), QString());
    // Concatenation results go to String rows only.
    d.m_binding.SetRow(2);
    d.ApplyConcatResult(QStringLiteral("=CON(First,Last)"));
    EXPECT_EQ(d.m_binding.GetCellText(3, 2), QStringLiteral("=CON(First,Last)"));
    d.m_binding.SetRow(3);
    d.ApplyConcatResult(QStringLiteral("=CON(First,Last)"));
    EXPECT_EQ(d.m_binding.GetCellText(3, 3), QString());
    // Save, clear, load again.
    d.OnBindingSave();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(fx.dir.path() + "/Cards.Excel.bnd")));
    d.m_binding.SetRow(2), d.m_binding.SetCol(3), d.m_binding.SetText(QString());
    d.OnBindingLoad();
    EXPECT_EQ(d.m_binding.GetCellText(3, 2), QStringLiteral("=CON(First,Last)"));
    // Two swaps restore the sheet's own titles; each swap empties the bindings.
    d.OnBnClickedChkTempTitle();
    EXPECT_EQ(d.m_preview.GetCellText(1, 0), QStringLiteral("TEMP_0"));
    EXPECT_EQ(d.m_binding.GetCellText(3, 2), QString());
    d.OnBnClickedChkTempTitle();
    EXPECT_EQ(d.m_preview.GetCellText(1, 0), QStringLiteral("Name"));
}

TEST(ImportExcel, ImportButton) {
    ImportFixture fx;
    ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(2);  // the record view's picture folder question
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(fx.workbook)), 1);
    d.InitGrids();
    // Nothing bound: M0010.
    dialogs.AnswerMessageBox(1);
    EXPECT_FALSE(d.OnBnClickedBtnImport());
    ImportFixture::Bind(d, QStringLiteral("Name"), QString(), QString());
    // Rows 2 and 3 chosen; the question is cancelled, then confirmed.
    d.m_preview.SelModeSendMessage(1, 0, 0, 0);
    d.m_preview.SelModeSendMessage(6, 1, 2, 3);
    dialogs.AnswerMessageBox(2);
    EXPECT_FALSE(d.OnBnClickedBtnImport());
    EXPECT_EQ(Sql(fx.db, "SELECT count(*) FROM Cards_tbl;"), "1");
    dialogs.AnswerMessageBox(1, u" 2");  // the question names the two rows
    dialogs.AnswerMessageBox(1);          // M0009
    int checks = 0;
    d.m_checkCBDInfo = [&] { ++checks; };
    EXPECT_TRUE(d.OnBnClickedBtnImport());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(NAME) FROM Cards_tbl WHERE INDEX_ > 41;"), "n2,n3");
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// An .xls of another program (written by xlwt): its date, time and amount
// columns converted through the Format dialog, driven as a user does (F2
// opens a cell's choice, Space ticks Use, Set), give the values the
// workbook holds, as read back independently by xlrd.
TEST(ImportExcel, XlsDatesTimesAndAmountsThroughTheFormatDialog) {
    ImportFixture fx;
    TempDir d2;
    const std::string book = d2.File("staff.xls");
    const std::string script = d2.Write("m.py",
        "import sys, datetime, xlwt, xlrd\n"
        "wb = xlwt.Workbook(); ws = wb.add_sheet('Staff')\n"
        "date = xlwt.easyxf(num_format_str='DD/MM/YYYY'); time = xlwt.easyxf(num_format_str='hh:mm:ss')\n"
        "money = xlwt.easyxf(num_format_str='#,##0.00')\n"
        "for c, t in enumerate(['Name', 'Born', 'Start', 'Amount']): ws.write(0, c, t)\n"
        "rows = [('Ann', datetime.date(1989, 1, 19), datetime.time(13, 30, 55), 63.28),\n"
        "        ('Bob', datetime.date(2001, 12, 31), datetime.time(8, 5, 0), 1234.5),\n"
        "        ('Cy', datetime.date(1900, 3, 1), datetime.time(23, 59, 59), 0.1)]\n"
        "for r, (n, d, t, a) in enumerate(rows, 1):\n"
        "    ws.write(r, 0, n); ws.write(r, 1, d, date); ws.write(r, 2, t, time); ws.write(r, 3, a, money)\n"
        "wb.save(sys.argv[1])\n"
        "rb = xlrd.open_workbook(sys.argv[1]); sh = rb.sheet_by_index(0)\n"
        "for r in range(1, sh.nrows):\n"
        "    y, mo, d, _, _, _ = xlrd.xldate_as_tuple(sh.cell_value(r, 1), rb.datemode)\n"
        "    _, _, _, h, mi, s = xlrd.xldate_as_tuple(sh.cell_value(r, 2), rb.datemode)\n"
        "    print('%d-%d-%d|%d:%02d:%02d|%s' % (mo, d, y, h, mi, s, repr(sh.cell_value(r, 3))))\n");
    const QStringList expected = QString::fromStdString(
        RunTool(QStringLiteral(BRELO_PYTHON3), {QString::fromStdString(script), QString::fromStdString(book)}))
                                     .split(u'\n');
    ASSERT_EQ(expected.size(), 3) << expected.join(u'/').toStdString();
    CImportExcelDlg d;
    ASSERT_EQ(d.SetInfo(QString::fromStdString(book)), 1);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.m_preview.GetCellText(4, 1), QStringLiteral("63.280000"));  // as read, before the format step

    // The Format dialog: Born a date "3-14-2012", Start a time "13:30:55",
    // Amount General.
    bool driven = false;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        auto* grid = dlg ? dlg->findChild<SpreadList*>() : nullptr;
        if (!grid) return;
        auto choose = [&](int col, int row, const QString& item) {
            grid->setFocus();
            grid->SetActiveCell(col, row);
            QTest::keyClick(grid, Qt::Key_F2);
            QComboBox* box = nullptr;  // the editor just opened (an earlier one may wait to be deleted)
            for (QComboBox* b : grid->viewport()->findChildren<QComboBox*>())
                if (b->findText(item) >= 0) box = b;
            if (!box) return false;
            const int i = box->findText(item);
            box->setCurrentIndex(i);
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();  // the grid takes the choice once the key is handled
            return grid->GetCellText(col, row) == item;
        };
        auto use = [&](int row) {
            grid->SetActiveCell(4, row);
            QTest::keyClick(grid, Qt::Key_Space);
            return grid->GetCellText(4, row) == u"1";
        };
        // Rows: Name, Born, Start, Amount.
        driven = choose(2, 2, QStringLiteral("Date")) && choose(3, 2, QStringLiteral("3-14-2012")) &&
                 choose(2, 3, QStringLiteral("Time")) && choose(3, 3, QStringLiteral("13:30:55")) && use(2) &&
                 use(3) && use(4);
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == (driven ? u"Set" : u"Cancel")) b->click();
    });
    d.OnBnClickedBtnFormat();
    ASSERT_TRUE(driven);
    for (int r = 1; r <= 3; ++r) {
        const QStringList want = expected[r - 1].split(u'|');
        EXPECT_EQ(d.m_preview.GetCellText(2, r), want[0]) << r;
        EXPECT_EQ(d.m_preview.GetCellText(3, r), want[1]) << r;
        EXPECT_EQ(d.m_preview.GetCellText(4, r), want[2]) << r;
    }
}
