// Time per card of a whole issuing run (the engine's steps, the printer
// library and the virtual printer rendering and writing each card's PNG)
// against a plain render of the same side with the same PNG written. The
// fixed pauses of the engine's steps are shortened to zero by the shared
// clock; their sum per card is reported (pauses_ms_per_card).
//
// The engine's own cost per card at 1,000 and 20,000 jobs (no pictures
// written): finding the next job must not grow with the finished ones, so
// the long run's cost per card stays within 1.5 times the short one's
// (engine_scale_ratio, reported by the 20,000-job run).
//
// A run of 1,000 merged cards (a text and a Code 39 barcode from the
// record) with every card's pictures written, against glabels-3-batch
// rendering the same 1,000 merged cards to PDF in the same run
// (x_glabels: the run's time over glabels-3-batch's; goal at most 0.5).
// scripts/bench-card-pictures.sh installs glabels and runs it; without
// glabels-3-batch the benchmark is skipped with a message.
//
// Run from the build folder: bench/issuing_bench (BRELO_BIN_DIR names the
// program folder, default bin/ beside bench/).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <algorithm>
#include <initializer_list>
#include <filesystem>
#include <map>
#include <vector>

#include "document/CDDoc.h"
#include "issuing/ErrorBox.h"
#include "issuing/PrintProcess.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "core/Globals.h"
#include "vprinter/VirtualPrinter.h"

namespace {

constexpr int kCards = 10;

std::string BinDir() {
    const char* env = std::getenv("BRELO_BIN_DIR");
    return env && *env ? std::string(env) + "/" : brelo::ProgramFolder() + "../bin/";
}

// The design's fields, numbered from 0 in the order given.
void AddFields(std::initializer_list<const char16_t*> names) {
    int i = 0;
    for (const char16_t* n : names) {
        auto* f = new CGFld;
        f->m_index = i++;
        f->SetName(n);
        GetFieldList().AddTail(f);
    }
    RenumberFields();
}

struct Fixture {
    std::string root, design, photo;
    CDDoc doc;

