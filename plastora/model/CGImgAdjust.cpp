// Picture adjustments: requests, the rebuild pipeline, panel conversions,
// opacity, the orientation table and the outside image library.
#include "model/CGImg.h"

#include "model/DocServices.h"
#include "platform/MulDiv.h"

#include <libcv/LibCvApi.h>
#include <platform/DynLib.h>
#include <platform/Paths.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// ---- the outside image library ----------------------------------------------------

using CVInitFn = CVInit_t*;
using CVAutomationFn = CVAutomation_t*;
using CVUninitFn = CVUninit_t*;

// One instance serves the whole process. The library counts as bound only when all three entry
// points were found, so callers test Bound() rather than single pointers.
struct ImageLibrary {
    brelo::DynLib lib;
    CVInitFn init = nullptr;
    CVAutomationFn automation = nullptr;
    CVUninitFn uninit = nullptr;
    bool Bound() const { return init && automation && uninit; }
};

ImageLibrary& Lib() {
    static ImageLibrary l;
    return l;
}

// Rows of 24-bit pixels are rounded up to a multiple of 4 bytes: a width of 5 gives (120 + 31) /
// 32 * 4 = 16, which is 15 pixel bytes and 1 of padding.
int RowBytes(int width) { return (width * 24 + 31) / 32 * 4; }

// The weights add up to 1024, so the shift by 10 keeps white at 255 and returns an already grey
// value unchanged.
int Grey(int r, int g, int b) { return (b * 117 + g * 601 + r * 306) >> 10; }

// Orientation: state = rotation / 90 + 4 * mirrored.
const uint8_t kStateIndex[16] = {0, 6, 4, 2, 1, 7, 5, 3, 2, 4, 6, 0, 3, 5, 7, 1};
// A left-right mirror of what is shown keeps the rotation and toggles the mirrored half: state 1
// (90 degrees) becomes 5 (90 degrees, mirrored).
const uint8_t kMirrorRow[8] = {4, 5, 6, 7, 0, 1, 2, 3};
// A top-bottom flip equals a left-right mirror plus a half turn, so state 0 becomes 6 (180
// degrees, mirrored).
const uint8_t kFlipRow[8] = {6, 7, 4, 5, 2, 3, 0, 1};
// Rows are for turns of 90, 180 and 270 degrees. The mirror is applied after the rotation, so a
// clockwise turn lowers the angle of a mirrored state: 4 goes to 7, not to 5.
const uint8_t kTurnRows[3][8] = {
    {1, 2, 3, 0, 7, 4, 5, 6},
    {2, 3, 0, 1, 6, 7, 4, 5},
    {3, 0, 1, 2, 5, 6, 7, 4},
};

// A quarter-turn multiple as the pictures turn: clockwise. An angle between
// quarters (only a damaged design holds one) turns as far as its last whole
// quarter, as the frame's sides are swapped (rotation / 90): a turn between
// quarters would make the picture's box, and its memory, many times larger.
QImage Turned(const QImage& img, int degrees) {
    // Negative angles are brought into 0..359 first: -90 becomes 270 and gives 3 quarters, 135
    // gives 1.
    const int quarters = ((degrees % 360) + 360) % 360 / 90;
    if (quarters == 0 || img.isNull()) return img;
    return img.transformed(QTransform().rotate(90 * quarters), Qt::FastTransformation);
}

}  // namespace

// Replaces the earlier binding, even when the new one fails. Returns 1 only if the library opened
// and all three functions were found; a partial find is undone completely.
int BindImageLibrary(const std::string& path) {
    UnbindImageLibrary();
    ImageLibrary& l = Lib();
    if (!l.lib.Open(path)) return 0;
    l.init = l.lib.Function<CVInitFn>("CVInit");
    l.uninit = l.lib.Function<CVUninitFn>("CVUninit");
    l.automation = l.lib.Function<CVAutomationFn>("CVAutomation");
    if (!l.Bound()) {
        UnbindImageLibrary();
        return 0;
    }
    return 1;
}

// The pointers are cleared before the library is closed, so none of them outlives the code it
// points into.
void UnbindImageLibrary() {
    ImageLibrary& l = Lib();
    l.init = nullptr;
    l.automation = nullptr;
    l.uninit = nullptr;
    l.lib.Close();
}

bool ImageLibraryBound() { return Lib().Bound(); }

// ---- requests ------------------------------------------------------------------------

