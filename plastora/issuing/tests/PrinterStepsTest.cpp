// The engine's model steps on virtual printers: model selection, the
// BRELO-PX with a bad set-up, the module chain and its roles, the reopen
// on a stored orientation, firmware and back-side thresholds, and waits
// ended by a vanished device or by their bound.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <algorithm>
#include <thread>

#include "IssuingSupport.h"
#include "document/CDDoc.h"
#include "issuing/ErrorBox.h"
#include "model/CGFld.h"
#include "model/ElementLists.h"
#include "issuing/PrintProcess.h"
#include "issuing/StatusDecode.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "core/Globals.h"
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
        manager.m_strHopperDevice.clear();
        manager.m_nHopperModule = 0;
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

namespace {

using brelo::vprinter::Fault;
using brelo::vprinter::VirtualPrinter;

// One printer of every model code.
const char* kEveryModel =
    "[Printers]\nCount=8\n"
    "[Printer1]\nLibrary=2\nName=J\nDeviceName=BRELO-J USB 1\nProductId=0x0100\n"
    "[Printer2]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 2\nProductId=0x0300\nVersion=1.0.60\n"
    "[Printer3]\nLibrary=2\nName=L\nDeviceName=BRELO-L USB 3\nProductId=0x0200\n"
    "[Printer4]\nLibrary=2\nName=M\nDeviceName=BRELO-M USB 4\nProductId=0x02E0\nVersion=1.0.59\n"
    "[Printer5]\nLibrary=2\nName=N\nDeviceName=BRELO-N USB 5\nProductId=0x0500\n"
    "[Printer6]\nLibrary=P\nName=P\nDeviceName=BRELO-P USB 6\nProductId=0x1200\nModules=0x10,0x40,0x70\n"
    "MagEncoder=0x40\n"
    "[Printer7]\nLibrary=P\nName=PX\nDeviceName=BRELO-PX Laser 7\nProductId=0x1200\nModules=0x10,0x40,0x62,0x70\n"
    "[Printer8]\nLibrary=2\nName=T\nDeviceName=BRELO-T USB 8\nProductId=0x0800\n";

constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x8000001Au);
constexpr std::int32_t kMagHead = 1;  // the magnetic head position of the BreloComm2 lines

struct ModelCase {
    const char* device;
    int model;
    const char* jamKey;       // the decoder's line for a card jam
    const char* ribbonKey;    // for an empty ribbon (null: the model has none)
    const char* encodingKey;  // for a failed magnetic write
};
const ModelCase kModels[] = {
    {"BRELO-J USB 1", 1, "F0004", "E0006", "F0010"},  {"BRELO-K USB 2", 2, "F0004", "E0005", "F0010"},
    {"BRELO-L USB 3", 3, "F0004", "E0006", "F0010"},  {"BRELO-M USB 4", 4, "F0004", "E0005", "F0010"},
    {"BRELO-N USB 5", 5, "F0004", "E0006", "F0010"},  {"BRELO-P USB 6", 6, "E0020", "E0006", "E0024"},
    {"BRELO-PX Laser 7", 7, "E0020", nullptr, "E0024"}, {"BRELO-T USB 8", 8, "F0004", "E0006", "F0010"},
};

bool Has(const std::vector<const char*>& keys, const char* key) {
    for (const char* k : keys)
        if (std::string(k) == key) return true;
    return false;
}

