// The record set of a 1,000,000-record card table as the data grid uses it:
// opening it, windows at the start, middle and end, the first window after a
// new sort and after a new filter, the next unprinted record, and marking
// 10,000 records printed against a plain prepared UPDATE of the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include "CountingGrid.h"
#include "database/CBreloDB.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kMarked = 10000;

CountingGrid& Grid() {
    static CountingGrid grid;
    return grid;
}

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

void Fields() {
    g_BreloDB.m_cbd_imagecnt = 2;
    g_BreloDB.m_field_info[0] = DesignFieldEntry{};
    g_BreloDB.m_field_info[0].name = QStringLiteral("Name");
    g_BreloDB.m_field_info[0].kind = 32;
    g_BreloDB.m_field_info[1] = DesignFieldEntry{};
    g_BreloDB.m_field_info[1].name = QStringLiteral("Dept");
    g_BreloDB.m_field_info[1].kind = 32;
}

// The project, made once: every record unprinted but the first 100.
void Project() {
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
    sqlite3_exec(db,
                 "CREATE TABLE \"Staff_tbl\" (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, Dept TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
                 "INSERT INTO Staff_tbl SELECT i, CASE WHEN i <= 100 THEN '*' ELSE '' END, '', 'name'||i, 'dept'||(i%50) FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    g_BreloDB.AttachGrid(&Grid());
    Fields();
    g_BreloDB.SQLite_GetFieldListInTable();
    g_BreloDB.BuildCBDFieldBinding(true);
}

const SqlQuery& AllRecords() {
    static const SqlQuery q(QStringLiteral("SELECT * FROM \"Staff_tbl\" WHERE INDEX_ >= 0"));
    return q;
}

void BM_OpenRecordSet(benchmark::State& state) {
    Project();
    for (auto _ : state) {
        g_BreloDB.m_card_db->SetBeforeQuery(SqlQuery(QStringLiteral("SELECT * FROM \"Staff_tbl\" WHERE INDEX_ >= %1").arg(0)));
        if (!g_BreloDB.SQLite_GetRecordSet(AllRecords())) state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_OpenRecordSet)->Unit(benchmark::kMillisecond);

// A window of 51 rows placed at a row (the key list already built).
void BM_Window(benchmark::State& state) {
    Project();
    g_BreloDB.SQLite_GetRecordSet(AllRecords());
    g_BreloDB.GoToRecord(kRows / 2);  // builds the key list once, outside the timing
    const int row = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!g_BreloDB.GoToRecord(row)) state.SkipWithError("go-to failed");
        SQLiteColumn* name = nullptr;
        for (auto& c : g_BreloDB.m_card_db->GetColumns())
            if (c->GetName() == QLatin1String("Name")) name = c.get();
        if (!name || name->GetValue(0) != QStringLiteral("name%1").arg(g_BreloDB.m_page_first))
            state.SkipWithError("wrong rows");
    }
}
BENCHMARK(BM_Window)->Arg(1)->Arg(kRows / 2)->Arg(kRows - 50)->Unit(benchmark::kMicrosecond);

// A new sort: the sorted set's first window (the key list of the new order
// is built with its count), beside the plain sorted query's first 51 rows,
// which cost a full sort too; then the first window at the end after a new
// sort on its own.
void BM_NewSortStartWindow(benchmark::State& state) {
    Project();
    g_BreloDB.SQLite_GetRecordSet(AllRecords());
    for (auto _ : state) {
        state.PauseTiming();
        g_BreloDB.m_bindings[1].grid_flag = g_BreloDB.m_bindings[1].grid_flag == 0 ? 1 : 0;  // alternate orders
        state.ResumeTiming();
        if (!g_BreloDB.SortRecordSet(1)) state.SkipWithError("sort failed");
    }
}
BENCHMARK(BM_NewSortStartWindow)->Unit(benchmark::kMillisecond);

