// The plain shapes: rectangle, rounded rectangle, ellipse and line, each
// with its outline, its distance for the hit test and its drawing.
#include "model/CGShapes.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <utility>

#include "model/DocServices.h"
#include "model/Geometry.h"
#include "platform/Archive.h"
#include "platform/MulDiv.h"

namespace {

// Measures how far a point lies from an oval, a line or a rounded rectangle, and draws these
// shapes. A hit test first tries the frame grown by half the pen width and the hit tolerance: a
// point outside gets the fixed distance 1000, a point inside goes to a distance object set up from
// the frame and pen. Drawing sends outline points through a dash pattern into the shared
// CurrentPath(), which has to be emptied first, and then calls StrokeOutline. The rounded
// rectangle also carries its radius through records, streams, copies and swaps, each time after
// the base class has handled its own part.
bool OutsideGrownFrame(const CGBase& g, int x, int y) {
    const int e = (g.m_penWidth >> 1) + g.GetHitTolerance();
    const RectRecord r = g.GetRect();
    return x < r.left - e || x > r.right + e || y < r.top - e || y > r.bottom + e;
}

// Needs n of at least 1, because the first point seeds the box. The kinds are not looked at, so
// every point counts alike, whether or not the visible curve passes through it.
RectRecord BoundsOf(const QPoint* p, int n) {
    RectRecord b{p[0].x(), p[0].y(), p[0].x(), p[0].y()};
    for (int i = 1; i < n; ++i) {
        b.left = std::min(b.left, p[i].x());
        b.top = std::min(b.top, p[i].y());
        b.right = std::max(b.right, p[i].x());
        b.bottom = std::max(b.bottom, p[i].y());
    }
    return b;
}

}  // namespace

CGRect::CGRect() { m_signature = SIG_RECT; }

CGOval::CGOval() { m_signature = SIG_OVAL; }

int CGOval::Distance(int x, int y) {
    if (OutsideGrownFrame(*this, x, y)) return 1000;
    const RectRecord r = GetRect();
    CDistanceOval d;
    d.Set(r.left, r.top, r.right, r.bottom, m_penWidth, m_filled);
    return d.Distance(x, y);
}

// The caller provides points and kinds with enough room; Draw uses arrays of kOutlineCapacity
// entries. bounds may be null.
int CGOval::GetOutline(QPainter* dc, QPoint* points, uint8_t* kinds, QPainterPath* interior, QPainterPath* band,
                       RectRecord* bounds) {
    const int n = OutlineEllipse(GetRect(), points, kinds);
    if (bounds) *bounds = BoundsOf(points, n);
    BuildOutlineRegions(dc, m_penWidth, points, kinds, n, interior, band);
    return n;
}

void CGOval::Draw(QPainter* dc) {
    dc->save();
    if (m_filled) {
        const QColor c = ColorFromRef(GetFillColor(dc));
        // The pen takes the fill colour too, so the edge of the filled ellipse does not show
        // whatever pen the painter had before.
        dc->setPen(QPen(c, 1));
        dc->setBrush(c);
        dc->drawEllipse(QRectF(m_x, m_y, m_width, m_height));
    }
    if (m_penStyle != 255) {
        QPoint pts[kOutlineCapacity];
        uint8_t kinds[kOutlineCapacity];
        RectRecord bounds;
        const int n = GetOutline(dc, pts, kinds, nullptr, nullptr, &bounds);
        int pattern[8];
        const int count = MakeDashPattern(pattern, false, m_penWidth, m_penStyle);
        // The path is shared between drawings, so segments left from an earlier shape would be
        // stroked again if it were not emptied here.
        CurrentPath() = QPainterPath();
        PainterPathSink sink(CurrentPath());
        DashedPath dash;
        dash.Begin(&sink, pattern, unsigned(count));
        WalkOutline(dash, pts, kinds, n);
        StrokeOutline(GetPenColor(dc), dc, false, m_penWidth);
    }
    dc->restore();
}

CGLine::CGLine() { m_signature = SIG_LINE; }

