// The picture object: loads a picture into its temporary files with its
// pixels and mask, places and draws it in its frame, shares or copies the
// picture files between copies, and keeps its record and serial form (the
// adjustments are in CGImgAdjust.cpp).
#include "model/CGImg.h"

#include "model/CGFld.h"
#include "model/DocServices.h"

#include <platform/Archive.h>
#include <platform/Text.h>

#include <QBuffer>
#include <QPaintDevice>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// A missing painter or device counts as not printing.
bool IsPrinting(QPainter* dc) { return dc && dc->device() && dc->device()->devType() == QInternal::Printer; }

// Bytes in a 24-bit row, rounded up to a multiple of 4. Width 5 needs 15 bytes: (120 + 31) / 32 =
// 4, times 4 gives 16. The pixel file and the effect pixels are measured with this, so writer and
// reader must both use it.
int RowBytes(int width) { return (width * 24 + 31) / 32 * 4; }

void SetResolution(QImage& img) {
    // Without a document resolution 96 dpi is taken. Qt wants dots per metre: 96 / 0.0254 rounds
    // to 3780.
    const int dpi = DocumentResolution > 0 ? DocumentResolution : 96;
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
}

// Bicubic resampling of an ARGB32 picture.
QImage ResampleCubic(const QImage& img, int w, int h) {
    // The matrix borrows the picture's memory without copying it, hence the line length as step
    // and the cast; the source is just read. The four bytes of a pixel are resampled alike, so
    // their order does not matter here.
    cv::Mat src(img.height(), img.width(), CV_8UC4, const_cast<uchar*>(img.constBits()), size_t(img.bytesPerLine()));
    QImage out(w, h, QImage::Format_ARGB32);
    cv::Mat dst(h, w, CV_8UC4, out.bits(), size_t(out.bytesPerLine()));
    // dst already has the target size and type, so OpenCV writes straight into the memory of out
    // instead of allocating its own.
    cv::resize(src, dst, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);
    return out;
}

std::u16string FileNameOf(const std::string& path) {
    // A path without a slash is a file name as it stands.
    const size_t slash = path.find_last_of('/');
    return brelo::Utf8ToU16(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::vector<uint8_t> CGImg::PixelRows(const QImage& img) {
    // The result holds rows from top to bottom, with blue, green and red bytes and zero padding.
    // Alpha is dropped; BuildMask keeps it separately. The picture must have 32-bit pixels, since
    // its lines are read as QRgb.
    const int w = img.width(), h = img.height(), stride = RowBytes(w);
    std::vector<uint8_t> rows(size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uint8_t* dst = rows.data() + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = uint8_t(qBlue(src[x]));
            dst[3 * x + 1] = uint8_t(qGreen(src[x]));
            dst[3 * x + 2] = uint8_t(qRed(src[x]));
        }
    }
    return rows;
}

void CGImg::PutPixelRows(QImage& img, const uint8_t* rows) {
    const int w = img.width(), h = img.height(), stride = RowBytes(w);
    for (int y = 0; y < h; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uint8_t* src = rows + size_t(y) * stride;
        // The alpha already in the picture is kept, because the rows have none. The caller must
        // therefore fill a new picture with an opaque colour first, as RebuildFromPixels does, and
        // supply RowBytes(width) * height bytes.
        for (int x = 0; x < w; ++x) dst[x] = qRgba(src[3 * x + 2], src[3 * x + 1], src[3 * x], qAlpha(dst[x]));
    }
}

BlackPanelHalftone BlackPanelHalftoneSettings;

CGImg::CGImg() { m_signature = SIG_IMAGE; }

CGImg::~CGImg() {
    for (PictureTempFile& f : m_files) f.Delete();
}

std::u16string CGImg::GetName() const { return brelo::U16FromFixed(m_name, 260); }

void CGImg::SetName(const std::u16string& name) {
    std::memset(m_name, 0, sizeof m_name);
    m_nameLength = int32_t(brelo::U16CopyTo(m_name, 260, name));
}

void CGImg::CloseFiles(bool files12Only) {
    m_files[0].Delete();
    m_files[1].Delete();
    // File 3 holds the mask. LoadImageData leaves it open here, and WritePixelsAndMask creates it
    // again after a successful decode.
    if (!files12Only) m_files[2].Delete();
}

// Drops the pixels, the encoded bytes and the effect result. The name, m_loaded, the mask and file
// 3 stay; Serialize closes file 3 itself when a design holds no picture.
void CGImg::ClearPicture() {
    m_src = QImage();
    m_display = QImage();
    m_srcWidth = m_srcHeight = 0;
    m_pictureLength = 0;
    m_files[0].Delete();
    m_files[1].Delete();
    m_clip = QPainterPath();
    // These two belong together: the bits say which adjustments have been applied, and the buffer
    // holds the effect pixels that RebuildFromPixels may show. Left over from an old picture, they
    // would let it show the wrong pixels.
    m_applied = 0;
    m_processed.clear();
}

int CGImg::LoadImageFile(const std::string& path) {
    // The old picture goes before the new one is tried, so a file that cannot be read or decoded
    // leaves the object without one.
    m_src = QImage();
    m_srcWidth = m_srcHeight = 0;
    m_pictureLength = 0;
    CloseFiles(false);
    m_clip = QPainterPath();
    m_fullPath.clear();
    // An empty path is a request for no picture and counts as success. The name is left as it was.
    if (path.empty()) return 1;
    m_applied = 0;
    m_processed.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) return 0;
    if (!LoadFromTempFile1(bytes)) return 0;
    // Name and path are set after decoding, so a failed load keeps the previous name and an empty
    // path.
    SetName(FileNameOf(path));
    m_fullPath = path;
    ApplyAdjustments();
    return 1;
}

