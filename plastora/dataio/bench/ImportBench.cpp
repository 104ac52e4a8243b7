// One run each: parsing a 100,000 x 10 workbook into the preview, importing
// the loaded sheet, and a plain prepared SQLite insert of the same rows.
// And the Import Text dialog on a 100,000-row, 10-column CSV file (15 MB):
// reading it into the preview and importing every row with the Import
// button (the rows the window selects as it opens), against the sqlite3
// shell's .import of the same file in the same run (x_sqlite3, goal at most
// 2), with the peak memory over the program's own (peak_mb, goal at most 3
// times the file's size: file_mb, x_file). Other work on the machine slows
// both sides alike: compare within one run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <malloc.h>

#include <fstream>
#include <string>

#include "database/CBreloDB.h"
#include "dataio/ImportExcel.h"
#include "dataio/ImportText.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kRows = 100000;
constexpr int kXlsRows = 65535;

struct Env {
    QTemporaryDir dir;
    QString xlsx, xls;
    Env() {
        xlsx = dir.filePath(QStringLiteral("big.xlsx"));
        xls = dir.filePath(QStringLiteral("big.xls"));
        const QString script = QStringLiteral(
            "import sys, openpyxl, xlwt\n"
            "wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet()\n"
            "ws.append(['C%d' % c for c in range(10)])\n"
            "for r in range(%1): ws.append(['r%d c%d text' % (r, c) for c in range(10)])\n"
            "wb.save(sys.argv[1])\n"
            "xb = xlwt.Workbook(); xs = xb.add_sheet('S')\n"
            "for c in range(10): xs.write(0, c, 'C%d' % c)\n"
            "for r in range(1, %2):\n"
            "    for c in range(10): xs.write(r, c, 'r%d c%d text' % (r, c))\n"
            "xb.save(sys.argv[2])\n").arg(kRows).arg(kXlsRows);
        QProcess::execute(QStringLiteral(BRELO_PYTHON3), {QStringLiteral("-c"), script, xlsx, xls});
        brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return 1; });
    }
    // A fresh project whose card table has the ten columns bound.
    void Project() { FreshProject(dir.path()); }
    static void FreshProject(const QString& folder) {
        g_BreloDB.CloseDB();
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = folder + u'/';
        g_BreloDB.m_project_name = QStringLiteral("Bench");
        g_BreloDB.MakeProjectPaths();
        QFile::remove(g_BreloDB.m_db_path);
        sqlite3* h = nullptr;
        sqlite3_open(QString(g_BreloDB.m_db_path).toUtf8().constData(), &h);
        QString sql = QStringLiteral("CREATE TABLE Bench_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT");
        for (int c = 0; c < 10; ++c) sql += QStringLiteral(", C%1 TEXT").arg(c);
        sqlite3_exec(h, (sql + u')').toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(h);
        for (int c = 0; c < 10; ++c) {
            g_BreloDB.m_bindings[static_cast<size_t>(c)].column_name = QStringLiteral("C%1").arg(c);
            g_BreloDB.m_bindings[static_cast<size_t>(c)].kind = 10;
        }
        g_BreloDB.m_binding_len = 10;
        g_BreloDB.SQLite_GetFieldListInTable();
        g_BreloDB.CloseDB();
    }
};

Env& E() {
    static Env e;
    return e;
}

long StatusKb(const char* key);
void ResetPeak();
long Baseline();

