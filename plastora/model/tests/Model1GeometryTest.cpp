#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Geometry.h"

namespace {

// Records the pieces a dashed walk emits.
struct RecordingSink : PathSink {
    struct Op { char kind; QPoint p; };
    std::vector<Op> ops;
    void MoveTo(QPoint p) override { ops.push_back({'M', p}); }
    void LineTo(QPoint p) override { ops.push_back({'L', p}); }
    void BezierTo(QPoint, QPoint, QPoint p3) override { ops.push_back({'B', p3}); }
    std::string Text() const {
        std::string s;
        for (const Op& o : ops) s += std::string(1, o.kind) + std::to_string(o.p.x()) + "," + std::to_string(o.p.y()) + " ";
        return s;
    }
};

}  // namespace

TEST(Model1Geometry, RectangleDistances) {
    struct Case { int l, t, r, b, pen, filled, x, y, want; } cases[] = {
        {0, 0, 100, 50, 1, 1, 50, 25, 0},    // interior of a filled rectangle
        {0, 0, 100, 50, 1, 0, 50, 25, 25},   // unfilled: nearest edge
        {0, 0, 100, 50, 1, 0, 10, 20, 10},
        {0, 0, 100, 50, 4, 0, 10, 20, 8},    // minus half the pen
        {0, 0, 100, 50, 1, 1, 102, 52, 2},   // trunc(sqrt(8))
        {0, 0, 100, 50, 1, 1, 110, 25, 10},  // outside horizontally only
        {0, 0, 100, 50, 1, 1, 50, -7, 7},    // outside vertically only
        {0, 0, 100, 50, 30, 1, 110, 25, 0},  // never negative
    };
    for (const auto& c : cases) {
        CDistanceRect d;
        d.Set(c.l, c.t, c.r, c.b, c.pen, c.filled);
        EXPECT_EQ(d.Distance(c.x, c.y), c.want) << c.x << "," << c.y << " pen " << c.pen;
    }
}

TEST(Model1Geometry, LineDistances) {
    struct Case { int x1, y1, x2, y2, pen, x, y, want; } cases[] = {
        {10, 0, 10, 100, 1, 15, 50, 5},   // vertical: |x1 - a|
        {10, 5, 10, 5, 1, 3, 500, 7},     // zero length counts as vertical
        {0, 20, 100, 20, 1, 50, 26, 6},   // horizontal
        {0, 0, 100, 100, 1, 0, 10, 7},    // sloped: (10 * 10) / trunc(sqrt(200))
        {0, 0, 100, 100, 5, 0, 10, 5},    // minus half the pen
        {0, 0, 100, 100, 1, 50, 50, 0},   // on the line
    };
    for (const auto& c : cases) {
        CDistanceLine d;
        d.Set(c.x1, c.y1, c.x2, c.y2, c.pen);
        EXPECT_EQ(d.Distance(c.x, c.y), c.want) << c.x << "," << c.y;
    }
    LineEquation e;
    e.Set(3, 4, 3, 9);
    EXPECT_EQ(e.kind, 1);
    // A nearly flat line of a damaged design: the foot point lies far out of
    // range and is clamped, never undefined.
    CDistanceLine flat;
    flat.Set(0, 0, 2000000000, 1, 1);
    EXPECT_GE(flat.Distance(5, 1000), 0);
}