void CGImg::SetAdjustment(int bit, int32_t v0, int32_t v1, int32_t v2, int refresh) {
    Requests& q = m_req;
    // The bit is set before the cases run. The cases call SetZoom, which comes back here and asks
    // for stored settings whose bits are missing; this bit keeps it from replacing the request
    // being made and ends the recursion.
    q.mask |= bit;
    switch (bit) {
    case IA_ZOOM:
        q.zoomMethod = uint8_t(v0);
        q.scaleX = uint32_t(v1);
        q.scaleY = uint32_t(v2);
        break;
    case IA_CONTRAST:
    case IA_BRIGHTNESS:
        // Brightness and contrast are absolute values applied through one table, so they must
        // start from reloaded pixels; otherwise a second change would be added on top of the
        // first.
        if (!(q.mask & IA_ZOOM)) SetZoom(m_zoomMethod, m_scaleX, m_scaleY, 0);
        (bit == IA_CONTRAST ? q.contrast : q.brightness) = int16_t(v0);
        break;
    case IA_GRAY:
        q.gray = v0;
        // Colours come back only from the source pixels.
        if (v0 == 0 && m_grayscale && !(q.mask & IA_ZOOM)) SetZoom(m_zoomMethod, m_scaleX, m_scaleY, 0);
        if (!(q.mask & IA_OPACITY)) SetOpacity(m_opacity, 0);
        break;
    case IA_ROTATE: {
        const int r = ((v0 % 360) + 360) % 360;
        q.rotation = r;
        // The angle is absolute, so a picture already turned has to be reloaded before turning it
        // again. Only zero on top of zero needs no reload.
        if (!(r == 0 && m_rotation == 0) && !(q.mask & IA_ZOOM)) SetZoom(m_zoomMethod, m_scaleX, m_scaleY, 0);
        break;
    }
    // The flag is stored as the sign of the frame width: with a width of 200, on is -200 and off
    // is 200. RebuildImage compares this with the width at that time, so the frame must be resized
    // before the request is made, not between request and rebuild.
    case IA_MIRRORX: q.mirrorX = v0 ? -m_width : m_width; break;
    case IA_MIRRORY: q.mirrorY = v0 ? -m_height : m_height; break;
    case IA_AUTOEFFECT:
        q.autoEffect = v0;
        if (!(q.mask & IA_ZOOM)) SetZoom(m_zoomMethod, m_scaleX, m_scaleY, 0);
        // Switching the effect off reloads the colours, so a stored grey setting has to be asked
        // for again.
        if (v0 == 0 && !(q.mask & IA_GRAY) && m_grayscale) SetAdjustment(IA_GRAY, m_grayscale, 0, 0, 0);
        break;
    case IA_PORTRAIT:
        q.portrait = v0;
        // The first portrait search starts from reloaded pixels at 100 % scale. RunLibCv replaces
        // that scale once it has a face to crop to.
        if (!(m_applied & IA_PORTRAIT) && !(q.mask & IA_ZOOM)) SetZoom(3, 10000, 10000, 0);
        break;
    // The high bit is only a marker; RebuildImage takes the layer from the low 7 bits.
    case IA_PANEL: q.panel = uint8_t(v0 | 0x80); break;
    case IA_OPACITY: q.opacity = uint8_t(v0); break;
    default: break;
    }
    // Requests that depend on the other settings go through ApplyAdjustments, which adds the
    // stored ones before rebuilding. The rest rebuild with just what has been requested so far.
    if (refresh) {
        if (bit == IA_ZOOM || bit == IA_CONTRAST || bit == IA_BRIGHTNESS || bit == IA_ROTATE || bit == IA_MIRRORX ||
            bit == IA_MIRRORY)
            ApplyAdjustments();
        else
            RebuildImage();
        return;
    }
    if (bit != IA_ZOOM) return;
    // A rebuild from the source pixels loses what was applied before: ask
    // for it again.
    if (!(q.mask & IA_AUTOEFFECT) && m_autoEffect) SetAdjustment(IA_AUTOEFFECT, m_autoEffect, 0, 0, 0);
    if (!(q.mask & IA_PORTRAIT) && m_findPortrait) SetAdjustment(IA_PORTRAIT, m_findPortrait, 0, 0, 0);
    if (!(q.mask & IA_ROTATE) && m_rotation > 0) SetAdjustment(IA_ROTATE, m_rotation, 0, 0, 0);
    if (!(q.mask & IA_MIRRORX) && m_flipX) SetAdjustment(IA_MIRRORX, 1, 0, 0, 0);
    if (!(q.mask & IA_MIRRORY) && m_flipY) SetAdjustment(IA_MIRRORY, 1, 0, 0, 0);
    // The pixels carry no transparency: the opacity is applied again.
    if (!(q.mask & IA_OPACITY)) SetOpacity(m_opacity, 0);
    // A pending effect request outranks the stored flag. While the effect is on, brightness and
    // contrast are not applied to the pixels, so there is nothing to restore.
    const bool effectOff = (q.mask & IA_AUTOEFFECT) ? q.autoEffect == 0 : m_autoEffect == 0;
    if (effectOff) {
        if (!(q.mask & IA_CONTRAST) && m_contrast != 0) SetAdjustment(IA_CONTRAST, m_contrast, 0, 0, 0);
        if (!(q.mask & IA_BRIGHTNESS) && m_brightness != 0) SetAdjustment(IA_BRIGHTNESS, m_brightness, 0, 0, 0);
    }
}

