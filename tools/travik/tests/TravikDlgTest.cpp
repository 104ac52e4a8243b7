// The main dialog against the virtual printer.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>

#include "TravikFixture.h"
#include "platform/VersionInfo.h"
#include "printlib/BreloTypes.h"

using namespace travik;
using namespace travik::test;

namespace {

std::vector<std::string> TabTitles(const CTravikDlg& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.Tabs()->count(); ++i) out.push_back(d.Tabs()->tabText(i).toStdString());
    return out;
}

bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    return brelo::PumpMessagesUntil(done, static_cast<brelo::UINT>(ms));
}

void PressExpertKeys(CTravikDlg& d) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QApplication::sendEvent(d.GetDlgItem(IDC_REFRESH), &press);
}

}  // namespace

TEST(TravikSettings, ExpertValues) {
    for (const char16_t* yes : {u"true", u"TRUE", u"Yes", u"on", u"ON", u"1"}) EXPECT_TRUE(IsExpertValue(yes));
    for (const char16_t* no : {u"", u"2", u"off", u"no", u"1 "}) EXPECT_FALSE(IsExpertValue(no));
    brelo::testing::TempDir dir;
    EXPECT_TRUE(ReadExpertFlag(dir.Write("a.ini", "[CONFIG]\nShowExpert=yes\n")));
    EXPECT_FALSE(ReadExpertFlag(dir.Write("b.ini", "[CONFIG]\nShowExpert=2\n")));
    EXPECT_FALSE(ReadExpertFlag(dir.Write("c.ini", "")));
    EXPECT_FALSE(ReadExpertFlag(dir.File("missing.ini")));
    EXPECT_EQ(TitleWithVersion("Travik", "1, 0, 0, 1", "Bench"), "Travik v1.0.0.1 (Bench)");
    // The program's own version block gives its title.
    brelo::VersionInfo info(brelo::testing::BinDir() + "/Travik");
    ASSERT_TRUE(info.Read());
    EXPECT_EQ(TitleWithVersion("Travik", QString::fromStdU16String(info.Info().FileVersion),
                               QString::fromStdU16String(info.Info().SpecialBuild)),
              "Travik v1.0.0.1 (Bench)");
}

TEST_F(TravikTest, RefreshKeepsOnlyTheTestedLine) {
    CTravikDlg& d = Open();
    EXPECT_EQ(Entries(d.Item<QComboBox>(IDC_DEVICE_LIST)),
              (std::vector<std::string>{"BRELO-P USB 0001=0", "BRELO-P USB 0003=0"}));
    EXPECT_EQ(d.Item<QComboBox>(IDC_DEVICE_LIST)->currentIndex(), 0);
    EXPECT_EQ(d.GetDlgItemText(IDC_PREEMPT_ID), "FFFF");
    // The only printer outside the block is not listed.
    OnModel([](brelo::vprinter::Model& m) { m.devices.erase(m.devices.begin()), m.devices.pop_back(); });
    d.OnBnClickedDeviceList();
    EXPECT_EQ(d.Item<QComboBox>(IDC_DEVICE_LIST)->count(), 0);
    // Connect with the empty list passes an empty name and stays disconnected.
    vp().ClearCallLog();
    d.OnBnClickedConnect();
    ASSERT_EQ(CallsOf("BreloPDCL_OpenDevice").size(), 1u);
    EXPECT_NE(CallsOf("BreloPDCL_OpenDevice")[0].result, 0);
    EXPECT_FALSE(d.IsConnected());
    EXPECT_EQ(d.GetDlgItemText(IDC_CONNECT), "Connect");
}

