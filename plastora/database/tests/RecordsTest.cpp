// Reads, paging, counts and the table and record writes of the card table.
#include <gtest/gtest.h>

#include <QFile>

#include "DbTestSupport.h"
#include "database/CBreloDB.h"

using dbtest::MessageLog;
using dbtest::Project;

namespace {

// Looks the wrapper up again on each call, so the tests follow whatever g_BreloDB holds at that
// moment. m_card_db must be set before the first use.
SQLiteWrapper& Db() { return *g_BreloDB.m_card_db; }
const QString kTable = QStringLiteral("Staff_tbl");

// Collects what the last read left in the column records, without touching the file. The name must
// match exactly, case included. A column with no record and a record with no values both give an
// empty list, so a test that must tell them apart has to look at GetColumns itself.
QStringList Values(const char* column) {
    QStringList out;
    for (auto& c : Db().GetColumns())
        if (c->m_name == QLatin1String(column))
            for (int i = 0; i < c->GetCount(); ++i) out << c->GetValue(i);
    return out;
}

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { dbtest::InstallIdTexts(); }
    // The connection is closed first, so the integrity check sees the file with no card connection
    // on it. Anything a test does afterwards must open the file again or go through the path, as
    // the tests do with dbtest::Sqlite3.
    void ExpectSound(const Project& p) {
        g_BreloDB.CloseDB();
        EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
    }
};

}  // namespace

TEST(SQLiteColumnTest, ValueAccess) {
    SQLiteColumn c;
    c.SetType(QStringLiteral("TEXT"));
    EXPECT_EQ(c.GetTypeCode(), 10);
    // Type names are matched in upper case only: "TEXT" gives 10, while "text" falls to 0 just
    // like the unlisted "VARCHAR". The codes 4, 10 and 11 appear again where
    // DropColumnsRebuildsInOneStep fills m_columns.
    for (auto [type, code] : {std::pair{"BLOB", 11}, {"INTEGER", 4}, {"text", 0}, {"VARCHAR", 0}}) {
        c.SetType(QString::fromLatin1(type));
        EXPECT_EQ(c.GetTypeCode(), code) << type;
    }
    c.AddValue(QStringLiteral("a"));
    c.AddValue(QStringLiteral("b"));
    // Position 0 counts from the end, so with a and b held it is b. Plain reads at -1 and at 2,
    // one past the last value, give empty text instead of failing.
    EXPECT_EQ(c.GetValueFromEnd(0), QStringLiteral("b"));
    EXPECT_EQ(c.GetValue(-1), QString());
    EXPECT_EQ(c.GetValue(2), QString());
    c.SetValue(5, QStringLiteral("x"));  // outside: nothing
    // With two values held, this writes over the one at position 1 and adds none: the count stays
    // 2 and b becomes c.
    c.SetSingleValue(QStringLiteral("c"));
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(c.GetValue(1), QStringLiteral("c"));
}

