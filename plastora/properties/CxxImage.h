// The program's small imaging kit over QImage: a picture loaded with its
// format detected, turned, lit by brightness and contrast, and saved by
// format (BMP 1, GIF 2, JPEG 3, PNG 4) with its resolution; a picture of
// fewer than 16 bits per pixel is written with its own depth and palette.
#pragma once
#include <QImage>
#include <QString>

class CxxImage {
public:
    enum Format { Unknown = 0, Bmp = 1, Gif = 2, Jpeg = 3, Png = 4 };

    bool Load(const QString& path);
    bool IsValid() const { return !image_.isNull(); }
    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }
    void SetImage(const QImage& image) { image_ = image; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // Bits per pixel of the file as loaded (1, 4, 8, 24 or 32).
    int Bpp() const { return bpp_; }
    Format SourceFormat() const { return format_; }
    int JpegQuality() const { return quality_; }
    // Index of the transparent palette entry; -1 when none.
    int TransparentIndex() const { return transparent_; }

    // Turns the picture by `degrees` clockwise; quarter turns keep every
    // pixel, other angles grow the picture and fill the corners white.
    void Rotate(int degrees);
    // v -> (v - 128) * (100 + contrast) / 100 + 128 + brightness, in 0..255.
    void Light(int brightness, int contrast);
    static int LightValue(int v, int brightness, int contrast);

    // Writes `rendered` (the picture drawn at its output size) in `format`.
    // A source of fewer than 16 bits per pixel keeps its depth, palette and
    // transparent index; resolution and JPEG quality are the source's.
    bool SaveRendered(const QImage& rendered, const QString& path, Format format) const;
    static Format FormatOfExtension(const QString& path);

private:
    QImage image_;
    int bpp_ = 24;
    Format format_ = Unknown;
    int quality_ = 90;
    int transparent_ = -1;
    int dpmX_ = 0, dpmY_ = 0;
};
