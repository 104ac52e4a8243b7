// Barcode symbols: preparations and check characters against hand-worked
// tables, and every symbology drawn to an image and read back by the
// independent decoder ZXingReader.
#include "model/BarcodeSymbols.h"
#include "model/BarcodeTable.h"

#include "BarcodeDecode.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace BarcodeLinear;

std::string U8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(char(c));
    return out;
}

// Paints the shapes black on white, one design unit per pixel.
QImage Render(const std::vector<BarShape>& shapes, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const BarShape& s : shapes) {
        // Right and bottom lie outside the box: one from 60 to 64 fills pixels 60 to 63.
        const QRect r(s.box.left, s.box.top, s.box.right - s.box.left, s.box.bottom - s.box.top);
        if (s.kind == BarShape::Rect) {
            p.fillRect(r, Qt::black);
        } else {
            p.setPen(QPen(Qt::black, 1));
            // A light ellipse paints white over what is already there, so the shapes have to be
            // drawn in the order of the vector.
            p.setBrush(s.light ? Qt::white : Qt::black);
            p.drawEllipse(r);
        }
    }
    return img;
}


struct LinearCase {
    uint64_t code;
    std::u16string data;
    uint32_t options;
    const char* text;      // human-readable text left by the drawer
    const char* decoded;   // ZXingReader -1 output
};

// Calls the drawer for a code. The number passed is the wide-to-narrow ratio for Code 39 and the
// code set for Code 128 (1 is A, 2 is B, 3 is C). The drawer rewrites data to the text to be
// shown. An unlisted code draws nothing, which the caller catches by its check for empty shapes.
void DrawLinear(BarDrawState& st, BarRect& frame, uint64_t code, std::u16string& data) {
    switch (code) {
    case BarcodeCode::Code39_12: DrawCode39(st, frame, 2, data); break;
    case BarcodeCode::Code39_13: DrawCode39(st, frame, 3, data); break;
    case BarcodeCode::Code39Ext_12: DrawCode39Ext(st, frame, 2, data); break;
    case BarcodeCode::Code39Ext_13: DrawCode39Ext(st, frame, 3, data); break;
    case BarcodeCode::Ean8: DrawEan8(st, frame, data); break;
    case BarcodeCode::Ean13: DrawEan13(st, frame, data); break;
    case BarcodeCode::Itf: DrawItf(st, frame, data); break;
    case BarcodeCode::Ean128: DrawEan128(st, frame, data); break;
    case BarcodeCode::Code128A: DrawCode128(st, frame, 1, data); break;
    case BarcodeCode::Code128B: DrawCode128(st, frame, 2, data); break;
    case BarcodeCode::Code128C: DrawCode128(st, frame, 3, data); break;
    case BarcodeCode::Codabar: DrawCodabar(st, frame, data); break;
    default: break;
    }
}

