/*
 * Checks the text object from its calculations to its pixels: placement, justification, colour,
 * font fitting, both byte forms, copying and drawing. Drawing also has a lasting effect, because
 * Draw stores the text bounds that GetTextBounds and HitTest use afterwards, so tests draw first
 * and then ask. Drawn text is judged by counting dark pixels inside and outside those bounds,
 * which does not depend on exact glyph shapes. The byte forms are compared with hand-built data
 * and then damaged in chosen places.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <vector>

#include "Model1Bytes.h"
#include "model/CGTxt.h"
#include "model/DocServices.h"
#include "platform/Archive.h"

namespace {

struct PolarityGuard {
    // Saves both polarities on construction, so it has to be declared before a test changes them;
    // the destructor restores them however the test ends.
    int overlay = OverlayPolarity, fluor = FluorescentPolarity;
    ~PolarityGuard() {
        OverlayPolarity = overlay;
        FluorescentPolarity = fluor;
    }
};

// A text object with every field set to a value of its own.
void SetDistinct(CGTxt& t) {
    t.m_side = 0;
    t.m_layer = 1;
    t.m_x = 5;
    t.m_y = 6;
    t.m_width = 200;
    t.m_height = 50;
    t.m_penStyle = 255;
    t.m_penWidth = 1;
    t.m_filled = 0;
    t.m_fillColor = 0xFFFFFF;
    t.m_marginLeft = 1;
    t.m_marginTop = 2;
    t.m_marginRight = 3;
    t.m_marginBottom = 4;
    // Low digit 1 centres horizontally and high digit 2 aligns to the bottom.
    t.m_align = 0x21;
    t.m_textOption = 4;
    t.m_size = 14;
    t.m_style = 5;
    t.m_textColor = 0x0A0B0C;
    t.SetFace(QStringLiteral("Liberation Sans"));
    t.m_fieldIndex = 3;
    t.SetText(QStringLiteral("Hello Card"));
}

// Without the characters the tail is 96 bytes: 22 for margins and settings, 64 for the face, 4
// each for field index and length, and 2 for the terminator. The face has a fixed width of 32
// units, whatever its length. Behind the 70 base bytes the face starts at 92, the length at 160
// and the text at 164.
LeBytes DistinctTail() {
    LeBytes b;
    b.u16(1).u16(2).u16(3).u16(4).u8(0x21).i32(4).i32(14).u8(5).u32(0x0A0B0C);
    b.utf16(u"Liberation Sans", 32).i32(3).u32(10).utf16(u"Hello Card").u16(0);
    return b;
}

// The 70 bytes common to all element records, filled with the values that SetDistinct sets. The
// size passed in is that of the whole record, not of this part.
LeBytes BaseRecord(int32_t size) {
    LeBytes b;
    b.i32(size).i32(0x5445).u8(0).u8(1).i32(0).i32(5).i32(6).i32(200).i32(50).i32(0);
    b.u16(255).u16(1).u32(0).i32(0).u32(0xFFFFFF).i32(0).i32(0).i32(0).i32(0).i32(0);
    return b;
}

// Takes the object by non-const reference because Draw updates its text bounds, which the caller
// reads afterwards in logical units whatever the zoom.
QImage Render(CGTxt& t, int zoom) {
    QImage img(300 * zoom, 120 * zoom, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(zoom, zoom);
    t.Draw(&p);
    return img;
}

}  // namespace

TEST(Model1Text, PlacementByRotationAndAlignment) {
    // W and H are the box, cx and cy the unrotated text size. Centred at 0 degrees, the start is
    // (200 - 120) / 2 = 40 and (50 - 30) / 2 = 10. At 90 the text runs down from the right edge of
    // the box, so it covers x from 50 - 30 = 20 to 50. In the 270 rows it runs upwards, and top is
    // the larger value: it starts at 200 and ends at 200 - 120 = 80. Low digit 3 spans the full
    // width.
    struct Case { int rot, align, W, H, cx, cy; int sx, sy; RectRecord bounds; } cases[] = {
        {0, 0x11, 200, 50, 120, 30, 40, 10, {40, 10, 160, 40}},
        {0, 0x00, 200, 50, 120, 30, 0, 0, {0, 0, 120, 30}},
        {0, 0x22, 200, 50, 120, 30, 80, 20, {80, 20, 200, 50}},
        {0, 0x03, 200, 50, 120, 30, 0, 0, {0, 0, 200, 30}},
        {90, 0x00, 50, 200, 120, 30, 50, 0, {20, 0, 50, 120}},
        {90, 0x11, 50, 200, 120, 30, 40, 40, {10, 40, 40, 160}},
        {180, 0x00, 200, 50, 120, 30, 200, 50, {80, 20, 200, 50}},
        {180, 0x22, 200, 50, 120, 30, 120, 30, {0, 0, 120, 30}},
        {270, 0x00, 50, 200, 120, 30, 0, 200, {0, 200, 30, 80}},
        {270, 0x21, 50, 200, 120, 30, 20, 160, {20, 160, 50, 40}},
        {45, 0x11, 200, 50, 120, 30, 0, 0, {0, 0, 120, 30}},
        {0, 0x44, 200, 50, 120, 30, 0, 0, {0, 0, 120, 30}},  // unknown codes add nothing
    };
    for (const auto& c : cases) {
        const TextPlacement p = PlaceText(c.rot, c.align, c.W, c.H, c.cx, c.cy);
        EXPECT_EQ(p.sx, c.sx) << c.rot << " " << std::hex << c.align;
        EXPECT_EQ(p.sy, c.sy) << c.rot << " " << std::hex << c.align;
        EXPECT_EQ(p.bounds, c.bounds) << c.rot << " " << std::hex << c.align;
    }
}

TEST(Model1Text, JustifiedAdvances) {
    // The spare width is shared among the gaps, one fewer than the characters, so the last one
    // keeps its width: -6 over three gaps takes 2 from each. A single character has no gap to
    // divide by and yields an empty list.
    struct Case { std::vector<int> widths; int spare; std::vector<int> want; } cases[] = {
        {{10, 10, 10, 10, 10}, 10, {12, 12, 13, 12, 10}},  // x = 2.5: one dot more at character 2
        {{10, 10, 10, 10}, -6, {8, 8, 8, 10}},             // narrower box: 2 dots less, last keeps its width
        {{7}, 30, {}},                                     // one character: no advances
        {{5, 6}, 3, {8, 6}},
    };
    for (const auto& c : cases) EXPECT_EQ(JustifyAdvances(c.widths, c.spare), c.want) << c.spare;
}

TEST(Model1Text, TextColourByLayer) {
    PolarityGuard guard;
    // At exactly 128 text on layer 4 differs from shapes: with polarity 1, GetTextColor gives
    // black where LayerColor gives white. The two rules must not be merged without noticing this.
    struct Case { int layer, overlay, fluor; uint32_t color, want; } cases[] = {
        {4, 1, 1, 0x808080, 0x000000},  // g = 128 is not above 128
        {4, 0, 1, 0x808080, 0xFFFFFF},
        {8, 0, 1, 0x808080, 0xFFFFFF},  // fluorescent uses g >= 128
        {8, 0, 0, 0x808080, 0x000000},
        {2, 0, 1, 0x0000FF, 0x535353},
        {1, 0, 1, 0x123456, 0x123456},
    };
    for (const auto& c : cases) {
        OverlayPolarity = c.overlay;
        FluorescentPolarity = c.fluor;
        CGTxt t;
        t.m_layer = static_cast<uint8_t>(c.layer);
        t.m_textColor = c.color;
        EXPECT_EQ(t.GetTextColor(nullptr), c.want) << c.layer;
    }
}

TEST(Model1Text, RecordAgainstHandBuiltBytes) {
    CGTxt t;
    SetDistinct(t);
    // 166 bytes for a record without characters plus 2 bytes for each of the 10.
    EXPECT_EQ(t.WriteRecord(nullptr, 0), 186);  // 10 characters
    std::vector<uint8_t> buf(186);
    EXPECT_EQ(t.WriteRecord(buf.data(), 185), 0);
    ASSERT_EQ(t.WriteRecord(buf.data(), 186), 186);
    const std::vector<uint8_t> fixture = BaseRecord(186).raw(DistinctTail().b).b;
    ASSERT_EQ(fixture.size(), 186u);
    EXPECT_EQ(buf, fixture);

    CGTxt back;
    ASSERT_EQ(back.ReadRecord(fixture.data(), 186), 186);
    EXPECT_EQ(back.GetText(), QStringLiteral("Hello Card"));
    EXPECT_EQ(back.GetFace(), QStringLiteral("Liberation Sans"));
    std::vector<uint8_t> again(186);
    back.WriteRecord(again.data(), 186);
    EXPECT_EQ(again, fixture);

    CGTxt empty;
    EXPECT_EQ(empty.WriteRecord(nullptr, 0), 166);

    // Damaged records: refused, the object unchanged.
    struct Bad { const char* what; std::vector<uint8_t> bytes; int size; } bad[] = {
        {"cut short", fixture, 185},
        {"length beyond the record", [&] { auto b = fixture; b[160] = 0x40; return b; }(), 186},
        {"size field lies", [&] { auto b = fixture; b[0] = 0xBB; return b; }(), 186},
        {"text not terminated", [&] { auto b = fixture; b[184] = 'x'; return b; }(), 186},
        {"face not terminated", [&] { auto b = fixture; for (int i = 92; i < 156; i += 2) b[i] = 'F'; return b; }(), 186},
    };
    // Each entry breaks one rule at a known offset. Byte 160 is the low byte of the length and
    // claims 64 characters, byte 0 makes the size 187 instead of 186, byte 184 is the text's
    // terminator, and 92 to 155 are the 32 face units, left without a zero. All checks must come
    // before the first assignment, as the fresh object has to keep its defaults.
    for (const auto& c : bad) {
        CGTxt keep;
        EXPECT_EQ(keep.ReadRecord(c.bytes.data(), c.size), 0) << c.what;
        EXPECT_EQ(keep.m_length, 0u) << c.what;
        EXPECT_EQ(keep.m_x, 0) << c.what;
    }
}

TEST(Model1Text, SerialForm) {
    CGTxt t;
    SetDistinct(t);
    brelo::Archive out;
    ASSERT_TRUE(t.Serialize(out));
    // The 20 zero words stand for the laser and reserved values, followed by the fixed flag and
    // the 99 zero words of the current version.
    LeBytes base;
    base.i32(0x5445).u8(0).u8(1).i32(5).i32(6).i32(200).i32(50).i32(0).u16(255).u16(1).u32(0).i32(0).u32(0xFFFFFF);
    base.u8(0).u8(0).u8(0).zeros(20 * 4).u32(0).zeros(99 * 4);
    LeBytes tail;
    tail.u16(1).u16(2).u16(3).u16(4).u8(0x21).i32(4).i32(14).u8(5).u32(0x0A0B0C);
    // In contrast to the record, no terminator follows the characters here; the stored length
    // alone says where the text ends.
    tail.utf16(u"Liberation Sans", 32).i32(3).u32(10).utf16(u"Hello Card");
    const std::vector<uint8_t> form = base.raw(tail.b).b;
    EXPECT_EQ(out.Bytes(), form);

    CGTxt back;
    brelo::Archive in(form.data(), form.size());
    ASSERT_TRUE(back.Serialize(in));
    EXPECT_EQ(back.GetText(), QStringLiteral("Hello Card"));
    EXPECT_EQ(back.m_align, 0x21);

    // Length 0 into an object that held text leaves it without text.
    std::vector<uint8_t> noText = form;
    noText.resize(form.size() - 20);
    // Once the 20 bytes of text are cut off, the length word is the last thing in the stream, and
    // clearing it makes the shorter form valid.
    std::memset(noText.data() + noText.size() - 4, 0, 4);
    brelo::Archive in0(noText.data(), noText.size());
    ASSERT_TRUE(back.Serialize(in0));
    EXPECT_EQ(back.m_length, 0u);
    EXPECT_FALSE(back.m_text);

    // A text shorter than its stored length fails and changes nothing.
    CGTxt keep;
    SetDistinct(keep);
    keep.SetText(QStringLiteral("kept"));
    // Everything before the text is complete, and the loss shows only in the last characters. The
    // old text must still be in place then, so it may not be released before the new one has been
    // read.
    brelo::Archive cut(form.data(), form.size() - 3);
    EXPECT_FALSE(keep.Serialize(cut));
    EXPECT_EQ(keep.GetText(), QStringLiteral("kept"));
    // A hostile length far beyond the stream is refused before any allocation.
    std::vector<uint8_t> huge = form;
    const std::size_t lenAt = form.size() - 20 - 4;
    // Sets the highest byte of the little-endian length, so 10 becomes 0x7F00000A, more than two
    // thousand million characters.
    huge[lenAt + 3] = 0x7F;
    brelo::Archive hin(huge.data(), huge.size());
    CGTxt h;
    EXPECT_FALSE(h.Serialize(hin));
}

TEST(Model1Text, DrawingSetsBoundsAndHits) {
    CGTxt t;
    // A hit on the text answers 0xC000, distinct from the 0x8000 of a shape's frame. The edges of
    // the bounds count as inside, which is why even an empty rectangle contains its own corner.
    EXPECT_EQ(t.HitTest(0, 0), 0xC000);  // bounds are (0, 0, 0, 0) before drawing
    for (int zoom : {1, 3}) {
        CGTxt d;
        d.m_layer = 1;
        d.SetRect(10, 10, 290, 110);
        d.SetFace(QStringLiteral("DejaVu Sans"));
        d.m_size = 16;
        d.m_align = 0x11;
        d.m_penStyle = 255;
        d.m_filled = 0;
        d.SetText(QStringLiteral("MMMM"));
        const QImage img = Render(d, zoom);
        const RectRecord b = d.GetTextBounds();
        EXPECT_GT(b.Width(), 20) << zoom;
        // The box is 280 wide and the margins take 4 on either side, which leaves 272 for the
        // text.
        EXPECT_LT(b.Width(), 272) << zoom;
        EXPECT_NEAR((b.left + b.right) / 2, 150, 2) << zoom;   // centred in the box
        EXPECT_NEAR((b.top + b.bottom) / 2, 60, 2) << zoom;
        int dark = 0, outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // Counts only clearly dark pixels; the pale ones that smoothing leaves around
                // glyph edges are skipped. Device positions are divided by the zoom to compare
                // them with the logical bounds.
                if (qGray(img.pixel(x, y)) > 100) continue;
                const int dx = x / zoom, dy = y / zoom;
                if (dx >= b.left && dx <= b.right && dy >= b.top && dy <= b.bottom) ++dark;
                else ++outside;
            }
        // Ink covers an area, so the least number expected grows with the square of the zoom.
        EXPECT_GT(dark, 50 * zoom * zoom) << zoom;
        EXPECT_EQ(outside, 0) << zoom;
        EXPECT_EQ(d.HitTest((b.left + b.right) / 2, (b.top + b.bottom) / 2), 0xC000) << zoom;
        EXPECT_EQ(d.HitTest(15, 15), 0) << zoom;  // unfilled frame interior, away from the text
    }
}

TEST(Model1Text, FittingTheFontToTheBox) {
    CGTxt t;
    t.SetFace(QStringLiteral("DejaVu Sans"));
    t.SetText(QStringLiteral("Fit me"));
    // A box exactly as wide as the text at -37 and taller keeps -37.
    RectRecord m;
    // Heights are negative, and a larger magnitude means larger text. The box takes the measured
    // width exactly but is 20 higher, so width alone is the limit.
    t.MeasureTextRect(nullptr, 0, u"Fit me", -37, 0, &m);
    RectRecord exact{0, 0, m.Width(), m.Height() + 20};
    int h = 0;
    EXPECT_EQ(t.FitTextHeight(nullptr, 4, &exact, nullptr, &h, nullptr, nullptr), -37);
    EXPECT_EQ(h, -37);

    // The boxes vary what limits the fit: 120 x 300 is narrow, 600 x 40 is low.
    struct Case { int w, h; } boxes[] = {{400, 300}, {120, 300}, {600, 40}, {60, 20}};
    for (const auto& c : boxes) {
        const RectRecord box{0, 0, c.w, c.h};
        const int fit = t.FitTextHeight(nullptr, 4, &box, nullptr, nullptr, nullptr, nullptr);
        RectRecord at, bigger;
        t.MeasureTextRect(nullptr, 0, u"Fit me", fit, 0, &at);
        // A height 3 units larger must overrun the box on at least one side. Together with the
        // upper limits, which allow 3 dots of excess, this shows that the fit is close to the
        // largest possible and not merely small enough.
        t.MeasureTextRect(nullptr, 0, u"Fit me", fit - 3, 0, &bigger);
        EXPECT_LE(at.Width(), c.w + 3) << c.w << "x" << c.h << " at " << fit;
        EXPECT_LE(at.Height(), c.h + 3) << c.w << "x" << c.h << " at " << fit;
        EXPECT_TRUE(bigger.Width() > c.w || bigger.Height() > c.h) << c.w << "x" << c.h << " at " << fit;
    }
    // Without option 4 the start height stays.
    const RectRecord box{0, 0, 400, 300};
    int start = -20;
    // The height parameter is both input and output: its value is the starting height, returned as
    // it was when fitting is off.
    EXPECT_EQ(t.FitTextHeight(nullptr, 0, &box, nullptr, &start, nullptr, nullptr), -20);
    // A box without area is not fitted.
    const RectRecord flat{0, 0, 400, 0};
    EXPECT_EQ(t.FitTextHeight(nullptr, 4, &flat, nullptr, &start, nullptr, nullptr), -20);

    const QSize s = CGTxt::MeasureText(nullptr, u" 1Ag|", u"DejaVu Sans", 12, 4, 4, 4, 4, 0, 0, 0);
    EXPECT_GT(s.width(), 16);
    EXPECT_GT(s.height(), 16);
}

TEST(Model1Text, LengthWithoutItsBufferNeverOverruns) {
    CGTxt shortText, longText;
    shortText.SetText(QStringLiteral("ab"));
    longText.SetText(QStringLiteral("abcdefghij"));
    // Leaves a length of 10 beside a buffer that holds just "ab" and its terminator. Writers must
    // not trust the length when they read the buffer.
    shortText.CopyPropsByMask(longText, PropMask::Of({34}));  // the length alone
    ASSERT_EQ(shortText.m_length, 10u);
    std::vector<uint8_t> rec(static_cast<std::size_t>(shortText.WriteRecord(nullptr, 0)));
    ASSERT_EQ(rec.size(), 186u);
    ASSERT_EQ(shortText.WriteRecord(rec.data(), 186), 186);
    EXPECT_EQ(rec[164], 'a');
    EXPECT_EQ(rec[166], 'b');
    // The record still has room for 10 characters as its size follows the length. The 8 units that
    // the buffer cannot supply and the terminator are zeros.
    for (std::size_t i = 168; i < 186; ++i) EXPECT_EQ(rec[i], 0) << i;
    brelo::Archive out;
    ASSERT_TRUE(shortText.Serialize(out));
    const std::vector<uint8_t>& form = out.Bytes();
    ASSERT_GE(form.size(), 20u);
    const std::size_t text = form.size() - 20;  // the 10 stored units end the form
    EXPECT_EQ(form[text], 'a');
    EXPECT_EQ(form[text + 2], 'b');
    for (std::size_t i = text + 4; i < form.size(); ++i) EXPECT_EQ(form[i], 0) << i;
    CGTxt copy;
    copy.CopyFrom(shortText);
    // The copy takes over the mismatch as it is: the text ends after "ab" while the length remains
    // 10.
    EXPECT_EQ(copy.GetText(), QStringLiteral("ab"));
    EXPECT_EQ(copy.m_length, 10u);
}

TEST(Model1Text, FieldRefreshAndCopies) {
    CGTxt t;
    t.SetText(QStringLiteral("before"));
    // An index without a matching field must leave the present text alone and not clear it.
    t.m_fieldIndex = 3;  // no field 3 in the list
    t.RefreshFromField();
    EXPECT_EQ(t.GetText(), QStringLiteral("before"));

    CGTxt c;
    c.CopyFrom(t);
    EXPECT_EQ(c.GetText(), QStringLiteral("before"));
    // Each object owns its buffer, so the copy may be changed or destroyed without touching the
    // source. Copying from an object without text drops the buffer and resets the length.
    EXPECT_NE(c.m_text.get(), t.m_text.get());
    CGTxt none;
    c.CopyFrom(none);
    EXPECT_FALSE(c.m_text);
    EXPECT_EQ(c.m_length, 0u);
}

TEST(Model1Text, RotatedAndJustifiedTextStaysInItsBounds) {
    // The frames for 90 and 270 degrees are tall, 60 x 230, so that the turned line fits along the
    // long side.
    struct Case { int rotation; int align; RectRecord frame; } cases[] = {
        {0, 0x03, {10, 10, 290, 70}},   {90, 0x11, {100, 5, 160, 235}}, {180, 0x22, {10, 10, 290, 70}},
        {270, 0x00, {100, 5, 160, 235}}, {90, 0x13, {100, 5, 160, 235}},
    };
    for (const auto& c : cases) {
        CGTxt d;
        d.m_layer = 1;
        d.m_filled = 0;
        d.m_penStyle = 255;
        d.SetRect(c.frame);
        d.SetFace(QStringLiteral("DejaVu Sans"));
        d.m_size = 14;
        d.m_rotation = c.rotation;
        d.m_align = uint8_t(c.align);
        d.SetText(QStringLiteral("ABCabc"));
        QImage img(300, 240, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before pixels are read from the image.
            QPainter p(&img);
            d.Draw(&p);
        }
        const RectRecord b = d.GetTextBounds();
        const bool tall = c.rotation == 90 || c.rotation == 270;
        EXPECT_EQ(b.Height() > b.Width(), tall) << c.rotation;
        int inside = 0, outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (qGray(img.pixel(x, y)) > 100) continue;
                // One dot around the bounds is allowed for glyph edges; any dark pixel beyond that
                // fails the test.
                if (x >= b.left - 1 && x <= b.right + 1 && y >= b.top - 1 && y <= b.bottom + 1) ++inside;
                else ++outside;
            }
        EXPECT_GT(inside, 60) << c.rotation << " " << std::hex << c.align;
        EXPECT_EQ(outside, 0) << c.rotation << " " << std::hex << c.align;
    }
}

TEST(Model1Text, TextSizeUnit) {
    EXPECT_EQ(CGTxt::FontHeightForSize(12), -38);  // MulDiv(12, 300, 96) rounds 37.5 up
    // The setting is static and outlives the test. With it on, the result is 12 * 300 / 72 = 50;
    // it must be switched off again because other tests measure and draw with 96.
    CDocDevManager::SetHighDPI(true);
    EXPECT_EQ(CGTxt::FontHeightForSize(12), -50);
    CDocDevManager::SetHighDPI(false);
    EXPECT_EQ(CDocDevManager::TextSizeUnit(), 96);
}

TEST(Model1Text, TextTurnsByAnyRotationFromTheBoxCorner) {
    // Rows of ink of a left-top aligned text drawn in a large box.
    auto inkRows = [](int rotation, int& firstRow, int& lastRow, int& firstCol) {
        CGTxt d;
        d.m_layer = 1;
        d.m_filled = 0;
        d.m_penStyle = 255;
        d.SetRect(10, 10, 290, 230);
        d.SetFace(QStringLiteral("DejaVu Sans"));
        d.m_size = 12;
        d.m_align = 0x00;
        d.m_rotation = rotation;
        d.SetText(QStringLiteral("MMMMMMMM"));
        QImage img(300, 240, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            d.Draw(&p);
        }
        // The value -1 marks an image without ink, which the callers rule out before they compare
        // rows. Rows are scanned from the top, so the first hit gives the top row, while the
        // leftmost column needs a minimum over all of them.
        firstRow = lastRow = firstCol = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (qGray(img.pixel(x, y)) > 100) continue;
                if (firstRow < 0) firstRow = y;
                lastRow = y;
                if (firstCol < 0 || x < firstCol) firstCol = x;
            }
    };
    int top0, bottom0, left0;
    inkRows(0, top0, bottom0, left0);
    ASSERT_GE(top0, 0);
    // The font height of 38 plus 4 dots of leeway gives 42. A straight line must stay below that,
    // while the eight letters turned by 45 degrees must span more than 84 rows.
    const int cell = CGTxt::FontHeightForSize(12) * -1 + 4;
    EXPECT_LT(bottom0 - top0, cell);  // one line of text
    // Turned clockwise by 45 degrees about the box corner (14, 14): the line
    // runs down to the right, far below one line's height.
    int top45, bottom45, left45;
    inkRows(45, top45, bottom45, left45);
    ASSERT_GE(top45, 0);
    EXPECT_GT(bottom45 - top45, 2 * cell);
    EXPECT_GE(left45, 14 - 2);
    EXPECT_GE(top45, 14 - 2);
}