// The tested line's block comes from the settings file; the shipped file
// and a missing or unreadable value keep the BRELO-P block.
TEST_F(TravikTest, ProductBlockIsASetting) {
    const struct {
        const char* ini;
        std::int32_t base;
    } cases[] = {
        {"[CONFIG]\nBaseProductId=0x1300\n", 0x1300},
        {"[config]\nbaseproductid=4864\n", 0x1300},
        {"[CONFIG]\nBaseProductId=12x\n", 0x1200},
        {"[CONFIG]\nShowExpert=yes\n", 0x1200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brelo::modules::ReadBaseProductId(dir_.Write("Travik.ini", c.ini)), c.base) << c.ini;
    EXPECT_EQ(brelo::modules::ReadBaseProductId(dir_.File("none.ini")), 0x1200);
    EXPECT_EQ(brelo::modules::ReadBaseProductId(brelo::testing::BinDir() + "/Travik.ini"), 0x1200);

    CTravikDlg& d = Open(false, 0x1300);
    EXPECT_EQ(Entries(d.Item<QComboBox>(IDC_DEVICE_LIST)), (std::vector<std::string>{"OTHER USB 0002=0"}));
}

TEST_F(TravikTest, ConnectAndDisconnectInOrder) {
    CTravikDlg& d = Open();
    vp().ClearCallLog();
    d.OnBnClickedConnect();
    const auto log = vp().CallLog();
    ASSERT_GE(log.size(), 5u);
    // Opened, the pages told (the contactless and chip pages read the
    // reader names), then the module list read, then the pages fill their
    // lists (the magnetic page asks the printer for its encoder), then
    // polling.
    EXPECT_EQ(log[0].entry, "BreloPDCL_OpenDevice");
    EXPECT_EQ(log[0].args.substr(log[0].args.find(',') + 2), "\"BRELO-P USB 0001\", 1, 2");
    EXPECT_EQ(log[1].entry, "BreloP_GetDeviceInfo");
    EXPECT_EQ(log[2].entry, "BreloP_GetDeviceInfo");
    EXPECT_EQ(log[3].entry, "BreloP_GetConnectedDevices");
    // The move page asks each of the five modules whether it holds a card
    // left from before, then the magnetic page asks for its encoder.
    std::size_t next = 4;
    while (next < log.size() && log[next].entry == "BreloP_GetModuleState") ++next;
    EXPECT_EQ(next, 9u);
    ASSERT_LT(next, log.size());
    EXPECT_EQ(log[next].entry, "BreloP_GetStatus");
    EXPECT_EQ(d.GetDlgItemText(IDC_CONNECT), "Disconnect");
    EXPECT_TRUE(d.StatusThreadRunning());
    EXPECT_EQ(Move().CurrentModule(), 0x10);  // the resting module: the input hopper

    const StateEntries e = d.Entries();
    EXPECT_EQ(e[0].address, 0x10);
    EXPECT_EQ(e[4].address, 0x70);
    EXPECT_EQ(e[5].address, 0);

    // Disconnect: polling ends before the close, nothing follows it; the
    // print page closes its design while the device is still open.
    ASSERT_TRUE(WaitFor([&] { return !d.StatusImage().isNull(); }));
    vp().ClearCallLog();
    d.OnBnClickedConnect();
    EXPECT_FALSE(d.StatusThreadRunning());
    brelo::Sleep(30);
    brelo::PumpMessages();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BreloP_CloseDocument", "BreloPDCL_CloseDevice"}));
    EXPECT_EQ(vp().CallLog().size(), 2u);
    EXPECT_EQ(d.GetDlgItemText(IDC_CONNECT), "Connect");
    EXPECT_TRUE(d.StatusImage().isNull());
    EXPECT_EQ(d.Entries()[0].address, 0);
    EXPECT_EQ(d.ConnectedModules().count, 0);
    EXPECT_EQ(d.Strip().types[0], 0);
}

TEST_F(TravikTest, ModuleStripAndStateArea) {
    CTravikDlg& d = Connected();
    const StripLayout& s = d.Strip();
    EXPECT_EQ(s.types, (std::array<int, 10>{1, 4, 6, 6, 7, 0, 0, 0, 0, 0}));
    const QRect strip = d.GetDlgItem(IDC_MODULE_STRIP)->geometry();
    EXPECT_EQ(s.rects[0].top(), strip.top());
    for (int i = 1; i < 5; ++i) EXPECT_EQ(s.rects[i].left(), s.rects[i - 1].right() + 1);
    const int width = s.rects[4].right() - s.rects[0].left() + 1;
    EXPECT_EQ(s.rects[0].left(), strip.left() + (strip.width() - width) / 2);

    // The polling thread's picture reaches the area.
    ASSERT_TRUE(WaitFor([&] { return !d.StatusImage().isNull(); }));
    EXPECT_EQ(d.StatusImage().deviceIndependentSize().toSize(), d.StatusArea().size());
    // The hopper's card-out sensor is not lit (no card); the printer's word
    // shows its encoder bit.
    ASSERT_TRUE(WaitFor([&] { return (d.Entries()[1].status & 0x8000) != 0; }));
}

// Each page lies inside the frame under the tabs, its lines left whole, and
// the frame above the test log.
TEST_F(TravikTest, PagesLieInsideTheirFrame) {
    CTravikDlg& d = Connected();
    const QWidget* log = d.GetDlgItem(IDC_TEST_LOG);
    const QWidget* frame = nullptr;
    for (QWidget* w : d.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (std::string(w->metaObject()->className()) == "QFrame") frame = w;
    ASSERT_NE(frame, nullptr);
    EXPECT_LT(frame->geometry().bottom(), log->geometry().top());
    for (int i = 0; i < d.Tabs()->count(); ++i) {
        d.Tabs()->setCurrentIndex(i);
        const QWidget* page = d.GetSelectedPage()->widget();
        SCOPED_TRACE(d.Tabs()->tabText(i).toStdString());
        // Inside the frame's line (a pixel wide) on every side.
        EXPECT_TRUE(frame->geometry().adjusted(1, 1, -1, -1).contains(page->geometry()))
            << "page " << page->geometry().height() << " high, frame " << frame->geometry().height();
    }
}

TEST_F(TravikTest, APrinterThatVanishesIsShownGone) {
    CTravikDlg& d = Connected();
    ASSERT_TRUE(WaitFor([&] { return !d.StatusImage().isNull(); }));
    OnModel([](brelo::vprinter::Model& m) {
        for (auto& dev : m.devices) dev->present = false;
    });
    // The next polling round finds the printer gone: the dialog shows it
    // disconnected instead of a stale (or zeroed) Device Status.
    ASSERT_TRUE(WaitFor([&] { return !d.IsConnected(); }, 5000));
    EXPECT_FALSE(d.StatusThreadRunning());
    EXPECT_EQ(d.GetDlgItemText(IDC_CONNECT), "Connect");
    EXPECT_TRUE(d.StatusImage().isNull());
    EXPECT_EQ(d.Strip().types[0], 0);
    EXPECT_TRUE(Log().contains("Device lost: BRELO-P USB 0001 no longer answers (error=0x")) << Log().toStdString();
    EXPECT_TRUE(Boxes().empty());
    // The pages' commands went with the printer.
    EXPECT_FALSE(Move().GetDlgItem(IDC_MOVE_CARD_MOVE)->isEnabled());
    EXPECT_FALSE(Mag().GetDlgItem(IDC_MAG_AUTO_WRITE)->isEnabled());
    // Connecting again to the printer that is gone is told, once.
    d.OnBnClickedConnect();
    EXPECT_FALSE(d.IsConnected());
    EXPECT_EQ(d.GetDlgItemText(IDC_CONNECT), "Connect");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("Failed to Connect... (error=0x8", 0), 0u) << Boxes()[0].text;
    EXPECT_TRUE(Log().contains("Failed to connect BRELO-P USB 0001 (error=0x8")) << Log().toStdString();
}

TEST_F(TravikTest, PageCommandsFollowTheConnection) {
    CTravikDlg& d = Connected();
    const auto enabled = [&] {
        return std::vector<bool>{
            Move().GetDlgItem(IDC_MOVE_CARD_MOVE)->isEnabled(), Move().GetDlgItem(IDC_MOVE_CARD_EJECT)->isEnabled(),
            Mag().GetDlgItem(IDC_MAG_AUTO_WRITE)->isEnabled(), Mag().GetDlgItem(IDC_MAG_MOVE)->isEnabled(),
            Mag().GetDlgItem(IDC_MAG_SET_COERCIVITY)->isEnabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(5, true));
    // No tab change in between: the buttons follow the connection at once.
    d.OnBnClickedConnect();
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));
    d.OnBnClickedConnect();
    EXPECT_EQ(enabled(), std::vector<bool>(5, true));
}

