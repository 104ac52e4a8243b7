// The program's ribbon controls: item lists and their order, identifiers,
// sizes, the face combo's modes, the size combo's text rule, what a chosen
// item delivers, the popups' buttons and the item drawing.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "FrameFixture.h"
#include "model/BarcodeTable.h"
#include "shell/Menus.h"
#include "shell/RibbonGalleries.h"

using namespace brelo::ribbon;

namespace {

// Labels are items too, so an expected caption list has to name the section labels in their places
// among the choices.
std::vector<QString> Captions(const GalleryItems* items) {
    std::vector<QString> out;
    for (int i = 0; i < items->GetItemCount(); ++i) out.push_back(items->GetItem(i)->GetCaption());
    return out;
}

// Reads the identifiers in list order, so comparing the result checks the order of the items as
// well as their values.
std::vector<int> Ids(const GalleryItems* items) {
    std::vector<int> out;
    for (int i = 0; i < items->GetItemCount(); ++i) out.push_back(items->GetItem(i)->GetID());
    return out;
}

// Installed families replaced for one test.
struct FakeFonts {
    // The source lambda keeps its own copy of the list, so it can be called long after the
    // constructor's argument is gone. The holder is a single shared instance, so the replacement
    // applies to every combo built while this object lives.
    explicit FakeFonts(QStringList families) {
        CFontDescHolder::Instance().SetSource([families] { return families; });
    }
    // An empty source puts the holder back on the installed fonts. Without this the invented
    // families would stay in the shared instance for the tests that run next.
    ~FakeFonts() { CFontDescHolder::Instance().SetSource({}); }
};

// Paints one item alone, with no gallery around it, filling an image of exactly the given size.
// The image is first made white because a new QImage has undefined pixels; a pixel the item leaves
// alone then reads as white, which the drawing tests rely on.
QImage DrawItem(GalleryItemBase& item, QSize size, bool hot, bool checked) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    item.Draw(p, nullptr, QRect(QPoint(0, 0), size), true, hot, false, checked);
    return img;
}

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

}  // namespace

// The positions used below are label 0, tints 1 to 60, label 61 and standard colours 62 to 71,
// which makes 72 items. Labels take up an index like any other item, so a change in their number
// shifts each position that follows.
TEST(RibbonGalleries, ColourItemsRunRowByRowWithTheirTrims) {
    RibbonModel model;
    auto items = GalleryItems::CreateItems(&model, 1279);
    FillColorItems(items.get());
    ASSERT_EQ(items->GetItemCount(), 1 + 60 + 1 + 10);
    EXPECT_TRUE(items->GetItem(0)->IsLabel());
    EXPECT_EQ(items->GetItem(0)->GetCaption(), QStringLiteral("Theme Colors"));
    EXPECT_TRUE(items->GetItem(61)->IsLabel());
    EXPECT_EQ(items->GetItem(61)->GetCaption(), QStringLiteral("Standard Colors"));
    // A row is 13 pixels high plus 2 for each trimmed side: row 0 has both trims and gets 17, rows
    // 1 and 5 have one and get 15, rows 2 to 4 have none. These heights must change together with
    // the two trim rules checked in the loop.
    const int heights[6] = {17, 15, 13, 13, 13, 15};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c) {
            // The 1 skips the first label and each row fills ten places, so row 2, column 3 is
            // item 24.
            auto* item = dynamic_cast<CGalleryItemColor*>(items->GetItem(1 + r * 10 + c));
            ASSERT_TRUE(item);
            const ThemeColumn& col = ThemeColorTable[static_cast<size_t>(c)];
            const int pct = ThemeTintTable[static_cast<size_t>(r)][static_cast<size_t>(c)];
            EXPECT_EQ(item->Color(), TintColor(col.color, pct)) << r << "," << c;
            EXPECT_EQ(item->GetCaption(), BuildTintName(QString::fromLatin1(col.name), QString::fromLatin1(col.slot), pct));
            EXPECT_EQ(item->TrimTop(), r < 2);
            EXPECT_EQ(item->TrimBottom(), r == 0 || r == 5);
            EXPECT_EQ(item->GetSize(), QSize(17, heights[r]));
        }
    for (int i = 0; i < 10; ++i) {
        auto* item = dynamic_cast<CGalleryItemColor*>(items->GetItem(62 + i));
        EXPECT_EQ(item->Color(), RibbonStandardColorTable[static_cast<size_t>(i)].color);
        EXPECT_TRUE(item->TrimTop() && item->TrimBottom());
    }
    // Gallery colours hold red in the lowest byte, the reverse of QRgb: 0x50D092 is red 0x92,
    // green 0xD0, blue 0x50. ChosenColoursAndButtonsReachTheCommands uses the same item, counted
    // from the start of the list as 66.
    EXPECT_EQ(dynamic_cast<CGalleryItemColor*>(items->GetItem(62 + 4))->Color(), 0x50D092u);
    // Laid out in a 171-pixel gallery: ten columns, the tint rows below the
    // label, column by column the same ten by six arrangement.
    GalleryControl g(1279, items.get());
    // Ten columns of 17 pixels take 170 of the 171, so the eleventh tint wraps to a new row. The
    // first label takes the top 20 pixels, which puts item 1 at y = 20 and item 11 at 20 + 17 =
    // 37.
    g.SetControlSize(QSize(171, 145));
    EXPECT_EQ(g.ItemRect(1).topLeft(), QPoint(0, 20));
    EXPECT_EQ(g.ItemRect(10).topLeft(), QPoint(9 * 17, 20));
    EXPECT_EQ(g.ItemRect(11).topLeft(), QPoint(0, 37));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge below
    // it. The label and the six tint rows add up to 20 + 86 = 106.
    EXPECT_EQ(g.ItemRect(60).bottom() + 1, 20 + 17 + 15 + 13 + 13 + 13 + 15);
}

