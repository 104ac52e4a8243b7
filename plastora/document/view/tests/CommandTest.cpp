/*
 * Drives the design view's commands by their ids and checks the elements, the undo list and the
 * enabled and checked states. A test adds elements, picks them and calls OnCommand; an undoable
 * command leaves a step whose type is compared. ExpectUndoIdentity wraps a command to test its
 * step, after which UndoRedo(0) redoes it so that the result can be read; UndoRedo(1) undoes. The
 * first element picked is the primary, which alignment takes as its reference. The element lists
 * are global, so the tests rely on the fixture's teardown.
 */
#include "document/view/tests/EditFixture.h"

#include "database/CBreloDB.h"
#include "document/view/Tools.h"
#include "model/CGTrack.h"
#include "model/DocServices.h"
#include "framework/ColorDialog.h"
#include "testing/ScriptedDialogs.h"
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

using namespace edit_test;

namespace {

// Adds helpers for picking elements, asking for a command's state and reading positions. The
// teardown drops the current tool first, so that none is active while the base class clears up.
struct CommandFixture : EditFixture {
    void TearDown() override {
        view->SetCurrentTool(nullptr);
        EditFixture::TearDown();
    }
    // Selects with the handles shown, the way the tools select.
    void Pick(std::initializer_list<CWObj*> elements) {
        // Handles belong to the elements' trackers, not to the selection, so the old ones are
        // switched off while the old list can still be walked. An element selected earlier may
        // have no tracker; the newly picked ones must have one.
        for (CWObj* e : doc.Selection().List())
            if (e->GetTracker()) e->GetTracker()->SetHandles(0, 0);
        Select(elements);
        for (CWObj* e : elements) e->GetTracker()->SetHandles(1, 0);
    }
    bool Enabled(int id, bool* checked = nullptr) {
        bool en = false, ch = false;
        EXPECT_TRUE(view->OnUpdateCommand(id, en, ch)) << id;
        if (checked) *checked = ch;
        return en;
    }
    static int X(CWObj* e) { return e->GetGraphic()->m_x; }
    static int Y(CWObj* e) { return e->GetGraphic()->m_y; }
};

TEST_F(CommandFixture, SelectAllTakesTheShownPanelsOnly) {
    CWObj* a = Add(ET_RECT);
    CWObj* b = Add(ET_OVAL);
    CWObj* gone = Add(ET_RECT);
    gone->SetDeleted(1);
    CWObj* overlay = Add(ET_RECT, {1, 1, 50, 50}, 0, 4);
    const int mask = view->GetVisibleMask(0);
    view->ShowSide(0, mask & ~(4 | 8), 1, 0);
    view->OnCommand(ID_EDIT_SELECT_ALL);
    // The list comes back with the later element first, hence b before a. The deleted element is
    // skipped, and the layer 4 one is left out while its bit is off in the mask.
    EXPECT_EQ(std::vector<CWObj*>(doc.Selection().List().begin(), doc.Selection().List().end()),
              (std::vector<CWObj*>{b, a}));
    view->ShowSide(0, mask | 4, 1, 0);
    view->OnCommand(ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(doc.Selection().Contains(overlay));
    EXPECT_FALSE(doc.Selection().Contains(gone));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(CommandFixture, PastesCascadeAndLandAtThePoint) {
    CWObj* r = Add(ET_RECT, {100, 100, 200, 150});
    Pick({r});
    view->OnCommand(ID_EDIT_COPY);
    // Repeated pastes of one copy move on by 8 units: from 100 to 108, 116 and 124 in both
    // directions.
    for (int step : {8, 16, 24}) {
        const int type = ExpectUndoIdentity({}, [&] { view->OnCommand(ID_EDIT_PASTE); });
        EXPECT_EQ(type, UA_INSERT);
        doc.Undo().UndoRedo(0);
        CWObj* pasted = doc.Selection().First();
        ASSERT_NE(pasted, r);
        EXPECT_EQ(X(pasted), 100 + step);
        EXPECT_EQ(Y(pasted), 100 + step);
    }
    // The context point replaces the cascade offset, so the copy's corner lands exactly on (400,
    // 300). The command leaves pasteAtPoint at 0, so that the next ordinary paste is not sent
    // there as well.
    doc.Clip().contextX = 400;
    doc.Clip().contextY = 300;
    view->OnCommand(ID_PASTE_AT_POINT);
    EXPECT_EQ(X(doc.Selection().First()), 400);
    EXPECT_EQ(Y(doc.Selection().First()), 300);
    EXPECT_EQ(doc.Clip().pasteAtPoint, 0);
}

TEST_F(CommandFixture, DeleteMarksAndTheBackgroundPictureHasItsOwnStep) {
    CWObj* r = Add(ET_RECT);
    // Delete, like cut, needs a selection.
    for (int id : {ID_EDIT_DELETE, ID_EDIT_CUT, ID_EDIT_COPY}) EXPECT_FALSE(Enabled(id)) << id;
    Pick({r});
    for (int id : {ID_EDIT_DELETE, ID_EDIT_CUT, ID_EDIT_COPY}) EXPECT_TRUE(Enabled(id)) << id;
    view->OnCommand(ID_EDIT_DELETE);
    // Deleting sets a mark and keeps the element, which is why undo can bring the same object
    // back.
    EXPECT_TRUE(r->IsDeleted());
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_DELETE);
    doc.Undo().UndoRedo(1);
    EXPECT_FALSE(r->IsDeleted());
    // The background picture: a step of type 24, the side forgets it.
    CWObj* bg = AddPicture({0, 0, 1012, 636});
    // The helper added the picture to the main list; it is moved so that it is in one list, the
    // background's, and background editing is turned on for the side.
    ElementLists.sides[0].main.pop_back();
    ElementLists.sides[0].background.assign(1, bg);
    view->SetBackgroundEdit(0, 1);
    Pick({bg});
    const std::size_t steps = doc.Undo().UndoCount();
    view->OnCommand(ID_EDIT_DELETE);
    EXPECT_EQ(doc.Undo().UndoCount(), steps + 1);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_BGDELETE);
    // Unlike an ordinary element, the background picture leaves its list on delete, and undo has
    // to put it back.
    EXPECT_TRUE(ElementLists.sides[0].background.empty());
    EXPECT_FALSE(view->GetFrameValue(0));
    EXPECT_TRUE(doc.Selection().List().empty());
    doc.Undo().UndoRedo(1);
    ASSERT_EQ(ElementLists.sides[0].background.size(), 1u);
}

TEST_F(CommandFixture, AlignCentreAndSpaceEvenly) {
    // Worked numbers for the rows below. ALIGN_RIGHT: the primary ends at 150, so the 40 wide
    // element starts at 110. SAME_SIZE: the primary is 100 by 50, so the other keeps its corner
    // (0, 100) and ends at (100, 150). Centring moves the selection as one group: 312 wide on a
    // card of 1012, it shifts by (1012 - 312) / 2 = 350.
    struct Case { int id; std::vector<RectRecord> in, out; };
    // SPACE_EVENLY keeps the outer two in place and shares the free room: 700 - 3 * 100 = 400 over
    // two gaps gives 200, so the middle element starts at 300. With two elements nothing lies
    // between, so nothing moves.
    const std::vector<Case> cases = {
        // The primary (first picked here, front of the list) is the reference.
        {ID_ALIGN_LEFT,
         {{50, 10, 150, 60}, {0, 100, 40, 140}, {300, 0, 310, 5}},
         {{50, 10, 150, 60}, {50, 100, 90, 140}, {50, 0, 60, 5}}},
        {ID_ALIGN_RIGHT, {{50, 10, 150, 60}, {0, 100, 40, 140}}, {{50, 10, 150, 60}, {110, 100, 150, 140}}},
        {ID_ALIGN_BOTTOM, {{50, 10, 150, 60}, {0, 100, 40, 140}}, {{50, 10, 150, 60}, {0, 20, 40, 60}}},
        {ID_SAME_SIZE, {{50, 10, 150, 60}, {0, 100, 40, 140}}, {{50, 10, 150, 60}, {0, 100, 100, 150}}},
        {ID_CENTRE_HORIZONTALLY, {{0, 0, 100, 50}, {200, 100, 312, 150}}, {{350, 0, 450, 50}, {550, 100, 662, 150}}},
        {ID_CENTRE_VERTICALLY, {{0, 0, 100, 36}}, {{0, 300, 100, 336}}},
        {ID_SPACE_EVENLY_HORIZONTALLY,
         {{0, 0, 100, 10}, {50, 0, 150, 10}, {600, 0, 700, 10}},
         {{0, 0, 100, 10}, {300, 0, 400, 10}, {600, 0, 700, 10}}},
        {ID_SPACE_EVENLY_HORIZONTALLY, {{0, 0, 100, 10}, {250, 0, 350, 10}}, {{0, 0, 100, 10}, {250, 0, 350, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<CWObj*> es;
        for (const RectRecord& r : c.in) es.push_back(Add(ET_RECT, r));
        doc.Selection().Clear();
        for (CWObj* e : es) doc.Selection().Select(e, 1);
        view->OnCommand(c.id);
        for (std::size_t i = 0; i < es.size(); ++i)
            EXPECT_EQ(es[i]->GetGraphic()->GetRect(), c.out[i]) << c.id << " element " << i;
        // Marked as deleted so that they play no part in the next case, though they stay in the
        // list.
        for (CWObj* e : es) e->SetDeleted(1);
    }
}

TEST_F(CommandFixture, BringForwardMovesARunPastTheNextElement) {
    CWObj* a = Add(ET_RECT);
    CWObj* b = Add(ET_RECT);
    CWObj* c = Add(ET_RECT);
    CWObj* d = Add(ET_RECT);
    // The list runs from the bottom of the drawing order to the top, so moving forward means
    // moving towards its end. A picked run passes its neighbour as one block and keeps its own
    // order.
    auto& list = ElementLists.sides[0].main;
    Pick({a, b});
    EXPECT_TRUE(Enabled(ID_BRING_FORWARD));
    ExpectUndoIdentity({}, [&] { view->OnCommand(ID_BRING_FORWARD); });
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(list, (std::vector<CWObj*>{c, a, b, d}));
    view->OnCommand(ID_BRING_TO_FRONT);
    EXPECT_EQ(list, (std::vector<CWObj*>{c, d, a, b}));
    // Already on top: disabled, and the command records nothing.
    EXPECT_FALSE(Enabled(ID_BRING_TO_FRONT));
    const std::size_t steps = doc.Undo().UndoCount();
    view->OnCommand(ID_BRING_TO_FRONT);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);
    view->OnCommand(ID_SEND_TO_BACK);
    EXPECT_EQ(list, (std::vector<CWObj*>{a, b, c, d}));
    Pick({c});
    view->OnCommand(ID_SEND_BACKWARD);
    EXPECT_EQ(list, (std::vector<CWObj*>{a, c, b, d}));
}

TEST_F(CommandFixture, FourQuarterTurnsRestoreAText) {
    CWObj* t = AddText("turn", {100, 100, 300, 160});
    auto* g = G<CGTxt>(t);
    // Four different margins, so that the turn shows where they go: left takes the old bottom, top
    // the old left, right the old top and bottom the old right.
    g->m_marginLeft = 1; g->m_marginTop = 2; g->m_marginRight = 3; g->m_marginBottom = 4;
    Pick({t});
    const auto start = Record(t);
    EXPECT_EQ(ExpectUndoIdentity({t}, [&] { view->OnCommand(ID_TURN_90); }), UA_ROTATE);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(g->m_rotation, 90);
    EXPECT_EQ((std::vector<int>{g->m_marginLeft, g->m_marginTop, g->m_marginRight, g->m_marginBottom}),
              (std::vector<int>{4, 1, 2, 3}));
    // The frame turns about its centre (200, 130): 200 by 60 becomes 60 by 200, from 200 - 30 =
    // 170 to 230 across and from 130 - 100 = 30 to 230 down.
    EXPECT_EQ(g->GetRect(), (RectRecord{170, 30, 230, 230}));
    // With the first turn this makes 360 degrees, and the whole record must be back, so no
    // rounding may creep in.
    for (int i = 0; i < 3; ++i) view->OnCommand(ID_TURN_90);
    EXPECT_EQ(Record(t), start);
    view->OnCommand(ID_TURN_180);
    view->OnCommand(ID_TURN_270);
    view->OnCommand(ID_TURN_90);
    view->OnCommand(ID_TURN_180);
    EXPECT_EQ(Record(t), start);
}

TEST_F(CommandFixture, MirrorIsForLinesAndPicturesButMirrorsAll) {
    CWObj* r = Add(ET_RECT);
    Pick({r});
    EXPECT_FALSE(Enabled(ID_MIRROR_LEFT_RIGHT));
    CWObj* l = Add(ET_LINE, {0, 0, 100, 50});
    Pick({r, l});
    // One line among the selected elements is enough to enable the command, which then flips the
    // rectangle as well.
    EXPECT_TRUE(Enabled(ID_MIRROR_LEFT_RIGHT));
    EXPECT_EQ(ExpectUndoIdentity({r, l}, [&] { view->OnCommand(ID_MIRROR_LEFT_RIGHT); }), UA_PICMIRROR);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(l->GetGraphic()->GetFlipX(), 1);
    EXPECT_EQ(r->GetGraphic()->GetFlipX(), 1);
    doc.Selection().Clear();
    const std::size_t steps = doc.Undo().UndoCount();
    view->OnCommand(ID_MIRROR_TOP_BOTTOM);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);
}

TEST_F(CommandFixture, StyleTogglesAndAlignmentOfTexts) {
    CWObj* bold = AddText("a");
    CWObj* plain = AddText("b");
    G<CGTxt>(bold)->m_style = 1;
    CWObj* r = Add(ET_RECT);
    Pick({bold, plain, r});
    bool checked = true;
    EXPECT_TRUE(Enabled(ID_TEXT_BOLD, &checked));
    // A selection of bold and plain texts shows no check mark. The toggle then flips the style
    // text by text, so the two swap styles and the selection is still mixed.
    EXPECT_FALSE(checked);
    EXPECT_EQ(ExpectUndoIdentity({bold, plain, r}, [&] { view->OnCommand(ID_TEXT_BOLD); }), UA_TEXTSTYLE);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(G<CGTxt>(bold)->m_style, 0);
    EXPECT_EQ(G<CGTxt>(plain)->m_style, 1);
    Enabled(ID_TEXT_BOLD, &checked);
    EXPECT_FALSE(checked);
    Pick({r, bold});
    EXPECT_FALSE(Enabled(ID_TEXT_BOLD)) << "the primary is the rectangle";
    // Alignment nibbles.
    struct Case { int id; uint8_t before, after; };
    // The low nibble is the horizontal alignment (0 left, 1 centre, 2 right, 3 justify), the high
    // one the vertical (0 top, 1 middle, 2 bottom). A command replaces its own nibble and keeps
    // the other: right turns 0x10 into 0x12, top turns 0x22 into 0x02. NO_ALIGN sets both, giving
    // 0x34.
    for (const Case c : {Case{ID_TEXT_ALIGN_LEFT, 0x21, 0x20}, Case{ID_TEXT_ALIGN_RIGHT, 0x10, 0x12},
                         Case{ID_TEXT_ALIGN_CENTRE, 0x00, 0x01}, Case{ID_TEXT_JUSTIFY, 0x11, 0x13},
                         Case{ID_TEXT_ALIGN_TOP, 0x22, 0x02}, Case{ID_TEXT_ALIGN_MIDDLE, 0x02, 0x12},
                         Case{ID_TEXT_ALIGN_BOTTOM, 0x01, 0x21}, Case{ID_TEXT_NO_ALIGN, 0x11, 0x34},
                         Case{ID_TEXT_ALIGN_UNCHANGED, 0x11, 0x11}}) {
        G<CGTxt>(plain)->m_align = c.before;
        Pick({plain});
        view->OnCommand(c.id);
        EXPECT_EQ(G<CGTxt>(plain)->m_align, c.after) << c.id;
        if (c.id != ID_TEXT_ALIGN_UNCHANGED) {
            Enabled(c.id, &checked);
            EXPECT_TRUE(checked) << c.id;
        }
    }
    // Without texts no step is left; the one before stays.
    Pick({r});
    const std::size_t steps = doc.Undo().UndoCount();
    view->OnCommand(ID_TEXT_ALIGN_LEFT);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);
}

TEST_F(CommandFixture, FaceAndSizeCombos) {
    CWObj* t = AddText("a");
    CWObj* b = AddBarcode(BarcodeCode::Code128B, u"1");
    frame.face = "Courier";
    frame.size = 30;
    Pick({t, b});
    EXPECT_EQ(ExpectUndoIdentity({t, b}, [&] { view->OnCommand(ID_FONT_FACE); }), UA_FONTFACE);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(G<CGTxt>(t)->GetFace(), "Courier");
    EXPECT_EQ(G<CGBar>(b)->m_code, BarcodeCode::Code128B);
    // A barcode primary: only symbologies of its own kind replace it.
    Pick({b});
    // QR Code is two-dimensional and Code128B linear, so the change is refused; EAN13 is linear
    // too and is taken.
    frame.face = "QR Code";
    view->OnCommand(ID_FONT_FACE);
    EXPECT_EQ(G<CGBar>(b)->m_code, BarcodeCode::Code128B);
    frame.face = "EAN13";
    view->OnCommand(ID_FONT_FACE);
    EXPECT_EQ(G<CGBar>(b)->m_code, BarcodeCode::Ean13);
    Pick({t, b});
    view->OnCommand(ID_FONT_SIZE);
    EXPECT_EQ(G<CGTxt>(t)->m_size, 30);
    EXPECT_EQ(G<CGBar>(b)->m_size, 30);
    // What the face combo shows with each drawing tool current.
    struct Case { int tool; const char* typed; const char* shown; int gallery; };
    // A name that fits the tool is shown as it is, another falls back to the tool's default:
    // Tahoma for 5, Code39(1:2) for 6 and PDF 417 for 7. The gallery number is the tool type less
    // 4.
    for (const Case c : {Case{5, "Arial", "Arial", 1}, Case{5, "QR Code", "Tahoma", 1}, Case{6, "Arial", "Code39(1:2)", 2},
                         Case{6, "EAN8", "EAN8", 2}, Case{7, "EAN8", "PDF 417", 3}, Case{7, "?", "PDF 417", 3}}) {
        view->DrawTool().SetType(c.tool);
        view->SetCurrentTool(&view->DrawTool());
        const FontComboState st = view->FontFaceComboState(c.typed, false);
        EXPECT_TRUE(st.enabled);
        EXPECT_EQ(st.text, c.shown) << c.tool << " " << c.typed;
        EXPECT_EQ(st.galleryMode, c.gallery);
        // While a tool is current the choice prepares the next element only.
        frame.face = "Verdana";
        view->OnCommand(ID_FONT_FACE);
        EXPECT_EQ(G<CGTxt>(t)->GetFace(), "Courier");
    }
    view->SetCurrentTool(nullptr);
    doc.Selection().Clear();
    EXPECT_FALSE(view->FontFaceComboState("x", false).enabled);
}

TEST_F(CommandFixture, FillAndLine) {
    CWObj* a = Add(ET_RECT);
    CWObj* b = Add(ET_OVAL);
    const uint32_t line = 0x00FF00, back = 0x0000FF;
    frame.lineColor = line;
    frame.backColor = back;
    Pick({a, b});
    EXPECT_EQ(ExpectUndoIdentity({a, b}, [&] { view->OnCommand(ID_NO_LINE); }), UA_LINESTYLE);
    doc.Undo().UndoRedo(0);
    bool checked = false;
    Enabled(ID_NO_LINE, &checked);
    EXPECT_TRUE(checked);
    EXPECT_EQ(ExpectUndoIdentity({a, b}, [&] { view->OnCommand(ID_LINE_COLOR); }), UA_LINECOLOR);
    doc.Undo().UndoRedo(0);
    for (CWObj* e : {a, b}) {
        // Giving a colour to a line that was switched off also makes it solid, since the colour
        // would not be seen otherwise.
        EXPECT_EQ(e->GetGraphic()->m_penStyle, 0) << "a solid line";
        EXPECT_EQ(e->GetGraphic()->m_penColor, 0x00FF00u);
    }
    view->OnCommand(ID_NO_FILL);
    EXPECT_EQ(a->GetGraphic()->m_filled, 0);
    Enabled(ID_NO_FILL, &checked);
    EXPECT_TRUE(checked);
    view->OnCommand(ID_FILL_COLOR);
    EXPECT_EQ(b->GetGraphic()->m_filled, 1);
    EXPECT_EQ(b->GetGraphic()->m_fillColor, 0x0000FFu);
    // A cancelled colour dialog records nothing.
    brelo::testing::ScriptedDialogs boxes;
    const std::size_t steps = doc.Undo().UndoCount();
    // A default-made result counts as cancelled. The former handler is kept and set again, because
    // the handler outlives this test.
    auto old = brelo::SetColorDialogHandler([](const brelo::ColorDialogRequest&) { return brelo::ColorDialogResult{}; });
    view->OnCommand(ID_FILL_COLOR_DIALOG);
    view->OnCommand(ID_LINE_COLOR_DIALOG);
    view->OnCommand(ID_TEXT_COLOR_DIALOG);
    brelo::SetColorDialogHandler(old);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);
}

