// "Print & Continue": where the page pictures go, and the laser printer
// chosen from both libraries' device lists.
#include <gtest/gtest.h>

#include "issuing/ErrorBox.h"
#include "issuing/PrintContDlg.h"
#include "issuing/PrintProcess.h"
#include "issuing/SelPrinterDlg.h"
#include "issuing/tests/IssuingSupport.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using brelo::testing::ScriptedDialogs;
using brelo::vprinter::VirtualPrinter;

// The width of an upright picture is scaled from the full height of the area, not from the 108
// rows it is drawn in: 638 * 110 / 1012 gives 69, and the left edge is (200 - 69) / 2 = 65. A
// square gives 100 * 110 / 100 = 110 and starts at 45. A picture with no width or no height yields
// an empty rectangle.
TEST(PrintContPreview, TargetRectangles) {
    struct Case {
        QSize picture;
        QRect expected;
    };
    const Case cases[] = {
        {{1012, 638}, {0, 0, 200, 110}},  // landscape: the whole area
        {{638, 1012}, {65, 1, 69, 108}},  // portrait: full height, centred, a pixel free above and below
        {{100, 100}, {45, 1, 110, 108}},  // square counts as portrait
        {{0, 50}, {}},
        {{50, 0}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PagePreviewTarget(200, 110, c.picture), c.expected) << c.picture.width();
}

// At this height a 64 x 100 page comes out roughly 70 pixels wide, so column 100 falls inside the
// picture while columns 5 and 195 fall well outside it.
TEST(PrintContPreview, PortraitPictureIsCentredOnTheFace) {
    QImage page(64, 100, QImage::Format_RGB32);
    page.fill(Qt::red);
    const QImage out = DrawPagePreviewImage(QSize(204, 114), page);
    EXPECT_EQ(out.pixel(100, 55), qRgb(255, 0, 0));        // the picture in the middle
    EXPECT_EQ(out.pixel(5, 55), qRgb(0xF0, 0xF0, 0xF0));  // face left and right of it
    EXPECT_EQ(out.pixel(195, 55), qRgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(out.pixel(100, 0), qRgb(0xF0, 0xF0, 0xF0));  // one pixel free at the top
}

// The order matters: LSR1 has to come before LSR2 within library P, so that the choice test can
// tell the first match from a later one. Printer3 belongs to the other library.
const char* kPrinters =
    "[Printers]\nCount=4\n"
    "[Printer1]\nLibrary=P\nName=BRELO-P\nDeviceName=BRELO-P USB001\nModules=0x10,0x40\n"
    "[Printer2]\nLibrary=P\nName=Graver 5 Laser\nDeviceName=LSR1\nModules=0x10,0x40,0x62\n"
    "[Printer3]\nLibrary=2\nName=Old Laser\nDeviceName=LSR0\n"
    "[Printer4]\nLibrary=P\nName=Second Laser\nDeviceName=LSR2\nModules=0x10,0x40,0x62\n";

// The two printer libraries and the virtual printer are process-wide, so each test loads the
// libraries afresh and sets its own printer list before it opens a dialog.
class PrintCont : public ::testing::Test {
protected:
    void SetUp() override {
        issuingtest::KeyTexts({"M0035", "M0036"});
        // A failed load here skips the test body, but TearDown still runs and unloads both.
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
    }
    void TearDown() override {
        g_BreloCommander.Unload();
        g_BreloComm2Commander.Unload();
    }
    // A second call overwrites the same file and replaces the printer list of the first, which
    // lets one test step through several set-ups. A failed ASSERT leaves this helper only, not the
    // calling test.
    void Configure(const std::string& ini) {
        dir.Write("printers.ini", ini);
        ASSERT_TRUE(VirtualPrinter::Instance().Configure(dir.File("printers.ini")));
    }
    brelo::testing::TempDir dir;
};

TEST_F(PrintCont, LaserPrinterChoice) {
    Configure(kPrinters);
    CPrintContDlg d;
    // A long old name shows that the shorter one replaces it completely, with no tail left behind.
    d.m_szPrinter = QStringLiteral("A much longer printer name than any laser");
    d.SelectLaserPrinter();  // BreloCommP's first laser, whole
    EXPECT_EQ(d.m_szPrinter, QStringLiteral("LSR1"));

    // The same dialog is used again, so LSR1 from the first choice is the name that must survive.
    Configure("[Printers]\nCount=1\n[Printer1]\nLibrary=P\nName=BRELO-P\nDeviceName=P1\nModules=0x10\n");
    d.SelectLaserPrinter();  // no laser: the name stays, no message
    EXPECT_EQ(d.m_szPrinter, QStringLiteral("LSR1"));

    Configure("[Printers]\nCount=0\n");
    ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK, u"M0035");
    d.SelectLaserPrinter();
    // The printer list is still empty, but now the query itself fails, and that must give a
    // message different from the one for an empty list.
    VirtualPrinter::Instance().InjectResult("BreloP_GetDeviceList", 0x80000001);
    boxes.AnswerMessageBox(brelo::IDOK, u"M0036");
    d.SelectLaserPrinter();
    EXPECT_EQ(boxes.UnexpectedCount(), 0);
}

TEST_F(PrintCont, ShowsPrinterAndPresentPagesOnly) {
    Configure(kPrinters);
    // The dialog's own printer name is not set in this test, so the text shown in control 1624 has
    // to come from this global.
    g_szSelPrinter = u"BRELO-P USB001";
    CPrintContDlg d;
    QImage front(100, 60, QImage::Format_RGB32);
    front.fill(Qt::blue);
    d.m_pages[0] = front;
    d.m_bPagesSet = true;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.GetDlgItemText(1624), QStringLiteral("BRELO-P USB001"));
    EXPECT_FALSE(d.PagePicture(0).isNull());
    // Pages that were not supplied stay null pictures; they are not replaced by blank ones.
    for (int page : {1, 2, 3}) EXPECT_TRUE(d.PagePicture(page).isNull()) << page;
    EXPECT_EQ(g_hPrintContDlg, d.GetSafeHwnd());
}

TEST_F(PrintCont, HostedPrintWithoutModelStartsNothing) {
    Configure(kPrinters);
    CPrintContDlg d;
    d.m_bHosted = 1;
    d.m_bPagesSet = true;
    d.m_szPrinter = QStringLiteral("no such printer");
    ASSERT_TRUE(d.Create());
    int errorBoxes = 0;
    // The script must end every box it is given, or the modal box would wait for a user. The exact
    // number of boxes is left open; at least one is required.
    SetPrinterErrorBoxScript([&](CMsgBoxDlg& box) { ++errorBoxes, box.EndDialog(brelo::IDOK); });
    d.OnBnClickedPrint();
    // The script refers to a local counter, so it has to be removed before this test returns.
    SetPrinterErrorBoxScript(nullptr);
    EXPECT_GT(errorBoxes, 0);
    ASSERT_NE(d.HostedEngine(), nullptr);
    EXPECT_FALSE(d.HostedEngine()->HasThread());
    EXPECT_TRUE(d.widget()->isVisible());
}

}  // namespace
