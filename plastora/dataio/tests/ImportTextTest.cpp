#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "database/CBreloDB.h"
#include "dataio/ImportText.h"
#include "framework/Messages.h"
#include "framework/SpreadGrid.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::ScriptedDialogs;
using brelo::testing::TempDir;

namespace {

std::string Sql(const std::string& db, const std::string& sql) {
    QProcess p;
    p.start(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(db), QString::fromStdString(sql)});
    if (!p.waitForFinished(60000)) return "<timeout>";
    return p.readAllStandardOutput().trimmed().toStdString();
}

void Shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("BRELO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w) return;
    w->show();
    w->grab().save(QString::fromUtf8(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// A project in <dir>/proj with the card fields NAME, CITY and PHOTO.
class TextFixture {
public:
    TextFixture() {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/proj/");
        g_BreloDB.m_project_name = QStringLiteral("Cards");
        dir.Write("proj/keep", "");
        g_BreloDB.MakeProjectPaths();
        db = g_BreloDB.m_db_path.utf8();
        Sql(db, "CREATE TABLE Cards_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, NAME TEXT, CITY TEXT,"
                " PHOTO BLOB, PHOTO_CONFIG TEXT);");
        const char* names[] = {"NAME", "CITY", "PHOTO"};
        for (int i = 0; i < 3; ++i) {
            g_BreloDB.m_bindings[static_cast<size_t>(i)].column_name = QString::fromLatin1(names[i]);
            g_BreloDB.m_bindings[static_cast<size_t>(i)].kind = i == 2 ? 11 : 10;
        }
        g_BreloDB.m_binding_len = 3;
        g_BreloDB.SQLite_GetFieldListInTable();
        g_BreloDB.CloseDB();
        g_BreloDB.m_language = 0;
        for (const char* k : {"M0007", "M0008", "M0009", "M0010", "M0069", "M0128"})
            g_BreloDB.m_msg_maps[0][k] = QString::fromLatin1(k);
    }
    ~TextFixture() {
        g_BreloDB.CloseDB();
        g_BreloDB.m_msg_maps[0].clear();
        g_BreloDB.ResetProject();
    }
    // Binds NAME and CITY to the columns Name and City, then imports every
    // row with the Import button, confirming `confirm`.
    void ImportNameAndCity(CImportTextDlg& d, ScriptedDialogs& dialogs, const std::u16string& confirm) {
        Bind(d, QStringLiteral("Name"), QStringLiteral("City"), QString());
        dialogs.AnswerMessageBox(1, confirm);
        dialogs.AnswerMessageBox(1, u"M0009");
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1554, brelo::BN_CLICKED));
        EXPECT_EQ(d.Result(), brelo::IDOK);
    }
    void Bind(CImportTextDlg& d, const QString& name, const QString& city, const QString& photo) {
        const QString texts[] = {name, city, photo};
        for (int r = 1; r <= 3; ++r) d.m_binding.SetRow(r), d.m_binding.SetCol(3), d.m_binding.SetText(texts[r - 1]);
    }
    TempDir dir;
    std::string db;
};

QString Joined(const TextTable& t) {
    QStringList lines;
    for (int i = 0; i < t.LineCount(); ++i) lines << t.Line(i).join(u'|');
    return lines.join(u'/');
}

struct SplitCase {
    const char* name;
    std::string bytes;
    int columns;
    const char* cells;  // records joined by "/", their fields by "|"
};

template <std::size_t N>
void ExpectSplits(const TempDir& dir, const SplitCase (&cases)[N]) {
    for (const SplitCase& c : cases) {
        TextTable t;
        ASSERT_TRUE(ReadTextTable(QString::fromStdString(dir.Write("t.csv", c.bytes)), true, t)) << c.name;
        EXPECT_EQ(t.headerCount, c.columns) << c.name;
        EXPECT_EQ(Joined(t), QString::fromUtf8(c.cells)) << c.name;
    }
}

}  // namespace

