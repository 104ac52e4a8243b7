// The imaging kit over QImage: load with format detection, quarter turns,
// brightness and contrast, and the save by format with its resolution,
// GIF through giflib with the palette and its transparent entry.
#include "properties/CxxImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <vector>

#include <gif_lib.h>

namespace {

// GIF output through giflib: the picture as 8-bit indices over its palette
// (padded to a power of two), with its transparent entry.
bool WriteGif(const QImage& indexed, const QString& path, int transparent) {
    const QVector<QRgb> table = indexed.colorTable();
    // A GIF colour table must have a power of two entries, from 2 to 256, and giflib refuses other
    // sizes. A palette of 5 colours grows to 8, with the 3 spare entries black.
    int size = 2;
    while (size < table.size() && size < 256) size *= 2;
    std::vector<GifColorType> colours(size_t(size), GifColorType{0, 0, 0});
    for (int i = 0; i < table.size() && i < size; ++i)
        colours[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
    int error = 0;
    const QByteArray name = QFile::encodeName(path);
    GifFileType* gif = EGifOpenFileName(name.constData(), false, &error);
    if (!gif) return false;
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    // Colour resolution 8 and background index 0. A failed map makes `ok` false, and each later
    // step is skipped, but the file is still closed at the end.
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK;
    // The graphics control extension applies to the image that follows it, so it must be written
    // before the image descriptor.
    if (ok && transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = 0;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK;
    }
    // Not interlaced and without a palette of its own, so the image uses the global one from the
    // screen descriptor.
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_OK;
    if (map) GifFreeMapObject(map);
    // The close comes first in the condition so that it also runs after an earlier failure; with
    // `ok` in front, the handle would stay open.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

}  // namespace

// A failed load empties the picture, so IsValid turns false, but leaves the other fields as they
// were.
bool CxxImage::Load(const QString& path) {
    QImageReader reader(path);
    // The format comes from the file's content, so a PNG named .bmp is still recognised as PNG.
    reader.setDecideFormatFromContent(true);
    const QByteArray fmt = reader.format().toLower();
    QImage img = reader.read();
    if (img.isNull()) {
        image_ = QImage();
        return false;
    }
    format_ = fmt == "bmp" ? Bmp : fmt == "gif" ? Gif : (fmt == "jpeg" || fmt == "jpg") ? Jpeg : fmt == "png" ? Png : Unknown;
    // Only palette pictures report their real depth; the rest count as 32 with alpha and 24
    // without. An 8-bit greyscale image without a palette therefore counts as 24.
    bpp_ = img.format() == QImage::Format_Indexed8 || img.format() == QImage::Format_Mono ||
                   img.format() == QImage::Format_MonoLSB
               ? img.depth()
               : img.hasAlphaChannel() ? 32 : 24;
    transparent_ = -1;
    if (img.format() == QImage::Format_Indexed8 || img.format() == QImage::Format_Mono) {
        const QVector<QRgb> table = img.colorTable();
        for (int i = 0; i < table.size(); ++i)
            if (qAlpha(table[i]) == 0) {
                transparent_ = i;
                break;
            }
    }
    dpmX_ = img.dotsPerMeterX();
    dpmY_ = img.dotsPerMeterY();
    quality_ = 90;
    image_ = img;
    return true;
}

void CxxImage::Rotate(int degrees) {
    // Whole turns such as 0, 360 or -720 return before the conversion, so the picture keeps its
    // pixel format and palette.
    if (image_.isNull() || degrees % 360 == 0) return;
    // The alpha channel leaves the corners of a slanted turn transparent, which lets the white
    // fill below show through.
    QImage src = image_.convertToFormat(QImage::Format_ARGB32);
    QTransform t;
    t.rotate(degrees);
    QImage turned = src.transformed(t, Qt::SmoothTransformation);
    if (degrees % 90 != 0) {
        // Corners outside the turned picture are white.
        QImage filled(turned.size(), QImage::Format_ARGB32);
        filled.fill(Qt::white);
        QPainter p(&filled);
        p.drawImage(0, 0, turned);
        turned = filled;
    }
    image_ = turned;
}

// Contrast stretches the distance from the middle value 128, then brightness shifts it. With v
// 200, brightness 10 and contrast 50: 72 * 150 / 100 = 108, plus 138 gives 246. Multiplying before
// dividing matters, as 150 / 100 alone would be cut to 1.
int CxxImage::LightValue(int v, int brightness, int contrast) {
    return std::clamp((v - 128) * (100 + contrast) / 100 + 128 + brightness, 0, 255);
}

void CxxImage::Light(int brightness, int contrast) {
    if (image_.isNull() || (brightness == 0 && contrast == 0)) return;
    uint8_t lut[256];
    for (int v = 0; v < 256; ++v) lut[v] = uint8_t(LightValue(v, brightness, contrast));
    // A palette picture changes only its colours. The pixel indices stay, so transparent_ still
    // points to the same entry, and alpha is kept.
    if (image_.format() == QImage::Format_Indexed8) {
        QVector<QRgb> table = image_.colorTable();
        for (QRgb& c : table) c = qRgba(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)], qAlpha(c));
        image_.setColorTable(table);
        return;
    }
    image_ = image_.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image_.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < image_.width(); ++x)
            row[x] = qRgba(lut[qRed(row[x])], lut[qGreen(row[x])], lut[qBlue(row[x])], qAlpha(row[x]));
    }
}

CxxImage::Format CxxImage::FormatOfExtension(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"gif") return Gif;
    if (ext == u"jpg" || ext == u"jpe" || ext == u"jpeg") return Jpeg;
    if (ext == u"png") return Png;
    // An unknown or absent extension gives BMP, not Unknown.
    return Bmp;
}

bool CxxImage::SaveRendered(const QImage& rendered, const QString& path, Format format) const {
    QImage out;
    if (bpp_ < 16 && !image_.colorTable().isEmpty()) {
        // Each rendered pixel takes the nearest colour of the source palette.
        out = rendered.convertToFormat(QImage::Format_Indexed8, image_.colorTable(), Qt::ThresholdDither | Qt::AvoidDither);
    } else {
        // RGB888 has no alpha, so transparency in `rendered` is not written.
        out = rendered.convertToFormat(QImage::Format_RGB888);
    }
    // A resolution of 0 is unknown and leaves the one `rendered` brings along.
    if (dpmX_ > 0) out.setDotsPerMeterX(dpmX_);
    if (dpmY_ > 0) out.setDotsPerMeterY(dpmY_);
    switch (format) {
    case Gif: {
        const QImage indexed = out.format() == QImage::Format_Indexed8
                                   ? out
                                   : out.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        // The index refers to the source's palette. A true-colour source gets a newly picked
        // palette, where that index would have no meaning, so it passes -1.
        return WriteGif(indexed, path, bpp_ < 16 ? transparent_ : -1);
    }
    case Jpeg: return out.convertToFormat(QImage::Format_RGB888).save(path, "JPEG", quality_);
    case Png: return out.save(path, "PNG");
    // Unknown ends here as well and is written as BMP.
    default: return out.save(path, "BMP");
    }
}