// Runs the operation a scheduled fault of `kind` hits on an opened engine.
void Trigger(PrintProcess& e, Fault kind) {
    if (e.m_nModel == 6 || e.m_nModel == 7) {
        if (kind == Fault::EncodingFailure) {
            const std::uint8_t mag = e.m_nModel == 7 ? 0x62 : 0x40;
            ASSERT_EQ(e.m_commP.CardMove(std::uint8_t{0x10}, mag, 0), 0);
            if (mag == 0x62) {
                ASSERT_EQ(e.m_commP.CardMovePosition(mag, 1), 0);
            }
            EXPECT_NE(e.m_commP.WriteEncoder(mag, std::uint8_t{2}, std::uint8_t{0}), 0);
        } else {
            EXPECT_NE(e.m_commP.CardMove(std::uint8_t{0x10}, std::uint8_t{0x40}, 0), 0);
        }
        return;
    }
    if (kind == Fault::EncodingFailure) {
        ASSERT_EQ(e.m_comm2.CardIn(), 0);
        ASSERT_EQ(e.m_comm2.Move(kMagHead), 0);
        EXPECT_NE(e.m_comm2.MagWriteAction2(2, 0, 0, 0, 0), 0);
    } else {
        EXPECT_NE(e.m_comm2.CardIn(), 0);
    }
}

std::int32_t Wait(PrintProcess& e) {
    return (e.m_nModel == 6 || e.m_nModel == 7) ? e.BRELOP_WaitPrinting() : e.Comm2_WaitPrinting(false);
}

TEST_F(StepsTest, EveryModelOpensAndEveryFaultShowsInItsFamilysWords) {
    Write(kEveryModel);
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.device);
        const std::pair<Fault, const char*> faults[] = {
            {Fault::CardJam, c.jamKey}, {Fault::RibbonOut, c.ribbonKey}, {Fault::EncodingFailure, c.encodingKey}};
        for (const auto& [kind, key] : faults) {
            if (key == nullptr) continue;
            SCOPED_TRACE(key);
            Write(kEveryModel);
            PrintProcess e;
            Load(e);
            ASSERT_TRUE(e.SelectModel(brelo::Utf8ToU16(c.device), 100));
            EXPECT_EQ(e.m_nModel, c.model);
            EXPECT_EQ(e.CheckPrinterStatus(false), 0);  // a ready printer shows no condition
            ASSERT_TRUE(VirtualPrinter::Instance().ScheduleFault(c.device, kind));
            Trigger(e, kind);
            const std::int32_t verdict = e.CheckPrinterStatus(false);  // reads the status words
            const auto keys = PrtUtils::DecodeStatusKeys(*PrtUtils::FamilyOfModel(c.model), e.GetStatusWord());
            // Every fault has its line in the error box's Detail and makes
            // the printer not ready.
            EXPECT_TRUE(Has(keys, key));
            EXPECT_NE(verdict, 0);
            // It blocks a run too, except where the family's narrow check
            // looks at other conditions only: the generic family's at the
            // ribbon and printing, the BRELO-T's at the card path and printing.
            const bool narrowPasses = ((c.model == 2 || c.model == 4) && kind != Fault::RibbonOut) ||
                                      (c.model == 8 && kind != Fault::CardJam);
            EXPECT_EQ(e.CheckPrinterStatus(true), narrowPasses ? 0 : -1);
            if (c.model == 6 && kind == Fault::RibbonOut) {
                EXPECT_EQ(PrtUtils::BRELOP_IsRunBlocked(e.GetStatusWord()), -1);
            }
            // The BreloCommP waits stop on card and ribbon faults only.
            const bool waitStops = !((c.model == 6 || c.model == 7) && kind == Fault::EncodingFailure);
            e.m_nWaitLimitMs = 5000;
            if (waitStops) {
                EXPECT_EQ(Wait(e), kFailed);
            }
        }
    }
}

