// Card printing on the virtual printer: one card at a time through its
// print time, each used side rendered and written as fast PNGs on delivery,
// or the print's scheduled fault shown in the status words.
#include "vprinter/CardPrinting.h"
#include "vprinter/CardPicture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <zlib.h>
#ifdef BRELO_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "platform/Clock.h"
#include "platform/Text.h"
#include "vprinter/Documents.h"

namespace brelo::vprinter {

struct CardPrint {
    std::int32_t jobId = 0;
    std::uint64_t end = 0;  // shortenable clock
    // A BreloComm2 print ends once its time is over and status reads have
    // shown it printing kShownReads times (or someone waits for its end):
    // a reader that polls for the start never misses a short print.
    int shown = 0;
    std::optional<Fault> fault;
    std::vector<std::pair<std::string, QImage>> files;  // name suffix, image
    std::string values;
};

namespace printing {
namespace {

constexpr int kShownReads = 3;
// A PNG of the picture, made for speed: a picture of at most 256 colours
// (a card's side mostly is) as palette indices, otherwise as RGB (RGBA when
// it has an alpha channel); no row filter, deflate at a fast level
// (libdeflate's where the build has it). Lossless: it reads back pixel for
// pixel.
QByteArray FastPng(const QImage& picture) {
    const bool alpha = picture.hasAlphaChannel();
    const QImage::Format rowFormat = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const bool rgb32 = !alpha && (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32);
    const QImage image = picture.format() == rowFormat || rgb32 ? picture : picture.convertToFormat(rowFormat);
    const int w = image.width(), h = image.height();
    // The palette: colours by first appearance, found through a small table.
    std::vector<QRgb> palette;
    thread_local std::vector<unsigned char> raw;
    bool indexed = rgb32;
    if (indexed) {
        constexpr std::size_t kSlots = 1024;
        std::array<std::int32_t, kSlots> slot;
        slot.fill(-1);
        const std::size_t rowBytes = static_cast<std::size_t>(w);
        raw.resize((rowBytes + 1) * static_cast<std::size_t>(h));
        QRgb last = 0;
        unsigned char lastIndex = 0;
        bool haveLast = false;
        for (int y = 0; y < h && indexed; ++y) {
            unsigned char* o = raw.data() + (rowBytes + 1) * static_cast<std::size_t>(y);
            *o++ = 0;
            const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = px[x] & 0xFFFFFFu;
                if (haveLast && c == last) {
                    o[x] = lastIndex;
                    continue;
                }
                std::size_t at = (c * 2654435761u) % kSlots;
                while (slot[at] >= 0 && palette[static_cast<std::size_t>(slot[at])] != c) at = (at + 1) % kSlots;
                if (slot[at] < 0) {
                    if (palette.size() == 256) {
                        indexed = false;
                        break;
                    }
                    slot[at] = static_cast<std::int32_t>(palette.size());
                    palette.push_back(c);
                }
                last = c;
                lastIndex = static_cast<unsigned char>(slot[at]);
                haveLast = true;
                o[x] = lastIndex;
            }
        }
    }
    // Few colours take fewer bits a pixel: the index rows are packed in place.
    int depth = 8;
    if (indexed) {
        depth = palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : palette.size() <= 16 ? 4 : 8;
        if (depth < 8) {
            const std::size_t from = static_cast<std::size_t>(w) + 1;
            const std::size_t to = (static_cast<std::size_t>(w) * static_cast<std::size_t>(depth) + 7) / 8 + 1;
            const int perByte = 8 / depth;
            for (int y = 0; y < h; ++y) {
                const unsigned char* in = raw.data() + from * static_cast<std::size_t>(y) + 1;
                unsigned char* o = raw.data() + to * static_cast<std::size_t>(y);
                *o++ = 0;
                for (int x = 0; x < w; x += perByte) {
                    unsigned v = 0;
                    for (int k = 0; k < perByte; ++k)
                        v = (v << depth) | (x + k < w ? in[x + k] : 0u);
                    *o++ = static_cast<unsigned char>(v);
                }
            }
            raw.resize(to * static_cast<std::size_t>(h));
        }
    }
    const int bytes = indexed ? 1 : alpha ? 4 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bytes);
    if (!indexed) {
        // The rows with their filter byte (0: none).
        raw.resize((rowBytes + 1) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            unsigned char* o = raw.data() + (rowBytes + 1) * static_cast<std::size_t>(y);
            *o++ = 0;
            if (rgb32) {
                const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < w; ++x, o += 3) {
                    o[0] = static_cast<unsigned char>(qRed(px[x]));
                    o[1] = static_cast<unsigned char>(qGreen(px[x]));
                    o[2] = static_cast<unsigned char>(qBlue(px[x]));
                }
            } else {
                std::memcpy(o, image.constScanLine(y), rowBytes);
            }
        }
    }
    thread_local std::vector<unsigned char> packed;
    std::size_t packedSize = 0;
#ifdef BRELO_HAVE_LIBDEFLATE
    // Level 1 for palette indices (as small as level 2's and quicker), 2 for
    // colours (level 1 leaves them ten times as large).
    struct Compressor {
        explicit Compressor(int level) : c(libdeflate_alloc_compressor(level)) {}
        ~Compressor() { libdeflate_free_compressor(c); }
        libdeflate_compressor* c;
    };
    thread_local Compressor forIndices(1), forColours(2);
    const Compressor& compressor = indexed ? forIndices : forColours;
    if (!compressor.c) return {};
    packed.resize(libdeflate_zlib_compress_bound(compressor.c, raw.size()));
    packedSize = libdeflate_zlib_compress(compressor.c, raw.data(), raw.size(), packed.data(), packed.size());
    if (packedSize == 0) return {};
#else
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    packed.resize(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) return {};
    packedSize = size;
#endif
    QByteArray out("\x89PNG\r\n\x1A\n", 8);
    auto be32 = [](QByteArray& b, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.append(char((v >> s) & 0xFF));
    };
    auto chunk = [&](const char* type, const char* data, std::size_t size) {
        be32(out, static_cast<std::uint32_t>(size));
        const qsizetype at = out.size();
        out.append(type, 4).append(data, static_cast<qsizetype>(size));
        be32(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.constData() + at),
                                                   static_cast<uInt>(out.size() - at))));
    };
    QByteArray header;
    be32(header, static_cast<std::uint32_t>(w));
    be32(header, static_cast<std::uint32_t>(h));
    header.append(char(depth)).append(char(indexed ? 3 : alpha ? 6 : 2)).append(char(0)).append(char(0)).append(char(0));
    chunk("IHDR", header.constData(), static_cast<std::size_t>(header.size()));
    if (indexed) {
        QByteArray colours;
        for (QRgb c : palette) colours.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        chunk("PLTE", colours.constData(), static_cast<std::size_t>(colours.size()));
    }
    chunk("IDAT", reinterpret_cast<const char*>(packed.data()), packedSize);
    chunk("IEND", nullptr, 0);
    return out;
}

