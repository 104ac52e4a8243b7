// The record grid of 10,000 rows: filling it through the grid layer, and
// filling and drawing one visible page (what a page of records costs when
// the user pages through the data). A frame is about 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <QTableWidget>

#include "shell/SpreadList.h"

namespace {

QApplication* App() {
    static int argc = 1;
    static char name[] = "grid_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return app;
}

constexpr int kRows = 10000;
constexpr int kCols = 10;

void FillRows(SpreadList& grid, int first, int last) {
    for (int r = first; r <= last; ++r) {
        grid.SetRow(r);
        for (int c = 1; c <= kCols; ++c) {
            grid.SetCol(c);
            grid.SetText(QStringLiteral("Holder %1 field %2").arg(r).arg(c));
        }
    }
}

void BM_FillWholeGrid(benchmark::State& state) {
    App();
    for (auto _ : state) {
        SpreadList grid;
        grid.PreSubclassWindow();
        grid.SetMaxCols(kCols);
        grid.SetMaxRows(kRows);
        grid.SetOption8(false);  // redraw off while filling
        FillRows(grid, 1, kRows);
        grid.SetOption8(true);
        benchmark::DoNotOptimize(grid.GetMaxRows());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FillWholeGrid)->Unit(benchmark::kMillisecond);

// One visible page: the rows of the last page are cleared, refilled, shown
// and painted.
void BM_PageFillAndPaint(benchmark::State& state) {
    App();
    SpreadList grid;
    grid.PreSubclassWindow();
    grid.resize(1000, 700);
    grid.SetMaxCols(kCols);
    grid.SetMaxRows(kRows);
    FillRows(grid, 1, kRows);
    grid.show();
    QImage canvas(grid.size(), QImage::Format_RGB32);
    int page = 0;
    const int perPage = 34;
    for (auto _ : state) {
        int first = 1 + (page * perPage) % (kRows - perPage);
        grid.SetCol(1);
        grid.ClearRows(first, first + perPage - 1);
        FillRows(grid, first, first + perPage - 1);
        grid.ShowRowPlaced(first);
        grid.render(&canvas);
        ++page;
    }
    state.SetLabel("34 rows x 10 columns, painted");
}
BENCHMARK(BM_PageFillAndPaint)->Unit(benchmark::kMillisecond);

// Painting one page alone, for comparison.
void BM_PagePaintOnly(benchmark::State& state) {
    App();
    SpreadList grid;
    grid.PreSubclassWindow();
    grid.resize(1000, 700);
    grid.SetMaxCols(kCols);
    grid.SetMaxRows(kRows);
    FillRows(grid, 1, kRows);
    grid.show();
    QImage canvas(grid.size(), QImage::Format_RGB32);
    for (auto _ : state) grid.render(&canvas);
}
BENCHMARK(BM_PagePaintOnly)->Unit(benchmark::kMillisecond);

// The same page painted by a plain Qt table of the same size and texts: the
// floor that the grid is compared with.
void BM_PlainTablePaint(benchmark::State& state) {
    App();
    QTableWidget table(kRows, kCols);
    table.resize(1000, 700);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < kCols; ++c)
            table.setItem(r, c, new QTableWidgetItem(QStringLiteral("Holder %1 field %2").arg(r + 1).arg(c + 1)));
    table.show();
    QImage canvas(table.size(), QImage::Format_RGB32);
    for (auto _ : state) table.render(&canvas);
}
BENCHMARK(BM_PlainTablePaint)->Unit(benchmark::kMillisecond);

// Selection requests on a large selection: counting and walking the rows.
void BM_SelectionWalk(benchmark::State& state) {
    App();
    SpreadList grid;
    grid.PreSubclassWindow();
    grid.SetMaxCols(kCols);
    grid.SetMaxRows(kRows);
    for (int r = 1; r <= kRows; r += 2) grid.SelModeSendMessage(6, 1, r, r);
    for (auto _ : state) {
        int n = 0;
        for (int r = grid.GetNextSelRow(0); r != -1 && n < 500; r = grid.GetNextSelRow(r)) ++n;
        benchmark::DoNotOptimize(n + grid.GetSelCount());
    }
    state.SetLabel("500 steps over 5,000 selected rows");
}
BENCHMARK(BM_SelectionWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
