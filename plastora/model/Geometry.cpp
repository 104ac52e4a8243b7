// The geometry of the graphic objects: line and ellipse equations for the
// distance of a point to an outline, outline point lists and the dashed
// outline walk along segments and curves.
#include "model/Geometry.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "platform/MulDiv.h"

namespace {

// Measures how far a point lies from the outline of a line, oval, rectangle or round rectangle,
// and builds outlines as point lists that can be walked with a dash pattern. A shape's Set must
// run before its Distance, which takes half the pen off the measured gap and stops at 0. For
// drawing, the Outline functions fill points and kinds, WalkOutline feeds them to a DashedPath,
// and that sends the drawn pieces to its PathSink. The dash position carries over from segment to
// segment until a MoveTo restarts it.
int TruncToInt(double v);

int Hypot(int dx, int dy) { return TruncToInt(std::sqrt(double(dx) * dx + double(dy) * dy)); }

// Turns a distance to the centre line into one to the edge of the stroke: with a pen of 5, a
// distance of 7 becomes 5 and a distance of 1 becomes 0.
int LessHalfPen(int d, int penWidth) { return std::max(0, d - (penWidth >> 1)); }

// Truncation to int that stays defined for NaN and values out of range
// (damaged geometry must not make a hit test undefined).
int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

}  // namespace

void LineEquation::Set(int ax1, int ay1, int ax2, int ay2) {
    x1 = ax1; y1 = ay1; x2 = ax2; y2 = ay2;
    slope = intercept = 0;
    // Kinds 1 (vertical) and 2 (horizontal) are split off because the slope formulas would divide
    // by zero for them, here or in Distance. Two equal points count as vertical.
    if (x1 == x2) {
        kind = 1;
    } else if (y1 == y2) {
        kind = 2;
    } else {
        kind = 0;
        slope = float(y1 - y2) / float(x1 - x2);
        intercept = float(y1) - float(x1) * slope;
    }
}

// Distance to the endless line through the two points; where the segment ends plays no part.
int LineEquation::Distance(int a, int b) const {
    if (kind == 1) return std::abs(x1 - a);
    if (kind == 2) return std::abs(y1 - b);
    const int xl = TruncToInt((float(b) - intercept) / slope);
    const int yl = TruncToInt(float(a) * slope + intercept);
    // f and g are the horizontal and vertical gaps to the line, the legs of a right triangle whose
    // height is the distance. For the line (0,0)-(40,30) and the point (0,30) they are 40 and 30,
    // s is 50 and the result 1200 / 50 = 24. The gaps are 64-bit because xl may sit at the limit
    // of int on a nearly flat line.
    const long long f = std::llabs(static_cast<long long>(xl) - a);
    const long long g = std::llabs(static_cast<long long>(b) - yl);
    const long long s = static_cast<long long>(std::sqrt(double(f) * f + double(g) * g));
    return s == 0 ? 0 : static_cast<int>((f * g) / s);
}

// Stores the box relative to its centre, with the offsets that bring a point into the same
// coordinates. An odd size leaves the extra unit on the right and bottom: l = 10 and r = 21 give
// offsetX -15, left -5 and right 6. The right and bottom values therefore serve as the semi-axes.
void EllipseBox::Set(int l, int t, int r, int b) {
    const int hx = (r - l) >> 1, hy = (b - t) >> 1;
    offsetX = -(l + hx);
    offsetY = -(t + hy);
    left = -hx;
    top = -hy;
    right = r - l - hx;
    bottom = b - t - hy;
}

// A zero semi-axis makes the ellipse a segment: the extent is the other
// semi-axis on the axis itself and 0 elsewhere (no division by zero).
int EllipseBox::XExtent(int y) const {
    if (bottom == 0) return y == 0 ? right : 0;
    // Solves the ellipse equation for x: y = 0 gives right and y = bottom gives 0. The absolute
    // value keeps the root defined for a y beyond the box, which OutlineDistance can pass.
    const float k = std::fabs(1.0f - float(y) * float(y) / (float(bottom) * float(bottom)));
    return TruncToInt(float(right) * std::sqrt(k));
}

