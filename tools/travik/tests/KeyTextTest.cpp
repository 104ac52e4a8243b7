// The magnetic page's key text conversions.
#include <gtest/gtest.h>

#include "KeyText.h"
#include "ModuleStrip.h"

using namespace travik;

TEST(TravikKeyText, HexTextToChars) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"41 42\t43", "ABC"},
        {"4a4B", QString(QChar(0x4A)) + QChar(0x4B)},  // lower case counts as upper case
        {"414", "A"},                                  // an unpaired last digit is dropped
        {"41 G2 43", "A"},                             // another character ends the text
        {"", ""},
        {"00ff", QString(QChar(0)) + QChar(0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(HexTextToChars(c.in), c.out);
    }
}

TEST(TravikKeyText, CharsToHexTextAndBack) {
    EXPECT_EQ(CharsToHexText("AB1"), "41 42 31");
    EXPECT_EQ(CharsToHexText(QString(QChar(0x1234))), "34");  // the low byte only
    EXPECT_EQ(CharsToHexText(""), "");
    // A printable plain key survives the switch to hexadecimal and back.
    for (const QString& key : {QString("Secret key 123!"), QString("~"), QString("0123456789abcdef")})
        EXPECT_EQ(HexTextToChars(CharsToHexText(key)), key);
    // Losing the focus in hexadecimal mode normalises the text.
    EXPECT_EQ(CharsToHexText(HexTextToChars("0a 1b2c3")), "0A 1B 2C");
}

TEST(TravikKeyText, KeyBlocks) {
    KeyBlock plain = KeyBlockOf("AB", false);
    EXPECT_EQ(plain[0], 'A');
    EXPECT_EQ(plain[1], 'B');
    EXPECT_EQ(plain[2], 0);
    KeyBlock hex = KeyBlockOf("01 02 ff", true);
    EXPECT_EQ(hex[0], 0x01);
    EXPECT_EQ(hex[1], 0x02);
    EXPECT_EQ(hex[2], 0xFF);
    EXPECT_EQ(hex[3], 0);
    // At most 16 bytes.
    KeyBlock longKey = KeyBlockOf("0123456789ABCDEFXYZ", false);
    EXPECT_EQ(longKey[15], 'F');
}

TEST(TravikModuleStrip, PicturesSideBySideCentred) {
    BreloPModuleList list{};
    const std::uint16_t modules[] = {0x10, 0x40, 0x90, 0x60, 0x70};
    list.count = 5;
    for (int i = 0; i < 5; ++i) list.modules[i] = modules[i];
    const QRect strip(10, 50, 600, 135);
    const StripLayout l = LayoutModulePictures(list, strip);
    const int width = 42 + 89 + 40 + 36;
    const int left = 10 + (600 - width) / 2;
    EXPECT_EQ(l.rects[0], QRect(left, 50, 42, 133));
    EXPECT_EQ(l.rects[1], QRect(left + 42, 50, 89, 133));
    EXPECT_TRUE(l.rects[2].isEmpty());  // the internal encoder has no picture
    EXPECT_EQ(l.types[2], 0);
    EXPECT_EQ(l.rects[3], QRect(left + 131, 50, 40, 133));
    EXPECT_EQ(l.rects[4], QRect(left + 171, 50, 36, 133));
    EXPECT_EQ(l.types[4], 7);

    // Twelve modules: only the first ten are placed.
    BreloPModuleList many{};
    many.count = 12;
    for (int i = 0; i < 12; ++i) many.modules[i] = 0x60;
    const StripLayout m = LayoutModulePictures(many, QRect(0, 0, 1000, 133));
    EXPECT_EQ(m.rects[9], QRect((1000 - 400) / 2 + 360, 0, 40, 133));

    // A strip half as high as the pictures: each is half its size, whole
    // in the strip, still side by side and centred.
    const QRect low(10, 50, 600, 66);
    const StripLayout h = LayoutModulePictures(list, low);
    const double k = 66.0 / 133;
    for (int i : {0, 1, 3, 4}) {
        EXPECT_TRUE(low.contains(h.rects[i])) << i;
        EXPECT_EQ(h.rects[i].size(), (QSizeF(l.rects[i].size()) * k).toSize()) << i;
    }
    EXPECT_EQ(h.rects[1].left(), h.rects[0].right() + 1);
    EXPECT_NEAR(h.rects[0].left() - low.left(), low.right() - h.rects[4].right(), 1);

    for (int type = 1; type <= 7; ++type) {
        const QImage pic = ModulePicture(type);
        EXPECT_EQ(pic.size(), ModulePictureSize(type));
        EXPECT_EQ(pic.depth(), 24);
    }
    EXPECT_TRUE(ModulePicture(8).isNull());
}
