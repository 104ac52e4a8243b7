/*
 * Checks the undo history on a bare document, without a view. A step is recorded before its change
 * is made; UndoRedo(1) then brings the old state back and UndoRedo(0) the new one again, and the
 * tests compare serialized element records around these calls. The later tests cover UndoStep,
 * which opens a step at once and takes it back at the end of its scope unless it was committed or
 * kept, and UndoJoin, which makes new steps add to the last one. Element lists are global, so the
 * fixture empties them after each test.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <functional>

#include "document/CDDoc.h"
#include "document/view/Undo.h"
#include "model/CGBar.h"
#include "model/CGImg.h"
#include "model/CGShapes.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"

namespace {

struct UndoFixture : ::testing::Test {
    CDDoc doc;
    void SetUp() override {
        doc.OnNewDocument();
        doc.Undo().Clear();
    }
    void TearDown() override {
        // The history and the selection hold pointers to elements, so both are emptied before the
        // lists that hold the elements.
        doc.Undo().Clear();
        doc.Selection().Clear();
        ClearAllElementLists(doc.Selection());
    }
    // Puts the element straight into the global main list of its side, unselected and with no undo
    // step, so a test's history holds only what the test records.
    static CWObj* Add(int type, int side = 0) {
        CWObj* e = CreateElement(uint8_t(side), 1, 0, type, RectRecord{100, 100, 300, 200}, PenRecord{},
                                 FillRecord{1, 0xFF, 0}, TextPropsRecord{}, LaserRecord{});
        ElementLists.sides[side].main.push_back(e);
        return e;
    }
    // Gives the element's serialized form, cut to the length written. A failed write gives an
    // empty vector, and two of those compare equal; the ASSERT_NE in the swap test keeps that from
    // passing unseen.
    static std::vector<uint8_t> Record(const CWObj* e) {
        std::vector<uint8_t> b(1 << 16);
        b.resize(std::size_t(std::max(0, e->WriteRecord(b.data(), int(b.size())))));
        return b;
    }
};

// Gives null if the graphic is of another kind. Callers use the result unchecked, so the class
// named must fit the element type passed to Add.
template <class T>
T* G(CWObj* e) {
    return dynamic_cast<T*>(e->GetGraphic());
}

// One case of the swap test. The prepare function sets state that must already be there when the
// step is recorded, so undo must not take it back.
struct Row {
    int type;
    int element;
    std::function<void(CWObj*)> change;  // what the type's recorder changes
    std::function<void(CWObj*)> prepare = nullptr;
};

// Shifts the frame made by Add by 30 and 40 and keeps it 200 by 100, while Size keeps the corner
// and grows the frame to 300 by 160.
void Move(CWObj* e) { e->GetGraphic()->SetRect(130, 140, 330, 240, 1); }
void Size(CWObj* e) { e->GetGraphic()->SetRect(100, 100, 400, 260, 1); }
// Changes pen, fill and laser values together, so a row that uses it demands that its step type
// restores whatever the record holds of them all.
void Look(CWObj* e) {
    e->GetGraphic()->m_penColor = 0x123456;
    e->GetGraphic()->m_fillColor = 0x654321;
    e->GetGraphic()->m_penWidth = 5;
    e->GetGraphic()->m_penStyle = 2;
    e->GetGraphic()->m_laserPower = 70;
    e->GetGraphic()->m_laserSpeed = 3;
    e->GetGraphic()->m_laserAngle = 45;
}

// A change must alter the record, or the swap test stops at that row, and it may touch only what
// its step type restores, as any other field would still differ after the undo. Type 44 has two
// rows because text and barcodes keep the colour in different fields.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {3, ET_RECT, Move},
        {4, ET_OVAL, Size},
        {5, ET_TEXT, [](CWObj* e) { e->GetGraphic()->m_rotation = 90; }},
        {6, ET_RRECT, [](CWObj* e) { G<CGRRect>(e)->SetRadius(80); }},
        {7, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_size = 30; G<CGTxt>(e)->SetText("changed"); Look(e); }},
        {8, ET_RECT, Look},
        {9, ET_LINE, Look},
        {10, ET_RECT, Look},
        {11, ET_OVAL, Look},
        {12, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_fieldIndex = 2; G<CGTxt>(e)->SetText("value"); }},
        {13, ET_BARCODE, [](CWObj* e) { G<CGBar>(e)->m_fieldIndex = 4; }},
        {14, ET_RECT, Look},
        {15, ET_RECT, Look},
        {16, ET_RECT, Look},
        {19, ET_RECT, [](CWObj* e) { e->GetGraphic()->m_fixed = 1; }},
        {25, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_contrast = 40; }},
        {26, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_brightness = -20; }},
        {27, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_grayscale = 1; }},
        {28, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_autoEffect = 1; }},
        {29, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_arrange = 0x22; }},
        {30, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_scaleX = 20000; G<CGImg>(e)->m_scaleY = 5000; },
         [](CWObj* e) { G<CGImg>(e)->m_zoomMethod = 3; }},
        {31, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_offsetX = 12; G<CGImg>(e)->m_offsetY = -7; }},
        {32, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_findPortrait = 1; }},
        {33, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_zoomMethod = 3; G<CGImg>(e)->m_scaleX = 15000; }},
        {34, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->CGBase::SetFlipX(1); }},
        {35, ET_IMAGE, [](CWObj* e) { e->GetGraphic()->m_rotation = 180; }},
        {37, ET_IMAGE, [](CWObj* e) { G<CGImg>(e)->m_opacity = 40; }},
        {38, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->SetFace("Courier"); }},
        {39, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_size = 48; }},
        {40, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_style = 3; }},
        {41, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_style = 4; G<CGTxt>(e)->m_size = 9; }},
        {42, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_marginLeft = 20; G<CGTxt>(e)->m_marginBottom = 1; }},
        {43, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_textOption = 4; }},
        {44, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_textColor = 0xFF; }},
        {44, ET_BARCODE, [](CWObj* e) { G<CGBar>(e)->m_barColor = 0xFF00; }},
        {45, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->m_align = 0x22; }},
        {46, ET_TEXT, [](CWObj* e) { G<CGTxt>(e)->SetText("new text"); }},
        {47, ET_BARCODE, [](CWObj* e) { G<CGBar>(e)->m_size = 20; }},
        {48, ET_BARCODE, [](CWObj* e) { G<CGBar>(e)->m_size = 30; }},
        {49, ET_BARCODE, [](CWObj* e) { G<CGBar>(e)->m_option1 = 3; G<CGBar>(e)->m_option2 = 2; }},
        {50, ET_BARCODE, [](CWObj* e) { G<CGBar>(e)->m_options ^= 3u; }},
        {51, ET_BARCODE, [](CWObj* e) { G<CGBar>(e)->m_barColor = 0xFF; }},
        {52, ET_BARCODE, [](CWObj* e) { Move(e); }},
        {53, ET_BARCODE, [](CWObj* e) { G<CGBar>(e)->m_zipCode[0] = u'9'; }},
    };
    return rows;
}

TEST_F(UndoFixture, SwapTypesRestoreTheRecordBytes) {
    for (const Row& r : Rows()) {
        CWObj* e = Add(r.element);
        CWObj* other = Add(ET_RECT);
        // Elements of earlier rows stay in the list until tear-down, so the selection is emptied
        // to have each step remember only its own element.
        doc.Selection().Clear();
        doc.Selection().Select(e, 1);
        if (r.prepare) r.prepare(e);
        const auto before = Record(e), otherBefore = Record(other);
        // Recorded before the change, because the step has to capture the old state; the 1 opens a
        // new step.
        ASSERT_EQ(doc.Undo().AddUndo(1, r.type, e, &doc.Selection().List()), 1);
        r.change(e);
        const auto after = Record(e);
        ASSERT_NE(before, after) << "row " << r.type << " changes nothing";
        ASSERT_EQ(doc.Undo().UndoRedo(1), 1);
        EXPECT_EQ(Record(e), before) << "undo of type " << r.type;
        // The other element is neither selected nor named by the step, so undo must leave its
        // bytes alone.
        EXPECT_EQ(Record(other), otherBefore);
        EXPECT_EQ(doc.Undo().GetState(), US_REDO);
        ASSERT_EQ(doc.Undo().UndoRedo(0), 1);
        // The step was recorded before the change, so the new state can only have been captured
        // while undoing.
        EXPECT_EQ(Record(e), after) << "redo of type " << r.type;
        EXPECT_TRUE(doc.Selection().Contains(e)) << r.type;
        EXPECT_EQ(doc.Undo().GetState(), US_UNDO);
        doc.Undo().Clear();
    }
}

TEST_F(UndoFixture, InsertAndDeleteAlternate) {
    CWObj* e = Add(ET_RECT);
    doc.Undo().AddUndo(1, UA_INSERT, e, &doc.Selection().List());
    doc.Undo().UndoRedo(1);
    EXPECT_TRUE(e->IsDeleted());
    // A step changes its type as it passes between the lists: an undone insert waits as a delete,
    // and redoing it makes it an insert again. The element is only marked as deleted, so the same
    // pointer stays good throughout.
    EXPECT_EQ(doc.Undo().LastRedo()->type, UA_DELETE);
    doc.Undo().UndoRedo(0);
    EXPECT_FALSE(e->IsDeleted());
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_INSERT);
    // A delete step brings the element back selected.
    doc.Undo().AddUndo(1, UA_DELETE, e, &doc.Selection().List());
    // The test marks the element itself, after recording, so the step has captured it as still
    // present.
    e->SetDeleted(1);
    doc.Undo().UndoRedo(1);
    EXPECT_FALSE(e->IsDeleted());
    EXPECT_TRUE(doc.Selection().Contains(e));
    // A new step drops the redo list.
    doc.Undo().AddUndo(1, UA_MOVE, e, &doc.Selection().List());
    EXPECT_FALSE(doc.Undo().CanRedo());
    EXPECT_FALSE(doc.Undo().IsRedoEnabled());
}

TEST_F(UndoFixture, ZOrderSideColourAndJoin) {
    CWObj* a = Add(ET_RECT);
    CWObj* b = Add(ET_OVAL);
    auto& main = ElementLists.sides[0].main;
    doc.Undo().AddUndo(1, UA_ZORDER, nullptr, &doc.Selection().List());
    // With 0 as first argument the call adds to the step opened just before. That step names only
    // one element, yet undo has to restore the order of the whole list.
    doc.Undo().AddUndo(0, UA_ZORDER, a, static_cast<const SelectionList*>(nullptr));
    std::swap(main[0], main[1]);
    doc.Undo().UndoRedo(1);
    EXPECT_EQ(main, (std::vector<CWObj*>{a, b}));
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(main, (std::vector<CWObj*>{b, a}));

    uint32_t old = SideBackgroundColor(0);
    // Takes the old value as raw bytes, so the size has to match the 4 bytes of the variable,
    // which must be read before the colour is changed.
    doc.Undo().AddUndoData(1, UA_SIDECOLOR, &old, 4, &doc.Selection().List());
    SideBackgroundColor(0) = 0x00FF00;
    doc.Undo().UndoRedo(1);
    EXPECT_EQ(SideBackgroundColor(0), old);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(SideBackgroundColor(0), 0x00FF00u);

    // The join flag adds to the last step and withdraws nothing.
    const std::size_t n = doc.Undo().UndoCount();
    doc.Undo().AddUndo(1, UA_INSERT, a, &doc.Selection().List());
    // While the flag is set, even a call with 1 opens no step: the text change goes into the
    // insert step as its second item, and the count ends at n + 1.
    doc.Undo().SetJoinFlag(1);
    doc.Undo().AddUndo(1, UA_TEXTCONTENT, b, &doc.Selection().List());
    EXPECT_EQ(doc.Undo().DropLast(), 0);
    // Has to be cleared again, or steps recorded later would go on joining the last one.
    doc.Undo().SetJoinFlag(0);
    EXPECT_EQ(doc.Undo().UndoCount(), n + 1);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_INSERT);
    EXPECT_EQ(doc.Undo().LastUndo()->items.size(), 2u);
    // Flag 0 on an empty history records nothing; an empty list neither.
    doc.Undo().Clear();
    EXPECT_EQ(doc.Undo().AddUndo(0, UA_MOVE, a, &doc.Selection().List()), 0);
    const std::vector<CWObj*> none;
    EXPECT_EQ(doc.Undo().AddUndoList(1, UA_MOVE, &none, &doc.Selection().List()), 0);
    EXPECT_EQ(doc.Undo().UndoRedo(1), 0);
    EXPECT_EQ(doc.Undo().UndoRedo(0), 0);
}

QByteArray PngOf(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(200, 30, 40));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

TEST_F(UndoFixture, BackgroundPictureSetAndDeleteNeverReachAFreedElement) {
    CWObj* e = Add(ET_IMAGE);
    // Takes the picture out of the main list so that it is held by the background list alone.
    ElementLists.sides[0].main.clear();
    const QByteArray png = PngOf(64, 40);
    ASSERT_TRUE(G<CGImg>(e)->LoadImageData(png.constData(), std::size_t(png.size())));
    ElementLists.sides[0].background.assign(1, e);
    doc.Undo().AddUndo(1, UA_BGSET, e, &doc.Selection().List());
    doc.Undo().AddUndo(1, UA_MOVE, e, &doc.Selection().List());  // a later step names it
    doc.Undo().UndoRedo(1);
    doc.Undo().UndoRedo(1);  // background-set undone: the picture is taken out
    EXPECT_TRUE(ElementLists.sides[0].background.empty());
    // The picture is in no element list now, but the undone move step on the redo list still
    // points to it. Freeing it here would leave that step with a dead pointer for the last redo
    // below.
    EXPECT_TRUE(doc.Undo().Names(e));  // kept alive while named
    doc.Undo().UndoRedo(0);            // re-created as the side background
    ASSERT_EQ(ElementLists.sides[0].background.size(), 1u);
    // Read from the list because the redo makes a new element; the old pointer no longer stands
    // for the side background.
    CWObj* again = ElementLists.sides[0].background[0];
    EXPECT_EQ(again->GetGraphic()->m_width, 1012);
    EXPECT_FALSE(G<CGImg>(again)->SourcePicture().isNull());
    doc.Undo().UndoRedo(0);  // the move step over the old element is harmless
    doc.Undo().Clear();      // frees what nothing names
}

TEST_F(UndoFixture, FullClonesShareOnePictureCopy) {
    CWObj* e = Add(ET_IMAGE);
    // At 4 bytes a pixel this picture takes about 11.5 MB, so a hundred steps with copies of their
    // own would need over 1.1 GB.
    const QByteArray png = PngOf(2080, 1386);
    ASSERT_TRUE(G<CGImg>(e)->LoadImageData(png.constData(), std::size_t(png.size())));
    // Reading through constBits does not detach a shared QImage as bits would, so an equal address
    // later means the very same pixel block.
    const uchar* pixels = G<CGImg>(e)->SourcePicture().constBits();
    for (int i = 0; i < 100; ++i) doc.Undo().AddUndo(1, UA_BINDFIELD, e, &doc.Selection().List());
    EXPECT_EQ(doc.Undo().UndoCount(), 100u);
    // Every clone refers to the same pixel data.
    EXPECT_EQ(G<CGImg>(e)->SourcePicture().constBits(), pixels);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(doc.Undo().UndoRedo(1), 1);
    // Undoing all the steps has put clones back a hundred times, and the element must still refer
    // to the block it started with.
    EXPECT_EQ(G<CGImg>(e)->SourcePicture().constBits(), pixels);
}

}  // namespace

namespace {

// What a step holds, item by item, in a form two histories can compare.
struct StepShape {
    int type;
    // Kept as a std::string so that the comparison goes by the words and not by the address of the
    // text.
    std::string description;
    std::vector<CWObj*> remembered;
    std::vector<std::pair<CWObj*, PropMask>> items;
    // The sizes are compared first because this form of std::equal takes no end for the second
    // range and would read past a shorter one. The order of the items counts as well.
    bool operator==(const StepShape& o) const {
        return type == o.type && description == o.description && remembered == o.remembered &&
               items.size() == o.items.size() &&
               std::equal(items.begin(), items.end(), o.items.begin(),
                          [](const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; });
    }
};

// Copies everything out of the step, so the result can still be compared after the history is
// cleared; the element pointers in it are only compared.
StepShape ShapeOf(const CUndoData* s) {
    StepShape out{s->type, s->description, s->remembered, {}};
    for (const auto& it : s->items) out.items.emplace_back(it->element, it->mask);
    return out;
}

}  // namespace

TEST_F(UndoFixture, AScopedStepRecordsWhatTheTwoCallsRecorded) {
    CWObj* a = Add(ET_IMAGE);
    CWObj* b = Add(ET_TEXT);
    doc.Selection().Select(a, 1);
    doc.Selection().Select(b, 1);
    // The same step through the two calls and through the scoped step.
    doc.Undo().AddUndo(1, UA_ROTATE, nullptr, &doc.Selection().List());
    doc.Undo().AddUndo(0, UA_ROTATE, a, static_cast<const SelectionList*>(nullptr));
    doc.Undo().AddUndo(0, UA_PICOFFSET, a, static_cast<const SelectionList*>(nullptr));
    doc.Undo().AddUndo(0, UA_ROTATE, b, static_cast<const SelectionList*>(nullptr));
    doc.Undo().AddUndo(0, UA_SPACES, b, static_cast<const SelectionList*>(nullptr));
    // Taken before the history is cleared, which does away with the step that LastUndo points to.
    const StepShape calls = ShapeOf(doc.Undo().LastUndo());
    doc.Undo().Clear();
    {
        UndoStep step(doc.Undo(), UA_ROTATE, &doc.Selection().List());
        // Without a type, Add uses the type the step was opened with; the comparison below also
        // shows that Changing records the same as such an Add here.
        step.Add(a);
        step.Add(a, UA_PICOFFSET);
        step.Changing(b);
        step.Add(b, UA_SPACES);
        // Counts the four additions, not the items: two additions for the same element end up in
        // one item with a combined mask, so the step holds only 2 items.
        EXPECT_EQ(step.Count(), 4);
        EXPECT_STREQ(step.Description(), "Rotate");
        EXPECT_TRUE(step.Commit());
        EXPECT_FALSE(step.IsOpen());
    }
    ASSERT_EQ(doc.Undo().UndoCount(), 1u);
    EXPECT_EQ(ShapeOf(doc.Undo().LastUndo()), calls);
    EXPECT_EQ(calls.items.size(), 2u);
    EXPECT_EQ(calls.description, "Rotate");
}

TEST_F(UndoFixture, AStepNotCommittedOrEmptyLeavesTheUndoStepsAsTheyWere) {
    CWObj* a = Add(ET_RECT);
    doc.Selection().Select(a, 1);
    doc.Undo().AddUndo(1, UA_FILL, a, &doc.Selection().List());
    const StepShape before = ShapeOf(doc.Undo().LastUndo());
    const struct {
        const char* what;
        std::function<void(UndoStep&)> use;
    } cases[] = {
        {"empty, committed", [](UndoStep& s) { EXPECT_FALSE(s.Commit()); }},
        {"filled, never committed", [a](UndoStep& s) { s.Add(a); }},
        {"filled, withdrawn",
         [a](UndoStep& s) {
             s.Add(a);
             s.Withdraw();
             EXPECT_FALSE(s.Commit());
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        {
            UndoStep step(doc.Undo(), UA_MOVE, &doc.Selection().List());
            // The step is on the history as soon as it is opened, before anything is added to it,
            // so leaving the scope has to take it off again.
            EXPECT_EQ(doc.Undo().UndoCount(), 2u);
            k.use(step);
        }
        ASSERT_EQ(doc.Undo().UndoCount(), 1u);
        EXPECT_EQ(ShapeOf(doc.Undo().LastUndo()), before);
    }
    // Opening still discards the redo steps, as every new step does.
    doc.Undo().UndoRedo(1);
    ASSERT_TRUE(doc.Undo().CanRedo());
    { UndoStep step(doc.Undo(), UA_MOVE, &doc.Selection().List()); }
    EXPECT_FALSE(doc.Undo().CanRedo());
    // The only earlier step was undone and then dropped from the redo list by the opening, and the
    // new step withdrew itself, so nothing is left either way.
    EXPECT_FALSE(doc.Undo().CanUndo());
    // A step kept empty stays: its remembered selection is the step.
    {
        UndoStep step(doc.Undo(), UA_INSERT, &doc.Selection().List());
        // Unlike Commit, which returns false for an empty step and lets it go, this keeps a step
        // without items at the end of the scope.
        step.Keep();
    }
    EXPECT_EQ(doc.Undo().UndoCount(), 1u);
    EXPECT_TRUE(doc.Undo().LastUndo()->items.empty());
}

TEST_F(UndoFixture, AStepWithdrawsOnlyItsOwnStep) {
    CWObj* a = Add(ET_RECT);
    doc.Selection().Select(a, 1);
    {
        UndoStep step(doc.Undo(), UA_MOVE, &doc.Selection().List());
        step.Add(a);
        // Another step opened meanwhile is the last one: it stays.
        doc.Undo().AddUndo(1, UA_FILL, a, &doc.Selection().List());
    }
    // The move step was never committed but is no longer the last one, so it stays below the fill
    // step and the count is 2.
    EXPECT_EQ(doc.Undo().UndoCount(), 2u);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_FILL);
    // A history cleared meanwhile is left alone too.
    {
        UndoStep step(doc.Undo(), UA_MOVE, &doc.Selection().List());
        // The step opened above is gone now, and the fill step recorded next takes the last place.
        // The scope's end must recognise that this is not its own step.
        doc.Undo().Clear();
        doc.Undo().AddUndo(1, UA_FILL, a, &doc.Selection().List());
    }
    EXPECT_EQ(doc.Undo().UndoCount(), 1u);
}

TEST_F(UndoFixture, AJoinedStepAddsToTheLastStepWhichStays) {
    CWObj* a = Add(ET_TEXT);
    doc.Selection().Select(a, 1);
    UndoStep insert(doc.Undo(), UA_INSERT, &doc.Selection().List());
    insert.Add(a);
    insert.Commit();
    {
        // Declared before the edit step on purpose: locals are destroyed in reverse order, so the
        // edit step ends while the join flag is still set and cannot withdraw the insert step.
        UndoJoin join(doc.Undo());
        EXPECT_EQ(doc.Undo().GetJoinFlag(), 1);
        UndoStep edit(doc.Undo(), UA_TEXTCONTENT, &doc.Selection().List());
        edit.Add(a);
        EXPECT_TRUE(edit.Joined());
        // Withdrawn (a cancelled dialog): the insert step keeps it all.
    }
    EXPECT_EQ(doc.Undo().GetJoinFlag(), 0);
    ASSERT_EQ(doc.Undo().UndoCount(), 1u);
    const CUndoData* s = doc.Undo().LastUndo();
    EXPECT_EQ(s->type, UA_INSERT);
    EXPECT_STREQ(s->description, "Insert elements");
    EXPECT_EQ(s->items.size(), 1u);
    // The selection of one element was remembered twice, once by the insert step and once by the
    // joined edit, and duplicates are kept: 1 + 1 = 2. The items, in contrast, were merged into
    // one.
    EXPECT_EQ(s->remembered.size(), 2u);
    // Undo turns the insert step into a delete step; its words stay.
    doc.Undo().UndoRedo(1);
    EXPECT_EQ(doc.Undo().LastRedo()->type, UA_DELETE);
    // The words are those stored when the step was recorded, so they do not follow the change of
    // type.
    EXPECT_STREQ(doc.Undo().LastRedo()->description, "Insert elements");
}

TEST(UndoWords, EveryRecordedTypeIsNamed) {
    const struct {
        int type;
        const char* words;
    } cases[] = {
        {UA_INSERT, "Insert elements"},
        {UA_MOVE, "Move"},
        {UA_RESIZE, "Resize"},
        {UA_ZORDER, "Z-order"},
        {UA_ALIGN, "Text alignment"},
        {UA_SIDECOLOR, "Side background colour"},
        {UA_ZIPCODE, "Zip code"},
        {20, ""},
        {21, ""},
        {0, ""},
        {54, ""},
        {-1, ""},
    };
    for (const auto& k : cases) EXPECT_STREQ(UndoKindDescription(k.type), k.words) << k.type;
    // Each type up to kUndoTypeCount needs words, except 20 and 21, so a new type has to get its
    // own. The std::string built here needs a real pointer, which is why a type without words must
    // give an empty text and not null.
    for (int t = 1; t <= kUndoTypeCount; ++t)
        EXPECT_EQ(std::string(UndoKindDescription(t)).empty(), t == 20 || t == 21) << t;
}
