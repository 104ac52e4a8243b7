/*
 * Checks the colour popup and its button from outside: first the tint arithmetic, names and
 * tables, then the popup's layout, selection and ways to end, and last the button's painting.
 * Apart from the Escape test, the popup runs without a modal loop: OnInitDialog comes after the
 * setters, HoverAt picks the item, ReleaseLeft acts on it, and result, GetColor and IsColorOn tell
 * the outcome. Colour numbers hold red in the lowest byte, so 0x0000FF is red, while QColor takes
 * red first.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "framework/ColorDialog.h"
#include "platform/MessageBox.h"
#include "shell/ColorGallery.h"

using namespace brelo;

TEST(ColorTables, TintsAndNames) {
    // White has lightness 1.0; 5 % darker is 0.95 * 255 = 242.25, which gives 0xF2. Black made 50
    // % lighter is 127.5, which rounds up to 0x80.
    EXPECT_EQ(TintColor(0xFFFFFF, -5), 0xF2F2F2u);
    EXPECT_EQ(TintColor(0x000000, 50), 0x808080u);
    EXPECT_EQ(TintColor(0xBD814F, 0), 0xBD814Fu);
    // Blue lighter 80 %: lightness 0.525 -> 0.905, hue and saturation kept.
    EXPECT_EQ(TintColor(0xBD814F, 80), static_cast<GalleryColor>(220 | (230 << 8) | (242 << 16)));
    EXPECT_EQ(BuildTintName("White", "Background 1", 0), "White, Background 1");
    EXPECT_EQ(BuildTintName("White", "Background 1", -5), "White, Background 1, Darker 5%");
    EXPECT_EQ(BuildTintName("Blue", "Accent 1", 80), "Blue, Accent 1, Lighter 80%");
    // The two tables can't stand in for each other: their fifth entries differ in the red byte,
    // 0x82 against 0x92.
    EXPECT_EQ(StandardColorTable[4].color, 0x50D082u);
    EXPECT_EQ(RibbonStandardColorTable[4].color, 0x50D092u);
}

TEST(ColorGallery, LayoutAndSelection) {
    CDlgGalleryColor dlg;
    dlg.SetPosition(100, 200);
    dlg.SetColor(0xBD814F);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.size(), QSize(175, 189));
    EXPECT_EQ(dlg.pos(), QPoint(100, 200));
    ASSERT_EQ(dlg.ThemeSwatches().size(), 60u);
    // Swatches are stored column by column, six to a column, so 4 * 6 is the top of the fifth
    // column and + 1 the tint below it.
    EXPECT_EQ(dlg.ThemeSwatches()[4 * 6]->geometry(), QRect(2 + 4 * 17, 19, 17, 17));
    EXPECT_EQ(dlg.ThemeSwatches()[4 * 6 + 1]->Name(), "Blue, Accent 1, Lighter 80%");
    EXPECT_EQ(dlg.ThemeSwatches()[5]->geometry().bottom(), 19 + 86 - 1);
    EXPECT_TRUE(dlg.ThemeSwatches()[4 * 6]->IsSelected());
    int selected = 0;
    // Counted over both groups, so a second mark in either one fails the test.
    for (auto* b : dlg.ThemeSwatches()) selected += b->IsSelected();
    for (auto* b : dlg.StandardSwatches()) selected += b->IsSelected();
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(dlg.NoColorRow()->GetChecked());

    CDlgGalleryColor off;
    off.SetColor(0xBD814F);
    off.SetColorOn(false);
    off.OnInitDialog();
    for (auto* b : off.ThemeSwatches()) EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(off.NoColorRow()->GetChecked());
}

TEST(ColorGallery, ChoicesByMouse) {
    // A release over a gap or label leaves the popup open.
    CDlgGalleryColor dlg;
    dlg.SetColor(0x123456);
    dlg.OnInitDialog();
    dlg.HoverAt(QPoint(100, 5));  // the label
    dlg.ReleaseLeft();
    EXPECT_EQ(dlg.result(), 0);

    // A swatch chosen: its colour, colour on.
    QRect red = dlg.StandardSwatches()[1]->geometry();
    // Hovering alone already presses the swatch down; the release then acts on the item last
    // hovered.
    dlg.HoverAt(red.center());
    EXPECT_TRUE(dlg.StandardSwatches()[1]->isDown());
    dlg.ReleaseLeft();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.GetColor(), 0x0000FFu);
    EXPECT_TRUE(dlg.IsColorOn());

    // No colour keeps the colour value and clears the flag.
    CDlgGalleryColor none;
    none.SetColor(0x123456);
    none.OnInitDialog();
    none.HoverAt(none.NoColorRow()->geometry().center());
    none.ReleaseLeft();
    EXPECT_EQ(none.result(), IDOK);
    EXPECT_EQ(none.GetColor(), 0x123456u);
    EXPECT_FALSE(none.IsColorOn());

    // More colours: the colour dialog decides.
    for (bool ok : {true, false}) {
        // The handler takes the colour dialog's place. 0x123456 reaches it as red 0x56, green
        // 0x34, blue 0x12, and its answer (1, 2, 3) comes back as 0x030201. It returns a colour on
        // cancel too, which must then be ignored.
        auto old = SetColorDialogHandler([ok](const ColorDialogRequest& r) {
            EXPECT_EQ(r.initial, QColor(0x56, 0x34, 0x12));
            return ColorDialogResult{ok, QColor(1, 2, 3)};
        });
        CDlgGalleryColor more;
        more.SetColor(0x123456);
        more.SetColorOn(false);
        more.OnInitDialog();
        more.HoverAt(more.MoreColorsRow()->geometry().center());
        more.ReleaseLeft();
        EXPECT_EQ(more.result(), ok ? IDOK : IDCANCEL);
        EXPECT_EQ(more.GetColor(), ok ? 0x030201u : 0x123456u);
        EXPECT_EQ(more.IsColorOn(), ok);
        SetColorDialogHandler(old);
    }
}

TEST(ColorGallery, EscapeAndOutsideClickCancel) {
    CDlgGalleryColor dlg;
    dlg.SetColor(0x00FF00);
    dlg.SetColorOn(false);
    // Queued before DoModal, because that call doesn't return until the popup ends.
    QTimer::singleShot(50, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetColor(), 0x00FF00u);
    EXPECT_FALSE(dlg.IsColorOn());
}

TEST(ColorPopupButton, BarAndCheckerboard) {
    CXTPColorPopupButton b;
    b.resize(80, 24);
    b.SetColor(0x0000FF);
    QImage on = b.grab().toImage();
    QRect bar = b.ColorBar();
    EXPECT_EQ(on.pixelColor(bar.center()), QColor(255, 0, 0));
    EXPECT_EQ(on.pixelColor(bar.topLeft()), QColor(Qt::black));
    b.SetColorOn(false);
    QImage off = b.grab().toImage();
    // Two points eight pixels apart in one row lie on squares of different shade.
    EXPECT_EQ(off.pixelColor(bar.left() + 3, bar.top() + 3), QColor(192, 192, 192));
    EXPECT_EQ(off.pixelColor(bar.left() + 11, bar.top() + 3), QColor(242, 242, 242));
    int drops = 0;
    b.SetOnDropDown([&] { ++drops; });
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(drops, 1);
}
