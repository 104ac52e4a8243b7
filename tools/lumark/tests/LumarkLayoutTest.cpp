// Vector shapes, entity names and placement, read from the stand-in's call log.
#include <set>

#include "LumarkTestSupport.h"

using namespace lumark;
using namespace lumark::test;

namespace {

struct P {
    double x, y;
};
std::vector<P> Points(const QJsonObject& call) {
    std::vector<P> v;
    for (const auto& p : call["points"].toArray()) v.push_back({p.toArray()[0].toDouble(), p.toArray()[1].toDouble()});
    return v;
}

class LayoutTest : public LumarkFixture {
protected:
    void SetUp() override {
        LumarkFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
        // connection.
        ASSERT_EQ(Connect(), 0);
        ClearLog();
    }
    // X and Y use the object's own conversion, so expected and logged values come from the same
    // arithmetic and can be compared exactly.
    double X(double v) const { return lm->LayoutToCardX(v); }
    double Y(double v) const { return lm->LayoutToCardY(v); }
    std::vector<double> Box(const char16_t* name) {
        // The call fills five values; the first four are left, bottom, right and top in
        // millimetres, and the fifth is dropped.
        double b[5] = {0, 0, 0, 0, 0};
        EXPECT_EQ(lm->ezd.lmc1_GetEntSize(name, &b[0], &b[1], &b[2], &b[3], &b[4]), 0);
        return {b[0], b[1], b[2], b[3]};
    }
};

TEST_F(LayoutTest, RectangleAtTheEdgeIsPlacedAtATenthOfAPixel) {
    Obj o(kRect, 0, 0, 100, 50);
    ASSERT_EQ(Send(o), 0);
    auto c = Last("lmc1_AddCurveToLib");
    auto pts = Points(c);
    ASSERT_EQ(pts.size(), 5u);
    // Position 0 is moved to 0.1 pixel, giving 0.1 * 86 / 1012 - 43 instead of exactly -43.
    EXPECT_DOUBLE_EQ(pts[0].x, 0.1 * 86 / 1012 - 43);
    EXPECT_DOUBLE_EQ(pts[0].y, 27 - 0.1 * 54 / 636);
    // Point 2 is the opposite corner. It lies a full 100 pixels from the first, so the shape is
    // shifted and not made smaller.
    EXPECT_DOUBLE_EQ(pts[2].x, pts[0].x + 100.0 * 86 / 1012);
    EXPECT_DOUBLE_EQ(pts[2].y, pts[0].y - 50.0 * 54 / 636);
    EXPECT_DOUBLE_EQ(pts[4].x, pts[0].x);
    EXPECT_EQ(c["pen"].toInt(), 1);  // outline
    EXPECT_EQ(c["hatch"].toInt(), 0);
    // The hatch is set for the shape's pen right before it is added.
    auto all = Calls();
    ASSERT_GE(all.size(), 2u);
    // The hatch belongs to the pen, not to the curve, so it has to be set before the curve that
    // uses it.
    EXPECT_EQ(all[all.size() - 2]["call"].toString(), "lmc1_SetHatchParam");
    EXPECT_EQ(all[all.size() - 2]["pen"].toInt(), 1);
    EXPECT_DOUBLE_EQ(all[all.size() - 2]["lineDist"].toDouble(), 0.02);

    Obj filled(kEllipse, 100, 100, 200, 100);
    filled.I32(obj::Filled, 1);
    ASSERT_EQ(Send(filled), 0);
    auto e = Last("lmc1_AddCurveToLib");
    EXPECT_EQ(Points(e).size(), 361u);
    // Filling changes both values together: pen 0 with hatch 1 instead of the outline's pen 1 with
    // hatch 0.
    EXPECT_EQ(e["pen"].toInt(), 0);
    EXPECT_EQ(e["hatch"].toInt(), 1);
    // Kinds are counted separately; the rectangle added before does not move the ellipse's number
    // on from 0.
    EXPECT_EQ(e["name"].toString(), "CIRCLE0");
}

TEST_F(LayoutTest, RoundedRectangles) {
    // Percent 0: 365 points that only visit the four corners.
    Obj plain(kRoundRect, 10, 20, 100, 60);
    ASSERT_EQ(Send(plain), 0);
    auto pts = Points(Last("lmc1_AddCurveToLib"));
    // Four corners of 91 points each and one closing point make 365.
    ASSERT_EQ(pts.size(), 365u);
    // The set drops repeated points. It compares doubles exactly, so a point even slightly off a
    // corner would appear as a fifth entry.
    std::set<std::pair<double, double>> corners;
    for (auto& p : pts) corners.insert({p.x, p.y});
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{
                           {X(10), Y(20)}, {X(110), Y(20)}, {X(110), Y(80)}, {X(10), Y(80)}}));

    // Percent 100 on a square: the arcs meet, each ends exactly on its mark.
    Obj round(kRoundRect, 100, 100, 100, 100);
    round.I32(obj::Specific, 100);
    ASSERT_EQ(Send(round), 0);
    auto c = Last("lmc1_AddCurveToLib");
    EXPECT_EQ(c["name"].toString(), "ROUNDRECT1");
    pts = Points(c);
    ASSERT_EQ(pts.size(), 365u);
    // With the radius at half the side of 100, the arcs end at the middle of the top, right,
    // bottom and left edges.
    const P ends[4] = {{X(150), Y(100)}, {X(200), Y(150)}, {X(150), Y(200)}, {X(100), Y(150)}};
    for (int a = 0; a < 4; ++a) {
        // Each arc takes 91 places, so the last points are at 90, 181, 272 and 363. They must lie
        // exactly on the marks, without rounding left over from the angle steps.
        EXPECT_DOUBLE_EQ(pts[91 * a + 90].x, ends[a].x) << a;
        EXPECT_DOUBLE_EQ(pts[91 * a + 90].y, ends[a].y) << a;
    }
    EXPECT_DOUBLE_EQ(pts[364].x, pts[0].x);
    EXPECT_DOUBLE_EQ(pts[0].x, X(100));  // the arc starts on the left edge
    // The start is compared with a tolerance, unlike the ends of the arcs.
    EXPECT_NEAR(pts[0].y, Y(150), 1e-9);
    for (auto& p : pts) {
        EXPECT_GE(p.x, X(100) - 1e-9);
        EXPECT_LE(p.x, X(200) + 1e-9);
    }
}