// Writes the card pictures: each is encoded and written by one of a few
// threads of its own, so a run goes on while they are written. At most
// kPending pictures wait (a new one waits for room); Flush returns once
// every picture handed over is in its file.
class PictureWriter {
public:
    static PictureWriter& Instance() {
        static PictureWriter writer;
        return writer;
    }
    void Write(const QString& path, const QImage& image) {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [&] { return queue_.size() < kPending; });
        queue_.emplace_back(path, image);
        ++open_;
        work_.notify_one();
    }
    void Flush() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return open_ == 0; });
    }
    ~PictureWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    static constexpr std::size_t kPending = 8;
    PictureWriter() {
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Run(); });
    }
    void Run() {
        for (;;) {
            std::pair<QString, QImage> item;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) return;  // stopping with nothing left
                item = std::move(queue_.front());
                queue_.pop_front();
            }
            room_.notify_one();
            const QByteArray png = FastPng(item.second);
            QFile file(item.first);
            if (!png.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(png);
            file.close();
            std::lock_guard<std::mutex> lock(mutex_);
            if (--open_ == 0) done_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable work_, room_, done_;
    std::deque<std::pair<QString, QImage>> queue_;
    std::size_t open_ = 0;  // handed over and not yet in their files
    bool stop_ = false;
    std::vector<std::thread> threads_;
};