    std::string pictures, noPictures;
    Fixture() {
        root = brelo::PrivateTempFolder() + "issuing_bench";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        ::setenv("BRELO_ROOT", root.c_str(), 1);
        const std::string printer =
            "[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\nProductId=0x0300\nMode=1\nPrintTime=0\n";
        pictures = root + "/printers.ini";
        noPictures = root + "/printers-nopictures.ini";
        brelo::WriteFileAtomic(pictures, "[Printers]\nCount=1\nOutput=cards\n" + printer);
        brelo::WriteFileAtomic(noPictures, "[Printers]\nCount=1\n" + printer);
        brelo::vprinter::VirtualPrinter::Instance().Configure(pictures);
        QImage pic(120, 160, QImage::Format_RGB32);
        pic.fill(qRgb(200, 40, 40));
        photo = root + "/photo.png";
        pic.save(QString::fromStdString(photo));
        doc.OnNewDocument();
        AddFields({u"NAME", u"PHOTO"});
        TextPropsRecord text;
        text.size = 28;
        CWObj* name = CreateElement(0, 1, 0, ET_TEXT, RectRecord{100, 100, 600, 200}, PenRecord{255, 1, 0},
                                    FillRecord{0, 0xFFFFFF, 0}, text, LaserRecord{});
        static_cast<CGTxt*>(name->GetGraphic())->m_fieldIndex = 0;
        CWObj* picture = CreateElement(0, 1, 0, ET_IMAGE, RectRecord{650, 100, 950, 500}, PenRecord{255, 1, 0},
                                       FillRecord{0, 0xFFFFFF, 0}, text, LaserRecord{});
        static_cast<CGImg*>(picture->GetGraphic())->m_fieldIndex = 1;
        ElementLists.sides[0].main = {name, picture};
        design = root + "/Bench.cbd";
        doc.OnSaveDocument(QString::fromStdString(design));
        brelo::SetProgramFolderForTests(BinDir());
        g_BreloComm2Commander.Load(BinDir() + "BreloComm2.so");
        brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return 1; });
        SetPrinterErrorBoxScript([](CMsgBoxDlg& dlg) { dlg.EndDialog(1); });
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// `cards` cards through the engine; false when the run did not deliver them.
bool RunCards(int cards = kCards) {
    PrintProcess e;
    if (!e.Create()) return false;
    e.m_nWaitLimitMs = e.m_nRunWaitLimitMs = 20000000;
    e.m_bManaged = true;
    if (!e.SelectModel(u"BRELO-K USB 1", 1) || !e.SetDocument(QString::fromStdString(F().design))) return false;
    for (int k = 1; k <= cards; ++k) {
        CPrintJob job;
        job.SetRowId(k);
        job.AddFieldValue({QStringLiteral("NAME"), QStringLiteral("Person %1").arg(k)});
        job.AddFieldValue({QStringLiteral("PHOTO"), QString::fromStdString(F().photo)});
        e.AddJob(job);
    }
    e.StartPrinting();
    if (!brelo::PumpMessagesUntil([&] { return !e.HasThread(); }, 120000)) return false;
    for (int i = 0; i < e.GetJobCount(); ++i)
        if (e.GetJob(i)->GetState() != JOB_SUCCESS) return false;
    return true;
}

// The same side drawn plainly for each card (the library's preview with
// the card's values) and written as the same PNG.
void RenderCards() {
    CBreloComm2Commander& lib = g_BreloComm2Commander;
    if (!lib.IsOpened()) lib.OpenDevice(0, 0);
    const std::u16string path = QString::fromStdString(F().design).toStdU16String();
    lib.OpenDocument(path.c_str());
    const std::u16string photo = QString::fromStdString(F().photo).toStdU16String();
    for (int k = 1; k <= kCards; ++k) {
        const std::u16string name = QStringLiteral("Person %1").arg(k).toStdU16String();
        lib.SetFieldValue(u"NAME", name.c_str());
        lib.SetFieldValue(u"PHOTO", photo.c_str());
        const BreloBitmapInfoHeader* dib = nullptr;
        lib.GetPreviewBitmap(0, &dib);
        if (!dib) continue;
        const int w = dib->biWidth, h = dib->biHeight, stride = ((w * 24 + 31) / 32) * 4;
        const auto* bits = reinterpret_cast<const uchar*>(dib) + dib->biSize;
        QImage image(bits, w, h, stride, QImage::Format_BGR888);
        image.mirrored().save(QString::fromStdString(F().root + "/plain" + std::to_string(k) + ".png"));
    }
    lib.CloseDocument();
}

void BM_CardThroughTheEngine(benchmark::State& state) {
    F();
    brelo::vprinter::VirtualPrinter::Instance().Configure(F().pictures);
    brelo::SetSleepScale(0);
    double engineMs = 0, renderMs = 0;
    std::uint64_t pauses = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        const std::uint64_t before = brelo::RequestedSleepMs();
        t.start();
        if (!RunCards()) {
            state.SkipWithError("the run did not deliver its cards");
            break;
        }
        engineMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        pauses += brelo::RequestedSleepMs() - before;
        t.restart();
        RenderCards();
        renderMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        ++runs;
    }
    if (runs == 0) return;
    const double cards = static_cast<double>(runs) * kCards;
    state.counters["card_ms"] = engineMs / cards;
    state.counters["plain_render_png_ms"] = renderMs / cards;
    state.counters["ratio"] = engineMs / renderMs;
    state.counters["pauses_ms_per_card"] = static_cast<double>(pauses) / cards;
}
BENCHMARK(BM_CardThroughTheEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

// Median cost per card (ms) of the runs of each size, for the ratio.
std::map<int, double>& EngineCardMs() {
    static std::map<int, double> ms;
    return ms;
}

void BM_EngineJobs(benchmark::State& state) {
    F();
    brelo::vprinter::VirtualPrinter::Instance().Configure(F().noPictures);
    brelo::SetSleepScale(0);
    const int cards = static_cast<int>(state.range(0));
    std::vector<double> perCard;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!RunCards(cards)) {
            state.SkipWithError("the run did not deliver its cards");
            break;
        }
        perCard.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6 / cards);
    }
    brelo::vprinter::VirtualPrinter::Instance().Configure(F().pictures);
    if (perCard.empty()) return;
    std::sort(perCard.begin(), perCard.end());
    const double median = perCard[perCard.size() / 2];
    EngineCardMs()[cards] = median;
    state.counters["card_ms"] = median;
    if (cards > 1000 && EngineCardMs().count(1000))
        state.counters["engine_scale_ratio"] = median / EngineCardMs()[1000];
}
BENCHMARK(BM_EngineJobs)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kMergedCards = 1000;