TEST(BarcodeLinearDecode, EverySymbologyReadsBack) {
    // Several cases show data being completed: "123" is padded to twelve digits for EAN-13, and
    // 3*3 + 2*1 + 1*3 = 14 gives the check digit 6; the five digits of the first ITF case get a
    // leading zero. In extended Code 39 the shown text keeps "a" and "*", while the bars carry the
    // pairs "+A" and "/J".
    const LinearCase cases[] = {
        {BarcodeCode::Code39_12, u"abc-123", 0, "*ABC-123*", "Code39 \"ABC-123\""},
        {BarcodeCode::Code39_13, u"HELLO 39", 2, "*HELLO 39*", "Code39 \"HELLO 39\""},
        {BarcodeCode::Code39Ext_12, u"a", 0, "*a*", "Code39 \"+A\""},
        {BarcodeCode::Code39Ext_13, u"Ab*1", 0, "*Ab*1*", "Code39 \"A+B/J1\""},
        {BarcodeCode::Ean8, u"1234567", 0, "12345670", "EAN-8 \"12345670\""},
        {BarcodeCode::Ean13, u"123", 0, "0000000001236", "EAN-13 \"0000000001236\""},
        {BarcodeCode::Ean13, u"1234567890120", 2, "1234567890128", "EAN-13 \"1234567890128\""},
        {BarcodeCode::Itf, u"12345", 0, "012345", "ITF \"012345\""},
        {BarcodeCode::Itf, u"98765432", 2, "98765432", "ITF \"98765432\""},
        {BarcodeCode::Ean128, u"(01)12345678901231", 0, "(01)12345678901231",
         "Code128 \"0112345678901231\""},
        {BarcodeCode::Ean128, u"(10)AB12(21)x7", 0, "(10)AB12(21)x7", "Code128 \"10AB12<GS>21x7\""},
        {BarcodeCode::Code128A, u"abc12", 0, "ABC12", "Code128 \"ABC12\""},
        {BarcodeCode::Code128B, u"Hello", 0, "Hello", "Code128 \"Hello\""},
        {BarcodeCode::Code128B, u"10040017", 1, "10040017", "Code128 \"10040017\""},
        {BarcodeCode::Code128C, u"123456", 2, "123456", "Code128 \"123456\""},
        {BarcodeCode::Codabar, u"a123b", 0, "A123B", "Codabar \"123\""},
        {BarcodeCode::Codabar, u"C40156D", 0x21000000, "A40156B", "Codabar \"40156\""},
    };
    for (const LinearCase& c : cases) {
        for (int rotation : {0, 90, 180, 270}) {
            SCOPED_TRACE(U8(BarcodeCodeToName(c.code)) + " " + U8(c.data) + " rot " + std::to_string(rotation));
            BarDrawState st;
            st.size = 12;
            st.options = c.options;
            st.rotation = rotation;
            const bool horizontal = rotation == 0 || rotation == 180;
            // The long side of 700 units follows the reading direction, so every rotation has the
            // same room for the bars.
            BarRect frame = horizontal ? BarRect{60, 40, 760, 240} : BarRect{40, 60, 240, 760};
            // A fresh copy for each rotation, because the drawer rewrites it; otherwise the second
            // pass would start from "*ABC-123*" instead of "abc-123".
            std::u16string data = c.data;
            DrawLinear(st, frame, c.code, data);
            EXPECT_EQ(U8(data), c.text);
            ASSERT_FALSE(st.shapes.empty());
            // The image leaves 60 white pixels before and after the frame in reading direction and
            // 40 on the other sides, a margin the reader needs to find the symbol.
            const QImage img = Render(st.shapes, horizontal ? 820 : 280, horizontal ? 280 : 820);
            // Code 39 full ASCII is read as plain Code 39 (the raw characters);
            // the decoder does not report Codabar's start and stop letters.
            const std::string format = std::string(c.decoded).substr(0, std::string(c.decoded).find(' '));
            // The reader is limited to the expected format, the word before the first space, but
            // the comparison still covers both format and text.
            EXPECT_EQ(DecodeWithZxing(img, "-format " + format), c.decoded);
        }
    }
}

