// The engine's model steps on virtual printers: model selection, the
// BRELO-PX with a bad set-up, the module chain and its roles, the reopen
// on a stored orientation, firmware and back-side thresholds, and waits
// ended by a vanished device or by their bound.
#include <gtest/gtest.h>

#include "IssuingSupport.h"
#include "issuing/ErrorBox.h"
#include "issuing/PrintProcess.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "shell/Globals.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using brelo::testing::ScopedBreloRoot;

class StepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        issuingtest::KeyTexts({"M0073", "M0087", "M0107", "M0110", "M0111", "M0112", "M0113", "M0114"});
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
        g_pPrintManager = &manager;
        brelo::SetSleepScale(0);
        SetPrinterErrorBoxScript([this](CMsgBoxDlg& dlg) {
            ++errorBoxes;
            dlg.EndDialog(brelo::IDOK);
        });
    }
    void TearDown() override {
        SetPrinterErrorBoxScript(nullptr);
        brelo::SetSleepScale(1);
        g_pPrintManager = nullptr;
        g_BreloCommander.Unload();
        g_BreloComm2Commander.Unload();
    }
    void Write(const std::string& printers) {
        brelo::WriteFileAtomic(root.path() + "/printers.ini", printers);
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
    }
    void Load(PrintProcess& e) { ASSERT_EQ(e.LoadLibraries(brelo::testing::BinDir() + "/"), 1); }
    ScopedBreloRoot root;
    CPrintManager manager;
    int errorBoxes = 0;
};

const char* kChain =
    "[Printers]\nCount=3\n"
    "[Printer1]\nLibrary=P\nName=BRELO-P Line\nDeviceName=BRELO-P USB 1\nProductId=0x1200\n"
    "Modules=0x10,0x40,0x61,0x50,0x70\nMagEncoder=0x40\nChipStation=0x61\nEjectBin=1\nVersion=1.2.50\n"
    "Orientation=1\nRibbon=7\n"
    "[Printer2]\nLibrary=P\nName=PX\nDeviceName=BRELO-PX Laser 2\nProductId=0x1200\nBadSetup=1\nModules=0x40,0x62\n"
    "[Printer3]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 3\nProductId=0x0300\nVersion=1.0.59\n";

TEST_F(StepsTest, BreloPChainRolesAndReopenOnTheStoredOrientation) {
    Write(kChain);
    PrintProcess e;
    Load(e);
    e.m_strDocPath.clear();
    ASSERT_TRUE(e.SelectModel(u"BRELO-P USB 1", 100));
    EXPECT_EQ(e.m_nModel, 6);
    EXPECT_EQ(g_CurrentModelName(), u"BRELO-P");
    EXPECT_EQ(e.m_nOrgRibbon[0], 7);
    ASSERT_EQ(e.ReadModuleChain(), 0);
    EXPECT_EQ(e.m_strModuleChain, "IPFLO");
    EXPECT_EQ(e.m_modInputHopper, 0x10);
    EXPECT_EQ(e.m_modFirst, 0x40);
    EXPECT_EQ(e.m_modPrinter, 0x40);
    EXPECT_EQ(e.m_modMagnetic, 0x40);
    EXPECT_EQ(e.m_modChip, 0x61);
    EXPECT_EQ(e.m_modEjectBin, 0x61);
    EXPECT_EQ(e.m_modLast, 0x70);
    EXPECT_EQ(e.m_modLaser, 0xFF);
    EXPECT_EQ(e.PrepareCard(), 0);
    EXPECT_EQ(e.m_modCurrent, 0x40);
    // 1.2.50 is not new enough for the spool start.
    brelo::testing::ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(1, u"M0087");
    EXPECT_FALSE(e.CheckFirmwareVersion());
    EXPECT_EQ(errorBoxes, 0);
}

TEST_F(StepsTest, LaserRuleAndTheBadSetupOfABreloPX) {
    Write(kChain);
    PrintProcess e;
    Load(e);
    brelo::testing::ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(1, u"M0110\r\nM0111\r\nM0112\r\nM0113\r\nM0114");
    dialogs.AnswerMessageBox(1, u"M0073");
    EXPECT_FALSE(e.SelectModel(u"BRELO-PX Laser 2", 101));
    EXPECT_EQ(e.m_nModel, 7);
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    EXPECT_EQ(errorBoxes, 0);  // the five-part box replaces the printer error box

    // "Laser" after the first character: model 7, queue mode 1, no lookup.
    PrintProcess l;
    Load(l);
    dialogs.AnswerMessageBox(1, u"M0073");
    EXPECT_FALSE(l.SelectModel(u"My Laser 1", 102));  // no such device: opening fails
    EXPECT_EQ(l.m_nModel, 7);
    EXPECT_EQ(l.m_nQueueMode, 1);
    EXPECT_EQ(errorBoxes, 1);
}

