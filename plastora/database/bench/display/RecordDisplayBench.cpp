// Showing records of card tables of 10,000, 100,000 and 1,000,000 records
// as the data grid does: one record shown, a page of the grid, Go To
// Record, Find Next, Next Printed, Next Unprinted and the first window of
// a new print filter, each against a plain keyed SQLite read of the same
// 51 rows on an open connection (BM_KeyedRead, measured first in the run).
//
// Each result carries two ratios: x_keyed, its time over the keyed read's
// at the same size, and x_10k, its time over its own at 10,000 records.
// The goal: x_keyed at most 10 and x_10k at most 1.5 at every size.
//
// The tables: INDEX_ 1..N, every record unprinted except the first 100 and
// every 1000th, which are printed. Run: bench/record_display_bench.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <string>

#include "../CountingGrid.h"
#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kSizes[] = {10000, 100000, 1000000};

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

CountingGrid& Grid() {
    static CountingGrid grid;
    return grid;
}

QString ProjectDir(int rows) { return Folder().path() + QStringLiteral("/p%1/").arg(rows); }

// The database file of a size, made once.
QString MakeTable(int rows) {
    const QString dir = ProjectDir(rows);
    const QString path = dir + QStringLiteral("Staff.db");
    if (QFile::exists(path)) return path;
    QDir().mkpath(dir);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const std::string sql =
        "CREATE TABLE \"Staff_tbl\" (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, Dept TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
        std::to_string(rows) +
        ") INSERT INTO Staff_tbl SELECT i, CASE WHEN i <= 100 OR i % 1000 = 0 THEN '*' ELSE '' END, '', "
        "'name'||i, 'dept'||(i%50) FROM n;";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// Makes the project of a size the open one, with every record in the grid.
void Use(int rows) {
    static int current = 0;
    MakeTable(rows);
    if (current != rows) {
        current = rows;
        g_BreloDB.CloseDB();
        g_BreloDB.m_project_dir = ProjectDir(rows);
        g_BreloDB.m_project_name = QStringLiteral("Staff");
        g_BreloDB.MakeProjectPaths();
        g_BreloDB.AttachGrid(&Grid());
        g_BreloDB.m_cbd_imagecnt = 2;
        for (int f = 0; f < 2; ++f) {
            g_BreloDB.m_field_info[static_cast<size_t>(f)] = DesignFieldEntry{};
            g_BreloDB.m_field_info[static_cast<size_t>(f)].name = f == 0 ? QStringLiteral("Name") : QStringLiteral("Dept");
            g_BreloDB.m_field_info[static_cast<size_t>(f)].kind = 32;
        }
        g_BreloDB.SQLite_GetFieldListInTable();
        g_BreloDB.BuildCBDFieldBinding(true);
    }
    g_BreloDB.m_print_filter = 0;
    g_BreloDB.m_fill_down = 1;
    g_BreloDB.SQLite_GetRecordSet(g_BreloDB.PrintFilterQuery(0));
}

// Seconds per operation of each benchmark name and size, for the ratios.
std::map<std::string, std::map<int, double>>& Seconds() {
    static std::map<std::string, std::map<int, double>> s;
    return s;
}

// Times `op` alone in each iteration (`setup` runs untimed before it) and
// reports the ratios.
template <class Setup, class Op>
void Timed(benchmark::State& state, const char* name, Setup setup, Op op) {
    const int rows = static_cast<int>(state.range(0));
    Use(rows);
    double total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        setup(rows);
        const auto t0 = std::chrono::steady_clock::now();
        if (!op(rows)) {
            state.SkipWithError("the operation failed");
            break;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    if (n == 0) return;
    const double each = total / static_cast<double>(n);
    Seconds()[name][rows] = each;
    const auto& keyed = Seconds()["keyed"];
    if (keyed.count(rows)) state.counters["x_keyed"] = each / keyed.at(rows);
    const auto& own = Seconds()[name];
    if (own.count(kSizes[0])) state.counters["x_10k"] = each / own.at(kSizes[0]);
}

void Nothing(int) {}

// The reference: rows first..first+50 read by key on an open connection,
// every column as text.
void BM_KeyedRead(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open(MakeTable(rows).toUtf8().constData(), &db);
    int first = rows / 2;
    Timed(state, "keyed", Nothing, [&](int) {
        first = first == rows / 2 ? rows / 2 + 1000 : rows / 2;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"Staff_tbl\" WHERE INDEX_ >= ? ORDER BY INDEX_ LIMIT 51", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, first);
        int got = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++got;
        }
        sqlite3_finalize(st);
        return got == 51;
    });
    sqlite3_close(db);
}

