// The main dialog against the virtual printer: panels from the module list,
// the move lists, monitoring, the card move, the LED check and test mode.
#include <QLabel>
#include <QFontMetrics>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include "Panels.h"
#include "TolvaneDlg.h"
#include "TolvaneFixture.h"

using namespace tolvane;
using namespace tolvanetest;

namespace {

// These tests open the dialog on the virtual printer that the fixture configures, drive it through
// its handlers or the message pump, and compare the logged device calls and the widgets with
// expected values. Configuration, injected results and expected message boxes are set up before
// the action that meets them. Where only later calls matter, the call log is cleared after
// opening. Card moves run on a worker, so the pool is drained and pending messages are pumped
// before their results are read. Tests that open the device end with OnClose.
struct Item {
    QString text;
    int data;
    bool operator==(const Item& o) const { return text == o.text && data == o.data; }
};
// GoogleTest finds this overload through the argument's namespace and uses it when a comparison
// fails. The data is printed in decimal, so address 0x40 appears as 64.
void PrintTo(const Item& i, std::ostream* os) { *os << i.text.toStdString() << " / " << i.data; }

// Takes the rows in list order, so a comparison covers order as well as content. A row without
// data reads as 0, because toInt() of an empty QVariant gives 0.
std::vector<Item> Items(QComboBox* c) {
    std::vector<Item> out;
    for (int i = 0; i < c->count(); ++i) out.push_back({c->itemText(i), c->itemData(i).toInt()});
    return out;
}

class MainDialog : public TolvaneTest {
protected:
    // The dialog is created without a modal loop, so control returns to the test. The search and
    // the connection have already run by then, which is why Configure and the queued message box
    // answers must come before this call.
    std::unique_ptr<CTolvaneDlg> Open() {
        auto d = std::make_unique<CTolvaneDlg>();
        d->Create();
        return d;
    }
    QComboBox* Combo(CTolvaneDlg& d, int id) { return d.Item<QComboBox>(id); }
    // Keeps the panels' order, on which tests that index Panels() rely.
    std::vector<PanelKind> Kinds(CTolvaneDlg& d) {
        std::vector<PanelKind> k;
        for (const auto& p : d.Panels()) k.push_back(p->Kind());
        return k;
    }
};

TEST_F(MainDialog, ConnectBuildsPanelsAndMoveLists) {
    auto d = Open();
    ASSERT_TRUE(d->Connected());
    // The second argument is 1 while the network box is clear; NetworkMaskAndEmptySearch expects 3
    // with it checked.
    EXPECT_EQ(Calls("BreloP_ExGetDeviceList"), (std::vector<std::string>{"&, 1"}));
    EXPECT_EQ(Calls("BreloPDCL_OpenDevice"), (std::vector<std::string>{"&, \"BRELO-P USB 0001\", 1, 2"}));
    EXPECT_EQ(Kinds(*d), (std::vector<PanelKind>{PanelKind::Input, PanelKind::Printer, PanelKind::Flipper,
                                                 PanelKind::Stacker}));
    // The table has a fixed ten entries. The four modules fill it from the front in list order and
    // the other six keep address 0. The printer takes one entry here, although the move lists
    // below show it twice.
    std::vector<ModuleType> table;
    for (const auto& e : d->ModuleTable()) table.push_back(e.address);
    EXPECT_EQ(table, (std::vector<ModuleType>{0x10, 0x40, 0x60, 0x70, 0, 0, 0, 0, 0, 0}));
    // Four modules give six rows: LEFT SIDE comes first, and the printer appears as both 0x40 and
    // 0x41. Rows are picked by index in later tests, so their order matters.
    EXPECT_EQ(Items(Combo(*d, IDC_SOURCE)),
              (std::vector<Item>{{"LEFT SIDE         [FF]", 0xFF}, {"INPUT HOPPER      [10]", 0x10},
                                 {"PRINTER           [40]", 0x40}, {"PRINTER           [41]", 0x41},
                                 {"HYBRID FLIPPER    [60]", 0x60}, {"OUTPUT HOPPER     [70]", 0x70}}));
    // The input hopper is no destination, and RIGHT SIDE closes the list. Both sides carry 0xFF,
    // so the data alone does not tell left from right.
    EXPECT_EQ(Items(Combo(*d, IDC_DESTINATION)),
              (std::vector<Item>{{"PRINTER           [40]", 0x40}, {"PRINTER           [41]", 0x41},
                                 {"HYBRID FLIPPER    [60]", 0x60}, {"OUTPUT HOPPER     [70]", 0x70},
                                 {"RIGHT SIDE        [FF]", 0xFF}}));
    EXPECT_EQ(Combo(*d, IDC_SOURCE)->currentIndex(), 0);
    EXPECT_TRUE(d->MonitoringRunning());
    EXPECT_EQ(d->GetDlgItemText(IDC_CONNECT), "Disconnect");
    // Searching again is blocked while a device is open.
    EXPECT_FALSE(d->GetDlgItem(IDC_REFRESH)->isEnabled());
    EXPECT_TRUE(d->GetWindowText().startsWith("Tolvane ( ver : "));

    // Disconnect empties the lists and the panels.
    d->OnBnClickedConnect();
    EXPECT_FALSE(d->Connected());
    EXPECT_TRUE(d->Panels().empty());
    EXPECT_EQ(Combo(*d, IDC_SOURCE)->count(), 0);
    EXPECT_FALSE(d->GetDlgItem(IDC_SOURCE)->isEnabled());
    // The dialog's own flag is not enough: the virtual printer must also have no handle left open.
    EXPECT_EQ(vp().OpenHandleCount(), 0u);
    d->OnClose();
}

TEST_F(MainDialog, PanelWidthsForOneTwoAndFiveModules) {
    struct Case {
        const char* modules;
        int panels;
        bool centred;  // one or two panels: a third of the area each
    };
    for (const Case& c : {Case{"0x40", 1, true}, Case{"0x10,0x40", 2, true}, Case{"0x10,0x20,0x40,0x60,0x70", 5, false}}) {
        SCOPED_TRACE(c.modules);
        // The status line is given in all three cases, though only the third has module 0x20.
        std::string extra = "ModuleStatus=0x20:0x30\n";
        Configure(PrintersIni(c.modules, extra));
        auto d = Open();
        ASSERT_EQ(static_cast<int>(d->Panels().size()), c.panels);
        const QRect g = d->GetDlgItem(IDC_PANEL_AREA)->geometry();
        // The area is inset by 8 pixels at the left and right, hence 16.
        const int areaWidth = g.width() - 16;
        // Integer division, so a few pixels may stay unused at the right: an area of 902 gives
        // five panels of 180.
        const int w = c.centred ? areaWidth / 3 : areaWidth / c.panels;
        // Dividing by the count centres both small cases. With an area of 900, w is 300: one panel
        // leaves 600 free and starts at 300, two panels leave 300 free and start at 150.
        const int left = g.x() + 8 + (c.centred ? w / c.panels : 0);
        for (int i = 0; i < c.panels; ++i) {
            const QRect r = d->Panels()[static_cast<std::size_t>(i)]->widget()->geometry();
            EXPECT_EQ(r.width(), w);
            EXPECT_EQ(r.x(), left + i * w);
            EXPECT_EQ(r.y(), g.y() + 8);
            // The top inset is 8 and the bottom one 3, which together make 11.
            EXPECT_EQ(r.height(), g.height() - 11);
        }
        d->OnClose();
    }
}

// Six panels, the narrowest they get: every caption fits its label and every
// drawn status line (the CODE line too) fits the status area, by the
// widgets' own font metrics.
TEST_F(MainDialog, SixPanelsShowWholeTextsAndCaptions) {
    Configure(PrintersIni("0x10,0x20,0x40,0x50,0x60,0x70",
                          "ModuleStatus=0x10:0x6A010000,0x20:0x0000040005100070,0x50:0x42010000,"
                          "0x60:0x40230400,0x70:0x88010000\nMonitoring=0xE9,0x100,0x00C80064\nRibbon=1\n"));
    auto d = Open();
    ASSERT_EQ(d->Panels().size(), 6u);
    // One 500 ms timer period fits in this wait, with some time to spare.
    Spin(700);  // a monitoring cycle fills the status areas
    for (const auto& p : d->Panels()) {
        SCOPED_TRACE(static_cast<int>(p->Kind()));
        for (QLabel* l : p->widget()->findChildren<QLabel*>()) {
            // isVisibleTo asks whether the label would show if its panel did, so the result does
            // not depend on the panel's own visibility.
            if (l->text().isEmpty() || !l->isVisibleTo(p->widget())) continue;
            const QFontMetrics fm(l->font());
            if (fm.horizontalAdvance(l->text()) <= l->width()) continue;  // one line that fits
            EXPECT_TRUE(l->wordWrap()) << l->text().toStdString();
            // The width forces the wrapping. The height of 1000 only gives the layout room, and
            // the height actually needed is compared with the label's.
            EXPECT_LE(fm.boundingRect(QRect(0, 0, l->width(), 1000), Qt::TextWordWrap, l->text()).height(), l->height())
                << l->text().toStdString();
        }
        const auto drawn = p->DrawnLines();
        // A long line may be broken into several drawn ones, so there can be more drawn lines than
        // source lines but not fewer.
        ASSERT_GE(drawn.size(), p->Lines().size());
        // QRect::right() is x + width - 1. A rectangle at 0 that is 200 wide, with its text
        // starting at 4, leaves 199 - 4 = 195 pixels.
        const int room = p->FillRect().right() - p->StatusTextLeft();
        for (const auto& line : drawn)
            EXPECT_LE(QFontMetrics(line.font).horizontalAdvance(line.text) + line.indent, room) << line.text.toStdString();
        // Nothing of a line is lost on the way.
        QString all, joined;
        for (const auto& line : drawn) all += line.text;
        for (const auto& line : p->Lines()) joined += line.text;
        // Spaces are ignored because breaking a line can change them at the break; all other
        // characters must survive in order.
        EXPECT_EQ(all.remove(QLatin1Char(' ')), joined.remove(QLatin1Char(' ')));
    }
    d->OnClose();
}

TEST_F(MainDialog, ModuleWithoutPanelKindFailsTheSearch) {
    Configure(PrintersIni("0x10,0x40,0x80"));
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Device Search Fail");
    auto d = Open();
    // Still connected, with no panels; monitoring hands nothing over.
    EXPECT_TRUE(d->Connected());
    // One address without a panel kind leaves no panels at all, not even those for 0x10 and 0x40.
    EXPECT_TRUE(d->Panels().empty());
    EXPECT_TRUE(d->MonitoringRunning());
    d->UpdateMonitoring();
    const auto src = Items(Combo(*d, IDC_SOURCE));
    // The move lists are filled although the panels failed. The unknown module keeps its row, with
    // an empty text and its address as data.
    ASSERT_EQ(src.size(), 4u);
    EXPECT_EQ(src[3], (Item{"", 0x80}));
    d->OnClose();
}

TEST_F(MainDialog, MultiInputHopperOffersItsConnectedHoppers) {
    Configure(PrintersIni("0x20,0x40", "ModuleStatus=0x20:0x250\n"));  // bits 4, 6, 9
    auto d = Open();
    ASSERT_EQ(d->Panels().size(), 2u);
    // The hopper number is the status bit less 3, and the data is that number times 16. Bits 4, 6
    // and 9 thus give hoppers 1, 3 and 6 with 0x10, 0x30 and 0x60. Auto comes first with 0.
    EXPECT_EQ(Items(Combo(*d, IDC_HOPPER)), (std::vector<Item>{{"Auto", 0}, {"1", 0x10}, {"3", 0x30}, {"6", 0x60}}));
    // The hopper list is enabled while the multi-input hopper is the source.
    Combo(*d, IDC_SOURCE)->setCurrentIndex(1);
    d->UpdateCardMoveControls();
    EXPECT_TRUE(d->GetDlgItem(IDC_HOPPER)->isEnabled());
    Combo(*d, IDC_SOURCE)->setCurrentIndex(0);
    d->UpdateCardMoveControls();
    EXPECT_FALSE(d->GetDlgItem(IDC_HOPPER)->isEnabled());
    d->OnClose();
}

TEST_F(MainDialog, MultiInputStatusFailureFailsTheSearch) {
    Configure(PrintersIni("0x20,0x40"));
    // The literal does not fit a signed 32-bit integer, so it is written unsigned and cast to the
    // negative result code.
    vp().InjectResult("BreloP_GetStatus", static_cast<std::int32_t>(0x80000006u));
    // Two boxes appear in this order: the first names the failed status read with its code in hex,
    // the second reports that building the panels failed as a whole.
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Multi-Input Get Status Fail (Ret = 80000006)");
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Device Search Fail");
    auto d = Open();
    EXPECT_TRUE(d->Panels().empty());
    d->OnClose();
}

TEST_F(MainDialog, MonitoringEvery500msAndNeverDuringARelay) {
    Configure(PrintersIni("0x40,0x60"));
    auto d = Open();
    vp().ClearCallLog();
    // With a 500 ms period, cycles fall near 500 and 1000 ms; the third is due only at 1500.
    Spin(1300);
    // Two cycles: state and status of each module, monitoring and ribbon of the printer.
    const std::vector<std::string> cycle = {"BreloP_GetModuleState", "BreloP_GetStatus", "BreloP_ExGetMonitorings",
                                            "BreloP_GetRibbonInfo", "BreloP_GetModuleState", "BreloP_GetStatus"};
    auto names = vp().CallNames();
    // A cycle makes six calls here: four for the printer and two for the flipper. Twelve calls are
    // two full cycles, and the upper bound of 18 leaves room for a third on a slow or late run.
    ASSERT_GE(names.size(), 12u);
    EXPECT_LE(names.size(), 18u);
    // The index wraps at six, so a further cycle is checked against the same sequence.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], cycle[i % cycle.size()]) << i;
    const auto log = vp().CallLog();
    EXPECT_EQ(log[0].args.substr(0, 4), "0x40");
    EXPECT_EQ(log[4].args.substr(0, 4), "0x60");
    EXPECT_EQ(d->Panels()[0]->Lines().front().text, "PRINT (40)");

    // A relay that waits: no monitoring call between preemption and release.
    vp().ClearCallLog();
    ModuleCommand cmd = ModuleCommand::Extension(0x12, 0x60, 0x28, 0, 0);
    // The command and its description live on this stack frame. That is sound because SendMessage
    // returns only after the handler has finished with both pointers.
    const PanelCommandDesc desc{14, true, true, 600, 400, true};
    brelo::SendMessage(d->GetSafeHwnd(), WM_PANEL_COMMAND, reinterpret_cast<brelo::WPARAM>(cmd.data()),
                       reinterpret_cast<brelo::LPARAM>(&desc));
    // The relay writes its result back into the command buffer, and 0 is success.
    EXPECT_EQ(cmd.GetInt32(0), 0);
    names = vp().CallNames();
    const auto req = std::find(names.begin(), names.end(), "BreloP_RequestPreemption");
    const auto rel = std::find(names.begin(), names.end(), "BreloP_ReleasePreemption");
    ASSERT_TRUE(req != names.end() && rel != names.end());
    // Only calls between the request and the release count; cycles before or after the relay may
    // read the status freely.
    EXPECT_EQ(std::count(req, rel, "BreloP_GetStatus"), 0);
    EXPECT_TRUE(d->MonitoringRunning());
    d->OnClose();
}

// The printer panel's "remain" line is the ribbon's count: a card taken
// into the printer uses a panel of a counted ribbon.
TEST_F(MainDialog, TheRemainLineFollowsTheRibbonCount) {
    Configure(PrintersIni("0x10,0x40,0x70", "RibbonCapacity=250\n"));
    auto d = Open();
    // Looks through all panels and returns the first matching line. The result is empty until a
    // monitoring cycle has filled the printer panel.
    auto remain = [&] {
        for (const auto& p : d->Panels())
            for (const auto& line : p->Lines())
                if (line.text.startsWith("remain : ")) return line.text;
        return QString();
    };
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !remain().isEmpty(); }, 10000));
    EXPECT_EQ(remain(), "remain : 250");
    Combo(*d, IDC_SOURCE)->setCurrentIndex(1);  // input hopper
    QComboBox* dst = Combo(*d, IDC_DESTINATION);
    // Found by address, not by row, since the rows depend on which modules are present.
    dst->setCurrentIndex(dst->findData(0x40));  // the printer
    d->OnBnClickedCardMove();
    // Drain serves the messages the worker sends while it waits, so the move can finish; pumping
    // afterwards handles what is still queued.
    d->Workers().Drain();
    brelo::PumpMessages();
    ASSERT_EQ(Calls("BreloP_CardMove2"), (std::vector<std::string>{"0x10, 0x00, 0x40, 0x00, 0"}));
    // The panel changes only with a later monitoring cycle, so the test waits for it. One card
    // takes one panel: 250 becomes 249.
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return remain() == "remain : 249"; }, 10000)) << remain().toStdString();
    d->OnClose();
}

