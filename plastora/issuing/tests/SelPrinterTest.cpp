// The printer selection: the rows collected from the main data grid, the
// merged device lists of both libraries, the preselected printer and the
// remembered network printers; the document-only devices.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>

#include "database/CBreloDB.h"
#include "driver/PrintSystem.h"
#include "issuing/SelPrinterDlg.h"
#include "database/EmptyDevice.h"
#include "issuing/tests/IssuingSupport.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "shell/SpreadList.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using issuing::CSelPrinterDlg;

using brelo::testing::ScriptedDialogs;

const char* kPrinters =
    "[Printers]\nCount=4\n"
    "[Printer1]\nLibrary=P\nName=BRELO-P\nDeviceName=BRELO-P [Port: USB001]\nModules=0x10,0x40\n"
    "[Printer2]\nLibrary=P\nName=BRELO-P Office\nDeviceName=BRELO-P Office [Port: 10.0.0.7]\nModules=0x10,0x40\n"
    "[Printer3]\nLibrary=2\nName=BRELO-P\nDeviceName=BRELO-P [Port: USB001]\n"
    "[Printer4]\nLibrary=2\nName=BRELO-K\nDeviceName=BRELO-K [Port: COM3]\n"
    "[Spooler]\nCount=1\n[Queue1]\nName=BRELO-P\nPort=USB001\n";

class SelPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        issuingtest::KeyTexts({"M0021"});
        oldFolder = brelo::ProgramFolder();
        brelo::SetProgramFolderForTests(dir.path() + "/");
        Configure(kPrinters);
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
        g_BreloDB.m_printer.device = QString();
        grid.SetMaxCols(3);
    }
    void TearDown() override {
        g_BreloCommander.Unload();
        g_BreloComm2Commander.Unload();
        brelo::SetProgramFolderForTests(oldFolder);
    }
    void Configure(const std::string& ini) {
        dir.Write("printers.ini", ini);
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(dir.File("printers.ini")));
        ASSERT_TRUE(brelo::printsys::Configure(dir.File("printers.ini")));
    }
    // A grid of `rows` rows: rows printed (0xC0F4FA), selected rows, the
    // current (active) row.
    void Grid(int rows, std::vector<int> printed, std::vector<int> selected, int current) {
        grid.SetMaxRows(rows);
        grid.SelModeSendMessage(1, 0, 0, 0);
        for (int r = 1; r <= rows; ++r) grid.SetRowCellsColor(r, 1, 3, 0xFFFFFF);
        for (int r : printed) grid.SetRowCellsColor(r, 1, 3, kSelPrintedColor);
        for (int r : selected) grid.SelModeSendMessage(6, 1, r, r);
        // The record view's record is the active row; the cell cursor
        // stands elsewhere, as after the grid's cells were written.
        grid.SetActiveCell(1, current);
        grid.SetRow(rows);
    }
    QStringList Items(CSelPrinterDlg& d) {
        QStringList items;
        auto* combo = d.Item<QComboBox>(1632);
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    }
    brelo::testing::TempDir dir;
    std::string oldFolder;  // the program folder before the test
    SpreadList grid;
};

