// Selection summary, clipboard state and the clean-up of element lists.
#include "model/CGBar.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns a raw pointer that the caller has to own, either through the fixture's owned vector or
// by putting it in an element list.
CWObj* Make(int type) {
    return CreateElement(0, 1, 0, type, RectRecord{10, 10, 110, 60}, PenRecord{}, FillRecord{}, TextPropsRecord{},
                         LaserRecord{});
}

// owned keeps the elements alive while sel holds plain pointers to them. Being declared first, it
// is destroyed after sel.
struct SelTest : ::testing::Test {
    std::vector<std::unique_ptr<CWObj>> owned;
    Selection sel;
    CWObj* Add(int type) {
        owned.emplace_back(Make(type));
        return owned.back().get();
    }
    // The cast relies on ET_TEXT elements carrying a CGTxt graphic. The size is written straight
    // to the member.
    CWObj* Text(const QString& text, int size) {
        CWObj* e = Add(ET_TEXT);
        auto* t = dynamic_cast<CGTxt*>(e->GetGraphic());
        t->SetText(text);
        t->m_size = size;
        return e;
    }
    CWObj* Bar(uint64_t code, int size = 12) {
        CWObj* e = Add(ET_BARCODE);
        auto* b = dynamic_cast<CGBar*>(e->GetGraphic());
        b->m_code = code;
        b->m_size = size;
        return e;
    }
    // Runs while the elements still exist, since clearing a selection also takes the handles off
    // its elements' trackers.
    void TearDown() override { sel.Clear(); }
};

TEST_F(SelTest, Summaries) {
    ASSERT_NE(Add(ET_IMAGE), nullptr);
    sel.Select(owned.back().get(), 1);
    // The mask has one bit per element type, 1 << type, so an image alone gives 16.
    EXPECT_EQ(sel.TypeMask(), 16);
    // With no text in the selection the answer is a question mark. An empty string is kept for
    // texts that differ.
    EXPECT_EQ(sel.Text(), QStringLiteral("?"));
    EXPECT_EQ(sel.FontSize(), -1);
    EXPECT_EQ(sel.Symbology(), -1);
    sel.Clear();
    EXPECT_EQ(sel.TypeMask(), 0);
    EXPECT_EQ(sel.First(), nullptr);

    // Text and size are summarised independently: A and B at size 12 give an empty text but size
    // 12, while A at 12 and 14 gives the text A but size 0. Size 0 therefore means mixed, and -1
    // means no text element.
    const struct {
        std::vector<std::pair<QString, int>> texts;
        QString text;
        int size;
    } textCases[] = {
        {{{"A", 12}, {"B", 12}}, "", 12},
        {{{"A", 12}, {"A", 14}}, "A", 0},
    };
    for (const auto& c : textCases) {
        for (const auto& t : c.texts) sel.Select(Text(t.first, t.second), 1);
        EXPECT_EQ(sel.Text(), c.text);
        EXPECT_EQ(sel.FontSize(), c.size);
        EXPECT_EQ(sel.TypeMask(), 1 << ET_TEXT);
        sel.Clear();
    }
    sel.Select(Bar(BarcodeCode::Ean13), 1);
    sel.Select(Text("X", 12), 1);
    // One element that is not a barcode is enough to leave the selection without a common
    // symbology.
    EXPECT_EQ(sel.Symbology(), -1);
    EXPECT_EQ(sel.TypeMask(), (1 << ET_BARCODE) | (1 << ET_TEXT));
    sel.Clear();
    sel.Select(Bar(BarcodeCode::Ean13), 1);
    sel.Select(Bar(BarcodeCode::Code39_12), 1);
    // Two different linear codes still share symbology 0. Adding a QR code, which is a matrix
    // code, turns the answer into -1.
    EXPECT_EQ(sel.Symbology(), 0);
    EXPECT_EQ(sel.Text(), QString());  // two names
    sel.Select(Bar(BarcodeCode::QrCode), 1);
    EXPECT_EQ(sel.Symbology(), -1);
    sel.Clear();
}

