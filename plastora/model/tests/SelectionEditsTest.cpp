// The arrangement edits over a selection: what they change, what they
// report before each change, and what they leave alone.
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelectionEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace {

// Keeps each element reported with its frame at that moment.
struct RecordingSink : IElementChangeSink {
    std::vector<std::pair<CWObj*, RectRecord>> seen;
    // Reads the frame inside the call, so an edit that reported after moving the element would
    // record the new frame and fail the comparison.
    void Changing(CWObj* e) override { seen.emplace_back(e, e->GetGraphic()->GetRect()); }
};

// The member order matters: the initialisers of a, b and c append to owned, and selection copies
// the three pointers, so owned must come first and selection last. It also makes owned[i] the same
// element as selection[i] for the first three, which the reset loops rely on.
struct SelectionEditTest : ::testing::Test {
    std::vector<std::unique_ptr<CWObj>> owned;
    CWObj* Rect(RectRecord r) {
        owned.emplace_back(
            CreateElement(0, 1, 0, ET_RECT, r, PenRecord{}, FillRecord{}, TextPropsRecord{}, LaserRecord{}));
        return owned.back().get();
    }
    // The primary a, then b and c, as the selection holds them.
    CWObj* a = Rect({10, 10, 110, 60});
    CWObj* b = Rect({200, 30, 250, 130});
    CWObj* c = Rect({50, 80, 90, 100});
    SelectionList selection{a, b, c};

    // Frames come in selection order, whatever order an edit worked in.
    std::vector<RectRecord> Frames() const {
        std::vector<RectRecord> out;
        for (CWObj* e : selection) out.push_back(e->GetGraphic()->GetRect());
        return out;
    }
    // Every reported element carried its frame from before the edit.
    void ExpectReportedBefore(const RecordingSink& sink, const std::vector<CWObj*>& elements,
                              const std::vector<RectRecord>& before) {
        // A failed assertion leaves just this helper, before the loop can index past the end of
        // seen; the calling test goes on.
        ASSERT_EQ(sink.seen.size(), elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(sink.seen[i].first, elements[i]) << i;
            const auto at = std::find(selection.begin(), selection.end(), elements[i]);
            // Looks the element up by its place in the selection, because edits such as
            // SpaceEvenly report in edge order while the frames in before follow the selection.
            EXPECT_EQ(sink.seen[i].second, before[std::size_t(std::distance(selection.begin(), at))]) << i;
        }
    }
};

TEST_F(SelectionEditTest, AlignToThePrimary) {
    // Expected frames of b and c; the primary a is 100 x 50 at 10, 10. Aligning an edge keeps the
    // element's own size: for Right, b is 50 wide and ends at 110, so it starts at 60. The size
    // cases keep the left and top edges and move the right or bottom one.
    const struct {
        SelectionAlign how;
        bool size;
        RectRecord b, c;
    } cases[] = {
        {SelectionAlign::Left, false, {10, 30, 60, 130}, {10, 80, 50, 100}},
        {SelectionAlign::Right, false, {60, 30, 110, 130}, {70, 80, 110, 100}},
        {SelectionAlign::Top, false, {200, 10, 250, 110}, {50, 10, 90, 30}},
        {SelectionAlign::Bottom, false, {200, -40, 250, 60}, {50, 40, 90, 60}},
        {SelectionAlign::SameWidth, true, {200, 30, 300, 130}, {50, 80, 150, 100}},
        {SelectionAlign::SameHeight, true, {200, 30, 250, 80}, {50, 80, 90, 130}},
        {SelectionAlign::SameSize, true, {200, 30, 300, 80}, {50, 80, 150, 130}},
    };
    const std::vector<RectRecord> start = Frames();
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.how));
        // Puts back the starting frames, since the previous case has moved or resized the
        // elements.
        for (std::size_t i = 0; i < selection.size(); ++i) owned[i]->GetGraphic()->SetRect(start[i], 1);
        EXPECT_EQ(ChangesSize(k.how), k.size);
        RecordingSink sink;
        const std::vector<CWObj*> changed = AlignToPrimary(selection, k.how, sink);
        // The primary is the reference, so it is missing from the returned list although the sink
        // hears of it.
        EXPECT_EQ(changed, (std::vector<CWObj*>{b, c}));
        // The primary is reported too (its item records it unchanged).
        ExpectReportedBefore(sink, {a, b, c}, start);
        EXPECT_EQ(Frames(), (std::vector<RectRecord>{start[0], k.b, k.c}));
    }
}

