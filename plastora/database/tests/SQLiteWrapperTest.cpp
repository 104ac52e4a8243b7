// Connection life cycle and the step error policy.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "DbTestSupport.h"
#include "database/CBreloDB.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "core/TraceLog.h"

using dbtest::MessageLog;

namespace {

// Each test starts from a fresh file with the two rows (1,'a') and (2,'b') and an open connection.
// The row counts and key lists expected further down build on exactly these rows.
class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Turns message texts into their ids, which is why the log can be compared with strings
        // such as M0122.
        dbtest::InstallIdTexts();
        path_ = QString::fromStdString(dir_.File("t.db"));
        dbtest::Sqlite3(path_.toStdString(), "CREATE TABLE t (INDEX_ INTEGER PRIMARY KEY, v TEXT);"
                                             "INSERT INTO t VALUES (1,'a'),(2,'b');");
        // A fatal failure in SetUp keeps the test body from running, so no test works on a closed
        // wrapper.
        ASSERT_TRUE(w_.Open(path_));
    }
    // Declared before w_ because members are destroyed in reverse order: the connection goes
    // first, then the folder that holds its file.
    brelo::testing::TempDir dir_;
    QString path_;
    SQLiteWrapper w_;
};

// A second connection that holds the write lock of the file (or, with
// another opening statement, a read lock).
struct Blocker {
    // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN takes no lock until its first
    // statement, so a caller that wants a read lock has to add a SELECT to the opening text.
    explicit Blocker(const QString& path, const char* begin = "BEGIN IMMEDIATE;") {
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, begin, nullptr, nullptr, nullptr);
    }
    // May run twice, by hand and again from the destructor. The second COMMIT finds no open
    // transaction, and its error is ignored.
    void Release() { sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr); }
    ~Blocker() {
        Release();
        sqlite3_close(db);
    }
    sqlite3* db = nullptr;
};

}  // namespace

TEST_F(WrapperTest, LifeCycle) {
    MessageLog log;
    SQLiteWrapper w;
    // This failed Open shows nothing; the single M0033 expected below comes from ReOpen.
    EXPECT_FALSE(w.Open(QString()));
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.CloseHandle());  // closed: false, nothing shown
    ASSERT_TRUE(w.Open(path_));
    EXPECT_TRUE(w.IsOpen());
    // ReOpen with an empty path closes, then reports the failed open.
    EXPECT_FALSE(w.ReOpen(QString()));
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(log.Joined(), "M0033");
    EXPECT_EQ(log.captions().at(0), "ERROR");
    // A path that cannot be a database file.
    EXPECT_FALSE(w.ReOpen(QString::fromStdString(dir_.File("no/such/folder/x.db"))));
    // The log keeps collecting through the whole test, so the second failure is a second entry
    // beside the first.
    EXPECT_EQ(log.Joined(), "M0033,M0033");
}

TEST_F(WrapperTest, ExecuteSqlRefusesBlankAndRowStatements) {
    MessageLog log;
    EXPECT_FALSE(w_.ExecuteSQL(SqlQuery("   ")));
    // Valid SQL, yet refused: ExecuteSQL returns false for a statement that yields rows, and does
    // so without a message.
    EXPECT_FALSE(w_.ExecuteSQL(SqlQuery("SELECT * FROM t")));
    EXPECT_TRUE(log.texts().empty());
    // A named variable is needed because CheckStep takes the statement by reference and sets it to
    // null once finalized.
    sqlite3_stmt* none = nullptr;
    EXPECT_EQ(w_.CheckStep(none), SQLITE_ERROR);
    EXPECT_TRUE(log.texts().empty());
    // No statement left behind: the connection closes cleanly.
    EXPECT_EQ(sqlite3_next_stmt(w_.Handle(), nullptr), nullptr);
}

