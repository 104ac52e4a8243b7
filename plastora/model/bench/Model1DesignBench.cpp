// Drawing a card design of 200 mixed elements (shapes, texts, barcodes and
// pictures) at 100 % and 400 % zoom, and hit-testing 10,000 points against it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <random>
#include <vector>

#include "model/CGBar.h"
#include "model/CGImg.h"
#include "model/CGShapes.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "platform/Paths.h"

namespace {

// A 64 x 48 picture file for the picture elements.
std::string PictureFile() {
    // The factors below keep the colours within a byte: x * 4 reaches 252 and y * 5 reaches 235.
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    const std::string path = brelo::PrivateTempFolder() + "model_bench_picture.png";
    img.save(QString::fromStdString(path));
    return path;
}

struct Design {
    std::vector<std::unique_ptr<CWObj>> elements;

    Design() {
        const std::string picture = PictureFile();
        // The fixed seed gives the same layout on each run, so timings stay comparable. Adding or
        // reordering draws from rng moves all later elements.
        std::mt19937 rng(42);
        // The upper bounds leave room for the largest element: widths reach 120 and heights 120 /
        // 2 + 10 = 70, so no frame passes the card's edge.
        std::uniform_int_distribution<int> px(0, kCardWidthDots - 120), py(0, kCardHeightDots - 80);
        std::uniform_int_distribution<int> size(20, 120);
        const int types[] = {ET_RECT, ET_RRECT, ET_OVAL, ET_LINE, ET_TEXT, ET_BARCODE, ET_IMAGE};
        for (int i = 0; i < 200; ++i) {
            // The types take turns; 200 = 28 * 7 + 4, so the first four come up 29 times and the
            // other three 28 times.
            const int type = types[i % 7];
            const int x = px(rng), y = py(rng);
            const RectRecord r{x, y, x + size(rng), y + size(rng) / 2 + 10};
            PenRecord pen{static_cast<uint16_t>(i % 3 == 0 ? 1 : 0), static_cast<uint16_t>(1 + i % 4),
                          0x000080u + uint32_t(i)};
            std::unique_ptr<CWObj> e(CreateElement(0, 1, 0, type, r, pen, FillRecord{i % 2, 0xE0F0FFu, 0},
                                                   TextPropsRecord{}, LaserRecord{}));
            if (!e) continue;
            // The casts here are unchecked and rely on CreateElement making the graphic that
            // belongs to type.
            if (type == ET_TEXT) static_cast<CGTxt*>(e->GetGraphic())->SetText(QStringLiteral("Card holder %1").arg(i));
            if (type == ET_BARCODE) static_cast<CGBar*>(e->GetGraphic())->SetData(u"12345678");
            if (type == ET_IMAGE) static_cast<CGImg*>(e->GetGraphic())->LoadImageFile(picture);
            e->SetShowMarks(0);
            elements.push_back(std::move(e));
        }
    }

    void Draw(QPainter& p) {
        // Later elements paint over earlier ones; HitTest10000 walks the list backwards for that
        // reason.
        for (auto& e : elements) e->Draw(&p);
    }
};

// Built on the first call, which comes from a benchmark after main has made the QGuiApplication
// and before that benchmark's timed loop. Both benchmarks then share it.
Design& TheDesign() {
    static Design d;
    return d;
}

void DrawDesign(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(0));
    Design& d = TheDesign();
    QImage img(kCardWidthDots * zoom / 100, kCardHeightDots * zoom / 100, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        // The elements keep their card coordinates and the painter enlarges them; at 400 the image
        // has sixteen times the pixels of 100.
        p.scale(zoom / 100.0, zoom / 100.0);
        d.Draw(p);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["elements"] = static_cast<double>(d.elements.size());
}
BENCHMARK(DrawDesign)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void HitTest10000(benchmark::State& state) {
    Design& d = TheDesign();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> px(0, kCardWidthDots), py(0, kCardHeightDots);
    std::vector<QPoint> points(10000);
    for (QPoint& p : points) p = QPoint(px(rng), py(rng));
    int hits = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter reports the hits of one pass and not a sum over the
        // iterations.
        hits = 0;
        for (const QPoint& p : points)
            for (auto it = d.elements.rbegin(); it != d.elements.rend(); ++it)
                if ((*it)->HitTest(p.x(), p.y())) {
                    ++hits;
                    // Only the topmost element counts, so a point adds at most one hit; a point
                    // that misses tests every element.
                    break;
                }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(HitTest10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the QGuiApplication is constructed, which picks the platform then;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