TEST_F(SelectionEditTest, CentreTheBlockOnTheCard) {
    // The block spans 10..250 across and 10..130 down; half of an odd
    // remainder rounds down, and a block wider than the card moves left.
    const struct {
        // dx and dy shift the whole block. Across, the block is 240 wide, so a card of 1012 leaves
        // 772; half is 386, and minus the block's left edge of 10 that gives 376. Down, (638 -
        // 120) / 2 - 10 = 249. On a card 100 wide, (100 - 240) / 2 - 10 = -80.
        bool horizontal;
        int width, height;
        int dx, dy;
    } cases[] = {
        {true, 1012, 638, 376, 0},
        {true, 1013, 638, 376, 0},
        {false, 1012, 638, 0, 249},
        {true, 100, 638, -80, 0},
    };
    const std::vector<RectRecord> start = Frames();
    for (const auto& k : cases) {
        // Gives a distinct number for each case, such as 10121 for horizontal on a 1012 wide card
        // and 10120 for vertical.
        SCOPED_TRACE(k.width * 10 + k.horizontal);
        for (std::size_t i = 0; i < selection.size(); ++i) owned[i]->GetGraphic()->SetRect(start[i], 1);
        RecordingSink sink;
        EXPECT_EQ(CentreOnCard(selection, k.horizontal, k.width, k.height, sink), (std::vector<CWObj*>{a, b, c}));
        ExpectReportedBefore(sink, {a, b, c}, start);
        for (std::size_t i = 0; i < start.size(); ++i) {
            const RectRecord& r = start[i];
            // All the elements get the same shift, so the distances between them stay as they
            // were.
            EXPECT_EQ(Frames()[i], (RectRecord{r.left + k.dx, r.top + k.dy, r.right + k.dx, r.bottom + k.dy})) << i;
        }
    }
}

TEST_F(SelectionEditTest, SpaceEvenlyBetweenTheOuterElements) {
    const std::vector<RectRecord> start = Frames();
    const struct {
        // The gap is the outer span less the sum of the sizes, shared between the neighbours.
        // Across: 240 - (100 + 40 + 50) = 50, so two gaps of 25; c starts at 110 + 25 = 135 and b
        // at 175 + 25 = 200. Down: the span runs to the lowest bottom edge, 130, so 120 - (50 +
        // 100 + 20) = -50 and the gaps are -25; b starts at 60 - 25 = 35 and c at 135 - 25 = 110.
        bool horizontal;
        std::vector<CWObj*> changed;  // in edge order, the first stays
        RectRecord a, b, c;
    } cases[] = {
        // Across: a (10), c (50), b (200); gaps of 25.
        {true, {c, b}, start[0], {200, 30, 250, 130}, {135, 80, 175, 100}},
        // Down: the elements overlap, so the gaps are negative (-25).
        {false, {b, c}, start[0], {200, 35, 250, 135}, {50, 110, 90, 130}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.horizontal);
        for (std::size_t i = 0; i < selection.size(); ++i) owned[i]->GetGraphic()->SetRect(start[i], 1);
        RecordingSink sink;
        // The last element across, b, is returned and reported even though its computed place is
        // where it already was.
        EXPECT_EQ(SpaceEvenly(selection, k.horizontal, sink), k.changed);
        ExpectReportedBefore(sink, k.changed, start);
        EXPECT_EQ(Frames(), (std::vector<RectRecord>{k.a, k.b, k.c}));
    }
}

