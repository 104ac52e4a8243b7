// The barcode object: drawing through a painter (read back by ZXingReader),
// frame sizing and growth, colours by layer, records and the stored form.
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/DocServices.h"
#include "model/PropMask.h"
#include "model/SelList.h"

#include <platform/Archive.h>
#include <testing/TempDir.h>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "BarcodeDecode.h"
#include "Model1Bytes.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Bytes = LeBytes;


// Draw does more than paint: it fills DrawState and can grow the frame or cut the data, so the
// tests call this helper first and read those members afterwards.
QImage DrawOn(CGBar& bar, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    bar.Draw(&p);
    return img;
}

// Returns an owning raw pointer that the callers put into a unique_ptr. The record holds edges,
// not a width and height, so {40, 40, 800, 300} is 760 wide and 260 high.
CGBar* MakeBar(uint64_t code, const std::u16string& data, RectRecord r) {
    auto* b = new CGBar;
    b->m_code = code;
    b->SetData(data);
    b->m_filled = 0;
    b->m_penStyle = 255;
    b->m_layer = LAYER_COLOR;
    b->SetRect(r.left, r.top, r.right, r.bottom, 0);
    return b;
}

// The size-by-frame setting is shared by the whole process and read when a bar is constructed: a,
// built under 0, starts with options 0, and b, built under 1, starts with bit 1 set. It goes back
// to 0 at the end because later tests build bars that rely on options 0.
TEST(CGBar, NewObjectDefaults) {
    SetBarcodeSizeByFrame(0);
    CGBar a;
    EXPECT_EQ(a.m_code, BarcodeCode::Code39_12);
    EXPECT_EQ(a.m_size, 12);
    EXPECT_EQ(a.m_options, 0u);
    EXPECT_EQ(a.m_option1, -1);
    EXPECT_EQ(a.m_fieldIndex, -1);
    EXPECT_EQ(a.GetSignature(), 0x4241);
    SetBarcodeSizeByFrame(1);
    CGBar b;
    EXPECT_EQ(b.m_options, 2u);
    SetBarcodeSizeByFrame(0);
}

TEST(CGBar, DrawsReadableSymbolsWithText) {
    const struct { uint64_t code; std::u16string data; const char* decoded; } cases[] = {
        {BarcodeCode::Code39_12, u"CARD42", "Code39 \"CARD42\""},
        {BarcodeCode::Ean13, u"590123412345", "EAN-13 \"5901234123457\""},
        {BarcodeCode::Code128B, u"Brelo-7", "Code128 \"Brelo-7\""},
        {BarcodeCode::QrCode, u"https://example.test/7", "QRCode \"https://example.test/7\""},
    };
    for (const auto& c : cases) {
        // At 90 degrees the frame and the canvas swap width and height, so the symbol keeps its
        // long side. The canvas leaves 40 white pixels round the frame, which gives the decoder
        // its quiet zone.
        for (int rotation : {0, 90}) {
            std::unique_ptr<CGBar> bar(MakeBar(c.code, c.data, rotation ? RectRecord{40, 40, 300, 800}
                                                                         : RectRecord{40, 40, 800, 300}));
            bar->m_rotation = rotation;
            bar->m_options = 1;
            const QImage img = DrawOn(*bar, rotation ? 340 : 840, rotation ? 840 : 340);
            // The EAN case passes 12 digits and expects 13, as the drawing adds the check digit:
            // 17 + 3 * 22 = 83, so 7 completes the next ten.
            EXPECT_EQ(DecodeWithZxing(img), c.decoded) << rotation;
        }
    }
    // The human-readable line lies below the bars, inside the text reserve.
    std::unique_ptr<CGBar> bar(MakeBar(BarcodeCode::Code39_12, u"AB", {40, 40, 800, 300}));
    bar->m_options = 1;
    const QImage img = DrawOn(*bar, 840, 340);
    const int reserve = bar->GetTextReserve(nullptr, 12);
    ASSERT_GT(reserve, 10);
    int darkInText = 0;
    // Counts dark pixels in the reserve at the foot of the frame. The loop over the shapes below
    // shows that each bar ends where the reserve starts, so the dark pixels here come from the
    // text and not from the bars.
    for (int y = 300 - reserve; y < 300; ++y)
        for (int x = 40; x < 800; ++x) darkInText += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(darkInText, 50);
    for (const BarShape& s : bar->DrawState().shapes) EXPECT_EQ(s.box.bottom, 300 - reserve);
}