TEST_F(SelTest, OrderPrimaryAndTrackers) {
    CWObj* a = Add(ET_RECT);
    CWObj* b = Add(ET_OVAL);
    CWObj* c = Add(ET_LINE);
    sel.Select(a, 1);
    sel.Select(b, 1);
    EXPECT_EQ(sel.First(), a);
    sel.Select(c, 0);  // put in front: the primary selection
    EXPECT_EQ(sel.First(), c);
    sel.Select(c, 1);  // already selected: moved to the end
    EXPECT_EQ(sel.List().back(), c);
    EXPECT_EQ(sel.List().size(), 3u);
    EXPECT_EQ(sel.Contains(b), 1);
    // Moving other elements around must not take the handles off one that stays selected.
    EXPECT_NE(a->GetTracker()->GetHandleMask(), 0);
    sel.Deselect(b);
    EXPECT_EQ(sel.Contains(b), 0);
    EXPECT_EQ(b->GetTracker()->GetHandleMask(), 0);
    const RectRecord r = sel.Bounds();
    // The union of a and c, which have the same frame.
    EXPECT_EQ(r, (RectRecord{10, 10, 110, 60}));
    sel.Clear();
    EXPECT_EQ(sel.Bounds(), RectRecord{});
}

TEST_F(SelTest, ClipState) {
    ClipState s;
    // The first rectangle replaces the zero bounds instead of being merged with them; otherwise
    // copyLeft would stay at 0.
    s.GrowCopyBounds(10, 10, 50, 40);
    EXPECT_EQ(s.copyLeft, 10);
    EXPECT_EQ(s.copyBottom, 40);
    // Now a union: left min(10, 0) = 0, top min(10, 20) = 10, right max(50, 30) = 50, bottom
    // max(40, 60) = 60.
    s.GrowCopyBounds(0, 20, 30, 60);
    EXPECT_EQ((std::vector<int>{s.copyLeft, s.copyTop, s.copyRight, s.copyBottom}), (std::vector<int>{0, 10, 50, 60}));
    s.ClearCopyBounds();
    // Without the clear before it, this call would keep left at 0 and top at 10, and the paste
    // position below would come out wrong.
    s.GrowCopyBounds(100, 40, 200, 90);
    s.contextX = 5;
    s.pasteAtPoint = 1;
    s.ResetPastePosition();
    // The paste position lies 8 units right of and below the copied bounds: 100 + 8 and 40 + 8.
    EXPECT_EQ(s.pasteX, 108);
    EXPECT_EQ(s.pasteY, 48);
    EXPECT_EQ(s.contextX, 0);
    EXPECT_EQ(s.pasteAtPoint, 0);
    s.copied = 1;
    s = ClipState{};
    EXPECT_EQ(s.copied, 0);
    EXPECT_EQ(s.copyRight, 0);
}

TEST_F(SelTest, SettingsAndClearingTheLists) {
    EXPECT_EQ(GetImageScaleStep(0), 1);
    EXPECT_EQ(GetImageScaleStep(2), 10);
    EXPECT_EQ(GetImageMoveStep(1), 8);
    SetImageMoveStep(1, 9);
    EXPECT_EQ(GetImageMoveStep(1), 9);
    // The steps outlive the test, so the value found at the start is put back.
    SetImageMoveStep(1, 8);
    // An index without a step reads as 0.
    EXPECT_EQ(GetImageMoveStep(7), 0);
    SetTextOption(16);
    EXPECT_EQ(GetTextOption(), 16);
    SetTextOption(0);

    // Kept out of owned, so the fixture does not delete the elements handed to the lists here.
    CWObj* e = Make(ET_RECT);
    ElementLists.sides[1].overlay.push_back(e);
    ElementLists.sides[2].background.push_back(Make(ET_OVAL));
    ElementLists.sides[3].colors[0] = 0x123456;
    // Selected so that the clean-up has to empty the selection as well and leaves no pointer to an
    // element it removed.
    sel.Select(e, 1);
    RemoveFromList(ElementLists.sides[0].main, e);  // absent: nothing
    ClearAllElementLists(sel);
    for (const SideElementLists& s : ElementLists.sides) {
        EXPECT_TRUE(s.main.empty() && s.overlay.empty() && s.fluorescent.empty() && s.background.empty());
        EXPECT_EQ(s.colors[0], 0xFFFFFFu);
        EXPECT_EQ(s.colors[1], 0u);
    }
    EXPECT_TRUE(sel.List().empty());
}

