// Picture objects: the bitmap the controller receives (kept by the stand-in)
// and the calls around it.
#include <QColor>
#include <QImage>
#include <cmath>
#include <filesystem>

#include "LumarkTestSupport.h"
#include "platform/DebugOut.h"

using namespace lumark;
using namespace lumark::test;

namespace {

class PictureTest : public LumarkFixture {
protected:
    void SetUp() override {
        LumarkFixture::SetUp();
        ASSERT_EQ(Connect(), 0);
        ASSERT_EQ(SetPen(2, 300, 100, 612), 0);
        ClearLog();
    }
    // A plain picture file of one colour.
    std::string Fixture(int w, int h, QColor colour = Qt::black) {
        QImage img(w, h, QImage::Format_RGB888);
        img.fill(colour);
        std::string path = client.path() + "/pic_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_TRUE(img.save(QString::fromStdString(path)));
        return path;
    }
    // A picture object stretched to its box.
    Obj Picture(const std::string& path, int x, int y, int w, int h) {
        Obj o(kPicture, x, y, w, h);
        o.I32(obj::PicSrcWidth, w).I32(obj::PicSrcHeight, h).U8(obj::PicScaleMode, 2);
        o.I16(obj::FrameMode, 255);
        o.Text(obj::PicPath, (kLayoutObjectSize - obj::PicPath) / 2, path);
        return o;
    }
    QImage Received(const std::string& name) {
        return QImage(QString::fromStdString(root.path() + "/markezd-bitmaps/" + name + ".bmp"));
    }
    bool TmpImgEmpty() { return std::filesystem::is_empty(client.path() + "/TmpImg"); }
};

TEST_F(PictureTest, PictureBecomesABitmapEntityAtItsBox) {
    auto o = Picture(Fixture(100, 50), 100, 100, 100, 50);
    ASSERT_EQ(Send(o), 0);
    auto add = Last("lmc1_AddFileToLib");
    EXPECT_EQ(add["name"].toString(), "FILE0");
    EXPECT_DOUBLE_EQ(add["x"].toDouble(), lm->LayoutToCardX(100));
    EXPECT_DOUBLE_EQ(add["y"].toDouble(), lm->LayoutToCardY(100));
    EXPECT_EQ(add["pen"].toInt(), 2);
    QImage bmp = Received("FILE0");
    // Resampled to 300 dots per inch of the box in millimetres.
    EXPECT_EQ(bmp.width(), static_cast<int>(100.0 * 86 / 1012 * 300 / 25.4));
    EXPECT_EQ(bmp.height(), static_cast<int>(50.0 * 54 / 636 * 300 / 25.4));
    auto p2 = Last("lmc1_SetBitmapEntParam2");
    EXPECT_EQ(p2["bmpAttrib"].toInt(), 0x8000);
    EXPECT_EQ(p2["dpi"].toInt(), 1200);
    EXPECT_TRUE(TmpImgEmpty());
    EXPECT_EQ(lm->counters_[kCntFile], 1);
}

TEST_F(PictureTest, GreyTableAndResolutions) {
    auto path = Fixture(40, 40);
    struct Case {
        int resolution, level1, level2;
        double hr, vr;
        int first, last;
    };
    const Case cases[] = {
        {1200, 100, 612, 1200, 600, 25, 156},   // step 2: trunc((100 + 2 i) * 0.256)
        {300, 100, 612, 1200, 400, 25, 156},
        {600, 500, 100, 1200, 400, 128, 128},   // second level below the first: flat
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetPen(2, c.resolution, c.level1, c.level2), 0);
        auto o = Picture(path, 100, 100, 40, 40);
        ASSERT_EQ(Send(o), 0);
        auto p3 = Last("lmc1_SetBitmapEntParam3");
        EXPECT_DOUBLE_EQ(p3["dpiX"].toDouble(), c.hr);
        EXPECT_DOUBLE_EQ(p3["dpiY"].toDouble(), c.vr);
        auto table = p3["table"].toArray();
        ASSERT_EQ(table.size(), 256);
        EXPECT_EQ(table[0].toInt(), c.first);
        EXPECT_EQ(table[255].toInt(), c.last);
        EXPECT_EQ(table[100].toInt(), c.level2 > c.level1 ? static_cast<int>(float(c.level1 + 2 * 100) * 0.256) : c.first);
    }
    // With the picture resolution flag the pen's resolution serves both axes.
    auto save = Req(RQX_SAVEENTLIB);
    save.pictureResolutionFlag = 1;
    Send(save);
    ASSERT_EQ(SetPen(2, 600, 100, 612), 0);
    ClearLog();
    auto o = Picture(path, 100, 100, 40, 40);
    ASSERT_EQ(Send(o), 0);
    EXPECT_DOUBLE_EQ(Last("lmc1_SetBitmapEntParam3")["dpiY"].toDouble(), 600);
    auto p2 = Calls("lmc1_SetBitmapEntParam2");
    ASSERT_EQ(p2.size(), 2u);  // set again after the grey table
    EXPECT_EQ(p2[0]["scanAttrib"].toInt(), 0x8010);
    EXPECT_EQ(p2[0]["dpi"].toInt(), 600);
    EXPECT_EQ(Received(Last("lmc1_AddFileToLib")["name"].toString().toStdString()).width(),
              static_cast<int>(40.0 * 86 / 1012 * 600 / 25.4));
}