TEST_F(SelectionEditTest, TooLittleToWorkOnChangesNothing) {
    const std::vector<RectRecord> start = Frames();
    RecordingSink sink;
    // The lone element is b, so a report about the primary can be told from one about the
    // fixture's own first element.
    const SelectionList none, one{b};
    EXPECT_TRUE(AlignToPrimary(none, SelectionAlign::Left, sink).empty());
    EXPECT_TRUE(CentreOnCard(none, true, 1012, 638, sink).empty());
    EXPECT_TRUE(SpaceEvenly(none, true, sink).empty());
    // A single element has no neighbour, so there is no gap to compute and nothing is reported.
    EXPECT_TRUE(SpaceEvenly(one, false, sink).empty());
    EXPECT_TRUE(sink.seen.empty());
    // The primary alone is reported and stays.
    EXPECT_TRUE(AlignToPrimary(one, SelectionAlign::SameSize, sink).empty());
    ASSERT_EQ(sink.seen.size(), 1u);
    EXPECT_EQ(sink.seen[0].first, b);
    EXPECT_EQ(Frames(), start);
    // Two elements: the second keeps its place between the outer edges.
    sink.seen.clear();
    // Across, c ends at 90 and the one gap is 200 - (40 + 50) = 110, which puts b back at 200. It
    // still counts as changed.
    const SelectionList two{c, b};
    EXPECT_EQ(SpaceEvenly(two, true, sink), (std::vector<CWObj*>{b}));
    EXPECT_EQ(Frames(), start);
}

TEST_F(SelectionEditTest, TurnFramesRotationsAndTextMargins) {
    owned.emplace_back(CreateElement(0, 2, 0, ET_TEXT, RectRecord{100, 100, 300, 160}, PenRecord{}, FillRecord{},
                                     TextPropsRecord{}, LaserRecord{}));
    CWObj* t = owned.back().get();
    auto* txt = dynamic_cast<CGTxt*>(t->GetGraphic());
    // A quarter turn swaps width and height about the centre: 200 x 100 around 200, 150 becomes
    // 100 x 200, from 150, 50 to 250, 250. A half turn keeps the frame. Rotations wrap at 360: 270
    // + 90 gives 0 and 270 + 270 gives 180. The margins travel with the sides, so at 90 the old
    // left margin becomes the top one and the old bottom margin the left one.
    const struct {
        int angle;
        RectRecord rect;             // a, 200 x 100 at 100, 100
        int rotation;                // from 270
        std::array<int, 4> margins;  // left, top, right, bottom from 1, 2, 3, 4
    } cases[] = {
        {90, {150, 50, 250, 250}, 0, {4, 1, 2, 3}},
        {270, {150, 50, 250, 250}, 180, {2, 3, 4, 1}},
        {180, {10, 10, 110, 60}, 90, {3, 4, 1, 2}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.angle);
        a->GetGraphic()->SetRect(RectRecord{100, 100, 300, 200}, 1);
        if (k.angle == 180) a->GetGraphic()->SetRect(RectRecord{10, 10, 110, 60}, 1);
        a->GetGraphic()->m_rotation = 270;
        // Distinct values show where each margin went; they are set again because the previous
        // turn has moved them round.
        txt->m_marginLeft = 1, txt->m_marginTop = 2, txt->m_marginRight = 3, txt->m_marginBottom = 4;
        const SelectionList both{a, t};
        RecordingSink sink;
        EXPECT_EQ(TurnSelection(both, k.angle, sink), (std::vector<CWObj*>{a, t}));
        ASSERT_EQ(sink.seen.size(), 2u);
        EXPECT_EQ(a->GetGraphic()->GetRect(), k.rect);
        EXPECT_EQ(a->GetGraphic()->m_rotation, k.rotation);
        EXPECT_EQ((std::array<int, 4>{txt->m_marginLeft, txt->m_marginTop, txt->m_marginRight, txt->m_marginBottom}),
                  k.margins);
        EXPECT_EQ(txt->m_rotation, k.angle);
        // The angle is added to the current rotation, so the next case needs to start from 0 for
        // the result to equal its angle.
        txt->m_rotation = 0;
    }
}

