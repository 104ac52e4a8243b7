#include <gtest/gtest.h>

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
