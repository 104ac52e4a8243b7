// The base of the graphic objects: MulDiv and the grey level of a colour,
// the colour each layer shows, the outline regions of a point path, the
// hit test and the shared property record's serial form.
#include "model/CGBase.h"

#include <QColor>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cstring>
#include <utility>

#include "model/DocServices.h"
#include "model/Geometry.h"
#include "platform/Archive.h"

// Turns an object's stored properties into painted fills and outlines, hit distances, flat records
// and archive data. For drawing, GetOutline supplies points, a DashedPath walk turns them into
// m_path, and StrokeOutline paints that path and empties it; colours pass through LayerColor on
// the way. SetRect normalises a frame and ends in AfterResize, whereas the record, archive and
// mask transfers write the frame fields directly and skip that hook. The flips, signature, hit
// tolerance and path lie outside the shared property record, so assigning the record alone does
// not carry them.
int GreyLevel(uint32_t c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return (r * 42 + g * 64 + b * 22) >> 7;
}

namespace {

uint32_t GreyRef(int v) { return uint32_t(v) | (uint32_t(v) << 8) | (uint32_t(v) << 16); }

}  // namespace

// Layers without a colour rule show their stored colour, like the colour panel.
uint32_t LayerColor(uint32_t color, int layer) {
    // The weights 42, 64 and 22 sum to 128, so the shift by 7 keeps white at 255 and the result
    // within 0..255.
    const int g = GreyLevel(color);
    switch (layer) {
    case LAYER_BLACK:
        return GreyRef(g);
    case LAYER_OVERLAY:
    case LAYER_FLUORESCENT: {
        // These layers know only full on or off. Pure green has grey 255 * 64 >> 7 = 127, just
        // under the threshold, so it gives 0; a polarity of 0 then turns that into 255.
        int v = g >= 128 ? 255 : 0;
        const int polarity = layer == LAYER_OVERLAY ? OverlayPolarity : FluorescentPolarity;
        if (polarity == 0) v = 255 - v;
        return GreyRef(v);
    }
    default:
        // Drops the top byte, so that colours differing only there come out equal.
        return color & 0xFFFFFF;
    }
}

QColor ColorFromRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Uses the same walker as DrawOutline but hands it no dash pattern, so a region does not depend on
// the pen style.
static QPainterPath PathOfPoints(const QPoint* points, const uint8_t* kinds, int count) {
    QPainterPath path;
    PainterPathSink sink(path);
    DashedPath walk;
    walk.Begin(&sink, nullptr, 0);
    WalkOutline(walk, points, kinds, count);
    return path;
}

// Either result may be null and is then skipped. The fill rule is set before the path is copied
// out, so the interior carries it too. The band also contains the interior, because the widened
// stroke is united with the path.
void CGBase::BuildOutlineRegions(QPainter*, int penWidth, const QPoint* points, const uint8_t* kinds, int count,
                         QPainterPath* interior, QPainterPath* band) {
    QPainterPath path = PathOfPoints(points, kinds, count);
    path.setFillRule(Qt::WindingFill);
    if (interior) *interior = path;
    if (band) {
        QPainterPath closed = path;
        // Closing a copy makes the stroke cover the edge back to the start, while the interior
        // handed out stays as it was walked.
        closed.closeSubpath();
        QPainterPathStroker stroker;
        // The stroke is centred on the outline, so the extra 4 gives 2 dots on each side: a pen of
        // 6 makes a band 10 wide, reaching 5 dots out instead of 3.
        stroker.setWidth(penWidth + 4);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        *band = stroker.createStroke(closed).united(path);
    }
}

CGBase::CGBase() = default;
CGBase::~CGBase() = default;

int CGBase::GetLayer() const { return m_layer; }

void CGBase::SetLayer(int layer, int) {
    if (layer >= 0 && layer <= 2) m_layer = static_cast<uint8_t>(layer);
}

// Distance is virtual, so a subclass that overrides only Distance changes this test as well.
int CGBase::HitTest(int x, int y) { return Distance(x, y) <= m_hitTolerance ? HIT_BODY : 0; }