int CGImg::LoadImageData(const void* bytes, size_t length) {
    // Unlike an empty path in LoadImageFile, empty input is refused before anything is dropped,
    // and the present picture stays.
    if (!bytes || length == 0) return 0;
    m_src = QImage();
    m_srcWidth = m_srcHeight = 0;
    m_pictureLength = 0;
    CloseFiles(true);
    m_clip = QPainterPath();
    m_fullPath.clear();
    m_applied = 0;
    m_processed.clear();
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (!LoadFromTempFile1(std::vector<uint8_t>(b, b + length))) return 0;
    // Memory has no file name, so the name becomes empty. ReadRecord and Serialize put the stored
    // name back afterwards and then call ApplyAdjustments, which this method leaves to its
    // callers.
    SetName(u"");
    return 1;
}

// Steps shared by every load: keep the bytes in temporary file 1, decode,
// cut to the size limit, build the mask and the pixel files.
int CGImg::LoadFromTempFile1(const std::vector<uint8_t>& bytes) {
    // File 1 keeps the encoded bytes exactly as given; WriteRecord and Serialize take the picture
    // from it. If it cannot be written, the load still goes on from memory.
    if (!m_files[0].Create() || !m_files[0].Write(bytes.data(), bytes.size())) m_files[0].Delete();
    QImage img;
    // Qt takes the length as an int here; the cap keeps a huge size from turning negative.
    if (!img.loadFromData(bytes.data(), int(std::min<size_t>(bytes.size(), 0x7FFFFFFF)))) {
        m_src = QImage();
        m_srcWidth = m_srcHeight = 0;
        m_files[0].Delete();
        return 0;
    }
    // Later steps read lines as QRgb and hand them to OpenCV as four bytes per pixel, so whatever
    // was decoded is brought to this one format first.
    img = img.convertToFormat(QImage::Format_ARGB32);
    int w = img.width(), h = img.height();
    // The width is tested first, the height when the width fits, and the other side follows in
    // proportion: twice the limit by 100 becomes the limit by 50. The product is 64-bit because it
    // may not fit an int. A strip so thin that its short side would become 0 keeps its size.
    if (w > kImageSizeLimit) {
        const int nh = int((long long)h * kImageSizeLimit / w);
        if (nh > 0) { w = kImageSizeLimit; h = nh; }
    } else if (h > kImageSizeLimit) {
        const int nw = int((long long)w * kImageSizeLimit / h);
        if (nw > 0) { h = kImageSizeLimit; w = nw; }
    }
    if (w != img.width() || h != img.height()) img = ResampleCubic(img, w, h);
    SetResolution(img);
    m_src = img;
    // This is the length of the encoded bytes, not of the pixels.
    m_pictureLength = uint32_t(bytes.size());
    m_display = QImage();
    m_srcWidth = w;
    m_srcHeight = h;
    // The size of the pixels in files 2 and 3, which store no dimensions of their own. It is kept
    // apart from m_srcWidth and m_srcHeight, which the property copies can change on their own.
    m_loaded = QSize(w, h);
    // The order is fixed. The mask must be taken while m_src still has its alpha, and it must
    // exist before it is written; RebuildFromPixels then replaces m_src with an opaque picture
    // made from the pixel file.
    BuildMask();
    WritePixelsAndMask();
    RebuildFromPixels();
    return 1;
}

void CGImg::BuildMask() {
    const int w = m_src.width(), h = m_src.height();
    // One byte per pixel, w bytes per row without padding, unlike the pixel rows. 255 is opaque
    // and stands for pictures without an alpha channel.
    m_mask.assign(size_t(w) * h, 255);
    if (!m_src.hasAlphaChannel()) return;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(m_src.constScanLine(y));
        for (int x = 0; x < w; ++x) m_mask[size_t(y) * w + x] = uint8_t(qAlpha(row[x]));
    }
}

void CGImg::WritePixelsAndMask() {
    const std::vector<uint8_t> rows = PixelRows(m_src);
    // The two files fail independently: one that cannot be written is dropped and the other is
    // kept.
    if (!m_files[1].Create() || !m_files[1].Write(rows.data(), rows.size())) m_files[1].Delete();
    if (!m_files[2].Create() || !m_files[2].Write(m_mask.data(), m_mask.size())) m_files[2].Delete();
}

// The source picture from the pixel file, or from the automatic effect's
// pixels when those are to be shown; missing pixels leave it as it is.
void CGImg::RebuildFromPixels() {
    const int w = m_loaded.width(), h = m_loaded.height();
    const size_t need = size_t(RowBytes(w)) * h;
    // A pending request outranks the stored property: when its mask names the automatic effect,
    // its value decides, even if m_autoEffect says otherwise.
    const bool effectOn = (m_req.mask & IA_AUTOEFFECT) ? m_req.autoEffect != 0 : m_autoEffect != 0;
    std::vector<uint8_t> rows;
    const uint8_t* from = nullptr;
    // The effect pixels are used when the effect is on, has been applied and its buffer covers the
    // loaded size. Otherwise the unchanged pixels come from file 2.
    if (effectOn && (m_applied & IA_AUTOEFFECT) && m_processed.size() >= need) {
        from = m_processed.data();
    } else {
        if (!m_files[1].IsOpen() || !m_files[1].Read(rows) || rows.size() < need || w <= 0 || h <= 0) return;
        from = rows.data();
    }
    m_src = QImage(w, h, QImage::Format_ARGB32);
    // Filling with opaque black sets the alpha to 255, which PutPixelRows then leaves in place.
    m_src.fill(QColor(0, 0, 0));
    PutPixelRows(m_src, from);
    SetResolution(m_src);
    m_srcWidth = m_src.width();
    m_srcHeight = m_src.height();
}

bool CGImg::SaveImageFile(const std::string& path) const {
    const size_t dot = path.find('.');
    if (dot == std::string::npos || m_src.isNull()) return false;
    const std::u16string ext = brelo::U16ToLowerAscii(brelo::Utf8ToU16(path.substr(dot + 1)));
    const char* format = ext == u"bmp" ? "BMP" : ext == u"jpg" ? "JPG" : ext == u"png" ? "PNG" : nullptr;
    if (!format) return false;
    // PNG keeps the alpha channel; BMP and JPG get plain 24-bit colour. Other extensions have been
    // refused above.
    const QImage img = std::string(format) == "PNG" ? m_src : m_src.convertToFormat(QImage::Format_RGB888);
    return img.save(QString::fromStdString(path), format);
}