std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The chip contents worth logging: the contact chip's memory up to its last
// written byte; the contactless chip's written data blocks or files.
std::string ChipText(const Card& c) {
    std::size_t n = c.chipMemory.size();
    while (n > 0 && c.chipMemory[n - 1] == 0) --n;
    return Hex(std::vector<std::uint8_t>(c.chipMemory.begin(), c.chipMemory.begin() + std::ptrdiff_t(n)));
}

std::string ContactlessText(const Card& c) {
    std::string s;
    if (c.chip == ChipKind::Mifare1K) {
        for (int block = 1; block < 64; ++block) {
            if (block % 4 == 3) continue;  // sector trailers hold keys
            const auto* p = c.mifare.memory.data() + block * 16;
            std::vector<std::uint8_t> b(p, p + 16);
            if (std::all_of(b.begin(), b.end(), [](std::uint8_t x) { return x == 0; })) continue;
            s += (s.empty() ? "" : ",") + std::to_string(block) + ":" + Hex(b);
        }
    } else if (c.chip == ChipKind::Desfire) {
        for (const auto& [app, files] : c.desfire.apps)
            for (const auto& [file, data] : files)
                s += (s.empty() ? "" : ",") + std::to_string(app) + "/" + std::to_string(file) + ":" + Hex(data);
    }
    return s;
}

void Log(Model& m, Device& d, std::int32_t jobId, const std::string& values, const char* outcome) {
    if (m.outputFolder.empty() || !d.card) return;
    const Card& c = *d.card;
    std::string tracks;
    for (int i = 0; i < 4; ++i) tracks += (i ? "|" : "") + c.tracks[i];
    std::string line = "device=" + d.cfg.deviceName + " job=" + std::to_string(jobId) + " values=" + values +
                       " tracks=" + tracks + " chip=" + ChipText(c) + " contactless=" + ContactlessText(c) +
                       " uid=" + Hex(c.uid) + " outcome=" + outcome;
    if (!d.cardFault.empty()) line += " fault=" + d.cardFault;
    line += "\n";
    QDir().mkpath(QString::fromStdString(m.outputFolder));
    QFile f(QString::fromStdString(m.outputFolder + "/cards.log"));
    if (f.open(QIODevice::Append)) f.write(line.data(), qint64(line.size()));
}

void Leave(Model& m, Device& d, bool delivered) {
    if (!d.card) return;
    m.finished.push_back({d.cfg.deviceName, false, std::move(*d.card)});
    (void)delivered;
    d.card.reset();
    d.cardModule = 0;
    d.cardPosition = 0;
    d.jammed = d.encodeFailed = false;
    d.icPowered = d.rfPowered = d.headDown = d.laserTurned = false;
    d.rf.Reset();
    d.readBuffer = {};
    d.cardFault.clear();
    d.cardValues.clear();
    d.cardJob = 0;
}

