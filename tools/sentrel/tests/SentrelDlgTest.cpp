// The watcher program: single instance, display mode storage, the tray
// menu and the hook library's clicks, uninstall, the driver's error texts.
#include <algorithm>
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QMenu>
#include <QPushButton>
#include <QProcess>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "SentrelDlg.h"
#include "SentrelFixture.h"
#include "framework/Messages.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "testing/ScriptedDialogs.h"
#include "watch/watch.h"

namespace sentrel {
namespace {

using namespace sentrel::test;

constexpr char kN[] = "Vantro BRELO-N Card Printer";

std::atomic<int> g_x{0}, g_y{0};
void CursorAt(int x, int y) {
    g_x = x;
    g_y = y;
}

// A root with one printer, a cursor the test moves and the user's
// autostart folder inside the root.
class Watcher : public ::testing::Test {
protected:
    void SetUp() override {
        sp_ = std::make_unique<Spooler>(std::vector<QueueSpec>{{"BRELO-N 0", kN}});
        Publish("BRELO-N 0", "N", "1.0", Kind3Block(0, 0, 500, 300));
        oldXdg_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (sp_->root() + "/config").c_str(), 1);
        CTrayDialog::SetCursorSource([] { return QPoint(g_x, g_y); });
        CursorAt(0, 0);
    }
    void TearDown() override {
        CTrayDialog::SetCursorSource(nullptr);
        if (oldXdg_.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
        sp_.reset();
    }
    std::unique_ptr<Spooler> sp_;
    std::string oldXdg_;
};

std::uint32_t Stored(const char16_t* name) {
    std::uint32_t v = 77;
    return brelo::reg::GetDword(kDisplayModeKey, name, v) ? v : 77;
}

TEST_F(Watcher, SecondStartEndsAtOnce) {
    ASSERT_TRUE(AcquireSingleInstance());
    QProcess second;
    second.setProgram(QString::fromStdString(brelo::testing::BinDir() + "/Sentrel"));
    second.start();
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    ReleaseSingleInstanceForTests();

    // Without the lock held the program stays.
    QProcess first;
    first.setProgram(second.program());
    first.start();
    ASSERT_TRUE(first.waitForStarted(5000));
    EXPECT_FALSE(first.waitForFinished(1500));
    first.kill();
    first.waitForFinished(5000);
}

TEST_F(Watcher, FirstRunStoresOffOnceAndCommandsSurviveARestart) {
    {
        CSentrelDlg dlg;
        ASSERT_TRUE(dlg.Create());
        EXPECT_TRUE(dlg.Mode().off);  // the first read switched a first run to Off
        dlg.OnTimer(kStatusTimer);
        EXPECT_EQ(Stored(u"B_OFF"), 1u);
        EXPECT_TRUE(dlg.MenuItem(ID_DISPLAY_OFF)->isChecked());
        // Stored once: a tick does not write it again.
        brelo::reg::DeleteKey(kDisplayModeKey);
        dlg.OnTimer(kStatusTimer);
        EXPECT_EQ(Stored(u"B_OFF"), 77u);
        dlg.SendMessage(brelo::WM_COMMAND, ID_DISPLAY_POPUP);
        EXPECT_EQ(Stored(u"B_OFF"), 0u);
        EXPECT_EQ(Stored(u"B_POPUP"), 1u);
        EXPECT_EQ(Stored(u"B_ALWAYS"), 0u);
        EXPECT_TRUE(dlg.MenuItem(ID_DISPLAY_POPUP)->isChecked());
        EXPECT_FALSE(dlg.MenuItem(ID_DISPLAY_OFF)->isChecked());
    }
    {
        CSentrelDlg dlg;
        ASSERT_TRUE(dlg.Create());
        EXPECT_TRUE(dlg.Mode().popup);
        EXPECT_FALSE(dlg.Mode().firstRun);
        EXPECT_TRUE(dlg.MenuItem(ID_DISPLAY_POPUP)->isChecked());
        dlg.SendMessage(brelo::WM_COMMAND, ID_DISPLAY_ALWAYS);
        EXPECT_TRUE(dlg.Balloon().Pinned());
        // "Ribbon Warn Count" does nothing: no box, nothing stored.
        brelo::testing::ScriptedDialogs boxes;
        dlg.SendMessage(brelo::WM_COMMAND, ID_RIBBON_WARN_COUNT);
        EXPECT_TRUE(boxes.MessageBoxes().empty());
        EXPECT_TRUE(dlg.Mode().always);
        EXPECT_EQ(Stored(u"B_ALWAYS"), 1u);
    }
    CSentrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.Mode().always);
}

TEST_F(Watcher, UninstallRemovesTheAutostartEntryOnlyOnOk) {
    ASSERT_TRUE(WriteAutostartEntry("/opt/brelo/Sentrel"));
    struct stat st{};
    ASSERT_EQ(::stat(AutostartEntryPath().c_str(), &st), 0);
    CSentrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    brelo::testing::ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDCANCEL, u"Do you want to uninstall Sentrel?");
    dlg.SendMessage(brelo::WM_COMMAND, ID_UNINSTALL);
    brelo::PumpMessages();
    EXPECT_EQ(::stat(AutostartEntryPath().c_str(), &st), 0);
    EXPECT_FALSE(dlg.Closed());
    boxes.AnswerMessageBox(brelo::IDOK, u"Do you want to uninstall Sentrel?");
    dlg.SendMessage(brelo::WM_COMMAND, ID_UNINSTALL);
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return dlg.Closed(); }, 2000));
    EXPECT_NE(::stat(AutostartEntryPath().c_str(), &st), 0);
    EXPECT_EQ(boxes.MessageBoxes().at(0).caption, u"Confirm");
}

