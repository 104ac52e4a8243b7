// Turns a packed device-independent bitmap (24 or 32 bits, either row
// order) from the printer libraries into a picture for the previews.
#include "core/PackedDib.h"

#include <cstdint>
#include <cstdlib>

#include "printlib/BreloTypes.h"

QImage PackedDibImage(const BreloBitmapInfoHeader* dib) {
    if (!dib || dib->biSize < 40 || (dib->biBitCount != 24 && dib->biBitCount != 32) || dib->biWidth <= 0 ||
        dib->biHeight == 0 || dib->biWidth > 20000 || std::abs(dib->biHeight) > 20000)
        return {};
    const int w = dib->biWidth, h = std::abs(dib->biHeight);
    const int bytes = dib->biBitCount / 8;
    const std::size_t stride = ((static_cast<std::size_t>(w) * dib->biBitCount + 31) / 32) * 4;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(dib) + dib->biSize;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + stride * static_cast<std::size_t>(dib->biHeight > 0 ? h - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) out[x] = qRgb(row[x * bytes + 2], row[x * bytes + 1], row[x * bytes]);
    }
    return img;
}
