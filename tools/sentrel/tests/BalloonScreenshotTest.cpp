// The balloon with two printers' panels on a virtual X display: the screen
// is grabbed, kept as an artifact and checked for the panel colours and the
// white text.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QScreen>
#include <cstdlib>

#include "SentrelDlg.h"
#include "SentrelIds.h"
#include "framework/DialogServices.h"
#include "SentrelFixture.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "testing/WindowShot.h"

namespace sentrel {
namespace {

using namespace sentrel::test;

int CountColour(const QImage& img, const QRect& area, const QColor& c) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) == c) ++n;
    return n;
}

// The balloon in its always-shown mode, slid up and painted.
void ShowAlways(CSentrelDlg& dlg) {
    brelo::reg::SetDword(kDisplayModeKey, u"B_OFF", 0);
    brelo::reg::SetDword(kDisplayModeKey, u"B_POPUP", 0);
    brelo::reg::SetDword(kDisplayModeKey, u"B_ALWAYS", 1);
    ASSERT_TRUE(dlg.Create());
    CTBalloon& b = dlg.Balloon();
    brelo::PumpMessagesUntil([&] { return b.SlideStateValue() == kShown && b.isVisible(); }, 5000);
    brelo::PumpMessagesUntil([] { return false; }, 500);
}

TEST(SentrelScreenshot, BalloonWithTwoPanels) {
    constexpr char kN[] = "Vantro BRELO-N Card Printer";
    Spooler sp({{"BRELO-N Front desk", kN}, {"BRELO-N Back office", kN}});
    Publish("BRELO-N Front desk", "N", "1.2.3", Kind3Block(0x200, 0, 500, 30));  // printing, ribbon low
    Publish("BRELO-N Back office", "N", "1.2.3", Kind3Block(0x20000, 0, 500, 400));  // cover open
    brelo::reg::SetDword(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantro", u"SentrelRibbonWarnCnt", 50);
    CSentrelDlg dlg;
    ShowAlways(dlg);
    CTBalloon& b = dlg.Balloon();
    ASSERT_EQ(b.WindowRect().size(), QSize(246, 180));

    const QImage shot = brelo::testing::ScreenFromOutside();
    const char* dir = std::getenv("BRELO_ARTIFACT_DIR");
    const std::string out = std::string(dir ? dir : ".") + "/sentrel-balloon.png";
    brelo::MakeFolders(std::string(dir ? dir : "."));
    EXPECT_TRUE(shot.save(QString::fromStdString(out)));

    const QRect win = b.WindowRect();
    const QRect title0(win.left(), win.top(), win.width(), 20);
    const QRect title1(win.left(), win.top() + 90, win.width(), 20);
    EXPECT_GT(CountColour(shot, title0, QColor(255, 126, 0)), 2000);  // below the warning count
    EXPECT_GT(CountColour(shot, title1, QColor(0, 0, 255)), 2000);
    EXPECT_GT(CountColour(shot, title0, Qt::white), 30);  // the printer's name
    EXPECT_GT(CountColour(shot, QRect(win.left(), win.top() + 26, win.width(), 38), Qt::white), 60);
    EXPECT_GT(CountColour(shot, QRect(win.left(), win.top() + 160, win.width(), 20), Qt::white), 30);
    EXPECT_EQ(shot.pixelColor(win.left() + 5, win.top() + 50), QColor(32, 32, 255));
}

// Three printers with a detail line each, at the scale the display runs:
// on the screen every panel's detail line keeps clear of the next panel's
// title bar, and the balloon stays on the work area.
TEST(SentrelScreenshot, BalloonPanelsKeepTheirLinesApart) {
    constexpr char kN[] = "Vantro BRELO-N Card Printer";
    Spooler sp({{"BRELO-N Front desk", kN}, {"BRELO-N Back office", kN}, {"BRELO-N Gate", kN}});
    for (const char* q : {"BRELO-N Front desk", "BRELO-N Back office", "BRELO-N Gate"})
        Publish(q, "N", "1.2.3", Kind3Block(0x20000, 0, 500, 400));  // cover open: "Please close top cover"
    CSentrelDlg dlg;
    ShowAlways(dlg);
    CTBalloon& b = dlg.Balloon();
    ASSERT_EQ(b.Table().count, 3u);
    EXPECT_TRUE(b.WorkArea().contains(b.WindowRect()));

    const QImage shot = brelo::testing::ScreenFromOutside();
    ASSERT_FALSE(shot.isNull());
    const char* dir = std::getenv("BRELO_ARTIFACT_DIR");
    brelo::MakeFolders(std::string(dir ? dir : "."));
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir ? dir : ".") + "/sentrel-balloon-three.png")));
    // The screen's pixels of a row of the balloon's own pixels.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QRect win = b.WindowRect();
    const int left = int(win.left() * ratio), right = int((win.right() + 1) * ratio) - 1;
    const auto whiteIn = [&](int row) {
        for (int x = left; x <= right; ++x)
            if (shot.pixelColor(x, row) == Qt::white) return true;
        return false;
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const int top = win.top() + kPanelHeight * i;
        // The detail line's lowest row of text, and the next title bar's top.
        int lowest = -1;
        for (int row = int((top + 70) * ratio); row < int((top + kPanelHeight) * ratio); ++row)
            if (whiteIn(row)) lowest = row;
        ASSERT_GE(lowest, 0) << "no detail line drawn";
        const int nextTitle = int((top + kPanelHeight) * ratio);
        EXPECT_EQ(shot.pixelColor(left + 2, nextTitle + 3), QColor(0, 0, 255));
        EXPECT_LT(lowest, nextTitle - 2) << "the detail line touches the next title";
    }
}