// The merged design: NAME as a text, CODE as a Code 39 barcode.
std::string MergedDesign() {
    static std::string path;
    if (!path.empty()) return path;
    F();
    CDDoc doc;
    doc.OnNewDocument();
    AddFields({u"NAME", u"CODE"});
    TextPropsRecord text;
    text.size = 28;
    CWObj* name = CreateElement(0, 1, 0, ET_TEXT, RectRecord{60, 60, 700, 160}, PenRecord{255, 1, 0},
                                FillRecord{0, 0xFFFFFF, 0}, text, LaserRecord{});
    static_cast<CGTxt*>(name->GetGraphic())->m_fieldIndex = 0;
    CWObj* code = CreateElement(0, 1, 0, ET_BARCODE, RectRecord{60, 240, 760, 480}, PenRecord{255, 1, 0},
                                FillRecord{0, 0xFFFFFF, 0}, text, LaserRecord{});
    auto* bar = static_cast<CGBar*>(code->GetGraphic());
    bar->m_code = BarcodeCode::Code39_12;
    bar->m_options = 1;
    bar->m_filled = 0;
    bar->m_penStyle = 255;
    bar->SetData(u"C000000");
    bar->m_fieldIndex = 1;
    ElementLists.sides[0].main = {name, code};
    path = F().root + "/Merged.cbd";
    doc.OnSaveDocument(QString::fromStdString(path));
    return path;
}

QString Name(int k) { return QStringLiteral("Person %1").arg(k); }
QString Code(int k) { return QStringLiteral("C%1").arg(k, 6, 10, QLatin1Char('0')); }

// The same card and records for glabels: 85.6 x 54 mm, the text and the
// Code 39 barcode at the same places, merged from a CSV file.
QString GlabelsDocument() {
    const QString dir = QString::fromStdString(F().root) + QStringLiteral("/glabels");
    QDir().mkpath(dir);
    QFile csv(dir + QStringLiteral("/cards.csv"));
    csv.open(QIODevice::WriteOnly | QIODevice::Truncate);
    csv.write("NAME,CODE\n");
    for (int k = 1; k <= kMergedCards; ++k) csv.write((Name(k) + u',' + Code(k) + u'\n').toUtf8());
    csv.close();
    // The design's tenths of a millimetre (1012 x 636 dots over 85.6 x 54 mm).
    const QString doc = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
        " <Template brand=\"Bench\" part=\"card\" size=\"Other\" width=\"85.6mm\" height=\"54mm\" description=\"Card\">\n"
        "  <Label-rectangle id=\"0\" width=\"85.6mm\" height=\"54mm\" round=\"0mm\" x_waste=\"0pt\" y_waste=\"0pt\">\n"
        "   <Markup-margin size=\"0mm\"/>\n"
        "   <Layout nx=\"1\" ny=\"1\" x0=\"0pt\" y0=\"0pt\" dx=\"85.6mm\" dy=\"54mm\"/>\n"
        "  </Label-rectangle>\n"
        " </Template>\n"
        " <Objects id=\"0\" rotate=\"False\">\n"
        "  <Object-text x=\"5.1mm\" y=\"5.1mm\" w=\"54mm\" h=\"8.5mm\" justify=\"Left\" valign=\"Top\" auto_shrink=\"False\""
        " a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\">\n"
        "   <Span font_family=\"Sans\" font_size=\"14\" font_weight=\"Regular\" font_italic=\"False\" color=\"0xff\""
        " line_spacing=\"1\"><Field name=\"NAME\"/></Span>\n"
        "  </Object-text>\n"
        "  <Object-barcode x=\"5.1mm\" y=\"20.4mm\" w=\"59mm\" h=\"20.4mm\" backend=\"built-in\" style=\"Code39\" text=\"True\""
        " checksum=\"False\" color=\"0xff\" field=\"CODE\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\"/>\n"
        " </Objects>\n"
        " <Merge type=\"Text/Comma/Line1Keys\" src=\"%1\"/>\n"
        "</Glabels-document>\n").arg(dir + QStringLiteral("/cards.csv"));
    QFile out(dir + QStringLiteral("/cards.glabels"));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(doc.toUtf8());
    return out.fileName();
}