int CGBase::Distance(int x, int y) {
    // The frame grows by half the pen plus the tolerance before the quick rejection: pen 4 and
    // tolerance 3 give 2 + 3 = 5 dots. The value 1000 returned beyond that is a miss for any
    // tolerance below 1000.
    const int g = (m_penWidth >> 1) + m_hitTolerance;
    const RectRecord r = GetRect();
    if (x < r.left - g || x > r.right + g || y < r.top - g || y > r.bottom + g) return 1000;
    CDistanceRect d;
    d.Set(r.left, r.top, r.right, r.bottom, m_penWidth, m_filled);
    return d.Distance(x, y);
}

int CGBase::WriteRecord(void* buffer, int size) const {
    if (!buffer) return kElementRecordBaseSize;
    // Sizes 1 to 69 are refused, but a size of 0 or less skips the check, and the caller must then
    // provide at least 70 bytes.
    if (size > 0 && size < kElementRecordBaseSize) return 0;
    ElementRecord rec{};
    rec.size = kElementRecordBaseSize;
    rec.signature = m_signature;
    rec.side = m_side;
    rec.layer = m_layer;
    rec.fixed = m_fixed;
    rec.x = m_x;
    rec.y = m_y;
    rec.width = m_width;
    rec.height = m_height;
    rec.rotation = m_rotation;
    rec.penStyle = m_penStyle;
    rec.penWidth = m_penWidth;
    rec.penColor = m_penColor;
    rec.filled = m_filled;
    rec.fillColor = m_fillColor;
    rec.flipX = m_flipX;
    rec.flipY = m_flipY;
    rec.laserPower = m_laserPower;
    rec.laserSpeed = m_laserSpeed;
    rec.laserAngle = m_laserAngle;
    // Copying bytes puts no alignment demand on the caller's buffer. Fill transparency and the
    // reserved values have no place in the record, so they do not travel with it.
    std::memcpy(buffer, &rec, sizeof rec);
    return kElementRecordBaseSize;
}

bool CGBase::ReadRecordBase(const void* buffer, int size, int32_t) {
    if (!buffer || size < kElementRecordBaseSize) return false;
    ElementRecord rec;
    std::memcpy(&rec, buffer, sizeof rec);
    // The stored size covers a subclass's tail too, so it may exceed 70 but not the buffer. A
    // barcode record of 102 bytes or more passes here while only its first 70 are read. All checks
    // come before the first assignment, so a refused record changes nothing.
    if (rec.size < kElementRecordBaseSize || rec.size > size) return false;
    m_side = rec.side;
    m_layer = rec.layer;
    m_fixed = rec.fixed;
    m_x = rec.x;
    m_y = rec.y;
    m_width = rec.width;
    m_height = rec.height;
    m_rotation = rec.rotation;
    m_penStyle = rec.penStyle;
    m_penWidth = rec.penWidth;
    m_penColor = rec.penColor;
    m_filled = rec.filled;
    m_fillColor = rec.fillColor;
    m_flipX = rec.flipX;
    m_flipY = rec.flipY;
    m_laserPower = rec.laserPower;
    m_laserSpeed = rec.laserSpeed;
    m_laserAngle = rec.laserAngle;
    return true;
}

int CGBase::ReadRecord(const void* buffer, int size) {
    return ReadRecordBase(buffer, size, m_signature) ? kElementRecordBaseSize : 0;
}

void CGBase::Draw(QPainter* dc) {
    dc->save();
    // The fill comes first, so that the inner half of the outline lies on top of its edge.
    if (m_filled) dc->fillRect(QRectF(m_x, m_y, m_width, m_height), ColorFromRef(GetFillColor(dc)));
    DrawOutline(dc);
    dc->restore();
}

void CGBase::RefreshFromField() {}

void CGBase::AfterResize(int, int, int) {}

bool ElementFrameInRange(int32_t x, int32_t y, int32_t width, int32_t height) {
    // A frame far beyond any card: its sums and scalings would overflow the
    // integer geometry everywhere else.
    constexpr int32_t kLimit = 1 << 20;
    // Both limits are themselves allowed: x and width of 1048576 each give a right edge of
    // 2097152, far inside 32 bits.
    for (int32_t v : {x, y, width, height})
        if (v < -kLimit || v > kLimit) return false;
    return true;
}