TEST_F(CommandFixture, EditDataOfAMaxiCodeAndItsField) {
    const int f = AddField(u"CODE", u"old");
    CWObj* b = AddBarcode(BarcodeCode::MaxiCode, u"old");
    // Barcode and text are bound to the same field, so that the new data can be followed from the
    // barcode through the field to the text.
    G<CGBar>(b)->m_fieldIndex = f;
    CWObj* t = AddText("old", {100, 100, 300, 160}, 1);
    G<CGTxt>(t)->m_fieldIndex = f;
    Pick({b});
    QString seenText, seenZip;
    frame.inputValue = [&](QString& text, QString& extra, bool maxi) {
        seenText = text;
        EXPECT_TRUE(maxi);
        text = "NEW";
        // More digits than the zip code holds: 120 are given and 99 are kept.
        extra = QString(120, '7');
        return int(brelo::IDOK);
    };
    EXPECT_EQ(ExpectUndoIdentity({b}, [&] { view->OnCommand(ID_EDIT_ELEMENT_DATA); }), UA_BARDATA);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(seenText, "old");
    EXPECT_EQ(G<CGBar>(b)->GetData(), u"NEW");
    EXPECT_EQ(G<CGBar>(b)->GetZipCode(), std::u16string(99, u'7'));
    EXPECT_EQ(FindFieldByIndex(f)->m_valueLength, 3);
    EXPECT_EQ(G<CGTxt>(t)->GetText(), "NEW");
    // Cancel withdraws the step.
    frame.inputValue = [](QString&, QString&, bool) { return int(brelo::IDCANCEL); };
    const std::size_t steps = doc.Undo().UndoCount();
    view->OnCommand(ID_EDIT_ELEMENT_DATA);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);
}

