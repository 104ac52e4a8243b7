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

// Shows the window on the display, keeps its picture and checks it is not blank.
void Shoot(QWidget* w, const char* name) {
    w->move(20, 20);
    w->show();
    w->raise();
    w->activateWindow();
    brelo::PumpMessagesUntil([] { return false; }, 700);
    QImage shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(w->frameGeometry());
    if (shot.isNull()) shot = w->grab().toImage();
    const QString dir = QString::fromStdString(brelo::testing::BinDir()) + QStringLiteral("/../tests/artifacts");
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/") + QString::fromLatin1(name)));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8u) << name;
}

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
        Shoot(dlg.widget(), "pendor_main.png");
        // The hopper's test page with a status shown, and the laminator's setup page.
        auto* first = static_cast<CTwoPageContainer*>(dlg.Tabs()->GetItemData(0));
        hopper.SetStatus({0x28, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0, 0});
        hopper.SetCardIn(true);
        first->ShowTab(1);
        auto* test = static_cast<CHopperTestPage*>(first->TestPage());
        test->OnGetStatus();
        test->OnEcho();
        Shoot(dlg.widget(), "pendor_hopper_test.png");
        dlg.SelectTab(1);
        Shoot(dlg.widget(), "pendor_laminator_setup.png");
        auto* second = static_cast<CTwoPageContainer*>(dlg.Tabs()->GetItemData(1));
        lam.SetStatus({0xA1, 0x20, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0, 0});
        second->ShowTab(1);
        static_cast<CDlgLaminator_Test*>(second->TestPage())->OnBnClickedGetStatus();
        Shoot(dlg.widget(), "pendor_laminator_test.png");
    }
    brelo::SetSleepScale(1.0);
}

TEST(PendorScreenshot, FlipperTest) {
    brelo::testing::ScopedBreloRoot root;
    brelo::SetSleepScale(0.2);
    brelo::sim::SimModule flipper(6, 0);
    ASSERT_TRUE(flipper.Start(7));
    flipper.SetStatus({0x45, 0x20, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0, 0});
    {
        CPendorDlg dlg;
        ASSERT_TRUE(dlg.Create());
        auto* c = static_cast<CTwoPageContainer*>(dlg.Tabs()->GetItemData(0));
        c->ShowTab(1);
        auto* test = static_cast<CDlgFlipper_Test*>(c->TestPage());
        test->OnBnClickedGetStatus();
        test->OnBnClickedEcho();
        Shoot(dlg.widget(), "pendor_flipper_test.png");
    }
    brelo::SetSleepScale(1.0);
}

TEST(PendorScreenshot, MultiHopperDiagnosis) {
    brelo::testing::ScopedBreloRoot root;
    brelo::SetSleepScale(0.2);
    brelo::sim::SimModule multi(2, 0);
    ASSERT_TRUE(multi.Start(5));
    // Three hoppers, the shifter at B with a card, hopper 2 near empty.
    multi.SetStatus({0x08, 0x20, 0x00, 0x74, 0x00, 0x00, 0x08, 0x00, 0, 0});
    multi.SetHopperStatus(1, {0x30, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0});
    multi.SetHopperStatus(2, {0x02, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0});
    multi.SetHopperStatus(3, {0x84, 0x01, 0x00, 0x02, 0, 0, 0, 0, 0, 0});
    {
        CPendorDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ASSERT_EQ(dlg.Tabs()->GetItemCount(), 1);
        auto* c = static_cast<CMultiDispenser*>(dlg.Tabs()->GetItemData(0));
        c->ShowTab(2);
        static_cast<CDlgMulti_Dispenser_Diag*>(c->Page(2))->Refresh();
        Shoot(dlg.widget(), "pendor_multi_diag.png");
        c->ShowTab(1);
        auto* test = static_cast<CDlgMulti_Dispenser_Test*>(c->Page(1));
        test->OnGetStatus();
        test->OnBnClickedHopperStatus(1);
        test->OnBnClickedHopperStatus(3);
        Shoot(dlg.widget(), "pendor_multi_test.png");
    }
    brelo::SetSleepScale(1.0);
}

}  // namespace
}  // namespace pendor
