// Text objects on a pinned font, checked as relations to the font's own
// metrics; and the About box as a picture.
#include <QFontMetrics>
#include <QImage>
#include <cmath>
#include <filesystem>

#include "CommandServer.h"
#include "LumarkTestSupport.h"
#include "Text.h"
#include "platform/MulDiv.h"

using namespace lumark;
using namespace lumark::test;

namespace {

constexpr const char* kFace = "DejaVu Sans";

TEST(TextRules, MulDivRoundsLikeTheSystem) {
    struct Case {
        int a, b, c, r;
    };
    // Halves round away from zero: 12 * 300 / 96 = 37.5 gives 38, and -2.5 gives -3. Division by
    // zero gives -1, and so does a result too large for an int, such as 2^30 * 8.
    for (Case k : {Case{12, 300, 96, 38}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {-37, 100, 50, -74}, {7, 3, 0, -1},
                   {1 << 30, 8, 1, -1}, {25, 50, 100, 13}})
        EXPECT_EQ(brelo::MulDiv(k.a, k.b, k.c), k.r) << k.a << "*" << k.b << "/" << k.c;
}

class TextTest : public LumarkFixture {
protected:
    void SetUp() override {
        LumarkFixture::SetUp();
        ASSERT_EQ(Connect(), 0);
        // Drops the calls made by the connect, so that tests count only those of their own texts.
        ClearLog();
    }
    Obj TextObj(const std::string& text, int x, int y, int w, int h, int align = 0, int size = 12) {
        Obj o(kText, x, y, w, h);
        // The text field runs from TxtText to the end of the object, so its room in UTF-16 units
        // is the remaining bytes divided by 2.
        o.Text(obj::TxtFace, obj::TxtFaceUnits, kFace).Text(obj::TxtText, (kLayoutObjectSize - obj::TxtText) / 2, text);
        o.U8(obj::TxtAlign, static_cast<std::uint8_t>(align)).I32(obj::TxtSize, size);
        return o;
    }
    LayoutObject Copy(const Obj& o) {
        LayoutObject c;
        EXPECT_TRUE(CopyLayoutObject(o.r.object, c));
        return c;
    }
    // The sign of the height matters: a size of 12 is measured with -38, while the size -100000
    // gives the positive cell height 100000.
    QFontMetrics Metrics(int height) {
        return QFontMetrics(MakeTextFont(brelo::Utf8ToU16(kFace), height, 0, false, false, false));
    }
};

TEST_F(TextTest, OriginFollowsTheAlignment) {
    const int cx = Metrics(-38).horizontalAdvance("ab"), cy = Metrics(-38).height();
    struct Case {
        int align;
        int dx, dy;
    };
    // The low digit sets the horizontal place (1 centre, 2 right) and the high digit the vertical
    // one (1 middle, 2 bottom); 0x21 is centred at the bottom. The shift rounds down even when the
    // text is wider than its box, where a division would round toward zero.
    const Case cases[] = {{0x00, 0, 0}, {0x01, (100 - cx) >> 1, 0}, {0x02, 100 - cx, 0},
                          {0x10, 0, (60 - cy) >> 1}, {0x20, 0, 60 - cy}, {0x22, 100 - cx, 60 - cy}, {0x21, (100 - cx) >> 1, 60 - cy}};
    for (const Case& c : cases) {
        auto o = TextObj("ab", 100, 200, 100, 60, c.align);
        TextMeasure m = MeasureText(Copy(o), u"ab", 96, 1012, 636);
        EXPECT_EQ(m.fontHeight, -38);  // MulDiv(12, 300, 96)
        EXPECT_EQ(m.origin.x() - 100, c.dx) << std::hex << c.align;
        EXPECT_EQ(m.origin.y() - 200, c.dy) << std::hex << c.align;
        // The ink lies inside the text box, starting at or right of the origin.
        ASSERT_FALSE(m.inkBox.isEmpty());
        EXPECT_TRUE(m.box.contains(m.inkBox)) << std::hex << c.align;
        EXPECT_GE(m.position.x(), m.origin.x());
        EXPECT_EQ(m.inkWidth, m.inkBox.width());
    }
    // Turned by a quarter: the box stands upright.
    auto o = TextObj("abc", 100, 100, 100, 200, 0);
    o.I32(obj::Rotation, 90);
    TextMeasure m = MeasureText(Copy(o), u"abc", 96, 1012, 636);
    EXPECT_GT(m.box.height(), m.box.width());
    EXPECT_GT(m.inkBox.height(), m.inkBox.width());
}

TEST_F(TextTest, LettersFarLargerThanTheCardLeaveNoInk) {
    // A cell height of 100,000 pixels on a 1012 x 636 card: measured, not drawn.
    auto o = TextObj("ab", 0, 0, 1012, 636, 0, -100000);
    TextMeasure m = MeasureText(Copy(o), u"ab", 96, 1012, 636);
    EXPECT_EQ(m.fontHeight, 100000);
    EXPECT_EQ(m.inkWidth, 0);
    EXPECT_TRUE(m.inkBox.isEmpty());
}

TEST_F(TextTest, ShrinkToFitFindsTheLargestFittingHeight) {
    for (int width : {300, 150, 600}) {
        auto o = TextObj("Fitting", 0, 0, width, 80);
        o.I32(obj::TxtSizeMode, 4).I32(obj::TxtSize, 0);
        LayoutObject c = Copy(o);
        int h = ShrinkTextToFit(c, u"Fitting", 96);
        ASSERT_LT(h, 0);
        auto fits = [&](int height) {
            QFontMetrics fm = Metrics(height);
            return fm.horizontalAdvance("Fitting") <= width && fm.height() <= 80;
        };
        EXPECT_TRUE(fits(h)) << width << " " << h;
        // Heights are negative here, so h - 1 means letters one pixel larger: if -40 fits, -41
        // must not. Both checks together make h the largest that fits.
        EXPECT_FALSE(fits(h - 1)) << width << " " << h;
        EXPECT_EQ(MeasureText(c, u"Fitting", 96, 1012, 636).fontHeight, h);
    }
}

TEST_F(TextTest, CharacterAngleFromTheTilt) {
    struct Case {
        int tilt;
        double degrees;
    };
    // The angle is the tilt moved by 10 against its sign: 25 gives 15, 5 gives -5, -25 gives -15.
    // A tilt of 0 stays 0.
    for (Case c : {Case{25, 15}, {-25, -15}, {5, -5}, {-5, 5}, {0, 0}}) {
        auto o = TextObj("Tilt", 100, 100, 300, 80);
        o.I32(obj::Tilt, c.tilt).Placement(1);  // texts never take the tilted-picture path
        ASSERT_EQ(Send(o), 0) << c.tilt;
        // The factor is 0.01745 and not the full pi / 180. For 15 degrees the two differ by about
        // 0.00005, far more than the tolerance, so the exact constant would fail.
        EXPECT_NEAR(Last("lmc1_SetFontParam3")["charAngle"].toDouble(), c.degrees * 0.01745, 1e-12) << c.tilt;
    }
    struct Turn {
        int rotation;
        double radians;
    };
    // The controller gets the turn the other way round, as 360 minus the rotation: 90 becomes 270
    // degrees, or 4.7123889804. The constants have ten decimals, and the comparison is tight
    // enough to need just these.
    for (Turn t : {Turn{90, 4.7123889804}, {180, 3.1415926536}, {270, 1.5707963268}}) {
        auto o = TextObj("Turn", 300, 100, 200, 300);
        o.I32(obj::Rotation, t.rotation);
        ASSERT_EQ(Send(o), 0);
        EXPECT_DOUBLE_EQ(Last("lmc1_AddTextToLib")["angle"].toDouble(), t.radians);
    }
}

TEST_F(TextTest, WidthIsCorrectedInUpToFourRounds) {
    struct Case {
        const char* text;
        bool fitsAtOnce;
    };
    // One character lands within a millimetre; the stand-in draws "i" as
    // wide as an average character, so ten of them never fit.
    for (Case c : {Case{"x", true}, {"iiiiiiiiii", false}}) {
        ClearLog();
        auto o = TextObj(c.text, 100, 100, 600, 80);
        ASSERT_EQ(Send(o), 0) << c.text;
        auto adds = Calls("lmc1_AddTextToLib");
        auto fonts = Calls("lmc1_SetFontParam3");
        EXPECT_EQ(adds.size(), c.fitsAtOnce ? 1u : 4u) << c.text;
        // Every try but the last is deleted again: four adds leave three deletes and one entity.
        EXPECT_EQ(Calls("lmc1_DeleteEnt").size(), adds.size() - 1);
        // Each round narrows the character width by 0.02, so the fourth is 0.06 below the first.
        for (std::size_t i = 1; i < fonts.size(); ++i)
            EXPECT_NEAR(fonts[i]["width"].toDouble(), fonts[i - 1]["width"].toDouble() - 0.02, 1e-12);
    }
    // The number counts finished texts, not tries: five adds, but two texts.
    EXPECT_EQ(lm->counters_[kCntText], 2);
}

TEST_F(TextTest, EntityIsPlacedAtTheInkAndSpacesAreTrimmedOnlyWithInk) {
    auto o = TextObj("  ab  ", 100, 100, 300, 80);
    ASSERT_EQ(Send(o), 0);
    EXPECT_EQ(Last("lmc1_AddTextToLib")["text"].toString(), "ab");
    TextMeasure m = MeasureText(Copy(o), u"  ab  ", 96, 1012, 636);
    double b[5];
    // TEXT0 is the first text of this fixture, which fits the counter starting at 0.
    ASSERT_EQ(lm->ezd.lmc1_GetEntSize(u"TEXT0", &b[0], &b[1], &b[2], &b[3], &b[4]), 0);
    EXPECT_NEAR(b[0], lm->LayoutToCardX(m.position.x()), 1e-9);
    EXPECT_NEAR(b[3], lm->LayoutToCardY(m.position.y()), 1e-9);

    // Only spaces: no ink, the text is kept as it is, one round.
    ClearLog();
    auto blank = TextObj("   ", 100, 300, 300, 80);
    ASSERT_EQ(Send(blank), 0);
    EXPECT_EQ(Last("lmc1_AddTextToLib")["text"].toString(), "   ");
    EXPECT_EQ(Calls("lmc1_AddTextToLib").size(), 1u);

    // A long text is cut to 511 characters; one with no terminator is refused.
    auto longText = TextObj(std::string(700, 'w'), 0, 0, 1000, 80);
    ASSERT_EQ(Send(longText), 0);
    EXPECT_EQ(Last("lmc1_AddTextToLib")["text"].toString().size(), 511);
    Obj noEnd(kText, 1, 1, 10, 10);
    // Fills each unit up to the end of the object, leaving no zero to end the text.
    for (std::size_t off = obj::TxtText; off < kLayoutObjectSize; off += 2) noEnd.I16(off, 'a');
    EXPECT_EQ(Send(noEnd), kBadArgument);
    // Controller failures keep the number.
    Ini("MarkMs=0", "lmc1_AddTextToLib=21");
    auto failing = TextObj("fail", 100, 100, 300, 80);
    EXPECT_EQ(Send(failing), 21);
    // The three accepted texts count; the refused one and the failed one don't.
    EXPECT_EQ(lm->counters_[kCntText], 3);
}

TEST(LumarkAbout, AboutBoxPicture) {
    AboutDialog about(brelo::testing::BinDir() + "/Lumark");
    about.show();
    // grab renders the widget itself, so no real screen is needed.
    QImage shot = about.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 320);
    std::string dir = brelo::testing::BinDir() + "/../tests/artifacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot.save(QString::fromStdString(dir + "/lumark_about.png")));
}

}  // namespace