// A clicked text gets the measured height of one line; cancelling its
// text keeps the drawing's insert step.
TEST_F(CommandFixture, ClickedTextTakesTheMeasuredHeight) {
    frame.inputValue = [](QString&, QString&, bool) { return int(brelo::IDCANCEL); };
    frame.size = 24;
    view->resize(1032, 656);
    view->show();
    view->grab();
    view->DrawTool().SetType(ET_TEXT);
    view->SetCurrentTool(&view->DrawTool());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->DesignToWindow({80, 80}));
    ASSERT_FALSE(ElementLists.sides[0].main.empty());
    CWObj* t = ElementLists.sides[0].main.back();
    ASSERT_EQ(t->GetType(), ET_TEXT);
    // The height depends on the fonts at hand, so it is measured here with the same face and size
    // rather than written as a number.
    const int expected = CGTxt::MeasureText(nullptr, u" 1Ag|", u"Arial", 24, 4, 4, 4, 4, 0, 0, 0).height();
    EXPECT_EQ(t->GetGraphic()->m_width, 280);
    EXPECT_EQ(t->GetGraphic()->m_height, expected);
    EXPECT_GT(expected, 40);
    ASSERT_EQ(doc.Undo().UndoCount(), 1u);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_INSERT);
}

TEST_F(CommandFixture, RightButtonDrawsAndOpensTheMenu) {
    view->resize(1032, 656);
    view->show();
    view->grab();
    view->DrawTool().SetType(ET_RECT);
    view->SetCurrentTool(&view->DrawTool());
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::RightButton, Qt::ShiftModifier, view->DesignToWindow({80, 80}));
    // Built by hand because QTest::mouseMove takes neither a held button nor modifiers.
    QMouseEvent move(QEvent::MouseMove, QPointF(view->DesignToWindow({300, 160})), QPointF(), Qt::RightButton,
                     Qt::RightButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::RightButton, Qt::ShiftModifier, view->DesignToWindow({300, 160}));
    ASSERT_FALSE(ElementLists.sides[0].main.empty());
    CWObj* e = ElementLists.sides[0].main.back();
    const CGBase* g = e->GetGraphic();
    // The drag covers 220 by 80 units, so equal sides could come from a constraint only.
    EXPECT_NE(g->m_width, g->m_height) << "Shift does not constrain a right drag";
    EXPECT_EQ(view->CurrentTool(), &view->SelectTool());
    ASSERT_NE(view->LastContextMenu(), nullptr);
    EXPECT_TRUE(doc.Selection().Contains(e));
    view->LastContextMenu()->close();
}