namespace {

// One field list for both directions: storing reads the values from `o`,
// loading writes them into it.
void SerializeBaseFields(brelo::Archive& ar, CGBase& o, int32_t& signature) {
    // The order of these calls is the stored format. A field moved, or added without a version
    // gate, would shift everything read after it in existing documents.
    ar.Field(signature);
    ar.Field(o.m_side);
    ar.Field(o.m_layer);
    ar.Field(o.m_x);
    ar.Field(o.m_y);
    ar.Field(o.m_width);
    ar.Field(o.m_height);
    // Checked only after a good read, since a failed one may not have filled the frame. The
    // failure reported here makes Serialize discard the copy being loaded.
    if (ar.IsLoading() && ar.Ok() && !ElementFrameInRange(o.m_x, o.m_y, o.m_width, o.m_height))
        ar.Fail("object frame out of range");
    // Storing always writes the rotation. Loading a document older than version 4 skips it and
    // leaves the value already in the target.
    if (ar.IsStoring() || DocVersionAtLeast(4)) ar.Field(o.m_rotation);
    ar.Field(o.m_penStyle);
    ar.Field(o.m_penWidth);
    ar.Field(o.m_penColor);
    ar.Field(o.m_filled);
    ar.Field(o.m_fillColor);
    // Transparency and flips are stored as single bytes, hence the locals. They are written back
    // in both directions, so storing also reduces the object's own transparency to its low byte.
    uint8_t transparency = static_cast<uint8_t>(o.m_fillTransparency);
    uint8_t flipX = static_cast<uint8_t>(o.GetFlipX()), flipY = static_cast<uint8_t>(o.GetFlipY());
    ar.Field(transparency);
    ar.Field(flipX);
    ar.Field(flipY);
    o.m_fillTransparency = transparency;
    o.SetFlipX(flipX);
    o.SetFlipY(flipY);
    if (ar.IsStoring() || DocVersionAtLeast(25)) {
        ar.Field(o.m_laserPower);
        ar.Field(o.m_laserSpeed);
        ar.Field(o.m_laserReserved);
        ar.Field(o.m_laserAngle);
        for (int32_t& v : o.m_reserved) ar.Field(v);
        for (int32_t& v : o.m_reserved13) ar.Field(v);
    }
    if (DocVersionAtLeast(31)) {
        // The tail: the fixed flag, then 99 values that are not used.
        ar.Field(o.m_fixed);
        // Counts from 1 because the fixed flag is the first of the 100 values. Zero is stored for
        // each of the rest, and whatever is loaded is dropped.
        for (int i = 1; i < 100; ++i) {
            uint32_t unused = 0;
            ar.Field(unused);
        }
    }
}

}  // namespace

bool CGBase::Serialize(brelo::Archive& ar) {
    if (ar.IsStoring()) {
        int32_t signature = m_signature;
        SerializeBaseFields(ar, *this, signature);
        return ar.Ok();
    }
    // Fields are read into a copy and taken over only when the whole form
    // was read, so a truncated stream leaves the object as it was.
    CGBase tmp;
    // Starting from the current properties lets fields that an older document lacks keep their
    // present values.
    tmp.CopyBaseProps(*this);
    int32_t signature = m_signature;
    SerializeBaseFields(ar, tmp, signature);
    if (!ar.Ok()) return false;
    // Taken over separately, because CopyBaseProps does not carry the signature.
    m_signature = signature;
    CopyBaseProps(tmp);
    return true;
}

// Corners 50 to 20 are stored as x 20 and width 30 with the horizontal flip toggled, so mirroring
// twice restores it. Equal corners give a width of 0 and no flip. AfterResize runs last and
// therefore sees the new frame and flips.
void CGBase::SetRect(int left, int top, int right, int bottom, int notify) {
    const int mirroredX = right < left, mirroredY = bottom < top;
    if (mirroredX) {
        m_flipX = !m_flipX;
        std::swap(left, right);
    }
    if (mirroredY) {
        m_flipY = !m_flipY;
        std::swap(top, bottom);
    }
    m_x = left;
    m_y = top;
    m_width = right - left;
    m_height = bottom - top;
    AfterResize(mirroredX, mirroredY, notify);
}

