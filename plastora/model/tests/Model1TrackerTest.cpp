#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "model/CGShapes.h"
#include "model/CGTrack.h"
#include "model/CWObj.h"

namespace {

std::unique_ptr<CWObj> Make(int type, RectRecord r) {
    return std::unique_ptr<CWObj>(CreateElement(0, 1, 0, type, r, PenRecord{}, FillRecord{1, 0xFFFFFF, 0},
                                                TextPropsRecord{}, LaserRecord{}));
}

int ShownHandles(const CGTrack& t) {
    int mask = 0;
    for (int i = 0; i < kHandleCount; ++i)
        if (t.GetHandle(i)->GetState() != -1) mask |= 1 << i;
    return mask;
}

}  // namespace

TEST(Model1Tracker, HandleCodes) {
    struct Case { int index, edges; } cases[] = {
        {0, 5}, {1, 4}, {2, 6}, {3, 1}, {4, 2}, {5, 9}, {6, 8}, {7, 10},
        {8, 16}, {9, 32}, {10, 64}, {11, 128}, {-1, 0x8000}, {12, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EdgeBitsFromHandle(c.index), c.edges) << c.index;
        if (c.edges) {
            EXPECT_EQ(HandleFromEdgeBits(c.edges), c.index) << c.edges;
        }
    }
    EXPECT_EQ(HandleFromEdgeBits(3), -2);   // left and right at once: no handle
    EXPECT_EQ(HandleFromEdgeBits(7), 1);    // top with both horizontal bits
    EXPECT_EQ(HandleFromEdgeBits(0), -2);
    EXPECT_EQ(HandleBitFromIndex(10), 1024);
    EXPECT_EQ(HandleBitFromIndex(11), 2048);
    EXPECT_EQ(HandleBitFromIndex(-3), 2048);
}

TEST(Model1Tracker, HandlesByTypeAndPlacement) {
    struct Case { int type; int count; int shown; } cases[] = {
        {ET_RECT, 8, 0xFF}, {ET_RRECT, 9, 0x2FF}, {ET_OVAL, 8, 0xFF}, {ET_LINE, 2, 0x81}, {ET_TEXT, 8, 0xFF},
    };
    for (const auto& c : cases) {
        auto e = Make(c.type, {0, 0, 200, 100});
        ASSERT_TRUE(e) << c.type;
        EXPECT_EQ(e->GetTracker()->GetHandleCount(), c.count) << c.type;
        EXPECT_EQ(ShownHandles(*e->GetTracker()), c.shown) << c.type;
    }
    std::unique_ptr<CWObj> empty(CreateEmptyElement());
    EXPECT_EQ(empty->GetTracker()->GetHandleCount(), 4);

    auto rr = Make(ET_RRECT, {40, 30, 240, 130});
    const CGTrack* t = rr->GetTracker();
    EXPECT_EQ(t->GetHandle(9)->GetX(), 40 + 10);  // (100 >> 1) * 20 / 100
    EXPECT_EQ(t->GetHandle(9)->GetY(), 30 - 15);
    EXPECT_EQ(t->GetHandle(6)->GetX(), 140);
    EXPECT_EQ(t->GetHandle(6)->GetY(), 130);
    EXPECT_EQ(t->GetHandle(8)->GetY(), 80);

    // A line with flip X and no flip Y shows handles 2 and 5 on its ends.
    auto line = Make(ET_LINE, {0, 0, 100, 50});
    line->GetGraphic()->SetFlipX(1);
    line->GetTracker()->UpdateHandles();
    EXPECT_EQ(ShownHandles(*line->GetTracker()), (1 << 2) | (1 << 5));
}