TEST_F(MainDialog, CardMoveAndTheSourceReselection) {
    auto d = Open();
    QComboBox* src = Combo(*d, IDC_SOURCE);
    QComboBox* dst = Combo(*d, IDC_DESTINATION);
    src->setCurrentIndex(1);  // input hopper
    dst->setCurrentIndex(2);  // flipper 0x60
    d->OnBnClickedCardMove();
    d->Workers().Drain();
    brelo::PumpMessages();
    EXPECT_EQ(Calls("BreloP_CardMove2"), (std::vector<std::string>{"0x10, 0x00, 0x60, 0x00, 0"}));
    // After a successful move the source follows the card, so the next move starts from where it
    // now lies.
    EXPECT_EQ(src->currentData().toInt(), 0x60);
    EXPECT_TRUE(d->GetDlgItem(IDC_CARD_MOVE)->isEnabled());

    // To the right end: the source list then selects LEFT SIDE (also 0xFF).
    dst->setCurrentIndex(4);
    d->OnBnClickedCardMove();
    d->Workers().Drain();
    brelo::PumpMessages();
    EXPECT_EQ(Calls("BreloP_CardMove2").back(), "0x60, 0x00, 0xFF, 0x00, 0");
    EXPECT_EQ(src->currentIndex(), 0);
    EXPECT_EQ(vp().FinishedCards().size(), 1u);

    // A failed move keeps the selection and warns.
    src->setCurrentIndex(4);  // the flipper, now empty
    dst->setCurrentIndex(3);
    // Row 4 is the flipper and row 3 of the destinations the output hopper. The card has already
    // left, so the device refuses the move.
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Error while CardMove... (error=0x8000000A)");
    d->OnBnClickedCardMove();
    d->Workers().Drain();
    brelo::PumpMessages();
    EXPECT_EQ(src->currentIndex(), 4);

    // With the test mode checked nothing moves.
    d->CheckDlgButton(IDC_TEST_MODE, brelo::BST_CHECKED);
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Turn off Test mode");
    d->OnBnClickedCardMove();
    d->Workers().Drain();
    // Two successful moves and the failed one make three; the attempt in test mode adds none.
    EXPECT_EQ(Calls("BreloP_CardMove2").size(), 3u);
    d->CheckDlgButton(IDC_TEST_MODE, brelo::BST_UNCHECKED);
    d->OnClose();
}

