// Every window of Pendor a user opens on the main path, shown on a real X
// server (Xvfb; also with a 150 % scale factor and under a window manager)
// and taken from the screen. Each picture is kept in build/artifacts and
// must be drawn (not black, not blank), fit the screen and show every text
// whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <memory>

#include "DlgFirmDown.h"
#include "PendorDlg.h"
#include "framework/DialogServices.h"
#include "modules/SimModule.h"
#include "platform/Clock.h"
#include "testing/TempDir.h"
#include "testing/WindowShot.h"

namespace pendor {
namespace {

using brelo::testing::ExpectCleanModal;
using brelo::testing::ExpectCleanWindow;

class PendorScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        brelo::InstallQtDialogServices();
        brelo::SetSleepScale(0.2);
        // Pages laid out in dialog units fit their containers whole, also
        // at a smaller dialog font: the frame of a lowest group box counts.
        oldSlack_ = brelo::testing::SetControlSlack(0);
    }
    void TearDown() override {
        brelo::testing::SetControlSlack(oldSlack_);
        brelo::SetSleepScale(1.0);
    }
    int oldSlack_ = 10;

    static void Show(CPendorDlg& dlg) {
        dlg.widget()->move(10, 10);
        dlg.widget()->show();
    }

    brelo::testing::ScopedBreloRoot root;
};

QPushButton* ButtonNamed(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
}

TEST_F(PendorScreenshot, NoModulesAndTheDeviceMenu) {
    CPendorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    Show(dlg);
    ExpectCleanWindow(dlg.widget(), QStringLiteral("pendor_empty.png"));
    auto* bar = dlg.widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* device = bar->actions().value(0)->menu();
    ASSERT_NE(device, nullptr);
    device->popup(dlg.widget()->mapToGlobal(QPoint(4, bar->height())));
    ExpectCleanWindow(device, QStringLiteral("pendor_device_menu.png"));
    device->hide();
}

TEST_F(PendorScreenshot, HopperAndLaminatorPagesAndDialogs) {
    brelo::sim::SimModule hopper(1, 0), lam(5, 1);
    ASSERT_TRUE(hopper.Start(4));
    ASSERT_TRUE(lam.Start(6));
    hopper.SetVersion("IH V1.02");
    hopper.SetText(0, "AB12CD34EF56GH78");
    CPendorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ASSERT_EQ(dlg.Tabs()->GetItemCount(), 2);
    Show(dlg);
    ExpectCleanWindow(dlg.widget(), QStringLiteral("pendor_main.png"));
    auto* first = static_cast<CTwoPageContainer*>(dlg.Tabs()->GetItemData(0));

    // The firmware dialog as the setup page's button opens it, and the
    // message box of its Download without a file.
    ExpectCleanModal([&] { first->SetupPage()->OnFirmwareDownload(); }, QStringLiteral("pendor_firmware.png"));
    {
        CDlgFirmDown firmware(dlg.widget());
        ASSERT_TRUE(firmware.Create());
        firmware.widget()->move(60, 60);
        ExpectCleanWindow(firmware.widget(), QStringLiteral("pendor_firmware_shown.png"));
        QPushButton* download = ButtonNamed(firmware.widget(), QStringLiteral("Download"));
        ASSERT_NE(download, nullptr);
        ExpectCleanModal([&] { download->click(); }, QStringLiteral("pendor_message.png"));
        firmware.EndDialog(brelo::IDCANCEL);
    }

    // The hopper's test page with a status shown, and the laminator's pages.
    hopper.SetStatus({0x28, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0, 0});
    hopper.SetCardIn(true);
    first->ShowTab(1);
    auto* test = static_cast<CHopperTestPage*>(first->TestPage());
    test->OnGetStatus();
    test->OnEcho();
    ExpectCleanWindow(dlg.widget(), QStringLiteral("pendor_hopper_test.png"));
    dlg.SelectTab(1);
    ExpectCleanWindow(dlg.widget(), QStringLiteral("pendor_laminator_setup.png"));
    auto* second = static_cast<CTwoPageContainer*>(dlg.Tabs()->GetItemData(1));
    lam.SetStatus({0xA1, 0x20, 0x00, 0x21, 0x00, 0x00, 0x00, 0x00, 0, 0});
    second->ShowTab(1);
    static_cast<CDlgLaminator_Test*>(second->TestPage())->OnBnClickedGetStatus();
    ExpectCleanWindow(dlg.widget(), QStringLiteral("pendor_laminator_test.png"));
}

TEST_F(PendorScreenshot, FlipperPages) {
    brelo::sim::SimModule flipper(6, 0);
    ASSERT_TRUE(flipper.Start(7));
    flipper.SetStatus({0x45, 0x20, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0, 0});
    auto dlg = std::make_unique<CPendorDlg>();
    ASSERT_TRUE(dlg->Create());
    Show(*dlg);
    ExpectCleanWindow(dlg->widget(), QStringLiteral("pendor_flipper_setup.png"));
    auto* c = static_cast<CTwoPageContainer*>(dlg->Tabs()->GetItemData(0));
    c->ShowTab(1);
    auto* test = static_cast<CDlgFlipper_Test*>(c->TestPage());
    test->OnBnClickedGetStatus();
    test->OnBnClickedEcho();
    ExpectCleanWindow(dlg->widget(), QStringLiteral("pendor_flipper_test.png"));
    // With a card inside, closing the window asks whether to remove it.
    ExpectCleanModal([&] { dlg.reset(); }, QStringLiteral("pendor_flipper_card_inside.png"));
}

TEST_F(PendorScreenshot, MultiHopperPages) {
    brelo::sim::SimModule multi(2, 0);
    ASSERT_TRUE(multi.Start(5));
    // Three hoppers, the shifter at B with a card, hopper 2 near empty.
    multi.SetStatus({0x08, 0x20, 0x00, 0x74, 0x00, 0x00, 0x08, 0x00, 0, 0});
    multi.SetHopperStatus(1, {0x30, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0});
    multi.SetHopperStatus(2, {0x02, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0});
    multi.SetHopperStatus(3, {0x84, 0x01, 0x00, 0x02, 0, 0, 0, 0, 0, 0});
    CPendorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ASSERT_EQ(dlg.Tabs()->GetItemCount(), 1);
    Show(dlg);
    ExpectCleanWindow(dlg.widget(), QStringLiteral("pendor_multi_setup.png"));
    auto* c = static_cast<CMultiDispenser*>(dlg.Tabs()->GetItemData(0));
    c->ShowTab(2);
    static_cast<CDlgMulti_Dispenser_Diag*>(c->Page(2))->Refresh();
    ExpectCleanWindow(dlg.widget(), QStringLiteral("pendor_multi_diag.png"));
    c->ShowTab(1);
    auto* test = static_cast<CDlgMulti_Dispenser_Test*>(c->Page(1));
    test->OnGetStatus();
    test->OnBnClickedHopperStatus(1);
    test->OnBnClickedHopperStatus(3);
    ExpectCleanWindow(dlg.widget(), QStringLiteral("pendor_multi_test.png"));
}

}  // namespace
}  // namespace pendor
