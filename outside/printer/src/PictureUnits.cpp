// Picture units as the printer library reports them: the picture part of
// a unit record from the design, portrait finding and automatic effect
// worked out through the image library, and a module's background colour.
#include "vprinter/PictureUnits.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>

#include "libcv/LibCvApi.h"
#include "model/CGImg.h"

namespace brelo::vprinter::units {

namespace {

QImage LoadRgb(const std::u16string& path) {
    QImage img(QString::fromStdU16String(path));
    return img.isNull() ? img : img.convertToFormat(QImage::Format_BGR888);
}

// The face as the image library finds it; false when none.
bool FindFace(const QImage& img, CVRect* face) {
    void* session = nullptr;
    if (CVInit(&session, "") != 0) return false;
    // The library takes blue-green-red rows, as the picture is held.
    QImage bgr = img;
    CVImageDesc d{0, bgr.width(), bgr.height(), int32_t(bgr.bytesPerLine()), 0, 24, 0};
    *face = {0, 0, 0, 0};
    const int r = CVAutomation(session, &d, bgr.bits(), 1, face);
    CVUninit(session);
    return r == 0 && face->right > face->left && face->bottom > face->top;
}

// Portrait finding: the face fills half the frame's height, centred.
void Portrait(UnitInfo2& r, const std::u16string& picture) {
    const QImage img = LoadRgb(picture);
    CVRect face{};
    if (img.isNull() || !FindFace(img, &face)) return;
    const int fh = std::max(1, face.bottom - face.top);
    const int zoom = std::clamp(int(int64_t(r.height) * 10000 / (2 * fh)), 1000, 100000);
    const int cx = (face.left + face.right) / 2, cy = (face.top + face.bottom) / 2;
    r.zoomX = r.zoomY = zoom;
    r.offsetX = r.width / 2 - int(int64_t(cx) * zoom / 10000);
    r.offsetY = r.height / 2 - int(int64_t(cy) * zoom / 10000);
    r.arrangement = 0x34;
    r.zoomMethod = 3;
}

// Automatic effect: the brightness and contrast that stretch the picture's
// levels over the full range.
void Effect(UnitInfo2& r, const std::u16string& picture) {
    const QImage img = LoadRgb(picture);
    if (img.isNull()) return;
    int lo = 255, hi = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* row = img.constScanLine(y);
        for (int x = 0; x < img.width() * 3; ++x) {
            lo = std::min<int>(lo, row[x]);
            hi = std::max<int>(hi, row[x]);
        }
    }
    if (hi <= lo) return;
    const double k = 255.0 / (hi - lo);
    r.contrast = int16_t(std::clamp(int(k * 100.0 - 100.0), -100, 100));
    r.brightness = int16_t(std::clamp(int(k * (128 - lo) - 128), -256, 255));
}

}  // namespace

void DescribePicture(const CGImg& img, UnitInfo2* info) {
    info->contrast = img.m_contrast;
    info->brightness = img.m_brightness;
    info->arrangement = img.m_arrange;
    info->offsetX = img.m_offsetX;
    info->offsetY = img.m_offsetY;
    info->zoomMethod = img.m_zoomMethod;
    info->autoPortrait = img.m_findPortrait;
    info->autoEffect = img.m_autoEffect;
    info->ownBackground = img.m_imgColorOption;
    info->ownBackColor = img.m_imgColor;
}

void ApplyAutomatic(UnitInfo2* info, const std::u16string& picturePath) {
    if (!info || picturePath.empty()) return;
    if (info->autoPortrait) Portrait(*info, picturePath);
    if (info->autoEffect) Effect(*info, picturePath);
}

std::int32_t BackColor(std::int32_t, std::uint32_t* colour) {
    if (!colour) return BL_F_INVALIDPARAM;
    const char* env = std::getenv("BRELO_VPRINTER_BACK_COLOR");
    *colour = env && *env ? uint32_t(std::strtoul(env, nullptr, 16)) : 0xFFFFFFu;
    return BL_OK;
}

}  // namespace brelo::vprinter::units