TEST_F(LayoutTest, LinesByThickness) {
    // Thickness 2: a thin two-point line, falling for direction 0.
    Obj thin(kLine, 100, 100, 100, 50);
    thin.I16(obj::Thickness, 2);
    ASSERT_EQ(Send(thin), 0);
    auto c = Last("lmc1_AddCurveToLib");
    auto pts = Points(c);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_DOUBLE_EQ(pts[0].y, Y(100));
    EXPECT_DOUBLE_EQ(pts[1].y, Y(150));
    EXPECT_EQ(c["pen"].toInt(), 1);
    EXPECT_EQ(c["hatch"].toInt(), 0);
    // Rising for direction 1.
    thin.I32(obj::Specific, 1);
    ASSERT_EQ(Send(thin), 0);
    pts = Points(Last("lmc1_AddCurveToLib"));
    EXPECT_DOUBLE_EQ(pts[0].y, Y(150));
    EXPECT_DOUBLE_EQ(pts[1].y, Y(100));

    // Thickness 3: a filled bar of half-thickness 1.
    Obj bar(kLine, 100, 300, 200, 0);
    bar.I16(obj::Thickness, 3);
    ASSERT_EQ(Send(bar), 0);
    c = Last("lmc1_AddCurveToLib");
    pts = Points(c);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(c["hatch"].toInt(), 1);
    EXPECT_EQ(c["pen"].toInt(), 0);
    // Half of thickness 3 is 1 in whole numbers, so the bar around y = 300 runs from 299 to 301.
    EXPECT_DOUBLE_EQ(pts[0].y, Y(299));
    EXPECT_DOUBLE_EQ(pts[1].y, Y(301));

    // 10 wide and 1 high: the horizontal case, from y - 5 to y + 1 + 5.
    Obj flat(kLine, 100, 400, 10, 1);
    flat.I16(obj::Thickness, 10);
    ASSERT_EQ(Send(flat), 0);
    pts = Points(Last("lmc1_AddCurveToLib"));
    EXPECT_DOUBLE_EQ(pts[0].x, X(100));
    EXPECT_DOUBLE_EQ(pts[2].x, X(110));
    // Half of thickness 10 is 5: the top is 400 - 5 = 395 and the bottom 400 + 1 + 5 = 406. The
    // height of 1 widens the bar and does not tilt it.
    EXPECT_DOUBLE_EQ(pts[0].y, Y(395));
    EXPECT_DOUBLE_EQ(pts[1].y, Y(406));
    EXPECT_TRUE(Calls("lmc1_RotateEnt").empty());

    // A diagonal bar is turned about its centre and then placed.
    Obj diag(kLine, 100, 100, 100, 100);
    diag.I16(obj::Thickness, 6);
    ASSERT_EQ(Send(diag), 0);
    auto turn = Last("lmc1_RotateEnt");
    // Width and height are equal, so the slope is 45 degrees. The line falls on the card, where y
    // points up, hence 360 - 45 = 315.
    EXPECT_NEAR(turn["angle"].toDouble(), 360 - 45.0, 0.01);
    EXPECT_FALSE(Calls("lmc1_MoveEnt").empty());
    // Five lines were added: the thin one twice, the bar, the flat one and the diagonal.
    EXPECT_EQ(lm->counters_[kCntLine], 5);
}

