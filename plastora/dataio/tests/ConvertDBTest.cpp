// The Access conversion offer: the dialog over a project whose cards are
// still in an Access file made by the fixture writer, checked against
// mdb-export and the sqlite3 CLI.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>

#include "database/CBreloDB.h"
#include "dataio/ConvertDBDlg.h"
#include "framework/Messages.h"
#include "testing/AccessWriter.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using namespace brelo::testing;

namespace {

std::string Sql(const std::string& db, const std::string& sql) {
    QProcess p;
    p.start(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(db), QString::fromStdString(sql)});
    if (!p.waitForFinished(60000)) return "<timeout>";
    return p.readAllStandardOutput().toStdString();
}

QByteArray Sha(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) : QByteArray();
}

void Shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("BRELO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w) return;
    w->show();
    w->grab().save(QString::fromUtf8(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// A picture of n bytes whose content depends on the record.
AccessBytes Picture(int record, std::size_t n) {
    AccessBytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(record) * 7) & 0xFF);
    return b;
}

// The card table as an older project kept it: keys from 5 in steps of 3,
// text, integer, memo and picture columns, 1,000 records; every 97th picture
// spans several pages, every 10th record has none.
AccessTable CardTable(int records) {
    AccessTable t{"Cards_tbl",
                  {{"INDEX_", AccessType::Long},
                   {"NAME", AccessType::Text, 60},
                   {"AGE", AccessType::Integer},
                   {"PHOTO", AccessType::LongBinary},
                   {"PHOTO_CONFIG", AccessType::Text, 100},
                   {"NOTE", AccessType::Memo},
                   {"PRTMARK", AccessType::Text, 10}},
                  {}};
    for (int i = 0; i < records; ++i) {
        AccessValue photo = i % 10 == 3 ? kAccessNull : AccessValue(Picture(i, i % 97 == 0 ? 9000 : 200 + i % 50));
        t.rows.push_back({5 + 3 * i, "Holder " + std::to_string(i) + (i % 7 == 0 ? " \xC3\xA9\xEC\x95\x88" : ""),
                          i % 11 == 0 ? kAccessNull : AccessValue(static_cast<std::int32_t>(20 + i % 60)), photo,
                          i % 2 ? AccessValue(std::string("0;0;0;10000;0;0;0;0;0;0")) : kAccessNull,
                          std::string(static_cast<std::size_t>(i % 300), 'n'), i % 5 == 0 ? AccessValue(std::string("*")) : kAccessNull});
    }
    return t;
}

// The user's answer to the offer: No, or Start in the dialog (shown
// without a modal loop).
class ConversionOffer : public NullDatabaseUser {
public:
    explicit ConversionOffer(int answer) : answer_(answer) {}
    int OfferAccessConversion() override {
        ++offers;
        if (!answer_) return 0;
        CConvertDBDlg d;
        d.Create();
        d.OnBnClickedBtnStart();
        return d.IsConverted();
    }
    int offers = 0;

private:
    int answer_;
};

class ConvertFixture {
public:
    ConvertFixture() {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        g_BreloDB.m_project_name = QStringLiteral("Cards");
        g_BreloDB.MakeProjectPaths();
        db = g_BreloDB.m_db_path.utf8();
        mdb = dir.path() + "/Cards.mdb";
    }
    ~ConvertFixture() {
        g_BreloDB.SetUser(nullptr);
        g_BreloDB.CloseDB();
        g_BreloDB.ResetProject();
    }
    QStringList Files() const { return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files); }
    TempDir dir;
    std::string db, mdb;
};

}  // namespace

