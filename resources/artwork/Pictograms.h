// Pictograms of the ribbon's commands: records, the card database, the
// arrange commands, picture steps, design and help commands. Each is drawn
// on a 32 x 32 grid (the caller scales it to the strip's size) with strokes
// thick enough to read at 16 pixels.
#pragma once
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace pictogram {

// Helpers and cases share this palette and derive tints with lighter() and darker(). Their
// argument is a percentage: darker(150) divides the brightness by 1.5, and lighter(140) multiplies
// it by 1.4.
inline const QColor kBlue(0x2f, 0x6d, 0xb5), kDark(0x3c, 0x44, 0x4f), kGreen(0x2e, 0x9d, 0x5b),
    kRed(0xd0, 0x3b, 0x3b), kOrange(0xe8, 0x8a, 0x1a), kGrey(0x8a, 0x92, 0x9c), kYellow(0xf2, 0xc9, 0x4c),
    kPaper(0xfd, 0xfd, 0xfd), kSky(0xd8, 0xec, 0xff);

// A text centred in `r`.
inline void Letter(QPainter& p, const QString& t, const QColor& c, QRectF r, double size, bool bold = true) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // The size is in grid units, so the painter's scale enlarges the text with the rest; the
    // fraction is cut off. The font and the pen stay set afterwards.
    f.setPixelSize(static_cast<int>(size));
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

// An arrow from `a` to `b` with a filled head.
inline void Arrow(QPainter& p, QPointF a, QPointF b, const QColor& c, double width = 2.6, double head = 6.5) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    // Without this a zero length would be divided by below. Such an arrow is not drawn at all.
    if (len < 0.1) return;
    const double ux = dx / len, uy = dy / len;
    // The head's base lies `head` units back from the tip. From (0,0) to (20,0) with the default
    // head of 6.5 it is at (13.5,0).
    const QPointF base(b.x() - ux * head, b.y() - uy * head);
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
    // The shaft runs half a unit into the head so that no gap shows between the two, and its flat
    // end stays hidden under the triangle.
    p.drawLine(a, base + QPointF(ux * 0.5, uy * 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Half the width of the head, 4.03 for 6.5. The corners lie that far to each side of the base
    // along (-uy, ux), which is perpendicular to the arrow's direction.
    const double w = head * 0.62;
    p.drawPolygon(QPolygonF() << b << QPointF(base.x() - uy * w, base.y() + ux * w)
                              << QPointF(base.x() + uy * w, base.y() - ux * w));
}

// A line with heads at both ends.
inline void DoubleArrow(QPainter& p, QPointF a, QPointF b, const QColor& c, double width = 2.2) {
    // Both halves start at the middle and point outwards, so the shafts join there. Each half
    // should be longer than the 5.5 of its head: from (2,5) to (30,5) it is 14.
    const QPointF mid = (a + b) / 2;
    Arrow(p, mid, a, c, width, 5.5);
    Arrow(p, mid, b, c, width, 5.5);
}

// A card record: a small card with a face and two text lines.
inline void Record(QPainter& p, QRectF r) {
    p.setPen(QPen(kDark, 1.4));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 2, 2);
    // The details are placed in tenths of the height. At 22 x 16 the unit is 1.6, and the upper
    // line is 22 - 7.4 * 1.6 = 10.16 wide, which ends it 1.4 units from the right edge, like the
    // lower line. The width has to stay above 7.4 units or that line would turn negative.
    const double u = r.height() / 10;
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue.lighter(140));
    p.drawEllipse(QRectF(r.left() + u * 1.4, r.top() + u * 2, u * 3.6, u * 3.6));
    p.setBrush(kGrey);
    p.drawRect(QRectF(r.left() + u * 1.4, r.top() + u * 6.8, r.width() - u * 2.8, u * 1.3));
    p.drawRect(QRectF(r.left() + u * 6, r.top() + u * 2.4, r.width() - u * 7.4, u * 1.3));
    p.drawRect(QRectF(r.left() + u * 6, r.top() + u * 4.4, (r.width() - u * 7.4) * 0.7, u * 1.3));
}

// Rows of a record list, the `highlight` row (0-based, -1 none) marked.
inline void List(QPainter& p, QRectF r, int highlight = -1) {
    p.setPen(QPen(kDark, 1.4));
    p.setBrush(kPaper);
    p.drawRect(r);
    // Four rows share the height, each inset by 1. At 24 high a row takes 6, of which 4 can be
    // highlighted.
    const double h = r.height() / 4;
    for (int i = 0; i < 4; ++i) {
        const QRectF row(r.left() + 1, r.top() + i * h + 1, r.width() - 2, h - 2);
        // Filled before the grey bar, which would otherwise be covered. The default -1 matches no
        // row.
        if (i == highlight) p.fillRect(row, kBlue.lighter(150));
        p.fillRect(QRectF(row.left() + 2, row.center().y() - 1.1, row.width() * 0.62, 2.2), kGrey);
    }
}