TEST(CGBar, EmptyOrUnknownDrawsOnlyFillAndOutline) {
    // Three ways to have no symbol: a known code with empty data, code 0, and a code that matches
    // no kind. The frame must still be painted.
    for (uint64_t code : {BarcodeCode::Code39_12, uint64_t(0), uint64_t(12345)}) {
        std::unique_ptr<CGBar> bar(MakeBar(code, code == BarcodeCode::Code39_12 ? u"" : u"DATA", {10, 10, 210, 110}));
        bar->m_filled = 1;
        // The low byte of a stored colour is red, the reverse of QRgb, so 0x0000FF has to come out
        // as qRgb(255, 0, 0).
        bar->m_fillColor = 0x0000FF;  // red
        const QImage img = DrawOn(*bar, 220, 120);
        EXPECT_EQ(img.pixel(100, 60), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
        EXPECT_TRUE(bar->DrawState().shapes.empty());
    }
}

TEST(CGBar, SizeByFrameAndGrowth) {
    // Too narrow even for size 2: size 1, and the frame grows to the symbol.
    std::unique_ptr<CGBar> narrow(MakeBar(BarcodeCode::Code39_12, u"ABCDEFGH", {100, 10, 140, 60}));
    // Bit 1 of the options makes the size follow the frame. The frame is 40 wide and the eight
    // characters plus start and stop need about 42 at size 1, so the frame has to give way.
    narrow->m_options = 2;
    EXPECT_EQ(narrow->FitSizeToFrame(u"ABCDEFGH"), 1);
    DrawOn(*narrow, 400, 100);
    EXPECT_EQ(narrow->DrawState().size, 1);
    // Size 1: 10 characters of 4.17 units, 42 long, centred at 99 and laid
    // from 100 (symbols of this kind start one unit in).
    EXPECT_EQ(narrow->GetRect(), (RectRecord{100, 10, 141, 60}));
    // A second draw starts from the grown frame. The checks are bounds and not exact edges: the
    // frame may not shrink back below the symbol.
    DrawOn(*narrow, 400, 100);
    EXPECT_LE(narrow->m_x, 100);  // stays grown
    EXPECT_GE(narrow->m_x + narrow->m_width, 141);
    // A wide frame: the largest size that fits; 255 when all do.
    std::unique_ptr<CGBar> wide(MakeBar(BarcodeCode::Code39_12, u"AB", {0, 0, 1000, 100}));
    wide->m_options = 2;
    // The size is checked by its property and not by a fixed number: s still fits into 1000 units
    // and s + 1 does not, so the test holds if the measuring changes.
    const int s = wide->FitSizeToFrame(u"AB");
    EXPECT_LE(BarcodeLinear::MeasureCode39(s, u"AB"), 1000);
    EXPECT_GT(BarcodeLinear::MeasureCode39(s + 1, u"AB"), 1000);
    std::unique_ptr<CGBar> huge(MakeBar(BarcodeCode::Code39_12, u"A", {0, 0, 100000, 100}));
    EXPECT_EQ(huge->FitSizeToFrame(u"A"), 255);
    // Two-dimensional symbols grow the frame about its centre in every mode.
    std::unique_ptr<CGBar> qr(MakeBar(BarcodeCode::QrCode, u"HELLO", {100, 100, 150, 150}));
    // The 50 unit frame has its centre at 125 and grows to 84 a side, 83 to 167, around the same
    // centre. The second draw must give the same rectangle, or a bar would creep larger with each
    // repaint.
    DrawOn(*qr, 300, 300);
    EXPECT_EQ(qr->GetRect(), (RectRecord{83, 83, 167, 167}));
    DrawOn(*qr, 300, 300);
    EXPECT_EQ(qr->GetRect(), (RectRecord{83, 83, 167, 167}));
}

TEST(CGBar, EanDataIsCutAndHitsInsideTheSymbol) {
    // The thirteenth digit is the check digit, which the drawing works out again, so the stored
    // data is cut to 12 and m_dataLength follows. EAN-8 data is cut to eight characters instead.
    std::unique_ptr<CGBar> e13(MakeBar(BarcodeCode::Ean13, u"1234567890128", {0, 0, 600, 200}));
    DrawOn(*e13, 600, 200);
    EXPECT_EQ(e13->GetData(), u"123456789012");
    EXPECT_EQ(e13->m_dataLength, 12);
    std::unique_ptr<CGBar> e8(MakeBar(BarcodeCode::Ean8, u"123456789", {0, 0, 600, 200}));
    DrawOn(*e8, 600, 200);
    EXPECT_EQ(e8->GetData(), u"12345678");
    // symbolRect is filled by the draw above, so the hit test has to come after it. The second
    // probe lies exactly on the top left corner and shows that this edge belongs to the symbol.
    const BarRect r = e8->DrawState().symbolRect;
    EXPECT_EQ(e8->HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2), HIT_CONTENT);
    EXPECT_EQ(e8->HitTest(r.left, r.top), HIT_CONTENT);
}