TEST(TextTable, SplitsLikeTheImport) {
    TempDir dir;
    const SplitCase cases[] = {
        {"third title empty", "A,B,,C\n1,2,3,4\n", 2, "A|B/1|2"},
        {"trailing comma", "A,B,\n1,2,3\n", 3, "A|B|/1|2|3"},
        {"fewer fields, empty middle", "A,B,C\n1\n1,,3\n", 3, "A|B|C/1||/1||3"},
        {"header only", "A,B\n", 2, "A|B"},
        {"last line without break", "A,B\n1,2\n3,4", 2, "A|B/1|2/3|4"},
        {"CRLF and blanks trimmed", "A , B\r\n 1 , 2 \r\n", 2, "A|B/1|2"},
        {"byte-order mark", "\xEF\xBB\xBFName,B\n1,2\n", 2, "Name|B/1|2"},
        {"not UTF-8: system code page", "A,B\ncaf\xE9,2\n", 2, "A|B/caf\u00e9|2"},
        {"empty file", "", 0, ""},
    };
    ExpectSplits(dir, cases);
    // A line of 5,000 characters is one record.
    TextTable t;
    ASSERT_TRUE(ReadTextTable(QString::fromStdString(dir.Write("long.csv", "A,B\n" + std::string(5000, 'x') + ",2\n")), true, t));
    ASSERT_EQ(t.LineCount(), 2);
    EXPECT_EQ(t.Cell(1, 0).size(), 5000);
    EXPECT_EQ(t.Cell(1, 1), QStringLiteral("2"));
    EXPECT_FALSE(ReadTextTable(QString::fromStdString(dir.path() + "/missing.csv"), true, t));
}

// Fields in double quotes as spreadsheet programs write them: commas,
// doubled quotes and line breaks inside belong to the field.
TEST(TextTable, QuotedFields) {
    TempDir dir;
    const SplitCase cases[] = {
        {"comma inside", "Name,Dept,City\nAnn,\"Finance, Legal\",Oslo\n", 3, "Name|Dept|City/Ann|Finance, Legal|Oslo"},
        {"doubled quotes", "A,B\n\"Human \"\"People\"\" Resources\",2\n", 2, "A|B/Human \"People\" Resources|2"},
        {"line feed inside", "A,B\n\"line1\nline2\",2\n3,4\n", 2, "A|B/line1\nline2|2/3|4"},
        {"CRLF inside and after", "A,B\r\n1,\"x\r\ny\"\r\n5,6\r\n", 2, "A|B/1|x\r\ny/5|6"},
        {"quoted titles", "\"Last, First\",\"B\"\nx,y\n", 2, "Last, First|B/x|y"},
        {"empty quoted field", "A,B,C\n\"\",\"\",3\n", 3, "A|B|C/||3"},
        {"blanks inside kept, outside dropped", "A,B\n  \" x \" ,y\n", 2, "A|B/ x |y"},
        {"text after the closing quote", "A,B\n\"ab\"c,d\n", 2, "A|B/abc|d"},
        {"quote inside an unquoted field", "A,B\n5\" disk,2\"\n", 2, "A|B/5\" disk|2\""},
        {"quote never closed: ordinary text", "A,B\n\"x,y\n1,2\n", 2, "A|B/\"x|y/1|2"},
        {"extra quoted field with a break dropped", "A\n1,\"p\nq\"\n2\n", 1, "A/1/2"},
        {"non-Latin text", "A,B\n\"\u674e, \"\"\u0418\u0432\u0430\u043d\"\"\",\u00e9\n", 2,
         "A|B/\u674e, \"\u0418\u0432\u0430\u043d\"|\u00e9"},
    };
    ExpectSplits(dir, cases);
}