TEST_F(Watcher, InjectedClickClosesTheOpenMenu) {
    CSentrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    watchClearLog();
    CursorAt(400, 400);
    dlg.OnTrayNotify(kTrayIconId, brelo::WM_RBUTTONDOWN);
    QMenu* menu = dlg.TrayMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(dlg.MenuAnchor(), QPoint(400, 400));
    // A click inside the menu leaves it open.
    CursorAt(405, 395);
    watchInjectClick();
    brelo::PumpMessagesUntil([] { return false; }, 50);
    EXPECT_TRUE(menu->isVisible());
    CursorAt(20, 20);
    watchInjectClick();
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return !menu->isVisible(); }, 2000));
    char log[256];
    watchCallLog(log, sizeof log);
    EXPECT_EQ(std::string(log), "click\nclick\n");
}

// Without a notification area the menu is in a window of Sentrel's own,
// which says why; a notification area that appears later gets the icon.
TEST_F(Watcher, WithoutANotificationAreaTheMenuHasAWindowUntilOneAppears) {
    std::atomic<bool> tray{false};
    CTrayDialog::SetTrayAvailableSource([&] { return tray.load(); });
    {
        CSentrelDlg dlg;
        ASSERT_TRUE(dlg.Create());
        EXPECT_FALSE(dlg.IsTrayIconShown());
        QWidget* window = dlg.MenuWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        auto* why = window->findChild<QLabel*>(QStringLiteral("why"));
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(why->text(), CTrayDialog::NoTrayText());
        EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
        // The button opens the tray menu, whose commands work as from the icon.
        auto* open = window->findChild<QPushButton*>(QStringLiteral("menu"));
        ASSERT_NE(open, nullptr);
        open->click();
        ASSERT_TRUE(dlg.TrayMenu()->isVisible());
        EXPECT_EQ(dlg.MenuAnchor(), open->mapToGlobal(QPoint(0, 0)));
        dlg.MenuItem(ID_DISPLAY_ALWAYS)->trigger();
        EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return dlg.Mode().always; }, 2000));
        dlg.TrayMenu()->hide();

        // Still no notification area: the window stays, nothing is repeated.
        dlg.RetryTrayIcon();
        EXPECT_EQ(dlg.MenuWindow(), window);
        EXPECT_TRUE(window->isVisible());
        // The notification area comes, goes away (its panel ended) and
        // comes again: the icon and the same window take turns.
        for (bool available : {true, false, true}) {
            SCOPED_TRACE(available);
            tray = available;
            dlg.RetryTrayIcon();
            EXPECT_EQ(dlg.IsTrayIconShown(), available);
            EXPECT_EQ(dlg.MenuWindow(), window);
            EXPECT_EQ(window->isVisible(), !available);
        }
    }
    CTrayDialog::SetTrayAvailableSource(nullptr);
}