TEST_F(RecordsTest, DataSelectWindows) {
    Project p(100);
    MessageLog log;
    // first and last are row positions counted from 1, both included. 51 to 100 is 100 - 51 + 1 =
    // 50 rows after skipping 50. 60 to 10 gives 10 - 60 + 1 = -49, which SQLite takes as no limit,
    // so 100 - 59 = 41 rows remain.
    struct Case {
        int first, last;
        int count;
        const char* firstName;
    } cases[] = {
        {0, 0, 25, "name1"},    // default window: at most 25 rows
        {1, 50, 50, "name1"},   // rows 1..50
        {51, 100, 50, "name51"},
        {91, 120, 10, "name91"},  // past the end: what is there
        {60, 10, 41, "name60"},   // negative limit: every row from the offset
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Db().DataSelect(SqlQuery(), c.first, c.last)) << c.first;
        const QStringList names = Values("Name");
        EXPECT_EQ(names.size(), c.count) << c.first << "-" << c.last;
        // value(0) gives empty text on an empty list, so a window that read nothing fails the
        // comparison instead of reading outside the list.
        EXPECT_EQ(names.value(0), QString::fromLatin1(c.firstName));
    }
    // A custom query with a bound value, its count and its index list.
    const SqlQuery q(QStringLiteral("SELECT * FROM \"Staff_tbl\" WHERE INDEX_ > ? ORDER BY INDEX_ DESC"), {std::int64_t{95}});
    // The condition leaves records 96 to 100, and the window counts rows in the query's own
    // descending order, so rows 1 to 3 are 100, 99 and 98.
    ASSERT_TRUE(Db().DataSelect(q, 1, 3));
    EXPECT_EQ(Values("Name"), (QStringList{"name100", "name99", "name98"}));
    // The count and the index list use the query of the last DataSelect with its bound value but
    // without its window: five records, although only three were read.
    EXPECT_EQ(Db().GetQueryCount(kTable), 5);
    EXPECT_EQ(Db().GetIndexList(), (QStringList{"100", "99", "98", "97", "96"}));
    // A query not starting with "SELECT *" is run as it is for the count.
    Db().SetBeforeQuery(SqlQuery(QStringLiteral("SELECT max(INDEX_) FROM \"Staff_tbl\"")));
    // The result is the value the query returns, max(INDEX_) = 100, not the number of its result
    // rows, which is one.
    EXPECT_EQ(Db().GetQueryCount(kTable), 100);
    EXPECT_TRUE(log.texts().empty());
    ExpectSound(p);
}

TEST_F(RecordsTest, DataSelectSmallAndEmptyTables) {
    {
        // The inner block ends the first project before the second is made, because both work
        // through the single g_BreloDB.
        Project p(10);
        ASSERT_TRUE(Db().DataSelect(SqlQuery(), 0, 0));
        EXPECT_EQ(Values("Name").size(), 10);
    }
    Project p(0);
    // A read that finds no rows reports false and leaves no column records, so callers can't take
    // false to mean an SQL error only.
    EXPECT_FALSE(Db().DataSelect(SqlQuery(), 0, 0));
    EXPECT_TRUE(Db().GetColumns().empty());
    // max() over no rows is NULL in SQL; here it arrives as 0, so adding one gives 1 as the first
    // free index.
    EXPECT_EQ(Db().GetMaxIndex(kTable), 0);
}

TEST_F(RecordsTest, SelectAllReadsOnceUntilTheTableChanges) {
    Project p(3);
    ASSERT_TRUE(g_BreloDB.OpenDB());
    ASSERT_TRUE(Db().SelectAll(kTable, true));
    EXPECT_EQ(Values("Name"), (QStringList{"name1", "name2", "name3"}));
    // Position 3 is Name, after INDEX_, PRTMARK and PRTINFO. The marker exists only in memory, so
    // a second read of the file would put name1 back and show itself.
    Db().GetColumns()[3]->SetValue(0, QStringLiteral("marker"));  // not read again: marker stays
    ASSERT_TRUE(Db().SelectAll(kTable, true));
    EXPECT_EQ(Values("Name").value(0), QStringLiteral("marker"));
    // A write through the wrapper makes the held records out of date. The next SelectAll must read
    // the file again, which removes the marker and brings in the new record.
    ASSERT_TRUE(Db().ExecuteSQL(SqlQuery("INSERT INTO \"Staff_tbl\" (INDEX_, Name) VALUES (9, 'nine')")));
    ASSERT_TRUE(Db().SelectAll(kTable, true));
    EXPECT_EQ(Values("Name"), (QStringList{"name1", "name2", "name3", "nine"}));
    ExpectSound(p);
}

