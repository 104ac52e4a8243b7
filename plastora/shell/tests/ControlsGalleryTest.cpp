// Renders the shared controls the way a page shows them and keeps the
// picture in the build folder (build/artifacts/) for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>

#include "shell/ColorGallery.h"
#include "shell/LineCombo.h"
#include "shell/SpinEdit.h"
#include "shell/SpreadList.h"
#include "shell/TextProgressCtrl.h"

namespace {

// The folder is artifacts beside the one named by BRELO_BIN_DIR, or the temporary folder when the
// variable is unset. It is created here because QImage::save doesn't make missing folders.
QString ArtifactDir() {
    const char* bin = std::getenv("BRELO_BIN_DIR");
    QString dir = bin ? QString::fromLocal8Bit(bin) + "/../artifacts" : QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

// The controls are children of the page on the stack, so they are deleted with it. The test itself
// checks just that both pictures can be saved and that the popup has its fixed size.
TEST(ControlsGallery, PageWithEveryControl) {
    QWidget page;
    page.resize(640, 420);
    page.setAutoFillBackground(true);

    auto* grid = new SpreadList(&page);
    grid->setGeometry(10, 10, 400, 220);
    grid->PreSubclassWindow();
    grid->SetMaxCols(3);
    grid->SetMaxRows(30);
    const char* heads[] = {"Field", "Type", "Value"};
    // Columns count from 1 and row 0 holds the headings, hence heads[c - 1]. The setters work on
    // the current cell, so SetCol and SetRow come before the text.
    for (int c = 1; c <= 3; ++c) {
        grid->SetCol(c);
        grid->SetRow(0);
        grid->SetText(heads[c - 1]);
    }
    for (int r = 1; r <= 30; ++r) {
        grid->SetRow(r);
        grid->SetCol(1);
        grid->SetText(QString("NAME_%1").arg(r));
        grid->SetCol(2);
        // The entries are parted by tabs; r % 3 runs through 0, 1 and 2, so neighbouring rows show
        // different choices.
        grid->SetTypeComboBox("String\tInteger\tImage", false);
        grid->SetComboCurSel(r % 3);
        grid->SetCol(3);
        if (r % 4 == 0)
            grid->SetTypeButton("...");
        else
            grid->SetText(QString("Value %1").arg(r * 7));
    }
    grid->SetColWidthInPixels(1, 120);
    grid->SetColWidthInPixels(2, 100);
    grid->SetColWidthInPixels(3, 130);
    grid->SelectSingleRow(3);

    auto* spinLabel = new QLabel("Width", &page);
    spinLabel->setGeometry(430, 12, 60, 20);
    auto* spin = new CSpinEdit(&page);
    spin->setGeometry(490, 10, 110, 22);
    spin->PreSubclassWindow();
    spin->SetDecimals(2, 2);
    spin->SetUnitKind(1);
    spin->SetValue(5398);

    auto* angle = new CSpinEdit(&page);
    angle->setGeometry(490, 40, 110, 22);
    angle->PreSubclassWindow();
    angle->SetUnitKind(3);
    angle->SetValue(90);

    auto* line = new CLineCombo(&page);
    line->setGeometry(430, 70, 180, 24);
    line->FillStyles();
    line->setCurrentIndex(3);

    auto* colour = new CXTPColorPopupButton(&page);
    colour->setGeometry(430, 100, 120, 26);
    colour->SetColor(0x4D50C0);
    auto* none = new CXTPColorPopupButton(&page);
    none->setGeometry(430, 132, 120, 26);
    none->SetColorOn(false);

    auto* bar = new CTextProgressCtrl(&page);
    bar->setGeometry(10, 240, 400, 22);
    bar->SetBkColor(0xC0C0C0);
    bar->SetBarColor(0x00A000);
    bar->SetCaption("Importing ");
    bar->SetPos(62);

    page.show();
    // Lets the pending show and layout events run before the picture is taken.
    QApplication::processEvents();
    QImage shot = page.grab().toImage();
    EXPECT_TRUE(shot.save(ArtifactDir() + "/shared-controls.png"));

    CDlgGalleryColor popup;
    popup.SetColor(0xBD814F);
    popup.OnInitDialog();
    // Shown without DoModal, which would block the test before it could hover and take the
    // picture.
    popup.show();
    QApplication::processEvents();
    // Third swatch of the sixth column, so that the picture also shows a hovered swatch.
    popup.HoverAt(popup.ThemeSwatches()[5 * 6 + 2]->geometry().center());
    QImage pop = popup.grab().toImage();
    EXPECT_EQ(pop.size(), QSize(175, 189));
    EXPECT_TRUE(pop.save(ArtifactDir() + "/colour-gallery.png"));
    popup.hide();
}