int EllipseBox::YExtent(int x) const {
    if (right == 0) return x == 0 ? bottom : 0;
    const float k = std::fabs(1.0f - float(x) * float(x) / (float(right) * float(right)));
    return TruncToInt(float(bottom) * std::sqrt(k));
}

// Takes centred coordinates, so callers add the offsets first. The box test comes first and keeps
// both extents within the range where the ellipse equation holds.
bool EllipseBox::Inside(int x, int y) const {
    if (x < left || x > right || y < top || y > bottom) return false;
    const int xe = XExtent(y), ye = YExtent(x);
    return x >= -xe && x <= xe && y >= -ye && y <= ye;
}

// Takes document coordinates and centres them itself, unlike Inside.
int EllipseBox::OutlineDistance(int a, int b) const {
    const int x = a + offsetX, y = b + offsetY;
    const bool outX = x < left || x > right;
    const bool outY = y < top || y > bottom;
    // Beyond the box on both axes the result is a fixed 100, not a measured distance.
    if (outX && outY) return 100;
    const int xe = XExtent(y), ye = YExtent(x);
    if (std::abs(x) > right || std::abs(y) > bottom) {
        int best = Hypot(x - xe, y - ye);
        best = std::min(best, Hypot(x + xe, y - ye));
        best = std::min(best, Hypot(x - xe, y + ye));
        best = std::min(best, Hypot(x + xe, y + ye));
        return best;
    }
    // Within the box the result is the smallest horizontal or vertical gap to the outline, not the
    // perpendicular one. On a circle of radius 50, a point 40 to the right of the centre gives 10.
    return std::min({std::abs(x + xe), std::abs(x - xe), std::abs(y + ye), std::abs(y - ye)});
}

void CDistanceLine::Set(int ax1, int ay1, int ax2, int ay2, int pen) {
    x1 = ax1; y1 = ay1; x2 = ax2; y2 = ay2;
    penWidth = pen;
    line.Set(x1, y1, x2, y2);
}

int CDistanceLine::Distance(int x, int y) const { return LessHalfPen(line.Distance(x, y), penWidth); }

void CDistanceOval::Set(int l, int t, int r, int b, int pen, int fill) {
    left = l; top = t; right = r; bottom = b;
    penWidth = pen;
    filled = fill;
    box.Set(l, t, r, b);
}

int CDistanceOval::Distance(int x, int y) const {
    // Only a filled oval counts its interior as distance 0; in a hollow one the point is measured
    // to the outline from within.
    if (filled && box.Inside(x + box.offsetX, y + box.offsetY)) return 0;
    return LessHalfPen(box.OutlineDistance(x, y), penWidth);
}

void CDistanceRect::Set(int l, int t, int r, int b, int pen, int fill) {
    left = l; top = t; right = r; bottom = b;
    penWidth = pen;
    filled = fill;
}

int CDistanceRect::Distance(int a, int b) const {
    const bool inX = a >= left && a <= right;
    const bool inY = b >= top && b <= bottom;
    int d;
    if (inX && inY) {
        d = filled ? 0 : std::min({a - left, right - a, b - top, bottom - b});
    } else if (inY) {
        d = a < left ? left - a : a - right;
    } else if (inX) {
        d = b < top ? top - b : b - bottom;
    } else {
        // Diagonally outside, the nearest point is a corner: for the frame 0,0,100,50 the point
        // (103,54) is 5 away from (100,50), and a pen of 4 brings that down to 3.
        const int cx = a < left ? left : right;
        const int cy = b < top ? top : bottom;
        d = Hypot(a - cx, b - cy);
    }
    return LessHalfPen(d, penWidth);
}

void CDistanceRoundRect::Set(int l, int t, int r, int b, int pen, int rx, int ry, int fill) {
    left = l; top = t; right = r; bottom = b;
    penWidth = pen;
    radiusX = rx;
    radiusY = ry;
    filled = fill;
}

namespace {

int CornerDistance(int l, int t, int r, int b, int a, int y, int filled) {
    EllipseBox e;
    e.Set(l, t, r, b);
    if (filled && e.Inside(a + e.offsetX, y + e.offsetY)) return 0;
    return e.OutlineDistance(a, y);
}

}  // namespace

