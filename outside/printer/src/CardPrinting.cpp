#include "vprinter/CardPrinting.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include <zlib.h>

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
    // Name suffix and the picture's PNG bytes, encoded on a thread of their
    // own while the card is printed; written once the card is delivered.
    std::vector<std::pair<std::string, std::shared_future<QByteArray>>> files;
    std::string values;
};

namespace printing {
namespace {

constexpr int kShownReads = 3;
// A PNG of the picture, made for speed: rows without a filter, the
// fastest deflate level. Lossless: it reads back pixel for pixel (RGB, or
// RGBA when the picture has an alpha channel).
QByteArray FastPng(const QImage& picture) {
    const bool alpha = picture.hasAlphaChannel();
    const QImage image = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int w = image.width(), h = image.height(), bytes = alpha ? 4 : 3;
    QByteArray out("\x89PNG\r\n\x1A\n", 8);
    auto be32 = [](QByteArray& b, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.append(char((v >> s) & 0xFF));
    };
    auto chunk = [&](const char* type, const QByteArray& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        const qsizetype at = out.size();
        out.append(type, 4).append(data);
        be32(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.constData() + at),
                                                   static_cast<uInt>(out.size() - at))));
    };
    QByteArray header;
    be32(header, static_cast<std::uint32_t>(w));
    be32(header, static_cast<std::uint32_t>(h));
    header.append(char(8)).append(char(alpha ? 6 : 2)).append(char(0)).append(char(0)).append(char(0));
    chunk("IHDR", header);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * bytes;
    QByteArray raw(static_cast<qsizetype>((rowBytes + 1) * static_cast<std::size_t>(h)), '\0');
    for (int y = 0; y < h; ++y)
        std::memcpy(raw.data() + static_cast<qsizetype>((rowBytes + 1) * y) + 1, image.constScanLine(y), rowBytes);
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    QByteArray packed(static_cast<qsizetype>(packedSize), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                  static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    packed.truncate(static_cast<qsizetype>(packedSize));
    chunk("IDAT", packed);
    chunk("IEND", QByteArray());
    return out;
}

std::shared_future<QByteArray> EncodeLater(const QImage& image) {
    return std::async(std::launch::async, [image] { return FastPng(image); }).share();
}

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
            for (const auto& [suffix, png] : p->files) {
                QFile file(dir + "/" + QString::fromStdString(d.cfg.deviceName + "-job" + std::to_string(p->jobId) +
                                                              suffix + ".png"));
                const QByteArray& bytes = png.get();
                if (!bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
            }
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
                d.jammed = true;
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
    if (!d->card) {
        // No card was brought in: the printer takes one itself.
        std::uint8_t hopper = 0;
        for (std::uint8_t mod : d->cfg.modules)
            if ((mod & 0xF0) == 0x10) hopper = mod;
        const std::int32_t r = m.Feed(*d, hopper);
        if (r != BL_OK) return r;
    }
    auto p = std::make_shared<CardPrint>();
    p->jobId = d->nextJobId;
    d->nextJobId = d->nextJobId >= 0xFFFF ? 1 : d->nextJobId + 1;
    const int number = ++d->printsStarted;
    const auto f = d->cfg.printFaults.find(number);
    if (f != d->cfg.printFaults.end()) p->fault = f->second;
    p->values = ValuesText(m, h);
    if (!m.outputFolder.empty()) {
        // The front; the back when the design has one and it is printed.
        for (int page = 0; page < 4; ++page) {
            if (!used[std::size_t(page)] && page != 0) continue;
            if ((page == 1 || page == 3) && backSide == 0 && d->cfg.family == Family::Comm2) continue;
            QImage side;
            if (docs::RenderPage(m, h, page, 0xF, &side) != BL_OK) continue;
            const std::string name = "-side" + std::to_string(page);
            p->files.emplace_back(name, EncodeLater(side));
            for (const auto& [bit, panel] : {std::pair{2, "-overlay"}, std::pair{3, "-uv"}}) {
                QImage image;
                if (docs::RenderPage(m, h, page, 1u << bit, &image) == BL_OK)
                    p->files.emplace_back(name + panel, EncodeLater(image));
            }
        }
    }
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

}  // namespace brelo::vprinter