TEST_F(RecordsTest, CountsAndSingleValues) {
    Project p(4);
    ASSERT_TRUE(g_BreloDB.OpenDB());
    // Made from outside the wrapper while the card connection is open. The table raises
    // CountTables to 2; the index on it is not counted, yet IsTableExist finds it below.
    dbtest::Sqlite3(p.DbPath(), "CREATE TABLE other (a); CREATE INDEX ix ON other(a);");
    EXPECT_EQ(Db().GetRecordCount(kTable), 4);
    EXPECT_EQ(Db().GetMaxIndex(kTable), 4);
    EXPECT_EQ(Db().GetCellText(kTable, QStringLiteral("Name"), 2), QStringLiteral("name2"));
    // A record that is not there gives empty text, so GetCellText alone can't tell it from an
    // empty cell.
    EXPECT_EQ(Db().GetCellText(kTable, QStringLiteral("Name"), 77), QString());
    EXPECT_EQ(Db().CountTables(), 2);
    EXPECT_EQ(Db().GetTableNames(), kTable);  // the first name only
    EXPECT_TRUE(Db().GetTableCount());
    EXPECT_TRUE(Db().IsTableExist(QStringLiteral("ix")));  // any object type
    // The name has to be compared as one whole value. If its quote could end the SQL text, the OR
    // part would be true for every object and the answer would be yes.
    EXPECT_FALSE(Db().IsTableExist(QStringLiteral("Staff_tbl' OR '1'='1")));
    QStringList defs;
    ASSERT_TRUE(Db().GetColumnDefs(kTable, defs));
    EXPECT_EQ(defs, (QStringList{"INDEX_ INTEGER", "PRTMARK TEXT", "PRTINFO TEXT", "Name TEXT", "Photo BLOB"}));
}

TEST_F(RecordsTest, ResultColumnsWithoutRecordAreDropped) {
    Project p(2);
    // Values reach the records by column name. Name is second in this result but fourth in the
    // table, so filling by position would put it under PRTMARK.
    ASSERT_TRUE(Db().DataSelect(SqlQuery(QStringLiteral("SELECT INDEX_, Name, 'x' AS extra FROM \"Staff_tbl\"")), 1, 2));
    EXPECT_EQ(Values("Name").size(), 2);
    EXPECT_TRUE(Values("PRTMARK").isEmpty());  // not in the result: no values
    EXPECT_TRUE(Values("extra").isEmpty());
}

TEST_F(RecordsTest, HostileIdentifiersStayIdentifiers) {
    Project p(0);
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.OpenDB());
    // Between them the names hold the characters that end or open SQL quoting: double quote,
    // square brackets and apostrophe, plus blanks, a semicolon and a comment start.
    const QStringList names = {QStringLiteral("a\"b"), QStringLiteral("x]y[z"), QStringLiteral("with blank"),
                               QStringLiteral("'; DROP TABLE \"Staff_tbl\"; --")};
    const QString table = QStringLiteral("evil \"tbl\"; DROP TABLE x");
    ASSERT_TRUE(Db().CreateTable(table, QStringLiteral("INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT")));
    for (const auto& n : names) ASSERT_TRUE(Db().AddColumn(table, n, QStringLiteral("TEXT"))) << n.toStdString();
    // A type that is not a plain type name is refused.
    EXPECT_FALSE(Db().AddColumn(table, QStringLiteral("c"), QStringLiteral("TEXT); DROP TABLE x; --")));
    // InsertRecords writes from the column records, so those of an earlier step have to go before
    // the row is built. INDEX_ is added first because the first record's values decide how many
    // rows are written.
    Db().ClearColumns();
    Db().AddColumnRecord(QStringLiteral("INDEX_"), QStringLiteral("INTEGER"))->AddValue(QStringLiteral("1"));
    // Each cell holds its own column's name plus an apostrophe, so a value stored under the wrong
    // column shows up, as does a value that broke out of its quotes.
    for (const auto& n : names) Db().AddColumnRecord(n, QStringLiteral("TEXT"))->AddValue(n + QStringLiteral(" it's"));
    ASSERT_TRUE(Db().InsertRecords(table));
    for (const auto& n : names) {
        EXPECT_EQ(Db().GetCellText(table, n, 1), n + QStringLiteral(" it's"));
        ASSERT_TRUE(Db().UpdateCell(table, n, kTypeText, 1, QStringLiteral("O'Neil")));
        EXPECT_EQ(Db().GetCellText(table, n, 1), QStringLiteral("O'Neil"));
    }
    ASSERT_TRUE(Db().RenameTable(table, table + QStringLiteral("2")));
    EXPECT_TRUE(Db().IsTableExist(table + QStringLiteral("2")));
    // The fourth column name carries a DROP of this table; finding it still there shows that the
    // text was never run as a statement.
    EXPECT_TRUE(Db().IsTableExist(kTable));
    EXPECT_TRUE(log.texts().empty());
    ExpectSound(p);
    // Inside a quoted SQL name a doubled quote stands for one, so this asks for the column a"b.
    // The answer shows that the file holds the exact name, not an altered one that only the
    // wrapper understands.
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT \"a\"\"b\" FROM \"evil \"\"tbl\"\"; DROP TABLE x2\";"), "O'Neil");
}