TEST(CGBar, ColoursByLayer) {
    CGBar b;
    b.m_barColor = 0x808080;  // grey value (128 * 128) >> 7 = 128
    // Both polarities are globals that other tests read too. The checks in between use EXPECT,
    // which carries on after a failure, so the restoring lines at the end are still reached.
    const int savedO = OverlayPolarity, savedF = FluorescentPolarity;
    const struct { uint8_t layer; int overlay, fluor; uint32_t want; } cases[] = {
        {LAYER_COLOR, 0, 1, 0x808080}, {LAYER_BLACK, 0, 1, 0x808080}, {LAYER_OVERLAY, 1, 1, 0},
        {LAYER_OVERLAY, 0, 1, 0xFFFFFF}, {LAYER_FLUORESCENT, 0, 1, 0xFFFFFF}, {LAYER_FLUORESCENT, 0, 0, 0},
        {3, 0, 1, 0},
    };
    // The two polarities work in opposite directions for bars: overlay 1 gives black and 0 white,
    // while fluorescent 1 gives white and 0 black. Layer 3 falls through to black.
    for (auto c : cases) {
        b.m_layer = c.layer;
        OverlayPolarity = c.overlay;
        FluorescentPolarity = c.fluor;
        EXPECT_EQ(b.GetBarColor(nullptr), c.want) << int(c.layer);
    }
    // Pure red shows that the black layer turns a colour into grey; the grey used above would look
    // the same with or without the conversion.
    b.m_barColor = 0x0000FF;
    b.m_layer = LAYER_BLACK;
    EXPECT_EQ(b.GetBarColor(nullptr), 0x535353u);  // (255 * 42) >> 7 = 83
    OverlayPolarity = savedO;
    FluorescentPolarity = savedF;
}

TEST(CGBar, CopyFromAndFieldRefresh) {
    CGBar a;
    a.SetZipCode(u"12345");
    CGBar b;
    b.SetData(u"OLD");
    // The source has no data, so the copy must drop "OLD" and end with a null pointer instead of
    // keeping its former text.
    b.CopyFrom(a);
    EXPECT_EQ(b.m_data, nullptr);
    EXPECT_EQ(b.GetZipCode(), u"12345");
    a.SetData(u"XYZ");
    b.CopyFrom(a);
    ASSERT_NE(b.m_data, nullptr);
    // The pointers must differ: each bar owns its buffer, so changing or deleting one leaves the
    // other intact.
    EXPECT_NE(b.m_data.get(), a.m_data.get());
    EXPECT_EQ(b.GetData(), u"XYZ");

    // The field list is global, so it is emptied before and after. The new field is the sole entry
    // yet is found as 3, which shows that m_fieldIndex is matched with the field's m_index and not
    // with its position.
    ClearFieldList();
    auto* f = new CGFld;
    f->m_index = 3;
    f->SetValue(u"FIELD-3");
    GetFieldList().AddTail(f);
    b.m_fieldIndex = 3;
    b.RefreshFromField();
    EXPECT_EQ(b.GetData(), u"FIELD-3");
    EXPECT_EQ(b.m_dataLength, 7);
    b.m_fieldIndex = 8;  // no such field: unchanged
    b.RefreshFromField();
    EXPECT_EQ(b.GetData(), u"FIELD-3");
    ClearFieldList();
}