void Complete(Model& m, Device& d) {
    const std::shared_ptr<CardPrint> p = d.print;
    d.print.reset();
    if (!p->fault) {
        const QString dir = QString::fromStdString(m.outputFolder);
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            const std::string stem =
                UniquePictureStem(m.outputFolder, PictureNamePart(d.cfg.deviceName) + "-job" + std::to_string(p->jobId));
            for (const auto& [suffix, image] : p->files)
                PictureWriter::Instance().Write(dir + "/" + QString::fromStdString(stem + suffix + ".png"), image);
        }
        Log(m, d, p->jobId, p->values, "delivered");
        Leave(m, d, true);
        d.lastFinishedJob = static_cast<std::uint16_t>(p->jobId);
        d.lastPrintResult = BL_OK;
    } else {
        d.cardValues = p->values;
        d.cardJob = p->jobId;
        switch (*p->fault) {
            case Fault::CardJam:
                d.Jam(1);
                d.cardFault = "card jam";
                d.lastPrintResult = BL_F_CARDMOVE;
                break;
            case Fault::RibbonOut:
                d.ribbonEmpty = true;
                d.faultUntilReset = true;
                d.cardFault = "ribbon out";
                d.lastPrintResult = BL_F_EMPTYRIBBON;
                break;
            default:
                d.cardValues = p->values;
                d.cardJob = p->jobId;
                // The device went away with the card in it.
                d.cardFault = "device gone";
                Log(m, d, p->jobId, p->values, "lost");
                Leave(m, d, false);
                d.present = false;
                d.lastPrintResult = BL_F_DEVIO;
                break;
        }
    }
    if (d.jobCallback) {
        // The library reports the job on a thread of its own.
        auto* cb = reinterpret_cast<BreloPJobCallback>(d.jobCallback);
        const BreloPJobEvent event{p->jobId, d.lastPrintResult, 0x40};
        std::thread([cb, event] {
            BreloPJobEvent e = event;
            cb(&e);
        }).detach();
    }
}

std::string ValuesText(Model& m, BHANDLE h) {
    std::vector<std::pair<std::u16string, std::u16string>> values;
    docs::FieldValues(m, h, &values);
    std::string s;
    for (const auto& [name, value] : values)
        s += (s.empty() ? "" : "|") + brelo::U16ToUtf8(name) + "=" + brelo::U16ToUtf8(value);
    return s;
}

}  // namespace

QByteArray CardPicturePng(const QImage& picture) { return FastPng(picture); }

