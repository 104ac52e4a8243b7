// Text objects: the text is rendered as the card designer shows it (300 dots
// per inch, no antialiasing) to find where its ink falls; the controller then
// gets a text entity of matching height and width at that place.
#include "Text.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

#include "Lumark.h"
#include "platform/Text.h"
#include "platform/MulDiv.h"

namespace lumark {

// Picks a font height, lays the line into the object's margins by alignment and quarter turn,
// draws it on a card-sized image and scans the pixels for ink. MeasureText drives this, with
// ShrinkTextToFit supplying the height in size mode 4 and MakeTextFont building the font, so a
// fitted height and the final drawing use the same metrics. AddText turns the result into card
// units, sets the pen, then adds a text entity and corrects its character width until it matches
// the ink. Font parameters have to be set before each add, and the entity counter goes up only
// once the last move succeeds.
QFont MakeTextFont(const std::u16string& face, int height, int escapementTenths, bool bold, bool italic, bool underline) {
    QFont f(QString::fromStdU16String(face));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setBold(bold);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(underline);
    if (height < 0) {
        f.setPixelSize(std::max(1, -height));
    } else if (height > 0) {
        // A positive height is the cell height (character height plus
        // internal leading).
        f.setPixelSize(height);
        QFontMetrics fm(f);
        // Scales the pixel size so that the full line height comes out near the request: asked for
        // 40 and measuring 50, the font is set to 40 * 40 / 50 = 32.
        if (fm.height() > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / fm.height()))));
    } else {
        f.setPixelSize(12);
    }
    (void)escapementTenths;  // the turn is applied when drawing
    return f;
}

namespace {

QSize MeasureLine(const QFont& f, const QString& text) {
    QFontMetrics fm(f);
    return QSize(fm.horizontalAdvance(text), fm.height());
}

}  // namespace

// Searches by trial: measures at -37, scales that to the box, then steps one unit at a time.
// Heights are negative, so adding 1 makes the letters smaller.
int ShrinkTextToFit(const LayoutObject& o, const std::u16string& text, int pointScale) {
    const int ml = o.I16(obj::TxtMarginLeft), mt = o.I16(obj::TxtMarginTop), mr = o.I16(obj::TxtMarginRight),
              mb = o.I16(obj::TxtMarginBottom);
    const int left = 2 * ml, top = 2 * mt;
    const int right = ml + o.I32(obj::Width) - mr, bottom = mt + o.I32(obj::Height) - mb;
    // The doubled margins cancel to the object's size less both margins: width 200 with margins of
    // 5 gives left 10, right 200 and bw 190.
    const int bw = right - left, bh = bottom - top;
    const int rot = o.I32(obj::Rotation);
    const std::uint8_t style = o.U8(obj::TxtStyle);
    const int size = o.I32(obj::TxtSize);
    auto measure = [&](int height) {
        int hh = height;
        if (size > 0 && height > 0) hh = -brelo::MulDiv(height, 300, pointScale);
        QSize s = MeasureLine(MakeTextFont(o.face, hh, 0, style & 1, style & 2, style & 4), QString::fromStdU16String(text));
        // A quarter-turned line runs along the box's height, so its measures are swapped before
        // they are compared with bw and bh.
        if (rot == 90 || rot == 270) s.transpose();
        return s;
    };
    // A fit means one dimension matches the box exactly and the other does not exceed it.
    auto fits = [&](QSize s) {
        return (s.width() == bw && s.height() <= bh) || (s.height() == bh && s.width() <= bw);
    };
    QSize s = measure(-37);
    if (fits(s) || s.width() <= 0 || s.height() <= 0) return -37;
    // The larger of two negative heights is the smaller letter, so the tighter dimension decides.
    // Text of 200 x 50 in a box of 400 x 60 gives -74 and about -44, and the search starts from
    // -44. The check above keeps both divisors above zero.
    int h = std::max(brelo::MulDiv(-37, bw, s.width()), brelo::MulDiv(-37, bh, s.height()));
    int lastDir = 0, turns = 0;
    for (int i = 0; i < 4000; ++i) {
        s = measure(h);
        if (fits(s)) return h;
        const bool tooLarge = s.width() > bw || s.height() > bh;
        const int dir = tooLarge ? +1 : -1;  // +1 shrinks (less negative), -1 grows
        // With no exact fit the search swings between two heights. The second time growing
        // overshoots, it returns one step smaller: if -45 is too large after -44 was too small,
        // the answer is -44.
        if (lastDir == -1 && dir == +1 && ++turns == 2) return h + 1;
        lastDir = dir;
        h += dir;
        // A box with no room left inside its margins also ends here, at the smallest height.
        if (h >= -1) return -1;
    }
    return h;
}