TEST_F(RecordsTest, InsertRecordsFillsMissingValues) {
    Project p(0);
    ASSERT_TRUE(g_BreloDB.OpenDB());
    ASSERT_TRUE(Db().AddColumn(kTable, QStringLiteral("Age"), QStringLiteral("INTEGER")));
    // First record without values: nothing inserted, true.
    Db().ClearColumns();
    Db().AddColumnRecord(QStringLiteral("INDEX_"), QStringLiteral("INTEGER"));
    EXPECT_TRUE(Db().InsertRecords(kTable));
    EXPECT_EQ(Db().GetRecordCount(kTable), 0);
    // Three rows; Name and Age hold one value only.
    Db().ClearColumns();
    // Three index values make three rows, whatever the other records hold. For rows 2 and 3 the
    // missing Name is stored as empty text and the missing Age as NULL, while "42abc" keeps its
    // leading digits and is stored as 42.
    auto* idx = Db().AddColumnRecord(QStringLiteral("INDEX_"), QStringLiteral("INTEGER"));
    for (const char* v : {"1", "2", "3"}) idx->AddValue(QString::fromLatin1(v));
    Db().AddColumnRecord(QStringLiteral("Name"), QStringLiteral("TEXT"))->AddValue(QStringLiteral("only"));
    Db().AddColumnRecord(QStringLiteral("Age"), QStringLiteral("INTEGER"))->AddValue(QStringLiteral("42abc"));
    ASSERT_TRUE(Db().InsertRecords(kTable));
    // The writes keep the rollback journal and synced commits, and leave the
    // file readable by another program while the connection is open.
    EXPECT_EQ(Db().QueryText(SqlQuery("PRAGMA journal_mode")), QStringLiteral("delete"));
    // 0 would be OFF, where SQLite no longer waits for the data to reach the disk.
    EXPECT_GE(Db().QueryInt(SqlQuery("PRAGMA synchronous")), 1);
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT COUNT(*) FROM Staff_tbl;"), "3");
    g_BreloDB.CloseDB();
    // Joining NULL with || makes the whole line NULL, so coalesce is needed to show a NULL Age.
    // Empty text in Name shows as two colons in a row.
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT INDEX_||':'||Name||':'||coalesce(Age,'null') FROM Staff_tbl ORDER BY 1;"),
              "1:only:42\n2::0\n3::0");
    ExpectSound(p);
}

