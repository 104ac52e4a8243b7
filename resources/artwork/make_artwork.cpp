// Draws the program's artwork into a folder: the command icon strips
// (strip_<n>.png, and strip_<n>@2x.png at twice the size), the program icon (icon_1001.png), the status-bar icons
// (icon_2194/2196/2197.png), the field manager's usage icons
// (icon_2183..2191.png) and the splash picture (bitmap_1494.png).
//   make_artwork <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <map>

#include "properties/FieldIcons.h"
#include "shell/IconStrips.h"
#include "Pictograms.h"

namespace {

using pictogram::kBlue;
using pictogram::kDark;
using pictogram::kGreen;
using pictogram::kGrey;
using pictogram::kOrange;
using pictogram::kRed;
using pictogram::Letter;

// Coordinates below are on a 32 x 32 grid, scaled to the strip's size.
void Card(QPainter& p, QRectF r, const QColor& c) {
    // The edge is the fill colour darkened by a factor of 1.4, so a card keeps a matching outline
    // whatever colour is passed, white included, which gives a grey edge. Pen and brush stay
    // changed on return, so callers set their own before they draw more.
    p.setPen(QPen(c.darker(140), 1.2));
    p.setBrush(c);
    p.drawRoundedRect(r, 2.5, 2.5);
}

// The outline runs clockwise from the top left and cuts 6 units off the top right corner, so the
// rectangle must be wider and taller than 6. Nothing is saved or restored, and the dark pen and
// white brush stay set for the caller.
void Page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 6, r.top());
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// Each bar is followed by a gap of 1.5. The loop tests only where a bar starts, not where it ends.
// For the rectangle from 5 to 27 the bars start at 5, 8, 12.5, 15.5, 18.5, 23 and 26, and the next
// start, 30.5, ends the loop after seven of the nine widths.
void Bars(QPainter& p, QRectF r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    const double widths[] = {1.5, 3, 1.5, 1.5, 3, 1.5, 3, 1.5, 1.5};
    double x = r.left();
    for (int i = 0; i < 9 && x < r.right(); ++i) {
        p.drawRect(QRectF(x, r.top(), widths[i], r.height()));
        x += widths[i] + 1.5;
    }
}

// The align values are 0 for the near edge, 1 for centred, 2 for the far edge and 3 for four full
// lines of 22. The second line, 14 long, runs from 5 to 19, from 9 to 23 or from 13 to 27 in the
// first three cases. With vertical set, x and y change places, so the near edge becomes the top.
void Lines(QPainter& p, int align, bool vertical) {
    // Flat caps end a line exactly at its end point. Square caps would add half the pen width, 1.1
    // units, at both ends and spoil the alignment that the picture shows.
    p.setPen(QPen(kDark, 2.2, Qt::SolidLine, Qt::FlatCap));
    const double len[] = {22, 14, 20, 12};
    for (int i = 0; i < 4; ++i) {
        const double l = align == 3 ? 22 : len[i];
        double x = 5;
        if (align == 1) x = 16 - l / 2;
        if (align == 2) x = 27 - l;
        const double y = 7 + i * 6;
        if (vertical)
            p.drawLine(QPointF(y, x), QPointF(y, x + l));
        else
            p.drawLine(QPointF(x, y), QPointF(x + l, y));
    }
}

// The index is a position in the table langOrder16 of Glyph, so the codes here must stay in the
// same order as the ids there. A language added to one table has to go into the other at the same
// place, and the counts of 11 have to follow.
void Flag(QPainter& p, int index) {
    // The language icons: a globe-like disc with the language's code.
    static const char* codes[] = {"EN", "KO", "JA", "中", "繁", "ES", "FR", "PT", "FA", "RU", "AR"};
    p.setPen(QPen(kBlue.darker(130), 1.2));
    p.setBrush(QColor(0xe4, 0xee, 0xfa));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // The codes hold Chinese characters, so they are read as UTF-8 and not as Latin-1. The
    // remainder keeps the index inside the table; the caller passes 0 to 10, which it leaves
    // unchanged.
    Letter(p, QString::fromUtf8(codes[index % 11]), kBlue.darker(130), QRectF(3, 3, 26, 26), 12);
}