TEST_F(TravikTest, PreemptionButtons) {
    CTravikDlg& d = Connected();
    vp().ClearCallLog();
    d.OnBnClickedPreemption();
    EXPECT_EQ(d.GetDlgItemText(IDC_PREEMPT_ID), "0101");
    EXPECT_EQ(d.GetPreemptionId(), 0x0101);
    d.OnBnClickedPreemption();  // held already: no call
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Already Preempted !!!"}));
    EXPECT_EQ(Boxes()[0].flags, brelo::MB_ICONINFORMATION);
    EXPECT_EQ(CallsOf("BreloP_RequestPreemption").size(), 1u);
    d.OnBnClickedReleasePreemption();
    EXPECT_EQ(d.GetDlgItemText(IDC_PREEMPT_ID), "FFFF");
    ASSERT_EQ(CallsOf("BreloP_ReleasePreemption").size(), 1u);
    EXPECT_EQ(CallsOf("BreloP_ReleasePreemption")[0].args, "0x0101");
    d.OnBnClickedReleasePreemption();  // nothing held: no call
    EXPECT_EQ(CallsOf("BreloP_ReleasePreemption").size(), 1u);

    ClearBoxes();
    vp().InjectResult("BreloP_RequestPreemption", BL_F_MODULEBUSY);
    d.OnBnClickedPreemption();
    EXPECT_EQ(d.GetDlgItemText(IDC_PREEMPT_ID), "FFFF");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed to Get Preemption !!!"}));
    EXPECT_EQ(Boxes()[0].flags, brelo::MB_ICONWARNING);

    // The id read from the edit: hexadecimal from the first 7 characters.
    struct Case {
        const char* text;
        std::uint16_t id;
    };
    for (const Case& c : {Case{"", 0xFFFF}, Case{"zz", 0xFFFF}, Case{"12AB", 0x12AB}, Case{"1234567", 0x4567},
                          Case{"12345678", 0x4567}, Case{"7fx", 0x7F}}) {
        d.SetDlgItemText(IDC_PREEMPT_ID, c.text);
        EXPECT_EQ(d.GetPreemptionId(), c.id) << c.text;
    }
}