int CDistanceRoundRect::Distance(int a, int b) const {
    const int L = left, T = top, R = right, B = bottom, rx = radiusX, ry = radiusY;
    int d;
    if (a < L + rx) {
        // The corner ellipse has the full size of 2 * rx by 2 * ry, so that its centre falls where
        // the arc meets the straight sides and its outer quarter is the corner arc.
        if (b < T + ry) d = CornerDistance(L, T, L + 2 * rx, T + 2 * ry, a, b, filled);
        else if (b > B - ry) d = CornerDistance(L, B - 2 * ry, L + 2 * rx, B, a, b, filled);
        else d = filled ? 0 : a - L;
    } else if (a <= R - rx) {
        const bool inside = a >= L && a <= R && b >= T && b <= B;
        if (inside && filled) d = 0;
        else d = std::min(std::min(std::abs(a - L), std::abs(a - R)), std::min(std::abs(b - T), std::abs(b - B)));
    } else {
        if (b < T + ry) d = CornerDistance(R - 2 * rx, T, R, T + 2 * ry, a, b, filled);
        else if (b > B - ry) d = CornerDistance(R - 2 * rx, B - 2 * ry, R, B, a, b, filled);
        else d = filled ? 0 : R - a;
    }
    // The side strips yield a - L or R - a, which is negative for a point outside a hollow frame,
    // hence the absolute value before the pen is taken off.
    return LessHalfPen(std::abs(d), penWidth);
}

// Both arrays need room for 5 entries. The first corner is repeated at the end because WalkOutline
// ignores the close flag and would otherwise leave out the last edge.
int OutlineRect(const RectRecord& r, QPoint* p, uint8_t* k) {
    p[0] = {r.left, r.top};
    p[1] = {r.right, r.top};
    p[2] = {r.right, r.bottom};
    p[3] = {r.left, r.bottom};
    p[4] = {r.left, r.top};
    k[0] = PT_MOVETO;
    k[1] = k[2] = k[3] = PT_LINETO;
    k[4] = PT_LINETO | PT_CLOSEFIGURE;
    return 5;
}

int OutlineEllipse(const RectRecord& r, QPoint* p, uint8_t* k) {
    // Half of the usual 0.5523 control point ratio for a quarter arc, since it is applied to the
    // full width and height rather than the radii: a width of 100 gives an offset of 27 for a
    // radius of 50.
    constexpr double kArc = 0.2761423749154;
    const int ox = static_cast<int>((r.right - r.left) * kArc);
    const int oy = static_cast<int>((r.bottom - r.top) * kArc);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
    // One start point at the middle of the left side, then four curves of three points each
    // through top, right and bottom back to the start. The arrays need room for 13 entries.
    const QPoint pts[13] = {{l, cy},       {l, cy - oy},  {cx - ox, t}, {cx, t},      {cx + ox, t},
                            {rr, cy - oy}, {rr, cy},      {rr, cy + oy}, {cx + ox, b}, {cx, b},
                            {cx - ox, b},  {l, cy + oy},  {l, cy}};
    for (int i = 0; i < 13; ++i) {
        p[i] = pts[i];
        k[i] = i == 0 ? PT_MOVETO : PT_BEZIERTO;
    }
    k[12] |= PT_CLOSEFIGURE;
    return 13;
}

int OutlineRoundRect(const RectRecord& rc, QPoint* p, uint8_t* k, int q) {
    // q is the corner radius on both axes, and kk the distance of the control points from the
    // corner. For q = 20, kk is 9, so a control point lies 11 from the arc's end, close to the
    // 0.5523 ratio. A q above half the shorter side would make the straight edges run backwards,
    // and it is not limited here.
    const int kk = brelo::MulDiv(q / 2, 9, 10);
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    const QPoint pts[17] = {{l, t + q},  {l, t + kk},     {l + kk, t},     {l + q, t},  {r - q, t},
                            {r - kk, t}, {r, t + kk},     {r, t + q},      {r, b - q},  {r, b - kk},
                            {r - kk, b}, {r - q, b},      {l + q, b},      {l + kk, b}, {l, b - kk},
                            {l, b - q},  {l, t + q}};
    const uint8_t kinds[17] = {PT_MOVETO,   PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_LINETO, PT_BEZIERTO,
                               PT_BEZIERTO, PT_BEZIERTO, PT_LINETO,   PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO,
                               PT_LINETO,   PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_LINETO | PT_CLOSEFIGURE};
    for (int i = 0; i < 17; ++i) {
        p[i] = pts[i];
        k[i] = kinds[i];
    }
    return 17;
}

