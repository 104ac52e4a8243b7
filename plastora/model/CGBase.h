// The base of every drawable object of a card design: the shared property
// record, layer colours, outline drawing, hit distance, the flat element
// record of the clipboard and the version-gated serial form.
//
// Design units are integer dots of a 300-DPI card; x grows to the right, y
// downwards. Colours are 32-bit values with red in the low byte.
#pragma once
#include <QPainterPath>
#include <QPoint>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "model/PropMask.h"

class QPainter;
class QColor;
namespace brelo {
class Archive;
}

// Card side of an object.
enum CardSide : uint8_t {
    SIDE_PAGE1_FRONT = 0,
    SIDE_PAGE1_BACK = 1,
    SIDE_PAGE2_FRONT = 2,
    SIDE_PAGE2_BACK = 3,
};

// Print layer (ribbon panel) of an object.
enum LayerCode : uint8_t {
    LAYER_COLOR = 1,
    LAYER_BLACK = 2,
    LAYER_OVERLAY = 4,
    LAYER_FLUORESCENT = 8,
};

// Element type of a design element.
enum ElementType : int32_t {
    ET_RECT = 0,
    ET_RRECT = 1,
    ET_OVAL = 2,
    ET_LINE = 3,
    ET_IMAGE = 4,
    ET_TEXT = 5,
    ET_BARCODE = 6,
};
inline constexpr int kElementTypeCount = 7;

// Design units.
inline constexpr int kDesignDpi = 300;
inline constexpr int kCardWidthDots = 1012;
inline constexpr int kCardHeightDots = 636;

// Class signatures: two ASCII characters, the first in bits 8-15.
inline constexpr int32_t SigOf(char a, char b) { return (int32_t(uint8_t(a)) << 8) | uint8_t(b); }
inline constexpr int32_t SIG_BASE = SigOf('_', '_');
inline constexpr int32_t SIG_RECT = SigOf('R', 'E');
inline constexpr int32_t SIG_RRECT = SigOf('R', 'R');
inline constexpr int32_t SIG_OVAL = SigOf('O', 'V');
inline constexpr int32_t SIG_LINE = SigOf('L', 'I');
inline constexpr int32_t SIG_TEXT = SigOf('T', 'E');
inline constexpr int32_t SIG_BARCODE = SigOf('B', 'A');
inline constexpr int32_t SIG_IMAGE = SigOf('I', 'M');

// Hit codes.
inline constexpr int HIT_BODY = 0x8000;
inline constexpr int HIT_CONTENT = 0xC000;  // on a text's or picture's drawn area

// Left, top, right, bottom.
struct RectRecord {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const RectRecord&) const = default;
};

// Outline point kinds.
enum PointKind : uint8_t {
    PT_CLOSEFIGURE = 1,
    PT_LINETO = 2,
    PT_BEZIERTO = 4,
    PT_MOVETO = 6,
};
inline constexpr int kOutlineCapacity = 20;  // callers' point buffers

static_assert(std::endian::native == std::endian::little, "records are written in host order");

// The flat record of one graphic object (clipboard). Subclasses append
// their own part behind these 70 bytes and add its length to `size`.
#pragma pack(push, 1)
struct ElementRecord {
    int32_t size;
    int32_t signature;  // element type in the records of design elements
    uint8_t side;
    uint8_t layer;
    int32_t fixed;
    int32_t x, y, width, height;
    int32_t rotation;
    uint16_t penStyle, penWidth;
    uint32_t penColor;
    int32_t filled;
    uint32_t fillColor;
    int32_t flipX, flipY;
    int32_t laserPower, laserSpeed, laserAngle;
};
#pragma pack(pop)
static_assert(sizeof(ElementRecord) == 70);
static_assert(offsetof(ElementRecord, fixed) == 10);
static_assert(offsetof(ElementRecord, penStyle) == 34);
static_assert(offsetof(ElementRecord, fillColor) == 46);
static_assert(offsetof(ElementRecord, laserAngle) == 66);
inline constexpr int kElementRecordBaseSize = 70;

// The property record shared by all graphic objects.
struct _tagGBaseProp {
    uint8_t m_side = 0;            // CardSide
    uint8_t m_layer = 0;           // LayerCode
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;           // kept >= 0 by SetRect
    int32_t m_height = 0;          // kept >= 0 by SetRect
    int32_t m_rotation = 0;        // degrees
    int32_t m_fixed = 0;           // "Object Fixed": the mouse tools leave it alone
    uint16_t m_penStyle = 0;       // 0 solid, 1-10 dashed, 255 no outline
    uint16_t m_penWidth = 1;
    uint32_t m_penColor = 0;
    int32_t m_filled = 1;
    uint32_t m_fillColor = 0xFFFFFF;
    int32_t m_fillTransparency = 0;  // kept and stored (one byte), not drawn
    int32_t m_laserPower = 0;
    int32_t m_laserSpeed = 0;
    int32_t m_laserReserved = 0;
    int32_t m_laserAngle = 0;
    int32_t m_reserved[3] = {0, 0, 0};
    int32_t m_reserved13[13] = {};
};

// Argument records of element creation.
struct PenRecord {
    uint16_t style = 0;
    uint16_t width = 1;
    uint32_t color = 0;
};
struct FillRecord {
    int32_t filled = 0;
    uint32_t color = 0xFFFFFF;
    uint32_t transparency = 0;  // low byte
};