TEST_F(WrapperTest, ConstraintIsOnlyLogged) {
    brelo::testing::ScopedBreloRoot root;
    const bool old = g_bTraceLog;
    // Tracing is on for the two inserts only. The flag is global, so the old value is put back
    // before anything is checked.
    g_bTraceLog = true;
    MessageLog log;
    // Key 1 exists already and INDEX_ is the primary key, so this step ends in a constraint error.
    EXPECT_FALSE(w_.ExecuteSQL(SqlQuery("INSERT INTO t VALUES (?, ?)", {std::int64_t{1}, QString("dup")})));
    // The same connection must go on working after the refused insert.
    EXPECT_TRUE(w_.ExecuteSQL(SqlQuery("INSERT INTO t VALUES (?, ?)", {std::int64_t{3}, QString("c")})));
    g_bTraceLog = old;
    EXPECT_TRUE(log.texts().empty());
    EXPECT_TRUE(w_.IsOpen());
    // The trace holds the error line.
    std::string all;
    // All trace files are joined, so the test does not depend on their names or number.
    for (const auto& e : std::filesystem::directory_iterator(brelo::TraceFolder())) {
        std::string data;
        brelo::ReadFile(e.path().string(), data);
        // The trace is read as UTF-16, two bytes to a unit, hence half the byte count.
        all += QString::fromUtf16(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2).toStdString();
    }
    EXPECT_NE(all.find("[SQLiteWrapper::CheckStep] SQLITE ERROR = UNIQUE constraint failed"), std::string::npos) << all;
}

TEST_F(WrapperTest, SyntaxErrorShowsAndCloses) {
    MessageLog log;
    // The missing table makes the preparation fail. Unlike a constraint error, this shows a
    // message and closes the connection.
    EXPECT_FALSE(w_.ExecuteSQL(SqlQuery("INSERT INTO nowhere VALUES (1)")));
    EXPECT_EQ(log.Joined(), "D0473");
    EXPECT_FALSE(w_.IsOpen());
}

TEST_F(WrapperTest, BusyOnceThenDoneIsSilent) {
    MessageLog log;
    auto blocker = std::make_unique<Blocker>(path_);
    // The lock is let go from a second thread after 150 ms, so the insert has to wait it out
    // instead of giving up at the first busy step.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        blocker->Release();
    });
    EXPECT_TRUE(w_.ExecuteSQL(SqlQuery("INSERT INTO t VALUES (5, 'x')")));
    // Joined before the blocker goes out of scope, since the thread uses it by reference; a thread
    // still joinable at its destruction would also end the program.
    release.join();
    EXPECT_TRUE(log.texts().empty());
    // Read back over a separate connection, which sees only committed data.
    EXPECT_EQ(dbtest::Sqlite3(path_.toStdString(), "SELECT v FROM t WHERE INDEX_=5"), "x");
}

TEST_F(WrapperTest, StaysBusyReportsOnceAndReturnsBusy) {
    // Shortens the waits between retries, so that running through all of them takes little time.
    // The scale is shared with other tests and goes back to 1.0 afterwards.
    brelo::SetSleepScale(0.01);
    MessageLog log;
    Blocker blocker(path_);
    sqlite3_stmt* st = nullptr;
    // Preparing needs no write lock and succeeds beside the blocker; only the step meets the lock.
    // CheckStep is called directly because ExecuteSQL would reduce the result code to a bool.
    sqlite3_prepare_v2(w_.Handle(), "INSERT INTO t VALUES (6,'y')", -1, &st, nullptr);
    EXPECT_EQ(w_.CheckStep(st), SQLITE_BUSY);
    EXPECT_EQ(st, nullptr);  // finalized and cleared
    brelo::SetSleepScale(1.0);
    // No transaction was open, so the roll-back adds no second message.
    EXPECT_EQ(log.Joined(), "M0122");
    // Giving up on a busy file leaves the connection open, in contrast to a statement that cannot
    // be prepared.
    EXPECT_TRUE(w_.IsOpen());
}

TEST_F(WrapperTest, LockedTableIsReported) {
    MessageLog log;
    sqlite3_stmt* reader = nullptr;
    sqlite3_prepare_v2(w_.Handle(), "SELECT * FROM t", -1, &reader, nullptr);
    // Stopped at its first row, the SELECT stays active on the same connection, and SQLite refuses
    // to drop a table that is being read. That is SQLITE_LOCKED, not SQLITE_BUSY, but it ends in
    // the same message.
    ASSERT_EQ(sqlite3_step(reader), SQLITE_ROW);
    EXPECT_FALSE(w_.ExecuteSQL(SqlQuery("DROP TABLE t")));
    sqlite3_finalize(reader);
    EXPECT_EQ(log.Joined(), "M0122");
}