// Fills alternating drawn and gap lengths and returns their number, which is always even;
// DashedPath relies on that to tell dashes from gaps by index parity. The array needs room for 8
// entries. With w = 3, style 8 gives 18, 12, 6, 12, or 12, 24, 2, 24 when round is set.
int MakeDashPattern(int* pattern, bool round, int w, unsigned style) {
    int dash = 6 * w, dot = 2 * w, gap = 2 * w;
    if (round) {
        dash = 4 * w;
        dot = 2;
        gap = 4 * w;
    }
    if (style >= 6) gap *= 2;
    int n = 0;
    auto put = [&](int v) { pattern[n++] = v; };
    switch (style) {
    case 0:
        // A count of 0 makes DashedPath pass segments through undivided, as a solid line.
        return 0;
    case 1: case 6:
        put(dash); put(gap);
        break;
    case 2: case 7:
        put(dot); put(gap);
        break;
    case 3: case 8:
        put(dash); put(gap); put(dot); put(gap);
        break;
    case 4: case 9:
        put(dash); put(gap); put(dot); put(gap); put(dot); put(gap);
        break;
    default:
        put(dash); put(gap); put(dot); put(gap); put(dot); put(gap); put(dot); put(gap);
        break;
    }
    return n;
}

void PainterPathSink::MoveTo(QPoint p) { m_path.moveTo(p); }
void PainterPathSink::LineTo(QPoint p) { m_path.lineTo(p); }
void PainterPathSink::BezierTo(QPoint p1, QPoint p2, QPoint p3) { m_path.cubicTo(p1, p2, p3); }

void DashedPath::Begin(PathSink* sink, const int* pattern, unsigned count) {
    m_sink = sink;
    SetPattern(pattern, count);
    m_cur = QPoint(0, 0);
}

// A length below one dot (a pen of width 0) would never end its entry;
// such entries count as one dot.
void DashedPath::SetPattern(const int* pattern, unsigned count) {
    m_pattern.clear();
    // A null pattern leaves the list empty, which means solid. Entries after the eighth are
    // dropped.
    for (unsigned i = 0; pattern && i < count && i < 8; ++i) m_pattern.push_back(std::max(1, pattern[i]));
    m_count = static_cast<unsigned>(m_pattern.size());
    Restart();
}

void DashedPath::Restart() {
    m_index = 0;
    m_left = m_count ? unsigned(m_pattern[0]) : 0;
}

// A new figure starts with a full first dash, whatever was left over from the previous one.
void DashedPath::MoveTo(QPoint p) {
    Restart();
    m_cur = p;
    if (m_sink) m_sink->MoveTo(p);
}