TextMeasure MeasureText(const LayoutObject& o, const std::u16string& text, int pointScale, int cardW, int cardH) {
    TextMeasure m;
    const int size = o.I32(obj::TxtSize);
    const std::uint32_t sizeMode = o.U32(obj::TxtSizeMode);
    const std::uint8_t style = o.U8(obj::TxtStyle);
    const int rot = o.I32(obj::Rotation);
    int height;
    // The sign carries the meaning into MakeTextFont. The object's Height stays positive and is a
    // cell height, while a positive size becomes negative: size 10 at a pointScale of 72 gives
    // about -42. A negative size turns positive, so it too is a cell height.
    if ((sizeMode & 0xF) == 4) height = ShrinkTextToFit(o, text, pointScale);
    else if (sizeMode & 1) height = o.I32(obj::Height);
    else height = size > 0 ? -brelo::MulDiv(size, 300, pointScale) : -size;
    m.fontHeight = height;
    // Multiplied in 64 bits and then clamped, so an extreme rotation in the layout cannot overflow
    // int.
    const int escapement = static_cast<int>(std::clamp<long long>(-10LL * rot, INT_MIN, INT_MAX));
    QFont font = MakeTextFont(o.face, height, escapement, style & 1, style & 2, style & 4);
    QFontMetrics fm(font);
    const QString qt = QString::fromStdU16String(text);

    const int x = o.I32(obj::Left), y = o.I32(obj::Top);
    int left = x + o.I16(obj::TxtMarginLeft), top = y + o.I16(obj::TxtMarginTop);
    int right = x + o.I32(obj::Width) - o.I16(obj::TxtMarginRight);
    int bottom = y + o.I32(obj::Height) - o.I16(obj::TxtMarginBottom);
    int D = right - left, E = bottom - top;
    const int cx = fm.horizontalAdvance(qt), cy = fm.height();
    // The low half picks start, centre (1), end (2) or justified (3) along the line; the high half
    // picks middle (0x10) or bottom (0x20) across it, anything else being top.
    const int ha = o.U8(obj::TxtAlign) & 0x0F, va = o.U8(obj::TxtAlign) & 0xF0;
    const bool justified = ha == 3;

    // F and G become the point the painter turns about, relative to the inner rectangle; the b
    // values are the corners of the text box in the same terms.
    int F = 0, G = 0;
    int bx0 = 0, by0 = 0, bx1 = cx, by1 = cy;
    switch (rot) {
    case 0:
        G = E - cy;
        if (va == 0x10) G >>= 1;
        else if (va != 0x20) G = 0;
        F = D - cx;
        if (ha == 1) F >>= 1;
        else if (ha != 2) F = 0;
        bx0 = F, by0 = G, bx1 = F + cx, by1 = G + cy;
        if (justified) bx1 = F + D;
        break;
    case 90:
        // Turned clockwise, the line hangs to the left of its origin, so F is the box's right
        // edge. With D 100 and cy 20 it is 100 for top, 60 for middle and 20 for bottom.
        F = va == 0x10 ? (D + cy) >> 1 : va == 0x20 ? cy : D;
        G = E - cx;
        if (ha == 1) G >>= 1;
        else if (ha != 2) G = 0;
        // D now holds the length along the line, which the gap calculation further down divides
        // up.
        if (justified) G = 0, D = E;
        bx0 = F - cy, by0 = G, bx1 = F, by1 = G + cx;
        if (justified) by1 = G + D;
        break;
    case 180:
        // From here E is no longer the height but the y of the origin, since an upside-down line
        // extends up and left from it.
        if (va == 0x10) E = (E + cy) >> 1;
        else if (va == 0x20) E = cy;
        F = ha == 1 ? (D + cx) >> 1 : ha == 2 ? cx : D;
        bx0 = F - cx, by0 = E - cy, bx1 = F, by1 = E;
        if (justified) bx0 = F - D;
        G = E;
        break;
    case 270:
        F = va == 0x10 ? (D - cy) >> 1 : va == 0x20 ? D - cy : 0;
        if (ha == 1) E = (E + cx) >> 1;
        else if (ha == 2) E = cx;
        if (justified) D = E;
        bx0 = F, by0 = E - cx, bx1 = F + cy, by1 = E;
        if (justified) by0 = E - D;
        G = E;
        break;
    default: break;
    }
    QRect box = QRect(QPoint(std::min(bx0, bx1), std::min(by0, by1)), QPoint(std::max(bx0, bx1) - 1, std::max(by0, by1) - 1));
    box.translate(left, top);
    QPoint origin(F + left, G + top);

    // Justified: the free space is spread over the gaps between characters.
    std::vector<int> advances;
    // At least two characters are needed, as the free space is divided by the number of gaps.
    if (justified && text.size() > 1) {
        float P = static_cast<float>(D - cx) / static_cast<float>(text.size() - 1);
        int whole = static_cast<int>(P);
        float frac = P - whole, sum = 0;
        int next = 1, added = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            int adv = fm.horizontalAdvance(QString(QChar(text[i])));
            if (i + 1 < text.size()) {
                int extra = whole;
                sum += frac;
                // Carries the fractions forward so that whole pixels add up: 10 free pixels over 4
                // gaps is 2.5 each, handed out as 2, 3, 2, 3.
                if (sum >= next) {
                    ++extra;
                    ++next;
                }
                adv += extra;
                added += extra;
            }
            advances.push_back(adv);
        }
        m.spacing = static_cast<double>(added) / static_cast<double>(text.size() - 1);
        left -= 1, right += 1;
        origin.rx() -= 1;
    }
    QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    box = box.intersected(rect);
    m.origin = origin;
    m.box = box;
    m.avgCharWidth = fm.averageCharWidth();
    m.emHeight = font.pixelSize();
    // The early returns below leave this fallback in place, together with an inkWidth of 0.
    m.position = origin;

    // Letters many times the card's size are not drawn: the painter would
    // cache each glyph whole, gigabytes for a height taken from a layout.
    if (font.pixelSize() > 4 * std::max(cardW, cardH)) return m;
    QImage img(cardW, cardH, QImage::Format_RGB888);
    if (img.isNull()) return m;
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        // Set before the translate and rotate, so the clip stays in unturned layout pixels.
        p.setClipRect(rect);
        p.setFont(font);
        p.setPen(Qt::black);
        p.translate(origin);
        p.rotate(rot);
        if (advances.empty()) {
            p.drawText(QPoint(0, fm.ascent()), qt);
        } else {
            int at = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                p.drawText(QPoint(at, fm.ascent()), QString(QChar(text[i])));
                at += advances[i];
            }
        }
    }
    if (origin.x() < 0 || origin.y() < 0) return m;
    int ix0 = INT32_MAX, iy0 = INT32_MAX, ix1 = -1, iy1 = -1;
    QRect scan = box.intersected(img.rect());
    for (int yy = scan.top(); yy <= scan.bottom(); ++yy) {
        // One byte of the three per pixel is enough, as only black is drawn on white.
        const uchar* line = img.constScanLine(yy);
        for (int xx = scan.left(); xx <= scan.right(); ++xx)
            if (line[3 * xx] < 255) {
                ix0 = std::min(ix0, xx), iy0 = std::min(iy0, yy), ix1 = std::max(ix1, xx), iy1 = std::max(iy1, yy);
            }
    }
    if (ix1 < 0) return m;
    m.position = QPoint(ix0, iy0);
    m.inkBox = QRect(QPoint(ix0, iy0), QPoint(ix1, iy1));
    int w = ix1 + 1 - ix0;
    // Ink as wide as the whole card counts as not measured and leaves inkWidth at 0.
    if (w > 0 && w < cardW) m.inkWidth = w;
    return m;
}

