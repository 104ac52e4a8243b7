// The device state display: the colour of each level, the status lines the
// module entries decode to, and the picture of the state area drawn off
// screen for the window.
#include "DeviceState.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "StatusTexts.h"
#include "framework/Dialog.h"
#include "platform/Format.h"

namespace travik {

// Levels 1 to 3 have their own colours; 0 and any other value fall back to black, the colour the
// headings are drawn in.
QColor LevelColor(int level) {
    switch (level) {
        case 1: return QColor(0x40, 0x20, 0xC0);
        case 2: return QColor(0xC0, 0x40, 0x20);
        case 3: return QColor(0xC0, 0x20, 0x20);
        default: return QColor(0, 0, 0);
    }
}

QColor DeviceStateBackground() { return QColor(0xF0, 0xF0, 0xF0); }

// The top margin is larger than the others: a group of 200 by 100 at the origin leaves an area of
// 192 by 80 that starts at (4, 16).
QRect DeviceStateArea(const QRect& g) { return g.adjusted(4, 16, -4, -4); }

std::vector<StatusLine> StatusLines(const StateEntries& entries) {
    std::vector<StatusLine> lines;
    for (const ModuleStateEntry& e : entries) {
        // Addresses 0 and 0xFF stand for no module and give no lines. Every other entry gives a
        // name, a state heading and a status heading, in this order and even with no bit text
        // between them. The drawing relies on that for its indents.
        if (e.address == 0 || e.address == 0xFF) continue;
        lines.push_back({LineKind::Name, FormatModuleName(e.address), 0});
        lines.push_back({LineKind::StateHeading, brelo::Format(u"State : [%02X]", e.state), 0});
        for (int bit = 0; bit < 8; ++bit) {
            const BitText t = DecodeStateBit(e.state, bit);
            if (!t.text.empty()) lines.push_back({LineKind::StateBit, t.text, t.level});
        }
        lines.push_back({LineKind::StatusHeading, brelo::Format(u"Status : [%016I64X]", e.status), 0});
        for (int bit = 0; bit < 64; ++bit) {
            // The address is passed along because the same status bit can have a different text
            // for another module. Bits without a text are left out.
            const BitText t = DecodeStatusBits(e.address, e.status, bit);
            if (!t.text.empty()) lines.push_back({LineKind::StatusBit, t.text, t.level});
        }
    }
    return lines;
}

namespace {

QFont ArialFont(int height, bool bold) {
    QFont f = brelo::DialogFont(u"Arial", 8);
    // The heights are cell heights; the character height is a little less.
    f.setPixelSize(std::max(1, height * 4 / 5));
    f.setBold(bold);
    return f;
}

}  // namespace

QImage RenderDeviceState(const StateEntries& entries, const QSize& size, qreal pixelRatio) {
    const qreal ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    // The size is in logical pixels: 200 by 100 at a ratio of 1.5 makes an image of 300 by 150. An
    // empty size becomes 1 by 1, since a painter cannot work on a null image.
    QImage image((QSizeF(size.expandedTo(QSize(1, 1))) * ratio).toSize(), QImage::Format_RGB888);
    image.setDevicePixelRatio(ratio);
    image.fill(DeviceStateBackground());
    QPainter p(&image);
    const QFont nameFont = ArialFont(15, true), headingFont = ArialFont(13, true), lineFont = ArialFont(13, false);
    int x = 0, y = 0, h = 0;
    // Measures a line, draws it at the current place and keeps its height.
    auto draw = [&](const QFont& f, const std::u16string& text, const QColor& colour) {
        p.setFont(f);
        p.setPen(colour);
        const QString s = QString::fromStdU16String(text);
        // The height is kept after the call, because the gap before the next line is computed from
        // the line drawn last.
        h = QFontMetrics(f).height();
        // The rectangle is four times as wide as the area, so a long line runs on to the image's
        // edge and is cut there.
        p.drawText(QRect(x, y, size.width() * 4, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    };
    bool first = true;
    for (const StatusLine& l : StatusLines(entries)) {
        switch (l.kind) {
            case LineKind::Name:
                // The entry before ends one and a half lines further down.
                if (!first) {
                    y += h * 3 / 2;
                    // The indent returns to 0 for the next name. Within an entry it goes 0 for the
                    // name, 8 for the state heading, 16 for its bits, 8 for the status heading and
                    // 16 again, so skipping one of the headings would shift all later entries.
                    x -= 16;
                }
                first = false;
                draw(nameFont, l.text, Qt::black);
                y += h;
                break;
            case LineKind::StateHeading:
                x += 8;
                y += h / 2;
                draw(headingFont, l.text, Qt::black);
                y += h;
                x += 8;
                break;
            case LineKind::StateBit:
                draw(lineFont, l.text, LevelColor(l.level));
                y += h;
                break;
            case LineKind::StatusHeading:
                x -= 8;
                y += h / 2;
                draw(headingFont, l.text, Qt::black);
                x += 8;
                y += h;
                break;
            case LineKind::StatusBit:
                draw(lineFont, l.text, LevelColor(l.level));
                y += h;
                break;
        }
    }
    return image;
}

}  // namespace travik
