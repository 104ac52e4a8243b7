/*
 * Checks how a view's first update binds a printer and takes over its page settings. The fixture
 * writes a printers.ini into a temporary root and loads it; OnInitialUpdate then fills the global
 * printer record, card metrics and device block that the tests read. So Spooler has to run before
 * the view is updated, and the teardown has to reset what is global.
 */
#include <gtest/gtest.h>

#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/view/DesignView.h"
#include "driver/PrintSystem.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/Paths.h"
#include "testing/TempDir.h"

namespace {

struct BindingFixture : ::testing::Test {
    brelo::testing::ScopedBreloRoot root;
    CDDoc doc;
    void Spooler(const std::string& queues, int count) {
        brelo::WriteFileAtomic(root.path() + "/printers.ini", "[Spooler]\nCount=" + std::to_string(count) + "\n" + queues);
        brelo::printsys::Configure();
    }
    void SetUp() override {
        doc.OnNewDocument();
        g_BreloDB.m_laser_on = 0;
    }
    void TearDown() override {
        // The fixture never writes none.ini, so the queues of this test do not stay configured for
        // the next one.
        brelo::printsys::Configure(root.path() + "/none.ini");
        doc.Selection().Clear();
        ClearAllElementLists(doc.Selection());
    }
};

TEST_F(BindingFixture, NewDesignBindsTheFamilyPrinter) {
    Spooler("[Queue1]\nName=Vantro BRELO-N Card Printer\nType=5\nDpi=600\nOffsetX=60\nOffsetY=30\nPort=USB004\n", 1);
    CDesignView view(doc, NoDesignViewFrame());
    view.resize(800, 600);
    view.OnInitialUpdate();
    EXPECT_EQ(g_BreloDB.m_printer.device.str(), QString("Vantro BRELO-N Card Printer"));
    EXPECT_EQ(view.PrinterPort(), u"USB004");
    EXPECT_EQ(g_BreloDB.m_model_code, 5);
    EXPECT_EQ(g_CardMetrics.dpiX, 600);
    // The offsets change from dots to hundredths of a millimetre, 2540 to the inch: 60 dots at 600
    // dpi give 254, 30 dots give 127.
    EXPECT_EQ(g_CardMetrics.offsetX, 60 * 2540 / 600);
    EXPECT_EQ(g_CardMetrics.offsetY, 30 * 2540 / 600);
    EXPECT_EQ(g_BreloDB.m_laser_on, 0);
    EXPECT_TRUE(view.IsInitialised());
}

TEST_F(BindingFixture, LaserNameAndMissingPrinter) {
    Spooler("[Queue1]\nName=Vantro BRELO-P Laser Printer\nType=6\n", 1);
    {
        CDesignView view(doc, NoDesignViewFrame());
        view.resize(800, 600);
        view.OnInitialUpdate();
        EXPECT_EQ(g_BreloDB.m_laser_on, 1);
    }
    // A design whose printer is not installed: default page settings, no
    // device context (300 dots per inch, no offsets).
    Spooler("", 0);
    g_BreloDB.m_laser_on = 0;
    // Marks the design as an existing one, whose stored device name is looked up; no queue is left
    // to match it.
    doc.m_newDesign = 0;
    doc.Block().SetDeviceName(u"Vantro BRELO-N Gone");
    CDesignView view(doc, NoDesignViewFrame());
    view.resize(800, 600);
    view.OnInitialUpdate();
    EXPECT_EQ(g_CardMetrics.dpiX, 300);
    EXPECT_EQ(g_CardMetrics.offsetX, 0);
    DocDevBlock b{};
    g_DocDevManager->GetDocDev(&b);
    EXPECT_EQ(b.settings.dwPrtUse, 1u);
    EXPECT_EQ(b.settings.dwPrtSide, 2u);
    // The front is printed (the first printer's driver printed page 1) and
    // drawn in colour.
    EXPECT_EQ(view.GetDrawingLayer(0), 1);
}

}  // namespace