TEST_F(StepsTest, BreloKBackSideThresholdAndStatusReads) {
    Write(kChain);
    PrintProcess e;
    Load(e);
    ASSERT_TRUE(e.SelectModel(u"BRELO-K USB 3", 100));
    EXPECT_EQ(e.m_nModel, 2);
    EXPECT_EQ(e.Comm2_LoadStatus(), 0);
    EXPECT_EQ(e.CheckPrinterStatus(true), 0);
    e.Comm2_ReleasePrinter();
    // A device that is closed ends the waits with the status read's result.
    EXPECT_NE(e.Comm2_WaitPrinting(false), 0);
    EXPECT_NE(e.BreloJ_WaitCardInserting(), 0);
}

}  // namespace

namespace {

TEST_F(StepsTest, DocumentWithoutADeviceKeepsItsPath) {
    Write(kChain);
    PrintProcess e;
    Load(e);
    e.m_nModel = 6;
    EXPECT_FALSE(e.SetDocument(QStringLiteral("/tmp/none.cbd")));
    EXPECT_EQ(e.m_strDocPath, QStringLiteral("/tmp/none.cbd"));
    EXPECT_FALSE(e.m_bDocOpen);
    // A record of id 1 goes the same way.
    std::vector<std::uint8_t> rec = {10, 0, 0, 0, 'a', 0, '.', 0, 'c', 0, 'b', 0, 0, 0};
    brelo::COPYDATASTRUCT cds;
    e.Create();
    cds.dwData = MID_DOCINFO;
    cds.cbData = static_cast<std::uint32_t>(rec.size());
    cds.lpData = rec.data();
    EXPECT_EQ(brelo::SendMessage(e.GetSafeHwnd(), brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds)), 1);
    EXPECT_EQ(e.m_strDocPath, QStringLiteral("a.cb"));
    // With the device open: a file that is no design is refused.
    e.m_strDocPath.clear();
    ASSERT_TRUE(e.SelectModel(u"BRELO-P USB 1", 100));
    EXPECT_FALSE(e.SetDocument(QStringLiteral("a.cb")));
    EXPECT_NE(e.OpenPrinterDevice(), 0);
    EXPECT_FALSE(e.m_bDocOpen);
    EXPECT_EQ(errorBoxes, 0);
}

}  // namespace

namespace {

TEST_F(StepsTest, ExternalHopperFoundOpenedUsedAndClosed) {
    struct Case {
        const char* device;
        int module;
    };
    const Case cases[] = {{"BRELO-P InHopper Unit 12", 0x12}, {"BRELO-P InHopper Unit XY", 0}, {"BRELO-P InHopper", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Write(std::string("[Printers]\nCount=2\n"
                          "[Printer1]\nLibrary=P\nName=Main\nDeviceName=BRELO-P USB 1\nProductId=0x1200\n"
                          "Modules=0x10,0x40,0x70\n"
                          "[Printer2]\nLibrary=P\nName=Hopper\nDeviceName=") +
              c.device + "\nProductId=0x1200\nModules=0x12\n");
        manager = CPrintManager{};
        PrintProcess e;
        Load(e);
        EXPECT_EQ(manager.m_strHopperDevice, brelo::Utf8ToU16(c.device));
        EXPECT_EQ(manager.m_nHopperModule, c.module);
        EXPECT_TRUE(e.m_commHopper.IsLoaded());
        ASSERT_TRUE(e.SelectModel(u"BRELO-P USB 1", 100));
        EXPECT_TRUE(e.m_bHopperOpen);
        EXPECT_TRUE(e.m_commHopper.IsOpened());
        ASSERT_EQ(e.ReadModuleChain(), 0);
        EXPECT_EQ(e.m_strModuleChain, "IPO");
        if (c.module != 0) {
            EXPECT_EQ(e.PrepareCard(), 0);
        }
        e.BRELOP_ReleasePrinter();
        EXPECT_FALSE(e.m_commHopper.IsOpened());  // closed with the printer
        EXPECT_FALSE(e.m_bHopperOpen);
    }
}

}  // namespace
