/*
 * Selects drawing objects in a document, refreshes the property pane and checks which grid items
 * appear, what they show and which can be edited. The pane reads its design through a stub that
 * refers to the fixture's own state, so a test changes a flag, an object or the global database
 * and then refreshes. Edits run the other way: the grid notifies the fixture's registered window,
 * whose handler counts the message and applies the value to the view. Captions, language and open
 * state live in g_BreloDB and are set before each pane is built.
 */
#include <QLineEdit>
#include <QDir>
#include <QTest>

#include "testing/TempDir.h"

#include "database/CBreloDB.h"
#include "document/view/tests/EditFixture.h"
#include "framework/PropertyGridView.h"
#include "properties/ObjPropertiesPane.h"

using namespace edit_test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A document of one side with every panel enabled, in the fixture's frame
// mode, with the fixture's window as the grid's owner.
struct TestDesign : IObjPaneDesign {
    // Keeps references, not copies, so a test that flips frameMode reaches the pane at its next
    // refresh. The referenced objects have to outlive the pane that owns this design.
    TestDesign(const bool& frameMode, const brelo::HWND& frame, const ::Selection& selection)
        : frameMode_(frameMode), frame_(frame), selection_(selection) {}
    bool DocUsesSide(int side) const override { return side == 0; }
    bool LayerEnabled(int, int) const override { return true; }
    int CurrentSide() const override { return 0; }
    bool FrameMode() const override { return frameMode_; }
    brelo::HWND Owner() const override { return frame_; }
    const ::Selection* Selection() const override { return &selection_; }
    const bool& frameMode_;
    const brelo::HWND& frame_;
    const ::Selection& selection_;
};

// Owns the pane, the window that receives its notifications and the flags the tests change.
struct PaneFixture : EditFixture {
    std::unique_ptr<CObjPropertiesPane> pane;
    brelo::HWND frame = nullptr;
    int notifications = 0;
    bool frameMode = false;

    void SetUp() override {
        EditFixture::SetUp();
        // Captions of the two languages the switch test uses.
        for (int lang : {0, 1}) {
            auto& map = g_BreloDB.m_res_maps[size_t(lang)];
            map.clear();
            // A caption carries its language and id, such as "L1 1353", so a test can tell which
            // language a row was built in. A category with an empty caption is left out of the
            // grid, hence the whole range is filled.
            for (int id = 1341; id <= 1406; ++id) map[id] = QStringLiteral("L%1 %2").arg(lang).arg(id);
            map[2397] = QStringLiteral("L%1 2397").arg(lang);
        }
        g_BreloDB.m_language = 0;
        // In state 1 the data-field item stays out of the grid; tests that need it switch to 2.
        g_BreloDB.m_open_state = 1;
        // The frame passes the grid's notification to the view.
        frame = brelo::RegisterWindow([this](brelo::HWND, brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM l) {
            // Other messages return 0 uncounted, so notifications equals the number of value
            // changes the grid sent.
            if (msg != kPropertyGridChange) return brelo::LRESULT(0);
            ++notifications;
            return view->ApplyPropertyGridValue(int(w), l);
        });
        pane = std::make_unique<CObjPropertiesPane>(std::make_unique<TestDesign>(frameMode, frame, doc.Selection()));
        pane->resize(320, 700);
    }
    void TearDown() override {
        // The pane goes first because its design still hands out this window as the grid's owner.
        pane.reset();
        brelo::UnregisterWindow(frame);
        for (auto& map : g_BreloDB.m_res_maps) map.clear();
        g_BreloDB.m_open_state = 1;
        EditFixture::TearDown();
    }
    QString V(int id) const { return pane->GetItemValue(id); }
    bool Has(int id) const { return pane->Model().FindItem(id) != nullptr; }
    // Gives false for an item that is not in the grid as well as for an editable one.
    bool ReadOnly(int id) const {
        const brelo::PropertyGridItem* item = pane->Model().FindItem(id);
        return item && item->readOnly;
    }
    // The forced refresh rebuilds the grid even when the new selection has the same kind mask as
    // the last one.
    void Show(std::initializer_list<CWObj*> elements) {
        Select(elements);
        pane->Refresh(1);
    }
};