TEST_F(RecordsTest, InsertRecordsIsAllOrNothing) {
    Project p(0);
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.OpenDB());
    // The length is given because the bytes contain a zero: without it the string would end after
    // the first four of the seven.
    const std::string pic = p.dir().Write("pic.png", std::string("\x89PNG\0\x01\x02", 7));
    Db().ClearColumns();
    auto* idx = Db().AddColumnRecord(QStringLiteral("INDEX_"), QStringLiteral("INTEGER"));
    auto* photo = Db().AddColumnRecord(QStringLiteral("Photo"), QStringLiteral("BLOB"));
    idx->AddValue(QStringLiteral("1"));
    // A BLOB record holds the path of a picture file, not its bytes; the file is read when the
    // records are inserted.
    photo->AddValue(QString::fromStdString(pic));
    idx->AddValue(QStringLiteral("2"));
    photo->AddValue(QString::fromStdString(p.dir().File("missing.png")));
    // Record 1 is valid and comes first, so the count of 0 below shows that its insert was taken
    // back when the file of record 2 could not be read. The failure is told by the return value
    // alone, with no message.
    EXPECT_FALSE(Db().InsertRecords(kTable));
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(Db().GetRecordCount(kTable), 0);
    // Without the missing file the picture bytes arrive whole.
    photo->SetValue(1, QString());
    // The column records survive the failed insert, so replacing the one bad path is enough to try
    // again. The empty path gives record 2 an empty picture.
    ASSERT_TRUE(Db().InsertRecords(kTable));
    g_BreloDB.CloseDB();
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT hex(Photo) FROM Staff_tbl ORDER BY INDEX_;"), "89504E47000102");
    const QString out = QString::fromStdString(p.dir().File("out.bin"));
    // Works from the database path after CloseDB, so saving a picture does not need the card
    // connection to be open beforehand.
    ASSERT_TRUE(Db().SaveBlobToFile(out, g_BreloDB.m_db_path, kTable, QStringLiteral("Photo"), 1));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x89PNG\0\x01\x02", 7));
    // An empty cell gives an empty file and true; the grid read gives false.
    ASSERT_TRUE(Db().SaveBlobToFile(out, g_BreloDB.m_db_path, kTable, QStringLiteral("Photo"), 2));
    // The file held seven bytes from the save before, so size 0 also shows that old content is cut
    // off and not left behind.
    EXPECT_EQ(QFile(out).size(), 0);
    QByteArray bytes;
    EXPECT_FALSE(Db().LoadBlobBytes(g_BreloDB.m_db_path, kTable, QStringLiteral("Photo"), 2, bytes));
    EXPECT_TRUE(Db().LoadBlobBytes(g_BreloDB.m_db_path, kTable, QStringLiteral("Photo"), 1, bytes));
    EXPECT_EQ(bytes.size(), 7);
    ExpectSound(p);
}

TEST_F(RecordsTest, UpdateCellPictureKeepsTheOtherCells) {
    Project p(3);
    ASSERT_TRUE(g_BreloDB.OpenDB());
    const std::string pic = p.dir().Write("p.jpg", "JPEGDATA");
    ASSERT_TRUE(Db().UpdateCell(kTable, QStringLiteral("Photo"), kTypeBlob, 2, QString::fromStdString(pic)));
    // An empty path stores an empty value, not NULL. Record 1 is never written and stays NULL,
    // which the quote() output below keeps apart as NULL and ''.
    ASSERT_TRUE(Db().UpdateCell(kTable, QStringLiteral("Photo"), kTypeBlob, 3, QString()));
    // A record that is not there (deleted meanwhile) is not brought back as
    // a new record holding only the picture.
    EXPECT_FALSE(Db().UpdateCell(kTable, QStringLiteral("Photo"), kTypeBlob, 77, QString::fromStdString(pic)));
    g_BreloDB.CloseDB();
    // The hex digits are the ASCII codes of JPEGDATA. Name and PRTMARK are read along with the
    // picture because the picture write rewrites the record and could lose them.
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT INDEX_||':'||Name||':'||PRTMARK||':'||quote(Photo) FROM Staff_tbl ORDER BY INDEX_;"),
              "1:name1:0:NULL\n2:name2:0:X'4A50454744415441'\n3:name3:0:''");
    ExpectSound(p);
}

// Column names that look like place markers of a text template ("%1",
// "%3") stay part of the name in the picture rewrite.
TEST_F(RecordsTest, UpdateCellPictureWithMarkerLikeColumnNames) {
    Project p(2);
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.OpenDB());
    // QString::arg also replaces markers that came in with an earlier argument. A statement built
    // by chained calls would therefore change "Rate%1" into another name, and the rewrite would
    // fail or miss the column.
    const QStringList names = {QStringLiteral("Rate%1"), QStringLiteral("%3"), QStringLiteral("a%2b")};
    for (const auto& n : names) {
        ASSERT_TRUE(Db().AddColumn(kTable, n, QStringLiteral("TEXT"))) << n.toStdString();
        // Fills record 2, the one whose picture is written next, so a column left out of the
        // rewrite would lose its text.
        ASSERT_TRUE(Db().UpdateCell(kTable, n, kTypeText, 2, n + QStringLiteral(" kept")));
    }
    const std::string pic = p.dir().Write("p.jpg", "JPEGDATA");
    ASSERT_TRUE(Db().UpdateCell(kTable, QStringLiteral("Photo"), kTypeBlob, 2, QString::fromStdString(pic)));
    for (const auto& n : names) EXPECT_EQ(Db().GetCellText(kTable, n, 2), n + QStringLiteral(" kept"));
    EXPECT_TRUE(log.texts().empty()) << log.Joined();
    g_BreloDB.CloseDB();
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT Name||':'||quote(Photo) FROM Staff_tbl WHERE INDEX_ = 2;"),
              "name2:X'4A50454744415441'");
    ExpectSound(p);
}