// A quoted CSV through the window into the card table: every value in its
// own column, quotes and line breaks as written.
TEST(ImportTextWindow, QuotedFieldsKeepTheirColumns) {
    TextFixture fx;
    const std::string csv = fx.dir.Write("q.csv",
        "Name,Dept,City\r\n"
        "Ann,\"Finance, Legal\",Oslo\r\n"
        "\"Bob \"\"B\"\"\",\"Human \"\"People\"\" Resources\",Rome\r\n"
        "Cy,\"Note\nsecond line\",Paris\r\n");
    ScriptedDialogs dialogs;
    CImportTextDlg d;
    d.SetFilePath(QString::fromStdString(csv));
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.m_preview.GetMaxRows(), 3);
    fx.Bind(d, QStringLiteral("=CON(Name,Dept)"), QStringLiteral("City"), QString());
    dialogs.AnswerMessageBox(1, u"M0069 3");
    dialogs.AnswerMessageBox(1, u"M0009");
    EXPECT_TRUE(d.OnBnClickedBtnImport());
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(INDEX_ || '|' || NAME || '|' || CITY, '/') FROM Cards_tbl;"),
              "0|Ann Finance, Legal|Oslo/1|Bob \"B\" Human \"People\" Resources|Rome/2|Cy Note\nsecond line|Paris");
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// The window on a read-only file: records numbered from 0 in an empty
// table, empty rows skipped, a concatenation, PRTINFO carried and PRTMARK
// not, and a picture found beside the text file's parent folder.
TEST(ImportTextWindow, ImportsIntoAnEmptyTable) {
    TextFixture fx;
    fx.dir.Write("data/img/a.bmp", std::string("BM") + std::string(60, '\0'));
    const std::string csv = fx.dir.Write("data/in/people.csv",
        "First,Last,City,Photo,PRTINFO,PRTMARK\n"
        "Ann,Lee,Oslo,..\\img\\a.bmp,info1,*\n"
        ",,,,,\n"
        "Bob,,Rome,,info2,*\n");
    QFile::setPermissions(QString::fromStdString(csv), QFile::ReadOwner | QFile::ReadGroup);
    ScriptedDialogs dialogs;
    CImportTextDlg d;
    d.SetFilePath(QString::fromStdString(csv));
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.m_preview.GetMaxRows(), 3);
    EXPECT_EQ(d.m_stringColumns, QStringLiteral("First:String#Last:String#City:String"));
    // Candidate B: the text file's folder climbed once.
    EXPECT_EQ(QFileInfo(d.ResolvePicturePath(QStringLiteral("..\\img\\a.bmp"))).canonicalFilePath(),
              QString::fromStdString(fx.dir.path() + "/data/img/a.bmp"));
    EXPECT_EQ(d.CheckFieldType(QStringLiteral("String"), QStringLiteral("Photo")), 0);
    fx.Bind(d, QStringLiteral("=CON(First,Last)"), QStringLiteral("City"), QStringLiteral("Photo"));
    Shot(d.widget(), "import_text_dialog");
    dialogs.AnswerMessageBox(1, u"M0069 3");
    dialogs.AnswerMessageBox(1, u"M0009");
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1554, brelo::BN_CLICKED));
    EXPECT_EQ(d.Result(), brelo::IDOK);
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(INDEX_ || ':' || NAME || ':' || CITY || ':' || ifnull(length(PHOTO), '-') || ':' ||"
                         " PRTINFO || ':' || quote(PRTMARK), ' ') FROM Cards_tbl;"),
              "0:Ann Lee:Oslo:62:info1:'' 1:Bob:Rome:0:info2:''");
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Text with each byte-order mark, the bytes written here by hand: the mark
// says what the file is whatever the UTF-8 setting, through the window's
// preview into the card table.
namespace {
std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}
}  // namespace

TEST(ImportTextWindow, ByteOrderMarksSayWhatTheFileIs) {
    const std::u16string text = u"Name,City\r\nJos\u00e9,K\u00f8benhavn\r\n\u674e\u5a1c,\u20ac\u00df\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"UTF-16LE", Utf16Bytes(text, false), true},
        {"UTF-16BE", Utf16Bytes(text, true), true},
        {"UTF-16LE, code page set", Utf16Bytes(text, false), false},
        {"UTF-8 mark, code page set",
         "\xEF\xBB\xBFName,City\r\nJos\xC3\xA9,K\xC3\xB8" "benhavn\r\n\xE6\x9D\x8E\xE5\xA8\x9C,\xE2\x82\xAC\xC3\x9F\r\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture fx;
        const std::string csv = fx.dir.Write("in.csv", c.bytes);
        TextTable t;
        ASSERT_TRUE(ReadTextTable(QString::fromStdString(csv), c.utf8, t));
        EXPECT_EQ(Joined(t), QString::fromUtf8("Name|City/Jos\u00e9|K\u00f8benhavn/\u674e\u5a1c|\u20ac\u00df"));
        if (!c.utf8) continue;
        ScriptedDialogs dialogs;
        CImportTextDlg d;
        d.SetFilePath(QString::fromStdString(csv));
        ASSERT_TRUE(d.Create());
        ASSERT_EQ(d.m_preview.GetMaxRows(), 2);
        EXPECT_EQ(d.m_preview.TSpread::GetText(1, 0), QStringLiteral("Name"));
        EXPECT_EQ(d.m_preview.TSpread::GetText(2, 2), QString::fromUtf8("\u20ac\u00df"));
        fx.Bind(d, QStringLiteral("Name"), QStringLiteral("City"), QString());
        dialogs.AnswerMessageBox(1, u"M0069");
        dialogs.AnswerMessageBox(1, u"M0009");
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1554, brelo::BN_CLICKED));
        EXPECT_EQ(Sql(fx.db, "SELECT group_concat(NAME || ':' || CITY, ' ') FROM Cards_tbl;"),
                  "Jos\u00e9:K\u00f8benhavn \u674e\u5a1c:\u20ac\u00df");
    }
}

