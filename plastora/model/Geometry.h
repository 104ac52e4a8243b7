// Geometry under the graphic objects: distances of a point to rectangle,
// rounded rectangle, ellipse and line outlines; outline point lists; dash
// patterns and the dashed outline walk (solid pieces measured along the
// outline: straight segments dot by dot, curves by arc length).
#pragma once
#include <QPoint>
#include <cstdint>
#include <vector>

#include "model/CGBase.h"

class QPainterPath;

class CDistance {
public:
    virtual ~CDistance() = default;
    // Never negative.
    virtual int Distance(int x, int y) const = 0;
};

// The line through two points.
struct LineEquation {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float slope = 0, intercept = 0;
    int32_t kind = 0;  // 0 sloped, 1 vertical, 2 horizontal
    void Set(int ax1, int ay1, int ax2, int ay2);
    int Distance(int a, int b) const;
};

// An ellipse inscribed in a rectangle, moved so that its centre is the origin.
struct EllipseBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // the moved rectangle; right, bottom = semi-axes
    int32_t offsetX = 0, offsetY = 0;
    void Set(int l, int t, int r, int b);
    // Extents of the outline at a moved height y (x-extents) or width x.
    int XExtent(int y) const;
    int YExtent(int x) const;
    bool Inside(int x, int y) const;  // moved point
    // Outline distance of an unmoved point (a, b).
    int OutlineDistance(int a, int b) const;
};

class CDistanceLine : public CDistance {
public:
    void Set(int x1, int y1, int x2, int y2, int penWidth);
    int Distance(int x, int y) const override;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t penWidth = 1;
    LineEquation line;
};

class CDistanceOval : public CDistance {
public:
    void Set(int l, int t, int r, int b, int penWidth, int filled);
    int Distance(int x, int y) const override;
    int32_t penWidth = 1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t filled = 0;
    EllipseBox box;
};

class CDistanceRect : public CDistance {
public:
    void Set(int l, int t, int r, int b, int penWidth, int filled);
    int Distance(int x, int y) const override;
    int32_t penWidth = 1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t filled = 1;
};

class CDistanceRoundRect : public CDistance {
public:
    void Set(int l, int t, int r, int b, int penWidth, int radiusX, int radiusY, int filled);
    int Distance(int x, int y) const override;
    int32_t penWidth = 1;
    int32_t radiusX = 1, radiusY = 1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t filled = 0;
};

// Outline point lists (5, 13 and 17 points, the close mark on the last).
int OutlineRect(const RectRecord& r, QPoint* points, uint8_t* kinds);
int OutlineEllipse(const RectRecord& r, QPoint* points, uint8_t* kinds);
int OutlineRoundRect(const RectRecord& r, QPoint* points, uint8_t* kinds, int radius);

// Dash pattern of a pen style; returns the entry count (0 = solid).
int MakeDashPattern(int* pattern, bool round, int width, unsigned style);

// Where a dashed walk puts its pieces.
class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void MoveTo(QPoint p) = 0;
    virtual void LineTo(QPoint p) = 0;
    virtual void BezierTo(QPoint p1, QPoint p2, QPoint p3) = 0;
};

// A sink that builds a QPainterPath.
class PainterPathSink : public PathSink {
public:
    explicit PainterPathSink(QPainterPath& path) : m_path(path) {}
    void MoveTo(QPoint p) override;
    void LineTo(QPoint p) override;
    void BezierTo(QPoint p1, QPoint p2, QPoint p3) override;

private:
    QPainterPath& m_path;
};

// Walks outline segments and emits the dashes as solid pieces.
class DashedPath {
public:
    void Begin(PathSink* sink, const int* pattern, unsigned count);
    void SetPattern(const int* pattern, unsigned count);
    void Restart();
    void MoveTo(QPoint p);
    void LineTo(QPoint p);
    void BezierTo(const QPoint* three);
    unsigned LengthLeft() const { return m_left; }
    unsigned DashIndex() const { return m_index; }

private:
    PathSink* m_sink = nullptr;
    unsigned m_index = 0;
    unsigned m_count = 0;
    unsigned m_left = 0;
    std::vector<int> m_pattern;
    QPoint m_cur;
};

// A cubic Bezier curve.
struct SBezier {
    double x[4] = {}, y[4] = {};
    void Halve(SBezier& left, SBezier& right) const;
    // `first` gets [0, t]; this curve becomes [t, 1].
    void Split(SBezier& first, double t);
    // The parameter at which the arc length `*remaining` is reached; the
    // length consumed is taken from *remaining (never below 0).
    double ParamAtLength(unsigned* remaining) const;
    // The recursive length search (tolerance 0.5).
    void FindLength(double tolerance, double& target, double& t, double& length, int level) const;
};

// Walks an outline point list through a dashed path.
void WalkOutline(DashedPath& dash, const QPoint* points, const uint8_t* kinds, int count);
