/*
 * Drives the design view through property grid notifications and checks what reaches the elements,
 * the fields and the undo list. Edit builds a catalogue item from an id and a text and hands it to
 * the view, which applies it to the current selection, so each test selects its elements first.
 * Starting values are mostly written directly into the graphics, which leaves the undo list empty
 * until the first edit. Tables of cases cover limits, step types, refused edits and alignment,
 * while field and layer rules have tests of their own.
 */
#include "document/view/tests/EditFixture.h"

#include "framework/PropertyGrid.h"
#include "properties/ObjPropertiesPane.h"
#include "testing/ScriptedDialogs.h"

using namespace edit_test;

namespace {

struct GridFixture : EditFixture {
    // The grid's notification for an item of the catalogue.
    void Edit(int id, const QString& value) {
        const brelo::PropertyGridItem item = CObjPropertiesPane::MakeItem(id, value);
        // The item travels as an integer holding its address, and the local object lives just
        // until this call returns.
        view->ApplyPropertyGridValue(brelo::PGN_VALUE_CHANGED, reinterpret_cast<std::intptr_t>(&item));
    }
};

TEST_F(GridFixture, LimitsOfTheNumberItems) {
    struct Case { int id; const char* text; int expected; };
    // For 1363, zero stays zero and other values are brought to a size from 20 to 35 with their
    // sign kept: 10 gives 20, -5 gives -20, -50 gives -35. Text is read up to the first character
    // that is no digit, so "12abc" gives 12, while "x" ends at the lower limit of 1.
    const Case cases[] = {
        {1363, "10", 20}, {1363, "-50", -35}, {1363, "0", 0}, {1363, "-5", -20}, {1363, "36", 35},
        {1365, "150", 100}, {1366, "-3", 0}, {1366, "2000", 1600}, {1372, "0", 1}, {1362, "x", 1},
        {1367, "12abc", 12},
    };
    CWObj* r = Add(ET_RECT);
    Select({r});
    for (const Case& c : cases) {
        Edit(c.id, c.text);
        const CGBase* g = r->GetGraphic();
        // Ids not named here fall through to m_x, which is right for 1367; a row with a new id
        // needs its own branch.
        const int got = c.id == 1363 ? g->m_laserAngle : c.id == 1365 ? g->m_laserPower : c.id == 1366 ? g->m_laserSpeed
                      : c.id == 1372 ? g->m_width : c.id == 1362 ? g->m_height : g->m_x;
        EXPECT_EQ(got, c.expected) << c.id << " " << c.text;
    }
}

// Each edit is one step of the item's type that undo and redo reverse
// exactly.
TEST_F(GridFixture, EveryEditIsOneStepOfItsType) {
    struct Case { int id; const char* text; int kind; int type; };
    // A type of -1 leaves the step's type unchecked; the undo and redo comparison still runs for
    // that row.
    const Case cases[] = {
        {1367, "40", ET_RECT, UA_MOVE}, {1372, "250", ET_OVAL, UA_RESIZE}, {1360, "Dot", ET_RECT, UA_LINESTYLE},
        {1357, "1; 2; 3", ET_RECT, UA_LINECOLOR}, {1355, "FALSE", ET_RECT, UA_FILL}, {2397, "USE", ET_LINE, UA_FIXED},
        {1394, "60", ET_RRECT, UA_RADIUS}, {1401, "9", ET_TEXT, UA_SPACES}, {1402, "Auto Fit", ET_TEXT, UA_TEXTOPTION},
        {1399, "255; 0; 0", ET_TEXT, UA_TEXTCOLOR}, {1404, "Jane", ET_TEXT, UA_TEXTCONTENT},
        {1351, "QR Code", ET_BARCODE, -1}, {1350, "20", ET_BARCODE, UA_BARSIZE}, {1348, "3", ET_BARCODE, UA_BAROPTIONS},
        {1347, "Show", ET_BARCODE, UA_BARFLAGS}, {1344, "987", ET_BARCODE, UA_BARDATA},
        {1352, "12345", ET_BARCODE, UA_ZIPCODE}, {1378, "40", ET_IMAGE, UA_CONTRAST},
        {1388, "40", ET_IMAGE, UA_OPACITY}, {1390, "User Set", ET_IMAGE, UA_ZOOMMETHOD},
        {1393, "150.5", ET_IMAGE, UA_PICSCALE}, {1386, "7", ET_IMAGE, UA_PICOFFSET},
        {1392, "Bottom", ET_IMAGE, UA_ARRANGE},
    };
    for (const Case& c : cases) {
        doc.Selection().Clear();
        // Barcodes and pictures need data or a photo for their items to act on; other kinds are
        // used as Add makes them. Elements of earlier rows stay in the lists, but are no longer
        // selected.
        CWObj* e = c.kind == ET_IMAGE ? AddPicture() : c.kind == ET_BARCODE ? AddBarcode(BarcodeCode::Pdf417, u"1")
                                                                          : Add(c.kind);
        Select({e});
        SCOPED_TRACE(c.id);
        const int type = ExpectUndoIdentity({e}, [&] { Edit(c.id, c.text); });
        if (c.type > 0) { EXPECT_EQ(type, c.type) << c.id; }
        doc.Undo().Clear();
    }
}

TEST_F(GridFixture, RotationOfAPictureAndARectangleIsOneStep) {
    CWObj* p = AddPicture({100, 100, 300, 200});
    CWObj* r = Add(ET_RECT, {10, 20, 110, 60});
    Select({p, r});
    EXPECT_EQ(ExpectUndoIdentity({p, r}, [&] { Edit(1370, "90"); }), UA_ROTATE);
    doc.Undo().UndoRedo(1);
    doc.Undo().UndoRedo(0);
    // A quarter turn swaps width and height about the centre. The 100 x 40 rectangle has its
    // centre at (60, 40), so it becomes 40 x 100 from (40, -10) to (80, 90); the negative top is
    // kept. The picture turns the same way about (200, 150) and also stores the angle.
    EXPECT_EQ(r->GetGraphic()->GetRect(), (RectRecord{40, -10, 80, 90}));
    EXPECT_EQ(p->GetGraphic()->m_rotation, 90);
    EXPECT_EQ(p->GetGraphic()->GetRect(), (RectRecord{150, 50, 250, 250}));
}

// Edits that change nothing leave the undo list as it was.
TEST_F(GridFixture, EditsThatChangeNothingLeaveNoStep) {
    CWObj* b = AddBarcode(BarcodeCode::Code128B, u"123");
    CWObj* r = Add(ET_RECT);
    Select({b, r});
    Edit(1367, "50");  // a real step to keep
    // The checks below compare with exactly this one step, so the test stops if the move was not
    // recorded.
    ASSERT_EQ(doc.Undo().UndoCount(), 1u);
    const auto before = Records({b, r});
    struct Case { int id; const char* text; };
    // The rows mix unknown ids and names, empty values, and items for kinds that are not selected,
    // such as 1400 for texts and 1378 for pictures. "QR Code" is a step for the lone Pdf417
    // barcode in the test above, but not here, with a Code128B barcode and a rectangle selected.
    for (const Case c : {Case{1342, "A"}, Case{1341, "B"}, Case{1344, ""}, Case{1351, ""}, Case{1351, "QR Code"},
                         Case{1360, "Wavy"}, Case{1400, "Left"}, Case{1378, "20"}, Case{9999, "1"}, Case{1353, "1"},
                         Case{1369, "Fluorescent"}}) {
        Edit(c.id, c.text);
        EXPECT_EQ(doc.Undo().UndoCount(), 1u) << c.id << " " << c.text;
    }
    EXPECT_EQ(Records({b, r}), before);
    doc.Undo().UndoRedo(1);
    EXPECT_EQ(r->GetGraphic()->m_x, 100) << "undo still undoes the move";
}

TEST_F(GridFixture, AlignmentNibblesAreCoupled) {
    struct Case { int id; const char* text; unsigned before, after; };
    // The low nibble is horizontal (0 left, 2 right, 4 none) and the high one vertical (0 top, 2
    // bottom, 3 none); 1 is the middle. Aligning one axis moves the other from none to the middle:
    // "Left" turns 0x30 into 0x10, and "Top" turns 0x34 into 0x01. "No Align" sets both to none,
    // 0x34.
    const Case cases[] = {
        {1400, "Left", 0x30, 0x10}, {1400, "Right", 0x21, 0x22}, {1406, "Bottom", 0x01, 0x21},
        {1383, "No Align", 0x11, 0x34}, {1392, "Top", 0x34, 0x01}, {1392, "No Align", 0x12, 0x34},
    };
    for (const Case& c : cases) {
        doc.Selection().Clear();
        CWObj* e = c.id == 1400 || c.id == 1406 ? Add(ET_TEXT) : AddPicture();
        // A null cast means the element is a picture, whose alignment is kept in m_arrange.
        if (auto* t = G<CGTxt>(e)) t->m_align = uint8_t(c.before);
        else G<CGImg>(e)->m_arrange = uint16_t(c.before);
        Select({e});
        Edit(c.id, c.text);
        const unsigned got = G<CGTxt>(e) ? G<CGTxt>(e)->m_align : G<CGImg>(e)->m_arrange;
        EXPECT_EQ(got, c.after) << c.id << " " << c.text;
    }
    // A fit mode on a picture without alignment centres it.
    CWObj* p = AddPicture();
    G<CGImg>(p)->m_arrange = 0x34;
    Select({p});
    Edit(1390, "Fit to Width of Frame");
    EXPECT_EQ(G<CGImg>(p)->m_arrange, 0x11);
}

TEST_F(GridFixture, FieldBindingsAndTheirRefusals) {
    brelo::testing::ScriptedDialogs boxes;
    // One answer for each of the two refusals, queued before the edits that raise the boxes.
    boxes.AnswerMessageBox(brelo::IDOK);
    boxes.AnswerMessageBox(brelo::IDOK);
    const int name = AddField(u"NAME", u"Jane");
    const int photo = AddField(u"PHOTO");
    CWObj* t = AddText("x");
    // A field counts as a text's or a picture's by the elements already bound to it, so these
    // direct bindings set up both refusals.
    G<CGTxt>(t)->m_fieldIndex = name;
    CWObj* p = AddPicture();
    G<CGImg>(p)->m_fieldIndex = photo;
    // A picture bound to a text's field, a text to a picture's field.
    CWObj* p2 = AddPicture({400, 100, 500, 200});
    Select({p2});
    Edit(1379, "NAME");
    EXPECT_EQ(G<CGImg>(p2)->m_fieldIndex, -1);
    CWObj* t2 = AddText("y");
    Select({t2});
    Edit(1397, "PHOTO");
    EXPECT_EQ(G<CGTxt>(t2)->m_fieldIndex, -1);
    EXPECT_EQ(doc.Undo().UndoCount(), 0u);
    EXPECT_EQ(boxes.MessageBoxes().size(), 2u);
    // A good binding reads the field's value; undo unbinds.
    EXPECT_EQ(ExpectUndoIdentity({t2}, [&] { Edit(1397, "NAME"); }), UA_BINDFIELD);
    EXPECT_EQ(G<CGTxt>(t2)->GetText(), "Jane");
}

// A text edit of several texts gives each text's own field its text.
TEST_F(GridFixture, TextEditReachesEachTextsOwnField) {
    const int a = AddField(u"A", u"a"), b = AddField(u"B", u"b");
    CWObj* t1 = AddText("a");
    CWObj* t2 = AddText("b");
    // Lies on the other side and is not selected; it can get the new text just through the field
    // it shares with t1.
    CWObj* other = AddText("a", {100, 100, 300, 160}, 1);
    G<CGTxt>(t1)->m_fieldIndex = a;
    G<CGTxt>(t2)->m_fieldIndex = b;
    G<CGTxt>(other)->m_fieldIndex = a;
    Select({t1, t2});
    Edit(1404, "New");
    EXPECT_EQ(FindFieldByIndex(a)->GetValue(), "New");
    EXPECT_EQ(FindFieldByIndex(b)->GetValue(), "New");
    EXPECT_EQ(FindFieldByIndex(a)->m_valueLength, 3);
    EXPECT_EQ(G<CGTxt>(other)->GetText(), "New");
}

TEST_F(GridFixture, PanelMovesOnlyToAnEnabledLayer) {
    CWObj* r = Add(ET_RECT);
    Select({r});
    doc.m_layers[0][3] = 0;
    // Asked from the document, because the first expectations hold just when layer 8 is off.
    const bool overlay = doc.GetLayerEnabled(0, 8) != 0;
    Edit(1369, "Fluorescent");
    if (!overlay) {
        EXPECT_EQ(r->GetGraphic()->m_layer, 1);
        EXPECT_EQ(doc.Undo().UndoCount(), 0u);
    }
    Edit(1369, "Black");
    // After a refused move the element is still on layer 1, where Add put it, and it stays there
    // if layer 2 is off as well.
    EXPECT_EQ(r->GetGraphic()->m_layer, doc.GetLayerEnabled(0, 2) ? 2 : 1);
}

}  // namespace