TEST_F(PictureTest, TiltedZoneRule) {
    struct Case {
        int y, h;
        bool ok;
        double newY;
    };
    const Case cases[] = {{416, 196, true, 866}, {416, 197, false, 0}, {415, 10, false, 0}, {611, 1, true, 0}};
    for (const Case& c : cases) {
        lm->exempt.clear();
        ClearLog();
        auto o = Picture(Fixture(20, c.h), 100, c.y, 20, c.h);
        o.I32(obj::Tilt, 30).Placement(2);
        std::int32_t r = Send(o);
        EXPECT_EQ(r, c.ok ? 0 : kPictureFailed) << c.y << "+" << c.h;
        EXPECT_EQ(Calls("lmc1_AddFileToLib").empty(), !c.ok);
        EXPECT_EQ(lm->exempt.size(), c.ok ? 1u : 0u);
        if (c.ok && c.newY > 0) {
            EXPECT_DOUBLE_EQ(Last("lmc1_AddFileToLib")["y"].toDouble(), lm->LayoutToCardY(c.newY));
        }
        if (c.ok) {  // raised grey table: L2 x 1.25
            auto t = Last("lmc1_SetBitmapEntParam3")["table"].toArray();
            EXPECT_EQ(t[255].toInt(), static_cast<int>(float(100 + 255 * ((612 * 1.25 - 100) / 256)) * 0.256) & 0xFF);
        }
        EXPECT_TRUE(TmpImgEmpty());
    }
}