// A flip exchanges the two ends on its own axis only. With m_x 10, m_width 30 and m_flipX set, the
// start is at x 40 and the end at x 10, while y still runs from top to bottom.
void CGLine::GetEndPoints(QPoint& start, QPoint& end) const {
    int x1 = m_x, y1 = m_y, x2 = m_x + m_width, y2 = m_y + m_height;
    if (m_flipX) std::swap(x1, x2);
    if (m_flipY) std::swap(y1, y2);
    start = QPoint(x1, y1);
    end = QPoint(x2, y2);
}

int CGLine::Distance(int x, int y) {
    if (OutsideGrownFrame(*this, x, y)) return 1000;
    QPoint a, b;
    GetEndPoints(a, b);
    CDistanceLine d;
    d.Set(a.x(), a.y(), b.x(), b.y(), m_penWidth);
    return d.Distance(x, y);
}

// The line draws whatever its pen style gives, 255 included.
void CGLine::Draw(QPainter* dc) {
    QPoint a, b;
    GetEndPoints(a, b);
    int pattern[8];
    const int count = MakeDashPattern(pattern, false, m_penWidth, m_penStyle);
    CurrentPath() = QPainterPath();
    PainterPathSink sink(CurrentPath());
    DashedPath dash;
    dash.Begin(&sink, pattern, unsigned(count));
    dash.MoveTo(a);
    dash.LineTo(b);
    StrokeOutline(GetPenColor(dc), dc, false, m_penWidth);
}

CGRRect::CGRRect() { m_signature = SIG_RRECT; }

// Halves the sides first and then takes the percentage. A frame of 100 by 60 with radius 26 gives
// 30 * 26 / 100 = 7.8, which is drawn as 8.
int CGRRect::OutlineRadius() const { return brelo::MulDiv(std::min(m_width >> 1, m_height >> 1), m_radius, 100); }

// Multiplies in 64 bits before the single division, so a large side times the radius does not
// overflow. The 100 by 60 frame with radius 26 gives 1560 / 200 = 7 here, one less than the drawn
// radius.
int CGRRect::HitRadius() const {
    return static_cast<int>(static_cast<long long>(std::min(m_width, m_height)) * m_radius / 200);
}

int CGRRect::Distance(int x, int y) {
    if (OutsideGrownFrame(*this, x, y)) return 1000;
    const RectRecord r = GetRect();
    const int c = HitRadius();
    CDistanceRoundRect d;
    d.Set(r.left, r.top, r.right, r.bottom, m_penWidth, c, c, m_filled);
    return d.Distance(x, y);
}

int CGRRect::GetOutline(QPainter* dc, QPoint* points, uint8_t* kinds, QPainterPath* interior, QPainterPath* band,
                        RectRecord* bounds) {
    const int n = OutlineRoundRect(GetRect(), points, kinds, OutlineRadius());
    if (bounds) *bounds = BoundsOf(points, n);
    BuildOutlineRegions(dc, m_penWidth, points, kinds, n, interior, band);
    return n;
}

void CGRRect::Draw(QPainter* dc) {
    dc->save();
    QPoint pts[kOutlineCapacity];
    uint8_t kinds[kOutlineCapacity];
    RectRecord bounds;
    QPainterPath interior;
    const int n = GetOutline(dc, pts, kinds, &interior, nullptr, &bounds);
    const RectRecord r = GetRect();
    if (m_filled) {
        // The inner save and restore confine the clip to the fill; otherwise the outline drawn
        // below would be cut off at the interior.
        dc->save();
        dc->setClipPath(interior, Qt::IntersectClip);
        dc->fillRect(QRectF(r.left, r.top, r.Width(), r.Height()), ColorFromRef(GetFillColor(dc)));
        dc->restore();
    }
    if (m_penStyle != 255 && n > 0) {
        int pattern[8];
        const int count = MakeDashPattern(pattern, false, m_penWidth, m_penStyle);
        // Moves the last point to half a pen width above the first: with a pen of 5 and a start at
        // y 40 it goes to 38. This comes after GetOutline has built the interior, so the fill
        // keeps the unmoved shape. The test for n > 0 guards both indexes.
        pts[n - 1].setY(pts[0].y() - (m_penWidth >> 1));
        CurrentPath() = QPainterPath();
        PainterPathSink sink(CurrentPath());
        DashedPath dash;
        dash.Begin(&sink, pattern, unsigned(count));
        WalkOutline(dash, pts, kinds, n);
        StrokeOutline(GetPenColor(dc), dc, false, m_penWidth);
    }
    dc->restore();
}