void CGImg::SetZoom(int method, uint32_t scaleX, uint32_t scaleY, int refresh) {
    SetAdjustment(IA_ZOOM, method, int32_t(scaleX), int32_t(scaleY), refresh);
}

// When both values change, the first request is made without a refresh, so the picture is rebuilt
// once. When neither changes nothing happens, even with refresh set.
void CGImg::SetBrightnessContrast(int brightness, int contrast, int refresh) {
    const bool b = brightness != m_brightness, c = contrast != m_contrast;
    if (b) SetAdjustment(IA_BRIGHTNESS, brightness, 0, 0, c ? 0 : refresh);
    if (c) SetAdjustment(IA_CONTRAST, contrast, 0, 0, refresh);
}

// Equal to the stored flag: only a rebuild; otherwise a request.
void CGImg::SetFlagAdjustment(int32_t stored, int bit, int flag, int refresh) {
    if (flag == stored) {
        if (refresh) RebuildImage();
        return;
    }
    SetAdjustment(bit, flag, 0, 0, refresh);
}

void CGImg::SetGrayscale(int flag, int refresh) { SetFlagAdjustment(m_grayscale, IA_GRAY, flag, refresh); }
void CGImg::SetAutoEffect(int flag, int refresh) { SetFlagAdjustment(m_autoEffect, IA_AUTOEFFECT, flag, refresh); }
void CGImg::SetFindPortrait(int flag, int refresh) { SetFlagAdjustment(m_findPortrait, IA_PORTRAIT, flag, refresh); }
// The degrees are compared before they are brought into range: 360 against a stored 0 becomes a
// request for 0, not a plain rebuild.
void CGImg::SetRotation(int degrees, int refresh) { SetFlagAdjustment(m_rotation, IA_ROTATE, degrees, refresh); }

void CGImg::SetFlipX(int flag, int refresh) {
    // RebuildImage only clears the flag when a mirror is switched off and leaves the pixels alone,
    // so unmirrored pixels must come from a reload. The reload is requested first; any stored
    // mirror it asks for is then overwritten by the call below.
    if (flag == 0 && !(m_req.mask & IA_ZOOM)) SetZoom(m_zoomMethod, m_scaleX, m_scaleY, 0);
    SetAdjustment(IA_MIRRORX, flag, 0, 0, refresh);
}

void CGImg::SetFlipY(int flag, int refresh) {
    if (flag == 0 && !(m_req.mask & IA_ZOOM)) SetZoom(m_zoomMethod, m_scaleX, m_scaleY, 0);
    SetAdjustment(IA_MIRRORY, flag, 0, 0, refresh);
}

void CGImg::SetOpacity(int percent, int refresh) { SetAdjustment(IA_OPACITY, percent, 0, 0, refresh); }

// Scales are in 1/10000 of the source size. For a 300 x 200 frame and a 1200 x 400 picture, method
// 0 gives 2500 for both, method 1 gives 5000 for both, and method 2 gives 2500 across and 5000
// down.
void CGImg::ComputeScales(int method, uint32_t& sx, uint32_t& sy) const {
    const long long W = m_width, H = m_height, w = m_srcWidth, h = m_srcHeight;
    switch (method) {
    case 0:
        if (w) sx = sy = uint32_t(W * 10000 / w);
        break;
    case 1:
        if (h) sx = sy = uint32_t(H * 10000 / h);
        break;
    case 2:
        if (w) sx = uint32_t(W * 10000 / w);
        if (h) sy = uint32_t(H * 10000 / h);
        break;
    default: break;  // method 3 keeps the given scales
    }
    // A zero in either scale, from an empty picture or a quotient rounded down to zero, resets
    // both to 100 %.
    if (sx == 0 || sy == 0) sx = sy = 10000;
}