class CGBase : public _tagGBaseProp {
public:
    CGBase();
    virtual ~CGBase();

    virtual int GetLayer() const;
    // Stores layers 0, 1 and 2 only; pictures override it.
    virtual void SetLayer(int layer, int flag);
    // HIT_BODY when the distance is within the hit tolerance, else 0.
    virtual int HitTest(int x, int y);
    // Distance of a point to the object in dots; 1000 outside the grown frame.
    virtual int Distance(int x, int y);
    // Writes the element record; with a null buffer returns its size; a
    // positive size below the total returns 0.
    virtual int WriteRecord(void* buffer, int size) const;
    // Reads an element record written by WriteRecord into this object.
    // Returns the bytes used, or 0 for a record that is short, damaged or of
    // another class (the object is then left unchanged).
    virtual int ReadRecord(const void* buffer, int size);
    // Draws in design units on a painter whose transform the caller set.
    virtual void Draw(QPainter* dc);
    virtual void RefreshFromField();
    virtual void AfterResize(int mirroredX, int mirroredY, int notify);
    // Stores or loads the serial form; false when the archive failed or the
    // stored data are damaged (the caller then drops the object).
    virtual bool Serialize(brelo::Archive& ar);
    // Normalises reversed corners (toggling the flips) and stores the frame.
    virtual void SetRect(int left, int top, int right, int bottom, int notify);
    void SetRect(const RectRecord& r, int notify) { SetRect(r.left, r.top, r.right, r.bottom, notify); }
    void SetRect(int left, int top, int right, int bottom) { SetRect(left, top, right, bottom, 1); }
    void SetRect(const RectRecord& r) { SetRect(r.left, r.top, r.right, r.bottom, 1); }
    // Copies the whole property record and the flips.
    virtual void CopyBaseProps(const CGBase& other);
    // The outline as points with kinds, the interior region (may be null)
    // and the bounds; returns the point count (at most kOutlineCapacity).
    virtual int GetOutline(QPainter* dc, QPoint* points, uint8_t* kinds, QPainterPath* interior,
                           QPainterPath* band, RectRecord* bounds);
    // CopyBaseProps plus the subclass's own fields (same class only).
    virtual void CopyFrom(const CGBase& other);

    // Property-mask transfers with another object of the same class; each
    // class handles its own bits and calls its base.
    virtual void CopyPropsByMask(const CGBase& src, const PropMask& mask);
    virtual void SwapPropsByMask(CGBase& other, const PropMask& mask);
    virtual void SwapPropsByMaskRefresh(CGBase& other, const PropMask& mask);

    // Content and binding, for the design element's marks and edit shadow.
    virtual bool HasContent() const { return false; }
    virtual int GetFieldIndex() const { return -1; }
    // Frees the content (text, data, picture) of an edit shadow.
    virtual void FreeContent() {}

    RectRecord GetRect() const { return {m_x, m_y, m_x + m_width, m_y + m_height}; }
    uint32_t GetFillColor(QPainter* dc) const;
    uint32_t GetPenColor(QPainter* dc) const;
    void DrawOutline(QPainter* dc);
    void StrokeOutline(uint32_t color, QPainter* dc, bool round, int width);
    int GetFlipX() const { return m_flipX; }
    int GetFlipY() const { return m_flipY; }
    void SetFlipX(int v) { m_flipX = v; }
    void SetFlipY(int v) { m_flipY = v; }
    int32_t GetSignature() const { return m_signature; }
    void SetHitTolerance(int t) { m_hitTolerance = t; }
    int GetHitTolerance() const { return m_hitTolerance; }
    void SetPen(const PenRecord& pen);
    void SetFill(const FillRecord& fill);

    // The interior region of an outline point list (used to clip fills) and
    // the band around it (the outline widened by the pen width + 4).
    static void BuildOutlineRegions(QPainter* dc, int penWidth, const QPoint* points, const uint8_t* kinds,
                                    int count, QPainterPath* interior, QPainterPath* band);

    // The current outline path that DrawOutline and the subclasses build
    // and StrokeOutline strokes.
    QPainterPath& CurrentPath();

protected:
    // Common part of the mask transfers; skip flags serve pictures, which
    // handle rotation and flips through their own setters.
    void CopyCommonByMask(const CGBase& src, const PropMask& mask);
    void SwapCommonByMask(CGBase& other, const PropMask& mask, bool skipRotation, bool skipFlips);
    // Checks and reads the base part of a record (70 bytes).
    bool ReadRecordBase(const void* buffer, int size, int32_t signature);

    int32_t m_signature = SIG_BASE;
    int32_t m_flipX = 0;
    int32_t m_flipY = 0;
    int32_t m_hitTolerance = 3;

private:
    QPainterPath m_path;
};

// Grey level of a colour: (R * 42 + G * 64 + B * 22) >> 7.
int GreyLevel(uint32_t color);

// True when an element frame lies within the range the geometry works in
// (each of x, y, width and height within 2^20 either way); a frame beyond it
// is damage, refused by every reader of elements.
bool ElementFrameInRange(int32_t x, int32_t y, int32_t width, int32_t height);
// The colour as rendered on a layer (fill and outline rules).
uint32_t LayerColor(uint32_t color, int layer);
// Colour value (red in the low byte) as a QColor.
QColor ColorFromRef(uint32_t color);