// Appends the radius behind the base record. A null buffer only asks for the size, and a size of 0
// or less skips the capacity check here.
int CGRRect::WriteRecord(void* buffer, int size) const {
    const int n = CGBase::WriteRecord(buffer, size);
    if (n == 0) return 0;
    const int total = n + 4;
    if (size > 0 && size < total) return 0;
    if (buffer) {
        auto* b = static_cast<uint8_t*>(buffer);
        std::memcpy(b + n, &m_radius, 4);
        // The base class has written its own length into the first four bytes; it must grow by the
        // 4 bytes of the radius, because ReadRecord refuses a length below kRRectRecordSize.
        int32_t sz;
        std::memcpy(&sz, b, 4);
        sz += 4;
        std::memcpy(b, &sz, 4);
    }
    return total;
}

int CGRRect::ReadRecord(const void* buffer, int size) {
    if (!buffer || size < kRRectRecordSize) return 0;
    int32_t recSize;
    std::memcpy(&recSize, buffer, 4);
    if (recSize < kRRectRecordSize || recSize > size) return 0;
    // The base part is read into a temporary, so a refused record leaves this object as it was.
    CGRRect tmp;
    if (!tmp.ReadRecordBase(buffer, size, m_signature)) return 0;
    CopyBaseProps(tmp);
    std::memcpy(&m_radius, static_cast<const uint8_t*>(buffer) + kElementRecordBaseSize, 4);
    return kRRectRecordSize;
}

bool CGRRect::Serialize(brelo::Archive& ar) {
    if (ar.IsStoring()) {
        CGBase::Serialize(ar);
        ar.WriteI32(m_radius);
        return ar.Ok();
    }
    CGRRect tmp;
    // Starting from a copy of this object lets properties that the stream does not set keep their
    // present values.
    tmp.CopyFrom(*this);
    if (!tmp.CGBase::Serialize(ar)) return false;
    int32_t radius = ar.ReadI32();
    if (!ar.Ok()) return false;
    if (!DocVersionAtLeast(13)) {
        // Older designs hold the radius in dots.
        const int half = std::min(tmp.m_width / 2, tmp.m_height / 2);
        // The old radius is measured against half the shorter side just read, with the full half
        // counting as 80 percent: half 40 and radius 10 give 20. A half of 0 with a radius of 0 or
        // more takes the first branch and so avoids the division.
        radius = radius >= half ? 80 : brelo::MulDiv(radius, 80, half);
    }
    m_signature = tmp.m_signature;
    CopyBaseProps(tmp);
    m_radius = radius;
    return true;
}

// A source that is not a rounded rectangle gives its base properties only, and the radius here
// stays.
void CGRRect::CopyFrom(const CGBase& other) {
    CopyBaseProps(other);
    if (const auto* o = dynamic_cast<const CGRRect*>(&other)) m_radius = o->m_radius;
}

void CGRRect::CopyPropsByMask(const CGBase& src, const PropMask& mask) {
    CGBase::CopyPropsByMask(src, mask);
    const auto* o = dynamic_cast<const CGRRect*>(&src);
    if (o && mask.Test(PB_RADIUS)) m_radius = o->m_radius;
}

// Both objects must be rounded rectangles for the radius to change hands; otherwise just the base
// part is swapped.
void CGRRect::SwapPropsByMask(CGBase& other, const PropMask& mask) {
    CGBase::SwapPropsByMask(other, mask);
    auto* o = dynamic_cast<CGRRect*>(&other);
    if (o && mask.Test(PB_RADIUS)) std::swap(m_radius, o->m_radius);
}

void CGRRect::SwapPropsByMaskRefresh(CGBase& other, const PropMask& mask) {
    CGBase::SwapPropsByMaskRefresh(other, mask);
    auto* o = dynamic_cast<CGRRect*>(&other);
    if (o && mask.Test(PB_RADIUS)) std::swap(m_radius, o->m_radius);
}