void BM_NewSortThenEndWindow(benchmark::State& state) {
    Project();
    g_BreloDB.SQLite_GetRecordSet(AllRecords());
    for (auto _ : state) {
        state.PauseTiming();
        g_BreloDB.m_bindings[1].grid_flag = g_BreloDB.m_bindings[1].grid_flag == 0 ? 1 : 0;
        g_BreloDB.SortRecordSet(1);
        state.ResumeTiming();
        if (!g_BreloDB.GoToRecord(kRows - 50)) state.SkipWithError("go-to failed");
    }
}
BENCHMARK(BM_NewSortThenEndWindow)->Unit(benchmark::kMillisecond);

void BM_PlainSortedStart(benchmark::State& state) {
    Project();
    sqlite3* db = nullptr;
    sqlite3_open(g_BreloDB.m_db_path.utf8().c_str(), &db);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"Staff_tbl\" WHERE INDEX_ >= 0 ORDER BY \"Dept\" ASC LIMIT 51", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 3));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_PlainSortedStart)->Unit(benchmark::kMillisecond);

// A new filter (unprinted records only): its first window at the start,
// and its first window at the end.
void BM_NewFilterStartWindow(benchmark::State& state) {
    Project();
    for (auto _ : state) {
        state.PauseTiming();
        g_BreloDB.m_print_filter = 0;
        g_BreloDB.SQLite_GetRecordSet(AllRecords());
        g_BreloDB.m_print_filter = 2;
        state.ResumeTiming();
        g_BreloDB.SQLite_GetRecordSet(g_BreloDB.MakePrintMarkQuery());
    }
    g_BreloDB.m_print_filter = 0;
}
BENCHMARK(BM_NewFilterStartWindow)->Unit(benchmark::kMillisecond);

void BM_NewFilterThenEndWindow(benchmark::State& state) {
    Project();
    for (auto _ : state) {
        state.PauseTiming();
        g_BreloDB.m_print_filter = 0;
        g_BreloDB.SQLite_GetRecordSet(AllRecords());
        g_BreloDB.m_print_filter = 2;
        g_BreloDB.SQLite_GetRecordSet(g_BreloDB.MakePrintMarkQuery());
        state.ResumeTiming();
        if (!g_BreloDB.GoToRecord(Grid().rows - 50)) state.SkipWithError("go-to failed");
    }
    g_BreloDB.m_print_filter = 0;
}
BENCHMARK(BM_NewFilterThenEndWindow)->Unit(benchmark::kMillisecond);

void BM_NextUnprinted(benchmark::State& state) {
    Project();
    g_BreloDB.m_print_filter = 0;
    g_BreloDB.SQLite_GetRecordSet(AllRecords());
    for (auto _ : state) {
        g_BreloDB.GoToRecord(1);
        if (!g_BreloDB.FindNextByPrintMark(0)) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_NextUnprinted)->Unit(benchmark::kMillisecond);

// Marking rows 200,001..210,000 printed through the record set.
void BM_MarkRecords(benchmark::State& state) {
    Project();
    g_BreloDB.SQLite_GetRecordSet(AllRecords());
    std::vector<int> rows;
    for (int r = 200001; r <= 200000 + kMarked; ++r) rows.push_back(r);
    for (auto _ : state) {
        if (!g_BreloDB.MarkRecords(kMarked, rows.data(), 1)) state.SkipWithError("mark failed");
    }
    state.SetItemsProcessed(state.iterations() * kMarked);
}
BENCHMARK(BM_MarkRecords)->Unit(benchmark::kMillisecond);

void BM_PlainPreparedUpdate(benchmark::State& state) {
    Project();
    g_BreloDB.CloseDB();
    sqlite3* db = nullptr;
    sqlite3_open(g_BreloDB.m_db_path.utf8().c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE \"Staff_tbl\" SET PRTMARK = '*' WHERE INDEX_ = ?", -1, &st, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 200001; i <= 200000 + kMarked; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kMarked);
}
BENCHMARK(BM_PlainPreparedUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