// Draws one command on a painter that the caller has already scaled to the 32 unit grid, and
// returns whether a picture was found. Ids are tried in three steps: the switch, then the language
// pairs, then pictogram::Draw. An id handled in the switch therefore hides a picture of the same
// id further down. Pen, brush and font are left as the last step set them, so each picture needs a
// painter of its own.
bool Glyph(QPainter& p, int id) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    switch (id) {
    case 1177: Page(p, QRectF(7, 3, 18, 25)); Letter(p, QStringLiteral("+"), kGreen, QRectF(12, 12, 16, 16), 16); return true;
    case 1178: {  // open: folder
        p.setPen(QPen(kOrange.darker(130), 1.2));
        p.setBrush(kOrange.lighter(130));
        p.drawRoundedRect(QRectF(3, 8, 26, 19), 2, 2);
        p.setBrush(kOrange);
        p.drawRoundedRect(QRectF(3, 6, 11, 5), 1.5, 1.5);
        return true;
    }
    case 1179: case 1336: {  // save: disk
        p.setPen(QPen(kBlue.darker(140), 1.2));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(kBlue.lighter(160));
        p.drawRect(QRectF(8, 18, 16, 10));
        return true;
    }
    case 57607: case 2379: case 1176: {  // printer
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 9));
        p.setBrush(kGrey.lighter(140));
        p.drawRoundedRect(QRectF(3, 11, 26, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 18, 14, 10));
        // The three printer ids share the drawing, and only 1176 gets the extra mark. It uses the
        // rectangle of the lower sheet and must come after that sheet, whose white fill would
        // cover it.
        if (id == 1176) Letter(p, QStringLiteral("≡"), kBlue, QRectF(9, 18, 14, 10), 10);
        return true;
    }
    case 1438: p.setPen(QPen(kBlue.darker(130), 2)); p.setBrush(kBlue.lighter(170)); p.drawRect(QRectF(5, 8, 22, 16)); return true;
    case 1429: p.setPen(QPen(kBlue.darker(130), 2)); p.setBrush(kBlue.lighter(170)); p.drawEllipse(QRectF(4, 7, 24, 18)); return true;
    case 1439: p.setPen(QPen(kBlue.darker(130), 2)); p.setBrush(kBlue.lighter(170)); p.drawRoundedRect(QRectF(5, 8, 22, 16), 6, 6); return true;
    case 1431: p.setPen(QPen(kDark, 2.5, Qt::SolidLine, Qt::RoundCap)); p.drawLine(QPointF(5, 26), QPointF(27, 6)); return true;
    case 1430: case 1313: {  // picture
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(QColor(0xd8, 0xec, 0xff));
        p.drawRect(QRectF(4, 6, 24, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        QPainterPath hill;
        hill.moveTo(5, 25);
        hill.lineTo(13, 14);
        hill.lineTo(19, 21);
        hill.lineTo(22, 18);
        hill.lineTo(27, 25);
        hill.closeSubpath();
        p.drawPath(hill);
        p.setBrush(kOrange);
        p.drawEllipse(QRectF(20, 9, 5, 5));
        return true;
    }
    case 1441: Letter(p, QStringLiteral("A"), kDark, QRectF(2, 2, 28, 28), 24, false); return true;
    case 1425: Bars(p, QRectF(5, 6, 22, 20)); return true;
    case 1426: {  // two-dimensional code
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        // The pattern comes from fixed arithmetic, so each run draws the same picture. Cell (1, 1)
        // gives 7 + 5 + 1 = 13, remainder 1, and is filled; cell (3, 0) gives 21, remainder 0, and
        // stays empty. Cell (0, 0) also gives 0 and is filled only through the corner rule.
        // Squares of 3.3 at steps of 3.7 leave a gap of 0.4 and end at 26.8.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (((x * 7 + y * 5 + x * y) % 3) != 0 || (x < 2 && y < 2)) p.drawRect(QRectF(5 + x * 3.7, 5 + y * 3.7, 3.3, 3.3));
        return true;
    }
    case 1276: Letter(p, QStringLiteral("B"), kDark, QRectF(0, 0, 32, 32), 24, true); return true;
    case 1277: {
        // The slant is set on the font itself, so this letter is drawn directly, while the upright
        // ones beside it go through Letter. The pixel size is in grid units and grows with the
        // painter's scale.
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPixelSize(24);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(kDark);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("I"));
        return true;
    }
    case 1278:
        // The letter's box is moved up and ends at 28. The underline, 2 wide around y 29, covers
        // 28 to 30 and so starts right below the box.
        Letter(p, QStringLiteral("U"), kDark, QRectF(0, -2, 32, 30), 22, false);
        p.setPen(QPen(kDark, 2));
        p.drawLine(QPointF(8, 29), QPointF(24, 29));
        return true;
    case 1279: case 1273:
        Letter(p, QStringLiteral("A"), kDark, QRectF(0, -3, 32, 30), 22, true);
        p.fillRect(QRectF(5, 25, 22, 5), kRed);
        return true;
    case 1254: p.setPen(QPen(kDark, 1.5)); p.setBrush(kOrange); p.drawRect(QRectF(5, 5, 22, 22)); return true;
    case 1260: p.setPen(QPen(kBlue, 3)); p.drawLine(QPointF(4, 10), QPointF(28, 10)); p.setPen(QPen(kBlue, 1.5, Qt::DashLine)); p.drawLine(QPointF(4, 22), QPointF(28, 22)); return true;
    // The ids do not follow the order of the align values: 1004 is centred and 1003 is aligned to
    // the far edge. The vertical group below does follow it, with 1005, 1006 and 1007 for 0, 1 and
    // 2.
    case 1002: Lines(p, 0, false); return true;
    case 1004: Lines(p, 1, false); return true;
    case 1003: Lines(p, 2, false); return true;
    case 1008: Lines(p, 3, false); return true;
    case 1005: Lines(p, 0, true); return true;
    case 1006: Lines(p, 1, true); return true;
    case 1007: Lines(p, 2, true); return true;
    case 57643: case 57644: {  // undo, redo: a curved arrow
        p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        const bool redo = id == 57644;
        // Undo is redo mirrored about the middle of the grid, so each x of one is 32 minus the x
        // of the other: 8 and 24, 4 and 28, 25 and 7. The arrow heads below keep the same rule, so
        // a point moved in one direction must be moved in the other too.
        arc.moveTo(redo ? 8 : 24, 24);
        arc.cubicTo(redo ? 4 : 28, 12, redo ? 16 : 16, 6, redo ? 25 : 7, 12);
        p.drawPath(arc);
        p.setBrush(kBlue);
        // The head is filled without an outline, because the pen of the curve is 3 wide and would
        // blunt its points.
        p.setPen(Qt::NoPen);
        QPolygonF head;
        if (redo)
            head << QPointF(27, 5) << QPointF(28, 16) << QPointF(18, 13);
        else
            head << QPointF(5, 5) << QPointF(4, 16) << QPointF(14, 13);
        p.drawPolygon(head);
        return true;
    }
    case 57637: Page(p, QRectF(11, 8, 17, 21)); p.setPen(QPen(kDark, 1.2)); p.setBrush(kOrange.lighter(120)); p.drawRoundedRect(QRectF(4, 4, 15, 20), 2, 2); return true;
    case 57635: p.setPen(QPen(kDark, 2)); p.setBrush(Qt::NoBrush); p.drawEllipse(QRectF(5, 19, 8, 8)); p.drawEllipse(QRectF(19, 19, 8, 8)); p.drawLine(QPointF(11, 20), QPointF(22, 4)); p.drawLine(QPointF(21, 20), QPointF(10, 4)); return true;
    case 57634: Page(p, QRectF(4, 3, 15, 19)); Page(p, QRectF(12, 10, 16, 19)); return true;
    case 1086: p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap)); p.drawLine(QPointF(8, 8), QPointF(24, 24)); p.drawLine(QPointF(24, 8), QPointF(8, 24)); return true;
    case 1449: case 1444: case 1457: case 1456: {
        // Card sides: a card with its page number, the back one primed.
        const QColor c = id == 1449 || id == 1457 ? kBlue.lighter(150) : kGrey.lighter(150);
        // The ids pair up as 1449 and 1444 for the first card and 1457 and 1456 for the second.
        // The last branch needs no test of its own, since only these four ids reach it. The fronts
        // are tinted blue and the backs grey.
        const QString mark = id == 1449 ? QStringLiteral("1") : id == 1444 ? QStringLiteral("1\u2032")
                           : id == 1457 ? QStringLiteral("2") : QStringLiteral("2\u2032");
        Card(p, QRectF(3, 7, 26, 18), c);
        Letter(p, mark, kDark, QRectF(3, 7, 26, 18), 12);
        return true;
    }
    case 1294: case 1292: case 1296: case 1298: case 1452: case 1453: case 1454: case 1455:
    case 1293: case 1291: case 1295: case 1297: case 1445: case 1446: case 1447: case 1448:
    case 1458: case 1459: {
        // Print layers: colour (three inks), grey (a grey ramp), the black
        // panel (black text) and the overlay (a clear glossy coat). Moving
        // the selection to a layer adds an arrow, switching a layer's
        // printing an eye, the inversions a slash.
        int layer = 3;
        // The layer starts at 3, so ids not named here, which are 1297, 1298, 1448, 1455 and 1459,
        // draw the overlay. An id added to the outer case list but not to this one would silently
        // become an overlay as well.
        switch (id) {
        case 1294: case 1293: case 1452: case 1445: layer = 0; break;
        case 1292: case 1291: case 1453: case 1446: layer = 1; break;
        case 1296: case 1295: case 1454: case 1447: case 1458: layer = 2; break;
        default: break;
        }
        const QRectF card(2, 6, 28, 20);
        switch (layer) {
        case 0:
            Card(p, card, Qt::white);
            p.setPen(Qt::NoPen);
            // The three inks are partly transparent, with alpha 190 to 200 of 255, so the colours
            // mix where the discs overlap. Full alpha would let the last disc hide the others.
            p.setBrush(QColor(0, 174, 239, 200));
            p.drawEllipse(QRectF(6, 8, 11, 11));
            p.setBrush(QColor(236, 0, 140, 190));
            p.drawEllipse(QRectF(14, 8, 11, 11));
            p.setBrush(QColor(255, 221, 0, 200));
            p.drawEllipse(QRectF(10, 14, 11, 11));
            break;
        case 1: {
            // The gradient is a local object with a constructor, so this case has its own braces;
            // without them the later case labels would jump past its initialisation and the code
            // would not compile.
            QLinearGradient g(card.topLeft(), card.topRight());
            g.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
            g.setColorAt(1, QColor(0x55, 0x55, 0x55));
            p.setPen(QPen(kDark, 1.2));
            p.setBrush(g);
            p.drawRoundedRect(card, 2.5, 2.5);
            break;
        }
        case 2:
            Card(p, card, Qt::white);
            p.fillRect(QRectF(5, 10, 16, 3), Qt::black);
            p.fillRect(QRectF(5, 15.5, 21, 3), Qt::black);
            p.fillRect(QRectF(5, 21, 11, 2.5), Qt::black);
            break;
        default: {
            QLinearGradient g(card.topLeft(), card.bottomRight());
            g.setColorAt(0, QColor(0xe3, 0xf4, 0xfb));
            g.setColorAt(0.45, QColor(0xa9, 0xd8, 0xee));
            // White at 0.5 between two equal blues at 0.45 and 0.6 makes a narrow bright band
            // across the diagonal. That band gives the glossy look, and wider stops would blur it
            // into a plain gradient.
            g.setColorAt(0.5, Qt::white);
            g.setColorAt(0.6, QColor(0xa9, 0xd8, 0xee));
            g.setColorAt(1, QColor(0x7c, 0xc0, 0xe0));
            p.setPen(QPen(QColor(0x3b, 0x8d, 0xb5), 1.2));
            p.setBrush(g);
            p.drawRoundedRect(card, 2.5, 2.5);
            break;
        }
        }
        // The two halves together accept each id from 1291 to 1298: the odd ones by name, the even
        // ones by range and remainder. So 1294 and 1293 both get the arrow over the colour layer.
        // These ranges do not meet those of printOn, so a picture gets an arrow or an eye but not
        // both.
        const bool moveTo = id == 1293 || id == 1291 || id == 1295 || id == 1297 || (id >= 1292 && id <= 1298 && id % 2 == 0);
        const bool printOn = (id >= 1445 && id <= 1448) || (id >= 1452 && id <= 1455);
        if (moveTo) pictogram::Arrow(p, QPointF(1, 31), QPointF(12, 20), kGreen, 3, 7);
        if (printOn) {
            // An eye in the corner.
            QPainterPath eye;
            eye.moveTo(17, 26);
            // A quadratic curve reaches only halfway to its control point. With the corners at y
            // 26 and the control points at 18 and 34, the lids pass through 22 and 30. The pupil,
            // of radius 2.6 around 26, covers 23.4 to 28.6 and fits between them.
            eye.quadTo(23.5, 18, 30, 26);
            eye.quadTo(23.5, 34, 17, 26);
            p.setPen(QPen(kDark, 1.2));
            p.setBrush(Qt::white);
            p.drawPath(eye);
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(23.5, 26), 2.6, 2.6);
        }
        // The slash comes last so that it crosses the finished layer picture. Neither of these ids
        // is in the arrow or the eye group, so nothing else competes with it.
        if (id == 1458 || id == 1459) {
            p.setPen(QPen(kRed, 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 24), QPointF(27, 8));
        }
        return true;
    }
    // The ticks start at 11, past the corner square from 3 to 9 where the two bands cross, and
    // fall at 11, 15, 19, 23 and 27 on both bands.
    case 1461: p.fillRect(QRectF(3, 3, 26, 6), kOrange.lighter(140)); p.fillRect(QRectF(3, 3, 6, 26), kOrange.lighter(140)); p.setPen(QPen(kDark, 1)); for (int i = 11; i < 29; i += 4) { p.drawLine(QPointF(i, 3), QPointF(i, 7)); p.drawLine(QPointF(3, i), QPointF(7, i)); } return true;
    case 1450: p.setPen(Qt::NoPen); p.setBrush(kDark); for (int y = 6; y < 28; y += 5) for (int x = 6; x < 28; x += 5) p.drawEllipse(QRectF(x, y, 2, 2)); return true;
    case 59393: p.setPen(QPen(kDark, 1.2)); p.setBrush(Qt::white); p.drawRect(QRectF(3, 5, 26, 22)); p.fillRect(QRectF(4, 22, 25, 4), kBlue); return true;
    case 1484: case 1485: case 1486: case 1476: case 1481: {
        p.setPen(QPen(kDark, 2.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4, 4, 18, 18));
        p.setPen(QPen(kDark, 4, Qt::SolidLine, Qt::RoundCap));
        // The lens has its centre at (13, 13) and a radius of 9. The handle starts about 9.9 from
        // the centre, so its round cap overlaps the ring and the two look joined.
        p.drawLine(QPointF(20, 20), QPointF(28, 28));
        const QString m = id == 1485 ? QStringLiteral("+") : id == 1486 ? QStringLiteral("\u2212") : id == 1476 ? QStringLiteral("1") : id == 1481 ? QStringLiteral("\u25a1") : QString();
        Letter(p, m, kBlue, QRectF(4, 4, 18, 18), 13);
        return true;
    }
    case 1001: {  // the program: a card with a chip and a stripe
        QLinearGradient g(0, 0, 32, 32);
        g.setColorAt(0, QColor(0x3f, 0x86, 0xd6));
        g.setColorAt(1, QColor(0x1f, 0x4a, 0x8a));
        p.setPen(QPen(QColor(0x17, 0x3a, 0x6b), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1.5, 6, 29, 20), 3, 3);
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.setPen(QPen(QColor(0xa8, 0x83, 0x1c), 0.8));
        p.drawRoundedRect(QRectF(5, 11, 7, 6), 1, 1);
        p.fillRect(QRectF(5, 20, 22, 2), QColor(255, 255, 255, 170));
        p.fillRect(QRectF(15, 11, 12, 2), QColor(255, 255, 255, 200));
        p.fillRect(QRectF(15, 15, 8, 2), QColor(255, 255, 255, 150));
        return true;
    }
    default: break;
    }
    // Languages (1222..1243).
    static const int langOrder16[] = {1228, 1236, 1234, 1224, 1226, 1230, 1232, 1240, 1238, 1242, 1222};
    // A language owns two neighbouring ids, the even one in the table and the one after it, and
    // both get the same picture. For 1237 the match is 1236 at position 1, so Flag draws KO. The
    // eleven even ids cover 1222 to 1243 without a gap or an overlap.
    for (int i = 0; i < 11; ++i)
        if (id == langOrder16[i] || id == langOrder16[i] + 1) {
            Flag(p, i);
            return true;
        }
    // Last resort for ids not handled above. Its result goes straight to the caller, which reports
    // a false as a command without a picture.
    return pictogram::Draw(p, id);
}

