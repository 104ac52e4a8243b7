#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "framework/Messages.h"
#include "shell/ImageViewer.h"
#include "testing/TempDir.h"

using namespace brelo;

namespace {

struct Strip : ::testing::Test {
    brelo::testing::TempDir dir;
    QString folder;
    QWidget page;
    CImageViewer* strip = nullptr;
    std::vector<std::pair<UINT, int>> clicks;
    HWND notify = nullptr;
    void SetUp() override {
        folder = QString::fromStdString(dir.path()) + "/";
        QImage off(100, 60, QImage::Format_RGB32), on(100, 60, QImage::Format_RGB32);
        off.fill(Qt::blue);
        on.fill(Qt::green);
        off.save(folder + "t_off.png");
        on.save(folder + "t_on.png");
        page.resize(1020, 400);
        strip = new CImageViewer(&page);
        strip->setGeometry(0, 0, 1000, 300);
        notify = RegisterWindow([this](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
            clicks.emplace_back(msg, reinterpret_cast<CImageButton*>(w)->GetId());
            return 0;
        });
    }
    void TearDown() override { UnregisterWindow(notify); }
};

}  // namespace

TEST_F(Strip, LayoutRowsAndCells) {
    strip->SetItemSize(243, 137);
    EXPECT_EQ(strip->PerRow(), 4);
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(strip->AddImage(folder, "t_off.png", "t_on.png", i, notify, nullptr));
    EXPECT_FALSE(strip->AddImage(folder, "missing.png", "t_on.png", 7, notify, nullptr));
    ASSERT_EQ(strip->Items().size(), 6u);
    EXPECT_EQ(strip->Items()[0]->pos(), QPoint(4, 4));
    EXPECT_EQ(strip->Items()[3]->pos(), QPoint(4 + 3 * 247, 4));
    EXPECT_EQ(strip->Items()[4]->pos(), QPoint(4, 137 + 8));
    EXPECT_EQ(strip->Rows(), 2);
}

TEST_F(Strip, ScrollBarsAndWheel) {
    strip->setGeometry(0, 0, 1000, 149 - 5);  // content 5 pixels taller than the strip
    strip->SetItemSize(243, 137);
    ASSERT_TRUE(strip->AddImage(folder, "t_off.png", "t_on.png", 1, notify, nullptr));
    EXPECT_EQ(strip->VerticalSetting().max, 23);
    EXPECT_EQ(strip->VerticalSetting().page, 4);
    EXPECT_TRUE(strip->VerticalBar()->isVisibleTo(strip));
    strip->OnVScroll(SB_LINEDOWN, 0);
    strip->OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(strip->Items()[0]->pos(), QPoint(4, 2));
    strip->OnMouseWheel(60);  // half a notch scrolls nothing
    EXPECT_EQ(strip->Items()[0]->pos(), QPoint(4, 2));
    strip->OnMouseWheel(120);
    EXPECT_EQ(strip->VerticalBar()->value(), 0);

    // An overflow of exactly 4 pixels leaves the bar as it was.
    CImageViewer other(&page);
    other.setGeometry(0, 0, 1000, 149 - 4);
    other.SetItemSize(243, 137);
    ASSERT_TRUE(other.AddImage(folder, "t_off.png", "t_on.png", 1, notify, nullptr));
    EXPECT_EQ(other.VerticalSetting().max, 0);
    EXPECT_FALSE(other.VerticalBar()->isVisibleTo(&other));
}

TEST_F(Strip, ClicksChecksAndTheCheckedPicture) {
    page.show();
    strip->SetItemSize(243, 137);
    for (int i = 1; i <= 3; ++i) strip->AddImage(folder, "t_off.png", "t_on.png", i, notify, nullptr);
    strip->ClickItem(0);
    strip->ClickItem(99);  // outside the items: nothing
    QApplication::processEvents();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(CImageButton::LeftClickMessage(), 1));
    EXPECT_TRUE(strip->Items()[0]->IsChecked());
    QTest::mouseClick(strip->Items()[2], Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].second, 3);
    strip->ClearCheckExcept(3);
    EXPECT_FALSE(strip->Items()[0]->IsChecked());
    EXPECT_TRUE(strip->Items()[2]->IsChecked());
    QImage shot = strip->Items()[2]->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::green));
    QTest::mouseClick(strip->Items()[1], Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.back(), std::make_pair(CImageButton::RightClickMessage(), 2));
    EXPECT_FALSE(strip->Items()[1]->IsChecked());
}
