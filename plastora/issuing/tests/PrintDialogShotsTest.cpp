// Each set-up and selection dialog is drawn: its grab is not one flat
// colour. With BRELO_SCREENSHOT_DIR set, the grabs are kept there as PNG
// files for a look under a real X server.
#include <gtest/gtest.h>

#include <QImage>

#include "database/CBreloDB.h"
#include "issuing/EncodingSetupDlg.h"
#include "issuing/LaserConfDlg.h"
#include "issuing/PrintContDlg.h"
#include "issuing/SelPrinterDlg.h"
#include "issuing/tests/IssuingSupport.h"
#include "platform/Paths.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "shell/SpreadList.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using issuing::CSelPrinterDlg;

bool Drawn(brelo::Dialog& d, const char* name) { return issuingtest::Drawn(d.widget(), name); }

// Each dialog lives in a block of its own, so it is destroyed before the next one is built and
// before the printer libraries are unloaded at the end.
TEST(PrintDialogShots, EveryDialogIsDrawn) {
    brelo::testing::TempDir dir;
    // The program folder is a process-wide setting; the old value is kept so that the last step
    // can put it back for later tests.
    const std::string oldFolder = brelo::ProgramFolder();
    brelo::SetProgramFolderForTests(dir.path() + "/");
    dir.Write("printers.ini",
              "[Printers]\nCount=2\n"
              "[Printer1]\nLibrary=P\nName=BRELO-P\nDeviceName=BRELO-P [Port: USB001]\nModules=0x10,0x40\n"
              "[Printer2]\nLibrary=P\nName=Graver 5 Laser\nDeviceName=Graver 5 [Port: USB002]\n"
              "Modules=0x10,0x40,0x62\nLaserPosition=150,5,-5,10\n");
    ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(dir.File("printers.ini")));
    ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
    ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));

    // Write returns the path of the file it made, and that path goes straight into the global.
    g_BreloDB.m_ic_ini_path = QString::fromStdString(dir.Write("Plugin/Chip.ini", "[Option]\nPowerSkip=true\n"));
    // This length must match the number of names filled in below.
    g_BreloDB.m_binding_len = 3;
    const char* names[] = {"NAME", "EMPLOYEE_NO", "CARD_UID"};
    for (int i = 0; i < 3; ++i) {
        // Starting from a default entry clears whatever an earlier test left in the members that
        // are not set here.
        g_BreloDB.m_bindings[static_cast<std::size_t>(i)] = BindingEntry{};
        g_BreloDB.m_bindings[static_cast<std::size_t>(i)].kind = 10;
        g_BreloDB.m_bindings[static_cast<std::size_t>(i)].field_name = QString::fromLatin1(names[i]);
    }
    // One entry, with the field name first and its type second; NAME is also the first binding
    // above.
    g_BreloDB.m_ic_fields = QStringLiteral("NAME|String|100");
    {
        CContactCardDlg d;
        ASSERT_TRUE(d.Create());
        EXPECT_TRUE(Drawn(d, "encoding_setup"));
    }
    {
        CLaserConfDlg d;
        ASSERT_TRUE(d.Create());
        EXPECT_TRUE(Drawn(d, "laser_setup"));
        d.CancelLaser();
    }
    {
        // The dialog is handed a pointer to this grid. Declared first, the grid is destroyed last
        // and outlives the dialog.
        SpreadList grid;
        grid.SetMaxCols(3);
        grid.SetMaxRows(4);
        grid.SetRow(2);
        CSelPrinterDlg d;
        // The check takes the grid before the window exists, and the test goes on to Create only
        // if it returns 0.
        ASSERT_EQ(d.InitCheck(&grid), 0);
        ASSERT_TRUE(d.Create());
        EXPECT_TRUE(Drawn(d, "select_printer"));
    }
    {
        CPrintContDlg d;
        d.m_szPrinter = QStringLiteral("BRELO-P [Port: USB001]");
        // One page lies flat and the other stands upright, so both ways of placing a preview are
        // drawn; the two colours tell them apart. The remaining pages stay empty.
        QImage front(1012, 638, QImage::Format_RGB32), back(638, 1012, QImage::Format_RGB32);
        front.fill(QColor(40, 90, 170));
        back.fill(QColor(200, 60, 40));
        d.m_pages[0] = front;
        d.m_pages[1] = back;
        d.m_bPagesSet = true;
        ASSERT_TRUE(d.Create());
        EXPECT_TRUE(Drawn(d, "print_and_continue"));
    }
    g_BreloCommander.Unload();
    g_BreloComm2Commander.Unload();
    brelo::SetProgramFolderForTests(oldFolder);
}

}  // namespace