// After the largest key 41 the records start at 42; only the chosen rows
// come in; a header-only file refuses bindings; the bindings go to the
// project's text binding file and come back.
TEST(ImportTextWindow, KeysSelectionAndBindings) {
    TextFixture fx;
    Sql(fx.db, "INSERT INTO Cards_tbl (INDEX_, NAME) VALUES (41, 'old');");
    const std::string csv = fx.dir.Write("p.csv", "Name,City\nn1,c1\nn2,c2\nn3,c3\n");
    ScriptedDialogs dialogs;
    CImportTextDlg d;
    d.SetFilePath(QString::fromStdString(csv));
    ASSERT_TRUE(d.Create());
    fx.Bind(d, QStringLiteral("Name"), QStringLiteral("City"), QString());
    d.OnBindingSave();
    const QString bnd = QString::fromStdString(fx.dir.path() + "/proj/Cards.Text.bnd");
    EXPECT_TRUE(QFileInfo::exists(bnd));
    QFile saved(bnd);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // One line per grid row: the fixed and settings rows below the fields
    // are never bound, so they are "NULL" too.
    EXPECT_EQ(saved.readAll(), QByteArray("\xEF\xBB\xBFName\r\nCity\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\n"));
    saved.close();
    fx.Bind(d, QString(), QString(), QString());
    d.OnBindingLoad();
    EXPECT_EQ(d.m_binding.GetCellText(3, 2), QStringLiteral("City"));
    // A file in the shared binding format: NULL keeps the row, an empty line
    // clears it.
    fx.dir.Write("proj/Cards.Text.bnd", "\xEF\xBB\xBFNULL\r\n\r\nName\r\n");
    fx.Bind(d, QStringLiteral("City"), QStringLiteral("Name"), QString());
    d.OnBindingLoad();
    EXPECT_EQ(d.m_binding.GetCellText(3, 1), QStringLiteral("City"));
    EXPECT_EQ(d.m_binding.GetCellText(3, 2), QString());
    EXPECT_EQ(d.m_binding.GetCellText(3, 3), QStringLiteral("Name"));
    fx.Bind(d, QStringLiteral("Name"), QStringLiteral("City"), QString());
    d.m_preview.SelModeSendMessage(1, 0, 0, 0);
    d.m_preview.SelModeSendMessage(6, 1, 2, 3);
    dialogs.AnswerMessageBox(1, u"M0069 2");
    dialogs.AnswerMessageBox(1, u"M0009");
    EXPECT_TRUE(d.OnBnClickedBtnImport());
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(INDEX_ || ':' || NAME || ':' || CITY, ' ') FROM Cards_tbl WHERE INDEX_ > 41;"),
              "42:n2:c2 43:n3:c3");

    CImportTextDlg h;
    h.SetFilePath(QString::fromStdString(fx.dir.Write("h.csv", "Name,City\n")));
    ASSERT_TRUE(h.Create());
    EXPECT_EQ(h.m_record.GetMaxRows(), 100);
    EXPECT_EQ(h.m_record.GetCellText(1, 0), QStringLiteral("Text Fields"));
    dialogs.AnswerMessageBox(1, u"M0007");
    EXPECT_EQ(h.CheckFieldType(QStringLiteral("String"), QStringLiteral("Name")), 0);
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// NUL characters are no text: they are left out of every value, and the
// table tells from which records (0: the titles), whatever the encoding.
TEST(TextTable, NulCharactersAreLeftOut) {
    TempDir dir;
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
        const char* cells;
        std::vector<int> lines;
    } cases[] = {
        {"in a value", "Name,City\nJa\0ne,Oslo\nBob,Rome\n"s, true, "Name|City/Jane|Oslo/Bob|Rome", {1}},
        {"titles, two records", "Na\0me,City\n1,2\n\0\0x,y\n3,4\0"s, true, "Name|City/1|2/x|y/3|4", {0, 2, 3}},
        {"a value of NULs only", "A,B\n\0\0\0,2\n"s, true, "A|B/|2", {1}},
        {"inside a quoted value over two lines", "A,B\n\"p\nq\0r\",2\n5,6\n"s, true, "A|B/p\nqr|2/5|6", {1}},
        {"after the last line break", "A,B\n1,2\n\0"s, true, "A|B/1|2", {1}},
        {"system code page", "A,B\ncaf\xE9\0,2\n"s, false, "A|B/caf\u00e9|2", {1}},
        {"UTF-16LE",
         "\xFF\xFE"
         "A\0,\0B\0\n\0x\0\0\0y\0,\0z\0\n\0"s,
         true,
         "A|B/xy|z",
         {1}},
        {"none", "A,B\n1,2\n"s, true, "A|B/1|2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextTable t;
        ASSERT_TRUE(ReadTextTable(QString::fromStdString(dir.Write("n.csv", c.bytes)), c.utf8, t));
        EXPECT_EQ(Joined(t), QString::fromUtf8(c.cells));
        EXPECT_EQ(t.nulLines, c.lines);
    }
}