// Completes the pending requests with every stored setting that is switched on, then rebuilds.
// Settings already requested keep their new values, because each step tests its bit first.
void CGImg::ApplyAdjustments() {
    Requests& q = m_req;
    if (!(q.mask & IA_ZOOM)) {
        // A user-set scale (method 3) is the stored one; the fit methods
        // follow the frame.
        uint32_t sx = m_zoomMethod == 3 ? m_scaleX : 0, sy = m_zoomMethod == 3 ? m_scaleY : 0;
        ComputeScales(m_zoomMethod, sx, sy);
        SetZoom(m_zoomMethod, sx, sy, 0);
    }
    if (!(q.mask & IA_PORTRAIT) && m_findPortrait) SetAdjustment(IA_PORTRAIT, m_findPortrait, 0, 0, 0);
    // With the effect on, brightness and contrast are left out. With it off, one of the two
    // requests is enough, as RebuildImage takes the other value from the stored field.
    if (!(q.mask & IA_AUTOEFFECT)) {
        if (m_autoEffect) SetAdjustment(IA_AUTOEFFECT, m_autoEffect, 0, 0, 0);
        else if (!(q.mask & IA_BRIGHTNESS) && m_brightness) SetAdjustment(IA_BRIGHTNESS, m_brightness, 0, 0, 0);
        else if (!(q.mask & IA_CONTRAST) && m_contrast) SetAdjustment(IA_CONTRAST, m_contrast, 0, 0, 0);
    }
    // The zoom request does not bring a stored grey setting along, so it is added here.
    if (!(q.mask & IA_GRAY) && m_grayscale) SetAdjustment(IA_GRAY, m_grayscale, 0, 0, 0);
    if (!(q.mask & IA_ROTATE) && m_rotation > 0) SetAdjustment(IA_ROTATE, m_rotation, 0, 0, 0);
    if (!(q.mask & IA_MIRRORX) && m_flipX) SetAdjustment(IA_MIRRORX, 1, 0, 0, 0);
    if (!(q.mask & IA_MIRRORY) && m_flipY) SetAdjustment(IA_MIRRORY, 1, 0, 0, 0);
    if (!(q.mask & IA_OPACITY)) SetOpacity(m_opacity, 0);
    RebuildImage();
}

// ---- pipeline ------------------------------------------------------------------------

void CGImg::ConvertGray(QImage& img) const {
    // Works in place on 32-bit pixels and keeps their alpha.
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = Grey(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
            row[x] = qRgba(g, g, g, qAlpha(row[x]));
        }
    }
}

namespace {

// Brightness and contrast: v' = (v - 128) * (100 + c) / 100 + 128 + b.
void BrightnessContrast(QImage& img, int brightness, int contrast) {
    // A table computes each of the 256 values once. With contrast 20 and brightness 10, 178
    // becomes 50 * 1.2 + 128 + 10 = 198; results outside 0..255 are clamped. Contrast -100
    // flattens everything to 128 plus the brightness.
    uint8_t table[256];
    const double c = (100.0 + contrast) / 100.0;
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(std::clamp(int(std::lround((i - 128) * c + 128 + brightness)), 0, 255));
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgba(table[qRed(row[x])], table[qGreen(row[x])], table[qBlue(row[x])], qAlpha(row[x]));
    }
}

}  // namespace

