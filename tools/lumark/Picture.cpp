// Picture objects: the image is loaded, turned, mirrored, scaled and cropped
// to its box, resampled to the marking resolution, lightened, given round
// corners or a frame, written as a temporary BMP and handed to the
// controller as a bitmap entity with a grey-level table from its pen.
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPolygon>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <opencv2/imgproc.hpp>

#include "Lumark.h"
#include "platform/DebugOut.h"
#include "platform/Text.h"
#include "platform/MulDiv.h"

namespace lumark {

namespace {

// Linear selects bilinear and Extended bicubic interpolation. Extended is used only by AddPicture
// when pictureResolutionFlag is set.
enum class Resample { Linear, Extended };

// The largest picture the scaling makes (64 million pixels, some 8,000 on
// a side): a client's sizes beyond it would take gigabytes.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

// Pixels of a scaled side, 0 for none or for a size beyond any picture.
int PixelsOf(double v) { return v > 0 && v < kMaxPixels ? static_cast<int>(v) : 0; }

// Replaces img only on success; on false the caller still has the picture it passed in.
bool ResampleTo(QImage& img, int w, int h, Resample mode) {
    // The product is formed in double, because w * h could overflow an int before being compared
    // with the limit.
    if (w <= 0 || h <= 0 || img.isNull() || double(w) * h > kMaxPixels) return false;
    QImage src = img.convertToFormat(QImage::Format_RGB888);
    // The matrix borrows the image's memory, so src must outlive it. The row length is passed
    // because QImage pads rows to four bytes: 101 pixels take 303 bytes but a row occupies 304.
    cv::Mat in(src.height(), src.width(), CV_8UC3, const_cast<uchar*>(src.constBits()),
               static_cast<std::size_t>(src.bytesPerLine()));
    QImage out(w, h, QImage::Format_RGB888);
    if (out.isNull()) return false;
    // dst already has the size and type that resize asks for, so OpenCV writes straight into out.
    // With any mismatch it would allocate a buffer of its own and out would stay unfilled.
    cv::Mat dst(h, w, CV_8UC3, out.bits(), static_cast<std::size_t>(out.bytesPerLine()));
    try {
        cv::resize(in, dst, cv::Size(w, h), 0, 0, mode == Resample::Linear ? cv::INTER_LINEAR : cv::INTER_CUBIC);
    } catch (const cv::Exception&) {
        return false;
    }
    img = out;
    return true;
}

// Red is in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Brightness is added, contrast stretches around the middle grey (percent).
void Light(QImage& img, int brightness, int contrast) {
    img = img.convertToFormat(QImage::Format_RGB888);
    double k = (100.0 + contrast) / 100.0;
    unsigned char lut[256];
    for (int v = 0; v < 256; ++v) {
        // For example, contrast 50 and brightness 10 take 200 to 72 * 1.5 + 128 + 10 = 246.
        // Contrast -100 makes k zero, which leaves one flat grey of 128 + brightness.
        double n = (v - 128) * k + 128 + brightness;
        lut[v] = static_cast<unsigned char>(std::clamp(static_cast<int>(std::lround(n)), 0, 255));
    }
    for (int y = 0; y < img.height(); ++y) {
        uchar* p = img.scanLine(y);
        // The same table serves all three channels, so their order does not matter. Stopping at
        // width * 3 leaves the row padding alone.
        for (int x = 0; x < img.width() * 3; ++x) p[x] = lut[p[x]];
    }
}

// The bands lie inside the image and do not enlarge it. Once c reaches half the shorter side they
// cover everything; 0 paints nothing.
void PaintBands(QImage& img, int c, QColor colour) {
    const int d = img.width(), e = img.height();
    for (int y = 0; y < e; ++y)
        for (int x = 0; x < d; ++x)
            if (x < c || y < c || x >= d - c || y >= e - c) img.setPixelColor(x, y, colour);
}

// Removes the file when the object is done with it, whatever the path.
struct TempFile {
    // Empty means there is nothing to remove. The callers set it only after a successful save, and
    // the file then lasts until they return, so it exists during the controller calls that name
    // it.
    std::string path;
    ~TempFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

}  // namespace

// Scales and crops the image to the object's box; may move x and y.
bool ScalePicture(QImage& img, const LayoutObject& o, double& x, double& y) {
    // Sizes and offsets come from the client's record: worked out in 64 bits,
    // so no value of theirs can overflow.
    const long long sw = std::llabs(o.I32(obj::PicSrcWidth)), sh = std::llabs(o.I32(obj::PicSrcHeight));
    const int w = o.I32(obj::Width), h = o.I32(obj::Height);
    // Factors are in ten-thousandths, 10000 being full size. They stay 0 for an empty source side
    // or an unknown mode, and the scaled side then becomes 1 pixel below.
    long long fx = 0, fy = 0;
    if (sw != 0 && sh != 0) {
        switch (o.U8(obj::PicScaleMode)) {
        // Mode 0 fits the width, 1 fits the height, 2 stretches to both and 3 takes the factors
        // from the record. In mode 0 a 600 x 400 source in a box 300 wide gives 5000, so 300 x
        // 200; a height beyond the box is cropped later.
        case 0: fx = fy = static_cast<long long>(w) * 10000 / sw; break;
        case 1: fx = fy = static_cast<long long>(h) * 10000 / sh; break;
        case 2:
            fx = static_cast<long long>(w) * 10000 / sw;
            fy = static_cast<long long>(h) * 10000 / sh;
            break;
        case 3:
            fx = o.I32(obj::PicScaleX);
            fy = o.I32(obj::PicScaleY);
            break;
        default: break;
        }
    }
    // The lower bound keeps a zero or negative product from giving an empty side, the upper one
    // keeps the cast to int in range. ResampleTo still refuses sizes above the pixel limit.
    const int f = static_cast<int>(std::clamp<long long>(sw * fx / 10000, 1, INT_MAX));
    const int g = static_cast<int>(std::clamp<long long>(sh * fy / 10000, 1, INT_MAX));
    long long ox = o.I32(obj::PicOffsetX), oy = o.I32(obj::PicOffsetY);
    // After a quarter turn the picture's sides have changed places, so its offsets do too; 0 and
    // 180 leave them as they are.
    if (o.I32(obj::Rotation) % 180 != 0) std::swap(ox, oy);
    const std::uint16_t align = o.U16(obj::PicAlign);
    long long x0 = 0, x1 = f, y0 = 0, y1 = g;
    // A negative offset cuts into the picture, a positive one moves the box instead. With f = 400,
    // ox = -50 and w = 400 the crop runs from 50 to 350, or to 400 when the low alignment digit is
    // 2.
    if (ox < 0) {
        x0 = -ox;
        if ((align & 0x0F) != 2) x1 = f + ox;
    } else {
        x += ox;
    }
    if (oy < 0) {
        y0 = -oy;
        if ((align & 0xF0) != 0x20) y1 = g + oy;
    } else {
        y += oy;
    }
    // Limits the crop to the size of the box, counted from where it starts.
    x1 = std::min(x1, x0 + w);
    y1 = std::min(y1, y0 + h);
    // A crop outside the scaled picture leaves nothing.
    if (x0 >= f || y0 >= g || x1 <= x0 || y1 <= y0) return false;
    // The whole picture is scaled before it is cropped, since the crop limits are in scaled
    // pixels. Working on a copy leaves img untouched if scaling fails.
    QImage copy = img;
    if (!ResampleTo(copy, f, g, Resample::Linear)) return false;
    QRect box(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    box = box.intersected(copy.rect());
    if (box.isEmpty()) return false;
    img = copy.copy(box);
    return !img.isNull();
}

bool RoundPictureCorners(QImage& img, int percent, bool framed, int c, std::uint32_t frameColour) {
    img = img.convertToFormat(QImage::Format_RGB888);
    const int d = img.width(), e = img.height();
    int inset = framed ? c : 0;
    // The radius is a percentage of half the shorter side, less room for the frame. For 300 x 200
    // with c = 4 the halves are 144 and 94, so 50 percent gives 47. A negative percentage, or a
    // frame wider than a third of a side, makes it negative and is refused.
    int r = framed ? brelo::MulDiv(std::min((d - 3 * c) >> 1, (e - 3 * c) >> 1), percent, 100)
                   : brelo::MulDiv(std::min(d >> 1, e >> 1), percent, 100);
    if (r < 0) return false;
    QColor corner = framed ? FromColorRef(frameColour) : QColor(Qt::white);
    QPolygon poly;
    // With y pointing down, 180 to 269 degrees trace the top left quarter circle, from the left
    // edge up to the top edge. The clamp holds the truncated points inside the corner square.
    for (int a = 180; a <= 269; ++a) {
        double rad = a * M_PI / 180.0;
        int px = std::clamp(static_cast<int>(inset + r + r * std::cos(rad)), inset, inset + r);
        int py = std::clamp(static_cast<int>(inset + r + r * std::sin(rad)), inset, inset + r);
        poly << QPoint(px, py);
    }
    // Closing the outline through the corner point makes the polygon cover the area outside the
    // arc, which is the part to be painted over.
    poly << QPoint(inset + r, inset) << QPoint(inset, inset) << poly.first();
    QImage mask(d, e, QImage::Format_Grayscale8);
    if (mask.isNull()) return false;
    mask.fill(0);
    {
        QPainter p(&mask);
        // Without smoothing the mask holds only 0 and 255, so the test against 128 is a plain yes
        // or no.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawPolygon(poly);
    }
    // Only the top left quarter is scanned; each hit is mirrored to the other three corners.
    for (int j = 0; j < e / 2; ++j)
        for (int k = 0; k < d / 2; ++k)
            if (mask.constScanLine(j)[k] > 128) {
                img.setPixelColor(k, j, corner);
                img.setPixelColor(d - 1 - k, j, corner);
                img.setPixelColor(k, e - 1 - j, corner);
                img.setPixelColor(d - 1 - k, e - 1 - j, corner);
            }
    // The corners were filled with the frame's colour, so together with the bands the outer edge
    // stays square and only the opening is rounded.
    if (framed) PaintBands(img, c, FromColorRef(frameColour));
    return true;
}

// The width c is in pixels of the image as passed. AddPicture calls this after resampling, so 4
// pixels at 300 dpi mark about 0.34 mm, and less at a higher resolution.
void DrawPictureFrame(QImage& img, int c, std::uint32_t colour) {
    img = img.convertToFormat(QImage::Format_RGB888);
    PaintBands(img, c, FromColorRef(colour));
}

namespace {

void GreyTable(const PenEntry& p, bool raise, unsigned char table[256]) {
    // Entries rise evenly from level1 to one step short of level2. Levels 200 and 712 give a step
    // of 2, so the first entry is 200 * 0.256 = 51 and the last 710 * 0.256 = 181, both truncated.
    // If level2 is not above level1, every entry is the same.
    double l1 = p.level1, l2 = raise ? p.level2 * 1.25 : p.level2;
    double step = (l2 - l1) > 0 ? (l2 - l1) / 256 : 0;
    for (int i = 0; i < 256; ++i) {
        float v = static_cast<float>(l1 + i * step);
        table[i] = static_cast<unsigned char>(static_cast<long long>(v * 0.256) & 0xFF);
    }
}

// Takes the image by value, so the resolution set here does not reach the caller's picture. BMP
// stores dots per metre: 600 dpi becomes 23622.
bool SaveBmp(QImage img, const std::string& path, int dpi) {
    img = img.convertToFormat(QImage::Format_RGB888);
    int dpm = dpi > 0 ? static_cast<int>(std::lround(dpi / 0.0254)) : 0;
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img.save(QString::fromStdString(path), "BMP");
}

// Steps shared by both paths: load, turn, mirror, scale and crop.
bool PreparePicture(const LayoutObject& o, QImage& img, double& x, double& y, int& wImg, int& hImg) {
    QImageReader reader(QString::fromStdString(brelo::U16ToUtf8(o.path)));
    // Orientation data in the file is ignored, so only the record's Rotation turns the picture.
    reader.setAutoTransform(false);
    img = reader.read();
    if (img.isNull()) return false;
    img = img.convertToFormat(QImage::Format_RGB888);
    // Turning comes before scaling, so the record's widths and heights apply to the sides as they
    // lie after the turn. Zero and negative angles do not turn it.
    int rot = o.I32(obj::Rotation);
    if (rot > 0) {
        img = img.transformed(QTransform().rotate(rot));
        if (img.isNull()) return false;
    }
    // The sign of a source size asks for mirroring, negative width for left to right and negative
    // height for top to bottom. ScalePicture uses the absolute values.
    bool mirror = o.I32(obj::PicSrcWidth) < 0, flip = o.I32(obj::PicSrcHeight) < 0;
    if (mirror || flip) img = img.mirrored(mirror, flip);
    if (!ScalePicture(img, o, x, y)) return false;
    // The size after cropping, in layout pixels. Callers derive the millimetres on the card from
    // it, so later resampling changes the detail but not the marked size.
    wImg = o.I32(obj::Width) == 1 ? 1 : img.width();
    hImg = o.I32(obj::Height) == 1 ? 1 : img.height();
    return true;
}

}  // namespace

std::int32_t CLumark::AddPicture(const LayoutObject& o, bool penGiven, std::int32_t givenPen) {
    // Pen 2 is the default. The number indexes pens directly, so a given pen must be within 0 to
    // 255.
    const int pen = penGiven ? givenPen : 2;
    const PenEntry& pe = pens[static_cast<std::size_t>(pen)];
    std::u16string name = EntityName(kCntFile);
    double x = o.I32(obj::Left), y = o.I32(obj::Top);
    QImage img;
    int wImg = 0, hImg = 0;
    if (!PreparePicture(o, img, x, y, wImg, hImg)) return kPictureFailed;
    const int tilt = o.I32(obj::Tilt);
    bool raise = false;
    // Only placement mode 2 with a tilt takes this path. The whole picture must lie in rows 416 to
    // 611, because the mapping below is defined for that strip.
    if (placementMode == 2 && tilt != 0) {
        if (!(416 <= y && y <= 611 && y + hImg - 1 <= 611)) {
            brelo::DebugOutput(brelo::Format(u"===== X2 + Angle(%d) :: object Y(%d) is not in valid zone.", tilt,
                                             static_cast<int>(y)));
            return kPictureFailed;
        }
        // The picture is flipped top to bottom here, and its old bottom row becomes the reference
        // for the new y below.
        img = img.mirrored(false, true);
        if (img.isNull()) {
            brelo::DebugOutput(brelo::Format(u"===== X2 + Angle(%d) :: Failed to Flip().", tilt));
            return kPictureFailed;
        }
        if (exempt.size() >= 1023) return kPictureFailed;
        exempt.push_back(name.substr(0, 31));
        // Maps the 195 rows of the strip onto 185, running the other way. With y = 450 and hImg =
        // 100 the bottom row is 549, and 1051 - 133 / 195 * 185 rounds to 925.
        y = std::floor(1051 - (y + hImg - 1 - 416) / 195.0 * 185 + 0.5);
        raise = true;
    }
    // Must follow the tilt block, which may have replaced y.
    const double left = LayoutToCardX(x), top = LayoutToCardY(y);
    const double wmm = LayoutToCardW(wImg), hmm = LayoutToCardH(hImg);
    const bool flag = pictureResolutionFlag != 0;
    // Millimetres become pixels at the pen's resolution, or at a fixed 300 dpi without the flag:
    // 43 mm at 300 dpi is 507, truncated. A side that comes to 0 pixels makes ResampleTo fail.
    bool ok = flag ? ResampleTo(img, PixelsOf(wmm * pe.resolution / 25.4), PixelsOf(hmm * pe.resolution / 25.4),
                                Resample::Extended)
                   : ResampleTo(img, PixelsOf(wmm * 300 / 25.4), PixelsOf(hmm * 300 / 25.4), Resample::Linear);
    if (!ok) return kPictureFailed;
    const int contrast = o.I16(obj::PicContrast), brightness = o.I16(obj::PicBrightness);
    // Runs before corners and frame are drawn, so their colours are not altered by brightness or
    // contrast.
    if (brightness != 0 || contrast != 0) Light(img, brightness, contrast);
    brelo::DebugOutput(brelo::Format(u"** Constrast:%d  Brightness:%d", contrast, brightness));
    const int percent = o.I32(obj::PicCornerPercent);
    const int frameWidth = o.U16(obj::Thickness);
    // Mode 255 means no frame, whatever the thickness.
    const bool framed = o.U16(obj::FrameMode) != 255 && frameWidth > 0;
    // RoundPictureCorners draws the frame too, so DrawPictureFrame is needed only when no rounding
    // is asked for.
    if (percent != 0) {
        if (!RoundPictureCorners(img, percent, framed, frameWidth, o.U32(obj::FrameColour))) return kPictureFailed;
    } else if (framed) {
        DrawPictureFrame(img, frameWidth, o.U32(obj::FrameColour));
    }
    TempFile file;
    std::string path = pictureFolder + "dither_" + std::to_string(counters_[kCntFile]) + ".bmp";
    if (!SaveBmp(img, path, flag ? pe.resolution : 0)) {
        // A failed save may leave part of a file behind, and TempFile does not know the path yet.
        std::remove(path.c_str());
        return kPictureFailed;
    }
    file.path = path;
    std::u16string file16 = brelo::Utf8ToU16(path);
    // From here each step runs only while r is 0, so the first controller error is the one
    // returned.
    std::int32_t r = SetPenHatch(pen);
    if (r == 0) r = ezd.lmc1_AddFileToLib(file16.c_str(), name.c_str(), left, top, 0.0, 6, 1.0, pen, 0);
    // Shared by the two calls below, so both pass identical settings.
    auto param2 = [&] {
        return flag ? ezd.lmc1_SetBitmapEntParam2(name.c_str(), file16.c_str(), 0, 0x8010, 0.0, 0.0, 0.02,
                                                  pe.resolution, 0, 0)
                    : ezd.lmc1_SetBitmapEntParam2(name.c_str(), file16.c_str(), 0x8000, 0x8000, 0.0, 0.0, 0.02, 1200,
                                                  0, 0);
    };
    if (r == 0) r = param2();
    if (r == 0) {
        unsigned char table[256];
        GreyTable(pe, raise, table);
        double hr = flag ? pe.resolution : 1200;
        // Without the flag the vertical value depends on the pen: 600 for a 1200 pen, 400 for any
        // other. The horizontal one stays 1200.
        double vr = flag ? pe.resolution : (pe.resolution == 1200 ? 600 : 400);
        r = ezd.lmc1_SetBitmapEntParam3(name.c_str(), hr, vr, table);
    }
    // With the flag set, the same settings are sent once more after the grey table.
    if (r == 0 && flag) r = param2();
    // The number moves on only after full success, so a failed picture's file number is used again
    // by the next one.
    if (r == 0) CountUp(kCntFile);
    return r;
}

// Unlike AddPicture, this path checks the connection and kind itself, and it applies no
// brightness, contrast, corners or frame.
std::int32_t CLumark::AddTiltedPicture(const LayoutObject& o, bool penGiven, std::int32_t givenPen) {
    if (!connected_) return kNotConnected;
    if (o.I32(obj::Kind) != kPicture || o.path.empty()) return kPictureFailed;
    const int pen = penGiven ? givenPen : 2;
    const PenEntry& pe = pens[static_cast<std::size_t>(pen)];
    std::u16string name = EntityName(kCntFile);
    double x = o.I32(obj::Left), y = o.I32(obj::Top);
    QImage img;
    int wImg = 0, hImg = 0;
    if (!PreparePicture(o, img, x, y, wImg, hImg)) return kPictureFailed;
    double left = LayoutToCardX(x), top = LayoutToCardY(y);
    double wmm = LayoutToCardW(wImg), hmm = LayoutToCardH(hImg);
    // The factor converts degrees to radians. The cosine shortens one side for the tilt: at 60
    // degrees it is 0.5.
    const double A = std::cos(o.I32(obj::Tilt) * 0.0174532925);
    if (placementMode != 0) {
        // The height is shortened and the layout's vertical position is replaced: 40 mm at 60
        // degrees becomes 20 mm with top at 10. In mode 0 the width is treated the same way, with
        // left at -10.
        hmm *= A;
        top = hmm / 2;
    } else {
        wmm *= A;
        left = -wmm / 2;
    }
    // Uses 300 dpi whatever pictureResolutionFlag says. At a tilt of 90 degrees the shortened side
    // comes to 0 pixels, so the picture is refused.
    if (!ResampleTo(img, PixelsOf(wmm * 300 / 25.4), PixelsOf(hmm * 300 / 25.4), Resample::Linear))
        return kPictureFailed;
    TempFile file;
    std::string path = pictureFolder + "dither_" + std::to_string(counters_[kCntFile]) + ".bmp";
    if (!SaveBmp(img, path, 0)) {
        std::remove(path.c_str());
        return kPictureFailed;
    }
    file.path = path;
    std::u16string file16 = brelo::Utf8ToU16(path);
    std::int32_t r = SetPenHatch(pen);
    if (r == 0) r = ezd.lmc1_AddFileToLib(file16.c_str(), name.c_str(), left, top, 0.0, 6, 1.0, pen, 0);
    if (r == 0)
        r = ezd.lmc1_SetBitmapEntParam2(name.c_str(), file16.c_str(), 0x8000, 0x8000, 0.0, 0.0, 0.02, 1200, 0, 0);
    if (r == 0) {
        unsigned char table[256];
        // The upper level is not raised here, and the resolution sent with the table is 300 both
        // ways, matching the resampling above.
        GreyTable(pe, false, table);
        r = ezd.lmc1_SetBitmapEntParam3(name.c_str(), 300.0, 300.0, table);
    }
    if (r == 0) CountUp(kCntFile);
    return r;
}

}  // namespace lumark