TEST_F(WrapperTest, RollBackUndoesAnOpenTransaction) {
    MessageLog log;
    EXPECT_TRUE(w_.RollBack());  // nothing open: nothing to do, nothing shown
    ASSERT_TRUE(w_.BeginTransaction());
    ASSERT_TRUE(w_.ExecuteSQL(SqlQuery("DELETE FROM t")));
    EXPECT_TRUE(w_.RollBack());
    // The two rows from SetUp are back, so the DELETE was undone.
    EXPECT_EQ(w_.QueryInt(SqlQuery("SELECT COUNT(*) FROM t")), 2);
    EXPECT_TRUE(log.texts().empty());
    w_.Close();
    EXPECT_EQ(dbtest::IntegrityCheck(path_.toStdString()), "ok");
}

// A bulk write whose commit meets a reader of the file: the commit is retried
// like any busy step, and reported when the reader never lets go.
TEST_F(WrapperTest, BusyCommitIsRetriedThenReported) {
    // The SELECT takes a read lock that lasts until the COMMIT. A writer can still insert beside
    // it, but cannot finish its own commit.
    const char* kRead = "BEGIN; SELECT COUNT(*) FROM t;";
    auto fill = [this](int first) {
        // Values are gathered by column, and the n-th value of each column makes the n-th row, so
        // both columns need the same count. Old columns go first, or their values would be written
        // again. fill(10) gives keys 10, 11 and 12 with r10, r11 and r12.
        w_.ClearColumns();
        auto* index = w_.AddColumnRecord(QStringLiteral("INDEX_"), QStringLiteral("INTEGER"));
        auto* v = w_.AddColumnRecord(QStringLiteral("v"), QStringLiteral("TEXT"));
        for (int i = first; i < first + 3; ++i) {
            index->AddValue(QString::number(i));
            v->AddValue(QStringLiteral("r%1").arg(i));
        }
    };
    MessageLog log;
    {
        auto reader = std::make_unique<Blocker>(path_, kRead);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            reader->Release();
        });
        fill(10);
        EXPECT_TRUE(w_.InsertRecords(QStringLiteral("t")));
        release.join();
        EXPECT_TRUE(log.texts().empty()) << log.Joined();
    }
    brelo::SetSleepScale(0.01);
    {
        // This reader holds its lock until the end of the block, past the last retry.
        Blocker reader(path_, kRead);
        fill(20);
        EXPECT_FALSE(w_.InsertRecords(QStringLiteral("t")));
    }
    brelo::SetSleepScale(1.0);
    EXPECT_EQ(log.Joined(), "M0122");
    // Either state of the connection is accepted here; if it is open, autocommit must be on, which
    // means that no transaction is pending.
    if (w_.IsOpen()) {
        EXPECT_TRUE(sqlite3_get_autocommit(w_.Handle()));  // nothing left open
    }
    w_.Close();
    // Keys 10 to 12 come from the retried commit; 20 to 22 must be missing altogether, not in
    // part.
    EXPECT_EQ(dbtest::Sqlite3(path_.toStdString(), "SELECT group_concat(INDEX_) FROM t;"), "1,2,10,11,12");
    EXPECT_EQ(dbtest::IntegrityCheck(path_.toStdString()), "ok");
}

TEST_F(WrapperTest, OperationsFromTwoThreadsAreSerialised) {
    // A writer thread and a reader thread on one wrapper: every statement
    // completes and the file stays sound.
    MessageLog log;
    // Counted in the reader thread and read by the main thread after the join.
    std::atomic<int> reads{0};
    std::thread writer([&] {
        for (int i = 100; i < 300; ++i)
            w_.UpdateCell(QStringLiteral("t"), QStringLiteral("v"), kTypeText, 1, QString::number(i));
    });
    // Row 1 holds 'a' or a number at any moment, so an empty text can only mean a failed read.
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i)
            if (!w_.GetCellText(QStringLiteral("t"), QStringLiteral("v"), 1).isEmpty()) ++reads;
    });
    writer.join();
    reader.join();
    EXPECT_EQ(reads.load(), 200);
    // The writer runs from 100 to 299, so its last value remains.
    EXPECT_EQ(w_.GetCellText(QStringLiteral("t"), QStringLiteral("v"), 1), QStringLiteral("299"));
    EXPECT_TRUE(log.texts().empty());
    w_.Close();
    EXPECT_EQ(dbtest::IntegrityCheck(path_.toStdString()), "ok");
}

