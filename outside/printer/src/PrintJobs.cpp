// The virtual printer's print jobs: drawings of images and texts into the
// design or a blank card, jobs made from the printer settings, their print
// data handed to a module, and the module's current job printed onto a card.
#include "vprinter/PrintJobs.h"
#include "vprinter/CardPicture.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "model/CGBase.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "vprinter/CardPrinting.h"
#include "vprinter/Documents.h"

namespace brelo::vprinter::jobs {

namespace {

// Byte offsets into a device's printer-settings record. DesignOpened writes these four words and
// PrintDocument reads them back. An enabled word of 1 switches a card on; a sides word is 0 for
// the front alone, 1 for the back alone and 2 for both.
constexpr int kCard1Enabled = 904, kCard1Sides = 908, kCard2Enabled = 5056, kCard2Sides = 5060;
// Five 32-bit words; the pixels follow directly behind them, so writer and reader must both change
// with this size.
constexpr std::size_t kDataHeader = 20;  // magic, print-data id, page, width, height

// One queued drawing. A text uses font, size and style, a picture uses w and h. A picture is kept
// as its path and read from disk when it is painted, so the file must still be there by then.
struct Drawing {
    bool text = false;
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    std::u16string pathOrText, font;
    std::int32_t size = 0, style = 0;
};

// Both arrays are indexed by page. FindJob takes an id of 0 as a missing page, so the id counter
// must not hand out 0.
struct Job {
    std::array<std::int32_t, 4> prnIds{};            // 0: the page is not in the job
    std::array<std::vector<std::uint8_t>, 4> data;  // print data per page
};

// Print data after unpacking. Id and page are copied from the header of the data, not looked up in
// the stored jobs.
struct Current {
    std::int32_t prnId = 0;
    std::int32_t page = 0;
    QImage image;
};

// The two members change independently: taking, deleting or printing a job leaves the view alone,
// and UpdateCurrent alone brings it up to date. Until then CurrentId goes on reporting the old id.
struct ModuleJobs {
    std::optional<Current> job;     // what the module holds
    std::optional<std::int32_t> view;  // the library's view of it
};

// Modules are keyed by the address of their device, so a Device has to stay at the same place in
// memory for its job to be found again. The maps are mostly reached with operator[], which adds an
// empty entry on first use; that is why callers check the handle or module first.
struct State {
    std::map<BHANDLE, std::array<std::vector<Drawing>, 4>> drawings;
    // Owns the bytes that Preview hands out a pointer to. The pointer holds until the same page is
    // composed again or Reset runs.
    std::map<BHANDLE, std::array<std::vector<std::uint8_t>, 4>> preview;  // one picture per page
    std::map<BHANDLE, std::map<std::int32_t, Job>> jobs;
    std::map<std::pair<const Device*, std::uint8_t>, ModuleJobs> modules;
    std::int32_t nextJob = 1;
    std::int32_t nextPrnId = 0x1001;
    std::vector<PrintedSide> printed;
    std::vector<std::string> laminated;
};

// Built on the first call. No lock is taken here, so calls into these functions must not overlap.
State& S() {
    static State s;
    return s;
}

// Copied with memcpy because the target may be unaligned; the word is stored in the byte order of
// the host.
void Put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
std::uint32_t Get32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

QImage BlankCard() {
    QImage image(kCardWidthDots, kCardHeightDots, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A packed 24-bit bottom-up DIB as an image.
QImage FromDib(const BreloBitmapInfoHeader* hdr) {
    // A negative biHeight marks a bitmap stored top row first, so the size needs the absolute
    // value, and the sign picks the row order below.
    const int w = hdr->biWidth, h = std::abs(hdr->biHeight);
    // Rows are padded to a multiple of four bytes. With a width of 5, (120 + 31) >> 5 is 4, times
    // 4 gives 16 bytes for 15 bytes of colour.
    const int stride = ((w * 24 + 31) >> 5) * 4;
    const auto* bits = reinterpret_cast<const std::uint8_t*>(hdr) + hdr->biSize;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // For a bottom-up bitmap of 10 rows, image row 0 comes from stored row 9. A top-down one
        // is read straight through.
        const std::uint8_t* row = bits + std::size_t(stride) * std::size_t(hdr->biHeight > 0 ? h - 1 - y : y);
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) dst[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
    return image;
}

// The reverse of FromDib, written bottom row first. The vector is refilled, so a pointer taken
// into it earlier may no longer hold.
void ToDib(const QImage& image, std::vector<std::uint8_t>& bytes) {
    const int w = image.width(), h = image.height();
    const int stride = ((w * 24 + 31) >> 5) * 4;
    // The zero fill also sets the padding at the end of each row, which the loop below doesn't
    // touch.
    bytes.assign(sizeof(BreloBitmapInfoHeader) + std::size_t(stride) * std::size_t(h), 0);
    BreloBitmapInfoHeader hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = 24;
    hdr.biSizeImage = std::uint32_t(stride * h);
    std::memcpy(bytes.data(), &hdr, sizeof(hdr));
    // The loop reads four-byte QRgb values, so an image in another format has to be converted
    // first.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bytes.data() + sizeof(hdr) + std::size_t(stride) * std::size_t(h - 1 - y);
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[x * 3] = std::uint8_t(qBlue(src[x]));
            row[x * 3 + 1] = std::uint8_t(qGreen(src[x]));
            row[x * 3 + 2] = std::uint8_t(qRed(src[x]));
        }
    }
}

// Paints in the order the drawings were queued, so a later one covers an earlier one where they
// overlap.
void Paint(QImage& image, const std::vector<Drawing>& drawings) {
    QPainter p(&image);
    for (const Drawing& d : drawings) {
        if (d.text) {
            QFont font(QString::fromStdU16String(d.font));
            // The integer division rounds down: 12 points become 50 pixels, 10 points become 41.
            font.setPixelSize(std::max(1, d.size * 300 / 72));  // points at 300 dots per inch
            // Bit 0 is the one style bit looked at; the others have no effect.
            font.setBold(d.style & 1);
            p.setFont(font);
            p.setPen(Qt::black);
            // Qt places text by its baseline. Adding the ascent makes y the top of the line, so
            // texts and pictures share the same kind of corner.
            p.drawText(QPoint(d.x, d.y + QFontMetrics(font).ascent()), QString::fromStdU16String(d.pathOrText));
        } else {
            const QImage picture(QString::fromStdU16String(d.pathOrText));
            // The file was readable when it was queued but may have gone since; such a picture is
            // skipped and the rest still painted.
            if (picture.isNull()) continue;
            // No size given: the picture covers the card from its corner.
            const QRect target(d.x, d.y, d.w > 0 ? d.w : image.width() - d.x, d.h > 0 ? d.h : image.height() - d.y);
            p.drawImage(target, picture);
        }
    }
}

// The page as it prints: the design's page (or a blank card) with the drawings.
std::int32_t Render(Model& m, BHANDLE h, std::int32_t page, QImage* out) {
    if (!docs::CanRender()) return docs::kNoRendering;
    const BreloBitmapInfoHeader* dib = nullptr;
    // BL_F_DEVNOTOPENED is taken to mean that there is no design to draw on, and a blank card
    // stands in. Other failures go back to the caller with the image untouched.
    const std::int32_t r = docs::PreviewBitmap(m, h, page, &dib);
    // The page indexes a four-element array without a check, so callers must pass 0 to 3.
    const auto& drawn = S().drawings[h][std::size_t(page)];
    if (r == BL_OK) *out = FromDib(dib);
    else if (r == BL_F_DEVNOTOPENED) *out = BlankCard();
    else return r;
    Paint(*out, drawn);
    return BL_OK;
}

// Pages 0 and 1 are the front and back of the first card, 2 and 3 those of the second. This check
// has to come before a page is used as an index.
bool ValidPage(std::int32_t page) { return page >= 0 && page <= 3; }

// Returns the first module in configuration order whose upper four bits are 4, such as 0x41, or 0
// when there is none.
std::uint8_t PrinterOf(const Device& d) {
    for (std::uint8_t m : d.cfg.modules)
        if ((m & 0xF0) == 0x40) return m;
    return 0;
}

}  // namespace

// Only queues the picture; Paint draws it when the page is previewed or made into a job. A width
// or height of 0 or less is accepted and stretches the picture to the card's edge.
std::int32_t DrawImage(Model& m, BHANDLE h, std::int32_t page, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t hgt, const char16_t* path) {
    if (m.handles.find(h) == m.handles.end()) return BL_F_INVALIDHANDLE;
    // The picture is loaded here just to report an unreadable file at once; the loaded image is
    // dropped.
    if (!ValidPage(page) || !path || QImage(QString::fromStdU16String(path)).isNull()) return BL_F_INVALIDPARAM;
    Drawing d;
    d.x = x, d.y = y, d.w = w, d.h = hgt;
    d.pathOrText = path;
    S().drawings[h][std::size_t(page)].push_back(d);
    return BL_OK;
}

// Queues a text as DrawImage does a picture. The size is in points and must be positive, while x
// and y are in dots.
std::int32_t DrawText(Model& m, BHANDLE h, std::int32_t page, std::int32_t x, std::int32_t y, const char16_t* font,
                      std::int32_t size, std::int32_t style, const char16_t* text) {
    if (m.handles.find(h) == m.handles.end()) return BL_F_INVALIDHANDLE;
    if (!ValidPage(page) || !font || !text || size <= 0) return BL_F_INVALIDPARAM;
    Drawing d;
    d.text = true;
    d.x = x, d.y = y, d.size = size, d.style = style;
    d.font = font;
    d.pathOrText = text;
    S().drawings[h][std::size_t(page)].push_back(d);
    return BL_OK;
}

std::int32_t Preview(Model& m, BHANDLE h, std::int32_t page, const BreloBitmapInfoHeader** out) {
    if (m.handles.find(h) == m.handles.end()) return BL_F_INVALIDHANDLE;
    if (!out || !ValidPage(page)) return BL_F_INVALIDPARAM;
    // Without drawings the design's own bitmap is passed on and nothing is composed. With them the
    // page is rendered into the buffer kept for this handle and page.
    const bool drawn = !S().drawings[h][std::size_t(page)].empty();
    if (!drawn) return docs::PreviewBitmap(m, h, page, out);
    QImage image;
    const std::int32_t r = Render(m, h, page, &image);
    if (r != BL_OK) return r;
    std::vector<std::uint8_t>& bytes = S().preview[h][std::size_t(page)];
    ToDib(image, bytes);
    *out = reinterpret_cast<const BreloBitmapInfoHeader*>(bytes.data());
    return BL_OK;
}

// Brings the settings record in line with the pages the design uses and drops drawings queued
// before it. If the device or its pages can't be had, it returns without a report and changes
// neither.
void DesignOpened(Model& m, BHANDLE h) {
    std::int32_t err = BL_OK;
    Device* d = m.DeviceOf(h, err);
    std::array<bool, 4> used{};
    if (!d || docs::UsedPages(m, h, &used) != BL_OK) return;
    S().drawings.erase(h);
    std::vector<std::uint8_t>& rec = d->printerSettings;
    // A record of the wrong size is started afresh from the configuration, with the ribbon in both
    // of its places. One of the right size keeps its other settings, and just the four card words
    // below are rewritten.
    if (rec.size() != std::size_t(BreloBlocks::kPrinterSettingsP)) {
        rec.assign(std::size_t(BreloBlocks::kPrinterSettingsP), 0);
        std::memcpy(rec.data() + BreloBlocks::kOrientation, &d->cfg.orientation, 2);
        std::memcpy(rec.data() + BreloBlocks::kRibbonP, &d->cfg.ribbon, 4);
        std::memcpy(rec.data() + BreloBlocks::kRibbon1P, &d->cfg.ribbon, 4);
    }
    auto sides = [](bool front, bool back) -> std::uint32_t { return front && back ? 2 : back ? 1 : 0; };
    // A design always has its first card; the second when it holds anything.
    Put32(rec.data() + kCard1Enabled, 1);
    // A first card with neither side used still counts as front only: used[0] || !used[1] is then
    // true and the word becomes 0. With the back alone used it is false, giving 1.
    Put32(rec.data() + kCard1Sides, sides(used[0] || !used[1], used[1]));
    Put32(rec.data() + kCard2Enabled, used[2] || used[3] ? 1 : 0);
    Put32(rec.data() + kCard2Sides, sides(used[2], used[3]));
}

// With flags 1 the open design is printed at once. With 0x20 the enabled pages are rendered into a
// stored job, to be fetched through MyPrnId and MyPrnData. If a page fails to render, no job is
// stored and the drawings stay queued, but ids already taken are not given back.
std::int32_t PrintDocument(Model& m, BHANDLE h, std::int32_t flags, std::int32_t* jobId) {
    std::int32_t err = BL_OK;
    Device* d = m.DeviceOf(h, err);
    if (!d) return err;
    if (!jobId) return BL_F_INVALIDPARAM;
    if (flags == 1) return printing::Start(m, h, 1, jobId);  // the open design onto a card
    if (flags != 0x20) return BL_F_NOTSUPPORTYET;  // else only making a job without printing it
    // Works on a copy, padded with zeros when the record is missing or short. Both cards then read
    // as disabled, and the fallback below picks page 0.
    std::vector<std::uint8_t> rec = d->printerSettings;
    rec.resize(std::size_t(BreloBlocks::kPrinterSettingsP), 0);
    std::array<bool, 4> pages{};
    for (const auto& [enabled, sidesAt, first] : {std::tuple{kCard1Enabled, kCard1Sides, 0},
                                                 std::tuple{kCard2Enabled, kCard2Sides, 2}}) {
        if (Get32(rec.data() + enabled) != 1) continue;
        const std::uint32_t sides = Get32(rec.data() + sidesAt);
        // A sides word of 0 selects the front, 1 the back, and 2 or any other value both. For the
        // second card, whose first page is 2, a word of 1 selects page 3 alone.
        pages[std::size_t(first)] = sides != 1;
        pages[std::size_t(first + 1)] = sides != 0;
    }
    if (std::none_of(pages.begin(), pages.end(), [](bool b) { return b; })) pages[0] = true;
    Job job;
    for (int page = 0; page < 4; ++page) {
        if (!pages[std::size_t(page)]) continue;
        QImage image;
        const std::int32_t r = Render(m, h, page, &image);
        if (r != BL_OK) return r;
        // RGB32 takes four bytes per pixel, so rows need no padding and the size is exactly 20 +
        // width * height * 4, which TakePrintData insists on. A 2 by 2 image would give 36 bytes.
        image = image.convertToFormat(QImage::Format_RGB32);
        // Ids are counted per page, not per job: the first job with two pages gets 0x1001 and
        // 0x1002.
        const std::int32_t prnId = S().nextPrnId++;
        std::vector<std::uint8_t>& data = job.data[std::size_t(page)];
        data.resize(kDataHeader + std::size_t(image.sizeInBytes()));
        Put32(data.data(), kPrintDataMagic);
        Put32(data.data() + 4, std::uint32_t(prnId));
        Put32(data.data() + 8, std::uint32_t(page));
        Put32(data.data() + 12, std::uint32_t(image.width()));
        Put32(data.data() + 16, std::uint32_t(image.height()));
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(data.data() + kDataHeader + std::size_t(y) * std::size_t(image.width()) * 4,
                        image.constScanLine(y), std::size_t(image.width()) * 4);
        job.prnIds[std::size_t(page)] = prnId;
    }
    // Drops the drawings of all four pages, including pages that this job left out.
    S().drawings.erase(h);  // the drawn test card went into the job
    *jobId = S().nextJob++;
    S().jobs[h][*jobId] = std::move(job);
    return BL_OK;
}

// The lookup shared by MyPrnId and MyPrnData. The pointer leads into the stored job, which stays
// in place until Reset, as jobs are not removed one by one.
static const Job* FindJob(Model& m, BHANDLE h, std::int32_t jobId, std::int32_t page, std::int32_t& err) {
    if (m.handles.find(h) == m.handles.end()) {
        err = BL_F_INVALIDHANDLE;
        return nullptr;
    }
    auto& jobs = S().jobs[h];
    auto it = jobs.find(jobId);
    // The order matters: the page is checked before it indexes the ids, and the iterator before it
    // is followed.
    if (it == jobs.end() || !ValidPage(page) || it->second.prnIds[std::size_t(page)] == 0) {
        err = BL_F_INVALIDPARAM;
        return nullptr;
    }
    return &it->second;
}

std::int32_t MyPrnId(Model& m, BHANDLE h, std::int32_t jobId, std::int32_t page, std::int32_t* id) {
    std::int32_t err = BL_OK;
    const Job* job = FindJob(m, h, jobId, page, err);
    if (!job) return err;
    if (!id) return BL_F_INVALIDPARAM;
    *id = job->prnIds[std::size_t(page)];
    return BL_OK;
}

// Hands out a pointer to the stored bytes rather than a copy, so the caller must neither free it
// nor use it after Reset.
std::int32_t MyPrnData(Model& m, BHANDLE h, std::int32_t jobId, std::int32_t page, const std::uint8_t** data,
                       std::int32_t* length) {
    std::int32_t err = BL_OK;
    const Job* job = FindJob(m, h, jobId, page, err);
    if (!job) return err;
    if (!data || !length) return BL_F_INVALIDPARAM;
    *data = job->data[std::size_t(page)].data();
    *length = std::int32_t(job->data[std::size_t(page)].size());
    return BL_OK;
}

// While a firmware transfer is pending, nothing counts as print data, even if it begins with the
// magic. The length test comes before the read of the first four bytes.
bool IsPrintData(const Device& d, const std::uint8_t* data, std::int32_t length) {
    return d.firmware.pending.empty() && data && length >= 4 && Get32(data) == kPrintDataMagic;
}

// Unpacks the layout that PrintDocument writes. The magic is not tested again, so IsPrintData has
// to be asked first. A job the module already holds is replaced.
std::int32_t TakePrintData(Model&, Device& d, const std::uint8_t* data, std::int32_t length) {
    if (length < std::int32_t(kDataHeader)) return BL_F_INVALIDPARAM;
    const std::uint32_t w = Get32(data + 12), h = Get32(data + 16);
    // The limit of 4096 keeps the product small: at most 4096 * 4096 * 4 = 67108864 bytes of
    // pixels. The length must then match exactly, so the row copies below stay inside the data.
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || std::size_t(length) != kDataHeader + std::size_t(w) * h * 4)
        return BL_F_INVALIDPARAM;
    // The data names no module, so it goes to the first printer of the device.
    const std::uint8_t module = PrinterOf(d);
    if (!module) return BL_F_NOTEXISTMODULE;
    Current c;
    c.prnId = std::int32_t(Get32(data + 4));
    c.page = std::int32_t(Get32(data + 8));
    c.image = QImage(int(w), int(h), QImage::Format_RGB32);
    for (std::uint32_t y = 0; y < h; ++y)
        std::memcpy(c.image.scanLine(int(y)), data + kDataHeader + std::size_t(y) * w * 4, std::size_t(w) * 4);
    S().modules[{&d, module}].job = std::move(c);
    return BL_OK;
}