// Small marks in a corner: a check, a cross, a plus, a circle.
inline void Check(QPainter& p, QPointF at, double s = 12) {
    p.setPen(QPen(kGreen, s / 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // `at` is the top left of an s x s square. With s = 12 the stroke goes from (0,6) down to
    // (4.56,10.56) and up to (12,0.6), relative to it.
    p.drawPolyline(QPolygonF() << at + QPointF(0, s * 0.5) << at + QPointF(s * 0.38, s * 0.88)
                               << at + QPointF(s, s * 0.05));
}
inline void Cross(QPainter& p, QPointF at, double s = 11, const QColor& c = kRed) {
    // Here too `at` is the top left corner, while Plus and Minus below take their centre. Mixing
    // them up shifts a mark by half its size.
    p.setPen(QPen(c, s / 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at, at + QPointF(s, s));
    p.drawLine(at + QPointF(s, 0), at + QPointF(0, s));
}
inline void Plus(QPainter& p, QPointF centre, double s = 12, const QColor& c = kGreen) {
    // The stroke grows with the size, about 3.6 units for 12, so a small mark keeps its
    // proportions.
    p.setPen(QPen(c, s / 3.3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre - QPointF(s / 2, 0), centre + QPointF(s / 2, 0));
    p.drawLine(centre - QPointF(0, s / 2), centre + QPointF(0, s / 2));
}
inline void Minus(QPainter& p, QPointF centre, double s = 12, const QColor& c = kRed) {
    p.setPen(QPen(c, s / 3.3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre - QPointF(s / 2, 0), centre + QPointF(s / 2, 0));
}
inline void OpenCircle(QPainter& p, QRectF r) {
    p.setPen(QPen(kOrange, 2.6));
    // Filled with white so that the list rows under it do not show through the ring.
    p.setBrush(Qt::white);
    p.drawEllipse(r);
}

// A pen writing down to the left, its tip at `tip`.
inline void Pen(QPainter& p, QPointF tip, double len = 18) {
    p.save();
    // After these two steps the tip is the origin and the x axis runs along the pen. A negative
    // angle turns counter-clockwise on the screen, so the shaft rises to the right.
    p.translate(tip);
    p.rotate(-45);
    p.setPen(QPen(kDark, 1.1));
    p.setBrush(kOrange);
    // The point takes the first 4 units and the end piece the last 4, with the shaft in between: 4
    // to 14 for a length of 18. The length must therefore be more than 8.
    p.drawRect(QRectF(4, -2.6, len - 8, 5.2));
    p.setBrush(kRed.lighter(130));
    p.drawRect(QRectF(len - 4, -2.6, 4, 5.2));
    p.setBrush(QColor(0xf3, 0xd9, 0xa8));
    p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(4, -2.6) << QPointF(4, 2.6));
    // Brings back the caller's transform as well as its pen and brush; without it later shapes
    // would be drawn turned and shifted.
    p.restore();
}

// A magnifying glass over `centre`.
inline void Magnifier(QPainter& p, QPointF centre, double r = 7) {
    p.setPen(QPen(kDark, 2.4));
    // Slightly see-through, so the lines beneath remain faintly visible inside the lens.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(kDark, 4, Qt::SolidLine, Qt::RoundCap));
    // The handle starts 0.75 r out in both directions, about 1.06 r from the centre along the
    // diagonal, which is just at the rim of the lens.
    p.drawLine(centre + QPointF(r * 0.75, r * 0.75), centre + QPointF(r * 1.9, r * 1.9));
}

// The card database: a cylinder.
inline void Database(QPainter& p, QRectF r, const QColor& c = kBlue) {
    // The full height of the ellipses. The straight sides start and end half of it inside the
    // rectangle, so the curves fill `r` exactly.
    const double e = r.height() * 0.28;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + e / 2);
    body.lineTo(r.left(), r.bottom() - e / 2);
    // Angles run counter-clockwise from three o'clock: from 180, where the left side ended,
    // through the bottom to the right side. Starting anywhere else would add a connecting line
    // across the body.
    body.arcTo(QRectF(r.left(), r.bottom() - e, r.width(), e), 180, 180);
    body.lineTo(r.right(), r.top() + e / 2);
    body.closeSubpath();
    p.setPen(QPen(c.darker(150), 1.3));
    p.setBrush(c.lighter(125));
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    for (double y : {r.top() + r.height() * 0.38, r.top() + r.height() * 0.64})
        p.drawArc(QRectF(r.left(), y - e / 2, r.width(), e), 180 * 16, 180 * 16);
    p.setBrush(c.lighter(160));
    // The lid comes last because it has to cover the straight line that closes the body at the
    // top.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), e));
}

// A cog wheel.
inline void Gear(QPainter& p, QPointF c, double r, const QColor& colour = kGrey) {
    QPainterPath teeth;
    for (int i = 0; i < 8; ++i) {
        p.save();
        QTransform t;
        t.translate(c.x(), c.y());
        // The tooth is turned about the origin first and then moved to the centre, since the last
        // operation added to a QTransform applies first. In the other order the teeth would not
        // ring the centre.
        t.rotate(i * 45);
        // A tooth reaches from 0.55 r to 1.05 r and so overlaps the disc of 0.75 r, leaving no gap
        // at its root.
        teeth.addPolygon(t.map(QPolygonF(QRectF(-r * 0.22, -r * 1.05, r * 0.44, r * 0.5))));
        p.restore();
    }
    teeth.addEllipse(c, r * 0.75, r * 0.75);
    // With the default odd-even rule the overlaps of teeth and disc would become holes.
    // simplified() then merges the parts, so the pen draws one outer outline and no inner edges.
    teeth.setFillRule(Qt::WindingFill);
    p.setPen(QPen(colour.darker(150), 0.8));
    p.setBrush(colour);
    p.drawPath(teeth.simplified());
    p.setBrush(Qt::white);
    // The hub is painted white, not cut out, so whatever lies under the wheel does not show
    // through it.
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

// A picture: sky, a hill and a sun.
inline void Picture(QPainter& p, QRectF r) {
    p.setPen(QPen(kDark, 1.3));
    p.setBrush(kSky);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    QPainterPath hill;
    // The small insets at the sides and the bottom keep the hill, which is painted after the
    // frame, from covering the dark outline.
    hill.moveTo(r.left() + 1, r.bottom() - 0.5);
    hill.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.4);
    hill.lineTo(r.left() + r.width() * 0.62, r.top() + r.height() * 0.72);
    hill.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.58);
    hill.lineTo(r.right() - 0.5, r.bottom() - 0.5);
    hill.closeSubpath();
    p.drawPath(hill);
    p.setBrush(kOrange);
    // The sun's size follows the width. At 24 wide it measures 4.8 and keeps 0.6 of that, 2.88,
    // from the right edge.
    const double s = r.width() * 0.2;
    p.drawEllipse(QRectF(r.right() - s * 1.6, r.top() + s * 0.5, s, s));
}

// A shape box of the arrange pictograms.
inline void Box(QPainter& p, QRectF r, const QColor& c) {
    p.setPen(QPen(c.darker(150), 1.3));
    p.setBrush(c);
    p.drawRect(r);
}

// A circular arrow around `c`, clockwise or not.
inline void TurnArrow(QPainter& p, QPointF c, double r, bool clockwise, const QColor& colour = kBlue) {
    p.setPen(QPen(colour, 2.8, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt's angles run counter-clockwise from three o'clock.
    const double start = clockwise ? 150 : 30, span = clockwise ? -250 : 250;
    p.drawArc(box, int(start * 16), int(span * 16));
    const double end = (start + span) * M_PI / 180;
    // The sine is subtracted because y grows downwards on the screen. For a centre of (16,17),
    // radius 10 and clockwise, the end lies near (14.3,26.8).
    const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
    // The head points along the arc's direction at its end.
    const double dir = end + (clockwise ? -M_PI / 2 : M_PI / 2);
    const QPointF along(std::cos(dir), -std::sin(dir));
    // 3 before the end and 4 past it make 7, the same as the head's length, so Arrow shows just
    // the head, straddling the end of the arc.
    Arrow(p, tip - along * 3, tip + along * 4, colour, 2.8, 7);
}

// A sun for brightness.
inline void Sun(QPainter& p, QPointF c, double r) {
    p.setPen(QPen(kOrange, 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        // Rays run from 1.3 r to 1.85 r, which leaves a gap around the disc. With r = 5.5 they
        // reach about 10.2 from the centre, so a sun at (12,12) stays on the grid.
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (r * 1.3), c + QPointF(std::cos(a), std::sin(a)) * (r * 1.85));
    }
    p.setPen(QPen(kOrange.darker(130), 1));
    p.setBrush(kYellow);
    p.drawEllipse(c, r, r);
}

// A half-dark disc for contrast.
inline void ContrastDisc(QPainter& p, QPointF c, double r) {
    p.setPen(QPen(kDark, 1.6));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    QPainterPath half;
    half.moveTo(c.x(), c.y() - r);
    // From the top, 180 degrees clockwise to the bottom, so the right half is dark. Closing the
    // path adds the vertical diameter.
    half.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, -180);
    half.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    p.drawPath(half);
}

// One plus or minus mark, or two stacked for the larger step.
inline void StepMarks(QPainter& p, bool up, bool more) {
    // Plus and Minus get the colour passed in, so the sign and the colour follow the same flag.
    // The marks sit in a column at x = 25, to the right of the symbol that the callers draw at the
    // upper left.
    const QColor c = up ? kGreen : kRed;
    auto mark = [&](QPointF at) { up ? Plus(p, at, 9, c) : Minus(p, at, 9, c); };
    if (more) {
        mark(QPointF(25, 20));
        mark(QPointF(25, 28.5));
    } else {
        mark(QPointF(25, 25));
    }
}

// Draws the pictogram of a command id; false when it has none.
inline bool Draw(QPainter& p, int id) {
    switch (id) {
    // Records.
    case 1169: Record(p, QRectF(3, 7, 26, 18)); return true;
    case 1166: Record(p, QRectF(2, 4, 22, 16)); Plus(p, QPointF(23, 23), 13); return true;
    case 1168: Record(p, QRectF(2, 4, 22, 16)); Pen(p, QPointF(14, 28), 19); return true;
    case 1167: Record(p, QRectF(2, 4, 22, 16)); Cross(p, QPointF(17, 17), 12); return true;
    case 1173: Record(p, QRectF(2, 4, 22, 16)); Check(p, QPointF(16, 16), 14); return true;
    case 1174: Record(p, QRectF(2, 4, 22, 16)); Cross(p, QPointF(18, 18), 11, kOrange); return true;
    case 1170: List(p, QRectF(4, 4, 24, 24)); return true;
    case 1171: List(p, QRectF(2, 2, 22, 22)); Check(p, QPointF(16, 17), 14); return true;
    case 1172: List(p, QRectF(2, 2, 22, 22)); OpenCircle(p, QRectF(18, 18, 11, 11)); return true;
    // Row index 2 is the third row. 1181 and 1183 share the list and the downward arrow and differ
    // in the mark at its tip: a check or an open circle.
    case 1181: List(p, QRectF(2, 2, 18, 26), 2); Arrow(p, QPointF(26, 4), QPointF(26, 24), kBlue); Check(p, QPointF(20, 24), 8); return true;
    case 1183: List(p, QRectF(2, 2, 18, 26), 2); Arrow(p, QPointF(26, 4), QPointF(26, 22), kBlue); OpenCircle(p, QRectF(21, 23, 7, 7)); return true;
    case 1182: {
        p.setPen(QPen(kDark, 1.3));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 3, 20, 24));
        for (int i = 0; i < 4; ++i) p.fillRect(QRectF(6, 8 + i * 5, 14, 2), kGrey);
        Magnifier(p, QPointF(17, 16), 7);
        return true;
    }
    // The list is 26 high, so its rows are 6.5 apart and the marked one is centred at 19.25. The
    // arrow at 19.5 points into that row.
    case 1180: List(p, QRectF(10, 3, 19, 26), 2); Arrow(p, QPointF(1, 19.5), QPointF(13, 19.5), kBlue, 3); return true;
    // The card database.
    case 1071: Database(p, QRectF(6, 3, 20, 26)); return true;
    case 1070: Database(p, QRectF(3, 3, 18, 24)); Pen(p, QPointF(15, 29), 18); return true;
    case 1072: Database(p, QRectF(3, 3, 18, 24)); Cross(p, QPointF(17, 17), 12); return true;
    case 1414: Database(p, QRectF(3, 3, 18, 24)); TurnArrow(p, QPointF(22.5, 22), 6, true, kGreen); return true;
    case 1415: {  // design fields matched with table columns
        for (int i = 0; i < 3; ++i) {
            Box(p, QRectF(2, 4 + i * 9, 9, 6), kBlue.lighter(150));
            Box(p, QRectF(21, 4 + i * 9, 9, 6), kGreen.lighter(150));
        }
        p.setPen(QPen(kDark, 1.8));
        // The boxes are centred at 7, 16 and 25. The first two pairs are joined crosswise and the
        // third straight, to show that the order on both sides may differ.
        p.drawLine(QPointF(11, 7), QPointF(21, 16));
        p.drawLine(QPointF(11, 16), QPointF(21, 7));
        p.drawLine(QPointF(11, 25), QPointF(21, 25));
        return true;
    }
    case 1077: {  // password: a padlock
        p.setPen(QPen(kGrey.darker(140), 3));
        p.setBrush(Qt::NoBrush);
        // Only the upper half of the ellipse, which ends at its middle, y = 11. The two lines
        // carry it on down to 15, and the body, painted afterwards from 14, hides their ends.
        p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
        p.drawLine(QPointF(9, 11), QPointF(9, 15));
        p.drawLine(QPointF(23, 11), QPointF(23, 15));
        p.setPen(QPen(kOrange.darker(150), 1.2));
        p.setBrush(kYellow);
        p.drawRoundedRect(QRectF(5, 14, 22, 15), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        p.drawEllipse(QRectF(14, 18, 4, 4));
        p.drawRect(QRectF(15, 21, 2, 4));
        return true;
    }
    case 2211: {  // capture: a camera
        p.setPen(QPen(kDark, 1.3));
        p.setBrush(kGrey.lighter(130));
        p.drawRoundedRect(QRectF(2, 9, 28, 18), 3, 3);
        p.drawRect(QRectF(10, 5, 10, 5));
        p.setBrush(kDark);
        p.drawEllipse(QPointF(16, 18), 6.5, 6.5);
        p.setBrush(kSky);
        p.drawEllipse(QPointF(16, 18), 3.5, 3.5);
        p.fillRect(QRectF(24, 12, 3, 2), kYellow);
        return true;
    }
    case 2208: case 2209: {  // plug-in: a plug, with a wheel for its settings
        // Scaling is about the origin, so for 2209 the plug shrinks towards the top left and its
        // cable ends at 30 * 0.78 = 23.4. That frees the lower right corner for the wheel.
        const double s = id == 2209 ? 0.78 : 1.0;
        p.save();
        p.scale(s, s);
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(kGrey.lighter(120));
        p.drawRoundedRect(QRectF(7, 10, 18, 12), 3, 3);
        p.setBrush(kDark);
        p.drawRect(QRectF(11, 3, 3, 8));
        p.drawRect(QRectF(18, 3, 3, 8));
        p.setPen(QPen(kDark, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 22), QPointF(16, 30));
        p.restore();
        // Drawn after restore(), so its position and size are in plain grid units and not scaled
        // by 0.78.
        if (id == 2209) Gear(p, QPointF(23.5, 23.5), 6.5);
        return true;
    }
    // Help.
    case 1163: case 1164: {  // the user manual: a book
        p.setPen(QPen(kBlue.darker(150), 1.3));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(5, 3, 22, 26), 2, 2);
        p.setBrush(kPaper);
        // The page leaves 4 units of the blue cover free on the left as the spine and 4 at the
        // bottom, where the darker strip goes.
        p.drawRect(QRectF(9, 3, 18, 22));
        p.fillRect(QRectF(12, 8, 12, 2), kGrey);
        p.fillRect(QRectF(12, 12, 9, 2), kGrey);
        p.fillRect(QRectF(5, 25, 22, 4), kBlue.darker(120));
        return true;
    }
    case 57664: case 1048: case 1186: {  // about: an information mark
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 7.5, 4.5, 4.5));
        p.drawRoundedRect(QRectF(14, 14, 4.5, 11), 1, 1);
        return true;
    }
    // Arrange: z-order.
    case 1017: case 1016: case 1014: case 1015: {
        const bool front = id == 1017 || id == 1016;
        // The ids that go all the way get the long arrow, 28 units, the single steps one of 20.
        // Its direction and colour come from `front`.
        const bool all = id == 1017 || id == 1015;
        // The back shape, then the shape the command moves.
        if (front) {
            Box(p, QRectF(3, 3, 15, 15), kGrey.lighter(140));
            // Blue is the shape being moved in both branches: painted last it lies on top of the
            // grey one, painted first it lies under it.
            Box(p, QRectF(10, 10, 15, 15), kBlue.lighter(130));
        } else {
            Box(p, QRectF(10, 10, 15, 15), kBlue.lighter(130));
            Box(p, QRectF(3, 3, 15, 15), kGrey.lighter(140));
        }
        const double x = 27.5;
        if (front) Arrow(p, QPointF(x, all ? 30 : 22), QPointF(x, 2), kGreen, 2.6);
        else Arrow(p, QPointF(x, 2), QPointF(x, all ? 30 : 22), kRed, 2.6);
        return true;
    }
    // Arrange: align edges and centres.
    case 1027: case 1026: case 1029: case 2387: case 1018: {
        // 0 aligns left, 1 centres and 2 aligns right; 1027, 2387 and 1018 share the left-aligned
        // picture. The guide line stands at x = 4, 16 or 28 accordingly.
        const int mode = id == 1029 ? 2 : id == 1026 ? 1 : 0;
        const double lx = mode == 0 ? 4 : mode == 1 ? 16 : 28;
        const double w1 = 20, w2 = 12;
        // Gives a box's left edge so that it keeps 1.5 from the guide line, or straddles it when
        // centring. For mode 2 and width 20 that is 28 - 1.5 - 20 = 6.5, so the box ends at 26.5.
        auto left = [&](double w) { return mode == 0 ? lx + 1.5 : mode == 1 ? lx - w / 2 : lx - 1.5 - w; };
        Box(p, QRectF(left(w1), 6, w1, 7), kBlue.lighter(130));
        Box(p, QRectF(left(w2), 18, w2, 7), kOrange.lighter(120));
        p.setPen(QPen(kDark, 2.2, mode == 1 ? Qt::DashLine : Qt::SolidLine));
        p.drawLine(QPointF(lx, 2), QPointF(lx, 30));
        return true;
    }
    case 1030: case 1028: case 1025: {
        // The same scheme turned by a quarter: 1030 aligns at the top, 1028 in the middle and 1025
        // at the bottom.
        const int mode = id == 1025 ? 2 : id == 1028 ? 1 : 0;
        const double ly = mode == 0 ? 4 : mode == 1 ? 16 : 28;
        const double h1 = 20, h2 = 12;
        // For mode 2 and height 12 the top is 28 - 1.5 - 12 = 14.5, and the box ends at 26.5, just
        // above the line.
        auto top = [&](double h) { return mode == 0 ? ly + 1.5 : mode == 1 ? ly - h / 2 : ly - 1.5 - h; };
        Box(p, QRectF(6, top(h1), 7, h1), kBlue.lighter(130));
        Box(p, QRectF(18, top(h2), 7, h2), kOrange.lighter(120));
        p.setPen(QPen(kDark, 2.2, mode == 1 ? Qt::DashLine : Qt::SolidLine));
        p.drawLine(QPointF(2, ly), QPointF(30, ly));
        return true;
    }
    // Arrange: distribute.
    case 1021:
        // Starting at 2, 13 and 24 with a width of 6, the boxes have equal gaps of 5 and span 2 to
        // 30, just like the double arrow above them.
        for (int i = 0; i < 3; ++i) Box(p, QRectF(2 + i * 11, 12, 6, 10), kBlue.lighter(130));
        DoubleArrow(p, QPointF(2, 5), QPointF(30, 5), kDark, 2);
        p.setPen(QPen(kDark, 1.2, Qt::DashLine));
        p.drawLine(QPointF(2, 26), QPointF(30, 26));
        return true;
    case 1023:
        for (int i = 0; i < 3; ++i) Box(p, QRectF(12, 2 + i * 11, 10, 6), kBlue.lighter(130));
        DoubleArrow(p, QPointF(5, 2), QPointF(5, 30), kDark, 2);
        p.setPen(QPen(kDark, 1.2, Qt::DashLine));
        p.drawLine(QPointF(26, 2), QPointF(26, 30));
        return true;
    // Arrange: centre on the card.
    case 1013: case 1012: {
        p.setPen(QPen(kDark, 1.4));
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(2, 6, 28, 20), 2.5, 2.5);
        p.setPen(QPen(kRed, 1.4, Qt::DashLine));
        if (id == 1013) p.drawLine(QPointF(2, 16), QPointF(30, 16));
        else p.drawLine(QPointF(16, 6), QPointF(16, 26));
        // The box is centred on the dashed line in either case: 12 to 20 around y = 16 for 1013,
        // and 12 to 20 around x = 16 for 1012. The double arrow shows the direction of the
        // movement.
        Box(p, id == 1013 ? QRectF(6, 12, 10, 8) : QRectF(12, 9, 8, 8), kBlue.lighter(130));
        if (id == 1013) DoubleArrow(p, QPointF(23, 8), QPointF(23, 24), kDark, 2);
        else DoubleArrow(p, QPointF(4, 21.5), QPointF(28, 21.5), kDark, 2);
        return true;
    }
    // Arrange: same size.
    case 1024: case 1020: case 1022: {
        // 1024 matches the width, 1020 the height and 1022 both. The dimension that is not matched
        // gets different values: heights 10 and 16 for 1024, widths 12 and 9 for 1020.
        const bool w = id != 1020, h = id != 1024;
        Box(p, QRectF(3, 11, w ? 12 : 12, h ? 16 : 10), kBlue.lighter(130));
        Box(p, QRectF(18, 11, w ? 12 : 9, h ? 16 : 16), kOrange.lighter(120));
        if (w) DoubleArrow(p, QPointF(2, 5), QPointF(30, 5), kDark, 2);
        // Stands in the gap between the boxes, which runs from 15 to 18. 1022 has only the
        // horizontal arrow, as its width flag is set.
        if (!w) DoubleArrow(p, QPointF(16.5, 27), QPointF(16.5, 6), kDark, 2);
        return true;
    }
    // Rotate and mirror.
    case 1019: case 1283: TurnArrow(p, QPointF(16, 17), 10, true); return true;
    case 1282: TurnArrow(p, QPointF(16, 17), 10, false); return true;
    case 1288: case 1286: {
        const bool vertical = id == 1288;  // mirrored across a horizontal axis
        p.save();
        if (!vertical) {
            // Together the two steps map (x, y) to (32 - y, x), so the axis y = 16 becomes x = 16
            // and (6,3) goes to (29,6). One drawing thus serves both directions and stays on the
            // grid.
            p.translate(32, 0);
            p.rotate(90);
        }
        p.setPen(QPen(kBlue.darker(140), 1.2));
        p.setBrush(kBlue.lighter(120));
        p.drawPolygon(QPolygonF() << QPointF(6, 13) << QPointF(26, 13) << QPointF(6, 3));
        p.setBrush(kBlue.lighter(170));
        // The paler copy is the first triangle reflected in y = 16: 13 becomes 19 and 3 becomes
        // 29.
        p.drawPolygon(QPolygonF() << QPointF(6, 19) << QPointF(26, 19) << QPointF(6, 29));
        p.setPen(QPen(kDark, 1.6, Qt::DashLine));
        p.drawLine(QPointF(2, 16), QPointF(30, 16));
        p.restore();
        return true;
    }
    // Colour popups' extra items.
    case 1068:
        p.setPen(QPen(kDark, 1.4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 5, 22, 22));
        p.setPen(QPen(kRed, 2.6));
        p.drawLine(QPointF(6, 26), QPointF(26, 6));
        return true;
    case 1069: {  // more colours: a colour wheel
        const QColor wheel[] = {kRed, kYellow, kGreen, kBlue, QColor(0x7a, 0x4f, 0xc0), kOrange};
        p.setPen(QPen(Qt::white, 0.8));
        // Six sectors of 60 degrees fill the circle, in sixteenths of a degree as drawPie expects.
        // The loop count has to match the number of colours in the array.
        for (int i = 0; i < 6; ++i) {
            p.setBrush(wheel[i]);
            p.drawPie(QRectF(3, 3, 26, 26), i * 60 * 16, 60 * 16);
        }
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(12, 12, 8, 8));
        return true;
    }
    case 1436:  // line style
        p.setPen(QPen(kDark, 2.4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(3, 8), QPointF(29, 8));
        p.setPen(QPen(kDark, 2.4, Qt::DashLine, Qt::FlatCap));
        p.drawLine(QPointF(3, 16), QPointF(29, 16));
        p.setPen(QPen(kDark, 2.4, Qt::DotLine, Qt::FlatCap));
        p.drawLine(QPointF(3, 24), QPointF(29, 24));
        return true;
    case 1434:  // line width
        // The heights grow by 2, to 1.5, 3.5 and 5.5, while the tops are 8.5 apart, so the gaps
        // narrow but stay open.
        for (int i = 0; i < 3; ++i) p.fillRect(QRectF(3, 5 + i * 8.5, 26, 1.5 + i * 2), kDark);
        return true;
    case 1085:  // paste special: the clipboard with a star
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(kOrange.lighter(120));
        p.drawRoundedRect(QRectF(4, 4, 19, 24), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 8, 13, 16));
        p.setBrush(kDark);
        p.drawRect(QRectF(10, 2, 7, 4));
        p.setBrush(kYellow);
        p.setPen(QPen(kOrange.darker(140), 1));
        {
            // The braces give the star its own scope. Without them the case labels further down
            // would jump past its initialisation, which C++ does not allow.
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // Ten points 36 degrees apart alternate between radius 7.5 and 3.2. Starting at
                // -90 degrees, which is upwards here because y grows down, puts the first point at
                // (24,15.5).
                const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 3.2 : 7.5;
                star << QPointF(24 + r * std::cos(a), 23 + r * std::sin(a));
            }
            p.drawPolygon(star);
        }
        return true;
    // Editing.
    case 57642:  // select all: a dashed frame around shapes
        Box(p, QRectF(7, 8, 9, 9), kBlue.lighter(130));
        p.setPen(QPen(kOrange.darker(120), 2));
        p.setBrush(kOrange.lighter(150));
        p.drawEllipse(QRectF(15, 14, 11, 11));
        p.setPen(QPen(kDark, 1.6, Qt::DashLine));
        // The frame is painted over the shapes, so it must have no fill or it would hide them.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 4, 26, 25));
        return true;
    case 1100: case 1327: case 1328: {  // properties: a sheet of labelled values
        p.setPen(QPen(kDark, 1.3));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 3, 24, 26));
        for (int i = 0; i < 4; ++i) {
            p.fillRect(QRectF(7, 7 + i * 5.5, 6, 2.4), kBlue);
            p.fillRect(QRectF(15, 7 + i * 5.5, 10, 2.4), kGrey);
        }
        // The arrow runs into the sheet for 1327 and out of it for 1328; 1100 has none.
        if (id == 1327) Arrow(p, QPointF(30, 30), QPointF(20, 20), kGreen, 2.6);
        if (id == 1328) Arrow(p, QPointF(20, 20), QPointF(30, 30), kRed, 2.6);
        return true;
    }
    // Picture steps.
    case 1189: case 1190: case 1191: case 1192:
        ContrastDisc(p, QPointF(13, 13), 10);
        // 1189 gives one plus, 1190 two, 1191 one minus and 1192 two. The brightness ids 1193 to
        // 1196 below follow the same order.
        StepMarks(p, id == 1189 || id == 1190, id == 1190 || id == 1192);
        return true;
    case 1193: case 1194: case 1195: case 1196:
        Sun(p, QPointF(12, 12), 5.5);
        StepMarks(p, id == 1193 || id == 1194, id == 1194 || id == 1196);
        return true;
    case 1197: case 1198: case 1199: case 1200: {
        const bool grow = id == 1197 || id == 1198, more = id == 1198 || id == 1200;
        Picture(p, QRectF(9, 9, 14, 14));
        // The first pass draws the four arrows, and the second, only for the larger step, adds the
        // dashed frame around the picture.
        for (int i = 0; i < (more ? 2 : 1); ++i) {
            const double d = i * 4.5;
            const QPointF corners[] = {{2 + d, 2 + d}, {30 - d, 2 + d}, {2 + d, 30 - d}, {30 - d, 30 - d}};
            for (const QPointF& c : corners) {
                // The point just inside the picture's corner on the same side as `c`. Growing runs
                // from there to the outer corner and shrinking the other way.
                const QPointF inner((c.x() < 16 ? 9.5 : 22.5), (c.y() < 16 ? 9.5 : 22.5));
                const QPointF from = grow ? inner : c, to = grow ? c : inner;
                // Starting a tenth of the way along leaves about 9.5 of the 10.6 units, of which
                // the head takes 5.
                if (i == 0) Arrow(p, from + (to - from) * 0.1, to, kBlue, 2, 5);
            }
            if (i == 1) {
                p.setPen(QPen(kBlue, 1.4, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(5.5, 5.5, 21, 21));
            }
        }
        return true;
    }
    case 1202: case 1203: case 1204: case 1205: case 1206: case 1207: case 1208: case 1209: {
        // The eight ids have to stay consecutive: each direction owns a pair, the smaller step
        // first. 1207 gives 5 / 2 = 2, up, and the odd remainder makes it the larger step.
        const int dir = (id - 1202) / 2;  // left, right, up, down
        const bool more = (id - 1202) % 2 == 1;
        Picture(p, QRectF(8, 8, 16, 16));
        // The order must match `dir`. Up is negative because y grows downwards.
        const QPointF d[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        const QPointF u = d[dir];
        const QPointF c(16, 16);
        Arrow(p, c + u * 4, c + u * 15.5, kBlue, 3, 7);
        // Its tip lies 5 units behind the first one's, so a second head shows behind the first, as
        // a double arrow.
        if (more) Arrow(p, c + u * 2, c + u * 10.5, kBlue, 3, 7);
        return true;
    }
    // Design.
    case 1311: {  // background colour of the side
        p.setPen(QPen(kDark, 1.3));
        p.setBrush(kOrange.lighter(130));
        p.drawRoundedRect(QRectF(2, 7, 28, 19), 2.5, 2.5);
        p.setPen(QPen(kBlue.darker(130), 1.2));
        p.setBrush(kBlue);
        QPainterPath drop;
        drop.moveTo(22, 2);
        drop.cubicTo(27, 9, 29, 12, 25.5, 15);
        drop.cubicTo(23, 17, 19, 15, 19.5, 11.5);
        // Ends where the path began, which closes the drop without a further line.
        drop.cubicTo(20, 8, 21, 6, 22, 2);
        p.drawPath(drop);
        return true;
    }
    case 1319: {  // background editing: a card with a picture and a pen
        Picture(p, QRectF(2, 6, 24, 18));
        Pen(p, QPointF(17, 29), 16);
        return true;
    }
    case 1320:  // snap to grid
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        // Both loops visit 4, 11, 18 and 25, which makes 16 dots.
        for (int y = 4; y < 32; y += 7)
            for (int x = 4; x < 32; x += 7) p.drawEllipse(QRectF(x - 1.3, y - 1.3, 2.6, 2.6));
        // Its corners lie on the dots at 11 and 25, as if snapped to them. The alpha of 150 lets
        // the dots underneath show through.
        Box(p, QRectF(11, 11, 14, 14), QColor(47, 109, 181, 150));
        return true;
    case 1314: {  // field manager: a form with fields
        p.setPen(QPen(kDark, 1.3));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 3, 26, 26));
        for (int i = 0; i < 3; ++i) {
            p.fillRect(QRectF(6, 7 + i * 7.5, 6, 2.4), kDark);
            p.setPen(QPen(kBlue, 1.3));
            p.setBrush(kSky);
            p.drawRect(QRectF(14, 5.5 + i * 7.5, 12, 5));
        }
        return true;
    }
    case 1318:  // magnetic stripe
        p.setPen(QPen(kDark, 1.3));
        p.setBrush(kBlue.lighter(160));
        p.drawRoundedRect(QRectF(2, 6, 28, 20), 2.5, 2.5);
        // The stripe starts 0.7 inside the card's edges so that it does not paint over the
        // outline.
        p.fillRect(QRectF(2.7, 10, 26.6, 5.5), kDark);
        p.fillRect(QRectF(5, 19.5, 12, 2.2), kGrey);
        return true;
    case 1309: {  // barcode size by frame
        p.setPen(QPen(kBlue, 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 4, 28, 24));
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        const double widths[] = {2, 1, 2.5, 1, 1, 2.5, 1, 2, 1};
        double x = 6;
        for (double w : widths) {
            p.drawRect(QRectF(x, 8, w, 16));
            // Advancing by the bar's own width plus 1.3 keeps the gaps equal however wide the bars
            // are.
            x += w + 1.3;
        }
        return true;
    }
    case 1310: {  // fit text to its frame
        // The letter is centred at x = 16, the same as the frame of 8 to 24 drawn over it.
        Letter(p, QStringLiteral("A"), kDark, QRectF(0, 2, 32, 20), 17);
        p.setPen(QPen(kBlue, 1.4, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 3, 16, 19));
        DoubleArrow(p, QPointF(2, 27), QPointF(30, 27), kBlue, 2);
        return true;
    }
    case 1212: {  // adjustment steps: a staircase
        p.setPen(QPen(kBlue.darker(130), 1.2));
        p.setBrush(kBlue.lighter(140));
        QPolygonF steps;
        // Each step is 7 wide and 7 high, from the floor at 29 up to the top at 8, where the wheel
        // sits on the outer edge.
        steps << QPointF(3, 29) << QPointF(3, 22) << QPointF(10, 22) << QPointF(10, 15) << QPointF(17, 15)
              << QPointF(17, 8) << QPointF(24, 8) << QPointF(24, 29);
        p.drawPolygon(steps);
        Gear(p, QPointF(24.5, 8), 6.5);
        return true;
    }
    case 1316: case 1317: {  // laser module and its set-up: a beam onto a card
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(kGrey.lighter(120));
        p.drawRect(QRectF(9, 2, 14, 9));
        p.setPen(QPen(kRed, 2.4));
        p.drawLine(QPointF(16, 11), QPointF(16, 22));
        p.setPen(QPen(kDark, 1.2));
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(3, 22, 26, 8), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        // Painted after the card so that the glowing spot covers the place where the beam meets
        // the card's upper edge.
        p.drawEllipse(QPointF(16, 22.5), 2.6, 2.6);
        if (id == 1317) Gear(p, QPointF(25, 11), 6.5);
        return true;
    }
    default: return false;
    }
}

}  // namespace pictogram