TEST_F(TravikTest, ManualModeButtons) {
    CTravikDlg& d = Connected();
    d.OnBnClickedCheckManualMode();
    EXPECT_EQ(d.GetDlgItemText(IDC_MANUAL_MODE), "Normal Mode");
    d.OnBnClickedManualMode();
    EXPECT_EQ(d.GetDlgItemText(IDC_MANUAL_MODE), "MANUAL Mode");
    d.OnBnClickedManualMode();
    EXPECT_EQ(d.GetDlgItemText(IDC_MANUAL_MODE), "Normal Mode");
    EXPECT_TRUE(Boxes().empty());

    vp().InjectResult("BreloP_ToggleManualMode", BL_F_DEVIO);
    d.OnBnClickedManualMode();
    vp().InjectResult("BreloP_GetStatus", BL_F_DEVIO);
    d.OnBnClickedCheckManualMode();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error while ToggleManualMode... (error=0x80000006)",
                                                    "Error while GetStatus... (error=0x80000006)"}));
    EXPECT_EQ(d.GetDlgItemText(IDC_MANUAL_MODE), "Normal Mode");  // left as it was
    d.OnBnClickedConnect();
    ClearBoxes();
    d.OnBnClickedCheckManualMode();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error while GetStatus... (error=0xFFFFFFFF)"}));
}