// The rows a message names: runs, the titles by name, and past a dozen
// runs the count of all.
TEST(ImportTextWindow, RowListsNameRunsOfRows) {
    TextFixture fx;
    g_BreloDB.m_msg_maps[0]["M0191"] = QStringLiteral("the titles");
    g_BreloDB.m_msg_maps[0]["M0192"] = QStringLiteral("(%d rows in all)");
    EXPECT_EQ(CImportTextDlg::RowList({0, 1, 2, 5, 7, 8}), QStringLiteral("the titles-2, 5, 7-8"));
    EXPECT_EQ(CImportTextDlg::RowList({3}), QStringLiteral("3"));
    std::vector<int> many;
    for (int r = 1; r <= 40; r += 2) many.push_back(r);
    EXPECT_EQ(CImportTextDlg::RowList(many),
              QStringLiteral("1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23 (20 rows in all)"));
}

// A value with a NUL through the window: the preview shows it without the
// NUL, the user is told which rows lost one, and the card table gets the
// value as the preview showed it, whole.
TEST(ImportTextWindow, NulCharactersAreLeftOutAndNamed) {
    TextFixture fx;
    g_BreloDB.m_msg_maps[0]["M0190"] = QStringLiteral("NUL in %s: %s");
    g_BreloDB.m_msg_maps[0]["M0191"] = QStringLiteral("the titles");
    g_BreloDB.m_msg_maps[0]["M0192"] = QStringLiteral("(%d rows in all)");
    using namespace std::string_literals;
    const std::string csv = fx.dir.Write("nul.csv", "Name,City\r\nJa\0ne,Oslo\r\nBob,Rome\r\nCy,Pa\0\0ris\r\n"s);
    ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(1, u"NUL in ");
    CImportTextDlg d;
    d.SetFilePath(QString::fromStdString(csv));
    ASSERT_TRUE(d.Create());
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(QString::fromStdU16String(dialogs.MessageBoxes()[0].text),
              QStringLiteral("NUL in %1: 1, 3").arg(QDir::toNativeSeparators(QString::fromStdString(csv))));
    const QAbstractItemModel* m = d.m_preview.model();
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Jane"));
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("Paris"));
    EXPECT_EQ(d.m_record.TSpread::GetText(1, 2), QStringLiteral("Jane"));
    fx.ImportNameAndCity(d, dialogs, u"M0069 3");
    EXPECT_EQ(Sql(fx.db,
                  "SELECT group_concat(NAME || ':' || length(CAST(NAME AS BLOB)) || ':' || CITY || ':' ||"
                  " length(CAST(CITY AS BLOB)), ' ') FROM Cards_tbl;"),
              "Jane:4:Oslo:4 Bob:3:Rome:4 Cy:2:Paris:5");
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A cell of 10 MB (written by Python's csv module): the preview, the
// record view and the titles show a shortened text, which is quickly laid
// out at every repaint; the card table gets the value whole.
TEST(ImportTextWindow, AHugeCellIsShownShortAndStoredWhole) {
    TextFixture fx;
    const std::string script = fx.dir.Write("big.py", R"PY(
import csv, sys
with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f)
    w.writerow(['Name', 'City', 'T' * 2000])
    w.writerow(['\u00e9' + 'x' * 9999999, 'Oslo', 'short'])
    w.writerow(['Bob', '\U0001F600' * 600, ''])
)PY");
    const std::string csv = fx.dir.path() + "/big.csv";
    QProcess p;
    p.start(QStringLiteral(BRELO_PYTHON3), {QString::fromStdString(script), QString::fromStdString(csv)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    ScriptedDialogs dialogs;
    CImportTextDlg d;
    d.SetFilePath(QString::fromStdString(csv));
    ASSERT_TRUE(d.Create());
    d.widget()->show();
    d.widget()->grab();  // a repaint of every grid
    const QAbstractItemModel* m = d.m_preview.model();
    const QString shown = m->data(m->index(0, 0), Qt::DisplayRole).toString();
    EXPECT_EQ(shown.size(), brelo::kShownTextLength + 1);
    EXPECT_EQ(shown, QStringLiteral("\u00e9") + QString(brelo::kShownTextLength - 1, u'x') + QChar(0x2026));
    // A cut never splits a character of two UTF-16 units.
    const QString faces = m->data(m->index(1, 1), Qt::DisplayRole).toString();
    EXPECT_EQ(faces.size(), brelo::kShownTextLength + 1);
    EXPECT_EQ(faces.left(2), QStringLiteral("\U0001F600"));
    EXPECT_FALSE(faces.at(faces.size() - 2).isHighSurrogate());
    const QString title = m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(title, QString(brelo::kShownTextLength, u'T') + QChar(0x2026));
    const QAbstractItemModel* rm = d.m_record.model();
    EXPECT_EQ(rm->data(rm->index(1, 0), Qt::DisplayRole).toString(), shown);
    // The cells keep their whole texts.
    EXPECT_EQ(d.m_preview.TSpread::GetText(1, 1).size(), 10000000);
    EXPECT_LT(d.m_preview.GetMaxTextCellSize(1, 1), 10000);
    fx.ImportNameAndCity(d, dialogs, u"M0069 2");
    EXPECT_EQ(Sql(fx.db,
                  "SELECT group_concat(length(NAME) || ':' || substr(NAME, 1, 2) || ':' || length(CITY), ' ') FROM"
                  " Cards_tbl;"),
              "10000000:\u00e9x:4 3:Bo:600");
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// Rows chosen with gaps, an empty one among them: each chosen row that has
// a value comes in once, in ascending order, the rest stay out.
TEST(ImportTextWindow, ChosenRowsWithGaps) {
    TextFixture fx;
    const std::string csv = fx.dir.Write("g.csv", "Name,City\nn1,c1\nn2,c2\n,\nn4,c4\nn5,c5\nn6,c6\n");
    ScriptedDialogs dialogs;
    CImportTextDlg d;
    d.SetFilePath(QString::fromStdString(csv));
    ASSERT_TRUE(d.Create());
    d.m_preview.SelModeSendMessage(1, 0, 0, 0);
    for (int r : {5, 1, 3, 4}) d.m_preview.SelModeSendMessage(6, 1, r, r);
    fx.ImportNameAndCity(d, dialogs, u"M0069 4");
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(INDEX_ || ':' || NAME || ':' || CITY, ' ') FROM Cards_tbl;"),
              "0:n1:c1 1:n4:c4 2:n5:c5");
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}