// Which kind category a selection gets.
TEST_F(PaneFixture, KindCategoryFollowsTheSelectionMask) {
    struct Case { std::vector<int> kinds; int probe; bool kindCategory; };
    const Case cases[] = {
        {{ET_TEXT}, 1401, true}, {{ET_IMAGE}, 1393, true}, {{ET_BARCODE}, 1351, true}, {{ET_RRECT}, 1394, true},
        {{ET_TEXT, ET_IMAGE}, 1401, false}, {{ET_RECT}, 1394, false}, {{ET_OVAL, ET_LINE}, 1394, false},
    };
    for (const Case& c : cases) {
        // Objects of earlier cases stay in the document, so the selection has to be emptied for
        // each case.
        doc.Selection().Clear();
        for (int k : c.kinds)
            doc.Selection().Select(k == ET_IMAGE     ? AddPicture()
                                   : k == ET_BARCODE ? AddBarcode(BarcodeCode::Code128B, u"1")
                                                     : Add(k),
                                   1);
        // An unforced refresh is enough here, since each case selects a different set of kinds
        // from the one before.
        pane->Refresh(0);
        // The kind category 1373 and its probe item come and go together, while the common
        // category 1353 is there in every case.
        EXPECT_EQ(pane->Model().FindCategory(1373) != nullptr, c.kindCategory) << c.probe;
        EXPECT_EQ(Has(c.probe), c.kindCategory) << c.probe;
        EXPECT_TRUE(pane->Model().FindCategory(1353)) << c.probe;
    }
}

TEST_F(PaneFixture, ValuesSharedByTheSelectionAndMixedOnesEmpty) {
    CWObj* a = AddText(u"Jane"_s);
    // Same left edge as the first text but another top, so 1367 stays "100" for both and 1371
    // turns empty.
    CWObj* b = AddText(u"Jane"_s, {100, 300, 300, 360});
    // Red sits in the low byte: 0x0000FF shows as "255; 0; 0".
    G<CGTxt>(a)->m_textColor = 0x0000FF;
    G<CGTxt>(b)->m_textColor = 0x00FF00;
    Show({a});
    EXPECT_EQ(V(1399), u"255; 0; 0"_s);
    EXPECT_EQ(V(1401), u"4"_s);
    EXPECT_EQ(V(1404), u"Jane"_s);
    EXPECT_EQ(V(1367), u"100"_s);
    Show({a, b});
    EXPECT_EQ(V(1399), QString());
    EXPECT_EQ(V(1401), u"4"_s);
    EXPECT_EQ(V(1404), u"Jane"_s);
    EXPECT_EQ(V(1371), QString());
    EXPECT_EQ(V(1367), u"100"_s);
    // The font item: face, size and bold.
    G<CGTxt>(a)->SetFace(u"DejaVu Sans"_s);
    // Style 1 is bold and comes out as weight 700.
    G<CGTxt>(a)->m_style = 1;
    Show({a});
    const brelo::GridFont& f = pane->Model().FindItem(1398)->font;
    EXPECT_EQ(f.face, u"DejaVu Sans"_s);
    EXPECT_EQ(f.weight, 700);
    EXPECT_LT(f.height, 0);
    Show({a, b});
    EXPECT_TRUE(pane->Model().FindItem(1398)->font.face.isEmpty());
    // Nothing selected: every common item is empty.
    Show({});
    for (int id : {1367, 1369, 1360, 1357, 1355}) EXPECT_EQ(V(id), QString()) << id;
}

// Each property stops comparing at its own first differing pair.
TEST_F(PaneFixture, PicturesKeepAnItemEmptyAfterTheFirstDifference) {
    CWObj* p1 = AddPicture();
    CWObj* p2 = AddPicture();
    CWObj* p3 = AddPicture();
    // Scales are stored in hundredths of a percent, so 12345 shows as "123.45 %".
    G<CGImg>(p1)->m_scaleX = 12345;
    G<CGImg>(p2)->m_arrange = 0x21;  // differs from p1 ...
    G<CGImg>(p3)->m_arrange = 0x11;  // ... and p3 equals p1 again
    for (CWObj* p : {p1, p2, p3}) G<CGImg>(p)->m_scaleY = 20000;
    Show({p1});
    EXPECT_EQ(V(1393), u"123.45 %"_s);
    EXPECT_EQ(V(1383), u"Center"_s);
    Show({p1, p2, p3});
    EXPECT_EQ(V(1383), u"Center"_s);  // the low nibbles agree
    // The high nibble runs 1, 2, 1 over the three pictures. The item is emptied at the first pair
    // and must not fill again when the third matches the first.
    EXPECT_EQ(V(1392), QString());
    // Here p2 and p3 agree with each other, but p1 already differed from p2, so the item stays
    // empty.
    EXPECT_EQ(V(1393), QString());
    EXPECT_EQ(V(1382), u"200.00 %"_s);
}

