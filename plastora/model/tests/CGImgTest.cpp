// Picture object and its adjustments, on pictures written by hand as BMP
// files; results are checked pixel by pixel.
#include "model/CGImg.h"
#include "model/DocServices.h"

#include <platform/Archive.h>
#include <platform/Paths.h>
#include <testing/TempDir.h>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "Model1Bytes.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

namespace {

using Bytes = LeBytes;

using PixelFn = std::function<uint32_t(int x, int y)>;  // 0xAARRGGBB

// 24-bit BMP, bottom-up rows padded to 4 bytes.
std::string Bmp24(int w, int h, const PixelFn& px) {
    // Rounds the row up to a multiple of four, as BMP requires: 10 pixels take 30 bytes and are
    // stored in 32. The padding loop below writes the difference.
    const int stride = (w * 3 + 3) / 4 * 4;
    Bytes f;
    // The pixels start at 54, after the 14-byte file header and the 40-byte information header.
    // The stride times the height goes into the file size and the image size, so both include the
    // padding.
    f.u8('B').u8('M').i32(54 + stride * h).i32(0).i32(54);
    f.i32(40).i32(w).i32(h).u16(1).u16(24).i32(0).i32(stride * h).i32(11811).i32(11811).i32(0).i32(0);
    // A positive height means that the bottom row comes first. Running y downwards lets px treat
    // row 0 as the top, and the bytes of a pixel go out as blue, green, red.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px(x, y);
            f.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF);
        }
        for (int p = w * 3; p < stride; ++p) f.u8(0);
    }
    return std::string(f.b.begin(), f.b.end());
}

// 32-bit BMP with an alpha mask (version 4 header, bit fields).
std::string Bmp32(int w, int h, const PixelFn& px) {
    Bytes f;
    const int header = 14 + 108;
    f.u8('B').u8('M').i32(header + 4 * w * h).i32(0).i32(header);
    // Compression 3 announces bit fields, so the four masks that follow are what tells a reader
    // where the channels lie; the last one makes the top byte alpha.
    f.i32(108).i32(w).i32(h).u16(1).u16(32).i32(3).i32(4 * w * h).i32(11811).i32(11811).i32(0).i32(0);
    f.i32(0x00FF0000).i32(0x0000FF00).i32(0x000000FF).i32(int32_t(0xFF000000));
    f.i32(0x73524742);  // "sRGB"
    // Twelve zero words fill the colour end points and gamma values, which brings the header to
    // its 108 bytes. Rows need no padding, as a pixel is four bytes.
    for (int i = 0; i < 12; ++i) f.i32(0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) f.i32(int32_t(px(x, y)));
    return std::string(f.b.begin(), f.b.end());
}

// 8-bit run-length BMP of one grey colour: small files for huge pictures.
std::string BmpRle8(int w, int h) {
    Bytes pixels;
    for (int y = 0; y < h; ++y) {
        // A run is a count and a colour index, and the count has to fit in a byte. A row of 4000
        // takes 15 runs of 255 and one of 175, so 32 bytes plus the end mark.
        for (int left = w; left > 0; left -= 255) pixels.u8(std::min(left, 255)).u8(1);
        // A zero count is an escape: 0, 0 ends the row, and 0, 1 after the last row ends the
        // picture.
        pixels.u8(0).u8(0);
    }
    pixels.u8(0).u8(1);
    Bytes f;
    const int header = 54 + 8;
    f.u8('B').u8('M').i32(header + int(pixels.b.size())).i32(0).i32(header);
    f.i32(40).i32(w).i32(h).u16(1).u16(8).i32(1).i32(int(pixels.b.size())).i32(11811).i32(11811).i32(2).i32(0);
    // Two palette entries, black and grey 0x80. The runs use index 1, so the size test can look
    // for 0x80 in the loaded picture.
    f.i32(0).i32(0x00808080);
    f.b.insert(f.b.end(), pixels.b.begin(), pixels.b.end());
    return std::string(f.b.begin(), f.b.end());
}

// Lists the full paths of the picture files in the private folder, so that a test can compare the
// set before and after. A folder that can't be opened gives an empty set. The folder string ends
// with its separator, as names are appended directly.
std::set<std::string> TempFiles() {
    std::set<std::string> out;
    const std::string folder = brelo::PrivateTempFolder();
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.rfind("cbd", 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".tmp") out.insert(folder + n);
        }
        closedir(d);
    }
    return out;
}

// The bound image library, the face variable and the halftone settings belong to the process and
// not to a picture. They are reset before each test, and the library is let go again afterwards,
// so the order of the tests doesn't matter.
struct ImgTest : ::testing::Test {
    brelo::testing::ScopedBreloRoot root;
    brelo::testing::TempDir dir;
    void SetUp() override {
        UnbindImageLibrary();
        unsetenv("BRELO_LIBCV_FACE");
        BlackPanelHalftoneSettings = BlackPanelHalftone{};
    }
    void TearDown() override { UnbindImageLibrary(); }