// Asks the library for the face (bit 1) and the effect (bit 2) in one call, then fits the frame to
// the face. Without a bound library, or when a call fails, it returns with pixels, scale and
// offsets unchanged.
void CGImg::RunLibCv(bool portrait, bool effect) {
    int flags = (portrait ? 1 : 0) | (effect ? 2 : 0);
    const size_t need = size_t(RowBytes(m_loaded.width())) * m_loaded.height();
    // An effect already applied, with its pixels kept at full size, is not computed again; the
    // same goes for a face already searched for.
    if ((m_applied & IA_AUTOEFFECT) && m_processed.size() >= need) flags &= ~6;
    if (m_applied & IA_PORTRAIT) flags &= ~1;
    ImageLibrary& l = Lib();
    if (!l.Bound()) return;
    // With nothing left to ask, the library is not called; a portrait
    // request still crops with the face found for this picture.
    if (flags != 0) {
        void* handle = nullptr;
        const std::string folder = brelo::ProgramFolder();
        if (l.init(&handle, folder.c_str()) != 0) return;
        // Starts as a failure, so an empty picture, which skips the call, also ends in the early
        // return below.
        int result = -5;
        std::vector<uint8_t> rows;
        CVRect face{};
        if (m_src.width() > 0 && m_src.height() > 0) {
            // The rows as 24-bit top-down blue-green-red, like the pixel file.
            const int w = m_src.width(), h = m_src.height(), stride = RowBytes(w);
            rows = PixelRows(m_src);
            const CVImageDesc d{0, w, h, stride, 0, 24, 0};
            result = l.automation(handle, &d, rows.data(), flags, &face);
        }
        // Each successful init is paired with an uninit, before the result is examined.
        l.uninit(handle);
        if (result != 0) return;
        if (flags & 1) m_face = RectRecord{face.left, face.top, face.right, face.bottom};
        // Pixels are taken back only if the effect was asked for; a search for a face alone leaves
        // the picture as it was. Only the first processed copy is kept.
        if (flags & 6) {
            PutPixelRows(m_src, rows.data());
            if (m_processed.empty()) m_processed = rows;
        }
    }
    if (portrait && m_face.right > m_face.left && m_face.bottom > m_face.top) {
        // The face lies in the picture before it is turned, and rotation comes later in the
        // rebuild. For a quarter or three-quarter turn the crop is therefore fitted to the frame
        // with its sides swapped.
        const bool odd = ((m_req.mask & IA_ROTATE) ? m_req.rotation : m_rotation) / 90 % 2 == 1;
        const int W = odd ? m_height : m_width, H = odd ? m_width : m_height;
        int left = m_face.left, top = m_face.top, right = m_face.right, bottom = m_face.bottom;
        const int fw = right - left, fh = bottom - top;
        // The face box grows by half its width on both sides, 3/5 of its height above and its full
        // height below. A face from (100,100) to (200,200) becomes (50,40) to (250,300), then is
        // cut to the picture.
        left -= fw / 2;
        right += fw / 2;
        top -= fh * 3 / 5;
        bottom += fh;
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, m_src.width() - 1);
        bottom = std::min(bottom, m_src.height() - 1);
        const int cw = right - left, ch = bottom - top;
        if (W <= 0 || H <= 0 || cw <= 0 || ch <= 0) return;
        // The crop is trimmed to the frame's proportions. In a 300 x 300 frame the 200 x 260
        // example is 60 too tall: 20 come off the top and 40 off the bottom, leaving (50,60) to
        // (250,260). Excess width is taken equally from both sides.
        if (double(ch) / H > double(cw) / W) {
            const int e = ch - cw * H / W;
            top += e / 3;
            bottom -= e * 2 / 3;
        } else {
            const int e = cw - ch * W / H;
            left += e / 2;
            right -= e / 2;
        }
        // The smaller scale keeps the whole crop inside the frame; the example gives 300 * 10000 /
        // 200 = 15000 both ways.
        const int scale = std::min(brelo::MulDiv(W, 10000, right - left), brelo::MulDiv(H, 10000, bottom - top));
        m_scaleX = m_scaleY = uint32_t(std::max(scale, 1));
        const long long bl = (long long)left * scale / 10000, br = (long long)right * scale / 10000;
        const long long bt = (long long)top * scale / 10000, bb = (long long)bottom * scale / 10000;
        // Places the centre of the scaled crop on the centre of the frame. In the example the crop
        // spans 75 to 375 across, so the offset is 150 - 75 - 150 = -75.
        m_offsetX = int(W / 2 - bl - (br - bl) / 2);
        m_offsetY = int(H / 2 - bt - (bb - bt) / 2);
        // Method 3 makes ComputeScales leave this scale alone, including when a rotation later in
        // the same rebuild calls it again.
        m_zoomMethod = 3;
        SetZoom(3, uint32_t(scale), uint32_t(scale), 0);
        m_arrange = 52;
    }
}

