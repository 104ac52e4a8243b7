// The module strip: the picture and its size for each module type, and
// their layout side by side, centred in the strip.
#include "ModuleStrip.h"

#include <QPainter>
#include <algorithm>

namespace travik {

QSize ModulePictureSize(int type) {
    switch (type) {
        case 1: return {42, 133};  // input hopper
        case 2: return {42, 133};  // multi-input hopper
        case 3: return {88, 133};  // encoder
        case 4: return {89, 133};  // printer
        case 5: return {88, 133};  // laminator
        case 6: return {40, 133};  // flipper
        case 7: return {36, 133};  // output hopper
        default: return {};
    }
}

QImage ModulePicture(int type) {
    const QSize size = ModulePictureSize(type);
    if (size.isEmpty()) return {};
    QImage img(size, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int w = size.width(), h = size.height();
    const QColor housing(0x5A, 0x6E, 0x86), panel(0xD8, 0xDE, 0xE6), accent(0x2E, 0x8B, 0xC0), slot(0x30, 0x30, 0x30);
    // A housing on a base line, with a card slot at the card path's height.
    p.setPen(QPen(housing.darker(130), 1));
    p.setBrush(panel);
    const QRect body(1, 24, w - 3, h - 30);
    p.drawRoundedRect(body, 3, 3);
    p.setBrush(housing);
    p.drawRect(QRect(1, h - 8, w - 3, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(slot);
    p.drawRect(QRect(1, 88, w - 3, 3));
    switch (type) {
        case 1:
        case 2: {
            // A card magazine on top: a stack of cards, two stacks for the multi-hopper.
            const int stacks = type == 2 ? 2 : 1;
            for (int s = 0; s < stacks; ++s) {
                const int sx = 5 + s * (w - 10) / 2, sw = (w - 10) / stacks - 2;
                p.setBrush(accent);
                p.drawRect(QRect(sx, 4, sw, 56));
                p.setBrush(Qt::white);
                for (int k = 0; k < 6; ++k) p.drawRect(QRect(sx + 2, 8 + k * 8, sw - 4, 3));
            }
            break;
        }
        case 3:
        case 4:
        case 5: {
            // A wide unit: a lid, a display window and a ribbon or film roll.
            p.setBrush(housing);
            p.drawRoundedRect(QRect(4, 10, w - 9, 22), 4, 4);
            p.setBrush(QColor(0x9C, 0xD3, 0x6A));
            p.drawRect(QRect(10, 40, w / 2 - 8, 14));
            p.setBrush(type == 5 ? QColor(0xE0, 0xB0, 0x40) : accent);
            p.drawEllipse(QPoint(w - 22, 58), 12, 12);
            p.setBrush(Qt::white);
            p.drawEllipse(QPoint(w - 22, 58), 4, 4);
            if (type == 3) {
                p.setBrush(QColor(0xC0, 0x40, 0x20));
                p.drawRect(QRect(10, 100, w - 20, 6));
            }
            break;
        }
        case 6: {
            // A narrow unit with a turning drum.
            p.setBrush(accent);
            p.drawEllipse(QPoint(w / 2, 89), w / 2 - 6, w / 2 - 6);
            p.setBrush(Qt::white);
            p.drawRect(QRect(6, 87, w - 12, 5));
            break;
        }
        case 7: {
            // An output tray on top.
            p.setBrush(accent);
            p.drawRect(QRect(4, 8, w - 8, 40));
            p.setBrush(Qt::white);
            p.drawRect(QRect(7, 36, w - 14, 4));
            break;
        }
        default: break;
    }
    return img;
}

StripLayout LayoutModulePictures(const BreloPModuleList& list, const QRect& strip) {
    StripLayout out;
    const int n = std::clamp(list.count, 0, kStripModules);
    // A strip lower than the pictures (a small dialog font) shows them
    // made smaller alike, whole.
    int tallest = 0;
    for (int i = 0; i < n; ++i) tallest = std::max(tallest, ModulePictureSize((list.modules[i] & 0xFF) >> 4).height());
    const double scale = tallest > strip.height() && strip.height() > 0 ? double(strip.height()) / tallest : 1.0;
    QRect row;
    for (int i = 0; i < n; ++i) {
        const int type = (list.modules[i] & 0xFF) >> 4;
        const QSize size = (QSizeF(ModulePictureSize(type)) * scale).toSize();
        // Each picture stands at the right edge of those placed before it.
        const int left = row.isNull() ? 0 : row.right() + 1;
        if (size.isEmpty()) {
            out.rects[static_cast<std::size_t>(i)] = QRect(left, 0, 0, 0);
            continue;
        }
        out.types[static_cast<std::size_t>(i)] = type;
        out.rects[static_cast<std::size_t>(i)] = QRect(QPoint(left, 0), size);
        row = row.isNull() ? out.rects[static_cast<std::size_t>(i)] : row.united(out.rects[static_cast<std::size_t>(i)]);
    }
    const int dx = strip.left() + (strip.width() - row.width()) / 2 - row.left();
    const int dy = strip.top() - row.top();
    for (int i = 0; i < n; ++i) out.rects[static_cast<std::size_t>(i)].translate(dx, dy);
    return out;
}

}  // namespace travik