TEST(Model1Geometry, EllipseAndRoundedRectangleDistances) {
    struct Case { int l, t, r, b, pen, filled, x, y, want; } ovals[] = {
        {0, 0, 100, 50, 1, 0, 50, 0, 0},     // top of the outline
        {0, 0, 100, 50, 1, 0, 50, 25, 25},   // centre, unfilled
        {0, 0, 100, 50, 1, 1, 50, 25, 0},    // centre, filled
        {0, 0, 100, 50, 1, 0, 0, 25, 0},     // left end of the outline
        {0, 0, 100, 50, 1, 1, -2, -2, 100},  // outside the box on both axes
        {0, 0, 0, 50, 1, 0, 0, 10, 0},       // zero semi-axis: no division by zero
        {0, 0, 100, 0, 1, 1, 30, 0, 0},
    };
    for (const auto& c : ovals) {
        CDistanceOval d;
        d.Set(c.l, c.t, c.r, c.b, c.pen, c.filled);
        EXPECT_EQ(d.Distance(c.x, c.y), c.want) << c.x << "," << c.y;
    }
    struct RCase { int pen, filled, x, y, want; } rounds[] = {
        {1, 0, 100, 0, 0},    // top edge, middle band
        {1, 0, 100, 40, 40},  // middle band inside, unfilled
        {1, 1, 100, 40, 0},   // middle band inside, filled
        {1, 0, 0, 0, 10},     // the square corner lies off the arc
        {1, 0, 3, 3, 0},      // on the corner arc
        {1, 0, 5, 50, 5},     // left band between the corners
        {1, 1, 5, 50, 0},
        {1, 0, 195, 50, 5},   // right band
        {1, 0, 197, 97, 0},   // bottom-right arc
    };
    for (const auto& c : rounds) {
        CDistanceRoundRect d;
        d.Set(0, 0, 200, 100, c.pen, 10, 10, c.filled);
        EXPECT_EQ(d.Distance(c.x, c.y), c.want) << c.x << "," << c.y;
    }
}

TEST(Model1Geometry, OutlinePointLists) {
    QPoint p[kOutlineCapacity];
    uint8_t k[kOutlineCapacity];
    ASSERT_EQ(OutlineRect({10, 20, 110, 70}, p, k), 5);
    EXPECT_EQ(p[2], QPoint(110, 70));
    EXPECT_EQ(p[4], QPoint(10, 20));
    EXPECT_EQ(k[0], PT_MOVETO);
    EXPECT_EQ(k[4], PT_LINETO | PT_CLOSEFIGURE);

    ASSERT_EQ(OutlineEllipse({0, 0, 100, 50}, p, k), 13);
    // ox = trunc(100 * 0.27614) = 27, oy = trunc(50 * 0.27614) = 13
    const QPoint want[13] = {{0, 25},  {0, 12},  {23, 0},  {50, 0},   {77, 0},  {100, 12}, {100, 25},
                             {100, 38}, {77, 50}, {50, 50}, {23, 50}, {0, 38},  {0, 25}};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(p[i], want[i]) << i;
    EXPECT_EQ(k[0], PT_MOVETO);
    EXPECT_EQ(k[1], PT_BEZIERTO);
    EXPECT_EQ(k[12], PT_BEZIERTO | PT_CLOSEFIGURE);

    ASSERT_EQ(OutlineRoundRect({0, 0, 200, 100}, p, k, 20), 17);
    // k = MulDiv(10, 9, 10) = 9
    EXPECT_EQ(p[0], QPoint(0, 20));
    EXPECT_EQ(p[1], QPoint(0, 9));
    EXPECT_EQ(p[2], QPoint(9, 0));
    EXPECT_EQ(p[4], QPoint(180, 0));
    EXPECT_EQ(k[4], PT_LINETO);
    EXPECT_EQ(k[16], PT_LINETO | PT_CLOSEFIGURE);
    ASSERT_EQ(OutlineRoundRect({0, 0, 200, 100}, p, k, 0), 17);
    EXPECT_EQ(p[0], p[3]);  // radius 0: corner points coincide
    EXPECT_EQ(p[4], p[7]);
}

TEST(Model1Geometry, DashPatterns) {
    struct Case { bool round; int w; unsigned style; std::vector<int> want; } cases[] = {
        {false, 3, 0, {}},
        {false, 3, 1, {18, 6}},
        {false, 3, 2, {6, 6}},
        {false, 3, 7, {6, 12}},
        {false, 1, 3, {6, 2, 2, 2}},
        {false, 1, 4, {6, 2, 2, 2, 2, 2}},
        {false, 1, 5, {6, 2, 2, 2, 2, 2, 2, 2}},
        {false, 1, 255, {6, 4, 2, 4, 2, 4, 2, 4}},
        {true, 2, 1, {8, 8}},
        {true, 2, 2, {2, 8}},
    };
    for (const auto& c : cases) {
        int pattern[8];
        const int n = MakeDashPattern(pattern, c.round, c.w, c.style);
        EXPECT_EQ(std::vector<int>(pattern, pattern + n), c.want) << c.style;
    }
}