// A window manager may give the window a close box all the same: closing
// the window ends Sentrel as "Close Sentrel" does, rather than leaving it
// running with nothing on the screen to reach it by.
TEST_F(Watcher, ClosingTheMenuWindowEndsSentrel) {
    CTrayDialog::SetTrayAvailableSource([] { return false; });
    {
        CSentrelDlg dlg;
        ASSERT_TRUE(dlg.Create());
        QWidget* window = dlg.MenuWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        EXPECT_FALSE(dlg.Closed());
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return dlg.Closed(); }, 2000));
        EXPECT_FALSE(dlg.IsTrayIconShown());
    }
    CTrayDialog::SetTrayAvailableSource(nullptr);
}

// The balloon keeps clear of the notification area the icon is in, found
// at start and followed on every status tick (a panel that comes late).
TEST_F(Watcher, TheBalloonKeepsClearOfTheNotificationArea) {
    QRect panel;
    CTrayDialog::SetTrayAvailableSource([] { return true; });
    CTrayDialog::SetNotificationAreaSource([&] { return panel; });
    {
        panel = QRect(0, 998, 1280, 26);
        CSentrelDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ASSERT_TRUE(dlg.IsTrayIconShown());
        EXPECT_EQ(dlg.Balloon().KeepClear(), panel);
        panel = QRect(1240, 0, 40, 1024);
        dlg.OnTimer(kStatusTimer);
        EXPECT_EQ(dlg.Balloon().KeepClear(), panel);
        // Without the icon in it there is nothing to keep clear of.
        dlg.RemoveTrayIcon();
        dlg.OnTimer(kStatusTimer);
        EXPECT_EQ(dlg.Balloon().KeepClear(), QRect());
    }
    CTrayDialog::SetNotificationAreaSource(nullptr);
    CTrayDialog::SetTrayAvailableSource(nullptr);
}

// The balloon slides up at the screen's lower right corner, at its widest
// in picture mode: the window that stands in for the notification area
// stays left of it, so the balloon never covers its Menu button.
TEST_F(Watcher, TheBalloonLeavesTheMenuWindowFree) {
    CTrayDialog::SetTrayAvailableSource([] { return false; });
    {
        CSentrelDlg dlg;
        ASSERT_TRUE(dlg.Create());
        QWidget* window = dlg.MenuWindow();
        ASSERT_NE(window, nullptr);
        const QRect work = window->screen()->availableGeometry();
        const QRect widestBalloon(work.right() + 1 - std::max(kPanelWidth, kPictureWidth), work.top(),
                                  std::max(kPanelWidth, kPictureWidth), work.height());
        EXPECT_FALSE(window->geometry().intersects(widestBalloon))
            << window->geometry().x() << "," << window->geometry().y() << " " << window->width() << "x"
            << window->height();
        EXPECT_TRUE(work.contains(window->geometry()));
    }
    CTrayDialog::SetTrayAvailableSource(nullptr);
}

TEST_F(Watcher, HoverPinsTheBalloonAndLeavingUnpinsIt) {
    CSentrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CursorAt(50, 50);
    dlg.OnTrayNotify(kTrayIconId, brelo::WM_MOUSEMOVE);
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return dlg.Balloon().Pinned(); }, 2000));
    EXPECT_TRUE(dlg.Hovering());
    CursorAt(60, 60);
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return !dlg.Balloon().Pinned(); }, 2000));
    EXPECT_FALSE(dlg.Hovering());
    // Other icon ids are not ours.
    dlg.OnTrayNotify(2, brelo::WM_MOUSEHOVER);
    EXPECT_FALSE(dlg.Balloon().Pinned());
}