TEST_F(PictureTest, CornersAndFramesInTheReceivedPixels) {
    // Round corners without a frame: white outside the arcs.
    auto o = Picture(Fixture(100, 50), 100, 100, 100, 50);
    o.I32(obj::PicCornerPercent, 100);
    ASSERT_EQ(Send(o), 0);
    QImage img = Received("FILE0");
    ASSERT_FALSE(img.isNull());
    const int w = img.width(), h = img.height();
    for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(img.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
    EXPECT_EQ(img.pixelColor(w / 2, h / 2), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(w / 2, 0), QColor(Qt::black));  // the edge between the arcs stays

    // A frame of 3 pixels in red (colour 0x00BBGGRR).
    auto f = Picture(Fixture(100, 50), 100, 300, 100, 50);
    f.I16(obj::FrameMode, 0).I16(obj::Thickness, 3).I32(obj::FrameColour, 0x0000FF);
    ASSERT_EQ(Send(f), 0);
    img = Received("FILE1");
    EXPECT_EQ(img.pixelColor(2, h / 2), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(3, h / 2), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(w - 3, h / 2), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(w / 2, h - 1), QColor(Qt::red));

    // Round corners with a frame: the corners take the frame colour.
    auto rf = Picture(Fixture(100, 50), 100, 500, 100, 50);
    rf.I16(obj::FrameMode, 0).I16(obj::Thickness, 3).I32(obj::FrameColour, 0x00FF00).I32(obj::PicCornerPercent, 50);
    ASSERT_EQ(Send(rf), 0);
    img = Received("FILE2");
    EXPECT_EQ(img.pixelColor(4, 4), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(w / 2, h / 2), QColor(Qt::black));
}

TEST_F(PictureTest, TiltedPictureOutsideModeTwoIsForeshortened) {
    auto o = Picture(Fixture(100, 50), 100, 100, 100, 50);
    o.I32(obj::Tilt, 60).Placement(0);
    ASSERT_EQ(Send(o), 0);
    const double wmm = 100.0 * 86 / 1012 * std::cos(60 * 0.0174532925);
    auto add = Last("lmc1_AddFileToLib");
    EXPECT_NEAR(add["x"].toDouble(), -wmm / 2, 1e-12);  // centred on the card
    EXPECT_EQ(Received("FILE0").width(), static_cast<int>(wmm * 300 / 25.4));
    auto p3 = Last("lmc1_SetBitmapEntParam3");
    EXPECT_DOUBLE_EQ(p3["dpiX"].toDouble(), 300.0);
    // Mode 1 foreshortens the height instead.
    auto v = Picture(Fixture(100, 50), 100, 100, 100, 50);
    v.I32(obj::Tilt, 60).Placement(1);
    ASSERT_EQ(Send(v), 0);
    EXPECT_EQ(Received("FILE1").height(), static_cast<int>(50.0 * 54 / 636 * 0.5 * 300 / 25.4 + 1e-9));
    // Other tilted kinds are refused.
    Obj rect(kRect, 10, 10, 10, 10);
    rect.I32(obj::Tilt, 10);
    EXPECT_EQ(Send(rect), kPictureFailed);
    EXPECT_TRUE(TmpImgEmpty());
}

TEST_F(PictureTest, FailuresLeaveNoTemporaryFile) {
    // A file that is no picture.
    auto bad = Picture(client.Write("not-a-picture.png", "text"), 100, 100, 20, 20);
    EXPECT_EQ(Send(bad), kPictureFailed);
    // A controller failure after the file was written.
    Ini("MarkMs=0", "lmc1_AddFileToLib=12");
    auto o = Picture(Fixture(20, 20), 100, 100, 20, 20);
    EXPECT_EQ(Send(o), 12);
    EXPECT_TRUE(TmpImgEmpty());
    EXPECT_EQ(lm->counters_[kCntFile], 0);
    // A path longer than 511 characters, or with no terminator, is refused.
    Ini("MarkMs=0");
    auto longPath = Picture("/" + std::string(600, 'a'), 100, 100, 20, 20);
    EXPECT_EQ(Send(longPath), kBadArgument);
    Obj full(kPicture, 1, 1, 1, 1);
    for (std::size_t off = obj::PicPath; off < kLayoutObjectSize; off += 2) full.I16(off, 'a');
    EXPECT_EQ(Send(full), kBadArgument);
    EXPECT_TRUE(Calls("lmc1_AddFileToLib").size() == 1u);
    // Contrast and brightness are reported even when both are 0.
    std::vector<std::u16string> lines;
    brelo::SetDebugOutputSink([&](const std::u16string& t) { lines.push_back(t); });
    auto plain = Picture(Fixture(20, 20), 100, 100, 20, 20);
    EXPECT_EQ(Send(plain), 0);
    brelo::SetDebugOutputSink(nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"** Constrast:0  Brightness:0"), lines.end());
}

// Offsets and sizes from the client at the ends of their range crop the
// picture to nothing or scale it beyond any picture: the object is
// refused, nothing overflows and nothing huge is allocated.
TEST_F(PictureTest, ExtremeOffsetsAndSizesAreRefused) {
    const struct {
        std::int32_t offsetX, offsetY, srcWidth, rotation;
    } cases[] = {
        {-2147483647 - 1, 0, 20, 0}, {-1280068685, -1280068685, 20, 90},
        {0, -2147483647 - 1, -2147483647 - 1, 0}, {-30, 0, 20, 0},
    };
    const std::string path = Fixture(20, 20);
    for (const auto& c : cases) {
        auto o = Picture(path, 100, 100, 20, 20);
        o.I32(obj::PicOffsetX, c.offsetX).I32(obj::PicOffsetY, c.offsetY).I32(obj::PicSrcWidth, c.srcWidth);
        o.I32(obj::Rotation, c.rotation);
        EXPECT_EQ(Send(o), kPictureFailed) << c.offsetX << "," << c.offsetY << " / " << c.srcWidth;
        EXPECT_TRUE(TmpImgEmpty());
    }
    // Scale factors that would make a picture of gigabytes.
    auto huge = Picture(path, 100, 100, 20, 20);
    huge.U8(obj::PicScaleMode, 3).I32(obj::PicScaleX, 2147483647).I32(obj::PicScaleY, 2147483647);
    EXPECT_EQ(Send(huge), kPictureFailed);
    EXPECT_TRUE(TmpImgEmpty());
}

}  // namespace