TEST(Model1Geometry, DashedLineWalk) {
    RecordingSink sink;
    const int pattern[2] = {6, 2};
    DashedPath dash;
    dash.Begin(&sink, pattern, 2);
    dash.MoveTo({0, 0});
    dash.LineTo({20, 0});
    EXPECT_EQ(sink.Text(), "M0,0 L6,0 M8,0 L14,0 M16,0 L20,0 ");
    EXPECT_EQ(dash.LengthLeft(), 2u);
    EXPECT_EQ(dash.DashIndex(), 0u);
    // The next segment continues the dash; MoveTo restarts the pattern.
    dash.LineTo({20, 5});
    EXPECT_EQ(sink.Text(), "M0,0 L6,0 M8,0 L14,0 M16,0 L20,0 L20,2 M20,4 L20,5 ");
    dash.MoveTo({0, 0});
    EXPECT_EQ(dash.LengthLeft(), 6u);

    // Steep line: the walk follows the longer axis, one step per dot.
    RecordingSink steep;
    dash.Begin(&steep, pattern, 2);
    dash.MoveTo({0, 0});
    dash.LineTo({3, 12});
    EXPECT_EQ(steep.Text(), "M0,0 L1,6 M2,8 L3,12 ");

    RecordingSink solid;
    dash.Begin(&solid, nullptr, 0);
    dash.MoveTo({1, 1});
    dash.LineTo({9, 1});
    EXPECT_EQ(solid.Text(), "M1,1 L9,1 ");
}

TEST(Model1Geometry, DashedCurveWalkMeasuresArcLength) {
    RecordingSink sink;
    const int pattern[2] = {6, 2};
    DashedPath dash;
    dash.Begin(&sink, pattern, 2);
    dash.MoveTo({0, 0});
    const QPoint straight[3] = {{10, 0}, {20, 0}, {30, 0}};
    dash.BezierTo(straight);
    std::vector<int> ends;
    for (const auto& op : sink.ops) ends.push_back(op.p.x());
    const std::vector<int> want = {0, 6, 8, 14, 16, 22, 24, 30, 30};
    ASSERT_EQ(ends.size(), want.size()) << sink.Text();
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(ends[i], want[i], 1) << sink.Text();

    // A curve shorter than the dash left continues the dash into the next
    // segment without restarting the pattern.
    RecordingSink longDash;
    const int big[2] = {50, 10};
    dash.Begin(&longDash, big, 2);
    dash.MoveTo({0, 0});
    const QPoint shortCurve[3] = {{10, 0}, {20, 0}, {30, 0}};
    dash.BezierTo(shortCurve);
    EXPECT_EQ(dash.DashIndex(), 0u);
    EXPECT_NEAR(static_cast<int>(dash.LengthLeft()), 20, 1);
    dash.LineTo({60, 0});
    ASSERT_GE(longDash.ops.size(), 2u);
    const auto& dashEnd = longDash.ops[longDash.ops.size() - 2];
    EXPECT_EQ(dashEnd.kind, 'L');
    EXPECT_NEAR(dashEnd.p.x(), 50, 1);  // 30 on the curve, 20 on the line
}

TEST(Model1Geometry, BezierSplitAndHalve) {
    SBezier c;
    const double xs[4] = {0, 0, 100, 100}, ys[4] = {0, 100, 100, 0};
    for (int i = 0; i < 4; ++i) {
        c.x[i] = xs[i];
        c.y[i] = ys[i];
    }
    SBezier l, r;
    c.Halve(l, r);
    EXPECT_DOUBLE_EQ(l.x[3], 50);
    EXPECT_DOUBLE_EQ(l.y[3], 75);
    EXPECT_DOUBLE_EQ(r.x[0], 50);
    SBezier first, rest = c;
    rest.Split(first, 0.5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(first.x[i], l.x[i], 1e-9);
        EXPECT_NEAR(rest.y[i], r.y[i], 1e-9);
    }
    // Longer than the whole curve: t is 1 and length is left over.
    unsigned remaining = 1000;
    EXPECT_DOUBLE_EQ(c.ParamAtLength(&remaining), 1.0);
    EXPECT_GT(remaining, 700u);
}
