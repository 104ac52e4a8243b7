// The plain shapes of a card design: rectangle, rounded rectangle (also the
// base of pictures), ellipse and line.
#pragma once
#include "model/CGBase.h"

class CGRect : public CGBase {
public:
    CGRect();
};

class CGOval : public CGBase {
public:
    CGOval();
    int Distance(int x, int y) override;
    void Draw(QPainter* dc) override;
    int GetOutline(QPainter* dc, QPoint* points, uint8_t* kinds, QPainterPath* interior, QPainterPath* band,
                   RectRecord* bounds) override;
};

// The line runs between two opposite corners of the frame; the flips carry
// its direction. It has no fill.
class CGLine : public CGBase {
public:
    CGLine();
    int Distance(int x, int y) override;
    void Draw(QPainter* dc) override;
    // Start and end point as drawn.
    void GetEndPoints(QPoint& start, QPoint& end) const;
};

struct _tagGRRectProp {
    int32_t m_radius = 20;  // percent of half the shorter side
};

class CGRRect : public CGBase, public _tagGRRectProp {
public:
    CGRRect();
    int Distance(int x, int y) override;
    int WriteRecord(void* buffer, int size) const override;
    int ReadRecord(const void* buffer, int size) override;
    void Draw(QPainter* dc) override;
    bool Serialize(brelo::Archive& ar) override;
    int GetOutline(QPainter* dc, QPoint* points, uint8_t* kinds, QPainterPath* interior, QPainterPath* band,
                   RectRecord* bounds) override;
    void CopyFrom(const CGBase& other) override;
    void CopyPropsByMask(const CGBase& src, const PropMask& mask) override;
    void SwapPropsByMask(CGBase& other, const PropMask& mask) override;
    void SwapPropsByMaskRefresh(CGBase& other, const PropMask& mask) override;

    int GetRadius() const { return m_radius; }
    void SetRadius(int r) { m_radius = r; }
    // Corner radius of the drawn outline (rounded) and of hit testing (truncated).
    int OutlineRadius() const;
    int HitRadius() const;
};
inline constexpr int kRRectRecordSize = 74;