TEST(RibbonGalleries, ColourItemDrawing) {
    struct Case {
        bool top, bottom, hot, checked;
        QPoint at;
        QRgb expect;
    };
    // The same colour as the 0x302010 given to the item below: red 0x10 in its low byte, green
    // 0x20, blue 0x30. Three different values make a swap of red and blue show up.
    const QRgb swatch = Rgb(0x10, 0x20, 0x30);
    const Case cases[] = {
        {true, true, false, false, {8, 8}, swatch},            // the colour inside
        {true, true, false, false, {2, 8}, Rgb(197, 197, 197)},  // grey left edge
        {true, true, false, false, {8, 2}, Rgb(197, 197, 197)},  // grey top edge with trim top
        {false, false, false, false, {8, 0}, swatch},          // no trim: the colour to the top
        {false, false, false, false, {0, 8}, Rgb(255, 255, 255)},  // 2 pixels left and right stay
        {true, true, true, false, {2, 2}, Rgb(242, 148, 54)},  // hot frame
        {true, true, true, false, {3, 3}, Rgb(255, 226, 148)},  // and the inner frame
        {true, true, false, true, {2, 2}, Rgb(239, 72, 16)},   // checked frame
        {true, true, true, true, {2, 2}, Rgb(242, 148, 54)},   // hot wins
    };
    for (const Case& c : cases) {
        // The item is drawn at 17 by 17 whatever its trims are, although an untrimmed tint is 13
        // high in the gallery. The sample points therefore mean the same place in each case.
        CGalleryItemColor item(0x302010, QStringLiteral("x"), c.top, c.bottom);
        const QImage img = DrawItem(item, QSize(17, 17), c.hot, c.checked);
        // The mask drops the alpha byte, so just red, green and blue are compared.
        EXPECT_EQ(img.pixel(c.at) & 0xFFFFFF, c.expect & 0xFFFFFF)
            << c.top << c.bottom << c.hot << c.checked << " at " << c.at.x() << "," << c.at.y();
    }
}