// A bare X display has no notification area: the menu window shows on the
// screen with its whole text, and its button opens the tray menu.
TEST(SentrelScreenshot, MenuWindowWithoutANotificationArea) {
    Spooler sp({{"BRELO-N Front desk", "Vantro BRELO-N Card Printer"}});
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    CSentrelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QWidget* window = dlg.MenuWindow();
    ASSERT_NE(window, nullptr);
    brelo::PumpMessagesUntil([] { return false; }, 500);
    ASSERT_TRUE(window->isVisible());
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry()));
    auto* why = window->findChild<QLabel*>(QStringLiteral("why"));
    ASSERT_NE(why, nullptr);
    // The wrapped text needs no more room than the label has.
    EXPECT_LE(why->fontMetrics().boundingRect(QRect(0, 0, why->width(), 2000), Qt::TextWordWrap, why->text()).height(),
              why->height());
    brelo::testing::ExpectCleanWindow(window, QStringLiteral("sentrel_menu_window.png"));
    window->findChild<QPushButton*>(QStringLiteral("menu"))->click();
    brelo::PumpMessagesUntil([] { return false; }, 300);
    ASSERT_TRUE(dlg.TrayMenu()->isVisible());
    brelo::testing::ExpectCleanWindow(dlg.TrayMenu(), QStringLiteral("sentrel_tray_menu.png"));
    const QImage shot = brelo::testing::ScreenFromOutside();
    const char* dir = std::getenv("BRELO_ARTIFACT_DIR");
    brelo::MakeFolders(std::string(dir ? dir : "."));
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir ? dir : ".") + "/sentrel-no-tray.png")));
    // Drawn, not black: the window's background colour shows on the screen.
    const qreal ratio = shot.devicePixelRatio();
    const QRect frame = window->frameGeometry().adjusted(2, 2, -2, -2);
    const QRect area(QPointF(frame.topLeft() * ratio).toPoint(), QSizeF(frame.size() * ratio).toSize());
    EXPECT_GT(CountColour(shot, area, window->palette().color(QPalette::Window)), area.width() * area.height() / 3);
    // The Display submenu, and the question Uninstall asks (answered Cancel).
    QMenu* display = nullptr;
    for (QAction* a : dlg.TrayMenu()->actions())
        if (a->menu()) display = a->menu();
    ASSERT_NE(display, nullptr);
    display->popup(dlg.TrayMenu()->geometry().topRight());
    brelo::testing::ExpectCleanWindow(display, QStringLiteral("sentrel_display_menu.png"));
    display->hide();
    dlg.TrayMenu()->hide();
    brelo::InstallQtDialogServices();
    brelo::testing::ExpectCleanModal([&] { dlg.SendMessage(brelo::WM_COMMAND, ID_UNINSTALL); },
                                     QStringLiteral("sentrel_uninstall.png"));
    EXPECT_TRUE(window->isVisible());  // the program goes on
}

}  // namespace
}  // namespace sentrel