    // The frame is set before the file is loaded. Method 2 stretches the picture to the frame,
    // which lets tests work out by hand where a pixel lands. The load is checked with EXPECT
    // because ASSERT can't be used in a function that returns a value.
    std::unique_ptr<CGImg> Load(const std::string& file, RectRecord frame, int method = 2) {
        auto img = std::make_unique<CGImg>();
        img->m_layer = LAYER_COLOR;
        img->m_penStyle = 255;
        img->m_radius = 0;
        img->SetRect(frame.left, frame.top, frame.right, frame.bottom, 0);
        img->m_zoomMethod = uint8_t(method);
        EXPECT_EQ(img->LoadImageFile(file), 1);
        return img;
    }
    // The canvas starts white, so a white pixel in the result can mean that the picture does not
    // reach that place.
    static QImage Render(CGImg& img, int w, int h) {
        QImage out(w, h, QImage::Format_ARGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        img.Draw(&p);
        return out;
    }
};

// Quarters: red top-left, green top-right, blue bottom-left, grey 100 bottom-right.
uint32_t Quarters(int x, int y, int w, int h) {
    const bool right = x >= w / 2, bottom = y >= h / 2;
    if (!right && !bottom) return 0xFFFF0000;
    if (right && !bottom) return 0xFF00FF00;
    if (!right && bottom) return 0xFF0000FF;
    return 0xFF646464;
}

// The longer side is limited to 2080 and the other follows, rounded down: 4000 * 2080 / 6000 =
// 1386.67 gives 1386. A side of exactly 2080 is left alone. For 3000 x 1 the height would become
// 0, so that picture keeps its size.
TEST_F(ImgTest, SizeLimitOnLoad) {
    const struct { int w, h, ew, eh; } cases[] = {
        {4000, 3000, 2080, 1560}, {1000, 3000, 693, 2080}, {2080, 2080, 2080, 2080},
        {3000, 1, 3000, 1}, {6000, 4000, 2080, 1386},
    };
    for (auto c : cases) {
        const std::string f = dir.Write("big.bmp", BmpRle8(c.w, c.h));
        CGImg img;
        img.SetRect(0, 0, 300, 200, 0);
        ASSERT_EQ(img.LoadImageFile(f), 1) << c.w;
        EXPECT_EQ(img.LoadedSize(), QSize(c.ew, c.eh)) << c.w << "x" << c.h;
        EXPECT_EQ(img.m_srcWidth, c.ew);
        EXPECT_EQ(qGray(img.SourcePicture().pixel(c.ew / 2, c.eh / 2)), 0x80);
    }
}

TEST_F(ImgTest, LoadFailuresAndTempFiles) {
    // The failed loads must leave the same set of temporary files as before, so a picture that
    // can't be read may not leave a copy behind.
    const std::set<std::string> before = TempFiles();
    CGImg img;
    EXPECT_EQ(img.LoadImageFile(dir.Write("empty.bmp", "")), 0);
    EXPECT_EQ(img.LoadImageFile(dir.Write("junk.bmp", "not a picture")), 0);
    EXPECT_EQ(img.LoadImageFile(dir.File("missing.bmp")), 0);
    EXPECT_EQ(TempFiles(), before);
    EXPECT_FALSE(img.HasContent());
    // An empty path counts as success but gives no content, unlike a missing file, which returns
    // 0.
    EXPECT_EQ(img.LoadImageFile(""), 1);
    EXPECT_FALSE(img.HasContent());
    EXPECT_EQ(img.LoadImageData(nullptr, 3), 0);

    const std::string f = dir.Write("q.bmp", Bmp24(8, 4, [](int x, int y) { return Quarters(x, y, 8, 4); }));
    ASSERT_EQ(img.LoadImageFile(f), 1);
    EXPECT_EQ(img.GetName(), u"q.bmp");
    // The kept length is that of the whole file: 54 header bytes and 4 rows of 24 bytes, 150 in
    // all.
    EXPECT_EQ(img.m_pictureLength, uint32_t(54 + 24 * 4));
    // The three files live in the private folder (0700).
    const std::string folder = brelo::PrivateTempFolder();
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const std::string& p : {img.GetImageFilePath(), img.GetPixelFilePath(), img.GetMaskFilePath()})
        EXPECT_EQ(p.rfind(folder + "cbd", 0), 0u) << p;
}