// kMergedCards cards through the engine with their pictures written to `folder`.
bool RunMergedCards(const std::string& folder) {
    const std::string ini = F().root + "/printers-merged.ini";
    brelo::WriteFileAtomic(ini, "[Printers]\nCount=1\nOutput=" + folder +
                                    "\n[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\nProductId=0x0300\n"
                                    "Mode=1\nPrintTime=0\n");
    brelo::vprinter::VirtualPrinter::Instance().Configure(ini);
    PrintProcess e;
    if (!e.Create()) return false;
    e.m_nWaitLimitMs = e.m_nRunWaitLimitMs = 20000000;
    e.m_bManaged = true;
    if (!e.SelectModel(u"BRELO-K USB 1", 1) || !e.SetDocument(QString::fromStdString(MergedDesign()))) return false;
    for (int k = 1; k <= kMergedCards; ++k) {
        CPrintJob job;
        job.SetRowId(k);
        job.AddFieldValue({QStringLiteral("NAME"), Name(k)});
        job.AddFieldValue({QStringLiteral("CODE"), Code(k)});
        e.AddJob(job);
    }
    e.StartPrinting();
    if (!brelo::PumpMessagesUntil([&] { return !e.HasThread(); }, 600000)) return false;
    for (int i = 0; i < e.GetJobCount(); ++i)
        if (e.GetJob(i)->GetState() != JOB_SUCCESS) return false;
    return true;
}

void BM_PictureRunAgainstGlabels(benchmark::State& state) {
    const QString glabels = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
    if (glabels.isEmpty()) {
        state.SkipWithError("glabels-3-batch is not installed (scripts/bench-card-pictures.sh installs it)");
        return;
    }
    F();
    MergedDesign();
    brelo::SetSleepScale(0);
    const QString document = GlabelsDocument();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const std::string folder = F().root + "/merged-cards";
        std::filesystem::remove_all(folder);
        QElapsedTimer t;
        t.start();
        if (!RunMergedCards(folder)) {
            state.SkipWithError("the run did not deliver its cards");
            break;
        }
        ours.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        const auto pictures = std::distance(std::filesystem::directory_iterator(folder), {});
        if (pictures < kMergedCards) state.SkipWithError("pictures are missing");
        const QString pdf = QString::fromStdString(F().root) + QStringLiteral("/glabels/cards.pdf");
        t.restart();
        if (QProcess::execute(glabels, {QStringLiteral("-o"), pdf, document}) != 0) state.SkipWithError("glabels-3-batch failed");
        theirs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    brelo::vprinter::VirtualPrinter::Instance().Configure(F().pictures);
    if (ours.empty() || theirs.empty()) return;
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double a = ours[ours.size() / 2], b = theirs[theirs.size() / 2];
    state.counters["run_ms"] = a;
    state.counters["glabels_ms"] = b;
    state.counters["x_glabels"] = a / b;
}
BENCHMARK(BM_PictureRunAgainstGlabels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