TEST_F(MainDialog, LedColourSetOnlyWhenTheMonitoringBitIsClear) {
    auto d = Open();
    EXPECT_EQ(Sends(), (std::vector<std::string>{"40 70 0E"}));
    d->OnClose();
    Configure(PrintersIni("0x40", "Monitoring=0,0x100\n"));
    // Open runs before the assignment destroys the previous dialog, so the two objects briefly
    // coexist. The OnClose above must therefore already have released the device.
    d = Open();
    EXPECT_TRUE(Sends().empty());
    d->OnClose();
    Configure(PrintersIni("0x40"));
    // Failing to read the monitoring values costs only the LED check: the user is warned and the
    // connection stays.
    vp().InjectResult("BreloP_ExGetMonitorings", static_cast<std::int32_t>(0x80000006u));
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Get Monitoring Fail");
    d = Open();
    EXPECT_TRUE(d->Connected());
    d->OnClose();
}

TEST_F(MainDialog, TestModeOnThenDisconnectTogglesItBack) {
    auto d = Open();
    vp().ClearCallLog();
    d->Item<QCheckBox>(IDC_TEST_MODE)->click();
    EXPECT_TRUE(d->TestModeFlag());
    EXPECT_EQ(d->IsDlgButtonChecked(IDC_TEST_MODE), brelo::BST_CHECKED);
    EXPECT_TRUE(vp().ModuleServiceOf(kDevice)->testMode);
    d->OnBnClickedConnect();  // disconnect
    // Switching on and off sends the same bytes, because the command toggles. Disconnecting must
    // therefore send it only while the flag is set; otherwise it would turn the test mode on.
    EXPECT_EQ(Sends(), (std::vector<std::string>{"40 1D 00", "40 1D 00"}));
    const auto names = vp().CallNames();
    // The toggle needs the open device, so closing comes last.
    EXPECT_EQ(names.back(), "BreloPDCL_CloseDevice");
    EXPECT_FALSE(vp().ModuleServiceOf(kDevice)->testMode);
    EXPECT_FALSE(d->TestModeFlag());
    EXPECT_EQ(d->IsDlgButtonChecked(IDC_TEST_MODE), brelo::BST_UNCHECKED);
    d->OnClose();
}