TEST_F(LayoutTest, NamesCountOnlySuccessfulAdds) {
    Obj o(kRect, 10, 10, 10, 10);
    ASSERT_EQ(Send(o), 0);
    // The next add fails with 5 and the one after it works again, so a single test sees a number
    // being tried and then reused.
    Ini("MarkMs=0", "lmc1_AddCurveToLib=5,1");
    EXPECT_EQ(Send(o), 5);
    ASSERT_EQ(Send(o), 0);
    auto names = Calls("lmc1_AddCurveToLib");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0]["name"].toString(), "RECT0");
    EXPECT_EQ(names[1]["name"].toString(), "RECT1");
    // The failed add did not use up its number, so the names in the list have no gap.
    EXPECT_EQ(names[2]["name"].toString(), "RECT1");
    // A kind outside 0 to 6 adds nothing and answers the first hatch call.
    Obj odd(9, 10, 10, 10, 10);
    EXPECT_EQ(Send(odd), 0);
    Ini("MarkMs=0", "lmc1_SetHatchParam=4");
    EXPECT_EQ(Send(odd), 4);
    EXPECT_EQ(Calls("lmc1_AddCurveToLib").size(), 3u);
    // Empty strings add nothing.
    Ini("MarkMs=0");
    for (int kind : {kPicture, kText, kBarcode}) {
        Obj empty(kind, 10, 10, 10, 10);
        EXPECT_EQ(Send(empty), 0);
    }
    // RECT0 and RECT1 are the two entities; the failed add, the unknown kind and the empty objects
    // left nothing behind.
    EXPECT_EQ(lm->ezd.lmc1_GetEntityCount(), 2);
    // Clearing the layout resets the names.
    EXPECT_EQ(Cmd(RQX_CLEARLAYOUT), 0);
    ASSERT_EQ(Send(o), 0);
    EXPECT_EQ(Last("lmc1_AddCurveToLib")["name"].toString(), "RECT0");
}

