// The main window with two modules, shown on a real X server (Xvfb) and
// kept as a picture in build/tests/artifacts/pendor_main.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <set>

#include "PendorDlg.h"
#include "modules/SimModule.h"
#include "platform/Clock.h"
#include "testing/TempDir.h"

namespace pendor {
namespace {

TEST(PendorScreenshot, MainWindowWithTwoTabs) {
    brelo::testing::ScopedBreloRoot root;
    brelo::SetSleepScale(0.2);
    brelo::sim::SimModule hopper(1, 0), lam(5, 1);
    ASSERT_TRUE(hopper.Start(4));
    ASSERT_TRUE(lam.Start(6));
    hopper.SetVersion("IH V1.02");
    hopper.SetText(0, "AB12CD34EF56GH78");
    {
        CPendorDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ASSERT_EQ(dlg.Tabs()->GetItemCount(), 2);
        dlg.widget()->move(20, 20);
        dlg.widget()->show();
        dlg.widget()->raise();
        dlg.widget()->activateWindow();
        brelo::PumpMessagesUntil([] { return false; }, 700);
        QImage shot;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(dlg.widget()->frameGeometry());
        }
        if (shot.isNull()) shot = dlg.widget()->grab().toImage();
        const QString dir = QString::fromStdString(brelo::testing::BinDir()) + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(dir);
        ASSERT_TRUE(shot.save(dir + QStringLiteral("/pendor_main.png")));
        // Not blank: many colours, not one.
        std::set<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 8u);
    }
    brelo::SetSleepScale(1.0);
}

}  // namespace
}  // namespace pendor