TEST(Model1Tracker, HitHandle) {
    auto e = Make(ET_RECT, {0, 0, 100, 100});
    CGTrack* t = e->GetTracker();
    EXPECT_EQ(t->HitHandle(104, 50), 0);  // hidden handles are never hit
    t->SetHandles(1, 0);
    EXPECT_EQ(t->HitHandle(104, 50), 2);
    EXPECT_EQ(t->HitHandle(105, 50), 0);
    EXPECT_EQ(t->HitHandle(-4, -4), 5);
    EXPECT_EQ(e->HitTest(104, 54), 2);        // a handle wins over the body
    EXPECT_EQ(e->HitTest(50, 50), 0x8000);

    // Overlapping boxes of a tiny frame: the higher index wins.
    auto tiny = Make(ET_RECT, {0, 0, 6, 6});
    tiny->GetTracker()->SetHandles(1, 0);
    EXPECT_EQ(tiny->GetTracker()->HitHandle(3, 3), 10);
}

TEST(Model1Tracker, DragAcrossTheOppositeEdge) {
    auto e = Make(ET_RECT, {0, 0, 100, 100});
    CGTrack* t = e->GetTracker();
    CGBase* g = e->GetGraphic();
    t->SetActiveHandle(1);
    t->StartDrag();
    t->TrackHandle(150, 50);
    EXPECT_EQ(t->GetActiveEdges(), 2);
    EXPECT_EQ(g->GetRect(), (RectRecord{101, 0, 150, 100}));
    EXPECT_EQ(g->GetFlipX(), 1);
    g->SetRect(0, 0, 100, 100);  // the tools reset the frame before each position
    t->TrackHandle(160, 50);
    EXPECT_EQ(g->GetRect(), (RectRecord{100, 0, 161, 100}));

    // Whole-object drag: the first position only takes the grab offset.
    auto m = Make(ET_RECT, {10, 10, 60, 40});
    m->GetTracker()->SetActiveHandle(0x8000);
    m->GetTracker()->TrackHandle(20, 15);
    EXPECT_EQ(m->GetGraphic()->GetRect(), (RectRecord{10, 10, 60, 40}));
    m->GetTracker()->TrackHandle(30, 35);
    EXPECT_EQ(m->GetGraphic()->GetRect(), (RectRecord{20, 30, 70, 60}));
}

TEST(Model1Tracker, ConstrainedProportionalAndCentredResizes) {
    struct Case { int h; RectRecord want; } lines[] = {
        {20, {0, 0, 100, 0}},     // c = 0: horizontal
        {60, {0, 0, 100, 100}},   // c = 2: 45 degrees
        {200, {0, 0, 0, 200}},    // c = 8: vertical
    };
    for (const auto& c : lines) {
        auto line = Make(ET_LINE, {0, 0, 100, c.h});
        line->GetTracker()->SetActiveHandle(10);
        line->GetTracker()->ResizeConstrained(100, c.h);
        EXPECT_EQ(line->GetGraphic()->GetRect(), c.want) << c.h;
    }
    // Top-centre handle of a 100 x 50 frame dragged to a height of 80.
    auto r = Make(ET_RECT, {0, 0, 100, 50});
    r->GetTracker()->SetActiveHandle(4);
    r->GetTracker()->StartDrag();
    r->GetTracker()->TrackHandle(50, -30);
    r->GetTracker()->ResizeConstrained(50, -30);
    EXPECT_EQ(r->GetGraphic()->GetRect(), (RectRecord{-40, -30, 140, 50}));

    // Proportional: the ratio of the start frame (the partner's) is kept.
    auto p = Make(ET_RECT, {0, 0, 200, 100});
    CWObj* shadow = p->GetShadow();
    shadow->GetTracker()->SetActiveHandle(10);
    shadow->GetTracker()->StartDrag();
    shadow->GetTracker()->ResizeProportional(300, 120);
    EXPECT_EQ(shadow->GetGraphic()->GetRect(), (RectRecord{0, 0, 300, 150}));
    shadow->GetTracker()->SetActiveHandle(2);  // an edge handle keeps the other extent
    shadow->GetTracker()->StartDrag();
    shadow->GetTracker()->ResizeProportional(260, 10);
    EXPECT_EQ(shadow->GetGraphic()->GetRect(), (RectRecord{0, 0, 260, 100}));

    // About the centre of the start frame; a line's flips follow the corner.
    auto l = Make(ET_LINE, {0, 0, 100, 100});
    CWObj* ls = l->GetShadow();
    ls->GetGraphic()->SetRect(0, 0, 20, 20);
    ls->GetTracker()->SetActiveHandle(10);
    ls->GetTracker()->ResizeFromCenter(20, 20);
    EXPECT_EQ(ls->GetGraphic()->GetRect(), (RectRecord{20, 20, 80, 80}));
    EXPECT_EQ(ls->GetGraphic()->GetFlipX(), 1);
    EXPECT_EQ(ls->GetGraphic()->GetFlipY(), 1);
}