TEST_F(MainDialog, FailedTestModeToggleChangesNothing) {
    auto d = Open();
    // Injected after opening, so that the LED command sent while connecting does not meet the
    // failure.
    vp().InjectResult("BreloP_ExCmdSend", static_cast<std::int32_t>(0x80000006u));
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Test Mode Fail");
    d->Item<QCheckBox>(IDC_TEST_MODE)->click();
    EXPECT_FALSE(d->TestModeFlag());
    // Qt flips a check box before its click is handled, so the handler has to set it back when the
    // command fails.
    EXPECT_EQ(d->IsDlgButtonChecked(IDC_TEST_MODE), brelo::BST_UNCHECKED);
    vp().ClearCallLog();
    d->OnBnClickedConnect();  // disconnect sends no toggle
    EXPECT_TRUE(Sends().empty());
    d->OnClose();
}

TEST_F(MainDialog, NetworkMaskAndEmptySearch) {
    auto d = Open();
    d->OnBnClickedConnect();
    d->CheckDlgButton(IDC_NETWORK, brelo::BST_CHECKED);
    vp().ClearCallLog();
    d->OnBnClickedRefresh();
    EXPECT_EQ(Calls("BreloP_ExGetDeviceList"), (std::vector<std::string>{"&, 3"}));
    Configure("[Printers]\nCount=0\n");
    d->OnBnClickedRefresh();
    EXPECT_EQ(Combo(*d, IDC_DEVICES)->count(), 0);
    EXPECT_TRUE(d->GetDlgItem(IDC_CONNECT)->isEnabled());  // left as it was
    d->OnBnClickedConnect();  // empty name: nothing opened
    // The log was cleared after the first connection, so only an attempt with the empty name could
    // show up here.
    EXPECT_TRUE(Calls("BreloPDCL_OpenDevice").empty());
    EXPECT_FALSE(d->Connected());
    d->OnClose();
}

