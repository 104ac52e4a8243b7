/*
 * Checks the basic shapes in four ways: frame and flip handling, hit distances, pixels drawn at
 * several zooms, and the two byte forms. Those forms are compared with bytes assembled by hand, so
 * a mistake made alike in writing and reading still shows. The record form carries its own size
 * and has one layout, while the serial form depends on the global DocFormatVersion. Tests that
 * change document globals hold a guard that puts them back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <functional>
#include <vector>

#include "Model1Bytes.h"
#include "model/CGShapes.h"
#include "model/DocServices.h"
#include "platform/Archive.h"

namespace {

// Restores the document globals a test changes.
struct DocGlobalsGuard {
    // The members copy the globals when the guard is constructed, so it must be declared before a
    // test's first change. The destructor also runs when an ASSERT leaves the test early, which
    // keeps a changed version or polarity out of later tests.
    FormatVersion version = DocFormatVersion;
    int overlay = OverlayPolarity, fluor = FluorescentPolarity;
    ~DocGlobalsGuard() {
        DocFormatVersion = version;
        OverlayPolarity = overlay;
        FluorescentPolarity = fluor;
    }
};

// The callback draws in logical units on a 300 x 200 area, and the painter's scale turns them into
// device pixels. The same drawing and sample points therefore serve each zoom.
QImage Render(int zoom, const std::function<void(QPainter&)>& draw) {
    QImage img(300 * zoom, 200 * zoom, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(zoom, zoom);
    draw(p);
    p.end();
    return img;
}

// Takes logical coordinates and truncates after scaling: 20.2 at zoom 3 is 60.6, so pixel 60. The
// mask drops the alpha byte, which would otherwise make each comparison with the colour constants
// fail.
QRgb At(const QImage& img, int zoom, double x, double y) {
    return img.pixel(static_cast<int>(x * zoom), static_cast<int>(y * zoom)) & 0xFFFFFF;
}

constexpr QRgb kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// Colour refs hold red in the low byte.
constexpr uint32_t kRefRed = 0x0000FF, kRefBlue = 0xFF0000;

// Numeric fields get values that differ from each other, so a swapped or skipped field changes the
// bytes. The hand-built forms below repeat these values and must be edited together with them.
void SetDistinct(CGBase& g) {
    g.m_side = 1;
    g.m_layer = 2;
    g.m_x = 10;
    g.m_y = 20;
    g.m_width = 300;
    g.m_height = 150;
    g.m_rotation = 90;
    g.m_fixed = 1;
    g.m_penStyle = 3;
    g.m_penWidth = 2;
    g.m_penColor = 0x112233;
    g.m_filled = 1;
    g.m_fillColor = 0x445566;
    g.m_fillTransparency = 7;
    g.SetFlipX(1);
    g.m_laserPower = 11;
    g.m_laserSpeed = 12;
    g.m_laserReserved = 13;
    g.m_laserAngle = -14;
    for (int i = 0; i < 3; ++i) g.m_reserved[i] = 100 + i;
    for (int i = 0; i < 13; ++i) g.m_reserved13[i] = 200 + i;
}

// The fields add up to 70 bytes, and the first one holds the size of the whole record, including
// what a derived shape appends. Fill transparency (7), the reserved laser value (13) and the
// reserved arrays have no place in this form.
LeBytes DistinctRecord(int32_t size, int32_t sig) {
    LeBytes b;
    b.i32(size).i32(sig).u8(1).u8(2).i32(1).i32(10).i32(20).i32(300).i32(150).i32(90);
    b.u16(3).u16(2).u32(0x112233).i32(1).u32(0x445566).i32(1).i32(0).i32(11).i32(12).i32(-14);
    return b;
}

// The serial form of the base as the given version writes it.
LeBytes DistinctSerial(int32_t sig, int build) {
    // Unlike the record, this form starts with the signature, has no size field and stores the
    // flips as single bytes. Older builds simply lack the later blocks: rotation comes with build
    // 4, laser and reserved values with 25.
    LeBytes b;
    b.i32(sig).u8(1).u8(2).i32(10).i32(20).i32(300).i32(150);
    if (build >= 4) b.i32(90);
    b.u16(3).u16(2).u32(0x112233).i32(1).u32(0x445566).u8(7).u8(1).u8(0);
    if (build >= 25) {
        b.i32(11).i32(12).i32(13).i32(-14).i32(100).i32(101).i32(102);
        for (int i = 0; i < 13; ++i) b.i32(200 + i);
    }
    // Build 31 adds the fixed flag as a full word, followed by 99 zero words.
    if (build >= 31) {
        b.u32(1);
        b.zeros(99 * 4);
    }
    return b;
}

// Records the arguments of each AfterResize call, so the test can see which axes were reported as
// mirrored and whether notification was requested.
struct ResizeSpy : CGRect {
    std::vector<std::vector<int>> calls;
    void AfterResize(int mx, int my, int notify) override { calls.push_back({mx, my, notify}); }
};

}  // namespace

TEST(Model1Shapes, SetRectNormalisesAndTogglesFlips) {
    ResizeSpy g;
    // Both axes run backwards here, so the corners are sorted and each flip is toggled. The second
    // reversed call returns the flips to 0, which shows that they are toggled and not just set. In
    // the third call only y is reversed (5 to 2).
    g.SetRect(100, 50, 20, 10, 0);
    EXPECT_EQ(g.GetRect(), (RectRecord{20, 10, 100, 50}));
    EXPECT_EQ(g.GetFlipX(), 1);
    EXPECT_EQ(g.GetFlipY(), 1);
    g.SetRect(RectRecord{100, 50, 20, 10});
    EXPECT_EQ(g.GetFlipX(), 0);
    EXPECT_EQ(g.GetFlipY(), 0);
    g.SetRect(5, 5, 50, 2);
    EXPECT_EQ(g.GetFlipX(), 0);
    EXPECT_EQ(g.GetFlipY(), 1);
    ASSERT_EQ(g.calls.size(), 3u);
    // AfterResize is reached even with notify 0, which is merely passed on. The calls that omit
    // the argument report 1.
    EXPECT_EQ(g.calls[0], (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(g.calls[1], (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(g.calls[2], (std::vector<int>{0, 1, 1}));
}

TEST(Model1Shapes, LayerColours) {
    DocGlobalsGuard guard;
    // On layers 4 and 8 the stored colour is reduced to black or white, and the polarity of that
    // layer decides whether the result is inverted. The pair 0x80 and 0x7F lies on either side of
    // the threshold.
    struct Case { uint32_t color; int layer; int overlay, fluor; uint32_t want; } cases[] = {
        {0x123456, 1, 0, 1, 0x123456},
        {0x0000FF, 2, 0, 1, 0x535353},   // (255 * 42) >> 7 = 83
        {0x808080, 4, 0, 1, 0x000000},   // g = 128: v = 255, inverted
        {0x7F7F7F, 4, 0, 1, 0xFFFFFF},
        {0x808080, 4, 1, 1, 0xFFFFFF},
        {0x808080, 8, 0, 1, 0xFFFFFF},   // fluorescent polarity 1: not inverted
        {0x808080, 8, 0, 0, 0x000000},
        {0x123456, 0, 0, 1, 0x123456},   // no layer rule: the stored colour
    };
    for (const auto& c : cases) {
        OverlayPolarity = c.overlay;
        FluorescentPolarity = c.fluor;
        EXPECT_EQ(LayerColor(c.color, c.layer), c.want) << std::hex << c.color << " layer " << c.layer;
    }
    CGRect g;
    // This rectangle does not accept layer 4 and keeps its old layer 0, while layer 2 is taken.
    g.SetLayer(4, 0);
    EXPECT_EQ(g.GetLayer(), 0);
    g.SetLayer(2, 0);
    EXPECT_EQ(g.GetLayer(), 2);
}

TEST(Model1Shapes, HitDistancesAtTheGrownFrame) {
    // The frame is 100 x 50. The pen adds half its width e and the tolerance t adds 3: pen 1 gives
    // e = 0 and a limit at x = 103, pen 10 gives e = 5 and a limit at 108. Beyond the limit the
    // distance is the fixed value 1000. Unfilled shapes measure to the outline, so interior points
    // can miss.
    struct Case { int pen, filled, x, y, distance, hit; } cases[] = {
        {1, 1, 103, 25, 3, 0x8000},   // at right + e + t: measured, a hit
        {1, 1, 104, 25, 1000, 0},     // one further: outside
        {10, 1, 108, 25, 3, 0x8000},  // e = 5: grown by 8
        {10, 1, 109, 25, 1000, 0},
        {1, 0, 50, 3, 3, 0x8000},     // tolerance 3 is a hit
        {1, 0, 50, 4, 4, 0},          // 4 is not
    };
    for (const auto& c : cases) {
        CGRect g;
        g.SetRect(0, 0, 100, 50);
        g.m_filled = c.filled;
        g.m_penWidth = static_cast<uint16_t>(c.pen);
        EXPECT_EQ(g.Distance(c.x, c.y), c.distance) << c.x;
        EXPECT_EQ(g.HitTest(c.x, c.y), c.hit) << c.x;
    }
    CGLine line;
    line.SetRect(10, 10, 100, 50);
    // The frame itself stays sorted; the flip alone selects the diagonal. The line now runs from
    // top right to bottom left, and (55, 30) is its midpoint.
    line.SetFlipX(1);
    QPoint a, b;
    line.GetEndPoints(a, b);
    EXPECT_EQ(a, QPoint(100, 10));
    EXPECT_EQ(b, QPoint(10, 50));
    EXPECT_EQ(line.Distance(55, 30), 0);
    EXPECT_GT(line.Distance(12, 12), 3);  // the other diagonal is far

    CGRRect rr;
    rr.SetRect(0, 0, 200, 100);
    // The radius is a percentage of half the shorter side: the default 20 on 200 x 100 gives 20%
    // of 50 = 10, and 100 gives the full 50.
    EXPECT_EQ(rr.HitRadius(), 10);
    EXPECT_EQ(rr.OutlineRadius(), 10);
    rr.m_radius = 100;
    EXPECT_EQ(rr.HitRadius(), 50);
    EXPECT_EQ(rr.OutlineRadius(), 50);
    rr.m_radius = 20;
    rr.m_filled = 0;
    EXPECT_EQ(rr.Distance(0, 0), 10);  // off the rounded corner
    // The corner arc has its centre at (10, 10) and radius 10. The point (3, 3) is about 9.9 away
    // from that centre, so it counts as lying on the outline.
    EXPECT_EQ(rr.Distance(3, 3), 0);

    CGOval ov;
    ov.SetRect(0, 0, 100, 50);
    // This point is off the ellipse near the frame's corner; the oval answers 100 here, well above
    // the hit tolerance.
    EXPECT_EQ(ov.Distance(-2, -2), 100);
    EXPECT_EQ(ov.HitTest(-2, -2), 0);
    EXPECT_EQ(ov.HitTest(50, 25), 0x8000);  // filled by default
}

TEST(Model1Shapes, RectangleDrawsFillAndOutlineAtTwoZooms) {
    for (int zoom : {1, 3}) {
        CGRect g;
        g.SetRect(20, 20, 120, 80);
        g.m_layer = 1;
        g.m_penWidth = 3;
        g.m_penColor = kRefRed;
        g.m_fillColor = kRefBlue;
        // The sample points include places just inside the edges and at both ends of the outline,
        // where a pen that is rounded or offset differently at another zoom would show first.
        const QImage img = Render(zoom, [&](QPainter& p) { g.Draw(&p); });
        EXPECT_EQ(At(img, zoom, 70, 50), kBlue) << zoom;
        EXPECT_EQ(At(img, zoom, 20, 50), kRed) << zoom;
        EXPECT_EQ(At(img, zoom, 70, 20.2), kRed) << zoom;
        EXPECT_EQ(At(img, zoom, 119.5, 79.5), kRed) << zoom;
        EXPECT_EQ(At(img, zoom, 20.2, 20.2), kRed) << zoom;  // the start corner is covered
        EXPECT_EQ(At(img, zoom, 25, 50), kBlue) << zoom;
        EXPECT_EQ(At(img, zoom, 10, 10), kWhite) << zoom;
        EXPECT_EQ(At(img, zoom, 125, 50), kWhite) << zoom;

        // Pen style 255: no outline, the fill still drawn.
        g.m_penStyle = 255;
        const QImage noPen = Render(zoom, [&](QPainter& p) { g.Draw(&p); });
        EXPECT_EQ(At(noPen, zoom, 20.5, 50), kBlue) << zoom;
        EXPECT_EQ(At(noPen, zoom, 19, 50), kWhite) << zoom;

        // Dashed top edge (style 1, width 2): dashes of 12, gaps of 4.
        g.m_penStyle = 1;
        g.m_penWidth = 2;
        g.m_filled = 0;
        const QImage dashed = Render(zoom, [&](QPainter& p) { g.Draw(&p); });
        // The pattern starts at x = 20: the first dash covers 20 to 32, the gap 32 to 36 and the
        // next dash 36 to 48. The samples at 26, 34 and 40 fall into these in turn.
        EXPECT_EQ(At(dashed, zoom, 26, 20), kRed) << zoom;
        EXPECT_EQ(At(dashed, zoom, 34, 20), kWhite) << zoom;
        EXPECT_EQ(At(dashed, zoom, 40, 20), kRed) << zoom;
        EXPECT_EQ(At(dashed, zoom, 70, 50), kWhite) << zoom;
    }
}

TEST(Model1Shapes, RoundedRectangleEllipseAndLineDrawings) {
    for (int zoom : {1, 2}) {
        CGRRect rr;
        rr.SetRect(20, 20, 220, 120);
        rr.m_layer = 1;
        rr.m_radius = 100;  // corners of 50
        rr.m_fillColor = kRefBlue;
        rr.m_penColor = kRefRed;
        rr.m_penWidth = 2;
        const QImage a = Render(zoom, [&](QPainter& p) { rr.Draw(&p); });
        // The arc's centre is (70, 70) with radius 50, and (23, 23) is about 66 away from it.
        EXPECT_EQ(At(a, zoom, 23, 23), kWhite) << zoom;  // outer corner area unpainted
        EXPECT_EQ(At(a, zoom, 120, 70), kBlue) << zoom;
        EXPECT_EQ(At(a, zoom, 120, 20), kRed) << zoom;   // top edge
        EXPECT_EQ(At(a, zoom, 20, 70), kRed) << zoom;    // left edge

        CGOval ov;
        ov.SetRect(20, 20, 220, 120);
        ov.m_layer = 1;
        ov.m_fillColor = kRefBlue;
        ov.m_penColor = kRefRed;
        ov.m_penWidth = 3;
        const QImage b = Render(zoom, [&](QPainter& p) { ov.Draw(&p); });
        EXPECT_EQ(At(b, zoom, 120, 70), kBlue) << zoom;
        EXPECT_EQ(At(b, zoom, 25, 25), kWhite) << zoom;
        EXPECT_EQ(At(b, zoom, 120, 20), kRed) << zoom;
        EXPECT_EQ(At(b, zoom, 20.5, 70), kRed) << zoom;
        ov.m_penStyle = 255;
        ov.m_filled = 0;
        const QImage nothing = Render(zoom, [&](QPainter& p) { ov.Draw(&p); });
        // Comparing with a whole blank canvas proves that neither pen nor fill leaves a single
        // pixel, which a few samples could not.
        EXPECT_EQ(nothing, Render(zoom, [](QPainter&) {})) << zoom;
        ov.m_filled = 1;
        const QImage fillOnly = Render(zoom, [&](QPainter& p) { ov.Draw(&p); });
        // With no outline the fill reaches up to the top edge, where the pen had painted before.
        EXPECT_EQ(At(fillOnly, zoom, 120, 21), kBlue) << zoom;

        CGLine ln;
        ln.SetRect(20, 20, 120, 70);
        ln.SetFlipX(1);  // from (120, 20) to (20, 70)
        ln.m_layer = 1;
        ln.m_penColor = kRefRed;
        ln.m_penWidth = 3;
        const QImage c = Render(zoom, [&](QPainter& p) { ln.Draw(&p); });
        // The middle of the flipped line. The next sample, (118, 21), is on it as well: two dots
        // left of the start the line has dropped by one.
        EXPECT_EQ(At(c, zoom, 70, 45), kRed) << zoom;
        EXPECT_EQ(At(c, zoom, 118, 21), kRed) << zoom;
        EXPECT_EQ(At(c, zoom, 25, 25), kWhite) << zoom;  // the other diagonal stays empty
    }
}

TEST(Model1Shapes, ElementRecordsAgainstHandBuiltBytes) {
    CGRect rect;
    SetDistinct(rect);
    // A null buffer asks for the size needed. A capacity that is too small returns 0 before any
    // byte is written, and the 0xEE filling makes a partial write visible. Capacity 0 with a real
    // buffer means that no limit is checked, so the caller must then provide enough room.
    EXPECT_EQ(rect.WriteRecord(nullptr, 0), 70);
    std::vector<uint8_t> buf(80, 0xEE);
    EXPECT_EQ(rect.WriteRecord(buf.data(), 69), 0);
    EXPECT_EQ(buf[0], 0xEE);  // nothing written
    ASSERT_EQ(rect.WriteRecord(buf.data(), 0), 70);
    buf.resize(70);
    EXPECT_EQ(buf, DistinctRecord(70, 0x5245).b);

    CGOval oval;
    CGLine line;
    for (CGBase* g : {static_cast<CGBase*>(&oval), static_cast<CGBase*>(&line)}) {
        SetDistinct(*g);
        std::vector<uint8_t> b(70);
        ASSERT_EQ(g->WriteRecord(b.data(), 70), 70);
        EXPECT_EQ(b, DistinctRecord(70, g == &oval ? 0x4F56 : 0x4C49).b);
    }

    CGRRect rr;
    SetDistinct(rr);
    rr.m_radius = 33;
    EXPECT_EQ(rr.WriteRecord(nullptr, 0), 74);
    std::vector<uint8_t> rb(74);
    // 72 bytes would hold the 70 of the base but not the radius after it. The record must be
    // refused as a whole, not written up to the base.
    EXPECT_EQ(rr.WriteRecord(rb.data(), 72), 0);
    ASSERT_EQ(rr.WriteRecord(rb.data(), 74), 74);
    EXPECT_EQ(rb, DistinctRecord(74, 0x5252).i32(33).b);

    // Read back from the hand-built bytes.
    const std::vector<uint8_t> fixture = DistinctRecord(74, 0x5252).i32(33).b;
    CGRRect back;
    ASSERT_EQ(back.ReadRecord(fixture.data(), 74), 74);
    // Writing the object out again compares each stored field at once, without a separate check
    // for each member.
    std::vector<uint8_t> again(74);
    back.WriteRecord(again.data(), 74);
    EXPECT_EQ(again, fixture);
    // Short or lying records are refused and change nothing.
    CGRRect untouched;
    EXPECT_EQ(untouched.ReadRecord(fixture.data(), 73), 0);
    std::vector<uint8_t> lying = fixture;
    // Changes the low byte of the size field from 74 to 200, so the record claims more bytes than
    // the caller passes.
    lying[0] = 200;
    EXPECT_EQ(untouched.ReadRecord(lying.data(), 74), 0);
    EXPECT_EQ(untouched.m_x, 0);
    EXPECT_EQ(untouched.m_radius, 20);
}

TEST(Model1Shapes, SerialFormByVersion) {
    DocGlobalsGuard guard;
    // Serialize does both directions: an archive created empty is written to, and one created over
    // bytes is read from. DocFormatVersion must be set before either.
    DocFormatVersion = kProgramFormatVersion;
    CGOval ov;
    SetDistinct(ov);
    brelo::Archive out;
    ASSERT_TRUE(ov.Serialize(out));
    EXPECT_EQ(out.Bytes(), DistinctSerial(0x4F56, 31).b);

    // The build number counts only within 1.0. Versions 2.0.0 and 1.1.0 have build 0 but are
    // newer, so they must be read with all blocks.
    struct Case { FormatVersion v; int build; } cases[] = {
        {{1, 0, 3}, 3}, {{1, 0, 24}, 24}, {{1, 0, 30}, 30}, {{1, 0, 31}, 31}, {{2, 0, 0}, 31}, {{1, 1, 0}, 31},
    };
    for (const auto& c : cases) {
        DocFormatVersion = c.v;
        const std::vector<uint8_t> form = DistinctSerial(0x4F56, c.build).b;
        brelo::Archive in(form.data(), form.size());
        CGOval g;
        ASSERT_TRUE(g.Serialize(in)) << c.build;
        // Nothing may be left over: a block read for the wrong version would leave bytes behind or
        // run short, and a derived shape's own data would then start at the wrong place.
        EXPECT_EQ(in.Remaining(), 0u) << c.build;
        EXPECT_EQ(g.m_rotation, c.build >= 4 ? 90 : 0) << c.build;
        EXPECT_EQ(g.m_laserPower, c.build >= 25 ? 11 : 0) << c.build;
        EXPECT_EQ(g.m_reserved13[12], c.build >= 25 ? 212 : 0) << c.build;
        EXPECT_EQ(g.m_fixed, c.build >= 31 ? 1 : 0) << c.build;
        EXPECT_EQ(g.m_fillTransparency, 7);
        EXPECT_EQ(g.GetFlipX(), 1);
        EXPECT_EQ(g.m_height, 150);
    }

    // A truncated form fails and leaves the object as it was.
    DocFormatVersion = kProgramFormatVersion;
    const std::vector<uint8_t> form = DistinctSerial(0x4F56, 31).b;
    // The missing byte belongs to the zero words at the very end, after all the values checked
    // below. Reading must therefore finish before any field of the object is assigned.
    brelo::Archive cut(form.data(), form.size() - 1);
    CGOval keep;
    EXPECT_FALSE(keep.Serialize(cut));
    EXPECT_EQ(keep.m_x, 0);
    EXPECT_EQ(keep.m_width, 0);
}

TEST(Model1Shapes, RoundedRectangleRadiusOfOldDesigns) {
    DocGlobalsGuard guard;
    // Before build 13 the stored radius is a length, converted against half the shorter side: 25
    // of 50 becomes 25 * 80 / 50 = 40. Values from half that side upwards become 80. A 1 x 1 frame
    // has half 0, so it has to take the 80 branch before the division.
    struct Case { int build; int stored; int w, h; int want; } cases[] = {
        {12, 25, 200, 100, 40},  // MulDiv(25, 80, 50)
        {12, 60, 200, 100, 80},  // at least half: 80
        {13, 25, 200, 100, 25},  // percent already
        {12, 5, 1, 1, 80},       // half 0
    };
    for (const auto& c : cases) {
        DocFormatVersion = FormatVersion{1, 0, static_cast<uint16_t>(c.build)};
        LeBytes b;
        // Builds 12 and 13 already have the rotation word but no laser block, so the radius comes
        // directly after the three single bytes.
        b.i32(0x5252).u8(0).u8(1).i32(0).i32(0).i32(c.w).i32(c.h).i32(0);
        b.u16(0).u16(1).u32(0).i32(1).u32(0xFFFFFF).u8(0).u8(0).u8(0).i32(c.stored);
        brelo::Archive in(b.b.data(), b.size());
        CGRRect rr;
        ASSERT_TRUE(rr.Serialize(in)) << c.build;
        EXPECT_EQ(rr.m_radius, c.want) << c.build << " " << c.stored;
    }
    DocFormatVersion = kProgramFormatVersion;
    CGRRect rr;
    SetDistinct(rr);
    rr.m_radius = 45;
    brelo::Archive out;
    rr.Serialize(out);
    // The radius is appended after the complete base form, as the percentage itself and without
    // conversion.
    EXPECT_EQ(out.Bytes(), DistinctSerial(0x5252, 31).i32(45).b);
}