TEST(RibbonGalleries, LineItemsDrawTheirStyleAndWidth) {
    // A width item: a black bar of its height centred on the middle.
    for (int w = 1; w <= 6; ++w) {
        CGalleryItemLineWidth item(w);
        EXPECT_EQ(item.GetID(), w);
        EXPECT_EQ(item.GetCaption(), QString::number(w));
        const QImage img = DrawItem(item, QSize(170, 17), false, false);
        int rows = 0;
        // Counts the dark pixels down one column in the middle of the item. The limit of 60 takes
        // in black and leaves out both the white ground and the 197 grey of the edge.
        for (int y = 0; y < 17; ++y) rows += qGray(img.pixel(85, y)) < 60;
        EXPECT_EQ(rows, w) << w;
        // The integer division puts the bar's first row at 8 for width 1, at 7 for widths 2 and 3,
        // and at 5 for width 6, where six rows reach from 5 to 10.
        EXPECT_LT(qGray(img.pixel(85, 8 - w / 2)), 60) << w;
        // The 4 pixels are counted from the grey edge at x = 2: column 5 is still light and column
        // 6 is the first of the bar. The limit of 200 also rules out the edge's own grey of 197.
        EXPECT_GT(qGray(img.pixel(5, 8)), 200) << "bar starts 4 pixels in";
        EXPECT_LT(qGray(img.pixel(6, 8)), 60);
        EXPECT_EQ(img.pixel(2, 8) & 0xFFFFFF, Rgb(197, 197, 197) & 0xFFFFFF);
    }
    // Style items: solid is unbroken, the others have gaps; captions in order.
    const char* names[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
    for (int s = 0; s < 5; ++s) {
        // The style number is at once the item's identifier and its place in the caption list
        // above, so the order of the names is part of the check.
        CGalleryItemLineStyle item(s);
        EXPECT_EQ(item.GetID(), s);
        EXPECT_EQ(item.GetCaption(), QString::fromLatin1(names[s]));
        // Only the dash item is drawn hot, so that the hot frame can be checked further down on
        // the same picture.
        const QImage img = DrawItem(item, QSize(170, 17), s == 1, false);
        int black = 0;
        // Columns 6 to 163 are 158 pixels, the whole length of the line in an item 170 wide. A
        // solid line must therefore count exactly 158.
        for (int x = 6; x <= 163; ++x) black += qGray(img.pixel(x, 8)) < 60;
        if (s == 0) {
            EXPECT_EQ(black, 158);
        } else {
            // Leaves room for the dash pattern itself to change: this limit demands gaps, and the
            // lower limit of 40 after it keeps a nearly empty line from passing.
            EXPECT_LT(black, 150) << s;
        }
        EXPECT_GT(black, 40) << s;
        if (s == 1) {
            EXPECT_EQ(img.pixel(2, 0) & 0xFFFFFF, Rgb(242, 148, 54) & 0xFFFFFF);
        }
    }
}

TEST(RibbonGalleries, FaceComboModes) {
    // Has to stand before the combo, whose constructor already fills the list in mode 1. The
    // lower-case "arial" is there to show that it gets no entry under the recent fonts.
    FakeFonts fonts({QStringLiteral("Tahoma"), QStringLiteral("Courier"), QStringLiteral("Arial"),
                     QStringLiteral("arial"), QStringLiteral("DejaVu Sans")});
    RibbonModel model;
    CFontFaceCombo combo(&model, 1271);
    EXPECT_EQ(combo.GetGalleryMode(), 1);
    // Arial and Tahoma (exact case) also stand under the first label, the
    // later match first.
    EXPECT_EQ(Captions(combo.Items()),
              (std::vector<QString>{"Recently Used Fonts", "Arial", "Tahoma", "All Fonts", "Tahoma", "Courier", "Arial",
                                    "arial", "DejaVu Sans"}));
    EXPECT_TRUE(combo.Items()->GetItem(0)->IsLabel());
    EXPECT_TRUE(combo.Items()->GetItem(3)->IsLabel());
    EXPECT_TRUE(dynamic_cast<CGalleryItemFontFace*>(combo.Items()->GetItem(1))->Preview());
    EXPECT_EQ(combo.Gallery()->size(), QSize(280, 460));
    EXPECT_EQ(combo.Items()->GetItem(4)->GetData().toString(), QStringLiteral("Tahoma"));

    // The same mode again: no new enumeration, the list untouched.
    const int enumerations = CFontDescHolder::Instance().EnumerationCount();
    // Kept to compare addresses: equal captions alone would not tell an untouched list from one
    // rebuilt with the same fonts.
    GalleryItemBase* first = combo.Items()->GetItem(1);
    combo.SetGalleryMode(1);
    EXPECT_EQ(CFontDescHolder::Instance().EnumerationCount(), enumerations);
    EXPECT_EQ(combo.Items()->GetItem(1), first);

    // Symbologies: the linear and two-dimensional names of the table.
    struct Mode {
        int mode, height, first;
    };
    // Mode 2 lists kind 0, numbered from 0, and mode 3 lists kind 1, numbered from 1000; hence the
    // m.mode - 2 in the loop. The loop walks up the numbers and stops at the first one whose code
    // is of another kind.
    for (const Mode& m : {Mode{2, 172, 0}, Mode{3, 100, 1000}}) {
        combo.SetGalleryMode(m.mode);
        std::vector<QString> expect;
        for (int n = m.first; BarcodeKindByCode(BarcodeNumberToCode(n)) == m.mode - 2; ++n)
            expect.push_back(QString::fromUtf16(BarcodeNameByNumber(n)));
        EXPECT_EQ(Captions(combo.Items()), expect) << m.mode;
        // Guards the comparison before it: if the table loop ended at once, an empty expectation
        // would match an empty list.
        EXPECT_EQ(expect.size(), m.mode == 2 ? 12u : 5u);
        EXPECT_EQ(combo.Gallery()->size(), QSize(280, m.height));
        EXPECT_FALSE(dynamic_cast<CGalleryItemFontFace*>(combo.Items()->GetItem(0))->Preview());
    }
    // Another mode: an empty list, the height kept.
    combo.SetGalleryMode(7);
    EXPECT_EQ(combo.Items()->GetItemCount(), 0);
    // 100 is the height set by mode 3, the mode in use just before.
    EXPECT_EQ(combo.Gallery()->height(), 100);
    // Back to fonts: enumerated again.
    combo.SetGalleryMode(1);
    // Exactly one more than at the start, which also shows that modes 2, 3 and 7 asked for no
    // fonts.
    EXPECT_EQ(CFontDescHolder::Instance().EnumerationCount(), enumerations + 1);
    // Two labels, two recent fonts and the five families.
    EXPECT_EQ(combo.Items()->GetItemCount(), 9);
}

TEST(RibbonGalleries, FaceComboWithoutArialOrTahoma) {
    // "TAHOMA" differs from the looked-for name in case, so nothing goes under the first label.
    // Both labels stay in the list even so.
    FakeFonts fonts({QStringLiteral("DejaVu Sans"), QStringLiteral("TAHOMA")});
    RibbonModel model;
    CFontFaceCombo combo(&model, 1271);
    EXPECT_EQ(Captions(combo.Items()), (std::vector<QString>{"Recently Used Fonts", "All Fonts", "DejaVu Sans", "TAHOMA"}));
    // The real list of this machine fills too.
    CFontDescHolder::Instance().SetSource({});
    // Leaves mode 1 first, because setting the mode already in use does nothing and the invented
    // list would remain.
    combo.SetGalleryMode(0);
    combo.SetGalleryMode(1);
    // More than the two labels, so at least one installed font was listed. Which fonts a machine
    // has is left open.
    EXPECT_GT(combo.Items()->GetItemCount(), 2);
}

TEST(RibbonGalleries, SizeComboItemsAndTextRule) {
    RibbonModel model;
    Control* c = model.AddControl(model.AddGroup(model.AddTab(1), 2), 1274, ControlType::ComboBox);
    CFontSizeCombo combo(&model, 1274);
    combo.Attach(c);
    EXPECT_EQ(c->dropdown, combo.GetPopupBar());
    EXPECT_EQ(c->width, 55);
    EXPECT_EQ(Captions(combo.Items()),
              (std::vector<QString>{"8", "9", "10", "12", "14", "16", "18", "20", "24", "28", "32", "36", "40", "44",
                                    "48", "54", "60", "66", "72", "80", "88", "96"}));
    EXPECT_EQ(combo.Items()->GetItem(8)->GetData().toInt(), 24);
    EXPECT_EQ(combo.Gallery()->size(), QSize(42, 400));
    EXPECT_FALSE(combo.Gallery()->ResizableHorizontally());
    EXPECT_TRUE(combo.Gallery()->ResizableVertically());

    // Leading blanks are skipped, a sign is accepted, and digits are read up to the first other
    // character, so "10.5" gives 10. Text without digits, a lone "-" included, gives 12. A number
    // too long to hold stops at 999999999.
    const std::pair<const char*, int> reads[] = {{"", 12}, {"abc", 12}, {"10.5", 10}, {" 14", 14}, {"72pt", 72},
                                                 {"-3", -3}, {"+8", 8}, {"-", 12}, {"99999999999999", 999999999}};
    for (const auto& [text, value] : reads) {
        c->text = QString::fromLatin1(text);
        EXPECT_EQ(combo.GetFontSize(), value) << text;
    }
    // Sizes of zero or less empty the text. The order counts: 96 comes last and is the text
    // expected to survive the call made while the list is open.
    const std::pair<int, const char*> writes[] = {{14, "14"}, {0, ""}, {-2, ""}, {96, "96"}};
    for (const auto& [size, text] : writes) {
        combo.SetFontSize(size);
        EXPECT_EQ(c->text, QString::fromLatin1(text)) << size;
    }
    // While the list is open nothing changes.
    combo.GetPopupBar()->Popup(QPoint(0, 0));
    ASSERT_TRUE(combo.IsDroppedDown());
    combo.SetFontSize(20);
    EXPECT_EQ(c->text, QStringLiteral("96"));
    // A chosen size becomes the edit text, then the combo's command.
    QSignalSpy spy(&model, &RibbonModel::commandTriggered);
    // The argument is a place in the list, not a size: item 8 is "24". The spy was made just
    // before, so it counts this choice alone.
    combo.Gallery()->ExecuteItem(8);
    EXPECT_EQ(c->text, QStringLiteral("24"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1274);
    EXPECT_FALSE(combo.IsDroppedDown());
}

TEST(RibbonGalleries, FaceComboEditText) {
    // The list becomes label 0, recent Arial 1, label 2, Arial 3 and Courier 4. The item numbers
    // used below follow from this and change with the families.
    FakeFonts fonts({QStringLiteral("Arial"), QStringLiteral("Courier")});
    RibbonModel model;
    Control* c = model.AddControl(model.AddGroup(model.AddTab(1), 2), 1271, ControlType::ComboBox);
    CFontFaceCombo combo(&model, 1271);
    combo.Attach(c);
    EXPECT_EQ(c->width, 160);
    combo.SetFaceName(QStringLiteral("Courier"));
    EXPECT_EQ(combo.GetFaceName(), QStringLiteral("Courier"));
    // The current face is the checked item.
    EXPECT_TRUE(combo.Gallery()->IsChecked(combo.Items()->GetItem(4)));
    EXPECT_FALSE(combo.Gallery()->IsChecked(combo.Items()->GetItem(3)));
    combo.GetPopupBar()->Popup(QPoint(0, 0));
    combo.SetFaceName(QStringLiteral("Arial"));
    // The open list blocks the setter, as in the size combo. Choosing an item in that list does
    // get through, as the next steps show.
    EXPECT_EQ(combo.GetFaceName(), QStringLiteral("Courier"));
    QSignalSpy spy(&model, &RibbonModel::commandTriggered);
    combo.Gallery()->ExecuteItem(1);
    EXPECT_EQ(combo.GetFaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(spy.count(), 1);
    // Labels cannot be chosen.
    combo.Gallery()->ExecuteItem(0);
    EXPECT_EQ(spy.count(), 1);
}

TEST(RibbonGalleries, GalleryMouseAndKeys) {
    RibbonModel model;
    auto items = GalleryItems::CreateItems(&model, 1264);
    // Five items of 17 pixels fill the control height of 85 exactly, so item n is hit at y = 17 *
    // n + 8, the middle of its row.
    items->SetItemSize(QSize(170, 17));
    for (int s = 0; s < 5; ++s) items->AddItem(std::make_unique<CGalleryItemLineStyle>(s));
    GalleryControl g(1264, items.get());
    g.SetControlSize(QSize(170, 85));
    g.ShowScrollBar(false);
    g.show();
    QSignalSpy spy(&g, &GalleryControl::executed);
    // Hover marks the item, a click on it chooses it.
    QTest::mouseMove(&g, QPoint(50, 17 * 2 + 8));
    EXPECT_EQ(g.HotItem(), 2);
    QTest::mouseClick(&g, Qt::LeftButton, {}, QPoint(50, 17 * 2 + 8));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(g.GetSelectedItem()->GetID(), 2);
    // Keys move the hot item (wrapping) and Enter chooses it.
    g.SetHotItem(4);
    QTest::keyClick(&g, Qt::Key_Down);
    // From the last item, 4, Down wraps to 0. The two Up keys then go back through 4 to 3.
    EXPECT_EQ(g.HotItem(), 0);
    QTest::keyClick(&g, Qt::Key_Up);
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.HotItem(), 3);
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(g.GetSelectedItem()->GetID(), 3);
    // A press on one item and release on another chooses nothing.
    QTest::mousePress(&g, Qt::LeftButton, {}, QPoint(50, 8));
    // The press was on item 0 and this release is on item 4, at y = 76. The count staying at 2
    // shows that neither of them was chosen.
    QTest::mouseRelease(&g, Qt::LeftButton, {}, QPoint(50, 17 * 4 + 8));
    EXPECT_EQ(spy.count(), 2);
}

TEST(RibbonGalleries, DrawingToolGallery) {
    RibbonModel model;
    Control* c = model.AddControl(model.AddGroup(model.AddTab(1), 2), 1161, ControlType::Gallery);
    const int ids[] = {1438, 1429, 1439, 1431, 1430, 1441, 1425, 1426};
    // The 8 is the length of ids and has to change with it.
    CGalleryDrawingTool tool(&model, 1161, ids, 8, 2243, 32, 32);
    tool.Attach(c);
    // Eight cells of 32 by 32 in two rows of four.
    EXPECT_EQ(tool.ControlSize(), QSize(128, 64));
    ASSERT_EQ(c->gallery.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(c->gallery[i].id, ids[i]);
        EXPECT_EQ(c->gallery[i].icon_id, ids[i]);
    }
}

// The popups as the frame builds them, with the interface texts loaded.
TEST_F(FrameTest, RibbonPopupsHoldTheirButtonsAndGalleries) {
    auto frame = MakeFrame();
    RibbonModel* m = frame->Ribbon();
    // Both instances of the first four controls carry their own drop-down.
    for (int id : {ID_FONT_FACE, ID_FONT_SIZE, ID_TEXT_COLOR, ID_FONT_OPTIONS}) {
        const auto controls = m->FindControls(id);
        // Stops the test here if an instance is missing, since the next lines index both.
        ASSERT_EQ(controls.size(), 2u) << id;
        EXPECT_TRUE(controls[0]->dropdown && controls[1]->dropdown) << id;
        // The two instances must not share one popup: each has its own object in the frame,
        // reached by index 0 or 1.
        EXPECT_NE(controls[0]->dropdown, controls[1]->dropdown) << id;
    }
    for (int id : {ID_TOOL_GALLERY, ID_ARRANGE_POPUP, ID_FILL_COLOR, ID_LINE_COLOR, ID_LANGUAGE_POPUP})
        EXPECT_TRUE(id == ID_TOOL_GALLERY || m->FindControl(id)->dropdown) << id;

    CFontColorPopup* font = frame->FontColorPopup(0);
    EXPECT_EQ(font->GetPopupBar()->ControlIds(), (std::vector<int>{1279, 1273}));
    EXPECT_EQ(font->GetColor(), 0u);
    EXPECT_EQ(font->ColorGallery()->size(), QSize(171, 145));
    EXPECT_TRUE(font->ColorGallery()->LabelsShown());
    EXPECT_FALSE(font->ColorGallery()->ScrollBarShown());
    EXPECT_FALSE(font->GetPopupBar()->IsCustomizable());
    auto* more = qobject_cast<QAbstractButton*>(font->GetPopupBar()->ControlOf(1273));
    EXPECT_EQ(more->text(), CMainFrame::GetCaptionPiece(1273));
    EXPECT_EQ(frame->BackColorPopup()->GetPopupBar()->ControlIds(), (std::vector<int>{1253, 1255, 1256}));

    CObjectLinePopup* line = frame->LinePopup();
    EXPECT_EQ(line->GetPopupBar()->ControlIds(), (std::vector<int>{1261, 1262, 1263, 1264, 1265}));
    EXPECT_EQ(qobject_cast<QAbstractButton*>(line->GetPopupBar()->ControlOf(1262))->text(),
              CMainFrame::GetCaptionPiece(1262));
    // The heights are whole numbers of 17-pixel rows, five styles in 85 and six widths in 102, so
    // a new item needs a new height.
    EXPECT_EQ(line->StyleGallery()->size(), QSize(170, 85));
    EXPECT_EQ(line->WidthGallery()->size(), QSize(170, 102));
    EXPECT_FALSE(line->StyleGallery()->LabelsShown());
    // Styles count from 0 and widths from 1, so a width's identifier is one more than its index.
    EXPECT_EQ(Ids(line->StyleGallery()->Items()), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Ids(line->WidthGallery()->Items()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The sub-bar must hold the very gallery that StyleGallery() returns; otherwise a selection
    // made in one would not be seen in the other.
    EXPECT_EQ(line->GetPopupBar()->SubBar(1264)->Galleries().front(), line->StyleGallery());

    // The identifiers are in popup order, not sorted, and are the same ones that SetLanguage takes
    // and the buttons send.
    EXPECT_EQ(frame->LanguagePopup()->GetPopupBar()->ControlIds(),
              (std::vector<int>{1228, 1236, 1234, 1224, 1226, 1230, 1232, 1240, 1238, 1242, 1222}));
    PopupBar* align = frame->AlignPopup()->GetPopupBar();
    EXPECT_EQ(align->ControlIds(), (std::vector<int>{0, 1017, 1016, 1014, 1015, 0, 1018, 1019}));
    EXPECT_EQ(align->SubBar(1018)->ControlIds(),
              (std::vector<int>{1027, 1029, -1, 1030, 1025, -1, 1021, 1023, -1, 1012, 1013}));
    EXPECT_EQ(align->SubBar(1019)->ControlIds(), (std::vector<int>{1283, 1282, -1, 1286, 1288}));
    EXPECT_EQ(qobject_cast<QAbstractButton*>(align->ControlOf(1017))->text(), LookupResText(1017));
    EXPECT_EQ(frame->FontOptionPopup(0)->GetPopupBar()->ControlIds(), (std::vector<int>{2368, 2369}));
    EXPECT_EQ(m->FindControl(ID_TOOL_GALLERY)->width, 150);
}

TEST_F(FrameTest, ChosenColoursAndButtonsReachTheCommands) {
    auto frame = MakeFrame();
    RibbonModel* m = frame->Ribbon();
    // This spy is never cleared, so at(0), at(1) and at(2) below depend on each earlier step
    // sending exactly one command.
    QSignalSpy spy(m, &RibbonModel::commandTriggered);
    CObjectBackColorPopup* back = frame->BackColorPopup();
    // Standard "Light Green" (item 66): the gallery's command, its colour
    // the selected item's identifier.
    back->ColorGallery()->ExecuteItem(66);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1253);
    EXPECT_EQ(static_cast<GalleryColor>(back->ColorGallery()->GetSelectedItem()->GetID()), 0x50D092u);
    // The width gallery gives 1 to 6 under 1265.
    frame->LinePopup()->WidthGallery()->ExecuteItem(3);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1265);
    // Index 3 gives identifier 4, because the widths start at 1.
    EXPECT_EQ(frame->LinePopup()->WidthGallery()->GetSelectedItem()->GetID(), 4);
    // A plain button sends its own id and closes the popup.
    back->GetPopupBar()->Popup(QPoint(0, 0));
    // The popup is opened first so that finding it closed after the click proves something.
    qobject_cast<QAbstractButton*>(back->GetPopupBar()->ControlOf(1255))->click();
    EXPECT_EQ(spy.at(2).at(0).toInt(), 1255);
    EXPECT_FALSE(back->IsDroppedDown());
    // The frame's colour setters mark the current colour in the galleries.
    frame->ApplyFontColor(qRgb(0xFF, 0, 0));
    // The setter takes a QRgb, where red is the high byte, and the popup keeps red in the low
    // byte, so 0xFF0000 is read back as 0x0000FF. Instance 1 is asked here and instance 0 after
    // the language switch, which covers both.
    EXPECT_EQ(frame->FontColorPopup(1)->GetColor(), 0x0000FFu);
    // The same light green as item 66, written in QRgb order, so the gallery has to find it by
    // value after the conversion.
    frame->SetBackColor(qRgb(0x92, 0xD0, 0x50));
    EXPECT_TRUE(back->ColorGallery()->IsChecked(back->ColorItems()->GetItem(66)));
    // The face combos follow the frame's gallery mode, both of them.
    frame->SetFontGalleryMode(3);
    EXPECT_EQ(frame->FontFaceCombo(0)->GetGalleryMode(), 3);
    EXPECT_EQ(frame->FontFaceCombo(1)->GetGalleryMode(), 3);
    EXPECT_EQ(frame->FontFaceCombo(1)->Items()->GetItemCount(), 5);
    // A language switch rebuilds the popups and keeps their values.
    ASSERT_TRUE(frame->SetLanguage(1236));
    // The popups are fetched from the frame again, since the switch replaced the ones obtained
    // earlier; back is not used from here on.
    EXPECT_EQ(frame->FontColorPopup(0)->GetColor(), 0x0000FFu);
    EXPECT_EQ(frame->FontFaceCombo(0)->GetGalleryMode(), 3);
    // No step of this test sets the face or the size, so these are the frame's own values.
    // "Tahoma" stays as the edit text although the list is in mode 3 and holds symbologies.
    EXPECT_EQ(frame->GetFontFaceText(), QStringLiteral("Tahoma"));
    EXPECT_EQ(frame->GetFontSizeValue(), 12);
    // The ribbon control must be attached to the new combo, or it would still refer to the popup
    // from before the switch.
    EXPECT_EQ(m->FindControl(ID_FONT_FACE)->dropdown, frame->FontFaceCombo(0)->GetPopupBar());
    // The language popup marks the language in use.
    EXPECT_EQ(frame->LanguagePopup()->Current(), 1236);
    auto* korean = qobject_cast<QAbstractButton*>(frame->LanguagePopup()->GetPopupBar()->ControlOf(1236));
    auto* english = qobject_cast<QAbstractButton*>(frame->LanguagePopup()->GetPopupBar()->ControlOf(1228));
    EXPECT_TRUE(korean->isChecked());
    EXPECT_FALSE(english->isChecked());
    // Its buttons send the language commands.
    QSignalSpy commands(m, &RibbonModel::commandTriggered);
    // No setter is called here: the click alone has to send the command and lead the frame to
    // change its language.
    english->click();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 1228);
    EXPECT_EQ(frame->GetLanguageId(), 1228);
    // The button is looked up anew instead of going through english, because this language change
    // rebuilds the popups again.
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(frame->LanguagePopup()->GetPopupBar()->ControlOf(1228))->isChecked());
}