TEST_F(MainDialog, PreviewLettersBuildPanelsWithoutTheDevice) {
    auto d = Open();
    d->OnBnClickedConnect();
    vp().ClearCallLog();
    d->SetDlgItemText(IDC_LETTERS, "IFPSL");
    d->OnBnClickedBuildPanels();
    // Panels follow the order of the letters, not that of the addresses.
    EXPECT_EQ(Kinds(*d), (std::vector<PanelKind>{PanelKind::Input, PanelKind::Flipper, PanelKind::Printer,
                                                 PanelKind::Stacker, PanelKind::Laminator}));
    EXPECT_TRUE(vp().CallLog().empty());
    // At most 16 panels come from the letters.
    d->SetDlgItemText(IDC_LETTERS, QString(40, 'P'));
    d->OnBnClickedBuildPanels();
    // Of the 40 letters, those beyond kMaxPanels are dropped without a message.
    EXPECT_EQ(d->Panels().size(), 16u);
    // A multi-input hopper needs its status word, which no open device gives.
    d->SetDlgItemText(IDC_LETTERS, "IM");
    // The code is -1 printed as unsigned hex.
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Multi-Input Get Status Fail (Ret = ffffffff)");
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Device Search Fail");
    d->OnBnClickedBuildPanels();
    EXPECT_TRUE(d->Panels().empty());
    d->OnClose();
}