void DashedPath::LineTo(QPoint p) {
    if (!m_count) {
        if (m_sink) m_sink->LineTo(p);
        m_cur = p;
        return;
    }
    const int dx = p.x() - m_cur.x(), dy = p.y() - m_cur.y();
    const bool xLong = std::abs(dx) >= std::abs(dy);
    // The line is walked one dot at a time along its longer axis, and dash lengths count these
    // steps: from (0,0) to (30,40) they are 40, not 50.
    const int n = xLong ? std::abs(dx) : std::abs(dy);
    const int m = xLong ? std::abs(dy) : std::abs(dx);
    const int sLong = (xLong ? dx : dy) < 0 ? -1 : 1;
    const int sShort = (xLong ? dy : dx) < 0 ? -1 : 1;
    int err = n;
    bool stopped = false;
    for (int i = 0; i < n; ++i) {
        // Spreads the m short-axis steps evenly over the n long ones: with n = 4 and m = 2, err
        // falls to 0 at the second and fourth step, and the short axis moves there.
        err -= m;
        if (err <= 0) {
            if (xLong) m_cur.ry() += sShort; else m_cur.rx() += sShort;
            err += n;
        }
        if (xLong) m_cur.rx() += sLong; else m_cur.ry() += sLong;
        // Entries with an even index are drawn, those with an odd one are gaps. With the pattern
        // 6, 2 a horizontal line of 10 sends LineTo at 6, MoveTo at 8 and, after the loop, LineTo
        // at 10, with 4 dots of the dash left for the next segment.
        if (--m_left == 0) {
            m_index = (m_index + 1) % m_count;
            m_left = unsigned(m_pattern[m_index]);
            if (m_sink) {
                if (m_index & 1) m_sink->LineTo(m_cur);
                else m_sink->MoveTo(m_cur);
            }
            // An entry that ends exactly on the last dot has already sent its point, so the
            // closing LineTo would only add an empty piece.
            if (i == n - 1) stopped = true;
        }
    }
    if (!stopped && (m_index & 1) == 0 && m_sink) m_sink->LineTo(m_cur);
    m_cur = p;
}

void DashedPath::BezierTo(const QPoint* three) {
    if (!m_count) {
        if (m_sink) m_sink->BezierTo(three[0], three[1], three[2]);
        m_cur = three[2];
        return;
    }
    SBezier curve;
    curve.x[0] = m_cur.x(); curve.y[0] = m_cur.y();
    for (int i = 0; i < 3; ++i) {
        curve.x[i + 1] = three[i].x();
        curve.y[i + 1] = three[i].y();
    }
    // Each round consumes at least one dot of a finite curve; the bound only
    // guards against a degenerate search.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        // ParamAtLength replaces the wanted length with the part the curve could not supply, so a
        // value above 0 afterwards means that the curve ended within this entry.
        unsigned remaining = m_left;
        const double t = curve.ParamAtLength(&remaining);
        SBezier part;
        // Split cuts the measured piece off into part and leaves the remainder in curve for the
        // next round.
        curve.Split(part, t);
        QPoint q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = QPoint(static_cast<int>(part.x[i] + 0.5), static_cast<int>(part.y[i] + 0.5));
        m_cur = q[3];
        if (m_sink) {
            if (m_index & 1) m_sink->MoveTo(m_cur);
            else m_sink->BezierTo(q[1], q[2], q[3]);
        }
        // The unused part becomes the start of the next segment: on a curve about 45 long with the
        // pattern 20, 10, the third entry gets about 15 and leaves about 5 dots of dash.
        if (remaining > 0) {
            m_left = remaining;
            break;
        }
        m_index = (m_index + 1) % m_count;
        m_left = unsigned(m_pattern[m_index]);
    }
    // The next segment starts from the exact end point, not from the rounded end of the last
    // piece.
    m_cur = three[2];
}