// Start converts every record: the rows are those mdb-export gives for the
// file, pictures byte for byte; the dialog then closes with its flag set.
TEST(ConvertDB, StartConvertsTheAccessCardTable) {
    ConvertFixture fx;
    const AccessTable table = CardTable(1000);
    ASSERT_EQ(WriteAccessFile(fx.mdb, {table, AccessTable{"Other", {{"X"}}, {{std::string("x")}}}}), "");
    const QByteArray before = Sha(fx.mdb);

    CConvertDBDlg d;
    ASSERT_TRUE(d.Create());
    Shot(d.widget(), "convert_db_dialog");
    EXPECT_EQ(d.GetDlgItemText(1711), QStringLiteral("The default database has been changed to improve performance"
                                                     "         Do you want to convert the database?"));
    d.OnBnClickedBtnStart();
    EXPECT_EQ(d.IsConverted(), 1);
    EXPECT_EQ(d.Result(), brelo::IDCANCEL);  // closed by its own close request
    EXPECT_EQ(d.GetDlgItemText(1883), QStringLiteral("1000 / 1000"));
    EXPECT_EQ(d.Item<QProgressBar>(1712)->maximum(), 1000);
    EXPECT_EQ(d.Item<QProgressBar>(1712)->value(), 1000);

    EXPECT_EQ(Sha(fx.mdb), before);
    EXPECT_EQ(fx.Files(), (QStringList{"Cards.db", "Cards.mdb"}));
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(name || ' ' || type || ' ' || pk, ', ') FROM pragma_table_info('Cards_tbl');"),
              "INDEX_ INTEGER 1, PRTMARK TEXT 0, PRTINFO TEXT 0, NAME TEXT 0, AGE INTEGER 0, PHOTO BLOB 0, "
              "PHOTO_CONFIG TEXT 0, NOTE TEXT 0\n");
    EXPECT_EQ(Sql(fx.db, "SELECT count(*), typeof(AGE), typeof(INDEX_) FROM Cards_tbl WHERE INDEX_ = 8;"), "1|integer|integer\n");

    // The same rows, column for column, as mdb-export writes them.
    int rc = -1;
    const std::string exported =
        RunMdbTool("mdb-export", {"-H", "-Q", "-d", "|", "-0", "~", "-b", "hex", fx.mdb, "Cards_tbl"}, &rc);
    ASSERT_EQ(rc, 0);
    const std::string converted = Sql(
        fx.db,
        "SELECT ifnull(INDEX_, '~') || '|' || ifnull(NAME, '~') || '|' || ifnull(AGE, '~') || '|' ||"
        " ifnull(nullif(hex(PHOTO), ''), '~') || '|' || ifnull(PHOTO_CONFIG, '~') || '|' || ifnull(nullif(NOTE, ''), '~')"
        " || '|' || ifnull(PRTMARK, '~') FROM Cards_tbl ORDER BY INDEX_;");
    EXPECT_EQ(std::count(converted.begin(), converted.end(), '\n'), 1000);
    EXPECT_TRUE(converted == exported) << converted.substr(0, 400) << "\n---\n" << exported.substr(0, 400);

    // Pictures over several pages arrive whole.
    const AccessBytes& big = std::get<AccessBytes>(table.rows[97][3]);
    EXPECT_EQ(Sql(fx.db, "SELECT length(PHOTO), hex(PHOTO) FROM Cards_tbl WHERE INDEX_ = " + std::to_string(5 + 3 * 97) + ";"),
              "9000|" + QByteArray(reinterpret_cast<const char*>(big.data()), 9000).toHex().toUpper().toStdString() + "\n");
}

// Cancel before Start, and Starts that cannot make the database: nothing is
// written, the flag stays clear; a failure says why and lets the user close.
TEST(ConvertDB, CancelAndFailuresLeaveNoDatabase) {
    {
        ConvertFixture fx;
        ASSERT_EQ(WriteAccessFile(fx.mdb, {CardTable(3)}), "");
        CConvertDBDlg d;
        ASSERT_TRUE(d.Create());
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1075, brelo::BN_CLICKED));
        EXPECT_EQ(d.IsConverted(), 0);
        EXPECT_FALSE(d.widget()->isVisible());
        EXPECT_EQ(fx.Files(), QStringList{"Cards.mdb"});
    }
    struct Case {
        const char* what;
        std::vector<AccessTable> tables;  // empty: the file is not an Access file
        const char* status;
    };
    const Case cases[] = {
        {"two tables, neither the card table",
         {AccessTable{"A", {{"X"}}, {}}, AccessTable{"B", {{"X"}}, {}}},
         "The Access database holds no card table."},
        {"not an Access file", {}, "The Access database cannot be read."},
        {"a key twice", {AccessTable{"Old", {{"INDEX_", AccessType::Long}}, {{1}, {1}}}}, "Record 2 cannot be written"},
    };
    for (const Case& c : cases) {
        ConvertFixture fx;
        if (c.tables.empty()) {
            fx.dir.Write("Cards.mdb", std::string(8192, 'x'));
        } else {
            ASSERT_EQ(WriteAccessFile(fx.mdb, c.tables), "") << c.what;
        }
        CConvertDBDlg d;
        ASSERT_TRUE(d.Create());
        d.OnBnClickedBtnStart();
        EXPECT_EQ(d.IsConverted(), 0) << c.what;
        EXPECT_TRUE(d.GetDlgItemText(1883).startsWith(QLatin1String(c.status))) << c.what << ": "
                                                                                << d.GetDlgItemText(1883).toStdString();
        EXPECT_TRUE(d.widget()->isVisible()) << c.what;
        EXPECT_TRUE(d.GetDlgItem(1075)->isEnabled()) << c.what;
        EXPECT_FALSE(d.GetDlgItem(1076)->isEnabled()) << c.what;
        EXPECT_EQ(fx.Files(), QStringList{"Cards.mdb"}) << c.what;
        if (c.tables.size() == 2) Shot(d.widget(), "convert_db_failed");
    }
}