TEST(CGBar, MaskTransfers) {
    CGBar a, b;
    a.m_options = 0x21000001;
    b.m_options = 0x50000002;
    a.SetData(u"AAA");
    b.SetData(u"B");
    PropMask m;
    m.Set(PB_SHOWDIGIT);
    m.Set(PB_CODABARSTART);
    m.Set(PB_DATA);
    m.Set(PB_DATALENGTH);
    // Just the bits named by the mask change sides. Bit 0 and the 0x01000000 bit move from a to b,
    // while 0x20000000 stays in a and 0x50000002 stays in b, giving 0x20000000 and 0x51000003.
    a.SwapPropsByMask(b, m);
    EXPECT_EQ(a.m_options, 0x20000000u);
    EXPECT_EQ(b.m_options, 0x51000003u);
    EXPECT_EQ(a.GetData(), u"B");
    EXPECT_EQ(b.GetData(), u"AAA");
    CGBar c;
    // Copying obeys the same mask: c starts with options 0 and takes 0x01000001 from 0x51000003,
    // without bit 1 or the top digit.
    c.CopyPropsByMask(b, m);
    EXPECT_EQ(c.GetData(), u"AAA");
    EXPECT_EQ(c.m_options, 0x01000001u);
}

// The barcode tail of the element record, laid out by hand.
Bytes BarTail(uint64_t code, const std::u16string& data, const std::u16string& zip) {
    Bytes t;
    // The fixed part is 32 bytes: code 8, size 4, options 4, two 16-bit options, colour 4, field 4
    // and length 4. The length counts characters without the terminator.
    t.u32(uint32_t(code)).u32(uint32_t((code) >> 32)).i32(14).i32(1).u16(0xFFFF).u16(3).i32(0x00112233).i32(5).i32(int32_t(data.size()));
    t.utf16(data).u16(0).utf16(zip).u16(0);
    return t;
}

TEST(CGBar, RecordMatchesHandLayout) {
    CGBar b;
    b.m_code = BarcodeCode::Pdf417;
    b.m_size = 14;
    b.m_options = 1;
    b.m_option1 = -1;
    b.m_option2 = 3;
    b.m_barColor = 0x00112233;
    b.m_fieldIndex = 5;
    b.SetData(u"DATA");
    b.SetZipCode(u"ZIP");
    // A null buffer asks for the size. Here it is 70 bytes of base record, 32 fixed bytes, "DATA"
    // and "ZIP" with their terminators: 120 in all. One byte less makes the write return 0.
    const int total = b.WriteRecord(nullptr, 0);
    ASSERT_EQ(total, 70 + 32 + 2 * 5 + 2 * 4);
    std::vector<uint8_t> buf(total);
    EXPECT_EQ(b.WriteRecord(buf.data(), total - 1), 0);
    ASSERT_EQ(b.WriteRecord(buf.data(), total), total);
    const Bytes tail = BarTail(BarcodeCode::Pdf417, u"DATA", u"ZIP");
    EXPECT_TRUE(std::equal(tail.b.begin(), tail.b.end(), buf.begin() + 70));
    int32_t size;
    std::memcpy(&size, buf.data(), 4);
    EXPECT_EQ(size, total);
    EXPECT_EQ(buf[70], 0x20);  // least significant byte first: "PDF417  " read backwards
    EXPECT_EQ(buf[77], 'P');

    CGBar r;
    ASSERT_EQ(r.ReadRecord(buf.data(), total), total);
    EXPECT_EQ(r.GetData(), u"DATA");
    EXPECT_EQ(r.GetZipCode(), u"ZIP");
    EXPECT_EQ(r.m_option2, 3);

    // Damage: a data length at or beyond the buffer, a missing data or zip
    // terminator, a size field that disagrees.
    auto patched = [&](int off, int32_t v) {
        std::vector<uint8_t> c = buf;
        std::memcpy(c.data() + off, &v, 4);
        return c;
    };
    // The record offsets are 70 for the tail, 98 for the data length and 102 for the data. Length
    // 5 still lies inside the buffer, but the terminator is then expected at 112, where the 'Z' of
    // the zip code stands. Each four-byte patch on text replaces the last character and its
    // terminator.
    const std::vector<std::vector<uint8_t>> bad = {
        patched(98, 4096), patched(98, 100), patched(98, -1), patched(98, 5), patched(0, total + 2),
        patched(102 + 6, 0x00410041),  // data terminator overwritten
        patched(total - 4, 0x00410041),  // zip code without terminator
        std::vector<uint8_t>(buf.begin(), buf.end() - 2),  // cut before the zip terminator
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        CGBar x;
        // The old data must survive a refused record, so the reader has to check everything before
        // it changes the object.
        x.SetData(u"KEEP");
        EXPECT_EQ(x.ReadRecord(bad[i].data(), int(bad[i].size())), 0) << i;
        EXPECT_EQ(x.GetData(), u"KEEP");
    }
}