namespace {

double Dist(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

}  // namespace

// Cuts the curve at its middle parameter by repeated midpoints; both halves share the point f, so
// they join without a gap.
void SBezier::Halve(SBezier& l, SBezier& r) const {
    const double ax = (x[0] + x[1]) / 2, ay = (y[0] + y[1]) / 2;
    const double bx = (x[1] + x[2]) / 2, by = (y[1] + y[2]) / 2;
    const double cx = (x[2] + x[3]) / 2, cy = (y[2] + y[3]) / 2;
    const double dx = (ax + bx) / 2, dy = (ay + by) / 2;
    const double ex = (bx + cx) / 2, ey = (by + cy) / 2;
    const double fx = (dx + ex) / 2, fy = (dy + ey) / 2;
    l.x[0] = x[0]; l.y[0] = y[0];
    l.x[1] = ax; l.y[1] = ay;
    l.x[2] = dx; l.y[2] = dy;
    l.x[3] = fx; l.y[3] = fy;
    r.x[0] = fx; r.y[0] = fy;
    r.x[1] = ex; r.y[1] = ey;
    r.x[2] = cx; r.y[2] = cy;
    r.x[3] = x[3]; r.y[3] = y[3];
}

// Cuts at t: first receives the curve from 0 to t, and this object is overwritten with the rest.
// At t = 1 the rest shrinks to the end point.
void SBezier::Split(SBezier& first, double t) {
    const double u = 1 - t;
    SBezier c = *this;
    auto at = [&](const double* v) {
        return u * u * u * v[0] + 3 * u * u * t * v[1] + 3 * u * t * t * v[2] + t * t * t * v[3];
    };
    first.x[0] = c.x[0]; first.y[0] = c.y[0];
    first.x[1] = u * c.x[0] + t * c.x[1];
    first.y[1] = u * c.y[0] + t * c.y[1];
    first.x[2] = u * u * c.x[0] + 2 * u * t * c.x[1] + t * t * c.x[2];
    first.y[2] = u * u * c.y[0] + 2 * u * t * c.y[1] + t * t * c.y[2];
    first.x[3] = at(c.x);
    first.y[3] = at(c.y);
    x[0] = first.x[3]; y[0] = first.y[3];
    x[1] = u * u * c.x[1] + 2 * u * t * c.x[2] + t * t * c.x[3];
    y[1] = u * u * c.y[1] + 2 * u * t * c.y[2] + t * t * c.y[3];
    x[2] = u * c.x[2] + t * c.x[3];
    y[2] = u * c.y[2] + t * c.y[3];
}

// Adds up pieces from the start of the curve until length reaches target, while t collects the
// parameter share of each accepted piece. Setting target to 0 is the signal that stops the pending
// calls. If the curve is shorter than target, target stays set and t reaches 1.
void SBezier::FindLength(double tolerance, double& target, double& t, double& length, int level) const {
    if (target == 0) return;
    const double poly = Dist(x[0], y[0], x[1], y[1]) + Dist(x[1], y[1], x[2], y[2]) + Dist(x[2], y[2], x[3], y[3]);
    const double chord = Dist(x[0], y[0], x[3], y[3]);
    // Below 2^-30 of the curve a piece is accepted as it is.
    if ((poly - chord > tolerance || length + poly > target + tolerance) && level < 30) {
        SBezier l, r;
        Halve(l, r);
        l.FindLength(tolerance, target, t, length, level + 1);
        if (target != 0) r.FindLength(tolerance, target, t, length, level + 1);
        return;
    }
    length += poly;
    t += 1.0 / double(1u << (level % 32));
    if (std::fabs(length - target) <= tolerance) target = 0;
}

double SBezier::ParamAtLength(unsigned* remaining) const {
    double target = *remaining;
    double b = 0;
    if (*remaining <= 2) {
        // For entries of 1 or 2 dots the rounding of the start point matters. b shifts the target
        // so that the length counts from the rounded point: a start at 10.6 on a line to 100
        // rounds to 11, b is 0.4, and a dot of 2 aims at 13. The shift is taken out again in used.
        b = Dist(x[0], y[0], x[3], y[3]) - Dist(std::trunc(x[0] + 0.5), std::trunc(y[0] + 0.5), x[3], y[3]);
        target += b;
    }
    double t = 0, length = 0;
    if (target > 0) FindLength(0.5, target, t, length, 0);
    const long long used = static_cast<long long>(length - b + 0.5);
    // Signed, because the curve piece may come out slightly longer than asked; the result is then
    // 0 instead of a huge unsigned value.
    const long long left = static_cast<long long>(*remaining) - used;
    *remaining = left > 0 ? static_cast<unsigned>(left) : 0u;
    return std::min(t, 1.0);
}

void WalkOutline(DashedPath& dash, const QPoint* points, const uint8_t* kinds, int count) {
    for (int i = 0; i < count; ++i) {
        // The close flag is masked off and no closing edge is added, so a closed outline must
        // repeat its first point.
        const int kind = kinds[i] & ~PT_CLOSEFIGURE;
        if (kind == PT_MOVETO) {
            dash.MoveTo(points[i]);
        } else if (kind == PT_LINETO) {
            dash.LineTo(points[i]);
        } else if (kind == PT_BEZIERTO && i + 2 < count) {
            dash.BezierTo(points + i);
            i += 2;
        }
    }
}