TEST_F(LayoutTest, MarkableAreaByPlacementMode) {
    struct Case {
        int mode;
        double x0, y0, x1, y1;
        bool exempt;
        bool reported;
    };
    // The right edge may touch 43 but not pass it. A lower edge at -23 is too low in mode 0 but
    // allowed in mode 1. The exemption lets an entity reach down to -30 in mode 2; it does not
    // help in mode 0, nor against a top of 27.5 in mode 2.
    const Case cases[] = {
        {2, -10, -10, 43, 10, false, false},     {2, -10, -10, 43.01, 10, false, true},
        {2, -43.01, -10, 0, 10, false, true},    {0, -10, -23, 10, 0, false, true},
        {1, -10, -23, 10, 0, false, false},      {1, -38.5, 0, 0, 1, false, true},
        {2, -10, -30, 10, 0, true, false},       {2, -10, -30, 10, 0, false, true},
        {0, -10, -30, 10, 0, true, true},        {2, -10, 0, 10, 27.5, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lm->ezd.lmc1_ClearEntLib(), 0);
        // The exempt names outlive the entity list, so they are cleared as well; otherwise FILE0
        // from an earlier case would still be exempt.
        lm->exempt.clear();
        double pts[4] = {c.x0, c.y0, c.x1, c.y1};
        // Two opposite points give a box with exactly the case's coordinates.
        ASSERT_EQ(lm->ezd.lmc1_AddCurveToLib(pts, 2, u"FILE0", 0, 0), 0);
        if (c.exempt) lm->exempt.push_back(u"FILE0");
        lm->placementMode = c.mode;
        std::u16string name;
        double box[4] = {0, 0, 0, 0};
        int r = lm->CheckForbiddenArea(name, box);
        EXPECT_EQ(r, c.reported ? 1 : 0) << c.mode << " " << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1;
        if (c.reported) {
            EXPECT_EQ(name, u"FILE0");
            // The box is handed back with the name; its third value is the right edge.
            EXPECT_DOUBLE_EQ(box[2], c.x1);
        }
    }
    // An empty list passes; a failing box read is reported as well.
    EXPECT_EQ(lm->ezd.lmc1_ClearEntLib(), 0);
    std::u16string name;
    double box[4];
    EXPECT_EQ(lm->CheckForbiddenArea(name, box), 0);
    double pts[4] = {0, 0, 1, 1};
    ASSERT_EQ(lm->ezd.lmc1_AddCurveToLib(pts, 2, u"A", 0, 0), 0);
    Ini("MarkMs=0", "lmc1_GetEntSize=6");
    // The check returns the controller's own code 6, but the marking command below answers with
    // the forbidden-area code for any nonzero result.
    EXPECT_EQ(lm->CheckForbiddenArea(name, box), 6);
    auto r = Req(RQX_LASER);
    r.checkArea = 1;
    EXPECT_EQ(Send(r), BL_F_OBJINFORBIDDENAREA);
}

TEST_F(LayoutTest, TurningThePlacedLayout) {
    // Half a turn moves an entity at (10, 5) to (-10, -5), turned about itself.
    double pts[4] = {5, 2.5, 15, 7.5};
    ASSERT_EQ(lm->ezd.lmc1_AddCurveToLib(pts, 2, u"E", 0, 0), 0);
    auto r = Req(RQX_ROTATEALL);
    r.angle = 180;
    ASSERT_EQ(Send(r), 0);
    auto turn = Last("lmc1_RotateEnt");
    // The pivot is the middle of the entity's own box: (5 + 15) / 2 = 10 and (2.5 + 7.5) / 2 = 5.
    // The move to the other side of the card is a separate step.
    EXPECT_DOUBLE_EQ(turn["cx"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(turn["cy"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(turn["angle"].toDouble(), 180);
    auto b = Box(u"E");
    EXPECT_NEAR((b[0] + b[2]) / 2, -10, 1e-9);
    EXPECT_NEAR((b[1] + b[3]) / 2, -5, 1e-9);

    // An empty list turns nothing.
    EXPECT_EQ(lm->ezd.lmc1_ClearEntLib(), 0);
    ClearLog();
    EXPECT_EQ(lm->TurnAllEntities(0), 0);
    EXPECT_EQ(Send(r), 0);
    EXPECT_TRUE(Calls("lmc1_RotateEnt").empty());

    // Placing by an edge.
    ASSERT_EQ(lm->ezd.lmc1_AddCurveToLib(pts, 2, u"E", 0, 0), 0);
    // With false the y value places the top edge, with true the bottom edge; x is the left edge
    // here. The box keeps its size.
    EXPECT_EQ(lm->MoveEntityTo(u"E", false, -20, 20), 0);
    b = Box(u"E");
    EXPECT_DOUBLE_EQ(b[0], -20);
    EXPECT_DOUBLE_EQ(b[3], 20);
    EXPECT_EQ(lm->MoveEntityTo(u"E", true, 0, 0), 0);
    b = Box(u"E");
    EXPECT_DOUBLE_EQ(b[1], 0);
    // An unknown name has no box to measure, so the move must report a failure.
    EXPECT_NE(lm->MoveEntityTo(u"NONE", true, 0, 0), 0);
}

}  // namespace