bool WindowAt(int first) {
    SQLiteColumn* name = nullptr;
    for (auto& c : g_BreloDB.m_card_db->GetColumns())
        if (c->GetName() == QLatin1String("Name")) name = c.get();
    return name && name->GetCount() > 0 && g_BreloDB.m_page_first == first &&
           name->GetValue(0) == QStringLiteral("name%1").arg(first);
}

void BM_ShowRecord(benchmark::State& state) {
    Use(static_cast<int>(state.range(0)));
    g_BreloDB.GoToRecord(static_cast<int>(state.range(0)) / 2);
    Timed(state, "show", Nothing, [](int) { return g_BreloDB.ShowRecord(g_BreloDB.m_cur_row); });
}

void BM_GoToRecord(benchmark::State& state) {
    int row = 0;
    Timed(state, "goto", Nothing, [&](int rows) {
        row = row == rows / 2 ? rows / 2 + 1000 : rows / 2;
        return g_BreloDB.GoToRecord(row) && WindowAt(row);
    });
}

// A page down of the grid from the middle, and back.
void BM_PageOfTheGrid(benchmark::State& state) {
    int top = 0;
    Timed(state, "page", Nothing, [&](int rows) {
        top = top == rows / 2 ? rows / 2 + 51 : rows / 2;
        return g_BreloDB.ScrollRecordWindow(top, true) && WindowAt(top);
    });
}

void BM_FindNext(benchmark::State& state) {
    Timed(
        state, "find", [](int rows) { g_BreloDB.GoToRecord(rows / 2); },
        [](int rows) {
            return g_BreloDB.FindNextString(QStringLiteral("name%1").arg(rows / 2 + 7)) &&
                   g_BreloDB.m_cur_row == rows / 2 + 7;
        });
}

void BM_NextPrinted(benchmark::State& state) {
    Timed(
        state, "next_printed", [](int rows) { g_BreloDB.GoToRecord(rows / 2 + 1); },
        [](int rows) { return g_BreloDB.FindNextByPrintMark(1) && g_BreloDB.m_cur_row == rows / 2 + 1000; });
}

void BM_NextUnprinted(benchmark::State& state) {
    Timed(
        state, "next_unprinted", [](int) { g_BreloDB.GoToRecord(1); },
        [](int) { return g_BreloDB.FindNextByPrintMark(0) && g_BreloDB.m_cur_row == 101; });
}

// The first window of a new filter (from the whole set): the unprinted,
// then the printed. The filters' counts are made once per change of the
// table, so the first run counts and the others find the counts kept.
void FilterFirstWindow(benchmark::State& state, int kind, const char* name) {
    Timed(
        state, name,
        [&](int) {
            g_BreloDB.m_print_filter = 0;
            g_BreloDB.SQLite_GetRecordSet(g_BreloDB.PrintFilterQuery(0));
        },
        [&](int rows) {
            g_BreloDB.m_print_filter = kind;
            g_BreloDB.m_page_first = 1;
            g_BreloDB.m_page_last = 50;
            if (!g_BreloDB.SQLite_GetRecordSet(g_BreloDB.PrintFilterQuery(kind))) return false;
            const int printed = 100 + rows / 1000;
            return Grid().rows == (kind == 1 ? printed : rows - printed);
        });
}

void BM_UnprintedFilterFirstWindow(benchmark::State& state) { FilterFirstWindow(state, 2, "filter_unprinted"); }
void BM_PrintedFilterFirstWindow(benchmark::State& state) { FilterFirstWindow(state, 1, "filter_printed"); }

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.3);
}

}  // namespace

BENCHMARK(BM_KeyedRead)->Apply(Sizes);
BENCHMARK(BM_ShowRecord)->Apply(Sizes);
BENCHMARK(BM_PageOfTheGrid)->Apply(Sizes);
BENCHMARK(BM_GoToRecord)->Apply(Sizes);
BENCHMARK(BM_FindNext)->Apply(Sizes);
BENCHMARK(BM_NextPrinted)->Apply(Sizes);
BENCHMARK(BM_NextUnprinted)->Apply(Sizes);
BENCHMARK(BM_UnprintedFilterFirstWindow)->Apply(Sizes);
BENCHMARK(BM_PrintedFilterFirstWindow)->Apply(Sizes);

int main(int argc, char** argv) {
    // Boxes are not shown: a step that would show one fails its check.
    brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return 1; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