// ---- placement ---------------------------------------------------------------

QSize CGImg::GetDisplaySize() const {
    // Method 0 fits the width, 1 fits the height, 2 stretches to the frame and 3 uses the scales,
    // where 10000 is full size. A 400 x 300 picture in a 200 x 200 frame becomes 200 x 150, 267 x
    // 200 or 200 x 200; with both scales at 5000 it is 200 x 150. Without a picture or with an
    // unknown method the size is 0 x 0.
    const int w = m_srcWidth, h = m_srcHeight, W = m_width, H = m_height;
    if (m_src.isNull() || w <= 0 || h <= 0) return {0, 0};
    switch (m_zoomMethod) {
    case 0: return {W, int(std::lround(double(h) * W / w))};
    case 1: return {int(std::lround(double(w) * H / h)), H};
    case 2: return {W, H};
    case 3: return {int(std::lround(double(w) * m_scaleX / 10000.0)), int(std::lround(double(h) * m_scaleY / 10000.0))};
    default: return {0, 0};
    }
}

RectRecord CGImg::GetImageRect() const {
    // The result is relative to the frame's top left corner and may reach beyond the frame.
    const QSize d = GetDisplaySize();
    const int w = d.width(), h = d.height(), W = m_width, H = m_height;
    RectRecord r;
    // 52 means free placement by the stored offsets. It must be tested before the halves of
    // m_arrange are taken apart: it is 0x34, which the code below would treat as left and top.
    if (m_arrange == 52) {
        int x = 0, y = 0;
        // Offsets are stored for the unturned object and are turned into the frame here. With a
        // 100 x 80 frame, a 40 x 20 picture, rotation 90 and offsets (5, 10), x = 100 - 40 - 10 =
        // 50 and y = 5.
        switch (m_rotation) {
        case 90: x = W - w - m_offsetY; y = m_offsetX; break;
        case 180: x = W - w - m_offsetX; y = H - h - m_offsetY; break;
        case 270: x = m_offsetY; y = H - h - m_offsetX; break;
        default: x = m_offsetX; y = m_offsetY; break;
        }
        // Mirroring comes after the rotation and reflects the rectangle within the frame: x = 50
        // in the example gives left = 100 - 50 - 40 = 10 and right = 50.
        if (m_flipX) { r.left = W - x - w; r.right = W - x; } else { r.left = x; r.right = x + w; }
        if (m_flipY) { r.top = H - y - h; r.bottom = H - y; } else { r.top = y; r.bottom = y + h; }
        return r;
    }
    // The low four bits place the picture across (1 centred, 2 right, otherwise left), the next
    // four down (0x10 centred, 0x20 bottom, otherwise top).
    const int hz = m_arrange & 0x0F, vt = m_arrange & 0xF0;
    // The shift rounds downwards also for a picture larger than the frame: a difference of -5
    // gives -3, where a division would give -2.
    r.left = hz == 1 ? (W - w) >> 1 : hz == 2 ? W - w : 0;
    r.top = vt == 0x10 ? (H - h) >> 1 : vt == 0x20 ? H - h : 0;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

QPoint CGImg::GetImageOffset() const {
    const RectRecord r = GetImageRect();
    return {r.left, r.top};
}

void CGImg::OffsetImage(int x, int y) {
    // The inverse of the free placement in GetImageRect: takes the wanted top left corner inside
    // the frame and finds the offsets that produce it. The flips are undone first because they
    // were applied last. At rotation 90, (50, 5) in a 100 x 80 frame with a 40 x 20 picture gives
    // back (5, 10). The two methods must be changed together.
    const QSize d = GetDisplaySize();
    const int w = d.width(), h = d.height(), W = m_width, H = m_height;
    if (m_flipX) x = W - x - w;
    if (m_flipY) y = H - y - h;
    switch (m_rotation) {
    case 90: m_offsetX = y; m_offsetY = W - x - w; break;
    case 180: m_offsetX = W - x - w; m_offsetY = H - y - h; break;
    case 270: m_offsetX = H - y - h; m_offsetY = x; break;
    default: m_offsetX = x; m_offsetY = y; break;
    }
}

void CGImg::RotateOffset(int dx, int dy) {
    // Adds a movement in the frame to the stored offsets. The turns match OffsetImage, but frame
    // and picture sizes cancel out in a difference. At rotation 90 a move of 3 to the right lowers
    // m_offsetY by 3, which raises x by 3. At angles other than the four listed nothing moves.
    if (m_flipX) dx = -dx;
    if (m_flipY) dy = -dy;
    int ox, oy;
    switch (m_rotation) {
    case 0: ox = dx; oy = dy; break;
    case 90: ox = dy; oy = -dx; break;
    case 180: ox = -dx; oy = -dy; break;
    case 270: ox = -dy; oy = dx; break;
    default: return;
    }
    m_offsetX += ox;
    m_offsetY += oy;
}

void CGImg::SetArrangeFlags(int flags, int refresh) {
    m_arrange = uint16_t(flags);
    if (refresh) RebuildImage();
}

// ---- drawing and hits --------------------------------------------------------------

int CGImg::HitTest(int x, int y) {
    // m_clip is the outline from the last Draw, rounded corners included. It is empty until the
    // object has been drawn with a picture and after the picture is dropped; the base test then
    // decides alone.
    if (!m_clip.isEmpty() && m_clip.contains(QPointF(x, y))) return HIT_CONTENT;
    return CGBase::HitTest(x, y);
}

void CGImg::Draw(QPainter* dc) {
    dc->save();
    m_filled = 0;
    QRect clipBox;
    if (!m_src.isNull()) {
        const QRect frame(m_x, m_y, m_width, m_height);
        const RectRecord ir = GetImageRect();
        const QRect pic(m_x + ir.left, m_y + ir.top, ir.right - ir.left, ir.bottom - ir.top);
        // With an arrangement other than 52 the gaps around the picture are stored as offsets,
        // turned as in OffsetImage. For an unflipped object a later change to 52 thus starts from
        // the place seen here. It also means that offsets set under another arrangement are
        // overwritten by the next drawing.
        if (m_arrange != 52) {
            const int gl = pic.left() - frame.left(), gt = pic.top() - frame.top();
            // The far edges are computed as start plus size because QRect::right() and bottom()
            // lie one less than that.
            const int gr = (frame.left() + frame.width()) - (pic.left() + pic.width());
            const int gb = (frame.top() + frame.height()) - (pic.top() + pic.height());
            switch (m_rotation) {
            case 0: m_offsetX = gl; m_offsetY = gt; break;
            case 90: m_offsetX = gt; m_offsetY = gr; break;
            case 180: m_offsetX = gr; m_offsetY = gb; break;
            case 270: m_offsetX = gb; m_offsetY = gl; break;
            default: m_offsetX = m_offsetY = 0; break;
            }
        }
        clipBox = frame.intersected(pic);
        QPainterPath clip;
        if (m_radius != 0 && !clipBox.isEmpty()) {
            // The radius is a percentage of the shorter visible side and gives the corner's
            // diameter. A 200 x 100 box with radius 20 has d = 20, so the corners have a radius of
            // 10.
            const double d = std::min(clipBox.width(), clipBox.height()) * double(m_radius) / 100.0;
            clip.addRoundedRect(QRectF(clipBox), d / 2, d / 2);
        } else {
            clip.addRect(QRectF(clipBox));
        }
        // Grey and opacity are worked into the picture after the rebuild, so they apply to its
        // result.
        RebuildImage();
        if (m_grayscale == 1) ConvertGray(m_src);
        if (m_frameless) ApplyOpacity(m_opacity);
        // The inner save and restore keep the clip and the smoothing hint from reaching the frame
        // drawn below.
        dc->save();
        dc->setClipPath(clip, Qt::IntersectClip);
        const bool printing = IsPrinting(dc);
        dc->setRenderHint(QPainter::SmoothPixmapTransform, printing);
        // On screen the black layer shows m_display when there is one; a printer gets m_src in any
        // case.
        const QImage& shown = (!printing && m_layer == LAYER_BLACK && !m_display.isNull()) ? m_display : m_src;
        if (!pic.isEmpty()) dc->drawImage(pic, shown);
        dc->restore();
        m_clip = clip;
    }
    if (!m_frameless) {
        // CGRRect::Draw works on the object's own rectangle, so that is narrowed to the visible
        // part of the picture and put back afterwards. Without a picture, or with one wholly
        // outside the frame, the full frame is used. The fields are set directly because SetRect
        // would also start a new zoom or rebuild.
        const RectRecord saved = GetRect();
        const QRect box = clipBox.isNull() ? QRect(m_x, m_y, m_width, m_height) : clipBox;
        m_x = box.left();
        m_y = box.top();
        m_width = box.width();
        m_height = box.height();
        CGRRect::Draw(dc);
        m_x = saved.left;
        m_y = saved.top;
        m_width = saved.Width();
        m_height = saved.Height();
    }
    dc->restore();
}

void CGImg::RefreshFromField() {
    // The bound field's value is the path of a picture file; a negative index means no binding.
    // When the field is missing the picture stays and just the hit outline goes. An empty value
    // changes nothing, while a path that fails to load leaves no picture.
    const CGFld* f = m_fieldIndex >= 0 ? FindFieldByIndex(m_fieldIndex) : nullptr;
    if (!f) {
        m_clip = QPainterPath();
        return;
    }
    const QString value = f->GetValue();
    if (value.isEmpty()) return;
    LoadImageFile(value.toStdString());
    ApplyAdjustments();
}

void CGImg::AfterResize(int mirroredX, int mirroredY, int) {
    // Mirrors m_src alone; files 2 and 3 keep the pixels as they were loaded.
    if (!m_src.isNull() && (mirroredX || mirroredY)) m_src = m_src.mirrored(mirroredX != 0, mirroredY != 0);
}

void CGImg::SetRect(int left, int top, int right, int bottom, int notify) {
    CGRRect::SetRect(left, top, right, bottom, notify);
    if (m_src.isNull()) return;
    // The zoom depends on the frame, so it is set again with its present values after a size
    // change. When a zoom request is already pending, a rebuild is enough, and that happens only
    // if the caller wants one.
    if (!(m_req.mask & IA_ZOOM)) SetZoom(m_zoomMethod, m_scaleX, m_scaleY, notify);
    else if (notify) RebuildImage();
}

void CGImg::SetLayer(int layer, int) {
    SetZoom(m_zoomMethod, m_scaleX, m_scaleY, 0);
    SetOpacity(m_opacity, 0);
    SetAdjustment(IA_PANEL, layer, 0, 0, 1);
}

// ---- copies ----------------------------------------------------------------------

void CGImg::CopyFrom(const CGBase& other) { CGRRect::CopyFrom(other); }

void CGImg::CopyImageFrom(const CGImg& other) {
    CGRRect::CopyFrom(other);
    // The cast copies just the picture properties. The decoded pixels in m_src are not taken over
    // by this method, so the copy needs a rebuild before it shows them.
    static_cast<_tagGImgProp&>(*this) = static_cast<const _tagGImgProp&>(other);
    SharePictureFrom(other);
}

void CGImg::SharePictureFrom(const CGImg& other) {
    // The size must travel with the files, because RebuildFromPixels uses it to find rows in them.
    m_loaded = other.m_loaded;
    UsePictureFiles(other.GetName(), other.GetImageFilePath(), other.GetPixelFilePath(), other.GetMaskFilePath());
}

void CGImg::UsePictureFiles(const std::u16string& name, const std::string& file1, const std::string& file2,
                            const std::string& file3) {
    // Closed, not deleted: in a swap the same paths are given to the other object right
    // afterwards, and it still needs the files.
    for (PictureTempFile& f : m_files) f.Close();
    for (PictureTempFile& f : m_files) f.Open(std::string());  // forget the paths
    SetName(name);
    m_pictureLength = 0;
    // An empty first path means the source has no picture. The name has been taken over by then
    // and the length is 0.
    if (file1.empty()) return;
    m_files[0].Open(file1);
    m_files[1].Open(file2);
    m_files[2].Open(file3);
    const int64_t size = m_files[0].Size();
    m_pictureLength = size > 0 ? uint32_t(size) : 0;
    std::vector<uint8_t> mask;
    // The mask is brought into memory at once, while the pixels stay in their file. A missing or
    // empty mask file clears the old mask, which belonged to another picture.
    if (m_files[2].Read(mask) && !mask.empty()) m_mask = std::move(mask);
    else m_mask.clear();
}

// ---- element record -------------------------------------------------------------

int CGImg::WriteRecord(void* buffer, int size) const {
    // The whole size is known before anything is written: a buffer that is
    // too small is left untouched.
    const int n = CGBase::WriteRecord(nullptr, 0);
    std::vector<uint8_t> picture;
    if (m_files[0].IsOpen()) m_files[0].Read(picture);
    const int nameLen = int(brelo::U16Length(m_name, 260));
    // The sum is 64-bit so that a large picture cannot wrap it before the limit test. With a
    // 70-byte base record, a 5-character name and 1000 picture bytes it is 70 + 75 + 10 + 2 + 1000
    // = 1157. A null buffer just asks for this number; 0 means failure.
    const long long totalLL = (long long)n + 75 + 2LL * nameLen + 2 + (long long)picture.size();
    if (totalLL > 0x7FFFFFFF) return 0;
    const int total = int(totalLL);
    if (size > 0 && size < total) return 0;
    if (!buffer) return total;
    if (CGBase::WriteRecord(buffer, size) != n) return 0;
    auto* b = static_cast<uint8_t*>(buffer);
    // Bytes are copied one block at a time because several values, such as the colour at 113,
    // stand at unaligned offsets.
    auto put = [&](int off, const void* v, size_t len) { std::memcpy(b + off, v, len); };
    // The loaded size is written as it appears after a quarter turn: 400 x 300 at 90 degrees goes
    // out as 300 x 400. ReadRecord skips these two values and takes the size from the decoded
    // picture.
    const bool turned = m_rotation == 90 || m_rotation == 270;
    const int32_t lw = turned ? m_loaded.height() : m_loaded.width();
    const int32_t lh = turned ? m_loaded.width() : m_loaded.height();
    const int32_t opacity = m_opacity;
    const uint32_t m = uint32_t(picture.size());
    put(70, &lw, 4);
    put(74, &lh, 4);
    put(78, &m_scaleX, 4);
    put(82, &m_scaleY, 4);
    put(86, &m_contrast, 2);
    put(88, &m_brightness, 2);
    put(90, &m_grayscale, 4);
    put(94, &m_findPortrait, 4);
    put(98, &m_autoEffect, 4);
    put(102, &m_arrange, 2);
    put(104, &m_offsetX, 4);
    put(108, &m_offsetY, 4);
    put(112, &m_zoomMethod, 1);
    put(113, &m_imgColor, 4);
    put(117, &m_imgColorOption, 4);
    put(121, &m_radius, 4);
    put(125, &m_frameless, 4);
    put(129, &m_fieldIndex, 4);
    put(133, &nameLen, 4);
    put(137, &m, 4);
    put(141, &opacity, 4);
    put(145, m_name, 2u * nameLen);
    std::memset(b + 145 + 2 * nameLen, 0, 2);
    if (m) put(147 + 2 * nameLen, picture.data(), m);
    // Written last, over what the base record put at the start: the size must cover the name and
    // picture too, and ReadRecord compares it with its own sum.
    std::memcpy(b, &total, 4);
    return total;
}

int CGImg::ReadRecord(const void* buffer, int size) {
    if (!buffer || size < kImgRecordFixedSize + 2) return 0;
    const auto* b = static_cast<const uint8_t*>(buffer);
    int32_t recSize, nameLen, opacity;
    uint32_t m;
    std::memcpy(&recSize, b, 4);
    std::memcpy(&nameLen, b + 133, 4);
    std::memcpy(&m, b + 137, 4);
    std::memcpy(&opacity, b + 141, 4);
    // Checked before the length is used in an offset. 259 characters and the terminator fill the
    // 260-unit buffer.
    if (nameLen < 0 || nameLen > 259) return 0;
    const long long total = 147LL + 2LL * nameLen + m;
    // The buffer may be longer than the record, but the size stored in it must match the sum of
    // its parts exactly.
    if (total > size || recSize != total) return 0;
    char16_t term;
    std::memcpy(&term, b + 145 + 2 * nameLen, 2);
    if (term != 0) return 0;
    // The base part is tried on a temporary object, so a record refused up to here leaves this one
    // untouched. From CopyBaseProps on, the object changes.
    CGImg tmp;
    if (!tmp.ReadRecordBase(buffer, size, m_signature)) return 0;
    CopyBaseProps(tmp);
    std::memcpy(&m_scaleX, b + 78, 4);
    std::memcpy(&m_scaleY, b + 82, 4);
    std::memcpy(&m_contrast, b + 86, 2);
    std::memcpy(&m_brightness, b + 88, 2);
    std::memcpy(&m_grayscale, b + 90, 4);
    std::memcpy(&m_findPortrait, b + 94, 4);
    std::memcpy(&m_autoEffect, b + 98, 4);
    std::memcpy(&m_arrange, b + 102, 2);
    std::memcpy(&m_offsetX, b + 104, 4);
    std::memcpy(&m_offsetY, b + 108, 4);
    m_zoomMethod = b[112];
    std::memcpy(&m_imgColor, b + 113, 4);
    std::memcpy(&m_imgColorOption, b + 117, 4);
    std::memcpy(&m_radius, b + 121, 4);
    std::memcpy(&m_frameless, b + 125, 4);
    std::memcpy(&m_fieldIndex, b + 129, 4);
    // The record has four bytes for the opacity and the object one. Clamping before the cast
    // matters: 300 becomes 100, where a bare cast would give 44.
    m_opacity = uint8_t(std::clamp(opacity, 0, 100));
    // The name's units stand at an odd offset of the record.
    std::u16string name(size_t(nameLen), u'\0');
    if (nameLen > 0) std::memcpy(name.data(), b + 145, 2 * size_t(nameLen));
    // The result is not checked: a record whose picture cannot be decoded is still accepted, with
    // its properties but without pixels.
    if (m) LoadImageData(b + 147 + 2 * nameLen, m);
    else ClearPicture();
    // Must follow the load, which empties the name.
    SetName(name);
    ApplyAdjustments();
    return int(total);
}

// ---- stored form -----------------------------------------------------------------

bool CGImg::Serialize(brelo::Archive& ar) {
    // Storing has a single form, the newest. Loading follows the same order but leaves out or
    // narrows values by document version, so a new value needs a version test on the reading side.
    if (ar.IsStoring()) {
        if (!CGRRect::Serialize(ar)) return false;
        ar.WriteI32(m_loaded.width());
        ar.WriteI32(m_loaded.height());
        ar.WriteU32(m_scaleX);
        ar.WriteU32(m_scaleY);
        ar.WriteI16(m_contrast);
        ar.WriteI16(m_brightness);
        ar.WriteI32(m_grayscale);
        ar.WriteI32(m_findPortrait);
        ar.WriteI32(m_autoEffect);
        ar.WriteU16(m_arrange);
        ar.WriteI32(m_offsetX);
        ar.WriteI32(m_offsetY);
        ar.WriteU8(m_zoomMethod);
        ar.WriteU32(m_imgColor);
        ar.WriteI32(m_imgColorOption);
        ar.WriteU8(m_opacity);
        ar.WriteI32(m_frameless);
        ar.WriteI32(m_fieldIndex);
        const int32_t n = int32_t(brelo::U16Length(m_name, 260));
        ar.WriteI32(n);
        for (int32_t i = 0; i < n; ++i) ar.WriteU16(m_name[i]);
        std::vector<uint8_t> picture;
        // A picture file that cannot be read is stored as length 0, which loads as no picture.
        if (!m_files[0].IsOpen() || !m_files[0].Read(picture)) picture.clear();
        ar.WriteU32(uint32_t(picture.size()));
        if (!picture.empty()) ar.WriteBytes(picture.data(), picture.size());
        return ar.Ok();
    }
    // Everything is read into a copy first; a damaged form changes nothing.
    CGRRect base;
    // Starting from a copy of this object lets values absent from an older form keep what they
    // have now.
    base.CopyFrom(*this);
    // Documents before version 13 hold the plain CGBase form here, so the call is chosen by
    // version; the wrong one would shift everything read after it.
    const bool modernBase = DocVersionAtLeast(13);
    if (modernBase ? !base.CGRRect::Serialize(ar) : !base.CGBase::Serialize(ar)) return false;
    _tagGImgProp p = static_cast<const _tagGImgProp&>(*this);
    int32_t radius = m_radius;
    p.m_srcWidth = ar.ReadI32();
    p.m_srcHeight = ar.ReadI32();
    if (DocVersionAtLeast(8)) {
        p.m_scaleX = ar.ReadU32();
        p.m_scaleY = ar.ReadU32();
    } else {
        // Before version 8 the scales took 16 bits; the unit is the same.
        p.m_scaleX = ar.ReadU16();
        p.m_scaleY = ar.ReadU16();
    }
    p.m_contrast = ar.ReadI16();
    p.m_brightness = ar.ReadI16();
    p.m_grayscale = ar.ReadI32();
    if (DocVersionAtLeast(11)) {
        p.m_findPortrait = ar.ReadI32();
        p.m_autoEffect = ar.ReadI32();
    }
    p.m_arrange = ar.ReadU16();
    p.m_offsetX = ar.ReadI32();
    p.m_offsetY = ar.ReadI32();
    p.m_zoomMethod = ar.ReadU8();
    p.m_imgColor = ar.ReadU32();
    p.m_imgColorOption = ar.ReadI32();
    // Older documents had no opacity, so they load as fully opaque. Likewise m_frameless becomes 0
    // before version 2.
    p.m_opacity = DocVersionAtLeast(21) ? ar.ReadU8() : 100;
    if (!modernBase) radius = ar.ReadI32();
    p.m_frameless = DocVersionAtLeast(2) ? ar.ReadI32() : 0;
    p.m_fieldIndex = ar.ReadI32();
    const int32_t n = ar.ReadI32();
    if (!ar.Ok()) return false;
    // Tested before the string is allocated. Remaining counts bytes, hence two for each character.
    if (n < 0 || n > 259 || 2ull * uint64_t(n) > ar.Remaining()) {
        ar.Fail("picture name longer than its buffer");
        return false;
    }
    std::u16string name(size_t(n), u'\0');
    for (int32_t i = 0; i < n; ++i) name[i] = char16_t(ar.ReadU16());
    const uint32_t m = ar.ReadU32();
    if (!ar.Ok()) return false;
    // Keeps a damaged length from asking for up to 4 GB of memory in the next step.
    if (m > ar.Remaining()) {
        ar.Fail("picture longer than the stream");
        return false;
    }
    std::vector<uint8_t> picture(m);
    if (m && !ar.ReadBytes(picture.data(), m)) return false;

    // Reading is complete; from here on the object itself changes.
    m_signature = base.GetSignature();
    CGRRect::CopyFrom(base);
    m_radius = radius;
    static_cast<_tagGImgProp&>(*this) = p;
    // The properties are already in place, and the load then replaces the stored source size with
    // the decoded one.
    if (m) {
        LoadImageData(picture.data(), m);
    } else {
        ClearPicture();
        CloseFiles(false);
    }
    // The stored name is kept: loading from memory knows no file name.
    SetName(name);
    if (!DocVersionAtLeast(13)) {
        // Older designs measured the offsets on the screen.
        const int W = m_width, H = m_height;
        // Comes after the load because it needs the decoded size. The turn is the one in
        // OffsetImage, with the picture size taken from the scales. At rotation 90 with W = 1000,
        // w = 400 and old offsets (100, 50) the new ones are (50, 500).
        const int w = int((long long)m_srcWidth * m_scaleX / 10000), h = int((long long)m_srcHeight * m_scaleY / 10000);
        int ox = m_offsetX, oy = m_offsetY;
        if (m_flipX) ox = W - w - ox;
        if (m_flipY) oy = H - h - oy;
        switch (m_rotation) {
        case 90: m_offsetX = oy; m_offsetY = W - w - ox; break;
        case 180: m_offsetX = W - w - ox; m_offsetY = H - h - oy; break;
        case 270: m_offsetX = H - h - oy; m_offsetY = ox; break;
        default: m_offsetX = ox; m_offsetY = oy; break;
        }
    }
    ApplyAdjustments();
    return true;
}

// ---- property masks ------------------------------------------------------------------

void CGImg::CopyPropsByMask(const CGBase& src, const PropMask& m) {
    CGRRect::CopyPropsByMask(src, m);
    // Objects of another kind share just the base properties, which have been copied by now.
    const auto* s = dynamic_cast<const CGImg*>(&src);
    if (!s) return;
    if (m.Test(PB_SRCWIDTH)) m_srcWidth = s->m_srcWidth;
    if (m.Test(PB_SRCHEIGHT)) m_srcHeight = s->m_srcHeight;
    if (m.Test(PB_SCALEX)) m_scaleX = s->m_scaleX;
    if (m.Test(PB_SCALEY)) m_scaleY = s->m_scaleY;
    if (m.Test(PB_CONTRAST)) m_contrast = s->m_contrast;
    if (m.Test(PB_BRIGHTNESS)) m_brightness = s->m_brightness;
    if (m.Test(PB_GRAYSCALE)) m_grayscale = s->m_grayscale;
    if (m.Test(PB_FINDPORTRAIT)) m_findPortrait = s->m_findPortrait;
    if (m.Test(PB_AUTOEFFECT)) m_autoEffect = s->m_autoEffect;
    if (m.Test(PB_IMGCOLOR)) m_imgColor = s->m_imgColor;
    if (m.Test(PB_IMGCOLOROPTION)) m_imgColorOption = s->m_imgColorOption;
    if (m.Test(PB_OPACITY)) m_opacity = s->m_opacity;
    // The two directions have their own bits. From 0x21, an arrangement of 0x12 becomes 0x11 with
    // the first bit alone and 0x22 with the second alone. Free placement, 0x34, uses both halves,
    // so both bits are needed to carry it over.
    if (m.Test(PB_ARRANGEH)) m_arrange = uint16_t((m_arrange & ~0x0F) | (s->m_arrange & 0x0F));
    if (m.Test(PB_ARRANGEV)) m_arrange = uint16_t((m_arrange & 0x0F) | (s->m_arrange & ~0x0F));
    if (m.Test(PB_ZOOMMETHOD)) m_zoomMethod = s->m_zoomMethod;
    if (m.Test(PB_OFFSETX)) m_offsetX = s->m_offsetX;
    if (m.Test(PB_OFFSETY)) m_offsetY = s->m_offsetY;
    if (m.Test(PB_FIELDINDEX)) m_fieldIndex = s->m_fieldIndex;
    if (m.Test(PB_NAMELENGTH)) m_nameLength = s->m_nameLength;
    if (m.Test(PB_NAME)) {
        // SetName also sets the length, but the length has its own bit, so the value decided above
        // is put back.
        const int32_t keep = m_nameLength;
        SetName(s->GetName());
        m_nameLength = keep;
        m_fullPath = s->m_fullPath;
    }
    if (m.Test(PB_PICTURELENGTH)) m_pictureLength = s->m_pictureLength;
    if (m.Test(PB_PICTURE)) {
        // This brings the name and the picture length along with the files, even when their own
        // bits are not set. The pixels are then made anew from the new files.
        SharePictureFrom(*s);
        ApplyAdjustments();
    }
}

namespace {

// Exchanges the masked bits and leaves the rest: 0x12 and 0x21 with mask 0x0F become 0x11 and
// 0x22.
void SwapNibble(uint16_t& a, uint16_t& b, uint16_t mask) {
    const uint16_t av = a & mask, bv = b & mask;
    a = uint16_t((a & ~mask) | bv);
    b = uint16_t((b & ~mask) | av);
}

}  // namespace

void CGImg::SwapPropsByMask(CGBase& other, const PropMask& m) {
    CGRRect::SwapPropsByMask(other, m);
    auto* o = dynamic_cast<CGImg*>(&other);
    if (!o) return;
    if (m.Test(PB_SRCWIDTH)) std::swap(m_srcWidth, o->m_srcWidth);
    if (m.Test(PB_SRCHEIGHT)) std::swap(m_srcHeight, o->m_srcHeight);
    if (m.Test(PB_SCALEX)) std::swap(m_scaleX, o->m_scaleX);
    if (m.Test(PB_SCALEY)) std::swap(m_scaleY, o->m_scaleY);
    if (m.Test(PB_CONTRAST)) std::swap(m_contrast, o->m_contrast);
    if (m.Test(PB_BRIGHTNESS)) std::swap(m_brightness, o->m_brightness);
    if (m.Test(PB_GRAYSCALE)) std::swap(m_grayscale, o->m_grayscale);
    if (m.Test(PB_FINDPORTRAIT)) std::swap(m_findPortrait, o->m_findPortrait);
    if (m.Test(PB_AUTOEFFECT)) std::swap(m_autoEffect, o->m_autoEffect);
    if (m.Test(PB_IMGCOLOR)) std::swap(m_imgColor, o->m_imgColor);
    if (m.Test(PB_IMGCOLOROPTION)) std::swap(m_imgColorOption, o->m_imgColorOption);
    if (m.Test(PB_OPACITY)) std::swap(m_opacity, o->m_opacity);
    if (m.Test(PB_ARRANGEH)) SwapNibble(m_arrange, o->m_arrange, 0x0F);
    if (m.Test(PB_ARRANGEV)) SwapNibble(m_arrange, o->m_arrange, 0xFFF0);
    if (m.Test(PB_ZOOMMETHOD)) std::swap(m_zoomMethod, o->m_zoomMethod);
    if (m.Test(PB_OFFSETX)) std::swap(m_offsetX, o->m_offsetX);
    if (m.Test(PB_OFFSETY)) std::swap(m_offsetY, o->m_offsetY);
    if (m.Test(PB_FIELDINDEX)) std::swap(m_fieldIndex, o->m_fieldIndex);
    // Name, length and picture are not separated here: any bit in this range swaps all of them.
    if (m.AnyInRange(PB_NAMELENGTH, PB_PICTURE)) {
        // The two pictures change places. Each takes the other's loaded size
        // with its files, so that its pixels are read at their own size.
        const std::u16string name = GetName();
        // The own paths and size must be noted first, because SharePictureFrom overwrites them.
        const std::string f1 = GetImageFilePath(), f2 = GetPixelFilePath(), f3 = GetMaskFilePath();
        const QSize loaded = m_loaded;
        SharePictureFrom(*o);
        o->UsePictureFiles(name, f1, f2, f3);
        o->m_loaded = loaded;
    }
}

void CGImg::SwapPropsByMaskRefresh(CGBase& other, const PropMask& m) {
    auto* o = dynamic_cast<CGImg*>(&other);
    SwapCommonByMask(other, m, true, o != nullptr);
    // Another kind of object has no picture properties; of those handled below, the rotation is
    // the one still exchanged.
    if (!o) {
        if (m.Test(PB_ROTATION)) std::swap(m_rotation, other.m_rotation);
        return;
    }
    if (m.Test(PB_SRCWIDTH)) std::swap(m_srcWidth, o->m_srcWidth);
    if (m.Test(PB_SRCHEIGHT)) std::swap(m_srcHeight, o->m_srcHeight);
    if (m.Test(PB_CONTRAST)) {
        // The pattern for the properties below that have a setter: note the own value, pass the
        // other's to the setter, then give the other the noted value directly. This object thus
        // reacts to the change, while the other just stores it. The note is needed because the
        // setter replaces the value.
        const int16_t mine = m_contrast;
        SetBrightnessContrast(m_brightness, o->m_contrast, 0);
        o->m_contrast = mine;
    }
    if (m.Test(PB_BRIGHTNESS)) {
        const int16_t mine = m_brightness;
        SetBrightnessContrast(o->m_brightness, m_contrast, 0);
        o->m_brightness = mine;
    }
    if (m.Test(PB_GRAYSCALE)) { const int32_t v = m_grayscale; SetGrayscale(o->m_grayscale, 0); o->m_grayscale = v; }
    if (m.Test(PB_FINDPORTRAIT)) { const int32_t v = m_findPortrait; SetFindPortrait(o->m_findPortrait, 0); o->m_findPortrait = v; }
    if (m.Test(PB_AUTOEFFECT)) { const int32_t v = m_autoEffect; SetAutoEffect(o->m_autoEffect, 0); o->m_autoEffect = v; }
    // One pass for the horizontal half of the arrangement and one for the rest, each without a
    // rebuild.
    for (const auto& [bit, mask] : {std::pair{PB_ARRANGEH, uint16_t(0x0F)}, std::pair{PB_ARRANGEV, uint16_t(0xFFF0)}}) {
        if (!m.Test(bit)) continue;
        const uint16_t mine = m_arrange;
        SetArrangeFlags((m_arrange & ~mask) | (o->m_arrange & mask), 0);
        o->m_arrange = uint16_t((o->m_arrange & ~mask) | (mine & mask));
    }
    if (m.Test(PB_IMGCOLOR)) std::swap(m_imgColor, o->m_imgColor);
    if (m.Test(PB_IMGCOLOROPTION)) std::swap(m_imgColorOption, o->m_imgColorOption);
    if (m.Test(PB_OPACITY)) std::swap(m_opacity, o->m_opacity);
    if (m.Test(PB_RADIUS)) std::swap(m_radius, o->m_radius);
    if (m.Test(PB_ROTATION)) { const int32_t v = m_rotation; SetRotation(o->m_rotation, 0); o->m_rotation = v; }
    if (m.Test(PB_ZOOMMETHOD) || m.Test(PB_SCALEX) || m.Test(PB_SCALEY)) {
        // SetZoom takes all three values together, so the swap is made on local copies and applied
        // in one call. Values whose bit is not set go in unchanged.
        uint8_t zm = m_zoomMethod;
        uint32_t sx = m_scaleX, sy = m_scaleY;
        if (m.Test(PB_ZOOMMETHOD)) std::swap(zm, o->m_zoomMethod);
        if (m.Test(PB_SCALEX)) std::swap(sx, o->m_scaleX);
        if (m.Test(PB_SCALEY)) std::swap(sy, o->m_scaleY);
        SetZoom(zm, sx, sy, 0);
    }
    if (m.Test(PB_OFFSETX)) std::swap(m_offsetX, o->m_offsetX);
    if (m.Test(PB_OFFSETY)) std::swap(m_offsetY, o->m_offsetY);
    if (m.Test(PB_FIELDINDEX)) {
        std::swap(m_fieldIndex, o->m_fieldIndex);
        // With equal indices both objects already show the same field, so there is nothing to
        // load.
        if (m_fieldIndex != o->m_fieldIndex) RefreshFromField();
    }
    if (m.Test(PB_FLIPX)) { const int32_t v = m_flipX; SetFlipX(o->m_flipX, 0); o->m_flipX = v; }
    if (m.Test(PB_FLIPY)) { const int32_t v = m_flipY; SetFlipY(o->m_flipY, 0); o->m_flipY = v; }
    if (m.AnyInRange(PB_NAMELENGTH, PB_PICTURE)) {
        // Both paths are noted first because LoadImageFile clears and resets m_fullPath.
        const std::string mine = m_fullPath;
        const std::string theirs = o->m_fullPath;
        if (!theirs.empty()) LoadImageFile(theirs);
        o->m_fullPath = mine;
    }
}