TEST_F(ImgTest, CopiesShareFilesAndCleanUpIsOwnOnly) {
    const std::string f = dir.Write("q.bmp", Bmp24(8, 4, [](int x, int y) { return Quarters(x, y, 8, 4); }));
    auto a = Load(f, {0, 0, 80, 40});
    auto b = std::make_unique<CGImg>();
    // Copying shares the files of the source instead of writing new ones. Both objects then count
    // as holders of the same path, and the file has to last until the second one is gone.
    b->CopyImageFrom(*a);
    b->ApplyAdjustments();
    const std::string shared = a->GetPixelFilePath();
    EXPECT_EQ(b->GetPixelFilePath(), shared);
    EXPECT_EQ(PictureTempFileHolders(shared), 2);
    // Another program's file in the same folder is never touched.
    const std::string foreign = brelo::PrivateTempFolder() + "cbdforeign.tmp";
    // The name fits the pattern of the program's own files, so a clean-up that went by name would
    // delete it. The unnamed stream closes at the end of this statement, so the file is complete
    // before the clean-up runs.
    std::ofstream(foreign) << "other";
    // The original goes first. The clean-up must then spare the shared file, and the copy must
    // still be able to draw from it.
    a.reset();
    DeleteDesignTempFiles();
    struct stat st;
    EXPECT_EQ(stat(shared.c_str(), &st), 0);  // still held by the copy
    EXPECT_EQ(stat(foreign.c_str(), &st), 0);
    const QImage shown = Render(*b, 80, 40);
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 0, 0));
    // With the last holder gone the same call does remove the file. The foreign one stays and is
    // deleted by the test itself.
    b.reset();
    DeleteDesignTempFiles();
    EXPECT_NE(stat(shared.c_str(), &st), 0);
    EXPECT_EQ(stat(foreign.c_str(), &st), 0);
    std::remove(foreign.c_str());
}

TEST_F(ImgTest, Placement) {
    const std::string f = dir.Write("p.bmp", Bmp24(100, 50, [](int, int) { return 0xFF000000u; }));
    auto img = Load(f, {0, 0, 60, 60}, 3);
    // Scales are in hundredths of a percent, so 10000 is full size. The 100 x 50 picture in a 60 x
    // 60 frame lands at (60 - 100) / 2 = -20 and (60 - 50) / 2 = 5.
    img->SetZoom(3, 10000, 10000, 1);
    img->m_arrange = 0x11;
    const RectRecord r = img->GetImageRect();
    EXPECT_EQ(r.left, -20);  // wider than the frame: the halving keeps the sign
    EXPECT_EQ(r.top, 5);
    auto rot = Load(f, {0, 0, 300, 200}, 3);
    rot->SetZoom(3, 10000, 10000, 1);
    // At 90 degrees the offsets are counted along the turned axes: the X offset of 10 becomes the
    // top, and the Y offset of 20 is measured from the right edge, 300 - 100 - 20 = 180.
    rot->m_rotation = 90;
    rot->m_arrange = 52;
    rot->m_offsetX = 10;
    rot->m_offsetY = 20;
    EXPECT_EQ(rot->GetDisplaySize(), QSize(100, 50));
    EXPECT_EQ(rot->GetImageRect().left, 180);
    EXPECT_EQ(rot->GetImageRect().top, 10);
    // OffsetImage turns a wanted position back into these offsets.
    rot->OffsetImage(180, 10);
    EXPECT_EQ(rot->m_offsetX, 10);
    EXPECT_EQ(rot->m_offsetY, 20);
    // A drag in frame coordinates moves the offsets turned back by the rotation.
    rot->RotateOffset(5, 7);
    EXPECT_EQ(rot->m_offsetX, 17);
    EXPECT_EQ(rot->m_offsetY, 15);
    // The picture is twice as wide as high and the frame is 300 x 200. Method 0 fits it inside,
    // method 1 covers the frame and overhangs it in width, and method 2 stretches each side on its
    // own.
    const struct { int method; QSize size; } fits[] = {{0, {300, 150}}, {1, {400, 200}}, {2, {300, 200}}};
    for (auto c : fits) {
        auto z = Load(f, {0, 0, 300, 200}, c.method);
        EXPECT_EQ(z->GetDisplaySize(), c.size) << c.method;
    }
}