std::int32_t CLumark::AddText(const LayoutObject& o, bool penGiven, std::int32_t givenPen) {
    std::u16string name = EntityName(kCntText);
    TextMeasure m = MeasureText(o, o.text, pointScale, static_cast<int>(cardWpx), static_cast<int>(cardHpx));
    double charW = LayoutToCardW(std::min(m.avgCharWidth, m.box.width()));
    double charH = LayoutToCardH(m.emHeight);
    double spacing = m.spacing > 0 ? LayoutToCardW(m.spacing) : 0;
    double px = LayoutToCardX(m.position.x()), py = LayoutToCardY(m.position.y());

    // AddTextEntity
    const double target = LayoutToCardW(m.inkWidth);
    std::u16string text = o.text;
    // Outer spaces leave no ink but would widen the entity, so they go when its width is to be
    // compared with the ink: "  AB " becomes "AB".
    if (m.inkWidth > 0) {
        auto a = text.find_first_not_of(u' ');
        text = a == std::u16string::npos ? std::u16string() : text.substr(a, text.find_last_not_of(u' ') - a + 1);
    }
    if (text.size() > 511) text.resize(511);
    const int tilt = o.I32(obj::Tilt);
    // Ten degrees are taken off the tilt before it is turned into radians: 30 gives 20 * 0.01745 =
    // 0.349, and -30 gives -0.349.
    double charAngle = tilt == 0 ? 0.0 : (tilt > 0 ? tilt - 10 : tilt + 10) * 0.01745;
    double textAngle = 0;
    switch (o.I32(obj::Rotation)) {
    // The layout turns clockwise and the controller the other way, so 90 degrees is passed as 270
    // (4.712 radians) and 270 as 90.
    case 90: textAngle = 4.7123889804; break;
    case 180: textAngle = 3.1415926536; break;
    case 270: textAngle = 1.5707963268; break;
    default: break;
    }
    const int pen = penGiven ? givenPen : 0;
    std::int32_t r = SetPenHatch(pen);
    if (r != 0) return r;
    const std::uint8_t style = o.U8(obj::TxtStyle);
    // At most four tries. Each compares the entity's horizontal extent with the ink's and shifts
    // the character width by 0.02; the fourth is kept whatever its width.
    for (int round = 1;; ++round) {
        r = ezd.lmc1_SetFontParam3(o.face.c_str(), charH, charW, charAngle, spacing, 0.0, 0, 0, style & 1 ? 1 : 0,
                                   style & 2 ? 1 : 0);
        if (r != 0) return r;
        r = ezd.lmc1_AddTextToLib(text.c_str(), name.c_str(), px, py, 0.0, 6, textAngle, pen, 1);
        if (r != 0) return r;
        if (m.inkWidth <= 0) break;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0;
        r = ezd.lmc1_GetEntSize(name.c_str(), &x0, &y0, &x1, &y1, &z);
        if (r != 0) return r;
        double width = x1 - x0;
        if (std::fabs(width - target) <= 1.0 || round == 4) break;
        // The entity has to go before the next round adds another under the same name.
        r = ezd.lmc1_DeleteEnt(name.c_str());
        if (r != 0) return r;
        charW += width > target ? -0.02 : 0.02;
    }
    r = MoveEntityTo(name, false, px, py);
    if (r == 0) CountUp(kCntText);
    return r;
}

}  // namespace lumark