TEST_F(CommandFixture, BindingInDesignOnlyModeOffersANewProject) {
    AddField(u"NAME");
    const int photo = AddField(u"PHOTO");
    CWObj* p = AddPicture({0, 0, 100, 100});
    G<CGImg>(p)->m_fieldIndex = photo;
    ElementLists.sides[0].main.pop_back();
    ElementLists.sides[3].main.push_back(p);  // a picture on side 3 uses PHOTO
    CWObj* t = AddText("x");
    Pick({t});
    g_BreloDB.m_open_state = 1;
    brelo::testing::ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK);  // M0098
    view->OnCommand(ID_BIND_FIELD_FIRST);
    EXPECT_EQ(frame.newProjectOffers, 1);
    EXPECT_EQ(G<CGTxt>(t)->m_fieldIndex, 0) << "the binding still happens";
    g_BreloDB.m_open_state = 2;
    boxes.AnswerMessageBox(brelo::IDOK);  // 2278
    // In this state the command brings a message and leaves the text bound to field 0. Unbinding
    // then sets the index to -1 without a message, so two boxes are counted in all.
    view->OnCommand(40001);
    EXPECT_EQ(G<CGTxt>(t)->m_fieldIndex, 0);
    view->OnCommand(ID_UNBIND_FIELD_FIRST);
    EXPECT_EQ(G<CGTxt>(t)->m_fieldIndex, -1);
    EXPECT_EQ(boxes.MessageBoxes().size(), 2u);
}