// The picture of a command at a size; a null image when it has none.
QImage Draw(int id, int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting. What the glyph
    // leaves uncovered stays transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The division is done in floating point on purpose: a size of 24 gives 0.75, where whole
    // numbers would give 0 and draw nothing. After this, Glyph can use the same coordinates for
    // each size.
    p.scale(size / 32.0, size / 32.0);
    if (!Glyph(p, id)) {
        std::fprintf(stderr, "make_artwork: no picture for command %d\n", id);
        return {};
    }
    return img;
}

// The format is fixed to PNG whatever the path ends in. A null image fails here too, since QImage
// refuses to save one, and the message names the file. The caller carries on and only remembers
// the failure.
bool Save(const QImage& img, const QString& path) {
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage Splash() {
    QImage img(600, 340, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 600, 340);
    g.setColorAt(0, QColor(0x25, 0x4e, 0x7d));
    g.setColorAt(1, QColor(0x12, 0x2a, 0x48));
    // The gradient covers the whole picture, so no separate clearing is needed, and the image
    // format has no alpha channel to keep.
    p.fillRect(img.rect(), g);
    // Two cards, fanned.
    for (int i = 0; i < 2; ++i) {
        // Moving and turning the painter adds to what is already set. Without the save here and
        // the restore at the end, the second card would be moved by (420, 170) once more and
        // turned on top of the first card's -14 degrees.
        p.save();
        p.translate(420, 170);
        p.rotate(i == 0 ? -14 : 6);
        // The gradient is given in the card's own coordinates, around its centre, so the shading
        // turns with the card.
        QLinearGradient cg(-100, -62, 100, 62);
        cg.setColorAt(0, i == 0 ? QColor(0x6f, 0xb1, 0xf0) : QColor(0xf5, 0xf7, 0xfa));
        cg.setColorAt(1, i == 0 ? QColor(0x2f, 0x6d, 0xb5) : QColor(0xd5, 0xdb, 0xe3));
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(cg);
        p.drawRoundedRect(QRectF(-100, -63, 200, 126), 9, 9);
        // The second card lies on top, so only it carries the details; they would mostly be hidden
        // on the first one.
        if (i == 1) {
            p.setBrush(QColor(0xf2, 0xc9, 0x4c));
            p.drawRoundedRect(QRectF(-80, -30, 34, 27), 4, 4);
            p.fillRect(QRectF(-80, 20, 160, 8), QColor(0x3c, 0x44, 0x4f));
            p.fillRect(QRectF(-30, -30, 100, 8), QColor(0x9a, 0xa5, 0xb3));
            p.fillRect(QRectF(-30, -14, 70, 8), QColor(0xb9, 0xc2, 0xcd));
        }
        p.restore();
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(46);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(40, 110, 320, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Plastora"));
    f.setPixelSize(17);
    f.setBold(false);
    // The painter keeps its own copy of the font, so a change to f has no effect until it is set
    // again. The same holds for the smaller size below.
    p.setFont(f);
    p.setPen(QColor(0xc9, 0xd8, 0xea));
    p.drawText(QRectF(42, 170, 320, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Card design and issuing"));
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRectF(42, 300, 400, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Starting\u2026"));
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_artwork <folder>\n");
        return 2;
    }
    // Qt picks its platform plugin while the application object is built, so the variable must be
    // set before that. The offscreen plugin lets the tool run on a build machine without a
    // display, and the application object is needed for drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The result is not looked at here; a folder that cannot be made shows up as failed saves
    // below.
    QDir().mkpath(out);
    // A strip named twice is drawn from its longer list.
    std::map<int, const IconStrip*> strips;
    for (const IconStrip& s : IconStrips()) {
        auto& best = strips[s.strip];
        // A new map entry starts as a null pointer, so the first list is taken as it is. Later
        // only a strictly longer one replaces it: of lists with 5 and 8 commands the one with 8
        // stays, and of two equal ones the first. The map holds pointers into the list, which must
        // therefore stay alive until the strips are drawn.
        if (!best || best->ids.size() < s.ids.size()) best = &s;
    }
    bool ok = true;
    // Each strip also at twice its size, for scaled screens.
    for (const auto& [number, s] : strips)
        for (const int scale : {1, 2}) {
            const int size = s->size * scale;
            // The pictures lie side by side in list order, so a command's place in its list is its
            // place in the strip. Ten commands at size 16 give 160 x 16, and 320 x 32 for the
            // doubled strip.
            QImage strip(size * static_cast<int>(s->ids.size()), size, QImage::Format_ARGB32_Premultiplied);
            strip.fill(Qt::transparent);
            QPainter p(&strip);
            for (size_t i = 0; i < s->ids.size(); ++i) {
                // Every command of a strip has a picture of its own.
                const QImage picture = Draw(s->ids[i], size);
                // A missing picture leaves its cell transparent and the later ones keep their
                // places, because x comes from the index. The strip is still written, but the run
                // ends with an error.
                if (picture.isNull()) ok = false;
                else p.drawImage(static_cast<int>(i) * size, 0, picture);
            }
            p.end();
            // Qt looks for the @2x suffix by itself when it loads a picture on a scaled screen.
            // The doubled strip is drawn afresh at the larger size, not enlarged, so its lines
            // stay sharp.
            const QString name = scale == 1 ? QStringLiteral("/strip_%1.png") : QStringLiteral("/strip_%1@2x.png");
            // Save stands before the && so that it runs even after an earlier failure; the other
            // way round, one error would skip the files after it. The number is filled into the
            // name before the folder is added, so a percent sign in the folder's path is left
            // alone.
            ok = Save(strip, out + name.arg(number)) && ok;
        }
    ok = Save(Draw(1001, 48), out + QStringLiteral("/icon_1001.png")) && ok;
    // Status-bar icons: selection position, selection size, mouse position.
    {
        // The pictures in this block are drawn in real pixels, not on the 32 unit grid, and do not
        // pass through Draw.
        QImage pos(16, 16, QImage::Format_ARGB32_Premultiplied);
        pos.fill(Qt::transparent);
        QPainter p(&pos);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kBlue, 1.5));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
        p.setPen(QPen(kDark, 1));
        // A pen one pixel wide is centred on its line, so coordinates ending in .5 put the edges
        // on whole pixels. On whole coordinates the smoothing would spread each edge over two
        // paler rows.
        p.drawRect(QRectF(5.5, 5.5, 5, 5));
        p.end();
        ok = Save(pos, out + QStringLiteral("/icon_2196.png")) && ok;
        QImage size(16, 16, QImage::Format_ARGB32_Premultiplied);
        size.fill(Qt::transparent);
        QPainter q(&size);
        q.setRenderHint(QPainter::Antialiasing, true);
        q.setPen(QPen(kDark, 1, Qt::DashLine));
        q.drawRect(QRectF(2.5, 2.5, 11, 11));
        q.setPen(QPen(kBlue, 1.5));
        q.drawLine(QPointF(4, 12), QPointF(12, 4));
        q.end();
        ok = Save(size, out + QStringLiteral("/icon_2197.png")) && ok;
        QImage mouse(11, 16, QImage::Format_ARGB32_Premultiplied);
        mouse.fill(Qt::transparent);
        QPainter m(&mouse);
        m.setRenderHint(QPainter::Antialiasing, true);
        QPolygonF arrow;
        arrow << QPointF(1, 1) << QPointF(1, 13) << QPointF(4, 10) << QPointF(6.5, 15) << QPointF(8.5, 14)
              << QPointF(6, 9.5) << QPointF(10, 9.5);
        m.setPen(QPen(Qt::black, 1));
        m.setBrush(Qt::white);
        m.drawPolygon(arrow);
        m.end();
        ok = Save(mouse, out + QStringLiteral("/icon_2194.png")) && ok;
    }
    ok = Save(Splash(), out + QStringLiteral("/bitmap_1494.png")) && ok;
    // The field manager's usage icons.
    for (int id : {2183, 2184, 2185, 2186, 2187, 2188, 2189, 2190, 2191})
        ok = Save(DrawFieldIcon(id), out + QStringLiteral("/icon_%1.png").arg(id)) && ok;
    // The exit code is 1 if a single picture was missing or could not be written, even though the
    // rest were made. A missing argument gives 2.
    return ok ? 0 : 1;
}