TEST_F(SelPrinter, CollectsTheRowsToPrint) {
    struct Case {
        const char* what;
        int rows;
        std::vector<int> printed, selected;
        int current;
        int result;
        std::vector<int> collected;
    };
    const Case cases[] = {
        {"selected rows, one printed", 5, {4}, {2, 4}, 1, 0, {2}},
        {"no selection: the current record", 5, {}, {}, 2, 0, {2}},
        {"no selection: the first row not printed from the current one", 5, {3, 4}, {}, 3, 0, {5}},
        {"no selection, printed to the last row: nothing past it", 5, {4, 5}, {}, 4, 3, {}},
        {"all selected and all printed", 3, {1, 2, 3}, {1, 2, 3}, 1, 4, {}},
        {"all selected, printed ones left out", 4, {2}, {1, 2, 3, 4}, 1, 0, {1, 3, 4}},
        {"the selected row printed: the first row not printed from the current one", 5, {2}, {2}, 2, 0, {3}},
        {"selected rows printed, the current record not", 5, {2, 4}, {2, 4}, 1, 0, {1}},
        {"the selected rows printed to the last row: nothing past it", 5, {4, 5}, {4, 5}, 4, 3, {}},
        {"empty grid", 0, {}, {}, 1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid(c.rows, c.printed, c.selected, c.current);
        CSelPrinterDlg d;
        EXPECT_EQ(d.InitCheck(&grid), c.result);
        ASSERT_EQ(d.m_nRowCnt, static_cast<int>(c.collected.size()));
        for (std::size_t i = 0; i < c.collected.size(); ++i) EXPECT_EQ(d.m_pRows[i], c.collected[i]);
    }
}

TEST_F(SelPrinter, OffersMergedDevicesAndRemembersNetworkPrinters) {
    Grid(5, {4}, {2, 4}, 1);
    {
        CSelPrinterDlg d;
        ASSERT_EQ(d.InitCheck(&grid), 0);
        ASSERT_TRUE(d.Create());
        // BreloCommP's entries first; the printer both libraries list, once.
        EXPECT_EQ(Items(d), (QStringList{"BRELO-P [Port: USB001]", "BRELO-P Office [Port: 10.0.0.7]",
                                         "BRELO-K [Port: COM3]"}));
        EXPECT_EQ(d.GetDlgItemText(1831), QStringLiteral("1"));
        d.OnBnClickedConfirm();
        EXPECT_EQ(d.Result(), brelo::IDOK);
        EXPECT_EQ(g_szSelPrinter, u"BRELO-P [Port: USB001]");
    }
    // Only the network printer is remembered, and it is offered at the end
    // even when the libraries no longer list it.
    EXPECT_EQ(brelo::GetPrivateProfileString(u"IPLIST", u"IPLIST", u"", CSelPrinterDlg::SettingsPath().toStdString()),
              u"BRELO-P Office [Port: 10.0.0.7]|");
    Configure("[Printers]\nCount=1\n[Printer1]\nLibrary=P\nName=BRELO-P\nDeviceName=BRELO-P [Port: USB001]\n"
              "Modules=0x10,0x40\n[Printer2]\nLibrary=P\nName=BRELO-P Off\nDeviceName=BRELO-P Off [Port: 10.0.0.8]\n"
              "Modules=0x10\n");
    CSelPrinterDlg again;
    ASSERT_EQ(again.InitCheck(&grid), 0);
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(Items(again), (QStringList{"BRELO-P [Port: USB001]", "BRELO-P Office [Port: 10.0.0.7]"}));
}

TEST_F(SelPrinter, NetworkNamesAreComparedWhole) {
    // A remembered name that contains another name does not hide it.
    brelo::WritePrivateProfileString(u"IPLIST", u"IPLIST", u"BRELO-P Office [Port: 10.0.0.7]2|",
                                     CSelPrinterDlg::SettingsPath().toStdString());
    Grid(1, {}, {}, 1);
    CSelPrinterDlg d;
    ASSERT_EQ(d.InitCheck(&grid), 0);
    ASSERT_TRUE(d.Create());
    EXPECT_TRUE(Items(d).contains(QStringLiteral("BRELO-P Office [Port: 10.0.0.7]")));
    d.OnBnClickedConfirm();
    EXPECT_EQ(brelo::GetPrivateProfileString(u"IPLIST", u"IPLIST", u"", CSelPrinterDlg::SettingsPath().toStdString()),
              u"BRELO-P Office [Port: 10.0.0.7]2|BRELO-P Office [Port: 10.0.0.7]|");
}

TEST_F(SelPrinter, EmptyNameIsRefused) {
    Grid(1, {}, {}, 1);
    CSelPrinterDlg d;
    ASSERT_EQ(d.InitCheck(&grid), 0);
    ASSERT_TRUE(d.Create());
    d.Item<QComboBox>(1632)->setEditText(QString());
    ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK, u"M0021");
    d.OnBnClickedConfirm();
    EXPECT_TRUE(d.widget()->isVisible());
}

TEST_F(SelPrinter, PreselectsTheDesignsPrinter) {
    struct Case {
        const char* design;
        int expected;
    };
    const QStringList items = {"BRELO-K [Port: COM3]", "BRELO-P [Port: USB009]", "BRELO-P [Port: USB001]",
                               "BRELO-P Office [Port: 10.0.0.7]"};
    // USB009 is not a port of the spooler's printer: never a candidate.
    for (const Case& c : {Case{"", 0}, Case{"BRELO-P", 2}, Case{"BRELO-P Of", 3}, Case{"BRELO-K", 0},
                          Case{"Other", 0}}) {
        EXPECT_EQ(ChoosePrinterItem(items, QString::fromLatin1(c.design)), c.expected) << c.design;
    }
    EXPECT_EQ(ChoosePrinterItem({"X [Port: USB009]"}, "X"), 0);  // no candidate: the first item
    const PrinterItemParts p = SplitPrinterItem("BRELO-P Office [Port: 10.0.0.7]");
    EXPECT_EQ(p.name, QStringLiteral("BRELO-P Office"));
    EXPECT_EQ(p.port, QStringLiteral("10.0.0.7"));
}

TEST_F(SelPrinter, DocumentOnlyDevicesOpenBothBindings) {
    g_BreloDB.m_commp = &g_BreloCommander;
    EXPECT_EQ(OpenEmptyDevice(), 0);
    EXPECT_TRUE(g_BreloCommander.IsOpened());
    EXPECT_TRUE(g_BreloComm2Commander.IsOpened());
    EXPECT_EQ(OpenEmptyDevice(), 0);  // already open: nothing more
    CloseEmptyDevice();
    EXPECT_FALSE(g_BreloCommander.IsOpened());
    EXPECT_FALSE(g_BreloComm2Commander.IsOpened());
    brelo::vprinter::VirtualPrinter::Instance().InjectResult("BreloComm_OpenDevice2", 0x80000001);
    EXPECT_EQ(static_cast<std::uint32_t>(OpenEmptyDevice()), 0x80000001u);
    EXPECT_TRUE(g_BreloCommander.IsOpened());
    EXPECT_FALSE(g_BreloComm2Commander.IsOpened());
    CloseEmptyDevice();
    g_BreloDB.m_commp = nullptr;
    // Bindings given by the caller: none for BreloCommP refuses; an older
    // library's binding without its library has nothing to open.
    EXPECT_EQ(OpenEmptyDevice(nullptr, &g_BreloComm2Commander), -1);
    EXPECT_FALSE(g_BreloComm2Commander.IsOpened());
    CBreloComm2Commander unloaded;
    EXPECT_EQ(OpenEmptyDevice(&g_BreloCommander, &unloaded), 0);
    EXPECT_TRUE(g_BreloCommander.IsOpened());
    CloseEmptyDevice(&g_BreloCommander, &unloaded);
    EXPECT_FALSE(g_BreloCommander.IsOpened());
}

}  // namespace