// The parse, with its peak memory over the program's own (peak_mb) against
// the size of the sheet's cell texts unpacked (texts_mb; goal for a
// workbook: peak under 4 times it).
void Parse(benchmark::State& state, bool xlsx) {
    E().Project();
    double peak = 0, texts = 0;
    for (auto _ : state) {
        const long before = Baseline();
        CImportExcelDlg d;
        d.SetInfo(xlsx ? E().xlsx : E().xls);
        d.LoadSpread_IMPORT();
        benchmark::DoNotOptimize(d.m_preview.GetMaxRows());
        peak = static_cast<double>(StatusKb("VmHWM:") - before) / 1000.0;
        state.PauseTiming();
        std::size_t bytes = 0;
        for (int r = 0; r <= d.m_preview.GetMaxRows(); ++r)
            for (int c = 1; c <= d.m_preview.GetMaxCols(); ++c) bytes += static_cast<std::size_t>(d.m_preview.GetCellText(c, r).toUtf8().size());
        texts = static_cast<double>(bytes) / 1e6;
        state.ResumeTiming();
    }
    state.counters["peak_mb"] = peak;
    state.counters["texts_mb"] = texts;
}

void BM_XlsxParse(benchmark::State& state) { Parse(state, true); }
void BM_XlsParse(benchmark::State& state) { Parse(state, false); }

void BM_ImportLoadedSheet(benchmark::State& state) {
    E().Project();
    CImportExcelDlg d;
    d.SetInfo(E().xlsx);
    d.InitGrids();
    for (int r = 1; r <= 10; ++r) {
        d.m_binding.SetRow(r);
        d.m_binding.SetCol(3);
        d.m_binding.SetText(d.m_binding.GetCellText(1, r));
    }
    for (auto _ : state) benchmark::DoNotOptimize(d.ImportFromExcel());
}

void BM_PlainPreparedInsert(benchmark::State& state) {
    E().Project();
    CImportExcelDlg d;
    d.SetInfo(E().xlsx);
    d.LoadSpread_IMPORT();
    // The same texts, taken out of the grid beforehand.
    std::vector<std::vector<QString>> rows(kRows, std::vector<QString>(10));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 10; ++c) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = d.m_preview.GetCellText(c + 1, r + 1);
    for (auto _ : state) {
        sqlite3* h = nullptr;
        sqlite3_open(QString(g_BreloDB.m_db_path).toUtf8().constData(), &h);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO Bench_tbl (INDEX_,PRTMARK,PRTINFO,C0,C1,C2,C3,C4,C5,C6,C7,C8,C9) "
                           "VALUES (?,'','',?,?,?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr);
        for (int r = 0; r < kRows; ++r) {
            sqlite3_bind_int(st, 1, 1000000 + r);
            for (int c = 0; c < 10; ++c) {
                const QString& v = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
                sqlite3_bind_text16(st, c + 2, v.utf16(), static_cast<int>(v.size() * 2), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
}

// Resident memory of the process now and at its peak since the last reset, in kB.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
// The resident memory a measurement starts from: what the allocator kept of
// an earlier run is handed back first, so that every repetition is measured
// from the program's own memory alone, as the first one is.
long Baseline() {
    malloc_trim(0);
    ResetPeak();
    return StatusKb("VmRSS:");
}

void BM_CsvImport(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    if (!QFile::exists(csv)) {
        std::ofstream out(csv.toStdString());
        for (int c = 0; c < 10; ++c) out << (c ? "," : "") << "C" << c;
        out << "\n";
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < 10; ++c) out << (c ? "," : "") << "row " << r << " col " << c;
            out << "\n";
        }
    }
    brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return 1; });
    const double fileMb = static_cast<double>(QFileInfo(csv).size()) / 1e6;
    std::vector<double> ours, shell, peaks;
    for (auto _ : state) {
        state.PauseTiming();
        Env::FreshProject(dir.path());
        const long before = Baseline();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        int imported = 0;
        {
            CImportTextDlg d;
            d.SetFilePath(csv);
            if (!d.LoadText()) state.SkipWithError("the file was not read");
            d.InitGrids();
            for (int r = 1; r <= 10; ++r) {
                d.m_binding.SetRow(r);
                d.m_binding.SetCol(3);
                d.m_binding.SetText(d.m_binding.GetCellText(1, r));
            }
            imported = d.OnBnClickedBtnImport() ? 1 : 0;
        }
        ours.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        peaks.push_back(static_cast<double>(StatusKb("VmHWM:") - before) / 1000.0);
        if (imported != 1) state.SkipWithError("the import failed");
        const QString ref = dir.filePath(QStringLiteral("shell.db"));
        QFile::remove(ref);
        t.restart();
        QProcess::execute(QStringLiteral("sqlite3"), {ref, QStringLiteral(".import --csv %1 t").arg(csv)});
        shell.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["import_ms"] = median(ours);
    state.counters["sqlite3_ms"] = median(shell);
    state.counters["x_sqlite3"] = median(ours) / median(shell);
    state.counters["peak_mb"] = median(peaks);
    state.counters["file_mb"] = fileMb;
    // The goal: the import's growth over the process's own size at most 3
    // times the file.
    state.counters["x_file"] = fileMb > 0 ? median(peaks) / fileMb : 0.0;
}