// Assigns the property record part only, then the flips, which live outside it. Signature, hit
// tolerance and current path stay those of the target.
void CGBase::CopyBaseProps(const CGBase& other) {
    static_cast<_tagGBaseProp&>(*this) = other;
    m_flipX = other.m_flipX;
    m_flipY = other.m_flipY;
}

// This version leaves the interior and band arguments untouched; callers that need them can use
// BuildOutlineRegions on the points.
int CGBase::GetOutline(QPainter*, QPoint* points, uint8_t* kinds, QPainterPath*, QPainterPath*, RectRecord* bounds) {
    const int n = OutlineRect(GetRect(), points, kinds);
    if (bounds) {
        const RectRecord r = GetRect();
        *bounds = {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
    }
    return n;
}

void CGBase::CopyFrom(const CGBase& other) { CopyBaseProps(other); }

uint32_t CGBase::GetFillColor(QPainter*) const { return LayerColor(m_fillColor, m_layer); }
uint32_t CGBase::GetPenColor(QPainter*) const { return LayerColor(m_penColor, m_layer); }

QPainterPath& CGBase::CurrentPath() { return m_path; }

void CGBase::DrawOutline(QPainter* dc) {
    if (m_penStyle == 255) return;
    QPoint pts[kOutlineCapacity];
    uint8_t kinds[kOutlineCapacity];
    RectRecord bounds;
    const int n = GetOutline(dc, pts, kinds, nullptr, nullptr, &bounds);
    if (n <= 0) return;
    int pattern[8];
    const int count = MakeDashPattern(pattern, false, m_penWidth, m_penStyle);
    // With flat line ends the corner where the closed outline starts and
    // ends is covered by moving its two end points outwards.
    const int h = (m_penWidth - 1) >> 1;
    // With pen width 5, h is 2: an outline that starts and ends at (10, 10) then ends at (10, 8)
    // and starts at (8, 10), which fills the corner. A pen of width 1 moves nothing.
    pts[n - 1].setY(pts[0].y() - h);
    pts[0].setX(pts[n - 1].x() - h);
    m_path = QPainterPath();
    PainterPathSink sink(m_path);
    DashedPath dash;
    dash.Begin(&sink, pattern, unsigned(count));
    WalkOutline(dash, pts, kinds, n);
    StrokeOutline(GetPenColor(dc), dc, false, m_penWidth);
}

void CGBase::StrokeOutline(uint32_t color, QPainter* dc, bool round, int width) {
    // The pen is solid even for dashed styles, because the dashes are already cut into the path.
    QPen pen(ColorFromRef(color), width, Qt::SolidLine, round ? Qt::RoundCap : Qt::FlatCap,
             round ? Qt::RoundJoin : Qt::MiterJoin);
    dc->save();
    dc->setBrush(Qt::NoBrush);
    dc->strokePath(m_path, pen);
    dc->restore();
    // The path is used up by one stroke, so it must be rebuilt before the next call or nothing is
    // drawn.
    m_path = QPainterPath();
}

void CGBase::SetPen(const PenRecord& pen) {
    m_penStyle = pen.style;
    m_penWidth = pen.width;
    m_penColor = pen.color;
}

void CGBase::SetFill(const FillRecord& fill) {
    m_filled = fill.filled;
    m_fillColor = fill.color;
    m_fillTransparency = static_cast<int32_t>(fill.transparency & 0xFF);
}

// Each bit copies its own field and nothing else. Frame values are stored as they come, without
// the corner normalisation of SetRect.
void CGBase::CopyCommonByMask(const CGBase& s, const PropMask& m) {
    if (m.Test(PB_SIDE)) m_side = s.m_side;
    if (m.Test(PB_LAYER)) m_layer = s.m_layer;
    if (m.Test(PB_FIXED)) m_fixed = s.m_fixed;
    if (m.Test(PB_X)) m_x = s.m_x;
    if (m.Test(PB_Y)) m_y = s.m_y;
    if (m.Test(PB_WIDTH)) m_width = s.m_width;
    if (m.Test(PB_HEIGHT)) m_height = s.m_height;
    if (m.Test(PB_FLIPX)) m_flipX = s.m_flipX;
    if (m.Test(PB_FLIPY)) m_flipY = s.m_flipY;
    if (m.Test(PB_PENSTYLE)) m_penStyle = s.m_penStyle;
    if (m.Test(PB_PENWIDTH)) m_penWidth = s.m_penWidth;
    if (m.Test(PB_PENCOLOR)) m_penColor = s.m_penColor;
    if (m.Test(PB_FILLED)) m_filled = s.m_filled;
    if (m.Test(PB_FILLCOLOR)) m_fillColor = s.m_fillColor;
    // Only the low byte is replaced: 0x0300 here and 0x7F in the source give 0x037F.
    if (m.Test(PB_TRANSPARENCY)) m_fillTransparency = (m_fillTransparency & ~0xFF) | (s.m_fillTransparency & 0xFF);
    if (m.Test(PB_ROTATION)) m_rotation = s.m_rotation;
    if (m.Test(PB_LASERPOWER)) m_laserPower = s.m_laserPower;
    if (m.Test(PB_LASERSPEED)) m_laserSpeed = s.m_laserSpeed;
    if (m.Test(PB_LASERANGLE)) m_laserAngle = s.m_laserAngle;
}

// Running the same swap twice with the same mask and flags restores both objects.
void CGBase::SwapCommonByMask(CGBase& o, const PropMask& m, bool skipRotation, bool skipFlips) {
    if (m.Test(PB_SIDE)) std::swap(m_side, o.m_side);
    if (m.Test(PB_LAYER)) std::swap(m_layer, o.m_layer);
    if (m.Test(PB_FIXED)) std::swap(m_fixed, o.m_fixed);
    if (m.Test(PB_X)) std::swap(m_x, o.m_x);
    if (m.Test(PB_Y)) std::swap(m_y, o.m_y);
    if (m.Test(PB_WIDTH)) std::swap(m_width, o.m_width);
    if (m.Test(PB_HEIGHT)) std::swap(m_height, o.m_height);
    if (!skipFlips) {
        if (m.Test(PB_FLIPX)) std::swap(m_flipX, o.m_flipX);
        if (m.Test(PB_FLIPY)) std::swap(m_flipY, o.m_flipY);
    }
    if (m.Test(PB_PENSTYLE)) std::swap(m_penStyle, o.m_penStyle);
    if (m.Test(PB_PENWIDTH)) std::swap(m_penWidth, o.m_penWidth);
    if (m.Test(PB_PENCOLOR)) std::swap(m_penColor, o.m_penColor);
    if (m.Test(PB_FILLED)) std::swap(m_filled, o.m_filled);
    if (m.Test(PB_FILLCOLOR)) std::swap(m_fillColor, o.m_fillColor);
    if (m.Test(PB_TRANSPARENCY)) {
        // Both bytes are saved before either object changes, otherwise the second assignment would
        // read the new value. 0x0110 and 0x0220 become 0x0120 and 0x0210.
        const int32_t a = m_fillTransparency & 0xFF, b = o.m_fillTransparency & 0xFF;
        m_fillTransparency = (m_fillTransparency & ~0xFF) | b;
        o.m_fillTransparency = (o.m_fillTransparency & ~0xFF) | a;
    }
    if (!skipRotation && m.Test(PB_ROTATION)) std::swap(m_rotation, o.m_rotation);
    if (m.Test(PB_LASERPOWER)) std::swap(m_laserPower, o.m_laserPower);
    if (m.Test(PB_LASERSPEED)) std::swap(m_laserSpeed, o.m_laserSpeed);
    if (m.Test(PB_LASERANGLE)) std::swap(m_laserAngle, o.m_laserAngle);
}

void CGBase::CopyPropsByMask(const CGBase& src, const PropMask& mask) { CopyCommonByMask(src, mask); }

void CGBase::SwapPropsByMask(CGBase& other, const PropMask& mask) { SwapCommonByMask(other, mask, false, false); }

// At this level nothing is refreshed, and the result equals that of SwapPropsByMask.
void CGBase::SwapPropsByMaskRefresh(CGBase& other, const PropMask& mask) {
    SwapCommonByMask(other, mask, false, false);
}
