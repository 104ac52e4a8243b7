// Barcode objects: data preparation, natural lengths, two-dimensional
// symbols measured as zint's own command line tool reports them, and the
// call the controller gets.
#include <QProcess>
#include <QStringList>

#include "Barcode.h"
#include "LumarkTestSupport.h"

using namespace lumark;
using namespace lumark::test;

namespace {

// Checks barcode handling from the inside out: first the data, module and length rules as plain
// function calls, then matrix symbol sizes against the zint program, which has to be installed,
// and last whole objects sent through the fixture. Those last tests read back the logged
// controller calls and the resulting entity's size. Expected positions go through the server's own
// layout-to-card conversions, so they hold for whatever card scale the fixture sets up. Entity
// names carry a running number, so the order of sends within a test matters.
TEST(BarcodeRules, DataPreparation) {
    // For example "12345" is padded to twelve digits, and 5*3 + 4*1 + 3*3 + 2*1 + 1*3 = 33 needs a
    // check digit of 7 to reach 40.
    struct Case {
        const char16_t* symbology;
        const char16_t* data;
        // For Codabar the top byte selects the end letters, low half for the start and high half
        // for the stop: 0x21 gives A and B, 0x43 gives C and D. With 0 the data's own letters
        // stay.
        std::uint32_t flags;
        // Code39 data is put in upper case and loses characters it cannot encode, such as #.
        // Code128(A) maps lower-case codes down by 0x60, so 'a' (0x61) becomes 0x01.
        const char16_t* prepared;
    };
    // Check digits worked out by hand (weights 3 and 1 from the right).
    const Case cases[] = {
        {u"EAN13", u"12345", 0, u"0000000123457"},
        {u"ean13", u"400638133393", 0, u"4006381333931"},
        {u"EAN13", u"4006-3813 3393 99", 0, u"4006381333931"},  // digits only, cut to 12
        {u"EAN8", u"123", 0, u"00001236"},
        {u"Ean8", u"9638507", 0, u"96385074"},
        {u"ITF", u"123", 0, u"0123"},
        {u"itf", u"12a34", 0, u"1234"},
        {u"Codabar", u"1234", 0x21000000, u"A1234B"},
        {u"CODABAR", u"a12b", 0, u"A12B"},
        {u"Codabar", u"a12b", 0x43000000, u"C12D"},  // selected letters replace unfit ends
        {u"Code39(1:2)", u"abc-1#", 0, u"ABC-1"},
        {u"CODE39(1:3)", u"x y", 0, u"X Y"},
        {u"Code128(A)", u"a~", 0, u"\x01\x1E"},
        {u"code128(b)", u"a~", 0, u"a~"},
    };
    for (const Case& c : cases) {
        Sym sym;
        int type;
        // Fatal on failure, because sym and type hold nothing usable when the lookup fails.
        ASSERT_TRUE(LookupSymbology(c.symbology, sym, type)) << brelo::U16ToUtf8(c.symbology);
        EXPECT_EQ(PrepareBarcodeData(sym, c.data, c.flags), std::u16string(c.prepared))
            << brelo::U16ToUtf8(c.symbology) << " " << brelo::U16ToUtf8(c.data);
    }
    Sym sym;
    int type;
    EXPECT_FALSE(LookupSymbology(u"Code93", sym, type));
    ASSERT_TRUE(LookupSymbology(u"QR CODE", sym, type));
    EXPECT_EQ(type, 19);
}

TEST(BarcodeRules, ModulesAndNaturalLengths) {
    // The start and stop characters count too: 5 characters of 12 modules plus 4 gaps of one is
    // 64. At 1:3 a character takes 15, giving 79.
    EXPECT_EQ(BarcodeModules(Sym::Code39x2, u"ABC", 0), 64);
    EXPECT_EQ(BarcodeModules(Sym::Code39x3, u"ABC", 0), 79);
    EXPECT_EQ(BarcodeModules(Sym::Code128B, u"ABC", 0), 68);
    EXPECT_EQ(BarcodeModules(Sym::Itf, u"0123", 0), 36);
    EXPECT_EQ(BarcodeModules(Sym::Codabar, u"1234", 0), 39);          // 10n - 1
    // Here n is the length of the whole string, end letters included: 10 * 6 + 19 = 79.
    EXPECT_EQ(BarcodeModules(Sym::Codabar, u"A1234B", 0x21000000), 79);  // 10n + 19
    EXPECT_EQ(BarcodeModules(Sym::Codabar, u"C12D", 0), 41);          // C and D count one more each
    // Worked out by hand for size 12 (50 pixels at 300 dots per inch).
    EXPECT_DOUBLE_EQ(BarcodeNaturalLength(Sym::Code39x2, u"ABC", 12), 260);    // 5 x 52
    // The 95 modules of an EAN-13 at 3 pixels each; the ITF length below is 36 modules at 7
    // pixels.
    EXPECT_DOUBLE_EQ(BarcodeNaturalLength(Sym::Ean13, u"0000000123457", 12), 285);
    EXPECT_DOUBLE_EQ(BarcodeNaturalLength(Sym::Itf, u"0123", 12), 252);
}

// Rows and width of a symbol from `zint --dump`: one line per row, the
// width up to the last dark module of the widest row.
bool ZintDump(int symbology, const std::string& data, const QStringList& extra, int& rows, int& width) {
    QProcess p;
    p.start("zint", QStringList{"--dump", "-b", QString::number(symbology), "-d", QString::fromStdString(data)} + extra);
    // If zint cannot be started the wait fails as well, so a missing program shows up as a failed
    // assertion and not as a size of 0.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return false;
    rows = width = 0;
    for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        QString hex = line;
        hex.remove(' ');
        ++rows;
        for (int i = 0; i < hex.size(); ++i) {
            int v = hex.mid(i, 1).toInt(nullptr, 16);
            // The highest bit of a hex digit is the leftmost module. A 4 as the third digit (i =
            // 2) has its bit at b = 1, so the width reaches 4 * 2 + 1 + 1 = 10.
            for (int b = 0; b < 4; ++b)
                if (v & (8 >> b)) width = std::max(width, 4 * i + b + 1);
        }
    }
    return rows > 0;
}