TEST(TextConversionTest, FitsOrFails) {
    char16_t wide[6];
    // Success returns the target buffer, failure null. The size counts char16_t units with the
    // terminator: this text is five bytes in UTF-8 but three units, so four of the six are used.
    EXPECT_EQ(SQLiteWrapper::Utf8ToWide(wide, "Ünï", 6), wide);
    EXPECT_EQ(QString::fromUtf16(wide), QStringLiteral("Ünï"));
    EXPECT_EQ(SQLiteWrapper::Utf8ToWide(wide, "123456", 6), nullptr);  // no room for the terminator
    EXPECT_EQ(SQLiteWrapper::Utf8ToWide(nullptr, "a", 6), nullptr);
    EXPECT_EQ(SQLiteWrapper::Utf8ToWide(wide, nullptr, 6), nullptr);
    char narrow[6];
    // Here the size counts bytes: two for the umlaut, one for the n and one for the terminator.
    EXPECT_EQ(SQLiteWrapper::WideToUtf8(narrow, u"Ün", 6), narrow);
    EXPECT_STREQ(narrow, "Ün");
    EXPECT_EQ(SQLiteWrapper::WideToUtf8(narrow, u"ÜÜÜ", 6), nullptr);  // 6 bytes + terminator
}

// Each failure of the layer has a message of its own that names the file,
// shown once however many steps of one operation raised it; only the
// message database keeps "the message database could not be read".
TEST_F(WrapperTest, EachFailureShowsItsOwnMessageOnce) {
    auto& texts = g_BreloDB.m_msg_maps[0];
    const std::pair<const char*, const char*> own[] = {
        {"D0473", "request failed on %s"}, {"D0474", "error in %s"}, {"D0476", "still in use: %s"}};
    // The installed texts are bare ids without a %s, so texts with a place for the file name
    // replace them during this test.
    for (const auto& [id, text] : own) texts[id] = QString::fromLatin1(text);
    const std::string file = QDir::toNativeSeparators(path_).toStdString();
    // The second case prepares well and fails only when it runs: abs() of the smallest 64-bit
    // integer has no 64-bit result, and SQLite raises an overflow error.
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string expected;
    } cases[] = {
        {"a statement that cannot be prepared", [&] { w_.ExecuteSQL(SqlQuery("INSERT INTO nowhere VALUES (1)")); },
         "request failed on " + file},
        {"a step that fails",
         [&] { w_.ExecuteSQL(SqlQuery("INSERT INTO t VALUES (abs(-9223372036854775807 - 1), 'x')")); },
         "error in " + file},
        {"a close while a statement is alive",
         [&] {
             sqlite3_stmt* st = nullptr;
             sqlite3_prepare_v2(w_.Handle(), "SELECT * FROM t", -1, &st, nullptr);
             sqlite3_step(st);
             // SQLite does not close a connection that still has an unfinalized statement, so the
             // statement is finalized by hand afterwards.
             EXPECT_FALSE(w_.CloseHandle());
             sqlite3_finalize(st);
         },
         "still in use: " + file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case can leave the wrapper closed, as the failed preparation does, so it is opened
        // again before the next one.
        if (!w_.IsOpen()) { ASSERT_TRUE(w_.Open(path_)); }
        // A new log for each case, so that exactly one message is expected each time.
        MessageLog log;
        c.run();
        EXPECT_EQ(log.Joined(), c.expected);
        EXPECT_EQ(log.captions(), std::vector<std::string>{"ERROR"});
    }
    // Several failed statements inside one outer operation: one box.
    if (!w_.IsOpen()) { ASSERT_TRUE(w_.Open(path_)); }
    MessageLog log;
    EXPECT_FALSE(w_.DropColumns(QStringLiteral("nowhere"), QStringLiteral("v")));
    // No message at all passes as well; what is ruled out is one box per failed statement.
    EXPECT_LE(log.texts().size(), 1u) << log.Joined();
    // The message map belongs to a global object, so the plain ids are put back for the tests that
    // follow.
    for (const auto& [id, text] : own) texts[id] = QString::fromLatin1(id);
}
