// The picture object: a rounded-rectangle frame holding one picture. The
// picture's file bytes, source pixels and transparency mask live in
// temporary files; what is shown goes through a chain of adjustments that
// callers request and RebuildImage applies in one fixed order.
#pragma once
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "model/CGShapes.h"
#include "model/PictureFiles.h"

struct _tagGImgProp {
    int32_t m_srcWidth = 0;
    int32_t m_srcHeight = 0;
    uint32_t m_scaleX = 10000;     // 1/10000
    uint32_t m_scaleY = 10000;
    int16_t m_contrast = 0;        // -100..100
    int16_t m_brightness = 0;      // -256..255
    int32_t m_grayscale = 0;
    int32_t m_findPortrait = 0;
    int32_t m_autoEffect = 0;
    uint16_t m_arrange = 0x11;     // low nibble horizontal, high vertical; 52: offsets place it
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    uint8_t m_zoomMethod = 0;      // 0 fit width, 1 fit height, 2 stretch, 3 user scale
    uint8_t m_opacity = 100;       // percent
    uint32_t m_imgColor = 0xFFFFFF;
    int32_t m_imgColorOption = 0;
    int32_t m_frameless = 0;
    int32_t m_fieldIndex = -1;
    int32_t m_nameLength = 0;
    char16_t m_name[260] = {};     // file name without folder, at most 259 characters
    uint32_t m_pictureLength = 0;  // bytes of temporary file 1
};

// Adjustment request bits (and applied-state bits).
enum ImageAdjust : int32_t {
    IA_ZOOM = 1, IA_CONTRAST = 2, IA_BRIGHTNESS = 4, IA_GRAY = 8, IA_ROTATE = 16, IA_MIRRORX = 32,
    IA_MIRRORY = 64, IA_AUTOEFFECT = 128, IA_PORTRAIT = 256, IA_PANEL = 512, IA_OPACITY = 1024,
};

inline constexpr int kImageSizeLimit = 2080;
inline constexpr int kImgRecordFixedSize = kElementRecordBaseSize + 75;  // + 2n + 2 + m

// Halftone settings of the black-panel preview on screen. A threshold of 0
// would show every picture white, so the default is a plain 50 % threshold.
struct BlackPanelHalftone {
    int type = 0;       // 5 or 6: plain grey
    int method = 0;     // 1 random noise, 2 error term over 12 neighbours, else plain
    int threshold = 50; // percent
    int noise = 0;      // percent
};
extern BlackPanelHalftone BlackPanelHalftoneSettings;

class CGImg : public CGRRect, public _tagGImgProp {
public:
    CGImg();
    ~CGImg() override;

    int GetLayer() const override { return m_layer; }
    void SetLayer(int layer, int flag) override;
    int HitTest(int x, int y) override;
    int WriteRecord(void* buffer, int size) const override;
    int ReadRecord(const void* buffer, int size) override;
    void Draw(QPainter* dc) override;
    void RefreshFromField() override;
    void AfterResize(int mirroredX, int mirroredY, int notify) override;
    bool Serialize(brelo::Archive& ar) override;
    void SetRect(int left, int top, int right, int bottom, int notify) override;
    using CGBase::SetRect;
    using CGBase::SetFlipX;
    using CGBase::SetFlipY;
    void CopyFrom(const CGBase& other) override;
    void CopyPropsByMask(const CGBase& src, const PropMask& mask) override;
    void SwapPropsByMask(CGBase& other, const PropMask& mask) override;
    void SwapPropsByMaskRefresh(CGBase& other, const PropMask& mask) override;
    bool HasContent() const override { return !m_src.isNull(); }
    int GetFieldIndex() const override { return m_fieldIndex; }
    void FreeContent() override { ClearPicture(); }

    // Loading and saving.
    int LoadImageFile(const std::string& path);
    int LoadImageData(const void* bytes, size_t length);
    bool SaveImageFile(const std::string& path) const;
    std::string GetImageFilePath() const { return m_files[0].Path(); }
    std::string GetPixelFilePath() const { return m_files[1].Path(); }
    std::string GetMaskFilePath() const { return m_files[2].Path(); }
    void ClearPicture();