TEST_F(RecordsTest, DropColumnsRebuildsInOneStep) {
    Project p(3);
    ASSERT_TRUE(g_BreloDB.OpenDB());
    ASSERT_TRUE(Db().AddColumn(kTable, QStringLiteral("Age"), QStringLiteral("INTEGER")));
    // The query is the part after SET, with its own WHERE; the value for ? travels beside it. Only
    // record 2 gets an Age, which is looked up again after the rebuild.
    ASSERT_TRUE(Db().UpdateWhere(kTable, SqlQuery(QStringLiteral("Age = ? WHERE INDEX_ = 2"), {std::int64_t{30}})));
    const char* cols[][2] = {{"INDEX_", "4"}, {"Name", "10"}, {"Photo", "11"}, {"Age", "4"}};
    int i = 0;
    for (auto& c : cols) {
        g_BreloDB.m_columns[static_cast<size_t>(i)].name = QString::fromLatin1(c[0]);
        // The index moves on here, after both the name and the type have gone into the same entry;
        // the order of these two lines matters.
        g_BreloDB.m_columns[static_cast<size_t>(i++)].type = static_cast<std::int16_t>(atoi(c[1]));
    }
    ASSERT_TRUE(Db().DropColumns(kTable, QStringLiteral("Photo")));
    QStringList defs;
    Db().GetColumnDefs(kTable, defs);
    EXPECT_EQ(defs, (QStringList{"INDEX_ INTEGER", "PRTMARK TEXT", "PRTINFO TEXT", "Name TEXT", "Age BLOB"}));
    EXPECT_EQ(Db().GetCellText(kTable, QStringLiteral("Age"), 2), QStringLiteral("30"));
    EXPECT_EQ(Db().GetCellText(kTable, QStringLiteral("Name"), 3), QStringLiteral("name3"));
    // A failing rebuild leaves the table as it was and no temporary table.
    ASSERT_TRUE(Db().CreateTable(kTable + QStringLiteral("_tmp_tbl"), QStringLiteral("x")));
    MessageLog log;
    // The table created just above already has the name the rebuild needs for its temporary table,
    // so the rebuild can't start and Age has to stay.
    EXPECT_FALSE(Db().DropColumns(kTable, QStringLiteral("Age")));
    ASSERT_TRUE(g_BreloDB.OpenDB());  // the failed statement closed the connection
    // Removes the blocking table made by the test, which the failed rebuild did not touch.
    Db().ExecuteSQL(SqlQuery(QStringLiteral("DROP TABLE \"Staff_tbl_tmp_tbl\"")));
    defs.clear();
    Db().GetColumnDefs(kTable, defs);
    EXPECT_EQ(defs.size(), 5);
    // Deleting needs a condition.
    EXPECT_FALSE(Db().DeleteWhere(kTable, SqlQuery()));
    // Blanks alone count as no condition, just like the empty query above; otherwise one careless
    // call could reach every record.
    EXPECT_FALSE(Db().UpdateWhere(kTable, SqlQuery(QStringLiteral("  "))));
    EXPECT_TRUE(Db().DeleteWhere(kTable, SqlQuery(QStringLiteral("Name = ?"), {QStringLiteral("name1")})));
    EXPECT_TRUE(Db().DeleteRecord(kTable, 2));
    // Of three records, name1 went by its bound name and record 2 by its index, which leaves
    // name3.
    EXPECT_EQ(Db().GetRecordCount(kTable), 1);
    ExpectSound(p);
}
