// The connected main window, drawn on a real display: the module strip and
// the device state area are painted. When TRAVIK_SCREENSHOT names a file,
// the picture is kept there.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdlib>

#include <QScreen>

#include "Macro.h"
#include "SubDlgBarcode.h"
#include "SubDlgPrint.h"
#include "TravikFixture.h"
#include "testing/WindowShot.h"

using namespace travik;
using namespace travik::test;

namespace {

// Pixels of the rectangle that are not the given background.
int Painted(const QImage& img, const QRect& r, const QColor& background) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) != background) ++n;
    return n;
}

int Dark(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++n;
        }
    return n;
}

// On a display, the window as the screen shows it: drawn, inside the
// screen, every text whole (kept in build/artifacts).
void ExpectClean(QWidget* w, const QString& name) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) brelo::testing::ExpectCleanWindow(w, name);
}

}  // namespace

TEST_F(TravikTest, ConnectedWindowDrawsStripAndState) {
    CTravikDlg& d = Connected(QStringLiteral("BRELO-P USB 0001"), true);  // expert tabs on
    d.widget()->show();
    Mag();  // the pages exist
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !d.StatusImage().isNull(); }, 5000));
    brelo::PumpMessagesUntil([] { return false; }, 300);
    ExpectClean(d.widget(), QStringLiteral("travik_connected.png"));
    // In the window's own coordinates, also with a scale factor.
    const QImage shot = d.widget()->grab().toImage().convertToFormat(QImage::Format_RGB888).scaled(
        d.widget()->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (const char* path = std::getenv("TRAVIK_SCREENSHOT")) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path)));
        std::printf("platform %s, screenshot %s\n", qPrintable(QGuiApplication::platformName()), path);
    }
    // Each module picture stands in the strip: its pixels are not all white.
    const StripLayout& s = d.Strip();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(s.rects[i].isEmpty());
        EXPECT_GT(Painted(shot, s.rects[i], Qt::white), s.rects[i].width() * 10);
    }
    // White around the row.
    const QRect strip = d.GetDlgItem(IDC_MODULE_STRIP)->geometry();
    EXPECT_EQ(shot.pixelColor(strip.left() + 2, strip.top() + 2), QColor(Qt::white));
    // The state area: its background and the dark text of the lines.
    const QRect area = d.StatusArea();
    EXPECT_EQ(shot.pixelColor(area.right() - 1, area.bottom() - 1), DeviceStateBackground());
    EXPECT_GT(Dark(shot, area), 300);

    // The magnetic page, with data written and read back.
    d.Tabs()->setCurrentIndex(1);
    Mag().OnRandomFill();
    brelo::PumpMessagesUntil([] { return false; }, 100);
    ExpectClean(d.widget(), QStringLiteral("travik_magnetic.png"));
    if (const char* path = std::getenv("TRAVIK_SCREENSHOT")) {
        const QString magnetic = QString::fromLocal8Bit(path).replace(".png", "-magnetic.png");
        EXPECT_TRUE(d.widget()->grab().save(magnetic));
    }

    // The print page with the demo design open and previewed.
    auto* print = dynamic_cast<CSubDlgPrint*>(d.FindPage(IDD_PAGE_PRINT));
    ASSERT_NE(print, nullptr);
    print->SetDlgItemText(IDC_PRINT_PATH, QString::fromStdString(brelo::testing::DemoDir() + "/Demo.cbd"));
    print->OnOpen();
    EXPECT_FALSE(print->PreviewCopy().empty());
    // Then the built-in test card in its place, whose preview shows its text.
    print->OnClear();
    print->OnMake();
    // The scanner page with the flipper's scanner configuration read.
    ASSERT_TRUE(vp().SetModuleStatus("BRELO-P USB 0001", 0x60, 1ull << 21));
    auto* scanner = dynamic_cast<CSubDlgBarcode*>(d.FindPage(IDD_PAGE_BARCODE));
    ASSERT_NE(scanner, nullptr);
    scanner->OnGetImageConfig();
    scanner->OnGetConfig();
    scanner->OnGetVersion();
    EXPECT_EQ(scanner->GetDlgItemText(IDC_BC_CFG_DPI), "300");

    // Every tab, the expert ones too; each later page kept as its own picture.
    QStringList titles;
    for (int i = 0; i < d.Tabs()->count(); ++i) titles << d.Tabs()->tabText(i);
    EXPECT_TRUE(titles.contains("Expert") && titles.contains("Macro")) << titles.join(',').toStdString();
    for (int i = 2; i < d.Tabs()->count(); ++i) {
        d.Tabs()->setCurrentIndex(i);
        brelo::PumpMessagesUntil([] { return false; }, 50);
        ExpectClean(d.widget(), "travik_" + titles[i].toLower() + ".png");
        if (const char* path = std::getenv("TRAVIK_SCREENSHOT")) {
            const QString page = QString::fromLocal8Bit(path).replace(".png", "-" + titles[i].toLower() + ".png");
            EXPECT_TRUE(d.widget()->grab().save(page));
        }
    }
}

// The macro recording window opens beside the main window, inside the
// screen, also when the main window stands at the screen's left edge; on a
// display the screen's pixels of both are kept.
TEST_F(TravikTest, MacroRecorderOpensBesideTheMainWindow) {
    CTravikDlg& d = Connected(QStringLiteral("BRELO-P USB 0001"), true);
    d.widget()->move(0, 0);
    d.widget()->show();
    brelo::PumpMessagesUntil([] { return false; }, 300);
    d.ShowMacroRecorder(true);
    brelo::PumpMessagesUntil([] { return false; }, 400);
    ASSERT_NE(d.MacroRecorder(), nullptr);
    auto* recorder = dynamic_cast<CDlgMacroQuickRecord*>(d.MacroRecorder());
    ASSERT_NE(recorder, nullptr);
    QWidget* w = recorder->widget();
    ASSERT_TRUE(w->isVisible());
    ExpectClean(w, QStringLiteral("travik_recorder.png"));
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y();
    // Where the screen has room for both side by side, they do not overlap.
    if (screen.width() >= w->frameGeometry().width() + d.widget()->frameGeometry().width()) {
        EXPECT_FALSE(w->frameGeometry().intersects(d.widget()->frameGeometry()))
            << QGuiApplication::platformName().toStdString();
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const char* path = std::getenv("TRAVIK_SCREENSHOT")) {
            const QImage shot = brelo::testing::ScreenFromOutside();
            EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path).replace(".png", "-recorder-screen.png")));
        }
    }
    d.ShowMacroRecorder(false);
}