TEST_F(ImgTest, SavesByExtension) {
    const std::string f = dir.Write("s.bmp", Bmp24(6, 4, [](int x, int y) { return Quarters(x, y, 6, 4); }));
    auto img = Load(f, {0, 0, 60, 40});
    const struct { const char* name; bool saved; const char* magic; } cases[] = {
        {"out.bmp", true, "BM"}, {"out.PNG", true, "\x89PNG"}, {"out.jpg", true, "\xFF\xD8"},
        {"out.gif", false, ""}, {"noext", false, ""},
    };
    // The extension picks the format regardless of case. For an extension that isn't supported the
    // call returns false and no file appears, which shows here as a failed read of four bytes.
    for (auto c : cases) {
        const std::string path = dir.File(c.name);
        EXPECT_EQ(img->SaveImageFile(path), c.saved) << c.name;
        std::ifstream in(path, std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(bool(in), c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(head.substr(0, std::strlen(c.magic)), c.magic) << c.name;
        }
    }
}

TEST_F(ImgTest, AdjustmentsByPixel) {
    const std::string f = dir.Write("q.bmp", Bmp24(40, 20, [](int x, int y) { return Quarters(x, y, 40, 20); }));
    // Zoom: stretched to 80 x 40, each quarter fills its quarter of the frame.
    auto img = Load(f, {0, 0, 80, 40});
    // The probes lie well inside their quarters, so blending at the seams can't change the
    // expected colours.
    QImage out = Render(*img, 80, 40);
    EXPECT_EQ(out.pixel(10, 5), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(70, 5), qRgb(0, 255, 0));
    EXPECT_EQ(out.pixel(10, 35), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(70, 35), qRgb(100, 100, 100));
    // A user scale of 50 %: the picture covers the top-left 20 x 10.
    img->SetArrangeFlags(0, 0);
    // At 5000 the 40 x 20 picture shrinks to 20 x 10 whatever the frame. The probe at (15, 2) lies
    // in its right half, and the one at (30, 20) beyond it, where the canvas shows.
    img->SetZoom(3, 5000, 5000, 1);
    EXPECT_EQ(img->GetDisplaySize(), QSize(20, 10));
    out = Render(*img, 80, 40);
    EXPECT_EQ(out.pixel(15, 2), qRgb(0, 255, 0));
    EXPECT_EQ(out.pixel(30, 20), qRgb(255, 255, 255));
    img->SetZoom(2, 0, 0, 1);

    // Brightness and contrast on the grey quarter (100).
    img->SetBrightnessContrast(50, 0, 1);
    EXPECT_EQ(qRed(img->SourcePicture().pixel(30, 15)), 150);
    // The contrast is computed from the loaded picture and not from the brightened one: starting
    // from 150 the result would be 161 and not 86. That is also why two zeros bring back 100
    // exactly.
    img->SetBrightnessContrast(0, 50, 1);
    EXPECT_EQ(qRed(img->SourcePicture().pixel(30, 15)), 86);  // (100 - 128) * 1.5 + 128
    img->SetBrightnessContrast(0, 0, 1);
    EXPECT_EQ(qRed(img->SourcePicture().pixel(30, 15)), 100);

    // Grey: red becomes (255 * 306) >> 10 = 76 on every channel.
    img->SetGrayscale(1, 1);
    EXPECT_EQ(img->SourcePicture().pixel(2, 2), qRgb(76, 76, 76));
    // Grey loses the colour for good in the pixels it writes, so getting pure red back needs the
    // loaded picture as the starting point.
    img->SetGrayscale(0, 1);
    EXPECT_EQ(img->SourcePicture().pixel(2, 2), qRgb(255, 0, 0));

    // Rotation by 90: the red top-left quarter turns to the top right.
    int rot = -1, fx = -1, fy = -1;
    // The outputs report the resulting state and not the step. The turn is clockwise: blue comes
    // from the bottom left to the top left, and the picture changes to 20 x 40. A further 270
    // makes 360, which is reported as 0.
    img->RotateBy(90, &rot, &fx, &fy, 1);
    EXPECT_EQ(rot, 90);
    EXPECT_EQ(img->SourcePicture().size(), QSize(20, 40));
    EXPECT_EQ(img->SourcePicture().pixel(18, 2), qRgb(255, 0, 0));
    EXPECT_EQ(img->SourcePicture().pixel(2, 2), qRgb(0, 0, 255));
    img->RotateBy(270, &rot, &fx, &fy, 1);
    EXPECT_EQ(rot, 0);
    EXPECT_EQ(img->SourcePicture().pixel(2, 2), qRgb(255, 0, 0));

    // Mirroring left-right: green comes to the left.
    img->FlipHorizontal(&rot, &fx, &fy, 1);
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(img->SourcePicture().pixel(2, 2), qRgb(0, 255, 0));
    img->FlipHorizontal(&rot, &fx, &fy, 1);
    EXPECT_EQ(img->SourcePicture().pixel(2, 2), qRgb(255, 0, 0));

    // Opacity 50 %: alpha 127 on the colour panel.
    img->SetOpacity(50, 1);
    EXPECT_EQ(qAlpha(img->SourcePicture().pixel(2, 2)), 127);
    img->SetOpacity(100, 1);
    EXPECT_EQ(qAlpha(img->SourcePicture().pixel(2, 2)), 255);
}

TEST_F(ImgTest, PanelConversions) {
    // Grey levels 60 and 200 side by side.
    const std::string f = dir.Write("g.bmp", Bmp24(20, 10, [](int x, int) { return x < 10 ? 0xFF3C3C3Cu : 0xFFC8C8C8u; }));
    const int savedO = OverlayPolarity, savedF = FluorescentPolarity;
    const struct { int layer, overlay, fluor; QRgb dark, light; } cases[] = {
        {LAYER_OVERLAY, 1, 1, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {LAYER_OVERLAY, 0, 1, qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {LAYER_FLUORESCENT, 0, 1, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {LAYER_FLUORESCENT, 0, 0, qRgb(255, 255, 255), qRgb(0, 0, 0)},
    };
    // Each case loads a fresh picture, because the conversion depends on the polarity in force
    // when the layer is set. Both greys end as pure black or white, and polarity 0 swaps them on
    // either panel.
    for (auto c : cases) {
        OverlayPolarity = c.overlay;
        FluorescentPolarity = c.fluor;
        auto img = Load(f, {0, 0, 20, 10});
        img->SetLayer(c.layer, 0);
        EXPECT_EQ(img->GetLayer(), c.layer);
        EXPECT_EQ(img->SourcePicture().pixel(2, 2), c.dark) << c.layer << c.overlay << c.fluor;
        EXPECT_EQ(img->SourcePicture().pixel(15, 2), c.light);
    }
    OverlayPolarity = savedO;
    FluorescentPolarity = savedF;
    // Black panel: the screen shows the halftone display copy at display size.
    auto img = Load(f, {0, 0, 40, 20});
    img->SetLayer(LAYER_BLACK, 0);
    // The copy has the size shown, 40 x 20, and not that of the 20 x 10 source. Level 60 comes out
    // black and 200 white at the probed points.
    ASSERT_EQ(img->DisplayCopy().size(), QSize(40, 20));
    EXPECT_EQ(img->DisplayCopy().pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(img->DisplayCopy().pixel(35, 5), qRgb(255, 255, 255));
    const QImage out = Render(*img, 40, 20);
    EXPECT_EQ(out.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(img->SourcePicture().pixel(2, 2), qRgb(60, 60, 60));  // the source keeps its colours
}

TEST_F(ImgTest, TransparencyMaskFollowsOrientation) {
    // Left column transparent, the rest opaque red.
    const std::string f = dir.Write("a.bmp", Bmp32(4, 2, [](int x, int) { return x == 0 ? 0x00FF0000u : 0xFFFF0000u; }));
    auto img = Load(f, {0, 0, 40, 20});
    // The mask has one byte per pixel, row by row, so 4 x 2 gives 8. Entries 0 and 1 are the first
    // two pixels of the top row.
    ASSERT_EQ(img->TransparencyMask().size(), 8u);
    EXPECT_EQ(img->TransparencyMask()[0], 0);
    EXPECT_EQ(img->TransparencyMask()[1], 255);
    EXPECT_EQ(qAlpha(img->SourcePicture().pixel(0, 1)), 0);
    EXPECT_EQ(qAlpha(img->SourcePicture().pixel(3, 1)), 255);
    // The mask has to move together with the colours, or the hole would stay at the left. Null
    // outputs are accepted when the caller doesn't need the new state.
    img->FlipHorizontal(nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(qAlpha(img->SourcePicture().pixel(3, 1)), 0);
    EXPECT_EQ(qAlpha(img->SourcePicture().pixel(0, 1)), 255);
    img->RotateBy(90, nullptr, nullptr, nullptr, 1);  // mirrored, then turned: the row at the bottom
    ASSERT_EQ(img->SourcePicture().size(), QSize(2, 4));
    EXPECT_EQ(qAlpha(img->SourcePicture().pixel(0, 3)), 0);
    EXPECT_EQ(qAlpha(img->SourcePicture().pixel(0, 0)), 255);
}

TEST_F(ImgTest, OrientationTableAndRequests) {
    const std::string f = dir.Write("p.bmp", Bmp24(4, 2, [](int, int) { return 0xFF102030u; }));
    auto img = Load(f, {0, 0, 40, 20});
    int rot, fx, fy;
    // The rotation is set directly here, so the flip starts from a turned state and must keep the
    // 90 while it adds the mirror.
    img->m_rotation = 90;
    img->FlipHorizontal(&rot, &fx, &fy, 1);
    EXPECT_EQ(rot, 90);
    EXPECT_EQ(fx, 1);
    auto v = Load(f, {0, 0, 40, 20});
    // A vertical flip is the same as a horizontal one plus a half turn, and it is kept in that
    // form: rotation 180, flip X 1 and flip Y still 0.
    v->FlipVertical(&rot, &fx, &fy, 1);
    EXPECT_EQ(rot, 180);
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(fy, 0);
    EXPECT_EQ(v->GetFlipY(), 0);
    auto t = Load(f, {0, 0, 40, 20});
    t->FlipHorizontal(nullptr, nullptr, nullptr, 1);  // state 4
    // Once the picture is mirrored a turn runs the other way: 0 - 270 is the same as 90.
    t->RotateBy(270, &rot, &fx, &fy, 1);
    EXPECT_EQ(rot, 90);
    EXPECT_EQ(fx, 1);
    // A quarter turn turns the frame about its centre.
    EXPECT_EQ(t->GetRect(), (RectRecord{10, -10, 30, 30}));

    auto r = Load(f, {0, 0, 40, 20});
    // With 0 as the last argument the turn is noted in the request mask, and RebuildImage carries
    // it out. 450 is brought down to 90. Asking for the angle the picture already has, as below,
    // leaves the mask empty.
    r->SetRotation(450, 0);
    EXPECT_TRUE(r->GetRequestMask() & IA_ROTATE);
    r->RebuildImage();
    EXPECT_EQ(r->m_rotation, 90);
    auto z = Load(f, {0, 0, 40, 20});
    z->SetRotation(0, 0);
    EXPECT_EQ(z->GetRequestMask(), 0);
}

TEST_F(ImgTest, PortraitAndAutomaticEffect) {
    // 400 x 500 picture; the face the image library reports is fixed.
    const std::string f = dir.Write("face.bmp", Bmp24(400, 500, [](int, int) { return 0xFF606060u; }));
    // Without the library: method 3 at 100 %, uncropped.
    {
        auto img = Load(f, {0, 0, 200, 250});
        img->SetFindPortrait(1, 1);
        EXPECT_EQ(img->m_zoomMethod, 3);
        EXPECT_EQ(img->m_scaleX, 10000u);
        EXPECT_EQ(img->m_arrange, 0x11);
    }
    ASSERT_EQ(BindImageLibrary(brelo::testing::BinDir() + "/libcv.so"), 1);
    // A failed bind also drops the library bound before, so it has to be bound again before the
    // portrait checks.
    EXPECT_EQ(BindImageLibrary(dir.File("nope.so")), 0);
    EXPECT_FALSE(ImageLibraryBound());
    ASSERT_EQ(BindImageLibrary(brelo::testing::BinDir() + "/libcv.so"), 1);
    setenv("BRELO_LIBCV_FACE", "100,100,200,220", 1);
    {
        auto img = Load(f, {0, 0, 200, 250});
        img->SetFindPortrait(1, 1);
        // Box (50, 28)-(250, 340), too tall by 62: (50, 48)-(250, 299).
        EXPECT_EQ(img->m_scaleX, 9960u);
        // The crop is 200 wide and 251 high, so the frame allows 200 / 200 and 250 / 251. The
        // smaller scale, 9960, is used for both directions and keeps the proportions.
        EXPECT_EQ(img->m_scaleY, 9960u);
        EXPECT_EQ(img->m_arrange, 52);
        EXPECT_EQ(img->FaceRect(), (RectRecord{100, 100, 200, 220}));
    }
    // Clamped to the last column and row.
    setenv("BRELO_LIBCV_FACE", "300,400,399,499", 1);
    {
        // The face touches the bottom right corner, so the box would run past the picture. The
        // scale must still be above 0, which means that the clamped box isn't empty.
        auto img = Load(f, {0, 0, 200, 250});
        img->SetFindPortrait(1, 1);
        EXPECT_GT(img->m_scaleX, 0u);
        EXPECT_EQ(img->m_arrange, 52);
    }
    unsetenv("BRELO_LIBCV_FACE");
    // The automatic effect (levels) stretches a low-contrast picture; with
    // it on, contrast and brightness are kept but not applied.
    const std::string flat = dir.Write("flat.bmp", Bmp24(10, 10, [](int x, int) { return x < 5 ? 0xFF505050u : 0xFF707070u; }));
    auto img = Load(flat, {0, 0, 10, 10});
    // The two levels 0x50 and 0x70 are spread to the full range, 0 and 255.
    img->SetAutoEffect(1, 1);
    EXPECT_EQ(qRed(img->SourcePicture().pixel(1, 1)), 0);
    EXPECT_EQ(qRed(img->SourcePicture().pixel(8, 1)), 255);
    img->SetBrightnessContrast(40, 0, 1);
    EXPECT_EQ(img->m_brightness, 40);
    EXPECT_EQ(qRed(img->SourcePicture().pixel(1, 1)), 0);
    // Switching the effect off brings the stored brightness into play: 0x50 + 40 = 120.
    img->SetAutoEffect(0, 1);
    EXPECT_EQ(qRed(img->SourcePicture().pixel(1, 1)), 0x50 + 40);
}

// The face is looked for once per picture; later portrait requests crop
// again with the kept face, so the crop follows a resized frame. The log
// shows the image library is asked only once.
TEST_F(ImgTest, PortraitCropReusesKeptFace) {
    const std::string f = dir.Write("face2.bmp", Bmp24(400, 500, [](int, int) { return 0xFF606060u; }));
    const std::string log = dir.File("cv.log");
    ASSERT_EQ(BindImageLibrary(brelo::testing::BinDir() + "/libcv.so"), 1);
    setenv("BRELO_LIBCV_FACE", "100,100,200,220", 1);
    // The library writes its calls to this file. The test reads it to count how often the face was
    // looked for, which the crop values alone can't tell.
    setenv("BRELO_LIBCV_LOG", log.c_str(), 1);
    auto img = Load(f, {0, 0, 200, 250});
    img->SetFindPortrait(1, 1);
    EXPECT_EQ(img->m_scaleX, 9960u);
    // Half the frame: box (50, 48)-(250, 299) again, scale min(5000, 4980).
    img->SetRect(0, 0, 100, 125, 1);
    // The frame allows 100 / 200 = 5000 and 125 / 251 = 4980, and the smaller one wins.
    EXPECT_EQ(img->m_scaleX, 4980u);
    EXPECT_EQ(img->m_scaleY, 4980u);
    EXPECT_EQ(img->m_zoomMethod, 3);
    EXPECT_EQ(img->m_arrange, 52);
    // The left edge of the crop at this scale, 50 * 0.498 = 24.9, is cut to 24, and the top, 48 *
    // 0.498 = 23.9, to 23. The half frame sizes 50 and 62 cancel out, which leaves -24 and -23.
    EXPECT_EQ(img->m_offsetX, 50 - 24 - 50);
    EXPECT_EQ(img->m_offsetY, 62 - 23 - 62);
    unsetenv("BRELO_LIBCV_LOG");
    unsetenv("BRELO_LIBCV_FACE");
    std::ifstream in(log);
    int automations = 0;
    for (std::string line; std::getline(in, line);) automations += line.rfind("CVAutomation", 0) == 0;
    EXPECT_EQ(automations, 1);
}

TEST_F(ImgTest, RecordAndStoredForm) {
    const std::string bmp = Bmp24(4, 2, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
    const std::string f = dir.Write("rec.bmp", bmp);
    auto img = Load(f, {10, 20, 50, 40});
    // Set directly, so the pixels are not turned. The record then shows the loaded size swapped,
    // while the picture file inside it stays as it was loaded.
    img->m_rotation = 90;
    img->m_contrast = -5;
    img->m_fieldIndex = 3;
    const int total = img->WriteRecord(nullptr, 0);
    const int n = 7;  // "rec.bmp"
    // 70 bytes of base record, 75 fixed bytes, the name with its terminator and the picture file
    // itself.
    ASSERT_EQ(total, 70 + 75 + 2 * n + 2 + int(bmp.size()));
    std::vector<uint8_t> buf(total);
    EXPECT_EQ(img->WriteRecord(buf.data(), total - 1), 0);
    EXPECT_EQ(std::count(buf.begin(), buf.end(), 0), total) << "a too small buffer is left untouched";
    ASSERT_EQ(img->WriteRecord(buf.data(), total), total);
    Bytes want;
    want.i32(2).i32(4)  // loaded size swapped at 90 degrees
        .i32(int32_t(img->m_scaleX)).i32(int32_t(img->m_scaleY)).u16(0xFFFB).u16(0).i32(0).i32(0).i32(0)
        .u16(0x11).i32(img->m_offsetX).i32(img->m_offsetY).u8(2).i32(0xFFFFFF).i32(0).i32(0).i32(0).i32(3)
        .i32(n).i32(int32_t(bmp.size())).i32(100).utf16(u"rec.bmp").u16(0);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 70, buf.begin() + 70 + want.b.size()), want.b);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 147 + 2 * n, buf.end()), std::vector<uint8_t>(bmp.begin(), bmp.end()));
    CGImg back;
    ASSERT_EQ(back.ReadRecord(buf.data(), total), total);
    EXPECT_EQ(back.GetName(), u"rec.bmp");
    // The size comes out as 4 x 2 although the record states 2 x 4, as it is that of the embedded
    // picture.
    EXPECT_EQ(back.LoadedSize(), QSize(4, 2));
    std::vector<uint8_t> bad = buf;
    const int32_t huge = 400;
    // Offset 133 is the name length, 63 bytes into the picture part. A name of 400 characters
    // would need 800 bytes, more than the whole record.
    std::memcpy(bad.data() + 133, &huge, 4);
    EXPECT_EQ(back.ReadRecord(bad.data(), total), 0);

    // Stored form: round trip, and damaged names and lengths refused.
    const FormatVersion saved = DocFormatVersion;
    DocFormatVersion = kProgramFormatVersion;
    // Back to 0 so that the pixel read from the restored picture can be compared at its original
    // place.
    img->m_rotation = 0;
    brelo::Archive out;
    ASSERT_TRUE(img->Serialize(out));
    const std::vector<uint8_t> bytes = out.Bytes();
    Bytes tail;
    tail.i32(int32_t(bmp.size()));
    for (char c : bmp) tail.u8(uint8_t(c));
    EXPECT_TRUE(std::equal(tail.b.begin(), tail.b.end(), bytes.end() - tail.b.size()));
    brelo::Archive in(bytes.data(), bytes.size());
    CGImg r;
    ASSERT_TRUE(r.Serialize(in));
    EXPECT_EQ(r.GetName(), u"rec.bmp");
    EXPECT_EQ(r.m_contrast, -5);
    EXPECT_EQ(r.LoadedSize(), QSize(4, 2));
    // Contrast -5 pulls the channels towards 128 by a factor of 0.95: 127 * 0.95 + 128 is 249 and
    // 128 - 128 * 0.95 is 6, both rounded.
    EXPECT_EQ(r.SourcePicture().pixel(0, 0), qRgb(249, 6, 6));  // contrast -5 applied again
    // Counts back from the picture length: 14 bytes of name, which has no terminator in this form,
    // and the four bytes of its length. The loop writes over that length.
    const size_t nameAt = bytes.size() - tail.b.size() - 2 * n - 4;
    for (int32_t badLen : {260, -1, 100000}) {
        std::vector<uint8_t> c = bytes;
        std::memcpy(c.data() + nameAt, &badLen, 4);
        brelo::Archive bin(c.data(), c.size());
        CGImg x;
        EXPECT_FALSE(x.Serialize(bin)) << badLen;
        EXPECT_FALSE(x.HasContent());
    }
    {
        std::vector<uint8_t> c = bytes;
        // Ten bytes more than the stream still holds. The load must be refused instead of taking a
        // shortened picture.
        const uint32_t tooLong = uint32_t(bmp.size() + 10);
        std::memcpy(c.data() + bytes.size() - tail.b.size(), &tooLong, 4);
        brelo::Archive bin(c.data(), c.size());
        CGImg x;
        EXPECT_FALSE(x.Serialize(bin));
    }
    DocFormatVersion = saved;
}

TEST_F(ImgTest, OldStoredForms) {
    const std::string bmp = Bmp24(2, 2, [](int, int) { return 0xFF00FF00u; });
    // Version 1.0.7: the base form (signature 'IM', sides, rectangle,
    // rotation, pen, fill, transparency, flips), 16-bit scales, no portrait
    // or effect flags, no opacity, the radius, the frameless flag.
    Bytes b;
    b.i32(0x494D).u8(0).u8(1).i32(0).i32(0).i32(100).i32(50).i32(0);
    b.u16(0).u16(1).i32(0).i32(0).i32(0xFFFFFF).u8(0).u8(0).u8(0);
    // The loaded size and then both scales in 16 bits each, where the present record has 32. 5000
    // must arrive unchanged in the wider fields.
    b.i32(2).i32(2).u16(5000).u16(5000).u16(0).u16(0).i32(0);
    b.u16(52).i32(3).i32(4).u8(3).i32(0xFFFFFF).i32(0);
    b.i32(15);  // radius
    b.i32(0).i32(-1).i32(1).utf16(u"g").i32(int32_t(bmp.size()));
    b.b.insert(b.b.end(), bmp.begin(), bmp.end());
    const FormatVersion saved = DocFormatVersion;
    DocFormatVersion = {1, 0, 7};
    brelo::Archive in(b.b.data(), b.b.size());
    CGImg img;
    ASSERT_TRUE(img.Serialize(in));
    // All bytes must be used up: a reader that looked for the newer fields would take the wrong
    // number. The opacity has no place in this form, so it has to be 100 after loading.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(img.m_scaleX, 5000u);
    EXPECT_EQ(img.m_radius, 15);
    EXPECT_EQ(img.m_opacity, 100);
    EXPECT_EQ(img.m_offsetX, 3);
    EXPECT_EQ(img.GetName(), u"g");
    DocFormatVersion = saved;
}

}  // namespace
