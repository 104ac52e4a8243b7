// The card pictures' PNG files read back (by Qt's own PNG reader) exactly as
// drawn, whatever the picture: one colour, a few (the smaller bit depths),
// many (RGB), with an alpha channel, odd widths. No GUI application: only
// pictures are drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <QFile>
#include <QTemporaryDir>

#include "vprinter/CardPicture.h"
#include "vprinter/DriverPrint.h"

using brelo::vprinter::printing::CardPicturePng;

namespace {

QImage Colours(int width, int height, int colours) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int k = (x * 7 + y * 3) % colours;
            image.setPixel(x, y, qRgb((k * 37) % 256, (k * 11) % 256, k % 256));
        }
    return image;
}

void ExpectReadBack(const QImage& picture, const char* what) {
    const QByteArray png = CardPicturePng(picture);
    ASSERT_FALSE(png.isEmpty()) << what;
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG")) << what;
    EXPECT_EQ(back.convertToFormat(picture.format()), picture) << what;
}

}  // namespace

TEST(CardPicture, ReadsBackPixelForPixel) {
    QImage card(1012, 636, QImage::Format_RGB32);
    card.fill(Qt::white);
    ExpectReadBack(card, "a blank card");
    {
        QPainter p(&card);
        p.fillRect(60, 240, 700, 240, Qt::black);
        for (int x = 60; x < 760; x += 7) p.fillRect(x, 240, 3, 240, Qt::white);
        // Smoothed edges: a few dozen shades.
        for (int k = 0; k < 40; ++k) p.fillRect(60 + k * 3, 100, 3, 30, QColor(20 + k * 5, 60 + k * 4, 200 - k * 3));
    }
    ExpectReadBack(card, "a text and a barcode");
    for (int colours : {2, 3, 4, 5, 16, 17, 256, 257, 5000})
        for (int width : {1, 5, 9, 17, 333}) ExpectReadBack(Colours(width, 7, colours), "colours");
    QImage clear(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) clear.setPixel(x, y, qRgba(x * 6, y * 8, 90, (x * y) % 256));
    ExpectReadBack(clear, "an alpha channel");
    ExpectReadBack(Colours(50, 20, 9).convertToFormat(QImage::Format_RGB888), "packed RGB");
}

// Names of card pictures: one rule for every character outside letters,
// digits, '-' and '_' (spaces too), and a stem no file of the folder has.
TEST(CardPictureNames, OneRuleAndNoOverwriteAcrossRuns) {
    using brelo::vprinter::printing::PictureNamePart;
    using brelo::vprinter::printing::UniquePictureStem;
    EXPECT_EQ(PictureNamePart("BRELO-P Virtual USB"), "BRELO-P_Virtual_USB");
    EXPECT_EQ(PictureNamePart("a/b\\c:d_e"), "a_b_c_d_e");
    EXPECT_EQ(PictureNamePart(""), "printer");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    auto touch = [&](const char* name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(UniquePictureStem(folder, "Q-job1"), "Q-job1");
    touch("Q-job10-side0.png");  // another job's
    EXPECT_EQ(UniquePictureStem(folder, "Q-job1"), "Q-job1");
    touch("Q-job1-side0.png");
    touch("Q-job1.2-side1.png");
    EXPECT_EQ(UniquePictureStem(folder, "Q-job1"), "Q-job1.3");

    // A queue job of a second program run, numbered 1 again, writes beside
    // the first run's page, which keeps its bytes.
    namespace dp = brelo::vprinter::driverprint;
    dp::Reset();
    dp::SetOutputFolder(folder);
    const dp::Panel red{'i', 2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000u)};
    const dp::Panel blue{'i', 2, 2, std::vector<std::uint32_t>(4, 0xFF0000FFu)};
    dp::StartJob("BRELO-P Virtual", 1, "Card");
    const auto monday = dp::Page("BRELO-P Virtual", 1, 1, {red});
    dp::EndJob("BRELO-P Virtual", 1);
    dp::Reset();
    dp::SetOutputFolder(folder);
    dp::StartJob("BRELO-P Virtual", 1, "Card");
    const auto tuesday = dp::Page("BRELO-P Virtual", 1, 1, {blue});
    dp::EndJob("BRELO-P Virtual", 1);
    ASSERT_EQ(monday.size(), 1u);
    ASSERT_EQ(tuesday.size(), 1u);
    EXPECT_EQ(monday[0], folder + "/BRELO-P_Virtual-job1-page1-1i.png");
    EXPECT_EQ(tuesday[0], folder + "/BRELO-P_Virtual-job1.2-page1-1i.png");
    EXPECT_EQ(QImage(QString::fromStdString(monday[0])).pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(QImage(QString::fromStdString(tuesday[0])).pixel(0, 0), 0xFF0000FFu);
    dp::SetOutputFolder({});
    dp::Reset();
}