TEST(Model1Tracker, HandleDrawingFollowsStateAndLayer) {
    for (int zoom : {1, 2}) {
        auto e = Make(ET_RRECT, {50, 50, 150, 100});
        CGTrack* t = e->GetTracker();
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(QColor(128, 128, 128));
        t->SetHandles(1, 0);
        t->SetPrimary(1);
        {
            QPainter p(&img);
            p.scale(zoom, zoom);
            t->Draw(&p);
        }
        const int x0 = 50 * zoom, y0 = 50 * zoom;
        EXPECT_EQ(img.pixel(x0, y0) & 0xFFFFFF, 0x3232FFu) << zoom;      // primary on layer 1
        EXPECT_EQ(img.pixel(x0 - 4, y0) & 0xFFFFFF, 0x000000u) << zoom;  // the box frame
        EXPECT_EQ(img.pixel(x0 - 6, y0) & 0xFFFFFF, 0x808080u) << zoom;  // outside the box
        const int rx = 55 * zoom, ry = 35 * zoom;  // radius handle: (50 >> 1) * 20 / 100 + 50
        EXPECT_EQ(img.pixel(rx, ry) & 0xFFFFFF, 0xFFFF00u) << zoom;

        t->SetPrimary(0);
        QImage img2(400, 300, QImage::Format_RGB32);
        img2.fill(QColor(128, 128, 128));
        {
            QPainter p(&img2);
            p.scale(zoom, zoom);
            t->Draw(&p);
        }
        EXPECT_EQ(img2.pixel(x0, y0) & 0xFFFFFF, 0xFFFFFFu) << zoom;

        t->SetHandles(0, 0);
        QImage img3(400, 300, QImage::Format_RGB32);
        img3.fill(QColor(128, 128, 128));
        {
            QPainter p(&img3);
            p.scale(zoom, zoom);
            t->Draw(&p);
        }
        EXPECT_EQ(img3.pixel(x0, y0) & 0xFFFFFF, 0x808080u) << zoom;
    }
}

TEST(Model1Tracker, HandlesKeepTheirPixelSizeUnderAnyPainterMapping) {
    // The design units reach the device through the painter's window and
    // viewport instead of its world transform.
    auto e = Make(ET_RECT, {30, 40, 130, 90});
    CGTrack* t = e->GetTracker();
    t->SetHandles(1, 0);
    t->SetPrimary(1);
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 128));
    {
        QPainter p(&img);
        p.setWindow(0, 0, 200, 150);
        p.setViewport(0, 0, 400, 300);
        t->Draw(&p);
    }
    struct Probe { int x, y; QRgb want; } probes[] = {
        {60, 80, 0x3232FF},   // handle 0 centred on its mapped point
        {56, 80, 0x000000},   // the box frame 4 pixels out
        {54, 80, 0x808080},   // outside the 8-pixel box
        {260, 180, 0x3232FF}, // handle 7
        {265, 180, 0x808080},
        {30, 40, 0x808080},   // nothing at the unmapped design point
    };
    for (const auto& c : probes) EXPECT_EQ(img.pixel(c.x, c.y) & 0xFFFFFF, c.want) << c.x << "," << c.y;
}