TEST_F(CommandFixture, FontScaleTextFitAndBarcodeSizeByFrame) {
    CWObj* t = AddText("a");
    CWObj* b = AddBarcode(BarcodeCode::Code128B, u"1");
    // At a unit of 96 a size of 24 gives a height of 75; at 72 it gives 75 * 96 / 72 = 100.
    EXPECT_EQ(CGTxt::FontHeightForSize(24), -75);
    view->OnCommand(ID_FONT_SCALE_72);
    EXPECT_EQ(CDocDevManager::TextSizeUnit(), 72);
    EXPECT_EQ(CGTxt::FontHeightForSize(24), -100) << "96 / 72 larger";
    EXPECT_EQ(frame.tabRefreshed, 2341);
    EXPECT_TRUE(doc.IsModified());
    view->OnCommand(ID_FONT_SCALE_96);
    EXPECT_EQ(CDocDevManager::TextSizeUnit(), 96);
    Pick({t, b});
    const int option = GetTextOption();
    // The font scale changed the document; the flag is cleared to show that the two switches below
    // do not.
    doc.SetModifiedFlag(false);
    view->OnCommand(ID_TEXT_FIT);
    // The command flips bit 4 of the setting and passes the result to the picked text; a second
    // call flips it back.
    EXPECT_EQ(G<CGTxt>(t)->m_textOption, option ^ 4);
    view->OnCommand(ID_TEXT_FIT);
    const int byFrame = GetBarcodeSizeByFrame();
    view->OnCommand(ID_BARCODE_SIZE_BY_FRAME);
    EXPECT_EQ(G<CGBar>(b)->m_options, byFrame ? 0u : 2u);
    view->OnCommand(ID_BARCODE_SIZE_BY_FRAME);
    EXPECT_EQ(frame.configWrites, 4);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.Undo().UndoCount(), 0u);
}

}  // namespace