void CGImg::MakeDisplayCopy() {
    // The product is formed in 64 bits so that large scales do not overflow; 3000 pixels at 2500
    // give 750.
    const uint32_t dw = uint32_t((uint64_t)m_srcWidth * m_scaleX / 10000);
    const uint32_t dh = uint32_t((uint64_t)m_srcHeight * m_scaleY / 10000);
    // A side of zero or above 20000 pixels is not scaled; the copy then has the source's own size.
    if (m_src.isNull() || dw == 0 || dh == 0 || dw > 20000 || dh > 20000) {
        m_display = m_src;
        return;
    }
    m_display = m_src.scaled(int(dw), int(dh), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The black panel is converted in the display copy, leaving the source pixels alone. The overlay
// and fluorescent layers are converted in the source picture itself, so going back from them needs
// a reload. Other layers are left unchanged.
void CGImg::PanelConvert(int mode) {
    if (m_src.isNull()) return;
    if (mode == LAYER_BLACK) {
        if (m_display.isNull()) MakeDisplayCopy();
        const BlackPanelHalftone& s = BlackPanelHalftoneSettings;
        const int w = m_display.width(), h = m_display.height();
        // All greys are collected first, because the loop below overwrites the rows while the
        // error term still needs the original values of earlier neighbours.
        std::vector<int> grey(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(m_display.constScanLine(y));
            for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = Grey(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
        }
        std::vector<uint8_t> white(size_t(w) * h, 0);
        std::minstd_rand rng(12345);  // a fixed noise pattern: the same picture looks the same
        // The noise range is at least 2, so the modulo below has no zero divisor. Noise 50 gives
        // 66, which shifts a pixel by -33 to 32.
        const int f = s.noise * 128 / 100 + 2;
        // The neighbours are the five pixels in each of the two rows above and the two to the
        // left: all already decided when the current pixel is reached.
        static const int dx[12] = {-2, -1, 0, 1, 2, -2, -1, 0, 1, 2, -2, -1};
        static const int dy[12] = {-2, -2, -2, -2, -2, -1, -1, -1, -1, -1, 0, 0};
        static const int wt[12] = {1, 2, 4, 2, 1, 2, 4, 8, 4, 2, 4, 8};
        for (int y = 0; y < h; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(m_display.scanLine(y));
            for (int x = 0; x < w; ++x) {
                int v = grey[size_t(y) * w + x];
                if (s.type == 5 || s.type == 6) {
                    row[x] = qRgba(v, v, v, qAlpha(row[x]));
                    continue;
                }
                if (s.method == 2) {
                    int err = 0;
                    for (int k = 0; k < 12; ++k) {
                        const int nx = x + dx[k], ny = y + dy[k];
                        // No test against the height is needed, as no neighbour lies below the
                        // current row.
                        if (nx < 0 || ny < 0 || nx >= w) continue;
                        const size_t i = size_t(ny) * w + nx;
                        // What a neighbour lost or gained by becoming black or white is passed on
                        // by weight: a left neighbour of grey 100 painted black adds 100 * 8 / 10
                        // = 80.
                        err += (grey[i] - (white[i] ? 255 : 0)) * wt[k] / 10;
                    }
                    v += err;
                }
                if (s.method == 1 || s.method == 2) v += int(rng() % unsigned(f)) - f / 2;
                // A threshold of 50 gives 127, so 127 turns white and 126 black.
                const bool isWhite = v >= s.threshold * 255 / 100;
                white[size_t(y) * w + x] = isWhite;
                const int o = isWhite ? 255 : 0;
                row[x] = qRgba(o, o, o, qAlpha(row[x]));
            }
        }
        return;
    }
    if (mode != LAYER_OVERLAY && mode != LAYER_FLUORESCENT) return;
    if (!m_grayscale) ConvertGray(m_src);
    for (int y = 0; y < m_src.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_src.scanLine(y));
        for (int x = 0; x < m_src.width(); ++x) {
            const int v = Grey(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
            // Polarity 1 makes bright pixels white, other values make dark ones white. The layers
            // treat 128 differently: under polarity 1 it is black on the overlay and white on the
            // fluorescent layer.
            bool isWhite;
            if (mode == LAYER_OVERLAY) isWhite = OverlayPolarity == 1 ? v > 128 : v <= 128;
            else isWhite = FluorescentPolarity == 1 ? v >= 128 : v <= 127;
            const int o = isWhite ? 255 : 0;
            row[x] = qRgba(o, o, o, qAlpha(row[x]));
        }
    }
}

// Writes alpha from the mask and the opacity. It replaces the old alpha instead of multiplying it,
// so repeated calls do not fade the picture further. Rotation, flips and layer must already hold
// their new values.
void CGImg::ApplyOpacity(int percent) {
    if (m_src.isNull()) return;
    const int w = m_src.width(), h = m_src.height();
    std::vector<uint8_t> a(size_t(w) * h, 255);
    const int r = m_rotation;
    // The mask is stored unturned, so its sides are swapped back for odd quarters. If its size
    // does not match, the picture counts as fully opaque.
    const int w0 = (r == 90 || r == 270) ? h : w, h0 = (r == 90 || r == 270) ? w : h;
    if (m_mask.size() == size_t(w0) * h0 && (r == 0 || r == 90 || r == 180 || r == 270)) {
        // The mask turned like the picture (clockwise), then mirrored.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sx, sy;
                // Finds the mask pixel that a turned pixel came from. For a 4 x 2 mask turned by
                // 90 degrees, the new top left pixel reads (0,1), the old bottom left one.
                switch (r) {
                case 90: sx = y; sy = h0 - 1 - x; break;
                case 180: sx = w0 - 1 - x; sy = h0 - 1 - y; break;
                case 270: sx = w0 - 1 - y; sy = x; break;
                default: sx = x; sy = y; break;
                }
                a[size_t(y) * w + x] = m_mask[size_t(sy) * w0 + sx];
            }
    }
    if (m_flipX || m_flipY) {
        std::vector<uint8_t> b(a.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b[size_t(y) * w + x] = a[size_t(m_flipY ? h - 1 - y : y) * w + (m_flipX ? w - 1 - x : x)];
        a.swap(b);
    }
    // The percentage counts only on the colour layer; the others use the mask at full strength. At
    // 50 % an opaque pixel gets 50 * 255 * 255 / 25500 = 127.
    const int q = m_layer == LAYER_COLOR ? percent : 100;
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_src.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]),
                                                   q * a[size_t(y) * w + x] * 255 / 25500);
    }
    // The display copy has its own size, so the finished alpha is scaled to it by the same method
    // as the pixels.
    if (m_layer == LAYER_BLACK && !m_display.isNull()) {
        const QImage alpha = m_src.scaled(m_display.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        for (int y = 0; y < m_display.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(m_display.scanLine(y));
            const QRgb* src = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
            for (int x = 0; x < m_display.width(); ++x)
                row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(src[x]));
        }
    }
}