TEST(BarcodeLinear, CheckCharactersAndTexts) {
    struct Prep {
        const char* what;
        std::u16string in;
        uint32_t options;
        std::u16string out;
    };
    // What the rows fix: Codabar drops a letter between digits ("1A2") and leaves missing start
    // and stop letters out unless the options ask for them. Code 39 leaves text that already
    // starts with a star alone, ends at a later star ("A*B") and drops characters it lacks. EAN-13
    // replaces a wrong thirteenth digit: 123456789012 has the weighted sum 92, so 0 becomes 8.
    // EAN-8 weights the first digit by 3: 9638507 sums to 86 and gets 4.
    const Prep cases[] = {
        {"codabar", u"a123b", 0, u"A123B"},
        {"codabar", u"1-2", 0, u"1-2"},
        {"codabar", u"123", 0x21000000, u"A123B"},
        {"codabar", u"C12D", 0x21000000, u"A12B"},
        {"codabar", u"1A2", 0, u"12"},
        {"codabar", u"A12B", 0x55000000, u"12"},
        {"code39", u"abc", 0, u"*ABC*"},
        {"code39", u"*AB", 0, u"*AB"},
        {"code39", u"A*B", 0, u"*A*"},
        {"code39", u"\u00e4", 0, u"**"},
        {"ean13", u"123", 0, u"0000000001236"},
        {"ean13", u"1234567890120", 0, u"1234567890128"},
        {"ean13", u"400638133393", 0, u"4006381333931"},
        {"ean8", u"1234567", 0, u"12345670"},
        {"ean8", u"9638507", 0, u"96385074"},
        {"itf", u"123", 0, u"0123"},
        {"itf", u"1a2", 0, u"12"},
    };
    for (const Prep& c : cases) {
        std::u16string d = c.in;
        const std::string w = c.what;
        if (w == "codabar") PrepareCodabar(d, c.options);
        else if (w == "code39") PrepareCode39(d);
        else if (w == "ean13") PrepareEan13(d);
        else if (w == "ean8") PrepareEan8(d);
        else PrepareItf(d);
        EXPECT_EQ(U8(d), U8(c.out)) << c.what << " " << U8(c.in);
    }
    std::u16string display, encoded;
    // The accented letter drops out of both results; "a" stays as it is for display and becomes
    // "+A" in the encoded text.
    PrepareCode39Ext(u"a\u00e9B", display, encoded);
    EXPECT_EQ(U8(display), "*aB*");
    EXPECT_EQ(U8(encoded), "*+AB*");

    // Code 128 B: the check character is drawn but not shown ("Hello":
    // 104 + 40*1 + 69*2 + 76*3 + 76*4 + 79*5 = 1209, 1209 mod 103 = 76); the
    // decoder above checks it in the bars.
    BarDrawState st;
    BarRect frame{0, 0, 600, 100};
    std::u16string hello = u"Hello";
    DrawCode128(st, frame, 2, hello);
    EXPECT_EQ(U8(hello), "Hello");
    EXPECT_EQ(st.shapes.size(), 7u * 3 + 4);  // start, 5 characters, check: 3 bars each; stop 4
    // Code 128 C: an odd last digit stays in the text only; a non-digit
    // draws nothing at all.
    std::u16string odd = u"12345";
    BarDrawState c1;
    BarRect f1{0, 0, 600, 100};
    DrawCode128(c1, f1, 3, odd);
    EXPECT_EQ(U8(odd), "12345");
    EXPECT_EQ(c1.shapes.size(), 3u * 3 + 3 + 4);  // start, 12, 34, check: 3 bars each; stop 4
    BarDrawState c2;
    // A marker value: after the refused draw it must still be there, which shows that the slots
    // are not touched before the data is accepted.
    c2.slotTable[0] = {7, 9};
    BarRect f2{0, 0, 600, 100};
    std::u16string bad = u"12A4";
    DrawCode128(c2, f2, 3, bad);
    EXPECT_TRUE(c2.shapes.empty());
    EXPECT_EQ(c2.slotTable[0], (BarSlot{7, 9}));
    // Characters outside the code set have no symbol value: refused.
    for (const std::u16string& s : {std::u16string(u"ab\u00e9"), std::u16string(u"a\x01")}) {
        // A new state for each string, so the empty shapes can only come from this draw.
        BarDrawState r;
        BarRect f{0, 0, 600, 100};
        std::u16string t = s;
        DrawCode128(r, f, 2, t);
        EXPECT_TRUE(r.shapes.empty());
    }
}

