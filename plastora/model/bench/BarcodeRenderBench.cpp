// Renders 1,000 barcode objects of each symbology (each with its own data)
// onto a card-sized image and reports symbols per second.
#include "model/CGBar.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Six digits, different for every object.
std::u16string Number(int i) {
    std::u16string s;
    // The offset keeps the length at six digits for i from 0 to 899999, so the data length is the
    // same for every object of a run.
    for (char c : std::to_string(100000 + i)) s.push_back(char16_t(c));
    return s;
}

std::u16string DataFor(uint64_t code, int i) {
    const std::u16string n = Number(i);
    switch (code) {
    case BarcodeCode::Ean8:
    case BarcodeCode::Ean13:
    case BarcodeCode::Itf:
    // Four digits and six make ten, an even count, so ITF and Code 128 C can take them in pairs.
    case BarcodeCode::Code128C: return u"1234" + n;
    // Ten fixed digits and the first four of n fill the 14-digit (01) field. Those four change
    // only every hundred objects; the whole n after (10) makes each symbol different.
    case BarcodeCode::Ean128: return u"(01)0950110153" + n.substr(0, 4) + u"(10)AB" + n;
    case BarcodeCode::Codabar: return u"A40" + n + u"B";
    case BarcodeCode::MaxiCode: return u"PARCEL " + n;
    default: return u"CARD-" + n;
    }
}

void BM_RenderBarcodes(benchmark::State& state, uint64_t code) {
    constexpr int kCount = 1000;
    const bool twoD = BarcodeKindByCode(code) == 1;
    // The objects are built and given their data before the timed loop, so only filling the card
    // and drawing are measured.
    std::vector<std::unique_ptr<CGBar>> bars;
    for (int i = 0; i < kCount; ++i) {
        auto b = std::make_unique<CGBar>();
        b->m_code = code;
        b->m_options = twoD ? 0 : 1;  // linear symbols with their text
        b->m_filled = 0;
        b->m_penStyle = 255;
        b->m_layer = LAYER_COLOR;
        b->SetRect(20, 20, twoD ? 320 : 900, twoD ? 320 : 300, 0);
        b->SetData(DataFor(code, i));
        bars.push_back(std::move(b));
    }
    QImage card(kCardWidthDots, kCardHeightDots, QImage::Format_RGB32);
    for (auto _ : state) {
        for (auto& b : bars) {
            card.fill(Qt::white);
            // The painter lives for one object and ends before the next fill touches the same
            // image.
            QPainter p(&card);
            b->Draw(&p);
        }
        benchmark::DoNotOptimize(card.constBits());
    }
    // One iteration draws all kCount objects, and kIsRate divides the total by the measured time:
    // 10 iterations in 2 seconds give 5000.
    state.counters["symbols/s"] = benchmark::Counter(double(state.iterations()) * kCount, benchmark::Counter::kIsRate);
}

}  // namespace

// Each use registers one benchmark, listed as BM_RenderBarcodes/name, that runs for at least half
// a second.
#define BRELO_BARCODE_BENCH(name, code) \
    BENCHMARK_CAPTURE(BM_RenderBarcodes, name, code)->Unit(benchmark::kMillisecond)->MinTime(0.5)

BRELO_BARCODE_BENCH(Code39, BarcodeCode::Code39_12);
BRELO_BARCODE_BENCH(Code39Ext, BarcodeCode::Code39Ext_12);
BRELO_BARCODE_BENCH(EAN8, BarcodeCode::Ean8);
BRELO_BARCODE_BENCH(EAN13, BarcodeCode::Ean13);
BRELO_BARCODE_BENCH(ITF, BarcodeCode::Itf);
BRELO_BARCODE_BENCH(GS1_128, BarcodeCode::Ean128);
BRELO_BARCODE_BENCH(Code128A, BarcodeCode::Code128A);
BRELO_BARCODE_BENCH(Code128B, BarcodeCode::Code128B);
BRELO_BARCODE_BENCH(Code128C, BarcodeCode::Code128C);
BRELO_BARCODE_BENCH(Codabar, BarcodeCode::Codabar);
BRELO_BARCODE_BENCH(PDF417, BarcodeCode::Pdf417);
BRELO_BARCODE_BENCH(MicroPDF417, BarcodeCode::MicroPdf417);
BRELO_BARCODE_BENCH(DataMatrix, BarcodeCode::DataMatrix);
BRELO_BARCODE_BENCH(QRCode, BarcodeCode::QrCode);
BRELO_BARCODE_BENCH(MaxiCode, BarcodeCode::MaxiCode);
