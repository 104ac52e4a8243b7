/*
 * Drives the cell format dialog without a user: a field list goes in before Create, grid cells and
 * the locale combo are set in code, and the handlers are called directly. The outcome is read from
 * m_resultList, which is filled when the set button's handler runs.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPixmap>

#include "database/CBreloDB.h"
#include "dataio/CellFormatDlg.h"

namespace {

// Saves a picture of a window when BRELO_SCREENSHOT_DIR names a folder.
void Shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("BRELO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w) return;
    w->show();
    w->grab().save(QString::fromUtf8(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

}  // namespace

TEST(CellFormatDlg, TypesSamplesAndResult) {
    CCellFormatDlg d;
    d.SetFieldList(3, QStringLiteral("Born|Start|Note"));
    ASSERT_TRUE(d.Create());
    auto* locale = d.Item<QComboBox>(1630);
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(locale->currentText(), QStringLiteral("ENG"));
    EXPECT_EQ(d.m_grid.GetMaxRows(), 3);
    EXPECT_EQ(d.m_grid.GetCellText(1, 2), QStringLiteral("Start"));
    // Row 1: Date, eighth English sample; row 2: Time, second sample;
    // row 3 unchecked.
    auto choose = [&](int row, int col, int index) {
        d.m_grid.SetRow(row);
        d.m_grid.SetCol(col);
        d.m_grid.SetComboCurSel(index);
        if (col == 2) d.OnTypeChanged(row);
    };
    choose(1, 2, 1);
    d.m_grid.SetRow(1), d.m_grid.SetCol(3);
    EXPECT_EQ(d.m_grid.GetCellText(3, 1), QStringLiteral("3-14"));
    choose(1, 3, 7);
    choose(2, 2, 2);
    choose(2, 3, 1);
    for (int r : {1, 2}) d.m_grid.SetRow(r), d.m_grid.SetCol(4), d.m_grid.SetText(QStringLiteral("1"));
    Shot(d.widget(), "format_dialog");
    d.OnBnClickedBtnSet();
    EXPECT_EQ(d.Result(), brelo::IDOK);
    EXPECT_EQ(d.m_resultCount, 2);
    // Each code joins locale, type and sample: type index 1 and sample index 7 give 30108, so the
    // sample counts from one while the type index is used as it is. Note has no check in column 4
    // and is left out.
    EXPECT_EQ(d.m_resultList, QStringLiteral("Born:30108|Start:30202"));
}

TEST(CellFormatDlg, LocaleRefillsAndGeneralIsZero) {
    CCellFormatDlg d;
    d.SetFieldList(2, QStringLiteral("A|B"));
    ASSERT_TRUE(d.Create());
    d.m_grid.SetRow(1), d.m_grid.SetCol(2), d.m_grid.SetComboCurSel(1);
    d.OnTypeChanged(1);
    d.Item<QComboBox>(1630)->setCurrentIndex(7);  // PER
    d.OnLocaleChanged();
    EXPECT_EQ(d.m_grid.GetCellText(3, 1), QStringLiteral("14-3-2012"));
    EXPECT_EQ(d.m_grid.GetCellText(3, 2), QStringLiteral("None"));
    for (int r : {1, 2}) d.m_grid.SetRow(r), d.m_grid.SetCol(4), d.m_grid.SetText(QStringLiteral("1"));
    d.OnBnClickedBtnSet();
    // Combo index 7 comes back as the leading 8, and the first sample as 01. B is checked but
    // never given a type, so it is still listed, with 0.
    EXPECT_EQ(d.m_resultList, QStringLiteral("A:80101|B:0"));
}