TEST_F(Watcher, DriverErrorTextIsShownOnce) {
    brelo::reg::SetString(brelo::printsys::PrinterDriverDataKey(u"BRELO-N 0"), u"ErrorMessage",
                          u"Encoding failed on card 12");
    CSentrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    brelo::testing::ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK, u"Encoding failed on card 12");
    dlg.OnTimer(kStatusTimer);
    dlg.OnTimer(kStatusTimer);
    dlg.OnTimer(kStatusTimer);
    ASSERT_EQ(boxes.MessageBoxes().size(), 1u);
    EXPECT_EQ(boxes.MessageBoxes()[0].caption, u"WinDrv Encoding Error");
    EXPECT_TRUE(dlg.Balloon().PendingText().empty());
}

// A stand-in URL handler on PATH that writes its arguments, one a line.
std::string InstallUrlHandler(const std::string& root) {
    const std::string bin = root + "/handler";
    brelo::MakeFolders(bin);
    const std::string out = root + "/handler.out";
    const std::string script = "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                               out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n";
    brelo::WriteFileAtomic(bin + "/xdg-open", script, 0755);
    setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
    return out;
}

void WriteLinkSettings(const std::string& root, const std::string& link) {
    brelo::MakeFolders(root + "/DrvOption");
    QImage pic(34, 10, QImage::Format_RGB32);
    pic.fill(Qt::green);
    ASSERT_TRUE(pic.save(QString::fromStdString(root + "/DrvOption/low.bmp")));
    ASSERT_TRUE(brelo::WriteFileAtomic(DriverSetupIniPath(), "[Sentrel_Option]\nRibbon_Low_Bmp_Path=" + root +
                                                                 "/DrvOption/low.bmp\nRibbon_Low_Bmp_Link=" + link +
                                                                 "\nRibbon_Low_Alarm_Percent=20\n"
                                                                 "Ribbon_Low_Alarm_Period=0\nRibbon_Low_Alarm_Count=1\n"));
}

TEST_F(Watcher, ClicksOnThePictureOpenTheLinkOrCloseIt) {
    const std::string oldPath = std::getenv("PATH");
    const std::string out = InstallUrlHandler(sp_->root());
    const std::string link = "https://example.com/ribbon page?a=\"x\";b='y' & echo";
    WriteLinkSettings(sp_->root(), link);
    Publish("BRELO-N 0", "N", "1.0", Kind3Block(0, 0, 500, 40));  // 8 %: the alarm
    brelo::reg::SetDword(kDisplayModeKey, u"B_OFF", 0);
    brelo::reg::SetDword(kDisplayModeKey, u"B_POPUP", 0);
    brelo::reg::SetDword(kDisplayModeKey, u"B_ALWAYS", 1);
    CSentrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Balloon().Table().count, 1u);
    CTBalloon& b = dlg.Balloon();
    ASSERT_TRUE(b.PictureShown());
    b.OnTimer(kBalloonTimer);
    b.OnTimer(kBalloonTimer);
    const QRect win = b.WindowRect();
    ASSERT_EQ(win.size(), QSize(340, 100));

    CursorAt(win.left() + 50, win.top() + 50);
    watchInjectClick();
    std::string got;
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return brelo::ReadFile(out, got); }, 5000));
    EXPECT_EQ(got, "1\n" + link + "\n");

    // The closing corner: back to the panels.
    CursorAt(win.right() - 10, win.top() + 10);
    watchInjectClick();
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return !b.Alarm().pictureMode; }, 2000));
    EXPECT_EQ(b.Alarm().closedCount, 1);
    b.OnTimer(kBalloonTimer);
    EXPECT_EQ(b.WindowRect().size(), QSize(246, 90));
    setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(Watcher, ALinkThatIsNoWebAddressIsNotOpened) {
    const std::string oldPath = std::getenv("PATH");
    const std::string out = InstallUrlHandler(sp_->root());
    WriteLinkSettings(sp_->root(), "calc; touch /tmp/x");
    Publish("BRELO-N 0", "N", "1.0", Kind3Block(0, 0, 500, 40));
    CSentrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(dlg.Balloon().PictureShown());
    brelo::testing::ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK, u"calc; touch /tmp/x ||  error = ");
    dlg.OpenRibbonLowLink();
    std::string got;
    brelo::PumpMessagesUntil([] { return false; }, 200);
    EXPECT_FALSE(brelo::ReadFile(out, got));
    setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
}  // namespace sentrel