// Deleting when no job is held is an error, not a success without effect.
std::int32_t DeleteCurrent(Device& d, std::uint8_t module) {
    if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
    ModuleJobs& mj = S().modules[{&d, module}];
    if (!mj.job) return BL_F_INVALIDPARAM;
    mj.job.reset();
    return BL_OK;
}

// Takes a snapshot of the held job's id, or clears the view when there is none.
std::int32_t UpdateCurrent(Device& d, std::uint8_t module) {
    if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
    ModuleJobs& mj = S().modules[{&d, module}];
    mj.view = mj.job ? std::optional<std::int32_t>(mj.job->prnId) : std::nullopt;
    return BL_OK;
}

std::int32_t CurrentId(Device& d, std::uint8_t module, std::int32_t* id) {
    if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
    if (!id) return BL_F_INVALIDPARAM;
    const ModuleJobs& mj = S().modules[{&d, module}];
    if (!mj.view) return BL_F_INVALIDPARAM;  // no job (or the view was never refreshed)
    *id = *mj.view;
    return BL_OK;
}

// Serves printers (0x40) and laminators (0x50). A printer needs a job and uses it up; a laminator
// needs just a card. A nonzero feed brings a card in first.
std::int32_t PrintStart(Model& m, Device& d, std::uint8_t module, std::int32_t feed) {
    if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
    const std::uint8_t kind = module & 0xF0;
    if (kind != 0x40 && kind != 0x50) return BL_F_INVALIDPARAM;
    ModuleJobs& mj = S().modules[{&d, module}];
    // Tested before feeding, so that no card is moved when there is nothing to print.
    if (kind == 0x40 && !mj.job) return BL_F_PRINT;
    if (feed) {
        // A card fed in for the print reaches the printer as a moved card
        // does: it meets the ribbon check and uses its panel.
        std::int32_t r = m.Feed(d, module);
        if (r == BL_OK) r = m.Arrive(d, module);
        if (r != BL_OK) return r;
    }
    // Reached with or without feeding: the card must lie in this very module, not merely somewhere
    // in the device.
    if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
    if (kind == 0x50) {
        S().laminated.push_back(d.cfg.deviceName);
        return BL_OK;
    }
    // The job is kept on this way out, so the print can be started again later.
    if (d.ribbonEmpty) return BL_F_EMPTYRIBBON;
    PrintedSide side{d.cfg.deviceName, module, mj.job->prnId, mj.job->page, mj.job->image.width(),
                     mj.job->image.height(), {}};
    // Copies the image row by row into one array, so pixel (x, y) ends up at y * width + x.
    for (int y = 0; y < side.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(mj.job->image.constScanLine(y));
        side.pixels.insert(side.pixels.end(), row, row + side.width);
    }
    // The printed side goes where every printed card goes ([Printers]
    // Output=, else $BRELO_ROOT/printed), with its line in cards.log.
    std::string folder = m.outputFolder;
    // With neither folder given, no picture and no log line are written, yet the side still counts
    // as printed.
    if (folder.empty() && std::getenv("BRELO_ROOT")) folder = BreloRoot() + "/printed";
    if (!folder.empty()) {
        const QString dir = QString::fromStdString(folder);
        QDir().mkpath(dir);
        // The id goes into the name as at least four hexadecimal digits, so 0x1001 gives
        // "-print1001"; the page is added after the stem.
        const std::string stem = printing::UniquePictureStem(
            folder, printing::PictureNamePart(d.cfg.deviceName) + "-print" +
                        QStringLiteral("%1").arg(mj.job->prnId, 4, 16, QLatin1Char('0')).toStdString());
        const QString name = QString::fromStdString(stem) + QStringLiteral("-page%1.png").arg(side.page);
        // A picture that can't be written doesn't fail the print. The log then shows "-" as its
        // name and says so in the outcome.
        const bool saved = mj.job->image.save(dir + QLatin1Char('/') + name, "PNG");
        QFile log(dir + QStringLiteral("/cards.log"));
        const QString line = QStringLiteral("device=%1 print=%2 page=%3 picture=%4 outcome=%5\n")
                                 .arg(QString::fromStdString(d.cfg.deviceName))
                                 .arg(mj.job->prnId, 4, 16, QLatin1Char('0'))
                                 .arg(side.page)
                                 .arg(saved ? name : QStringLiteral("-"))
                                 .arg(saved ? QStringLiteral("printed") : QStringLiteral("printed, picture not written"));
        if (log.open(QIODevice::Append)) log.write(line.toUtf8());
    }
    // The side is moved from here, so whatever needs its page must come before.
    S().printed.push_back(std::move(side));
    mj.job.reset();  // a job prints once
    return BL_OK;
}

std::vector<PrintedSide> Printed() { return S().printed; }
std::vector<std::string> Laminated() { return S().laminated; }
// Sets the id that the next rendered page gets. It should not be 0, which marks a page missing
// from its job.
void SetNextPrnId(std::int32_t id) { S().nextPrnId = id; }
// Replaces the whole state, counters included. Pointers handed out by Preview for composed pages
// and by MyPrnData are invalid afterwards.
void Reset() { S() = State{}; }

}  // namespace brelo::vprinter::jobs