TEST(BarcodeRules, MatrixSymbolsMeasureAsTheEncoderDraws) {
    struct Case {
        Sym sym;
        int zintNumber;
        const char* data;
        int option1, option2;
        // Repeats option1 and option2 as zint's own switches, so that both sides encode the same
        // symbol: an option2 of 5 for QR goes with --vers=5, and of 4 for PDF417 with --cols=4.
        QStringList extra;
    };
    const Case cases[] = {
        {Sym::QrCode, 58, "HELLO WORLD", 0, 0, {}},
        {Sym::QrCode, 58, "HELLO", 0, 5, {"--vers=5"}},
        {Sym::DataMatrix, 71, "ABC123", 0, 0, {}},
        {Sym::Pdf417, 55, "PDF417 DATA 1234567890", 0, 0, {"--secure=0"}},
        {Sym::Pdf417, 55, "PDF417", 0, 4, {"--secure=0", "--cols=4"}},
        {Sym::Pdf417, 55, "PDF417", 2, 0, {"--secure=2"}},
    };
    for (const Case& c : cases) {
        int rows = 0, width = 0, zr = 0, zw = 0;
        ASSERT_TRUE(MeasureMatrixSymbol(c.sym, brelo::Utf8ToU16(c.data), c.option1, c.option2, rows, width)) << c.data;
        ASSERT_TRUE(ZintDump(c.zintNumber, c.data, c.extra, zr, zw)) << c.data;
        EXPECT_EQ(rows, zr) << c.data;
        EXPECT_EQ(width, zw) << c.data;
    }
}