std::string PictureNamePart(const std::string& name) {
    std::string out;
    for (char c : name) out.push_back((std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_');
    return out.empty() ? std::string("printer") : out;
}

std::string UniquePictureStem(const std::string& folder, const std::string& stem) {
    const QDir dir(QString::fromStdString(folder));
    for (int k = 1;; ++k) {
        const std::string candidate = k == 1 ? stem : stem + "." + std::to_string(k);
        if (dir.entryList({QString::fromStdString(candidate) + QStringLiteral("-*")}, QDir::Files).isEmpty())
            return candidate;
    }
}

std::int32_t Start(Model& m, BHANDLE h, std::int32_t backSide, std::int32_t* jobId) {
    std::int32_t err = BL_OK;
    Device* d = m.DeviceOf(h, err);
    if (!d) return err;
    Advance(m);
    if (d->print) return BL_F_PRINT;
    // The fault of the card before this one shows until it is dealt with.
    if (d->jammed) return BL_F_CARDMOVE;
    if (d->ribbonEmpty) return BL_F_EMPTYRIBBON;
    std::array<bool, 4> used{};
    if (docs::UsedPages(m, h, &used) != BL_OK) return BL_F_DEVNOTOPENED;
    // The panels are drawn before a card is taken: a side that cannot be
    // drawn (no drawing in this host, a design that does not load) fails
    // the print with its error code, and no card leaves with empty panels.
    std::vector<std::pair<std::string, QImage>> files;
    if (!m.outputFolder.empty()) {
        // The front; the back when the design has one and it is printed.
        for (int page = 0; page < 4; ++page) {
            if (!used[std::size_t(page)] && page != 0) continue;
            if ((page == 1 || page == 3) && backSide == 0 && d->cfg.family == Family::Comm2) continue;
            // The whole side, and its overlay and UV panels where it has them.
            QImage side, overlay, uv;
            std::int32_t sideResult = BL_F_INVALIDPARAM, overlayResult = BL_F_INVALIDPARAM, uvResult = BL_F_INVALIDPARAM;
            const std::int32_t drawn = docs::RenderPages(m, h, page, {0xFu, 1u << 2, 1u << 3}, {&side, &overlay, &uv},
                                                         {&sideResult, &overlayResult, &uvResult});
            const std::int32_t failed = drawn != BL_OK ? drawn : sideResult;
            if (failed != BL_OK) {
                d->lastPrintResult = failed;
                return failed;
            }
            const std::string name = "-side" + std::to_string(page);
            files.emplace_back(name, side);
            if (overlayResult == BL_OK) files.emplace_back(name + "-overlay", overlay);
            if (uvResult == BL_OK) files.emplace_back(name + "-uv", uv);
        }
    }
    if (!d->card) {
        // No card was brought in: the printer takes one itself.
        std::uint8_t hopper = 0;
        for (std::uint8_t mod : d->cfg.modules)
            if ((mod & 0xF0) == 0x10) hopper = mod;
        const std::int32_t r = m.Feed(*d, hopper);
        if (r != BL_OK) return r;
    }
    // The card printed goes through the printer, which uses its panels: a
    // card that is not there yet (taken in here, or waiting at the encoder)
    // meets the ribbon check now; one that was moved there was counted then.
    if ((d->cardModule & 0xF0) != 0x40) {
        if (const std::int32_t r = m.Arrive(*d, 0x40); r != BL_OK) {
            d->lastPrintResult = r;
            return r;
        }
    }
    auto p = std::make_shared<CardPrint>();
    p->jobId = d->nextJobId;
    d->nextJobId = d->nextJobId >= 0xFFFF ? 1 : d->nextJobId + 1;
    const int number = ++d->printsStarted;
    const auto f = d->cfg.printFaults.find(number);
    if (f != d->cfg.printFaults.end()) p->fault = f->second;
    p->values = ValuesText(m, h);
    p->files = std::move(files);
    p->end = brelo::ScaledTickCount() + d->cfg.printTimeMs;
    d->print = p;
    if (jobId) *jobId = p->jobId;
    return BL_OK;
}

void SeenPrinting(const Device& d) {
    if (d.print) ++d.print->shown;
}

bool Busy(Model& m, BHANDLE h) {
    Advance(m);
    const auto it = m.handles.find(h);
    return it != m.handles.end() && it->second.device && it->second.device->print;
}

void Advance(Model& m) {
    const std::uint64_t now = brelo::ScaledTickCount();
    for (auto& d : m.devices)
        if (d->print && now >= d->print->end && (d->print->shown >= kShownReads || d->cfg.family == Family::CommP)) Complete(m, *d);
}

void CardLeaves(Model& m, Device& d, const char* outcome) {
    Log(m, d, d.cardJob, d.cardValues, outcome);
    d.cardFault.clear();
    d.cardValues.clear();
    d.cardJob = 0;
}

std::int32_t JobInfo(Model& m, BHANDLE h, BreloPJobInfo* info) {
    std::int32_t err = BL_OK;
    Device* d = m.DeviceOf(h, err);
    if (!d) return err;
    if (!info) return BL_F_INVALIDPARAM;
    Advance(m);
    std::memset(info, 0, sizeof(*info));
    info->jobId = d->print ? d->print->jobId : d->lastFinishedJob;
    info->remaining = d->print ? 1 : 0;
    return BL_OK;
}

void WaitIdle(BHANDLE h) {
    const std::uint64_t begin = brelo::ScaledTickCount();
    while (brelo::ScaledTickCount() - begin < 600000) {
        const bool busy = VirtualPrinter::Instance().Locked([&](Model& m) {
            const auto it = m.handles.find(h);
            if (it != m.handles.end() && it->second.device && it->second.device->print)
                it->second.device->print->shown = kShownReads;
            return Busy(m, h);
        });
        if (!busy) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace printing

void AdvancePrinting(Model& m) { printing::Advance(m); }

void FlushCardPictures() { printing::PictureWriter::Instance().Flush(); }

}  // namespace brelo::vprinter