// Applies the pending requests and stores their values as it goes. The order matters: reloading
// replaces the pixels, the face search needs them unturned, and the panel conversion and alpha
// work on the final geometry. Settings that were not requested are not added here;
// ApplyAdjustments does that.
int CGImg::RebuildImage() {
    Requests& q = m_req;
    bool redraw = false;
    // Remembered now because RunLibCv can set the zoom bit in these same requests, although no
    // reload took place. The mirror step depends on the difference.
    const bool zoomed = q.mask & IA_ZOOM;
    if (zoomed) {
        RebuildFromPixels();
        m_zoomMethod = q.zoomMethod;
        uint32_t sx = q.scaleX, sy = q.scaleY;
        ComputeScales(m_zoomMethod, sx, sy);
        m_scaleX = sx;
        m_scaleY = sy;
        redraw = true;
        m_applied |= IA_ZOOM;
    }
    if (q.mask & (IA_PORTRAIT | IA_AUTOEFFECT)) {
        const bool portrait = (q.mask & IA_PORTRAIT) ? q.portrait != 0 : false;
        const bool effect = (q.mask & IA_AUTOEFFECT) ? q.autoEffect != 0 : false;
        RunLibCv(portrait, effect);
        if (q.mask & IA_PORTRAIT) {
            m_findPortrait = q.portrait;
            m_applied |= IA_PORTRAIT;
        }
        if (q.mask & IA_AUTOEFFECT) {
            m_autoEffect = q.autoEffect;
            m_applied |= IA_AUTOEFFECT;
            redraw = true;
        }
    }
    if (q.mask & IA_GRAY) {
        // Switching grey off changes no pixels here; the colours come from the reload that
        // SetAdjustment requested.
        if (q.gray && !m_src.isNull()) ConvertGray(m_src);
        m_grayscale = q.gray;
        m_applied |= IA_GRAY;
        redraw = true;
    }
    if (q.mask & (IA_CONTRAST | IA_BRIGHTNESS)) {
        // Both values go through one table, so the one not requested is taken from its stored
        // field.
        const int b = (q.mask & IA_BRIGHTNESS) ? q.brightness : m_brightness;
        const int c = (q.mask & IA_CONTRAST) ? q.contrast : m_contrast;
        const bool effectOn = (q.mask & IA_AUTOEFFECT) ? q.autoEffect != 0 : m_autoEffect != 0;
        // With the automatic effect on, the stored values are kept unapplied.
        if (!m_src.isNull() && !effectOn) BrightnessContrast(m_src, b, c);
        m_brightness = int16_t(b);
        m_contrast = int16_t(c);
        m_applied |= IA_CONTRAST | IA_BRIGHTNESS;
        redraw = true;
    }
    if (q.mask & IA_ROTATE) {
        if (!m_src.isNull()) {
            const int dpmX = m_src.dotsPerMeterX(), dpmY = m_src.dotsPerMeterY();
            m_src = Turned(m_src, q.rotation);
            m_src.setDotsPerMeterX(dpmX);
            m_src.setDotsPerMeterY(dpmY);
        }
        m_rotation = q.rotation % 360;
        // The scales are worked out again from the turned size. With method 0 and a frame 200
        // wide, a 1200 x 400 picture goes from 1666 to 5000 once it is turned to 400 x 1200.
        m_srcWidth = m_src.isNull() ? 0 : m_src.width();
        m_srcHeight = m_src.isNull() ? 0 : m_src.height();
        uint32_t sx = m_scaleX, sy = m_scaleY;
        ComputeScales(m_zoomMethod, sx, sy);
        m_scaleX = sx;
        m_scaleY = sy;
        m_applied |= IA_ROTATE;
        redraw = true;
    }
    if (q.mask & (IA_MIRRORX | IA_MIRRORY)) {
        const bool mx = (q.mask & IA_MIRRORX) && m_width == -q.mirrorX;
        const bool my = (q.mask & IA_MIRRORY) && m_height == -q.mirrorY;
        if (!m_src.isNull() && (mx || my)) m_src = m_src.mirrored(mx, my);
        // After a reload the pixels were unmirrored, so the flag becomes 1. Without one, the
        // mirror was added to what was there and the flag toggles: mirroring twice gives the plain
        // picture.
        if (mx) m_flipX = zoomed ? 1 : !m_flipX;
        else if (q.mask & IA_MIRRORX) m_flipX = 0;
        if (my) m_flipY = zoomed ? 1 : !m_flipY;
        else if (q.mask & IA_MIRRORY) m_flipY = 0;
        m_applied = (m_applied & ~(IA_MIRRORX | IA_MIRRORY)) | (m_flipX ? IA_MIRRORX : 0) | (m_flipY ? IA_MIRRORY : 0);
        redraw = true;
    }
    const int panelLayer = (q.mask & IA_PANEL) ? (q.panel & 0x7F) : m_layer;
    // The copy is renewed here because PanelConvert makes one only if none exists and would
    // otherwise convert an outdated picture.
    if (redraw && panelLayer == LAYER_BLACK) MakeDisplayCopy();
    // Any redraw has changed the pixels, so the layer's conversion is repeated even when no panel
    // was requested.
    if ((q.mask & IA_PANEL) || redraw) {
        if (!m_src.isNull()) PanelConvert(panelLayer);
        m_layer = uint8_t(panelLayer);
        m_applied |= IA_PANEL;
    }
    if (q.mask & IA_OPACITY) {
        m_opacity = q.opacity;
        ApplyOpacity(q.opacity);
        m_applied |= IA_OPACITY;
    }
    // Requests last for one rebuild; a later one starts from an empty mask.
    m_req = Requests{};
    return 1;
}