// Opening the import dialogs on sheets whose size is in their extent, not
// in what they hold: a workbook whose only value is in its last cell
// (XFD1048576), and a text file of 60,000 columns. Goal: well under a
// second each.
void BM_OpenLastCellWorkbook(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("last.xlsx"));
    if (!QFile::exists(book))
        QProcess::execute(QStringLiteral(BRELO_PYTHON3),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\nwb.active['XFD1048576'] = 'last'\n"
                                          "wb.save(sys.argv[1])\n"),
                           book});
    brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return 1; });
    Env::FreshProject(dir.path());
    for (auto _ : state) {
        CImportExcelDlg d;
        if (d.SetInfo(book) != 1) state.SkipWithError("the workbook was not opened");
        d.InitGrids();
        state.counters["rows"] = d.m_preview.GetMaxRows();
        state.counters["cols"] = d.m_preview.GetMaxCols();
    }
}

void BM_OpenWideCsv(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("wide.csv"));
    if (!QFile::exists(csv)) {
        std::ofstream out(csv.toStdString());
        for (int line = 0; line < 2; ++line) {
            for (int c = 0; c < 60000; ++c) out << (c ? "," : "") << (line ? "v" : "C") << c;
            out << "\n";
        }
    }
    brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return 1; });
    Env::FreshProject(dir.path());
    for (auto _ : state) {
        CImportTextDlg d;
        d.SetFilePath(csv);
        if (!d.LoadText()) state.SkipWithError("the file was not read");
        d.InitGrids();
        state.counters["record_rows"] = d.m_record.GetMaxRows();
    }
}

// The Import Text dialog on a file whose one value is 10 MB: opened,
// shown and painted five times (a window that is moved or uncovered
// repaints). Goal: well under a second, the peak memory (peak_mb) a small
// multiple of the file.
void BM_OpenLongCellCsv(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("long.csv"));
    if (!QFile::exists(csv)) {
        std::ofstream out(csv.toStdString());
        out << "Name,City\n" << std::string(10000000, 'x') << ",Oslo\nBob,Rome\n";
    }
    brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return 1; });
    Env::FreshProject(dir.path());
    double peak = 0;
    for (auto _ : state) {
        const long before = Baseline();
        CImportTextDlg d;
        d.SetFilePath(csv);
        if (!d.Create()) state.SkipWithError("the window did not open");
        d.widget()->show();
        for (int k = 0; k < 5; ++k) benchmark::DoNotOptimize(d.widget()->grab());
        peak = static_cast<double>(StatusKb("VmHWM:") - before) / 1000.0;
    }
    state.counters["peak_mb"] = peak;
    state.counters["file_mb"] = static_cast<double>(QFileInfo(csv).size()) / 1e6;
}

}  // namespace

BENCHMARK(BM_OpenLongCellCsv)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLastCellWorkbook)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWideCsv)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvImport)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxParse)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsParse)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLoadedSheet)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPreparedInsert)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