    // Placement in the frame (frame-relative).
    QSize GetDisplaySize() const;
    RectRecord GetImageRect() const;
    QPoint GetImageOffset() const;
    void OffsetImage(int x, int y);
    void OffsetImageBy(int x, int y) { OffsetImage(x, y); }
    void RotateOffset(int dx, int dy);
    void SetArrangeFlags(int flags, int refresh);

    // Copies share the temporary files.
    void CopyImageFrom(const CGImg& other);
    void SharePictureFrom(const CGImg& other);
    void UsePictureFiles(const std::u16string& name, const std::string& file1, const std::string& file2,
                         const std::string& file3);

    // Adjustments.
    void SetAdjustment(int bit, int32_t v0, int32_t v1, int32_t v2, int refresh);
    void SetZoom(int method, uint32_t scaleX, uint32_t scaleY, int refresh);
    void SetBrightnessContrast(int brightness, int contrast, int refresh);
    void SetGrayscale(int flag, int refresh);
    void SetAutoEffect(int flag, int refresh);
    void SetFindPortrait(int flag, int refresh);
    void SetRotation(int degrees, int refresh);
    void SetFlipX(int flag, int refresh);
    void SetFlipY(int flag, int refresh);
    void SetOpacity(int percent, int refresh);
    void ApplyAdjustments();
    int RebuildImage();
    void FlipHorizontal(int* rotation, int* flipX, int* flipY, int refresh);
    void FlipVertical(int* rotation, int* flipX, int* flipY, int refresh);
    void RotateBy(int degrees, int* rotation, int* flipX, int* flipY, int refresh);

    // State for callers and tests.
    int GetRequestMask() const { return m_req.mask; }
    int GetAppliedState() const { return m_applied; }
    const QImage& SourcePicture() const { return m_src; }
    const QImage& DisplayCopy() const { return m_display; }
    QSize LoadedSize() const { return m_loaded; }
    const std::vector<uint8_t>& TransparencyMask() const { return m_mask; }
    std::u16string GetName() const;
    const std::string& GetFullPath() const { return m_fullPath; }
    const QPainterPath& ClipRegion() const { return m_clip; }
    RectRecord FaceRect() const { return m_face; }

private:
    struct Requests {
        int32_t mask = 0;
        uint8_t zoomMethod = 0;
        uint32_t scaleX = 0, scaleY = 0;
        int16_t contrast = 0, brightness = 0;
        int32_t gray = 0, rotation = 0, mirrorX = 0, mirrorY = 0, autoEffect = 0, portrait = 0;
        uint8_t panel = 0, opacity = 100;
    };

    // Loading steps shared by files, memory and the stored form.
    int LoadFromTempFile1(const std::vector<uint8_t>& bytes);
    void BuildMask();
    void WritePixelsAndMask();
    void RebuildFromPixels();
    void SetName(const std::u16string& name);
    void CloseFiles(bool files12Only);

    // 24-bit rows (blue, green, red), top-down, padded to 4 bytes, and back
    // into a picture of the same size (alpha kept).
    static std::vector<uint8_t> PixelRows(const QImage& img);
    static void PutPixelRows(QImage& img, const uint8_t* rows);
    void SetFlagAdjustment(int32_t stored, int bit, int flag, int refresh);

    // Pipeline pieces.
    void ComputeScales(int method, uint32_t& sx, uint32_t& sy) const;
    void RunLibCv(bool portrait, bool effect);
    void ConvertGray(QImage& img) const;
    void ApplyOpacity(int percent);
    void PanelConvert(int mode);
    void MakeDisplayCopy();
    void SetOrientation(int state, int* rotation, int* flipX, int* flipY, int refresh, bool turnFrame);

    QImage m_src;        // ARGB32, alpha from the opacity step
    QImage m_display;    // black-panel copy at display size
    QSize m_loaded;
    PictureTempFile m_files[3];
    std::vector<uint8_t> m_mask;       // one byte a pixel, 255 opaque
    std::vector<uint8_t> m_processed;  // pixels after the automatic effect
    std::string m_fullPath;
    Requests m_req;
    int32_t m_applied = 0;
    RectRecord m_face;
    QPainterPath m_clip;
};

// The outside image library, bound once for the process.
int BindImageLibrary(const std::string& path);
void UnbindImageLibrary();
bool ImageLibraryBound();