TEST_F(StepsTest, WaitsEndByTheirBoundAndByAVanishingDevice) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.device);
        Write(kEveryModel);
        PrintProcess e;
        Load(e);
        ASSERT_TRUE(e.SelectModel(brelo::Utf8ToU16(c.device), 100));
        e.m_nWaitLimitMs = 5000;
        if (c.model == 6 || c.model == 7) {
            e.m_nJobId = 77;  // never finishes: the printer keeps answering that nothing has
            VirtualPrinter::Instance().InjectResult("BreloP_GetRecentlyFinished", BL_REFUSED, 100000);
            EXPECT_EQ(e.BRELOP_WaitPrinting(), BL_F_WAITTIMEOUT);
        } else {
            // Never starts; then prints for ever.
            EXPECT_EQ(e.Comm2_WaitPrinting(true), BL_F_WAITTIMEOUT);
            const std::uint64_t printing = c.model == 8 ? 1u << 8 : (c.model == 2 || c.model == 4) ? 1u << 12 : 1u << 9;
            ASSERT_TRUE(VirtualPrinter::Instance().SetModuleStatus(c.device, 0, printing));
            EXPECT_EQ(e.Comm2_WaitPrinting(true), 0);
            EXPECT_EQ(e.Comm2_WaitPrinting(false), BL_F_WAITTIMEOUT);
        }
        ASSERT_TRUE(VirtualPrinter::Instance().SetDevicePresent(c.device, false));
        const std::int32_t r = (c.model == 6 || c.model == 7) ? e.BRELOP_WaitPrinting() : e.Comm2_WaitPrinting(false);
        EXPECT_NE(r, 0);
        EXPECT_NE(r, BL_F_WAITTIMEOUT);
    }
}

// Back-side printing on the K/M lines: before firmware 1.0.60 only bit 23
// says so, from 1.0.60 on bit 22 or 23; the J/L/N lines read bits 14/15,
// the T line a clear bit 28.
TEST_F(StepsTest, BackSideBitsFollowTheFirmwareThreshold) {
    struct Case {
        const char* device;
        std::uint64_t word0;
        bool expected;
    };
    const Case cases[] = {
        {"BRELO-M USB 4", 1u << 22, false}, {"BRELO-M USB 4", 1u << 23, true},   // 1.0.59
        {"BRELO-K USB 2", 1u << 22, true},  {"BRELO-K USB 2", 1u << 23, true},   // 1.0.60
        {"BRELO-K USB 2", 0, false},        {"BRELO-N USB 5", 1u << 14, true},
        {"BRELO-N USB 5", 1u << 22, false}, {"BRELO-T USB 8", 0, true},
        {"BRELO-T USB 8", 1u << 28, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.word0));
        Write(kEveryModel);
        PrintProcess e;
        Load(e);
        ASSERT_TRUE(e.SelectModel(brelo::Utf8ToU16(c.device), 100));
        ASSERT_TRUE(VirtualPrinter::Instance().SetModuleStatus(c.device, 0, c.word0));
        EXPECT_EQ(e.Comm2_CanPrintBackSide(), c.expected);
    }
}

// The BRELO-J card wait ends when a card is inside (bit 0) or detected at
// the slot (bit 18), else by its bound.
TEST_F(StepsTest, BreloJCardWait) {
    Write(kEveryModel);
    PrintProcess e;
    Load(e);
    ASSERT_TRUE(e.SelectModel(u"BRELO-J USB 1", 100));
    EXPECT_EQ(e.BreloJ_WaitCardInserting(), BL_F_WAITTIMEOUT);
    ASSERT_TRUE(VirtualPrinter::Instance().SetModuleStatus("BRELO-J USB 1", 0, 1u << 18));
    EXPECT_EQ(e.BreloJ_WaitCardInserting(), 0);
    ASSERT_TRUE(VirtualPrinter::Instance().SetModuleStatus("BRELO-J USB 1", 0, 0));
    ASSERT_EQ(e.m_comm2.CardIn(), 0);
    EXPECT_EQ(e.BreloJ_WaitCardInserting(), 0);
}

}  // namespace