class BarcodeTest : public LumarkFixture {
protected:
    void SetUp() override {
        LumarkFixture::SetUp();
        ASSERT_EQ(Connect(), 0);
        // Drops the calls made while connecting, so the tests see only what their own objects
        // caused.
        ClearLog();
    }
    // Builds an object that is complete but for its rotation and options, which keep their
    // defaults unless a test sets them afterwards.
    Obj Barcode(const std::string& symbology, const std::string& data, int x, int y, int w, int h, int size = 12,
                std::uint32_t flags = 0) {
        Obj o(kBarcode, x, y, w, h);
        o.Text(obj::BarSymbology, obj::BarSymbologyUnits, symbology).Text(obj::BarData, obj::BarDataUnits, data);
        o.I32(obj::BarSize, size).I32(obj::BarFlags, static_cast<std::int32_t>(flags));
        return o;
    }
};

TEST_F(BarcodeTest, LinearSymbolFitsItsNaturalLengthCentred) {
    auto o = Barcode("Code39(1:2)", "ABC", 100, 100, 600, 80);
    ASSERT_EQ(Send(o), 0);
    auto c = Last("lmc1_AddBarCodeToLib");
    EXPECT_EQ(c["name"].toString(), "BARCODE0");
    EXPECT_EQ(c["type"].toInt(), 0);
    EXPECT_EQ(c["data"].toString(), "ABC");
    const double narrow = c["narrowWidth"].toDouble();
    // The natural length of 260 pixels is spread over 64 modules, although it was worked out as 5
    // x 52 with a gap after the last character too.
    EXPECT_NEAR(narrow, lm->LayoutToCardW(260) / 64, 1e-12);
    // Centred along the box, the anchor moved out by the quiet zone.
    const double boxMm = lm->LayoutToCardW(600);
    // Ten narrow modules are added back to reach the first bar. In layout pixels that leaves (600
    // - 260) / 2 = 170 free on either side.
    EXPECT_NEAR(c["x"].toDouble() + 10 * narrow, lm->LayoutToCardX(100) + (boxMm - narrow * 64) / 2, 1e-9);
    EXPECT_EQ(c["barScales"].toArray()[1].toDouble(), 2);
    EXPECT_EQ(c["attrib"].toInt(), 0);
    EXPECT_EQ(c["rows"].toInt(), 3);
    EXPECT_EQ(c["textFont"].toString(), "Courier New");

    // Keeping the box length: the symbol spans the whole box.
    auto keep = Barcode("code39(1:3)", "ABC", 100, 300, 600, 80, 12, 2);
    ASSERT_EQ(Send(keep), 0);
    c = Last("lmc1_AddBarCodeToLib");
    // Flag 2 drops the natural length, so the box is divided by the 79 modules that "ABC" takes at
    // 1:3.
    EXPECT_NEAR(c["narrowWidth"].toDouble(), boxMm / 79, 1e-12);
    EXPECT_EQ(c["barScales"].toArray()[1].toDouble(), 3);
    EXPECT_EQ(c["spaceScales"].toArray()[1].toDouble(), 3);
}

TEST_F(BarcodeTest, HumanReadableTextAndTurns) {
    auto o = Barcode("EAN13", "12345", 100, 100, 300, 120, 12, 1 | 2);
    ASSERT_EQ(Send(o), 0);
    auto c = Last("lmc1_AddBarCodeToLib");
    EXPECT_EQ(c["data"].toString(), "0000000123457");
    // Flag 1 asks for the readable text and shows up as this attribute; the object without flags
    // above expects 0.
    EXPECT_EQ(c["attrib"].toInt(), 0x1000);
    EXPECT_NEAR(c["textHeight"].toDouble(), lm->LayoutToCardH(30), 1e-12);
    EXPECT_DOUBLE_EQ(c["textSpace"].toDouble(), c["textWidth"].toDouble());
    // With text the entity is placed at the object's corner.
    auto move = Last("lmc1_MoveEnt");
    EXPECT_EQ(move["name"].toString(), "BARCODE0");
    double b[5];
    ASSERT_EQ(lm->ezd.lmc1_GetEntSize(u"BARCODE0", &b[0], &b[1], &b[2], &b[3], &b[4]), 0);
    // The values are x0, y0, x1, y1 and z. The layout's top edge is compared with y1, the larger
    // y, because card y grows upwards.
    EXPECT_NEAR(b[0], lm->LayoutToCardX(100), 1e-9);
    EXPECT_NEAR(b[3], lm->LayoutToCardY(100), 1e-9);

    // A quarter turn: turned about its centre, then placed.
    auto turned = Barcode("Code128(B)", "Hello", 100, 300, 80, 300, 12, 2);
    turned.I32(obj::Rotation, 90);
    ASSERT_EQ(Send(turned), 0);
    // The layout's clockwise quarter turn reaches the controller as 270 degrees. The entity is
    // BARCODE1, being the second one added in this test.
    EXPECT_DOUBLE_EQ(Last("lmc1_RotateEnt")["angle"].toDouble(), 270);
    ASSERT_EQ(lm->ezd.lmc1_GetEntSize(u"BARCODE1", &b[0], &b[1], &b[2], &b[3], &b[4]), 0);
    EXPECT_NEAR(b[0], lm->LayoutToCardX(100), 1e-9);
    EXPECT_NEAR(b[3], lm->LayoutToCardY(300), 1e-9);
}