TEST_F(PaneFixture, ReadOnlyRules) {
    // Frame mode: position and size read-only, no overlay or fluorescent panel.
    CWObj* r = Add(ET_RECT);
    // The design stub refers to this flag, so the refresh inside Show picks it up.
    frameMode = true;
    Show({r});
    for (int id : {1367, 1371, 1372, 1362, 1368}) EXPECT_TRUE(ReadOnly(id)) << id;
    std::vector<QString> panels;
    for (const auto& c : pane->Model().FindItem(1369)->constraints) panels.push_back(c.text);
    // The stub reports every panel as enabled, so the shorter list comes from frame mode alone.
    EXPECT_EQ(panels, (std::vector<QString>{u"Color"_s, u"Black"_s}));
    frameMode = false;
    // No border: width and colour read-only; a mixed style leaves them editable.
    G<CGBase>(r)->m_penStyle = 255;
    Show({r});
    EXPECT_EQ(V(1360), u"No Border"_s);
    EXPECT_TRUE(ReadOnly(1361));
    EXPECT_TRUE(ReadOnly(1357));
    CWObj* r2 = Add(ET_RECT);
    Show({r, r2});
    EXPECT_EQ(V(1360), QString());
    EXPECT_FALSE(ReadOnly(1361));
    // Pictures never edit the background.
    CWObj* p = AddPicture();
    // A filled background does not unlock the items; being a picture is what makes them read-only.
    G<CGBase>(p)->m_filled = 1;
    Show({p});
    EXPECT_TRUE(ReadOnly(1355));
    EXPECT_TRUE(ReadOnly(1354));
    EXPECT_TRUE(ReadOnly(1385));
    // A linear barcode with a QR code.
    CWObj* lin = AddBarcode(BarcodeCode::Code128B, u"1");
    CWObj* qr = AddBarcode(BarcodeCode::QrCode, u"1");
    Show({lin, qr});
    for (int id : {1347, 1346, 1348, 1349}) EXPECT_FALSE(ReadOnly(id)) << id;
    for (int id : {1342, 1341, 1352}) EXPECT_TRUE(ReadOnly(id)) << id;
    EXPECT_EQ(V(1351), QString());
    EXPECT_EQ(pane->BarcodeFlags(), 0x100 | 0x4000);
    // Codabar characters only for Codabar barcodes.
    CWObj* cb = AddBarcode(BarcodeCode::Codabar, u"1");
    // The 2 in the top byte is what item 1342 shows as "B"; the value as a whole is 0x02000001.
    G<CGBar>(cb)->m_options = 2u << 24 | 1;
    Show({cb});
    EXPECT_FALSE(ReadOnly(1342));
    EXPECT_EQ(V(1342), u"B"_s);
    EXPECT_EQ(V(1351), u"Codabar"_s);
    // Fit to frame width on a linear symbology makes the bar size read-only.
    G<CGBar>(cb)->m_options |= 2;
    Show({cb});
    EXPECT_TRUE(ReadOnly(1350));
}

TEST_F(PaneFixture, DataFieldItemsOnlyWithAProject) {
    AddField(u"NAME");
    CWObj* t = AddText(u"x"_s);
    // Index 0 is the NAME field just added. The binding alone does not bring up item 1397 while
    // the open state is 1.
    G<CGTxt>(t)->m_fieldIndex = 0;
    Show({t});
    EXPECT_FALSE(Has(1397));
    g_BreloDB.m_open_state = 2;
    Show({t});
    ASSERT_TRUE(Has(1397));
    EXPECT_EQ(V(1397), u"NAME"_s);
    EXPECT_EQ(CObjPropertiesPane::GetConstraintData(1397, u"NAME"_s), 0);
    EXPECT_EQ(CObjPropertiesPane::GetConstraintData(1397, u"NONE"_s), -1);
}

TEST_F(PaneFixture, LanguageSwitchRenewsCaptionsOnAForcedRefresh) {
    CWObj* t = AddText(u"x"_s);
    Show({t});
    EXPECT_EQ(pane->Model().FindCategory(1353)->caption, u"L0 1353"_s);
    g_BreloDB.m_language = 1;
    pane->Refresh(0);  // same mask: nothing rebuilt
    EXPECT_EQ(pane->Model().FindCategory(1373)->caption, u"L0 1373"_s);
    pane->Refresh(1);
    EXPECT_EQ(pane->Model().FindCategory(1353)->caption, u"L1 1353"_s);
    // Column 0 of a grid row holds the caption and column 1 the value.
    EXPECT_EQ(pane->Grid()->RowOf(1401)->text(0), u"L1 1401"_s);
    // An empty category caption leaves the grid without it.
    g_BreloDB.m_res_maps[1].erase(1373);
    pane->Refresh(1);
    EXPECT_FALSE(pane->Model().FindCategory(1373));
    EXPECT_FALSE(Has(1401));
}