TEST(CGBar, StoredFormRoundTripsAndOldDesigns) {
    // The layout that Serialize reads or writes depends on this global version, so it is set for
    // each part of the test and put back at the end.
    const FormatVersion saved = DocFormatVersion;
    DocFormatVersion = kProgramFormatVersion;
    CGBar b;
    b.m_code = BarcodeCode::MaxiCode;
    b.SetData(u"PARCEL");
    b.SetZipCode(u"152382802840001");
    b.SetRect(10, 20, 110, 220, 0);
    brelo::Archive out;
    ASSERT_TRUE(b.Serialize(out));
    // Tail: code, size, options, option 1, option 2, colour, field, length,
    // the data without terminator, the 200-byte zip block.
    Bytes tail;
    // Fields the test left alone appear with their defaults: size 12, options 0, option 1 as
    // 0xFFFF for -1, and field -1. Unlike the record, the data has no terminator here.
    tail.u32(uint32_t(BarcodeCode::MaxiCode)).u32(uint32_t((BarcodeCode::MaxiCode) >> 32)).i32(12).i32(0).u16(0xFFFF).u16(0).i32(0).i32(-1).i32(6).utf16(u"PARCEL");
    std::u16string zip = u"152382802840001";
    zip.resize(100, 0);
    tail.utf16(zip);
    const std::vector<uint8_t>& bytes = out.Bytes();
    ASSERT_GT(bytes.size(), tail.b.size());
    EXPECT_TRUE(std::equal(tail.b.begin(), tail.b.end(), bytes.end() - tail.b.size()));
    // What precedes the tail is the base form. Its size is derived and not written as a number, so
    // the damaged streams below can be cut at the right place.
    const size_t baseSize = bytes.size() - tail.b.size();

    brelo::Archive in(bytes.data(), bytes.size());
    CGBar r;
    ASSERT_TRUE(r.Serialize(in));
    EXPECT_EQ(r.GetData(), u"PARCEL");
    EXPECT_EQ(r.GetZipCode(), u"152382802840001");
    EXPECT_EQ(r.GetRect(), b.GetRect());

    // A data length of 4096 or one beyond the stream is refused; the object
    // keeps what it had.
    for (int32_t len : {4096, 200, -2}) {
        // Keeps the base form and the 28 tail bytes before the length, then adds the damaged
        // length and 12 bytes of text. Length 200 would need 400 bytes.
        std::vector<uint8_t> bad(bytes.begin(), bytes.begin() + baseSize + 28);
        Bytes l;
        l.i32(len).utf16(u"PARCEL");
        bad.insert(bad.end(), l.b.begin(), l.b.end());
        brelo::Archive bin(bad.data(), bad.size());
        CGBar x;
        x.SetData(u"KEEP");
        EXPECT_FALSE(x.Serialize(bin)) << len;
        EXPECT_EQ(x.GetData(), u"KEEP");
    }

    // A design of 1.0.7: an old index instead of the code, no zip block.
    for (auto c : {std::pair{6, BarcodeCode::Ean128}, std::pair{5, BarcodeCode::Itf},
                   std::pair{14, BarcodeCode::MaxiCode}, std::pair{2, uint64_t(0)}, std::pair{15, uint64_t(0)}}) {
        DocFormatVersion = {1, 0, 7};
        // Base form of 1.0.7: signature, side, layer, rectangle, rotation,
        // pen, fill, transparency and flips; no laser block, no tail.
        Bytes t;
        t.i32(0x4241).u8(0).u8(1).i32(1).i32(2).i32(3).i32(4).i32(0);
        t.u16(0).u16(1).i32(0).i32(0).i32(0xFFFFFF).u8(0).u8(0).u8(0);
        // The old index takes four bytes where the code now takes eight. Indexes 2 and 15 have no
        // matching kind: the design still loads, with code 0 and its data intact.
        t.i32(c.first).i32(12).i32(0).u16(0xFFFF).u16(0).i32(0).i32(-1).i32(2).utf16(u"12");
        brelo::Archive oin(t.b.data(), t.b.size());
        CGBar o;
        ASSERT_TRUE(o.Serialize(oin)) << c.first;
        EXPECT_EQ(o.m_code, c.second) << c.first;
        EXPECT_EQ(o.GetData(), u"12");
        // Nothing may be left over or missing: a reader that expected the zip block or the wide
        // code would not end exactly here.
        EXPECT_EQ(oin.Remaining(), 0u);
    }
    DocFormatVersion = saved;
}

}  // namespace