TEST_F(MainDialog, LibraryThatCannotBeLoadedClosesTheDialog) {
    brelo::SetProgramFolderForTests(dir_.path() + "/");  // no BreloCommP.so there
    dialogs_.AnswerMessageBox(brelo::IDOK, u"DLL Load Failed !!!");
    auto d = Open();
    EXPECT_FALSE(d->Binder().IsLoaded());
    // The closing takes effect through the message queue, so the window is checked only after
    // pumping.
    brelo::PumpMessages();
    EXPECT_FALSE(d->widget()->isVisible());
    EXPECT_TRUE(vp().CallLog().empty());
}

TEST_F(MainDialog, DisconnectWaitsForARunningScannerSequence) {
    Configure(PrintersIni("0x40,0x60", "ModuleStatus=0x60:0x200000\n"));
    auto d = Open();
    // Called directly instead of waiting for the timer, since the flipper panel learns from the
    // status whether a scanner is fitted.
    d->UpdateMonitoring();
    auto* flipper = dynamic_cast<CFlipperDlg*>(d->Panels()[1].get());
    ASSERT_NE(flipper, nullptr);
    ASSERT_TRUE(flipper->ScannerIsFitted());
    flipper->OnBnClickedScannerDown();
    // This cannot race with the worker: its steps are sent to this thread's window, and they are
    // not served until the disconnect drains the pool.
    EXPECT_TRUE(d->Workers().Busy());
    d->OnBnClickedConnect();  // disconnect: the sequence ends first, its relays served
    EXPECT_FALSE(d->Workers().Busy());
    EXPECT_EQ(Sends().size(), 4u);  // the LED command and the three steps
    // The device is closed after the last relay, so no step of the sequence meets a closed handle.
    EXPECT_EQ(vp().CallNames().back(), "BreloPDCL_CloseDevice");
    EXPECT_FALSE(d->MonitoringRunning());
    d->OnClose();
}

