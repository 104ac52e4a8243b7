// Layout objects: the copy of the record, the dispatch by kind, the
// coordinate mapping, pens and hatching, and the four vector shapes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Lumark.h"
#include "platform/Format.h"
#include "platform/MulDiv.h"

namespace lumark {

namespace {
// Turns layout records into entities in the controller's library, and later turns, moves or checks
// them there. AddObjectCommand copies and checks a record and passes it on by tilt and kind; the
// vector shapes are built here as point lists, mapped to card millimetres and added under a name
// from counters_. The methods that work on finished entities find them in the controller by name
// or index and do not test the connection, so their callers must. The pen table decides the
// hatching, and placementMode outlives the add command because the area check reads it.
constexpr std::size_t kMaxString = 511;
constexpr std::size_t Units(std::size_t off) { return (kLayoutObjectSize - off) / 2; }
}  // namespace

// False means the record is refused: a string could not be read, or a path or barcode data is
// longer than 511 units. Only the strings that belong to the kind are filled.
bool CopyLayoutObject(const std::uint8_t* record, LayoutObject& out) {
    std::memcpy(out.head, record, kLayoutObjectSize);
    // Clearing all five keeps strings of an earlier record out of an object that is used again.
    out.path.clear(), out.text.clear(), out.face.clear(), out.symbology.clear(), out.data.clear();
    switch (ObjI32(record, obj::Kind)) {
    case kPicture:
        return ObjText(record, obj::PicPath, Units(obj::PicPath), out.path) && out.path.size() <= kMaxString;
    case kText:
        if (!ObjText(record, obj::TxtFace, obj::TxtFaceUnits, out.face)) return false;
        if (!ObjText(record, obj::TxtText, Units(obj::TxtText), out.text)) return false;
        // Overlong text is cut to 511 units, where an overlong path or barcode is refused.
        if (out.text.size() > kMaxString) out.text.resize(kMaxString);
        return true;
    case kBarcode:
        return ObjText(record, obj::BarSymbology, obj::BarSymbologyUnits, out.symbology) &&
               ObjText(record, obj::BarData, obj::BarDataUnits, out.data) && out.data.size() <= kMaxString;
    // The vector shapes carry no strings. An unknown kind passes here too; AddLayoutObject then
    // adds nothing and answers 0.
    default: return true;
    }
}

// Reads the counter without advancing it. Callers count up only after a successful add, so a
// failed one leaves its number for the next object.
std::u16string CLumark::EntityName(Counter c) const {
    static const char16_t* const kFormats[kCounters] = {u"RECT%d", u"ROUNDRECT%d", u"CIRCLE%d", u"LINE%d",
                                                         u"FILE%d", u"TEXT%d",      u"BARCODE%d"};
    return brelo::Format(kFormats[c], counters_[c]);
}

// ---- coordinates ----------------------------------------------------------

namespace {
// Keeps a zero from reaching the mapping: a width of 0 becomes a tenth of a layout unit, not an
// empty extent.
double NonZero(double v) { return v == 0 ? 0.1 : v; }
}  // namespace

// Layout coordinates start at the top left corner, card coordinates at the centre. On a card of
// 1012 units and 86 mm, x = 506 gives 506 * 86 / 1012 - 43 = 0.
double CLumark::LayoutToCardX(double v) const { return NonZero(v) * cardWmm / cardWpx - cardWmm / 2; }
// Layout y grows downward and card y upward, hence the subtraction: with 636 units on 54 mm, y =
// 636 gives 27 - 54 = -27.
double CLumark::LayoutToCardY(double v) const { return cardHmm / 2 - NonZero(v) * cardHmm / cardHpx; }
double CLumark::LayoutToCardW(double v) const { return NonZero(v) * cardWmm / cardWpx; }
double CLumark::LayoutToCardH(double v) const { return NonZero(v) * cardHmm / cardHpx; }
// Converts lengths only; the shift to the card's centre is not undone. 43 mm of an 86 mm width
// gives 506 units, and zero stays zero.
double CLumark::CardToLayoutX(double v) const { return v == 0 ? 0 : v * cardWpx / cardWmm; }
double CLumark::CardToLayoutY(double v) const { return v == 0 ? 0 : v * cardHpx / cardHmm; }

// The hatch distance follows the resolution stored for the pen: 0.04 for 600, 0.02 for anything
// else, a cleared entry included. The mask keeps the table index within 0 to 255.
std::int32_t CLumark::SetPenHatch(std::int32_t pen) {
    double dist = pens[static_cast<std::size_t>(pen & 0xFF)].resolution == 600 ? 0.04 : 0.02;
    return ezd.lmc1_SetHatchParam(0, 1, pen, 0, 0.0, dist, 0.0, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

// ---- dispatch ---------------------------------------------------------------

std::int32_t CLumark::AddObjectCommand(const RQX_REQUEST& r) {
    // Stored before the checks, so even a refused object sets the mode that CheckForbiddenArea
    // uses later.
    placementMode = r.placementMode;
    if (r.penGiven && (r.objectPen < 0 || r.objectPen > 255)) return kBadArgument;
    LayoutObject o;
    if (!CopyLayoutObject(r.object, o)) return kBadArgument;
    // A box that reaches beyond this many layout units either way lies on
    // no card, and the sums of its edges and margins would overflow.
    constexpr std::int32_t kMaxCoordinate = 1 << 28;
    // Negative positions and sizes are let through down to the same limit. Left plus width is then
    // at most 2^29, which still fits 32 bits.
    for (std::size_t field : {obj::Left, obj::Top, obj::Width, obj::Height})
        if (o.I32(field) < -kMaxCoordinate || o.I32(field) > kMaxCoordinate) return kBadArgument;
    bool penGiven = r.penGiven != 0;
    // Text takes the direct way even when tilted. Other kinds with a tilt go to AddTiltedPicture
    // unless the mode is 2.
    if (placementMode == 2 || o.I32(obj::Tilt) == 0 || o.I32(obj::Kind) == kText)
        return AddLayoutObject(o, penGiven, r.objectPen);
    return AddTiltedPicture(o, penGiven, r.objectPen);
}

namespace {
struct Pt {
    double x, y;
};
}  // namespace

// Returns 0 or the first failing code. Without a given pen, the shapes take pen 0 when they are
// filled and pen 1 when they are outlines.
std::int32_t CLumark::AddLayoutObject(const LayoutObject& o, bool penGiven, std::int32_t givenPen) {
    if (!connected_) return kNotConnected;
    std::int32_t res = SetPenHatch(0);
    if (res != 0) return res;
    const int kind = o.I32(obj::Kind);
    const double x = o.I32(obj::Left), y = o.I32(obj::Top), w = o.I32(obj::Width), h = o.I32(obj::Height);
    const bool filled = o.I32(obj::Filled) != 0;

    // Sets the pen's hatch just before the add that uses it, and leaves CountUp to the caller, who
    // may still need the current name.
    auto addCurve = [&](const std::vector<Pt>& pts, Counter c, int pen, int hatch) -> std::int32_t {
        std::vector<double> xy;
        for (auto& p : pts) xy.push_back(p.x), xy.push_back(p.y);
        std::u16string name = EntityName(c);
        std::int32_t r = SetPenHatch(pen);
        if (r != 0) return r;
        return ezd.lmc1_AddCurveToLib(xy.data(), static_cast<int>(pts.size()), name.c_str(), pen, hatch);
    };

    switch (kind) {
    case kRect: {
        int pen = penGiven ? givenPen : (filled ? 0 : 1);
        double l = LayoutToCardX(x), t = LayoutToCardY(y);
        double r = l + LayoutToCardW(w), b = t - LayoutToCardH(h);
        // The first corner is repeated as the fifth point to close the outline.
        res = addCurve({{l, t}, {l, b}, {r, b}, {r, t}, {l, t}}, kCntRect, pen, filled ? 1 : 0);
        if (res == 0) CountUp(kCntRect);
        return res;
    }
    case kRoundRect: {
        int pen = penGiven ? givenPen : (filled ? 0 : 1);
        // The corners in 64 bits: a box at the end of the client's range
        // reaches past int.
        const long long L = static_cast<long long>(x), T = static_cast<long long>(y);
        const long long R = static_cast<long long>(x + w), B = static_cast<long long>(y + h);
        // The radius is a percentage of half the shorter side: a 200 by 100 box with 40 gives 50 *
        // 40 / 100 = 20.
        const long long r = brelo::MulDiv(static_cast<int>(std::min((R - L) >> 1, (B - T) >> 1)),
                                   static_cast<int>(o.U32(obj::Specific)), 100);
        // These place the arcs on the right and bottom: for that box sw is 200 - 40 = 160, so the
        // right-hand circles span 160 to 200.
        const long long sw = R - L - 2 * r, sh = B - T - 2 * r;
        // One circle in whole degrees, shifted so that it lies in 0 to 2r. The last arc reads up
        // to 270 + 90 = 360 if it starts at 270, hence 361 points.
        std::vector<Pt> E(361);
        for (int d = 0; d <= 360; ++d) {
            double rad = d * 0.017453292519943295;
            E[d] = {r + r * std::cos(rad), r + r * std::sin(rad)};
        }
        std::vector<Pt> pts;
        struct Arc {
            int from;
            double dx, dy;
            double x0, x1, y0, y1;  // corner square
            Pt end;
        };
        // With y growing downward, 180 to 270 degrees is the top left corner. The arcs follow the
        // outline from there over the top right and bottom right to the bottom left, so the
        // straight sides arise between them.
        const Arc arcs[4] = {
            {180, double(L), double(T), double(L), double(L + r), double(T), double(T + r), {double(L + r), double(T)}},
            {270, double(L + sw), double(T), double(R - r), double(R), double(T), double(T + r), {double(R), double(T + r)}},
            {0, double(L + sw), double(T + sh), double(R - r), double(R), double(B - r), double(B), {double(R - r), double(B)}},
            {90, double(L), double(T + sh), double(L), double(L + r), double(B - r), double(B), {double(L), double(B - r)}},
        };
        for (const Arc& a : arcs) {
            for (int i = 0; i <= 90; ++i) {
                Pt p{E[a.from + i].x + a.dx, E[a.from + i].y + a.dy};
                // Rounded sines and cosines may land just outside the corner square. The clamp and
                // the exact end point keep the straight sides straight.
                p.x = std::clamp(p.x, a.x0, a.x1);
                p.y = std::clamp(p.y, a.y0, a.y1);
                if (i == 90) p = a.end;
                pts.push_back(p);
            }
        }
        pts.push_back(pts.front());
        for (auto& p : pts) p = {LayoutToCardX(p.x), LayoutToCardY(p.y)};
        res = addCurve(pts, kCntRoundRect, pen, filled ? 1 : 0);
        if (res == 0) CountUp(kCntRoundRect);
        return res;
    }
    case kEllipse: {
        int pen = penGiven ? givenPen : (filled ? 0 : 1);
        double rx = LayoutToCardW(w) / 2, ry = LayoutToCardH(h) / 2;
        // The position is that of the box's top left corner; the centre lies a radius to the right
        // and, as card y grows upward, a radius lower.
        double cx = LayoutToCardX(x) + rx, cy = LayoutToCardY(y) - ry;
        std::vector<Pt> pts;
        for (int d = 0; d <= 360; ++d) {
            double rad = d * 0.017453292519943295;
            pts.push_back({cx + rx * std::cos(rad), cy + ry * std::sin(rad)});
        }
        res = addCurve(pts, kCntCircle, pen, filled ? 1 : 0);
        if (res == 0) CountUp(kCntCircle);
        return res;
    }
    case kLine: {
        const int t = o.U16(obj::Thickness);
        const std::uint32_t dir = o.U32(obj::Specific);
        // Directions 1 and 2 run from bottom left to top right, all others from top left to bottom
        // right.
        const bool rising = dir == 1 || dir == 2;
        Pt s = rising ? Pt{x, y + h} : Pt{x, y};
        Pt e = rising ? Pt{x + w, y} : Pt{x + w, y + h};
        // Thin lines stay an open curve of two points without hatching; from 3 units up a line
        // becomes a filled bar.
        if (t < 3) {
            int pen = penGiven ? givenPen : 1;
            res = addCurve({{LayoutToCardX(s.x), LayoutToCardY(s.y)}, {LayoutToCardX(e.x), LayoutToCardY(e.y)}}, kCntLine,
                           pen, 0);
            if (res == 0) CountUp(kCntLine);
            return res;
        }
        int pen = penGiven ? givenPen : 0;
        // Halved in whole units: a thickness of 5 gives 2.
        const double half = t / 2;
        auto bar = [&](double x0, double x1, double y0, double y1) {
            double l = LayoutToCardX(x0), r = LayoutToCardX(x1), tp = LayoutToCardY(y0), bt = LayoutToCardY(y1);
            return std::vector<Pt>{{l, tp}, {l, bt}, {r, bt}, {r, tp}, {l, tp}};
        };
        // Taken before CountUp, so it is the name addCurve gives the bar and the turn and move
        // below find it.
        std::u16string name = EntityName(kCntLine);
        // A slanted line is laid out flat at its full length, turned about its centre, then moved
        // back into place. For w = 300 and h = 400 the length is 500 and the angle about 53.1
        // degrees.
        if (h > 2.0 && w > 2.0) {
            double dx = std::fabs(w), dy = std::fabs(h);
            float A = static_cast<float>(std::atan2(static_cast<float>(dy), static_cast<float>(dx))) * 180.0f / 3.1415f;
            double len = std::sqrt(dx * dx + dy * dy);
            auto pts = rising ? bar(x - half, x + len, y + h - half, y + h + half) : bar(x - half, x + len, y - half, y + half);
            res = addCurve(pts, kCntLine, pen, 1);
            if (res == 0) res = RotateEntityAboutCentre(name, rising ? -A : A);
            // Turning about the centre shifts the ends, so the box is set back by the corner where
            // the line starts: bottom left when rising, top left when falling.
            if (res == 0)
                res = rising ? MoveEntityTo(name, true, LayoutToCardX(x - half), LayoutToCardY(y + h + half))
                             : MoveEntityTo(name, false, LayoutToCardX(x - half), LayoutToCardY(y - half));
        } else if (h > 2.0) {
            res = addCurve(bar(x - half, x + w + half, y, y + h), kCntLine, pen, 1);
        } else {
            res = addCurve(bar(x, x + w, s.y - half, e.y + half), kCntLine, pen, 1);
        }
        if (res == 0) CountUp(kCntLine);
        return res;
    }
    case kPicture:
        // Nothing to draw is no error: an empty path, text or barcode answers 0 and adds no
        // entity.
        if (o.path.empty()) return 0;
        return AddPicture(o, penGiven, givenPen);
    case kText:
        if (o.text.empty()) return 0;
        return AddText(o, penGiven, givenPen);
    case kBarcode:
        if (o.data.empty()) return 0;
        return AddBarcode(o, penGiven, givenPen);
    default: return res;
    }
}

// ---- placement ----------------------------------------------------------------

std::int32_t CLumark::TurnAllEntities(std::int32_t selector) {
    // Turns the layout as a whole about the card's centre, by 90 for selector 0 and 270 otherwise.
    // A failure stops at once and leaves the earlier entities turned.
    int n = ezd.lmc1_GetEntityCount();
    for (int i = 0; i < n; ++i) {
        char16_t name[256] = {};
        ezd.lmc1_GetEntityName(i, name);
        int r = ezd.lmc1_RotateEnt(name, 0.0, 0.0, selector == 0 ? 90.0 : 270.0);
        if (r != 0) return r;
    }
    return 0;
}

// The centre is set even when the size query fails, so the return code must be checked before it
// is used.
std::int32_t CLumark::GetEntityCentre(const std::u16string& name, double& cx, double& cy) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0;
    int r = ezd.lmc1_GetEntSize(name.c_str(), &x0, &y0, &x1, &y1, &z);
    cx = x0 == -x1 ? 0.0 : (x0 + x1) / 2;
    cy = y0 == -y1 ? 0.0 : (y0 + y1) / 2;
    return r;
}

std::int32_t CLumark::RotateAllEntities(std::int32_t a) {
    int n = ezd.lmc1_GetEntityCount();
    std::int32_t res = 0;
    for (int i = 0; i < n; ++i) {
        char16_t buf[256] = {};
        res = ezd.lmc1_GetEntityName(i, buf);
        if (res != 0) continue;
        std::u16string name(buf);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0;
        res = ezd.lmc1_GetEntSize(buf, &x0, &y0, &x1, &y1, &z);
        // Moving by minus the sum of the edges puts the centre on the opposite side of the card's
        // centre: edges 10 and 20 move by -30, from centre 15 to -15. Together with a turn of 180
        // about its own centre, this turns the layout half round.
        double dx = -(x0 + x1), dy = -(y0 + y1);
        double cx, cy;
        if (GetEntityCentre(name, cx, cy) == 0) res = ezd.lmc1_RotateEnt(buf, cx, cy, 360.0 - a);
        res = ezd.lmc1_MoveEnt(buf, dx, dy);
        if (res != 0) return res;
    }
    return res;
}

// Hands over 360 - a, a turn against the controller's own sense: 53.1 becomes 306.9.
std::int32_t CLumark::RotateEntityAboutCentre(const std::u16string& name, double a) {
    double cx, cy;
    int r = GetEntityCentre(name, cx, cy);
    if (r != 0) return r;
    return ezd.lmc1_RotateEnt(name.c_str(), cx, cy, 360.0 - a);
}

// Puts the left edge of the entity's box on x and its lower or upper edge on y.
std::int32_t CLumark::MoveEntityTo(const std::u16string& name, bool useLowerEdge, double x, double y) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0;
    int r = ezd.lmc1_GetEntSize(name.c_str(), &x0, &y0, &x1, &y1, &z);
    if (r != 0) return r;
    return ezd.lmc1_MoveEnt(name.c_str(), x - x0, y - (useLowerEdge ? y0 : y1));
}

// Answers 0 when each entity lies within the limits, 1 with the name and box of the first that
// does not, or the controller's error code. Mode 0 narrows the height to 22 mm either way, mode 1
// the width to 38.
std::int32_t CLumark::CheckForbiddenArea(std::u16string& outName, double box[4]) {
    double xf = -43, xt = 43, yf = -27, yt = 27;
    if (placementMode == 0) yf = -22, yt = 22;
    else if (placementMode == 1) xf = -38, xt = 38;
    int n = ezd.lmc1_GetEntityCount();
    for (int i = 0; i < n; ++i) {
        char16_t name[256] = {};
        double b[5] = {0, 0, 0, 0, 0};
        int r1 = ezd.lmc1_GetEntityName(i, name);
        int r2 = r1 == 0 ? ezd.lmc1_GetEntSize(name, &b[0], &b[1], &b[2], &b[3], &b[4]) : 0;
        int r = r1 != 0 ? r1 : r2;
        if (r != 0) {
            if (r == 1) {
                outName = name;
                std::copy(b, b + 4, box);
            }
            return r;
        }
        // In mode 2 a listed entity may reach below the lower limit; the other three edges still
        // count.
        bool isExempt = placementMode == 2 && std::find(exempt.begin(), exempt.end(), std::u16string(name)) != exempt.end();
        if (b[0] < xf || (!isExempt && b[1] < yf) || b[2] > xt || b[3] > yt) {
            outName = name;
            std::copy(b, b + 4, box);
            return 1;
        }
    }
    return 0;
}

}  // namespace lumark