namespace {

// The window's life: creation loads the libraries, closing releases the
// model's printer and unloads its family's library, the end of a run
// closes the design and the hosting dialog.
TEST_F(StepsTest, WindowLifeAndEndOfRun) {
    struct Case {
        const char* device;
        bool commP;
    };
    for (const Case& c : {Case{"BRELO-K USB 2", false}, Case{"BRELO-P USB 6", true}, Case{"BRELO-T USB 8", false}}) {
        SCOPED_TRACE(c.device);
        Write(kEveryModel);
        PrintProcess e;
        ASSERT_NE(e.Create(), nullptr);
        EXPECT_TRUE(e.m_comm2.IsLoaded());
        EXPECT_TRUE(e.m_commP.IsLoaded());
        ASSERT_TRUE(e.SelectModel(brelo::Utf8ToU16(c.device), 100));
        e.m_bDocOpen = true;
        VirtualPrinter::Instance().ClearCallLog();
        e.EndRun();
        EXPECT_EQ(e.GetRunState(), 3);
        EXPECT_FALSE(e.m_bDocOpen);
        const auto names = VirtualPrinter::Instance().CallNames();
        // The binding that holds the device closes it in its library.
        EXPECT_EQ(std::count(names.begin(), names.end(), c.commP ? "BreloP_CloseDocument" : "BreloComm_CloseDocument"), 1);
        e.EndRun();  // a second end closes nothing again
        EXPECT_EQ(VirtualPrinter::Instance().CallNames().size(), names.size());

        e.Destroy();
        EXPECT_EQ(e.GetSafeHwnd(), nullptr);
        EXPECT_EQ(VirtualPrinter::Instance().OpenHandleCount(), 0u);
        EXPECT_EQ(e.m_commP.IsLoaded(), !c.commP);  // only the model's family is unloaded
        EXPECT_EQ(e.m_comm2.IsLoaded(), c.commP);
    }
}

TEST_F(StepsTest, EndOfAHostedRunClosesItsDialog) {
    QDialog host;
    host.show();
    PrintProcess e;
    e.m_pHostDlg = &host;
    e.EndRun();
    EXPECT_FALSE(host.isVisible());
    EXPECT_TRUE(e.m_pHostDlg.isNull());
    // From a worker, the dialog closes on its own thread while the worker waits.
    host.show();
    e.m_pHostDlg = &host;
    std::thread worker([&] { e.EndRun(); });
    while (host.isVisible()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_FALSE(host.isVisible());
}

}  // namespace

namespace {

// A real design opened on a BRELO-K whose settings store orientation 1:
// the device is opened again with it and the design opened once more.
TEST_F(StepsTest, RealDesignReopensOnTheStoredOrientation) {
    brelo::testing::TempDir dir;
    CDDoc doc;
    doc.OnNewDocument();
    auto* field = new CGFld;
    field->m_index = 0;
    field->SetName(u"NAME");
    GetFieldList().AddTail(field);
    RenumberFields();
    const QString path = QString::fromStdString(dir.path() + "/Card.cbd");
    ASSERT_EQ(doc.OnSaveDocument(path), 1);

    Write("[Printers]\nCount=1\n[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\nProductId=0x0300\n"
          "Orientation=1\nRibbon=4\n");
    PrintProcess e;
    Load(e);
    e.m_strDocPath.clear();
    ASSERT_TRUE(e.SelectModel(u"BRELO-K USB 1", 100));
    EXPECT_EQ(e.m_nOrientation, 2);
    VirtualPrinter::Instance().ClearCallLog();
    ASSERT_TRUE(e.SetDocument(path));
    EXPECT_TRUE(e.m_bDocOpen);
    EXPECT_EQ(e.m_nOrientation, 1);
    EXPECT_EQ(e.m_nRibbonType[0], 4);
    int opens = 0, documents = 0;
    for (const auto& call : VirtualPrinter::Instance().CallLog()) {
        if (call.entry == "BreloDCL_OpenDevice2") {
            ++opens;
            EXPECT_NE(call.args.find(", 1"), std::string::npos) << call.args;  // the stored orientation
        }
        if (call.entry == "BreloComm_OpenDocument") ++documents;
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(documents, 2);
    std::int32_t count = 0;
    ASSERT_EQ(e.m_comm2.GetFieldCount(&count), 0);
    EXPECT_EQ(count, 1);
    // A second engine on the same slot takes the open design as it is.
    EXPECT_EQ(e.OpenPrinterDevice(), 0);
    EXPECT_TRUE(e.m_bDocOpen);
}

}  // namespace

