// Bulk insert through the column records against a plain prepared insert,
// and record windows of 51 rows at the start, middle and end of a large card
// table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include "database/CBreloDB.h"

namespace {

// Compares the database classes with raw SQLite in two pairs: bulk insert into an empty table, and
// reads of 51-row windows. The insert pair recreates its own file in every iteration while the
// clock is paused. The window pair shares one large project, which LargeProject builds on first
// use and g_BreloDB then points at. The files of both pairs live in one temporary folder.
constexpr int kInsertRows = 100000;
// The SQL in LargeProject spells this number out as a literal, so the two must change together;
// the window positions at the end of the file are computed from it.
constexpr int kLargeRows = 1000000;
const char* const kSchema =
    "CREATE TABLE \"Staff_tbl\" (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, Dept TEXT);";

// Created on the first call and deleted with its contents when the static is destroyed at program
// exit.
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString Text(const char* prefix, int i) { return QString::fromLatin1(prefix) + QString::number(i); }

// The old file has to go first: on an existing one CREATE TABLE would fail and the keys 1 to
// 100,000 would collide with the rows already there. Callers close their own connection before
// calling.
void FreshTable(const QString& path) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_InsertRecords(benchmark::State& state) {
    const QString path = Folder().filePath(QStringLiteral("insert.db"));
    SQLiteWrapper w;
    for (auto _ : state) {
        state.PauseTiming();
        w.Close();
        FreshTable(path);
        w.Open(path);
        w.ClearColumns();
        // The records follow the column order of kSchema. They are filled while the clock is
        // paused, so InsertRecords alone is timed, not the building of the strings.
        SQLiteColumn* cols[] = {w.AddColumnRecord(QStringLiteral("INDEX_"), QStringLiteral("INTEGER")),
                                w.AddColumnRecord(QStringLiteral("PRTMARK"), QStringLiteral("TEXT")),
                                w.AddColumnRecord(QStringLiteral("PRTINFO"), QStringLiteral("TEXT")),
                                w.AddColumnRecord(QStringLiteral("Name"), QStringLiteral("TEXT")),
                                w.AddColumnRecord(QStringLiteral("Dept"), QStringLiteral("TEXT"))};
        for (int i = 1; i <= kInsertRows; ++i) {
            cols[0]->AddValue(QString::number(i));
            cols[1]->AddValue(QStringLiteral("0"));
            cols[2]->AddValue(QString());
            cols[3]->AddValue(Text("name", i));
            cols[4]->AddValue(Text("dept", i % 50));
        }
        state.ResumeTiming();
        if (!w.InsertRecords(QStringLiteral("Staff_tbl"))) state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

// The reference: one transaction, one prepared statement re-bound per row.
void BM_PlainPreparedInsert(benchmark::State& state) {
    const QString path = Folder().filePath(QStringLiteral("plain.db"));
    // Built before the loop to keep string building out of the timing. Index 0 holds the texts of
    // row 1, which is why the key bound below is i + 1.
    std::vector<QString> names, depts;
    for (int i = 1; i <= kInsertRows; ++i) {
        names.push_back(Text("name", i));
        depts.push_back(Text("dept", i % 50));
    }
    for (auto _ : state) {
        state.PauseTiming();
        FreshTable(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        state.ResumeTiming();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO \"Staff_tbl\" VALUES (?,?,?,?,?)", -1, &st, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kInsertRows; ++i) {
            sqlite3_bind_int(st, 1, i + 1);
            // Lengths are in bytes, two per UTF-16 unit. The literals outlive the statement and
            // can be SQLITE_STATIC; for the names and departments SQLITE_TRANSIENT makes SQLite
            // take a copy, and that cost is part of the timing.
            sqlite3_bind_text16(st, 2, u"0", 2, SQLITE_STATIC);
            sqlite3_bind_text16(st, 3, u"", 0, SQLITE_STATIC);
            const QString& n = names[static_cast<size_t>(i)];
            const QString& d = depts[static_cast<size_t>(i)];
            sqlite3_bind_text16(st, 4, n.utf16(), static_cast<int>(n.size() * 2), SQLITE_TRANSIENT);
            sqlite3_bind_text16(st, 5, d.utf16(), static_cast<int>(d.size() * 2), SQLITE_TRANSIENT);
            sqlite3_step(st);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(st);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

// The project with the large card table, made once.
void LargeProject() {
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, so the flag keeps the table from being built again.
    static bool made = false;
    if (made) return;
    made = true;
    const QString dir = Folder().path() + QStringLiteral("/project/");
    QDir().mkpath(dir);
    g_BreloDB.m_project_dir = dir;
    g_BreloDB.m_project_name = QStringLiteral("Staff");
    g_BreloDB.MakeProjectPaths();
    sqlite3* db = nullptr;
    sqlite3_open(g_BreloDB.m_db_path.utf8().c_str(), &db);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    // The recursion stops at 1,000,000, so keys run without gaps from 1 and row n holds the text
    // "name" followed by n. The window check relies on this.
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
                 "INSERT INTO Staff_tbl SELECT i, '0', '', 'name'||i, 'dept'||(i%50) FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// DataSelect of rows first..first+50 (re-open, count, columns, page read).
void BM_DataSelectWindow(benchmark::State& state) {
    LargeProject();
    const int first = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!g_BreloDB.m_card_db->DataSelect(SqlQuery(), first, first + 50)) state.SkipWithError("read failed");
        // Column 3, counted from 0, is Name. For first = 500000 the range ends at 500050, which
        // makes 51 values starting with name500000.
        SQLiteColumn* name = g_BreloDB.m_card_db->GetColumn(3);
        if (!name || name->GetCount() != 51 || name->GetValue(0) != Text("name", first))
            state.SkipWithError("wrong rows");
    }
}

// The page query alone, as DataSelect builds it, on an open connection.
void BM_WindowQueryOnly(benchmark::State& state) {
    LargeProject();
    const int first = static_cast<int>(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open(g_BreloDB.m_db_path.utf8().c_str(), &db);
    const QByteArray sql = QStringLiteral("SELECT * FROM \"Staff_tbl\" WHERE INDEX_ >= 0 LIMIT 51 OFFSET %1")
                               .arg(first - 1)
                               .toUtf8();
    for (auto _ : state) {
        // Preparing and finalizing stay inside the loop, so parsing the SQL counts towards the
        // time of each window.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 3));
            ++rows;
        }
        sqlite3_finalize(st);
        if (rows != 51) state.SkipWithError("wrong rows");
    }
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_InsertRecords)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainPreparedInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The last start is 999,950, the highest that still leaves a full window of 51 rows; a later one
// would fail the row check.
BENCHMARK(BM_DataSelectWindow)->Arg(1)->Arg(kLargeRows / 2)->Arg(kLargeRows - 50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowQueryOnly)->Arg(1)->Arg(kLargeRows / 2)->Arg(kLargeRows - 50)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