TEST(BarcodeLinear, Gs1Encoding) {
    int start = 0;
    std::vector<int> v;
    // ASSERT rather than EXPECT, since start and v are compared next and mean nothing after a
    // refusal.
    ASSERT_TRUE(EncodeEan128(u"(01)12345678901231", start, v));
    EXPECT_EQ(start, 3);
    // 102 is the FNC1 that marks GS1 data; after it, set C packs two digits in each value, so 01
    // becomes 1 and the last pair 31.
    EXPECT_EQ(v, (std::vector<int>{102, 1, 12, 34, 56, 78, 90, 12, 31}));
    ASSERT_TRUE(EncodeEan128(u"(10)AB12", start, v));
    EXPECT_EQ(start, 3);
    // Starts in set C for the pair 10, switches to set A with 101 for the letters (A is 65 - 32 =
    // 33), then back to set C with 99 for the pair 12.
    EXPECT_EQ(v, (std::vector<int>{102, 10, 101, 33, 34, 99, 12}));
    ASSERT_TRUE(EncodeEan128(u"(1a)", start, v));
    EXPECT_EQ(start, 2);
    // A digit followed by a letter makes no pair, so the symbol starts in set B, where "1" is 49 -
    // 32 = 17 and "a" is 97 - 32 = 65.
    EXPECT_EQ(v, (std::vector<int>{102, 17, 65}));
    // A one-character identifier: the probe uses what there is.
    ASSERT_TRUE(EncodeEan128(u"(9)x", start, v));
    EXPECT_EQ(start, 2);
    // In turn: no identifier, an unclosed bracket, a closing bracket first, an empty identifier, a
    // second bracket left open, and a character without a symbol value. Each must fail in the
    // encoder and leave the drawer without shapes.
    for (const char16_t* refused : {u"0112345", u"(01", u")01(", u"()12", u"(01)12(", u"(01)1\u00e9"}) {
        EXPECT_FALSE(EncodeEan128(refused, start, v)) << U8(refused);
        BarDrawState st;
        BarRect f{0, 0, 600, 100};
        std::u16string d = refused;
        DrawEan128(st, f, d);
        EXPECT_TRUE(st.shapes.empty());
    }
}

TEST(BarcodeLinear, WholeUnitWidths) {
    // Size 12: W = 50. Code 39 (1:2) picks narrow 4 (52 is closer than 39 by
    // the rule), wide 8: a character of 13 * 4 = 52 units.
    BarDrawState st;
    BarRect frame{0, 0, 2000, 100};
    std::u16string d = u"A";
    DrawCode39(st, frame, 2, d);  // *A*: 3 characters
    // A character is 3 wide and 6 narrow elements and a narrow gap, 3*2 + 6 + 1 = 13 narrow units.
    // The gap after the last character is counted too, and right minus left is one less than the
    // total.
    EXPECT_EQ(st.symbolRect.right - st.symbolRect.left, 3 * 52 - 1);
    EXPECT_EQ(st.shapes[0].box.right - st.shapes[0].box.left, 4);   // '*' starts narrow
    // Only bars become shapes, not the spaces between them, so index 2 is the third bar and the
    // fifth element of the star.
    EXPECT_EQ(st.shapes[2].box.right - st.shapes[2].box.left, 8);   // n W n n W: the third bar is wide
    // Codabar A1B at size 12: x = 50 / 9 = 5.56; T(5) = 9*5 + 10*5*2 + 2*5 = 155,
    // T(6) = 186, nominal int(150 + 11.1 + 0.5) = 161: narrow 5.
    BarDrawState cb;
    BarRect f2{0, 0, 2000, 100};
    std::u16string c = u"A1B";
    DrawCodabar(cb, f2, c);
    // 155 is 6 away from the nominal 161 and 186 is 25 away, so the narrower module wins.
    EXPECT_EQ(cb.symbolRect.right - cb.symbolRect.left, 155 - 1);
}

