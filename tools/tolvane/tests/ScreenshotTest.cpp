// The main window connected to a printer with every panel kind, on a real
// (virtual) X server: the screen's pixels are kept as a PNG in the build
// folder, and every panel's area must show lit and dark lamps.
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdlib>

#include "Panels.h"
#include "TolvaneDlg.h"
#include "TolvaneFixture.h"
#include "testing/WindowShot.h"

using namespace tolvane;
using namespace tolvanetest;

namespace {

class Screenshot : public TolvaneTest {};

// The X server's pixels may differ from the drawn colour by a few steps.
bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 5 && std::abs(a.green() - b.green()) <= 5 && std::abs(a.blue() - b.blue()) <= 5;
}

TEST_F(Screenshot, MainWindowWithSixPanelKinds) {
    // Status words that light some lamps of every panel and leave others dark.
    Configure(PrintersIni("0x10,0x20,0x40,0x50,0x60,0x70",
                          "ModuleStatus=0x10:0x6A010000,0x20:0x0000040005100070,0x50:0x42010000,"
                          "0x60:0x40230400,0x70:0x88010000\nMonitoring=0xE9,0x100,0x00C80064\nRibbon=1\n"));
    CTolvaneDlg d;
    d.Create();
    ASSERT_TRUE(d.Connected());
    ASSERT_EQ(d.Panels().size(), 6u);
    d.widget()->move(0, 0);
    Spin(1200);  // two monitoring cycles, and the window mapped and painted

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    brelo::testing::ExpectCleanWindow(d.widget(), QStringLiteral("tolvane_main.png"));
    const QImage shot = screen->grabWindow(d.widget()->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    const char* out = std::getenv("TOLVANE_SCREENSHOT");
    if (out != nullptr) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(out)));
    }

    const qreal ratio = shot.width() / static_cast<qreal>(d.widget()->width());
    for (const auto& p : d.Panels()) {
        SCOPED_TRACE(static_cast<int>(p->Kind()));
        const QRect area = p->widget()->geometry();
        int lit = 0, dark = 0;
        for (int y = area.top(); y <= area.bottom(); y += 1)
            for (int x = area.left(); x <= area.right(); x += 1) {
                const QColor c = shot.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
                if (Near(c, kLampOn)) ++lit;
                if (Near(c, kLampOff)) ++dark;
            }
        EXPECT_GT(lit, 20);
        EXPECT_GT(dark, 20);
        // A window made smaller for the screen shrinks its panels' drawing
        // with it: the status area keeps its share of the panel, and the
        // sections below it the room for their pictures.
        EXPECT_LT(p->StatusRect().height() * p->Scale(), area.height() * 0.42) << "scale " << p->Scale();
    }
    // The About box from the dialog's context menu.
    CAboutDlg about(d.widget());
    about.Create();
    Spin(300);
    brelo::testing::ExpectCleanWindow(about.widget(), QStringLiteral("tolvane_about.png"));
    const QImage box = screen->grabWindow(about.widget()->winId()).toImage();
    ASSERT_FALSE(box.isNull());
    if (const char* aboutOut = std::getenv("TOLVANE_ABOUT_SCREENSHOT")) {
        EXPECT_TRUE(box.save(QString::fromLocal8Bit(aboutOut)));
    }
    EXPECT_EQ(about.widget()->windowTitle(), QString::fromUtf8("Tolvane 정보"));
    about.EndDialog(brelo::IDOK);
    d.OnClose();
}

}  // namespace