TEST_F(SelectionEditTest, MirrorFlipsTheFrame) {
    const std::vector<RectRecord> start = Frames();
    // One after the other: each mirror flips its own axis only.
    const struct {
        // The flips carry over from pass to pass, so the order of the rows matters. A mirror
        // toggles its flag: the third pass takes flipX back to 0 and leaves flipY at 1.
        bool horizontal;
        int flipX, flipY;
    } passes[] = {{true, 1, 0}, {false, 1, 1}, {true, 0, 1}};
    for (const auto& k : passes) {
        SCOPED_TRACE(&k - passes);
        RecordingSink sink;
        EXPECT_EQ(MirrorSelection(selection, k.horizontal, sink), (std::vector<CWObj*>{a, b, c}));
        // The frames from before the first pass serve for all three, as mirroring leaves them as
        // they are.
        ExpectReportedBefore(sink, {a, b, c}, start);
        EXPECT_EQ(Frames(), start);  // the same frame, mirrored
        for (CWObj* e : selection) {
            EXPECT_EQ(e->GetGraphic()->GetFlipX(), k.flipX);
            EXPECT_EQ(e->GetGraphic()->GetFlipY(), k.flipY);
        }
    }
}

TEST_F(SelectionEditTest, StackingOrderOfTheMarkedElements) {
    // Stacking depends on list positions alone, so these extra elements can share one frame.
    CWObj* d = Rect({0, 0, 10, 10});
    CWObj* e = Rect({0, 0, 10, 10});
    CWObj* o1 = Rect({0, 0, 10, 10});
    CWObj* o2 = Rect({0, 0, 10, 10});
    // A list runs from back to front, so the last element is on top. Marked elements keep their
    // order among themselves. Forward with b and d: b passes c and d passes e, giving a, c, b, e,
    // d. A block in one panel list stops the other too: o1 is already first in overlay, so c may
    // not move backward in main either.
    const struct {
        std::vector<CWObj*> marked;
        StackMove how;
        bool blocked;
        std::vector<CWObj*> main, overlay;
    } cases[] = {
        {{b, d}, StackMove::ToFront, false, {a, c, e, b, d}, {o1, o2}},
        {{b, d}, StackMove::ToBack, false, {b, d, a, c, e}, {o1, o2}},
        {{b, d}, StackMove::Forward, false, {a, c, b, e, d}, {o1, o2}},
        {{b, d}, StackMove::Backward, false, {b, a, d, c, e}, {o1, o2}},
        // A run of marked elements moves past one neighbour as a block.
        {{b, c}, StackMove::Forward, false, {a, d, b, c, e}, {o1, o2}},
        {{b, c}, StackMove::Backward, false, {b, c, a, d, e}, {o1, o2}},
        // Each panel list keeps its own elements.
        {{c, o1}, StackMove::ToFront, false, {a, b, d, e, c}, {o2, o1}},
        // One marked element at the end the move goes to stops them all.
        {{b, e}, StackMove::ToFront, true, {a, b, c, d, e}, {o1, o2}},
        {{b, e}, StackMove::Forward, true, {a, b, c, d, e}, {o1, o2}},
        {{c, o1}, StackMove::Backward, true, {a, b, c, d, e}, {o1, o2}},
        {{b, e}, StackMove::ToBack, false, {b, e, a, c, d}, {o1, o2}},
        {{}, StackMove::ToFront, false, {a, b, c, d, e}, {o1, o2}},
    };
    // Hides the fixture's list of the same name. The stacking calls receive only the side's lists,
    // so selecting an element here is what marks it for them.
    Selection selection;
    for (const auto& k : cases) {
        SCOPED_TRACE(&k - cases);
        SideElementLists side;
        side.main = {a, b, c, d, e};
        side.overlay = {o1, o2};
        for (CWObj* m : k.marked) selection.Select(m, 1);
        EXPECT_EQ(StackBlocked(side, k.how), k.blocked);
        // The block is asked about first and the move is made only when nothing stands in its way;
        // a blocked case must leave both lists as they were.
        if (!k.blocked) StackMarked(side, k.how);
        EXPECT_EQ(side.main, k.main);
        EXPECT_EQ(side.overlay, k.overlay);
        EXPECT_TRUE(side.fluorescent.empty());
        // Takes the marks off again, or the elements of this case would move along in the next
        // one.
        selection.Clear();
    }
}

}  // namespace