// ---- orientation ---------------------------------------------------------------------

void CGImg::SetOrientation(int state, int* rotation, int* flipX, int* flipY, int refresh, bool turnFrame) {
    // State 6, for example, is 180 degrees plus a left-right mirror. The eight states need no
    // top-bottom flip, which is why flipY is cleared below.
    const int rot = (state % 4) * 90, fx = state > 3 ? 1 : 0;
    if (turnFrame && !m_frameless) {
        const int x = m_x, y = m_y, w = m_width, h = m_height;
        // Swaps the frame's sides around its centre: a 200 x 100 frame at (100,100) becomes 100 x
        // 200 at (150,50). This precedes the flip requests, which record the frame's width and
        // height.
        const int left = x + (w >> 1) - (h >> 1), top = y + (h >> 1) - (w >> 1);
        CGImg::SetRect(left, top, left + h, top + w, 0);
    }
    SetFlipX(fx, 0);
    SetFlipY(0, 0);
    // Comes last so that a refresh rebuilds once with both flips already requested. After a turn
    // of the frame the rebuild is called separately below.
    SetRotation(rot, turnFrame ? 0 : refresh);
    if (turnFrame && refresh) RebuildImage();
    if (rotation) *rotation = rot;
    if (flipX) *flipX = fx;
    if (flipY) *flipY = 0;
}

// Reduces rotation and both flips to one of eight states, then looks up the mirrored one. A
// picture at 90 degrees without flips is state 1 and becomes 5: 90 degrees with flipX.
void CGImg::FlipHorizontal(int* rotation, int* flipX, int* flipY, int refresh) {
    const int s = kStateIndex[((m_rotation / 90) & 3) * 4 + (m_flipX ? 2 : 0) + (m_flipY ? 1 : 0)];
    SetOrientation(kMirrorRow[s], rotation, flipX, flipY, refresh, false);
}

// An upright picture is stored as 180 degrees with flipX afterwards, not with flipY.
void CGImg::FlipVertical(int* rotation, int* flipX, int* flipY, int refresh) {
    const int s = kStateIndex[((m_rotation / 90) & 3) * 4 + (m_flipX ? 2 : 0) + (m_flipY ? 1 : 0)];
    SetOrientation(kFlipRow[s], rotation, flipX, flipY, refresh, false);
}

// Turns what is shown clockwise by whole quarters. Zero or any other angle only rebuilds on
// refresh and leaves the output values untouched. A picture with flipX turned by 90 goes from
// state 4 to 7: 270 degrees, mirrored.
void CGImg::RotateBy(int degrees, int* rotation, int* flipX, int* flipY, int refresh) {
    const int a = ((degrees % 360) + 360) % 360;
    if (a == 0 || a % 90 != 0) {
        if (refresh) RebuildImage();
        return;
    }
    const int s = kStateIndex[((m_rotation / 90) & 3) * 4 + (m_flipX ? 2 : 0) + (m_flipY ? 1 : 0)];
    const int next = kTurnRows[a / 90 - 1][s];
    // Odd quarters swap the frame's sides as well; a half turn keeps the frame.
    if ((a / 90) % 2 == 1) {
        SetOrientation(next, rotation, flipX, flipY, refresh, true);
    } else {
        SetFlipX(next > 3 ? 1 : 0, 0);
        SetFlipY(0, 0);
        SetRotation((next % 4) * 90, 0);
        if (refresh) RebuildImage();
        if (rotation) *rotation = (next % 4) * 90;
        if (flipX) *flipX = next > 3;
        if (flipY) *flipY = 0;
    }
}