TEST_F(BarcodeTest, MatrixSymbolsAndRefusals) {
    auto qr = Barcode("QR Code", "HELLO WORLD", 100, 100, 400, 400, 12);
    ASSERT_EQ(Send(qr), 0);
    auto c = Last("lmc1_AddBarCodeToLib");
    EXPECT_EQ(c["type"].toInt(), 19);
    // 21 modules of (12 + 3) / 4 + 1 = 4 pixels: 84 pixels, centred in 400.
    EXPECT_NEAR(c["narrowWidth"].toDouble(), lm->LayoutToCardW(84) / 21, 1e-12);
    auto pdf = Barcode("PDF 417", "PDF417 DATA 1234567890", 100, 300, 600, 200, 12);
    ASSERT_EQ(Send(pdf), 0);
    c = Last("lmc1_AddBarCodeToLib");
    int rows = 0, width = 0;
    // The expected row count comes from the measuring function, which the zint comparison above
    // checks with this same data.
    ASSERT_TRUE(MeasureMatrixSymbol(Sym::Pdf417, u"PDF417 DATA 1234567890", 0, 0, rows, width));
    EXPECT_EQ(c["rows"].toInt(), rows);
    EXPECT_EQ(c["columns"].toInt(), 6);

    // A Data Matrix that is not measured adds nothing.
    ClearLog();
    auto dm = Barcode("DataMatrix", "ABC", 100, 100, 100, 100);
    // This option makes the Data Matrix unmeasurable, and the send has to fail before a barcode
    // call is made.
    dm.I16(obj::BarOption1, 2);
    EXPECT_EQ(Send(dm), kBadArgument);
    EXPECT_TRUE(Calls("lmc1_AddBarCodeToLib").empty());
    // Unknown symbologies and Maxicode add nothing and answer 0.
    for (const char* name : {"Maxicode", "Code93"}) {
        auto o = Barcode(name, "123", 100, 100, 100, 100);
        // Answering 0 means that the sender cannot tell an ignored symbology from one that was
        // engraved.
        EXPECT_EQ(Send(o), 0) << name;
    }
    EXPECT_TRUE(Calls("lmc1_AddBarCodeToLib").empty());
    // Data over 511 characters, or a name with no terminator, is refused.
    auto longData = Barcode("Code128(B)", std::string(512, '1'), 100, 100, 100, 100);
    // 512 characters is one past the limit, so this tests the boundary itself.
    EXPECT_EQ(Send(longData), kBadArgument);
    auto noEnd = Barcode("Code128(B)", "1", 100, 100, 100, 100);
    // Fills every 16-bit unit of the field, leaving no zero to end the name; offsets are in bytes,
    // hence the 2 * i.
    for (std::size_t i = 0; i < obj::BarSymbologyUnits; ++i) noEnd.I16(obj::BarSymbology + 2 * i, 'C');
    EXPECT_EQ(Send(noEnd), kBadArgument);
    // Only the QR and PDF417 symbols count. Refused and ignored objects must not use up a number,
    // or later entity names would shift.
    EXPECT_EQ(lm->counters_[kCntBarcode], 2);
}

}  // namespace