// A value typed into the grid reaches the view through the frame as one
// undo step; typing the shown value again sends nothing.
TEST_F(PaneFixture, TypedValueReachesTheViewAsOneUndoStep) {
    CWObj* t = AddText(u"x"_s);
    Show({t});
    pane->show();
    brelo::PropertyGridView* grid = pane->Grid();
    // A failed ASSERT in here leaves the lambda, not the test, so the checks after the call still
    // run.
    auto type = [&](int id, const QString& text) {
        QTreeWidgetItem* row = grid->RowOf(id);
        ASSERT_TRUE(row);
        grid->setCurrentItem(row, 1);
        grid->editItem(row, 1);
        auto* edit = grid->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        // Selecting the old text makes the keystrokes replace it instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // Building the document may have recorded steps already, so the checks count from here.
    const std::size_t steps = doc.Undo().UndoCount();
    type(1401, u"17"_s);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(G<CGTxt>(t)->m_marginLeft, 17);
    EXPECT_EQ(doc.Undo().UndoCount(), steps + 1);
    pane->Refresh(0);
    EXPECT_EQ(V(1401), u"17"_s);
    type(1401, u"17"_s);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(doc.Undo().UndoCount(), steps + 1);
    // A read-only item opens no editor.
    frameMode = true;
    // Turning on frame mode leaves the selection mask as it was, so the refresh is forced.
    pane->Refresh(1);
    EXPECT_FALSE(grid->RowOf(1367)->flags() & Qt::ItemIsEditable);
    // The model refuses the edit by itself too, not just through the row's missing editable flag,
    // and sends no notification.
    EXPECT_FALSE(pane->Model().UserEdit(1367, u"5"_s));
    EXPECT_EQ(notifications, 1);
}

}  // namespace

namespace {

// The pane with a picture selected, kept as a picture for review.
TEST_F(PaneFixture, PictureOfThePaneWithAPictureSelected) {
    // Clears the generated captions so that the picture shows the readable ones from the table
    // below.
    for (int id = 1341; id <= 1406; ++id) g_BreloDB.m_res_maps[0].erase(id);
    const std::pair<int, const char*> captions[] = {
        {1353, "Common"}, {1373, "Object"}, {1368, "Side"}, {1369, "Panel"}, {2397, "Object Fixed"}, {1367, "X"},
        {1371, "Y"}, {1372, "Width"}, {1362, "Height"}, {1370, "Rotation"}, {1360, "Border Style"},
        {1361, "Border Width"}, {1357, "Border Colour"}, {1355, "Background"}, {1354, "Background Colour"},
        {1365, "Laser Power"}, {1366, "Laser Speed"}, {1363, "Laser Angle"}, {1385, "Picture Width"},
        {1384, "Picture Height"}, {1375, "Automatic Effect"}, {1378, "Contrast"}, {1377, "Brightness"},
        {1388, "Opacity"}, {1380, "Colour Effect"}, {1376, "Find Portrait"}, {1390, "Zoom Method"},
        {1393, "Horizontal Ratio"}, {1382, "Vertical Ratio"}, {1383, "Horizontal Arrangement"},
        {1392, "Vertical Arrangement"}, {1386, "Horizontal Offset"}, {1391, "Vertical Offset"},
        {1389, "Corner Radius"}, {1379, "Data Field"},
    };
    for (const auto& [id, text] : captions) g_BreloDB.m_res_maps[0][id] = QString::fromUtf8(text);
    // An open state of 2 and a bound field are the conditions under which the text test gets its
    // data-field item.
    g_BreloDB.m_open_state = 2;
    AddField(u"PHOTO");
    CWObj* p = AddPicture();
    G<CGImg>(p)->m_fieldIndex = 0;
    Show({p});
    pane->resize(320, 860);
    pane->show();
    // Lets the pending layout and paint events run before the pane is grabbed.
    QCoreApplication::processEvents();
    const QImage shot = pane->grab().toImage();
    const QByteArray env = qgetenv("BRELO_ARTIFACT_DIR");
    const QString dir = env.isEmpty() ? QString::fromStdString(brelo::testing::BinDir() + "/../tests/artifacts")
                                      : QString::fromLocal8Bit(env);
    // Saving does not create folders, so the whole path is made first; an existing folder is fine.
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + u"/property_grid_picture.png"_s));
    EXPECT_EQ(pane->Grid()->RowOf(1385)->text(1), QString::number(G<CGImg>(p)->m_srcWidth) + u" px"_s);
    // Lengths in the design's dots, each with its unit; the model keeps the
    // bare number that an edit starts from.
    EXPECT_EQ(pane->Grid()->RowOf(1372)->text(1), QString::number(p->GetGraphic()->m_width) + u" dots"_s);
    EXPECT_EQ(pane->GetItemValue(1372), QString::number(p->GetGraphic()->m_width));
    EXPECT_EQ(pane->Grid()->RowOf(1370)->text(1), u"0 \u00B0"_s);
}

}  // namespace
