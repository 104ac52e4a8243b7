// Handing card records to an issuing engine: one print run of 1,000 and
// one of 10,000 records of a temp project on a virtual printer, through
// the print manager, the engine and its print run dialog. The time per
// record of the long run should stay within twice that of the short one
// (nothing grows with the number of records already handed over).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <memory>
#include <numeric>

#include "DbTestSupport.h"
#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintManager.h"
#include "model/CGFld.h"
#include "model/ElementLists.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "core/Globals.h"
#include "shell/SpreadList.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

constexpr int kRecords = 10000;

struct Road {
    brelo::testing::ScopedBreloRoot root;
    std::unique_ptr<dbtest::Project> project;
    SpreadList grid;
    CPrintManager manager;

    Road() {
        brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
        brelo::SetSleepScale(0);
        brelo::WriteFileAtomic(root.path() + "/printers.ini",
                               "[Printers]\nCount=1\n[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\n"
                               "ProductId=0x0300\n");
        brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini");
        g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so");
        project = std::make_unique<dbtest::Project>(kRecords);
        g_BreloDB.AttachGrid(&grid);
        g_BreloDB.m_cbd_imagecnt = 1;
        g_BreloDB.m_field_info[0] = DesignFieldEntry{};
        g_BreloDB.m_field_info[0].name = QStringLiteral("Name");
        g_BreloDB.m_field_info[0].kind = 32;
        g_BreloDB.SQLite_ChangeFieldList();
        CDDoc doc;
        doc.OnNewDocument();
        auto* field = new CGFld;
        field->SetName(u"Name");
        GetFieldList().AddTail(field);
        RenumberFields();
        doc.OnSaveDocument(g_BreloDB.m_cbd_path);
        manager.Create(nullptr, 100);
        g_pPrintManager = &manager;
    }
    ~Road() {
        manager.CloseAllPrintDlgs();
        g_pPrintManager = nullptr;
        g_BreloDB.AttachGrid(nullptr);
    }
};

Road& TheRoad() {
    static Road road;
    return road;
}

void BM_HandRecordsToEngine(benchmark::State& state) {
    Road& road = TheRoad();
    std::vector<int> rows(static_cast<std::size_t>(state.range(0)));
    std::iota(rows.begin(), rows.end(), 1);
    for (auto _ : state) {
        road.manager.SetPrintRows(rows.data(), static_cast<int>(rows.size()), u"BRELO-K USB 1");
        if (road.manager.PrintProcess() != 1) state.SkipWithError("the run did not start");
        if (g_pCurPrintDlg == nullptr || g_pCurPrintDlg->Grid()->GetMaxRows() != state.range(0))
            state.SkipWithError("not every record reached the run dialog");
        // The states of this run go with it.
        road.manager.RemoveAllState(road.manager.CurrentSlot());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_record_us"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_HandRecordsToEngine)->Arg(1000)->Arg(kRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The printer libraries sit beside the other programs of the build.
    if (qEnvironmentVariableIsEmpty("BRELO_BIN_DIR"))
        qputenv("BRELO_BIN_DIR", QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath().toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