TEST(BarcodeLinear, SlotsFollowRotationAndTextReserve) {
    // EAN-13 with the text: the first digit stands 7 modules before the
    // start guard.
    BarDrawState st;
    st.options = 1;
    st.textReserve = 20;
    BarRect frame{100, 0, 1100, 200};
    std::u16string d = u"400638133393";
    DrawEan13(st, frame, d);
    // An EAN-13 symbol has 95 modules: guards of 3, 5 and 3 and twelve digits of 7. The first
    // digit has no bars of its own, so its slot lies left of the symbol, and slot 1 begins behind
    // the 3 modules of the start guard.
    const int m = (st.symbolRect.right - st.symbolRect.left) / 95;
    EXPECT_EQ(st.slotTable[0].pos, st.symbolRect.left - 7 * m);
    EXPECT_EQ(st.slotTable[0].ext, 7 * m);
    EXPECT_EQ(st.slotTable[1].pos, st.symbolRect.left + 3 * m);
    // Guard bars run the full height, data bars stop R short of the bottom.
    EXPECT_EQ(st.shapes.front().box.bottom, 200);
    // The first two shapes are the bars of the start guard, so index 2 is the first data bar; it
    // ends at 200 - 20 = 180.
    EXPECT_EQ(st.shapes[2].box.bottom, 180);

    // EAN-8 at 180 degrees: every digit under its own 7 modules, from the right.
    BarDrawState r;
    r.rotation = 180;
    BarRect f{0, 0, 800, 200};
    std::u16string e = u"1234567";
    DrawEan8(r, f, e);
    // EAN-8 has 67 modules: guards of 3, 5 and 3 and eight digits of 7.
    const int m8 = (r.symbolRect.right - r.symbolRect.left) / 67;
    // At 180 degrees the text runs to the left, so the extent is negative and positions count from
    // the right edge. The last digit comes after 3 + 4*7 + 5 + 3*7 = 57 modules.
    EXPECT_LT(r.slotTable[0].ext, 0);
    EXPECT_EQ(r.slotTable[0].pos, r.symbolRect.right - 3 * m8 - 1);
    EXPECT_EQ(r.slotTable[7].pos, r.symbolRect.right - 57 * m8 - 1);

    // Rotation 90: the bars are horizontal and the reserve is on the left.
    BarDrawState v;
    v.rotation = 90;
    v.textReserve = 15;
    BarRect fv{0, 0, 200, 900};
    std::u16string c = u"AB";
    DrawCode39(v, fv, 2, c);
    for (const BarShape& s : v.shapes) {
        EXPECT_EQ(s.box.left, 1 + 15);
        EXPECT_EQ(s.box.right, 200);
    }
    EXPECT_LT(v.shapes[0].box.top, v.shapes[1].box.top);  // starts at the top
}

TEST(BarcodeLinear, Measures) {
    EXPECT_EQ(NominalWidth(12), 50);
    // The two stars count as characters, so "AB" makes four; the "a" below also makes four,
    // because it is encoded as "+A".
    EXPECT_EQ(MeasureCode39(12, u"AB"), 4 * 50);
    EXPECT_EQ(MeasureCode39Ext(12, u"a"), 4 * 50);
    EXPECT_EQ(MeasureEan8(12), int(67.0 * 25 / 7));
    EXPECT_EQ(MeasureEan13(12, 0), int(95 * (13.0 * 25 / 95)));
    // "12A" cannot be encoded in set C, so the fallback passed as the last argument comes back
    // unchanged.
    EXPECT_EQ(MeasureCode128(12, 3, u"12A", 333), 333);
    // Four digits of 7 modules with 4 for the start and 4 for the stop make 36; 36 * 50 / 7 =
    // 257.1 is cut to 257.
    EXPECT_EQ(MeasureItf(12, u"1234"), int(36 * 50.0 / 7));
    EXPECT_GT(MeasureEan128(12, u"(01)1"), MeasureEan128(12, u"(01)"));
}

TEST(BarcodeTable, Lookups) {
    // Names are found whatever their case. The kind is 1 for matrix and stacked symbols, 0 for
    // linear ones and -1 for an unknown, empty or null name.
    EXPECT_EQ(BarcodeKindByName(u"qr code"), 1);
    EXPECT_EQ(BarcodeKindByName(u""), -1);
    EXPECT_EQ(BarcodeKindByName(nullptr), -1);
    EXPECT_EQ(BarcodeKindByName(u"ean13"), 0);
    // 0 stands for no code, in the lookups by name, by number and by old index alike.
    EXPECT_EQ(BarcodeNameToCode(u"Nope"), 0u);
    EXPECT_EQ(BarcodeNameToCode(u"codabar"), 0x434F444041405220ULL);
    EXPECT_EQ(BarcodeKindByCode(0), -1);
    EXPECT_EQ(BarcodeKindByCode(BarcodeCode::MaxiCode), 1);
    EXPECT_EQ(BarcodeNumberToCode(7), BarcodeCode::Ean128);
    EXPECT_EQ(BarcodeNumberToCode(-1), 0u);
    EXPECT_EQ(BarcodeNumberByCode(0x20202020, 0x45414E38), 4);
    EXPECT_EQ(BarcodeNumberByCode(0, 0), -1);
    EXPECT_EQ(std::u16string(BarcodeNameByNumber(1003)), u"QR Code");
    EXPECT_EQ(BarcodeNameByNumber(12), nullptr);
    EXPECT_EQ(std::u16string(BarcodeCodeToName(BarcodeCode::Itf)), u"ITF");
    EXPECT_EQ(BarcodeCodeToName(1), nullptr);
    const struct { int index; uint64_t code; } old[] = {
        {0, BarcodeCode::Code39_12}, {2, 0}, {3, BarcodeCode::Ean8}, {5, BarcodeCode::Itf},
        {6, BarcodeCode::Ean128}, {14, BarcodeCode::MaxiCode}, {15, 0}, {-1, 0},
    };
    for (auto c : old) EXPECT_EQ(BarcodeCodeFromOldIndex(c.index), c.code) << c.index;
    // The stored byte order spells the code from the most significant byte.
    const uint64_t ean128 = BarcodeCode::Ean128;
    std::string spelled;
    // Shifting takes the most significant byte first, whatever the byte order of the machine.
    for (int i = 7; i >= 0; --i) spelled.push_back(char((ean128 >> (8 * i)) & 0xFF));
    EXPECT_EQ(spelled, "EAN1(  !");
}