// The background lists of all four sides are asked, whatever the kind of
// the element; the other lists of a side are not.
TEST_F(SelTest, AnElementInABackgroundListOfAnySideIsInTheBackground) {
    // Belongs to no list until it is pushed into the background below, so the first check covers
    // an element that is in none.
    CWObj* shape = Make(ET_OVAL);
    CWObj* other = Make(ET_RECT);
    ElementLists.sides[3].main.push_back(other);
    ElementLists.sides[3].overlay.push_back(Make(ET_TEXT));
    EXPECT_FALSE(ElementLists.InBackground(shape));
    EXPECT_FALSE(ElementLists.InBackground(other));
    ElementLists.sides[3].background.push_back(shape);
    EXPECT_TRUE(ElementLists.InBackground(shape));
    EXPECT_FALSE(ElementLists.InBackground(other));
    EXPECT_FALSE(ElementLists.InBackground(ElementLists.sides[3].overlay[0]));
    EXPECT_FALSE(ElementLists.InBackground(nullptr));
    // ElementLists is global; without this the elements would still be there for the next test.
    ClearAllElementLists(sel);
}

}  // namespace

namespace {

// The primary selection and the order change through the list's own
// operations: an element is in the list once, and only a real change is
// announced.
TEST_F(SelTest, PrimaryAndOrderChangeThroughTheList) {
    CWObj* a = Add(ET_RECT);
    CWObj* b = Add(ET_OVAL);
    CWObj* c = Add(ET_LINE);
    for (CWObj* e : {a, b, c}) sel.Select(e, 1);
    int calls = 0;
    // Registered after the three selections, so the count starts with the move to the front.
    const int key = sel.AddListener([&calls] { ++calls; });
    sel.Select(c, 0);  // already selected: moved to the front
    EXPECT_EQ(sel.List(), (SelectionList{c, a, b}));
    EXPECT_EQ(calls, 1);
    sel.Reorder({b, c, a});
    EXPECT_EQ(sel.List(), (SelectionList{b, c, a}));
    EXPECT_EQ(sel.First(), b);
    EXPECT_EQ(calls, 2);
    struct Case {
        const char* what;
        SelectionList order;
    };
    CWObj* unselected = Add(ET_RECT);
    // A new order must hold exactly the selected elements, once each. Length alone does not decide
    // it: {a, b, unselected} has the right three entries and is still refused. A refused order
    // changes nothing and stays silent, and so does the order already in place.
    for (const Case& k : {Case{"the same order", {b, c, a}}, Case{"one left out", {a, b}},
                          Case{"one twice", {a, a, b, c}}, Case{"an unselected one", {a, b, unselected}},
                          Case{"one in place of another", {a, b, unselected, c}}, Case{"nothing", {}}}) {
        sel.Reorder(k.order);
        EXPECT_EQ(sel.List(), (SelectionList{b, c, a})) << k.what;
        EXPECT_EQ(calls, 2) << k.what;
    }
    // The listener refers to a local counter. TearDown clears the selection after that counter is
    // gone, so the listener has to leave first.
    sel.RemoveListener(key);
}

// Every change of the selection is announced once, whoever made it;
// changes in a batch once at its end; a call that changes nothing is
// silent.
TEST_F(SelTest, ChangesAreAnnouncedOnce) {
    int calls = 0;
    const int key = sel.AddListener([&calls] { ++calls; });
    CWObj* a = Add(ET_RECT);
    CWObj* b = Add(ET_TEXT);
    sel.Select(a, 1);
    EXPECT_EQ(calls, 1);
    sel.Deselect(b);  // not selected: nothing changed
    EXPECT_EQ(calls, 1);
    {
        // The announcement comes when the batch goes out of scope, which is why the count is still
        // 1 inside the block and 2 after it.
        Selection::Batch batch(sel);
        sel.Select(b, 0);
        sel.Clear();
        sel.Select(a, 1);
        sel.Select(b, 1);
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(calls, 2);
    sel.Clear();  // two elements, one announcement
    EXPECT_EQ(calls, 3);
    sel.Clear();
    EXPECT_EQ(calls, 3);
    {
        Selection::Batch quiet(sel);  // a batch without a change says nothing
    }
    EXPECT_EQ(calls, 3);
    // A listener may leave while it is called.
    int once = 0;
    // Declared before the listener is made, so that the lambda can capture it by reference and see
    // the key assigned once AddListener returns.
    int selfKey = 0;
    selfKey = sel.AddListener([&] {
        ++once;
        sel.RemoveListener(selfKey);
    });
    // Two real changes take calls from 3 to 5, while the listener that removes itself hears just
    // the first.
    sel.Select(a, 1);
    sel.Select(b, 1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(calls, 5);
    sel.RemoveListener(key);
    sel.Clear();
    EXPECT_EQ(calls, 5);
}

}  // namespace