TEST_F(TravikTest, ExpertKeysTwiceRestoreTheTabs) {
    CTravikDlg& d = Open();
    const std::vector<std::string> normal = {"Move", "Magnetic", "RF", "IC", "Print", "Barcode"};
    EXPECT_EQ(TabTitles(d), normal);
    d.Tabs()->setCurrentIndex(2);
    PressExpertKeys(d);
    EXPECT_EQ(TabTitles(d), (std::vector<std::string>{"Move", "Magnetic", "RF", "IC", "Print", "Barcode", "Expert",
                                                      "Macro"}));
    EXPECT_EQ(d.GetSelectedPage()->m_nPageId, IDD_PAGE_EXPERT);
    EXPECT_TRUE(d.GetSelectedPage()->widget()->isVisibleTo(d.widget()));
    PressExpertKeys(d);
    EXPECT_EQ(TabTitles(d), normal);
    EXPECT_EQ(d.Tabs()->currentIndex(), 0);
    EXPECT_EQ(d.GetSelectedPage()->m_nPageId, IDD_PAGE_MOVE);
    EXPECT_FALSE(d.FindPage(IDD_PAGE_EXPERT)->widget()->isVisibleTo(d.widget()));

    dlg_.reset();
    CTravikDlg& e = Open(true);
    EXPECT_EQ(TabTitles(e).size(), 8u);
}

TEST_F(TravikTest, BatchControlsNeedAConnectionAndTheMagneticTab) {
    CTravikDlg& d = Open();
    d.Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(d.GetDlgItem(IDC_BATCH)->isEnabled());
    dlg_.reset();
    CTravikDlg& c = Connected();
    EXPECT_FALSE(c.GetDlgItem(IDC_BATCH)->isEnabled());  // the move tab
    c.Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(c.GetDlgItem(IDC_BATCH)->isEnabled());
    EXPECT_FALSE(c.GetDlgItem(IDC_RETRY_LIMIT)->isEnabled());
    c.Item<QAbstractButton>(IDC_ITER_RETRY)->click();
    EXPECT_TRUE(c.GetDlgItem(IDC_RETRY_LIMIT)->isEnabled());
    c.Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(c.GetDlgItem(IDC_BATCH)->isEnabled());
    EXPECT_FALSE(c.GetDlgItem(IDC_RETRY_LIMIT)->isEnabled());
}

TEST_F(TravikTest, ClosingWhilePreemptedReleasesClosesAndUnloads) {
    CTravikDlg& d = Connected();
    d.OnBnClickedPreemption();
    vp().ClearCallLog();
    d.OnDestroy();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BreloP_ReleasePreemption", "BreloPDCL_CloseDevice"}));
    EXPECT_FALSE(d.Commander().IsLoaded());
    EXPECT_EQ(vp().OpenHandleCount(), 0u);
}

TEST_F(TravikTest, MissingLibraryClosesTheDialog) {
    CTravikDlg::Options o;
    o.libraryPath = dir_.File("BreloCommP.so");
    dlg_ = std::make_unique<CTravikDlg>(o);
    dlg_->Create();
    brelo::PumpMessages();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed to Load BreloCommP.dll..."}));
    EXPECT_EQ(Boxes()[0].flags, brelo::MB_ICONERROR);
    EXPECT_FALSE(dlg_->widget()->isVisible());
    EXPECT_EQ(dlg_->Result(), brelo::IDCANCEL);
}

TEST_F(TravikTest, TestLogKeepsItsNewestLines) {
    CTravikDlg& d = Open();
    for (int i = 0; i < 6000; ++i) d.AppendTestLog(QString("line %1\r\n").arg(i));
    auto* log = d.Item<QPlainTextEdit>(IDC_TEST_LOG);
    EXPECT_LE(log->blockCount(), 5000);
    EXPECT_TRUE(log->toPlainText().endsWith("line 5999\n"));
    EXPECT_FALSE(log->toPlainText().contains("line 0\n"));
}
