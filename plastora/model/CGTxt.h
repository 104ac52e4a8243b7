// The text object: one line of text in a frame, with margins, alignment,
// face, size, style and colour, turned by 0, 90, 180 or 270 degrees,
// optionally bound to a data field and optionally fitted to its frame.
#pragma once
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "model/CGBase.h"

struct _tagGTxtProp {
    uint16_t m_marginLeft = 4, m_marginTop = 4, m_marginRight = 4, m_marginBottom = 4;
    uint8_t m_align = 0x11;   // low nibble 0 left, 1 centre, 2 right, 3 justify; high 0 top, 1 middle, 2 bottom
    int32_t m_textOption = 0; // low nibble 4: the font height is fitted to the box
    int32_t m_size = 12;      // in the design's text size unit
    uint8_t m_style = 0;      // 1 bold, 2 italic, 4 underline, 8 strike-out
    uint32_t m_textColor = 0;
    char16_t m_face[32] = u"Arial";
    int32_t m_fieldIndex = -1;
    uint32_t m_length = 0;
    std::unique_ptr<char16_t[]> m_text;  // length + 1 units, terminated; null when never set
};

// Text record offsets behind the 70-byte base part.
inline constexpr int kTxtRecordFixedSize = 166;  // + 2 * length
inline constexpr int kTxtFaceUnits = 32;

class CGTxt : public CGBase, public _tagGTxtProp {
public:
    CGTxt();
    int HitTest(int x, int y) override;
    int WriteRecord(void* buffer, int size) const override;
    int ReadRecord(const void* buffer, int size) override;
    void Draw(QPainter* dc) override;
    void RefreshFromField() override;
    bool Serialize(brelo::Archive& ar) override;
    void CopyFrom(const CGBase& other) override;
    void CopyPropsByMask(const CGBase& src, const PropMask& mask) override;
    void SwapPropsByMask(CGBase& other, const PropMask& mask) override;
    void SwapPropsByMaskRefresh(CGBase& other, const PropMask& mask) override;
    bool HasContent() const override { return m_length != 0; }
    int GetFieldIndex() const override { return m_fieldIndex; }
    void FreeContent() override;

    // Text as rendered on the object's layer.
    uint32_t GetTextColor(QPainter* dc) const;
    // The font height at which the text fits the box (negative: character
    // height). Returns the height; writes it and the box when asked.
    int FitTextHeight(QPainter* dc, int textOption, const RectRecord* box, const char16_t* text, int* height,
                      int* width, RectRecord* boxOut);
    // Extent of one line at a trial font height; width and height exchanged
    // for 90 and 270 degrees.
    void MeasureTextRect(QPainter* dc, int flags, const char16_t* text, int height, int width, RectRecord* out);
    // Extent of a sample text for a face and size, grown by the margins.
    static QSize MeasureText(QPainter* dc, const char16_t* text, const char16_t* face, int size, int a, int b, int c,
                             int d, int bold, int italic, int underline);

    void SetText(const QString& text);
    QString GetText() const;
    void SetFace(const QString& face);
    QString GetFace() const;
    RectRecord GetTextBounds() const { return m_textBounds; }
    // Font height in dots for a size in the text size unit (negative).
    static int FontHeightForSize(int size);

private:
    uint32_t StoredUnits() const;
    RectRecord m_textBounds;
};

// The start point and bounds of a line of cx by cy in a box of W by H for a
// rotation and alignment, relative to the box's top-left corner.
struct TextPlacement {
    int sx = 0, sy = 0;
    RectRecord bounds;
    int W = 0, H = 0;  // box extents after the exchanges of justified quarter turns
};
TextPlacement PlaceText(int rotation, int align, int W, int H, int cx, int cy);

// Advances of justified text: `widths` are the characters' own widths,
// `spare` is the box width minus the text width. The last character keeps
// its own width; a text of fewer than 2 characters gets no advances.
std::vector<int> JustifyAdvances(const std::vector<int>& widths, int spare);