struct MatrixCase {
    uint64_t code;
    std::u16string data;
    int size, option1, option2;
    const std::u16string* zip;
    const char* decoded;  // "" where the decoder cannot read the symbology
};

TEST(Barcode2DDecode, EverySymbologyReadsBack) {
    // Fifteen characters make a primary message that is accepted; the five of shortZip in the next
    // test are refused.
    const std::u16string zip = u"152382802840001";
    const MatrixCase cases[] = {
        {BarcodeCode::Pdf417, u"PDF417 card 0042", 12, -1, 0, nullptr, "PDF417 \"PDF417 card 0042\""},
        {BarcodeCode::MicroPdf417, u"MICRO 123", 12, -1, 2, nullptr, ""},
        {BarcodeCode::DataMatrix, u"DataMatrix 2026", 12, -1, 0, nullptr, "DataMatrix \"DataMatrix 2026\""},
        {BarcodeCode::QrCode, u"HELLO", 12, -1, 0, nullptr, "QRCode \"HELLO\""},
        {BarcodeCode::QrCode, u"line\\nnext", 12, 4, 3, nullptr, "QRCode \"line<LF>next\""},
        {BarcodeCode::MaxiCode, u"CARD 77", 23, -1, 0, nullptr, "MaxiCode \"CARD 77\""},
        {BarcodeCode::MaxiCode, u"ISSUED", 23, -1, 0, &zip, "MaxiCode"},
    };
    for (const MatrixCase& c : cases) {
        for (int rotation : {0, 90, 180, 270}) {
            SCOPED_TRACE(U8(BarcodeCodeToName(c.code)) + " rot " + std::to_string(rotation));
            BarDrawState st;
            st.size = c.size;
            st.rotation = rotation;
            const BarRect frame{40, 40, 560, 560};
            int w = 0, h = 0;
            Barcode2D::Draw2DSymbol(st, frame, c.code, c.option1, c.option2, c.data, c.zip, w, h);
            // A refused symbol reports a width of 0, and the checks below would then compare an
            // empty rectangle.
            ASSERT_GT(w, 0);
            // The symbol is centred in the 520-unit frame: a width of 84 gives (520 - 84) / 2 + 40
            // = 258 to 342. The same formula holds at every rotation, so w and h are the extents
            // as drawn, not those of the upright symbol.
            EXPECT_EQ(st.symbolRect, (BarRect{((520 - w) >> 1) + 40, ((520 - h) >> 1) + 40,
                                              ((520 - w) >> 1) + 40 + w, ((520 - h) >> 1) + 40 + h}));
            // Size and placement are still checked for a symbology the reader lacks; only the
            // reading back is left out.
            if (!*c.decoded) continue;
            const bool maxi = c.code == BarcodeCode::MaxiCode;
            // The MaxiCode reader wants an upright symbol: turn the drawing back.
            QImage img = Render(st.shapes, 600, 600);
            if (maxi) img = img.transformed(QTransform().rotate(-rotation));
            const std::string got = DecodeWithZxing(img, maxi ? "-ispure" : "");
            if (std::string(c.decoded) == "MaxiCode") {
                // With a primary message only the format and the opening quote are compared, not
                // the text.
                EXPECT_EQ(got.rfind("MaxiCode \"", 0), 0u) << got;
            } else {
                EXPECT_EQ(got, c.decoded);
            }
        }
    }
}