// The close box while the records are copied stops the conversion: the
// dialog ends with its flag clear and no database.
TEST(ConvertDB, CloseBoxDuringTheConversionAbandonsIt) {
    ConvertFixture fx;
    ASSERT_EQ(WriteAccessFile(fx.mdb, {CardTable(50)}), "");
    CConvertDBDlg d;
    ASSERT_TRUE(d.Create());
    QTimer::singleShot(0, [&d] { d.SendMessage(brelo::WM_CLOSE, 0, 0); });
    d.OnBnClickedBtnStart();
    EXPECT_EQ(d.IsConverted(), 0);
    EXPECT_FALSE(d.widget()->isVisible());
    EXPECT_EQ(d.GetDlgItemText(1883), QStringLiteral("1 / 50"));
    EXPECT_EQ(fx.Files(), QStringList{"Cards.mdb"});
}

// CreateDatabase offers the conversion only when the card database is
// missing and the Access file is there, and goes on only when it converted.
TEST(ConvertDB, CreateDatabaseOffersTheConversion) {
    struct Case {
        bool db, mdb;
        int answer;
        int offers;
        bool result;
    } cases[] = {
        {false, true, 0, 1, false},
        {false, true, 1, 1, true},
        {true, true, 0, 0, true},
        {false, false, 1, 0, false},
    };
    for (const Case& c : cases) {
        ConvertFixture fx;
        if (c.mdb) {
            ASSERT_EQ(WriteAccessFile(fx.mdb, {CardTable(4)}), "");
        }
        if (c.db) Sql(fx.db, "CREATE TABLE Cards_tbl (INDEX_ INTEGER PRIMARY KEY);");
        ConversionOffer offer(c.answer);
        g_BreloDB.SetUser(&offer);
        EXPECT_EQ(g_BreloDB.CreateDatabase(QString()), c.result) << c.db << c.mdb << c.answer;
        EXPECT_EQ(offer.offers, c.offers) << c.db << c.mdb << c.answer;
        if (c.answer && c.offers) {
            EXPECT_EQ(Sql(fx.db, "SELECT count(*) FROM Cards_tbl;"), "4\n");
        }
        if (!c.result) {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(fx.db)));
        }
    }
}

// An Access file cut short (its data pages, a picture's or a note's pages
// missing) stops the conversion at the first value it cannot read: no card
// database is made, the status line says so, and a box names the file, the
// read error and how many records had been read. The conversion is offered
// again, and the whole file then converts.
TEST(ConvertDB, AnAccessFileCutShortConvertsNothing) {
    g_BreloDB.m_msg_maps[0]["M0200"] = QStringLiteral("%s|%s|%s|%s");
    g_BreloDB.m_language = 0;
    TempDir source;
    const std::string whole = source.path() + "/whole.mdb";
    ASSERT_EQ(WriteAccessFile(whole, {CardTable(300)}), "");
    struct Case {
        int pages;     // the pages left of the file
        int readFrom;  // the records read before the error: at least
    } cases[] = {{5, 0}, {8, 0}, {17, 60}, {24, 115}, {29, 170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        ConvertFixture fx;
        QFile::copy(QString::fromStdString(whole), QString::fromStdString(fx.mdb));
        QFile(QString::fromStdString(fx.mdb)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(QFile(QString::fromStdString(fx.mdb)).resize(c.pages * 4096));
        ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK);
        {
            CConvertDBDlg d;
            ASSERT_TRUE(d.Create());
            d.OnBnClickedBtnStart();
            EXPECT_EQ(d.IsConverted(), 0);
            EXPECT_EQ(d.GetDlgItemText(1883), QStringLiteral("The Access database could not be read whole."));
            EXPECT_TRUE(d.GetDlgItem(1075)->isEnabled());
        }
        EXPECT_EQ(fx.Files(), QStringList{"Cards.mdb"});
        ASSERT_EQ(boxes.MessageBoxes().size(), 1u);
        const QStringList told = QString::fromStdU16String(boxes.MessageBoxes()[0].text).split(u'|');
        ASSERT_EQ(told.size(), 4);
        EXPECT_EQ(told[0], QDir::toNativeSeparators(QString::fromStdString(fx.mdb)));
        EXPECT_FALSE(told[1].isEmpty());
        EXPECT_GE(told[2].toInt(), c.readFrom) << told[1].toStdString();
        EXPECT_LT(told[2].toInt(), 300);
        EXPECT_EQ(told[3], "300");

        // Offered again at the next opening: the whole file converts.
        QFile::remove(QString::fromStdString(fx.mdb));
        QFile::copy(QString::fromStdString(whole), QString::fromStdString(fx.mdb));
        ConversionOffer offer(1);
        g_BreloDB.SetUser(&offer);
        EXPECT_TRUE(g_BreloDB.CreateDatabase(QString()));
        EXPECT_EQ(offer.offers, 1);
        EXPECT_EQ(Sql(fx.db, "SELECT count(*), count(PHOTO), sum(length(NOTE)) FROM Cards_tbl;"), "300|270|44850\n");
    }
    g_BreloDB.m_msg_maps[0].erase("M0200");
}
