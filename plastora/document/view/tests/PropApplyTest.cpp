/*
 * Runs the object property command from end to end: a test adds and selects elements, and a
 * scripted dialog then writes values into the shared property records and names the changed ones
 * in PropChangeMask. A value is expected to reach an element only if its bit is in the mask, so
 * most tests set a record and a mask side by side. A test ends the dialog with OK, or first sends
 * the mask to the view as a preview. Records, mask and resolution are globals shared by all tests
 * here.
 */
#include "document/view/tests/EditFixture.h"

#include "framework/Messages.h"
#include "model/UnitConverter.h"
#include "model/PropValues.h"
#include "testing/ScriptedDialogs.h"

using namespace edit_test;

namespace {

struct ApplyFixture : EditFixture {
    void SetUp() override {
        EditFixture::SetUp();
        // The records are global, so without this a value written by one test would still be there
        // in the next.
        g_PropValues = PropValueStore{};
        UnitConverter::SetResolution(300, 300);
    }
    void TearDown() override {
        UnitConverter::SetResolution(0, 0);
        EditFixture::TearDown();
    }
    // The property command with a scripted dialog: `pages` fills the
    // records and previews; the dialog then ends with `answer`.
    void Dialog(const std::function<void()>& pages, int answer = brelo::IDOK) {
        frame.propertyDialog = [&](CDesignView&) {
            pages();
            return answer;
        };
        view->OnObjectProperties();
        // The function set above holds references to pages and to this call's answer, so it must
        // be gone before they are; a later property command would otherwise call through dead
        // references.
        frame.propertyDialog = nullptr;
    }
    // A preview: the change mask sent to the view's window.
    void Send(const PropMask& mask) {
        PropChangeMask = mask;
        // The message carries the address of the global mask, not of the parameter. The mask stays
        // set afterwards, and TwoPreviewsLeaveTheSecondOnly ends its dialog without setting
        // another.
        brelo::SendMessage(view->GetSafeHwnd(), kApplyPropMaskMessage, reinterpret_cast<brelo::WPARAM>(&PropChangeMask), 1);
    }
    // Lengths are entered in hundredths of a millimetre: 300 dots = 2540.
    static int Mm(int dots) { return dots * 2540 / 300; }
};

TEST_F(ApplyFixture, RotationTurnsTheFrameAboutItsCentre) {
    CWObj* r = Add(ET_RECT, {10, 20, 110, 60});
    Select({r});
    const int type = ExpectUndoIdentity({r}, [&] {
        Dialog([&] {
        PropValuesSize.rotation = 90;
        PropChangeMask = (PropMask::Of({PB_ROTATION}));
        });
    });
    EXPECT_EQ(type, UA_PROPDIALOG);
    const CGBase* g = r->GetGraphic();
    // The frame is 100 by 40 about the centre (60, 40). Turned, it is 40 by 100 about the same
    // point: 60 - 20 = 40, 40 - 50 = -10, 60 + 20 = 80, 40 + 50 = 90. The negative top is kept,
    // not moved onto the side.
    EXPECT_EQ(g->GetRect(), (RectRecord{40, -10, 80, 90}));
    EXPECT_EQ(g->m_rotation, 90);
    // 90 -> 270 is a half turn: the frame keeps its size and place.
    Dialog([&] {
    PropValuesSize.rotation = 270;
    PropChangeMask = (PropMask::Of({PB_ROTATION}));
    });
    EXPECT_EQ(g->GetRect(), (RectRecord{40, -10, 80, 90}));
    EXPECT_EQ(g->m_rotation, 270);
}

TEST_F(ApplyFixture, TwoPreviewsLeaveTheSecondOnly) {
    CWObj* r = Add(ET_RECT);
    Select({r});
    Dialog([&] {
    g_PropValues.base.apply.fillColor = 0x112233;
    Send(PropMask::Of({PB_FILLCOLOR}));
    EXPECT_EQ(r->GetGraphic()->m_fillColor, 0x112233u);
    g_PropValues.base.apply.lineWidth = 7;
    PropValuesSize.left = Mm(30);
    Send(PropMask::Of({PB_PENWIDTH, PB_X}));
    // OK collects the pages again.
    PropValuesSize.left = Mm(30);
    });
    // The record still holds 0x112233 at this point, but the second mask has no PB_FILLCOLOR, so
    // the colour from before the first preview must be back.
    EXPECT_EQ(r->GetGraphic()->m_fillColor, 0xFFu) << "the first preview is gone";
    EXPECT_EQ(r->GetGraphic()->m_penWidth, 7);
    EXPECT_EQ(r->GetGraphic()->m_x, 30);
}

TEST_F(ApplyFixture, KindBitsReachOnlyTheirKind) {
    CWObj* t = AddText("Jane");
    CWObj* r = Add(ET_RECT, {400, 100, 500, 200});
    Select({t, r});
    const auto rectBefore = Record(r);
    Dialog([&] {
    PropValuesText.hAlign = 2;
    PropChangeMask = PropMask::Of({PB_HALIGN, PB_FIXED});
    });
    EXPECT_EQ(G<CGTxt>(t)->m_align & 0x0F, 2);
    EXPECT_EQ(t->GetGraphic()->m_fixed, 1);
    auto rectAfter = Record(r);
    EXPECT_EQ(r->GetGraphic()->m_fixed, 1);
    // PB_FIXED is a common bit and did reach the rectangle. Putting that one field back lets the
    // byte comparison show that nothing else in the record changed.
    r->GetGraphic()->m_fixed = 0;
    EXPECT_EQ(Record(r), rectBefore) << "the rectangle takes only the common bits";
}

// The position and size bits dropped for a side background stay with it:
// the rectangle after it in the selection still moves.
TEST_F(ApplyFixture, SideBackgroundKeepsItsFrameOthersStillMove) {
    CWObj* bg = AddPicture({0, 0, 1012, 636});
    // Moves the picture from the main list to the background by hand. The pop takes the last main
    // entry, so it has to come before the rectangle is added.
    ElementLists.sides[0].main.pop_back();
    ElementLists.sides[0].background.push_back(bg);
    CWObj* r = Add(ET_RECT, {10, 20, 110, 60});
    Select({bg, r});
    Dialog([&] {
    PropValuesSize.left = Mm(300);
    PropValuesSize.width = Mm(60);
    g_PropValues.base.apply.lineType = 2;
    PropChangeMask = (PropMask::Of({PB_X, PB_WIDTH, PB_PENSTYLE}));
    });
    EXPECT_EQ(bg->GetGraphic()->GetRect(), (RectRecord{0, 0, 1012, 636}));
    EXPECT_NE(bg->GetGraphic()->m_penStyle, 2);
    // Left 300 plus width 60 gives the right edge 360; top and bottom have no bit in the mask and
    // stay at 20 and 60.
    EXPECT_EQ(r->GetGraphic()->GetRect(), (RectRecord{300, 20, 360, 60}));
    EXPECT_EQ(r->GetGraphic()->m_penStyle, 2);
}

// Inner spaces are shown as seen on screen and stored turned back.
TEST_F(ApplyFixture, InnerSpacesTurnBackThroughTheRotation) {
    // At 90 degrees the stored left, top, right and bottom hold the seen bottom, left, top and
    // right. Second row: 10, 20, 30, 40 are seen unturned, the left becomes 1, and 1, 20, 30, 40
    // turned back is stored as 40, 1, 20, 30. Last row: the seen left is the stored top, so only
    // that one changes.
    struct Case {
        int ownRotation;
        PropMask mask;
        int newRotation;
        uint16_t stored[4];
    };
    // Seen spaces 1, 2, 3, 4 (left, top, right, bottom); stored before: 10, 20, 30, 40.
    const Case cases[] = {
        {0, PropMask::Of({PB_ROTATION, 27, 28, 29, 30}), 90, {4, 1, 2, 3}},
        {0, PropMask::Of({PB_ROTATION, 27}), 90, {40, 1, 20, 30}},   // others keep theirs, turned
        {0, PropMask::Of({27, 28, 29, 30}), 0, {1, 2, 3, 4}},
        {90, PropMask::Of({27, 28, 29, 30}), 90, {4, 1, 2, 3}},      // no rotation change: own rotation
        {90, PropMask::Of({27}), 90, {10, 1, 30, 40}},
    };
    for (const Case& c : cases) {
        doc.Selection().Clear();
        CWObj* t = AddText("x");
        auto* g = G<CGTxt>(t);
        g->m_rotation = c.ownRotation;
        g->m_marginLeft = 10; g->m_marginTop = 20; g->m_marginRight = 30; g->m_marginBottom = 40;
        Select({t});
        Dialog([&] {
        PropValuesSize.rotation = c.newRotation;
        PropValuesText = TxtPropValues{Mm(1), Mm(2), Mm(3), Mm(4), 1, 1, 0};
        PropChangeMask = c.mask;
        });
        EXPECT_EQ((std::vector<int>{g->m_marginLeft, g->m_marginTop, g->m_marginRight, g->m_marginBottom}),
                  (std::vector<int>{c.stored[0], c.stored[1], c.stored[2], c.stored[3]}))
            << "rotation " << c.ownRotation << " -> " << c.newRotation;
        doc.Undo().Clear();
    }
}

// A new text reaches the field and every element bound to it, on every
// side and panel; the field's length is its count of characters.
TEST_F(ApplyFixture, NewTextReachesEveryBoundElement) {
    const int f = AddField(u"NAME", u"old");
    CWObj* t = AddText("old");
    CWObj* back = AddText("old", {100, 100, 300, 160}, 1);
    CWObj* bar = AddBarcode(BarcodeCode::Code128B, u"old");
    // Holds the same text as the bound elements but has no field index, so it shows that the
    // binding decides, not equal content.
    CWObj* free = AddText("old");
    for (CWObj* e : {t, back}) G<CGTxt>(e)->m_fieldIndex = f;
    G<CGBar>(bar)->m_fieldIndex = f;
    Select({t});
    const std::u16string text = u"Jane Doe";
    Dialog([&] {
    DataPropValues& d = g_PropValues.data.apply;
    d.length = int(text.size());
    std::copy(text.begin(), text.end(), d.content);
    PropChangeMask = (PropMask::Of({PB_TEXT}));
    });
    EXPECT_EQ(G<CGTxt>(t)->GetText(), "Jane Doe");
    EXPECT_EQ(G<CGTxt>(back)->GetText(), "Jane Doe");
    EXPECT_EQ(G<CGBar>(bar)->GetData(), text);
    EXPECT_EQ(G<CGTxt>(free)->GetText(), "old");
    EXPECT_EQ(FindFieldByIndex(f)->m_valueLength, 8);
}

TEST_F(ApplyFixture, PictureFindPortraitAlsoFreesTheArrangement) {
    CWObj* p = AddPicture();
    Select({p});
    const int type = ExpectUndoIdentity({p}, [&] {
        Dialog([&] {
        PropValuesImage.findPortrait = 1;
        PropValuesImage.arrangeH = 1;
        // This is the only bit in the mask, yet the zoom method and the arrangement checked below
        // are expected to change along with it.
        PropChangeMask = (PropMask::Of({PB_FINDPORTRAIT}));
        });
    });
    EXPECT_EQ(type, UA_PROPDIALOG);
    auto* img = G<CGImg>(p);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(img->m_zoomMethod, 3);
    EXPECT_EQ(img->m_arrange, 0x34);
    EXPECT_EQ(img->m_findPortrait, 1);
}

TEST_F(ApplyFixture, BarcodeBitsAndZipCode) {
    CWObj* b = AddBarcode(BarcodeCode::Code128B, u"123");
    Select({b});
    BarPropValues& r = g_PropValues.barcode.apply;
    // The code is wider than 32 bits and the record holds it as two 32-bit values, low half first.
    r.symbology[0] = int32_t(uint32_t(BarcodeCode::MaxiCode));
    r.symbology[1] = int32_t(uint32_t(BarcodeCode::MaxiCode >> 32));
    r.showDigit = 1;
    r.option1Value = 4;
    // Fills the array to its end and leaves no zero in it, so the 99 characters expected below
    // cannot rest on a terminator in the record.
    std::fill(std::begin(g_PropValues.data.apply.zip), std::end(g_PropValues.data.apply.zip), u'9');
    ExpectUndoIdentity({b}, [&] {
        Dialog([&] {
        // The values were written before the command started and only the mask is set here, so the
        // test also relies on the command leaving those records alone when it opens the dialog.
        PropChangeMask = (PropMask::Of({PB_SYMBOLOGY, PB_SHOWDIGIT, PB_OPTION1, PB_ZIPCODE}));
        });
    });
    doc.Undo().UndoRedo(0);
    auto* g = G<CGBar>(b);
    EXPECT_EQ(g->m_code, BarcodeCode::MaxiCode);
    EXPECT_EQ(g->m_options & 1u, 1u);
    EXPECT_EQ(g->m_option1, 4);
    EXPECT_EQ(g->GetZipCode(), std::u16string(99, u'9'));
}

}  // namespace