TEST(Barcode2D, SizesAndPlacement) {
    // QR Code HELLO at size 12: 21 x 21 modules of 4 units.
    BarDrawState st;
    int w = 0, h = 0;
    Barcode2D::Draw2DSymbol(st, BarRect{0, 0, 50, 50}, BarcodeCode::QrCode, -1, 0, u"HELLO", nullptr, w, h);
    EXPECT_EQ(w, 84);
    EXPECT_EQ(h, 84);
    // The symbol is larger than the frame and hangs over evenly: (50 - 84) / 2 = -17, and -17 + 84
    // = 67.
    EXPECT_EQ(st.symbolRect, (BarRect{-17, -17, 67, 67}));
    // Row 0, column 0 (a dark finder module) at the top left; at 90 degrees
    // at the top right.
    EXPECT_EQ(st.shapes.front().box, (BarRect{-17, -17, -13, -13}));
    BarDrawState r90;
    r90.rotation = 90;
    Barcode2D::Draw2DSymbol(r90, BarRect{0, 0, 84, 84}, BarcodeCode::QrCode, -1, 0, u"HELLO", nullptr, w, h);
    // The frame fits the symbol exactly, so there is no offset, and the first module lands in the
    // last 4 of the 84 units.
    EXPECT_EQ(r90.shapes.front().box, (BarRect{80, 0, 84, 4}));
    // PDF 417: columns 3 units, rows 9 units.
    BarDrawState pdf;
    Barcode2D::Draw2DSymbol(pdf, BarRect{0, 0, 10, 10}, BarcodeCode::Pdf417, -1, 0, u"ABC", nullptr, w, h);
    EXPECT_EQ(w % 3, 0);
    EXPECT_EQ(h % 9, 0);
    EXPECT_EQ(pdf.shapes.front().box.right - pdf.shapes.front().box.left, 3);
    EXPECT_EQ(pdf.shapes.front().box.bottom - pdf.shapes.front().box.top, 9);
    // Refused symbols: DataMatrix with option 1 = 2, MaxiCode mode 2 without a
    // valid primary message.
    const std::u16string shortZip = u"12345";
    const struct { uint64_t code; int o1; const std::u16string* zip; } refused[] = {
        {BarcodeCode::DataMatrix, 2, nullptr}, {BarcodeCode::MaxiCode, 2, &shortZip},
        {BarcodeCode::MaxiCode, 3, nullptr},
    };
    for (auto c : refused) {
        BarDrawState s;
        Barcode2D::Draw2DSymbol(s, BarRect{0, 0, 100, 60}, c.code, c.o1, 0, u"DATA", c.zip, w, h);
        // w still holds the size of the symbol drawn before, so this also shows that a refusal
        // sets it to 0.
        EXPECT_EQ(w, 0);
        EXPECT_TRUE(s.shapes.empty());
        // An empty rectangle at the centre of the frame, the same centring with a size of zero:
        // 100 / 2 = 50 and 60 / 2 = 30.
        EXPECT_EQ(s.symbolRect, (BarRect{50, 30, 50, 30}));
    }
}

TEST(Barcode2D, Escapes) {
    EXPECT_EQ(Barcode2D::UnescapeData(u"a\\nb"), u"a\nb");
    // The data is a, two backslashes and n. The second backslash goes with the n, which leaves one
    // backslash and a line feed; in the last case z follows, and the pair becomes a single
    // backslash.
    EXPECT_EQ(Barcode2D::UnescapeData(u"a\\\\n"), u"a\\\n");
    EXPECT_EQ(Barcode2D::UnescapeData(u"x\\ty\\\\z"), u"x\ty\\z");
}

}  // namespace