TEST_F(MainDialog, EnterAndEscapeDoNotClose) {
    auto d = Open();
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // tried.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(d->widget(), &press);
    }
    EXPECT_TRUE(d->widget()->isVisible());
    EXPECT_TRUE(d->Connected());
    d->OnClose();
    EXPECT_FALSE(d->widget()->isVisible());
}

}  // namespace

TEST_F(MainDialog, APrinterThatVanishesIsShownGone) {
    auto d = Open();
    ASSERT_TRUE(d->Connected());
    ASSERT_EQ(d->Panels().size(), 4u);
    // The change is made in the virtual printer's model behind the dialog's back; the dialog can
    // notice it only through its next reads.
    vp().Call("test", 0, "", [](brelo::vprinter::Model& m) {
        for (auto& dev : m.devices) dev->present = false;
        return 0;
    });
    // The next monitoring cycle finds no module answering: the dialog is
    // back to not connected, no panel keeps the last state it showed.
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !d->Connected(); }, 10000));
    EXPECT_TRUE(d->Panels().empty());
    EXPECT_FALSE(d->MonitoringRunning());
    // The controls must return to the same state as after a disconnect by hand, so that the user
    // can search and connect again.
    EXPECT_EQ(d->GetDlgItemText(IDC_CONNECT), "Connect");
    EXPECT_TRUE(d->GetDlgItem(IDC_REFRESH)->isEnabled());
    EXPECT_FALSE(d->GetDlgItem(IDC_SOURCE)->isEnabled());
    d->OnClose();
}
