// The downloader against the virtual printer: tabs per module, the last
// folders, the transfer in blocks, updates that apply, reboot or are
// rejected, the system lock, and the device events of a rebooting printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/wait.h>

#include "DevDlg.h"
#include "DeviceEvents.h"
#include "FermoltDlg.h"
#include "Firmware.h"
#include "TransferDlg.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"
#include "testing/WindowShot.h"

namespace fermolt::test {
namespace {

using brelo::vprinter::VirtualPrinter;
using Bytes = std::vector<std::uint8_t>;

// Drives the real dialogs against a virtual printer configured from an ini text. A test writes
// that text with Start, opens the main dialog with Open, queues the answers to the message boxes
// and dialogs it expects, and then calls a page's handler directly. Such a handler returns only
// when the whole operation is over, so answers must be queued beforehand and results can be
// checked right after it. Evidence comes from the page's log and version label, the virtual
// printer's call log and the bytes it received. The sleep scale is shared by the process and
// shortens the waits.
constexpr double kScale = 0.1;

// Printer 1's keys in `extra1` and `timing` must not repeat one of its
// others: the first of two equal keys holds.
std::string Printers(const std::string& extra1 = "", const std::string& extra2 = "",
                     const std::string& timing = "ApplyMs=2000\nLeaveMs=3000\nRebootMs=3000\nInitMs=30000\n") {
    // Printer 1 has two printer modules (0x40, 0x41), an encoder and the lock status bytes;
    // printer 2 is the network one with another product id; printer 3 has few modules and no
    // status bytes. Each extra text must end with a newline, or the section header after it would
    // join its last line. A given `timing` replaces the default lines as a whole.
    return "[Printers]\nCount=3\n"
           "[Printer1]\nName=BRELO-P 1\nDeviceName=BRELO-P [USB:0001]\nProductId=0x1200\n"
           "Modules=0x10,0x20,0x40,0x41,0x50,0x60,0x70\nMagEncoder=0x40\n"
           "Version=1.00\nVersion40=P 1.00\nVersion50=L 1.00\nVersion90=E 1.00\n"
           "StatusEx18=12\nStatusEx19=3\nSystemPassword=secret\n" +
           timing + extra1 +
           "[Printer2]\nName=BRELO-P 2\nDeviceName=BRELO-P [NET:10.0.0.9]\nNetwork=1\nProductId=0x1201\n"
           "Modules=0x40,0x50\nVersion50=L 1.00\nApplyMs=2000\n" +
           extra2 +
           "[Printer3]\nName=BRELO-P 3\nDeviceName=BRELO-P [USB:0002]\nProductId=0x1200\nModules=0x40,0x60\n";
}

// Builds marker, version line and a terminating zero, then fills up to `size`. Marker "Brelo P
// Laminator ver" with version "L" and size 64 gives 21 + 11 + 1 + 1 = 34 bytes of text and 30
// filler bytes. A size below the text length would cut the version off.
Bytes Image(const std::string& marker, const std::string& version, std::size_t size) {
    std::string s = marker + "\nVPVERSION=" + version + std::string(1, '\0');
    s.resize(size, '\x33');
    return Bytes(s.begin(), s.end());
}

// The string is built from the iterators, so the zero byte inside an image does not end it early.
std::string Write(const brelo::testing::TempDir& dir, const std::string& name, const Bytes& b) {
    return dir.Write(name, std::string(b.begin(), b.end()));
}

bool Until(const std::function<bool()>& done, unsigned ms = 5000) { return brelo::PumpMessagesUntil(done, ms); }

// Runs `act` on the next dialog titled `title` once it shows.
void OnDialog(const QString& title, std::function<void(QDialog*)> act) {
    // Has to be armed before the call that opens the dialog, because that call blocks in the
    // dialog's own event loop, where this timer keeps firing. Variables that `act` captures by
    // reference must live until then.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, title, act] {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (d && d->isVisible() && d->isWindow() && d->windowTitle() == title) {
                // Stopped before `act` runs: the action may process events, and another tick would
                // run it a second time. Deletion is deferred because this code is running inside
                // the timer's own signal.
                timer->stop();
                timer->deleteLater();
                act(d);
                return;
            }
        }
    });
    timer->start();
}

// Matches the exact button text. A missing button is recorded as a failure, but the dialog then
// stays open.
void Click(QDialog* d, const QString& text) {
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == text) return b->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

// The block length is the last word of a logged write's arguments, so the text after the last
// space is parsed as decimal. The order is that of the calls.
std::vector<std::int32_t> WriteLengths() {
    std::vector<std::int32_t> out;
    for (const auto& c : VirtualPrinter::Instance().CallLog())
        if (c.entry == "BreloP_ExWriteData") out.push_back(std::stoi(c.args.substr(c.args.rfind(' ') + 1)));
    return out;
}

bool Called(const std::string& entry) {
    for (const auto& name : VirtualPrinter::Instance().CallNames())
        if (name == entry) return true;
    return false;
}

class FermoltTest : public ::testing::Test {
protected:
    void SetUp() override { brelo::SetSleepScale(kScale); }
    void TearDown() override {
        // The dialog goes first, while the scale is still short and the scripted answers, the
        // folders and the printer setup still exist.
        dlg_.reset();
        brelo::SetSleepScale(1.0);
    }

    // The ini must be on disk before Configure reads it. Clearing the log last keeps calls of an
    // earlier round out of the checks. Tests that call this repeatedly drop the old dialog first.
    void Start(const std::string& ini) {
        dir_.Write("unused", "");
        brelo::WriteFileAtomic(root_.path() + "/printers.ini", ini);
        VirtualPrinter::Instance().Configure();
        VirtualPrinter::Instance().ClearCallLog();
    }
    CFermoltDlg& Open(FermoltOptions o = {}) {
        if (o.libraryPath.empty()) o.libraryPath = brelo::testing::BinDir() + "/BreloCommP.so";
        if (o.programFile.empty()) o.programFile = brelo::testing::BinDir() + "/Fermolt";
        dlg_ = std::make_unique<CFermoltDlg>(o);
        EXPECT_TRUE(dlg_->Create());
        // Create returns before the pages exist; they appear while messages are processed, so the
        // helper pumps until the first one is there. The returned reference is valid until dlg_ is
        // reset.
        EXPECT_TRUE(Until([&] { return !dlg_->Pages().empty(); }));
        return *dlg_;
    }
    // The dialog owns the page, so the pointer must not be used after dlg_ is reset. Null means
    // that the selected printer has no such module.
    CDevDlg* Page(std::uint8_t module) {
        for (const auto& p : dlg_->Pages())
            if (p->Module() == module) return p.get();
        return nullptr;
    }
    QStringList TabTexts() {
        QStringList t;
        QTabWidget* tabs = dlg_->Tabs()->widget();
        for (int i = 0; i < tabs->count(); ++i) t << tabs->tabText(i);
        return t;
    }
    // The index is set from code and the handler is then called by hand, as a user's choice would
    // do. A device that is not listed gives index -1, which leaves nothing selected.
    void Select(const QString& device) {
        auto* combo = dlg_->Item<QComboBox>(IDC_DEVICES);
        combo->setCurrentIndex(combo->findText(device));
        dlg_->OnCbnSelchangeDevice();
    }
    QString Version(CDevDlg* page) { return page->Item<QLabel>(IDC_VERSION)->text(); }

    brelo::testing::ScopedBreloRoot root_;
    brelo::testing::TempDir dir_;
    brelo::testing::ScriptedDialogs dialogs_;
    // Declared last so that it is destroyed before the folders and scripted answers it works with.
    std::unique_ptr<CFermoltDlg> dlg_;
};

// Pages are matched by module: reselecting a printer keeps them, and switching to another keeps
// those that both printers have while the rest disappear. Equal page pointers before and after
// show that a page was reused and not rebuilt.
TEST_F(FermoltTest, TabsPerModuleKeptOnReselectAndReplacedForAnotherPrinter) {
    Start(Printers());
    CFermoltDlg& dlg = Open();
    EXPECT_EQ(dlg.GetWindowText(), "Vexolo P Firmware Downloader v1.2.0.0 (Linux)");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_DEVICE_COUNT), "2");  // the network printer is not listed
    // Two printer modules give one printer tab; the magnetic encoder an
    // internal encoder tab at the end.
    EXPECT_EQ(TabTexts(), (QStringList{"Input Hopper [ 0 ]", "Multi Input Hopper [ 0 ]", "Printer [ 0 ]",
                                       "Laminator [ 0 ]", "Flipper [ 0 ]", "Output Hopper [ 0 ]",
                                       "Internal Encoder [ 0 ]"}));
    EXPECT_EQ(Version(Page(0x90)), "E 1.00");
    EXPECT_EQ(Version(Page(0x50)), "L 1.00");
    EXPECT_EQ(dlg.Tabs()->GetCurrentPage(), Page(0x10));  // the first page inserted is shown

    CDevDlg* printer = Page(0x40);
    CDevDlg* flipper = Page(0x60);
    dlg.OnCbnSelchangeDevice();  // the same printer again
    EXPECT_EQ(dlg.Pages().size(), 7u);
    EXPECT_EQ(Page(0x40), printer);
    EXPECT_EQ(printer->Log().count("Version : P 1.00"), 2);  // its version was read again

    Select("BRELO-P [USB:0002]");
    EXPECT_EQ(TabTexts(), (QStringList{"Printer [ 0 ]", "Flipper [ 0 ]"}));
    EXPECT_EQ(Page(0x40), printer);
    EXPECT_EQ(Page(0x60), flipper);
    EXPECT_EQ(dlg.GetSelectedProductId(), 0x1200);

    // Network printers only when allowed.
    dlg.CheckDlgButton(IDC_ALLOW_NETWORK, brelo::BST_CHECKED);
    // Checking the box from code does not rebuild the list; Refresh reads the box and lists the
    // devices again.
    dlg.OnBnClickedRefresh();
    EXPECT_EQ(dlg.GetDlgItemText(IDC_DEVICE_COUNT), "3");
    EXPECT_TRUE(dlg.IsDeviceListed(u"brelo-p [net:10.0.0.9]"));  // case is ignored
}

// The remembered folder is that of the last accepted file, kept in the registry and not in the
// dialog. Destroying the dialog and opening a new one therefore stands for a restart.
TEST_F(FermoltTest, LastFolderSurvivesARestart) {
    Start(Printers());
    const std::string image = Write(dir_, "fw/printer.bin", Image("", "P 2.00", 64));
    Open();
    dialogs_.AnswerFileDialog({QString::fromStdString(image)});
    Page(0x40)->OnBnClickedBrowse();
    EXPECT_EQ(Page(0x40)->GetDlgItemText(IDC_PATH).toStdString(), image);
    std::u16string stored;
    ASSERT_TRUE(brelo::reg::GetString(CFermoltDlg::kRegistryKey, u"PrinterLastDir", stored));
    EXPECT_EQ(brelo::U16ToUtf8(stored), dir_.path() + "/fw");

    dlg_.reset();
    Open();
    dialogs_.CancelFileDialog();
    Page(0x40)->OnBnClickedBrowse();
    // Asserted, not merely expected, because the next lines index the second recorded file dialog.
    ASSERT_EQ(dialogs_.FileDialogs().size(), 2u);
    EXPECT_EQ(dialogs_.FileDialogs()[1].initialPath.toStdString(), dir_.path() + "/fw");
    EXPECT_EQ(dialogs_.FileDialogs()[1].filter, "Printer Binary File (*.bin)|*.bin||");
    EXPECT_TRUE(Page(0x40)->GetDlgItemText(IDC_PATH).isEmpty());

    // A refused file leaves the path and the folder as they were.
    const std::string wrong = Write(dir_, "other/lam.bin", Image("Brelo P Laminator ver", "L", 64));
    // The file lies in another folder and carries the laminator's marker, so the checks below
    // would notice if either its path or its folder were stored before the refusal.
    dialogs_.AnswerFileDialog({QString::fromStdString(wrong)});
    dialogs_.AnswerMessageBox(brelo::IDOK, u"The file is not for 'Printer'.");
    Page(0x40)->OnBnClickedBrowse();
    EXPECT_TRUE(Page(0x40)->GetDlgItemText(IDC_PATH).isEmpty());
    ASSERT_TRUE(brelo::reg::GetString(CFermoltDlg::kRegistryKey, u"PrinterLastDir", stored));
    EXPECT_EQ(brelo::U16ToUtf8(stored), dir_.path() + "/fw");
}

// Follows the module update from the typed path to the new version label, for both kinds of
// connection, and compares the received bytes with a download built by a separate script.
TEST_F(FermoltTest, LaminatorUpdateSendsBlocksAndShowsTheNewVersion) {
    struct Case {
        const char* device;
        std::size_t imageSize;
        std::vector<std::int32_t> blocks;
    };
    // Each total is the image plus 20 header bytes. 0x10000 + 20 = 65556 gives two blocks of 32768
    // and one of 20; 0x7FEC + 20 is exactly 0x8000, the edge where no second block may follow; the
    // network printer gets all 0x10014 bytes at once.
    const Case cases[] = {
        {"BRELO-P [USB:0001]", 0x10000, {0x8000, 0x8000, 20}},
        {"BRELO-P [USB:0001]", 0x7FEC, {0x8000}},
        {"BRELO-P [NET:10.0.0.9]", 0x10000, {0x10014}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Start(Printers("DownloadFlag=1\n"));  // else the locked printer rejects every image
        // `n` gives each round its own version and file name, so a label left from the previous
        // round cannot pass. The first round uses "L 2.00" and lam0.bin; `n` moves on only after
        // the version is made.
        const std::string version = "L 2.0" + std::to_string(n);
        const std::string path = Write(dir_, "lam" + std::to_string(n++) + ".bin",
                                       Image("Brelo P Laminator ver 2", version, c.imageSize));
        CFermoltDlg& dlg = Open();
        dlg.CheckDlgButton(IDC_ALLOW_NETWORK, brelo::BST_CHECKED);
        dlg.OnBnClickedRefresh();
        Select(QString::fromUtf8(c.device));
        CDevDlg* page = Page(0x50);
        ASSERT_NE(page, nullptr);
        page->SetDlgItemText(IDC_PATH, QString::fromStdString(path));
        EXPECT_TRUE(page->GetDlgItem(IDC_UPDATE)->isEnabled());
        VirtualPrinter::Instance().ClearCallLog();
        // Queued ahead, since the question is asked inside OnBnClickedUpdate.
        dialogs_.AnswerMessageBox(brelo::IDYES, u"Do you still want to Continue?");
        page->OnBnClickedUpdate();
        EXPECT_EQ(WriteLengths(), c.blocks);
        EXPECT_EQ(Version(page).toStdString(), version);
        EXPECT_TRUE(page->Log().contains("Start Download."));
        EXPECT_TRUE(page->Log().contains("Apply transfered data."));
        EXPECT_EQ(page->State(), 0);
        EXPECT_FALSE(dlg.ReconnectPending());

        // What the printer received equals an independent computation.
        const std::string expected = dir_.File("expected.bin");
        const std::string cmd = "/usr/bin/python3 " + brelo::testing::SourceDir() +
                                "/tools/fermolt/tests/make_download.py " + path + " L 0 " + expected;
        // If the script fails there is nothing valid to compare with, so the test stops here.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(expected, std::ios::binary);
        const Bytes want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(VirtualPrinter::Instance().LastFirmwareDownload(c.device), want);
        // Ends the session with this printer before the next round reconfigures it.
        dlg_.reset();
    }
}

// Unlike a laminator, the printer module restarts after its update, so the device vanishes and has
// to be reopened. The call returns after that, with the same printer open, all seven pages present
// and no reconnect pending. Printer 1 is locked here, so the password is asked as well.
TEST_F(FermoltTest, PrinterUpdateRebootsIsReopenedAndShowsTheNewVersion) {
    Start(Printers());
    const std::string path = Write(dir_, "printer.bin", Image("", "P 2.00", 0x9000));
    CFermoltDlg& dlg = Open();
    CDevDlg* page = Page(0x40);
    // The preparation step looks at the page currently shown, so the printer's tab must be in
    // front or no password would be asked.
    dlg.Tabs()->widget()->setCurrentWidget(page->widget());
    page->SetDlgItemText(IDC_PATH, QString::fromStdString(path));
    dialogs_.AnswerMessageBox(brelo::IDYES, u"Do you still want to Continue?");
    bool asked = false;
    OnDialog("Password", [&](QDialog* d) {
        asked = true;
        d->findChild<QLineEdit*>()->setText("secret");
        Click(d, "OK");
    });
    page->OnBnClickedUpdate();
    EXPECT_TRUE(asked);
    const QString log = page->Log();
    EXPECT_TRUE(log.contains("Reboot...")) << log.toStdString();
    EXPECT_FALSE(log.contains("Printer Open Fail...")) << log.toStdString();
    EXPECT_FALSE(log.contains("Too long Initializing...")) << log.toStdString();
    EXPECT_EQ(Version(page), "P 2.00");
    EXPECT_FALSE(dlg.ReconnectPending());
    EXPECT_TRUE(dlg.Binder().IsOpened());
    EXPECT_EQ(dlg.DeviceName(), u"BRELO-P [USB:0001]");
    EXPECT_EQ(dlg.Pages().size(), 7u);
    // The password reached the printer only.
    EXPECT_FALSE(log.contains("secret"));
    // Goes through the arguments of each logged library call, not just the one that carries the
    // password.
    for (const auto& c : VirtualPrinter::Instance().CallLog()) EXPECT_EQ(c.args.find("secret"), std::string::npos);
}

// Three ways in which the restart does not come to its normal end. In each, the update must still
// return, report what happened and put the page back to state 0 instead of waiting forever.
TEST_F(FermoltTest, PrinterThatStaysAwayOrNeverEndsItsApplyPhase) {
    struct Case {
        const char* name;
        std::string timing;
        double scale;
        const char16_t* box;  // none: the log says the printer took too long
        const char* version;
    };
    // The timing text replaces the default one, so a key left out is truly absent. The apply phase
    // of 3600000 ms is an hour, twenty times the 180 s limit, so the limit ends the wait and not
    // the printer.
    const Case cases[] = {
        {"stays away", "ApplyMs=2000\nLeaveMs=3000\nFirmwareFaults=StayAway\n", kScale, u"Printer Open Fail...", "P 1.00"},
        // Reopened, its version was read again, but it never said it was ready.
        {"never reports ready", "ApplyMs=2000\nLeaveMs=3000\nRebootMs=3000\nInitMs=0\n", kScale, nullptr, "P 3"},
        // The apply wait is bounded: at this scale its 180 s pass in 1.8 s.
        {"endless apply", "ApplyMs=3600000\n", 0.01, u"Error while Firmware Downloading.", "P 1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overrides the scale from SetUp for this case; TearDown puts it back to 1.0.
        brelo::SetSleepScale(c.scale);
        // DownloadFlag=1 spares these cases the password dialog, for which no answer is armed.
        Start(Printers("DownloadFlag=1\n", "", c.timing));
        const std::string path = Write(dir_, "printer.bin", Image("", "P 3", 0x100));
        CFermoltDlg& dlg = Open();
        CDevDlg* page = Page(0x40);
        dlg.Tabs()->widget()->setCurrentWidget(page->widget());
        page->SetDlgItemText(IDC_PATH, QString::fromStdString(path));
        dialogs_.AnswerMessageBox(brelo::IDYES, u"Do you still want to Continue?");
        if (c.box) dialogs_.AnswerMessageBox(brelo::IDOK, c.box);
        page->OnBnClickedUpdate();
        // Zero pending answers proves that the expected boxes really appeared; an answer nobody
        // asked for would still be queued.
        EXPECT_EQ(dialogs_.PendingAnswers(), 0) << page->Log().toStdString();
        if (!c.box) {
            EXPECT_TRUE(page->Log().contains("Too long Initializing...")) << page->Log().toStdString();
        }
        EXPECT_EQ(page->State(), 0);
        EXPECT_EQ(Version(page).toStdString(), c.version);
        dlg_.reset();
    }
}

// Two failures that show the same message box but differ in the log: a rejected image has reached
// the apply phase, a refused block has not. The old version must still be shown after the
// rejection.
TEST_F(FermoltTest, RejectedImageAndRefusedBlockReportTheFailure) {
    // An image the printer rejects after its apply phase.
    Start(Printers("FirmwareFaults=RejectImage\n"));
    const std::string path = Write(dir_, "lam.bin", Image("Brelo P Laminator ver", "L 9", 0x100));
    Open();
    CDevDlg* page = Page(0x50);
    page->SetDlgItemText(IDC_PATH, QString::fromStdString(path));
    dialogs_.AnswerMessageBox(brelo::IDYES, u"Do you still want to Continue?");
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Error while Firmware Downloading.");
    page->OnBnClickedUpdate();
    EXPECT_TRUE(page->Log().contains("Apply transfered data."));
    EXPECT_EQ(Version(page), "L 1.00");
    EXPECT_EQ(page->State(), 0);
    dlg_.reset();

    // A block the network printer refuses fails the transfer too.
    Start(Printers());
    FermoltOptions o;
    CFermoltDlg& dlg = Open(o);
    dlg.CheckDlgButton(IDC_ALLOW_NETWORK, brelo::BST_CHECKED);
    dlg.OnBnClickedRefresh();
    Select("BRELO-P [NET:10.0.0.9]");
    page = Page(0x50);
    page->SetDlgItemText(IDC_PATH, QString::fromStdString(path));
    // Injected only now, after the device is open and selected, so that it meets the update's own
    // first write.
    VirtualPrinter::Instance().InjectResult("BreloP_ExWriteData", BL_F_DEVIO);
    dialogs_.AnswerMessageBox(brelo::IDYES, u"Do you still want to Continue?");
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Error while Firmware Downloading.");
    page->OnBnClickedUpdate();
    EXPECT_FALSE(page->Log().contains("Apply transfered data."));
    // One entry of 0x100 + 20 = 0x114 bytes: the whole download was tried once and not repeated
    // after the refusal.
    EXPECT_EQ(WriteLengths(), (std::vector<std::int32_t>{0x114}));
}

// A status read that fails during the apply wait must end the wait with its own message, and the
// log must carry the error code, rather than being taken for a rejected download.
TEST_F(FermoltTest, StatusErrorWhileAModuleAppliesIsReported) {
    Start(Printers("DownloadFlag=1\n"));
    const std::string path = Write(dir_, "lam.bin", Image("Brelo P Laminator ver", "L 2", 0x100));
    Open();
    CDevDlg* page = Page(0x50);
    page->SetDlgItemText(IDC_PATH, QString::fromStdString(path));
    // While the image goes out, the next status read is made to fail: the
    // first one of the apply wait.
    OnDialog("Transfer Progress", [](QDialog*) { VirtualPrinter::Instance().InjectResult("BreloP_GetStatus", BL_F_DEVIO); });
    dialogs_.AnswerMessageBox(brelo::IDYES, u"Do you still want to Continue?");
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Failed to Get Status.");
    page->OnBnClickedUpdate();
    EXPECT_TRUE(page->Log().contains("Failed to Get Status... (0x80000006)")) << page->Log().toStdString();
    EXPECT_EQ(page->State(), 0);
}

// The check at browse time is not enough, because a path can also be typed into the field. Both
// update buttons test the file again before they ask or send anything, which is why no answer to
// the continue question is queued.
TEST_F(FermoltTest, UpdateSendsOnlyAFileThatPassesTheCheck) {
    Start(Printers());
    const std::string printerImage = Write(dir_, "printer.bin", Image("", "P 2", 0x100));
    Open();
    CDevDlg* page = Page(0x50);
    page->SetDlgItemText(IDC_PATH, QString::fromStdString(printerImage));  // typed, never checked
    dialogs_.AnswerMessageBox(brelo::IDOK, u"The file is not for 'Laminator'.");
    page->OnBnClickedUpdate();
    dialogs_.AnswerMessageBox(brelo::IDOK, u"The file is not for 'Laminator'.");
    page->OnBnClickedManualUpdate();
    EXPECT_TRUE(WriteLengths().empty());
    EXPECT_EQ(page->State(), 0);

    // Switching the multi-input hopper's part re-tests the file.
    CDevDlg* mih = Page(0x20);
    mih->SetDlgItemText(IDC_PATH, QString::fromStdString(printerImage));  // a controller image: no marker
    // Selects the hopper part in the box only; the handler called below does the re-test. A failed
    // test clears the path, and without a path the manual update button is disabled.
    mih->Item<QComboBox>(IDC_PART)->setCurrentIndex(1);
    dialogs_.AnswerMessageBox(brelo::IDOK, u"The file is not for with 'Multi-Input-Hopper Hopper'.");
    mih->OnCbnSelchangePart();
    EXPECT_TRUE(mih->GetDlgItemText(IDC_PATH).isEmpty());
    EXPECT_FALSE(mih->GetDlgItem(IDC_MANUAL_UPDATE)->isEnabled());
}

// Asks the main window directly for the preparation that precedes a transfer, so each condition
// for the password dialog can be tested without sending an image. The second half checks that
// cancelling also stops a real update.
TEST_F(FermoltTest, SystemLockAsksForThePassword) {
    struct Case {
        const char* name;
        std::string extra;       // printer 1
        const char* device;
        const char* password;    // nullptr: Cancel
        bool asked;
        std::int32_t result;
        bool written;
    };
    const char* usb1 = "BRELO-P [USB:0001]";
    // A wrong password still counts as written: it is sent, and the refusal comes back from the
    // printer as the result. Cancel writes nothing. The short record asks for the password but
    // ends with 0 and no write. In the last three cases the dialog must not appear at all.
    const Case cases[] = {
        {"right password", "", usb1, "secret", true, 0, true},
        {"wrong password", "", usb1, "guess", true, BL_F_INVALIDPARAM, true},
        {"cancel", "", usb1, nullptr, true, kPrepareCancelled, false},
        {"short record", "DevParamSize=100\n", usb1, "secret", true, 0, false},
        {"download allowed", "DownloadFlag=1\n", usb1, "secret", false, 0, false},
        {"no lock status bytes", "", "BRELO-P [USB:0002]", "secret", false, 0, false},
        {"another model line", "", "BRELO-P [NET:10.0.0.9]", "secret", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The network printer gets the same status bytes as printer 1, so the last case cannot
        // pass merely because those bytes are missing. Printer 3 never has them.
        Start(Printers(c.extra, "StatusEx18=12\nStatusEx19=3\n"));
        CFermoltDlg& dlg = Open();
        dlg.CheckDlgButton(IDC_ALLOW_NETWORK, brelo::BST_CHECKED);
        dlg.OnBnClickedRefresh();
        Select(QString::fromUtf8(c.device));
        dlg.Tabs()->widget()->setCurrentWidget(Page(0x40)->widget());
        // Opening, refreshing and selecting also call the library; from here on the log holds only
        // what the preparation does.
        VirtualPrinter::Instance().ClearCallLog();
        bool asked = false;
        // Armed only where the dialog is expected; a helper without its dialog would go on polling
        // into the next case.
        if (c.asked)
            OnDialog("Password", [&](QDialog* d) {
                asked = true;
                if (c.password == nullptr) return Click(d, "Cancel");
                d->findChild<QLineEdit*>()->setText(c.password);
                Click(d, "OK");
            });
        // Returns after the password dialog has closed, so `asked` is final. The cast brings the
        // result back to 32 bits, where error codes with the top bit set compare equal to the
        // signed constants.
        const auto r = static_cast<std::int32_t>(brelo::SendMessage(dlg.GetSafeHwnd(), WM_PREPARE_MODULE));
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Called("BreloP_ExSetDevParam"), c.written);
        // Another page needs no preparation.
        for (const auto& p : dlg.Pages())
            if (p->Module() != 0x40) dlg.Tabs()->widget()->setCurrentWidget(p->widget());
        // The loop above leaves some page other than the printer's in front. No dialog helper is
        // armed any more, so the result has to come without a question.
        EXPECT_EQ(brelo::SendMessage(dlg.GetSafeHwnd(), WM_PREPARE_MODULE), 0);
        dlg_.reset();
    }

    // Cancel in the password dialog stops the update: nothing is sent.
    Start(Printers());
    const std::string path = Write(dir_, "printer.bin", Image("", "P 2", 0x100));
    CFermoltDlg& dlg = Open();
    CDevDlg* page = Page(0x40);
    dlg.Tabs()->widget()->setCurrentWidget(page->widget());
    page->SetDlgItemText(IDC_PATH, QString::fromStdString(path));
    // The continue question comes first and is accepted, so it is the password dialog alone that
    // stops the update.
    dialogs_.AnswerMessageBox(brelo::IDYES, u"Do you still want to Continue?");
    OnDialog("Password", [](QDialog* d) { Click(d, "Cancel"); });
    page->OnBnClickedUpdate();
    EXPECT_TRUE(WriteLengths().empty());
    EXPECT_FALSE(page->Log().contains("Start Download."));
    EXPECT_EQ(page->State(), 0);
    EXPECT_FALSE(dlg.ReconnectPending());
}

// The manual way asks no continue question, so just the one click is scripted. The dialog closes
// itself after its single transfer, which lets the page's call return. The 0x200 image and its
// header go out as one block of 0x214 bytes.
TEST_F(FermoltTest, ManualUpdateTransfersOnce) {
    Start(Printers());
    const std::string path = Write(dir_, "flip.bin", Image("Brelo P Flipper ver", "F 2", 0x200));
    CFermoltDlg& dlg = Open();
    CDevDlg* page = Page(0x60);
    dlg.Tabs()->widget()->setCurrentWidget(page->widget());
    page->SetDlgItemText(IDC_PATH, QString::fromStdString(path));
    OnDialog("Manual Update Instruction", [](QDialog* d) { Click(d, "Transfer"); });
    page->OnBnClickedManualUpdate();
    EXPECT_TRUE(page->Log().contains("Apply transfered data."));
    EXPECT_EQ(WriteLengths(), (std::vector<std::int32_t>{0x214}));
    EXPECT_FALSE(dlg.ReconnectPending());  // only a printer page expects a reboot
}

// A close request during a page operation is put off, not lost: the window stays until the
// operation ends and then closes without a second request.
TEST_F(FermoltTest, CloseWaitsForARunningUpdateAndMissingLibraryEnds) {
    Start(Printers());
    CFermoltDlg& dlg = Open();
    dlg.BeginPageOperation();
    brelo::SendMessage(dlg.GetSafeHwnd(), brelo::WM_CLOSE);
    EXPECT_TRUE(dlg.widget()->isVisible());
    dlg.EndPageOperation();
    EXPECT_TRUE(Until([&] { return !dlg.widget()->isVisible(); }));
    dlg_.reset();

    FermoltOptions o;
    // A path in the test's own folder where no library has been placed. Create still succeeds; the
    // message box and the closing follow while messages are pumped.
    o.libraryPath = dir_.File("BreloCommP.so");
    dialogs_.AnswerMessageBox(brelo::IDOK, u"BreloCommP.dll Load Failed !!!");
    CFermoltDlg missing(o);
    ASSERT_TRUE(missing.Create());
    EXPECT_TRUE(Until([&] { return !missing.widget()->isVisible(); }));
}

// An event line holds a tick count, a kind and a name, and is delivered once that tick is reached.
// Each line yields two messages, the event itself and then the general node change, so one removal
// gives two entries and the arrival brings the count to four. There is no fixture here, so the 400
// ms are not scaled by it.
TEST(FermoltDeviceEvents, LinesAreDeliveredWhenTheirTimeComes) {
    brelo::testing::TempDir dir;
    const std::string file = dir.Write("events", "1 removal Old\n");  // before the start: not delivered
    // Filled by the window callback through a reference, so it must outlive the window registered
    // below.
    std::vector<brelo::WPARAM> got;
    brelo::HWND hwnd = brelo::RegisterWindow([&](brelo::HWND, brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM) {
        if (msg == brelo::WM_DEVICECHANGE) got.push_back(w);
        return brelo::LRESULT{0};
    });
    {
        // The inner scope ends the service before its target window is unregistered.
        DeviceChangeService service(hwnd, file);
        ASSERT_TRUE(service.Start());
        const std::uint64_t now = brelo::TickCount();
        // The temporary stream is closed at the end of this statement, so both lines are on disk
        // before the pumping starts. Appending keeps the old line that must not be delivered.
        std::ofstream(file, std::ios::app) << now << " removal P\n" << now + 400 << " arrival P\n";
        ASSERT_TRUE(Until([&] { return got.size() >= 2; }, 3000));
        EXPECT_EQ(got, (std::vector<brelo::WPARAM>{DBT_DEVICEREMOVECOMPLETE, DBT_DEVNODES_CHANGED}));
        // Holds only if the removal did not wait for the later line, and shows that two messages
        // came from one event.
        EXPECT_LT(brelo::TickCount(), now + 400);  // the arrival is still to come
        ASSERT_TRUE(Until([&] { return got.size() >= 4; }, 3000));
        EXPECT_EQ(got[2], DBT_DEVICEARRIVAL);
    }
    brelo::UnregisterWindow(hwnd);
}

// Run under Xvfb by the screenshot test: the main window with its tabs.
TEST_F(FermoltTest, Screenshot) {
    // The variable gives the main picture's file name and doubles as the switch: without it the
    // test is skipped, so an ordinary run needs no X server.
    const char* out = std::getenv("FERMOLT_SCREENSHOT");
    if (out == nullptr) GTEST_SKIP() << "only under Xvfb";
    Start(Printers());
    CFermoltDlg& dlg = Open();
    dlg.Tabs()->widget()->setCurrentWidget(Page(0x40)->widget());
    // The condition is never true, so this simply processes messages for 300 ms to let the window
    // settle; the result is of no interest.
    Until([] { return false; }, 300);
    EXPECT_EQ(dlg.GetWindowText(), "Vexolo P Firmware Downloader v1.2.0.0 (Linux)");
    brelo::testing::ExpectCleanWindow(dlg.widget(), QStringLiteral("fermolt_main.png"));
    // Every module's tab, each in the row without scrolling.
    QTabWidget* tabs = dlg.Tabs()->widget();
    // right() is the last pixel inside a tab, so the furthest allowed value is the row's width
    // minus one.
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_LE(tabs->tabBar()->tabRect(i).right(), tabs->tabBar()->width() - 1)
            << tabs->tabText(i).toStdString() << " lies beyond the tab row's end";
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        brelo::testing::ExpectCleanWindow(dlg.widget(), QStringLiteral("fermolt_tab%1.png").arg(i));
    }
    // The tab shown before the loop is brought back, as the pictures saved below are of the main
    // view.
    tabs->setCurrentIndex(current);
    // With the xcb platform the picture is taken of the X screen itself; on other platforms there
    // is no such screen, and the window draws itself instead.
    const QImage shot = QGuiApplication::platformName() == QLatin1String("xcb") ? brelo::testing::ScreenFromOutside()
                                                                              : dlg.widget()->grab().toImage();
    EXPECT_TRUE(dlg.widget()->grab().save(QString::fromUtf8(out)));
    EXPECT_TRUE(shot.save(QString::fromUtf8(out).replace(".png", "_screen.png")));

    // The smaller dialogs, as they open.
    const QString base = QString::fromUtf8(out).replace("_main.png", "");
    // Create shows a dialog without entering a modal loop, so the test goes on and can take its
    // picture. Each one is hidden again so that it does not cover the next.
    CPWDlg pw;
    ASSERT_TRUE(pw.Create());
    brelo::testing::ExpectCleanWindow(pw.widget(), QStringLiteral("fermolt_password.png"));
    pw.widget()->hide();
    EXPECT_TRUE(pw.widget()->grab().save(base + "_password.png"));
    CManualUpdateDlg manual;
    // Without a binder the dialog would post itself a close as it opens.
    manual.SetBinder(&dlg.Binder());
    ASSERT_TRUE(manual.Create());
    brelo::testing::ExpectCleanWindow(manual.widget(), QStringLiteral("fermolt_manual.png"));
    manual.widget()->hide();
    EXPECT_TRUE(manual.widget()->grab().save(base + "_manual.png"));
    CTransferProgressDlg transfer;
    transfer.SetBinder(&dlg.Binder());
    transfer.SetTarget(0x40, kSubNone);
    // Any non-empty name will do, as the bytes are given directly. No main window is set, so the
    // connection kind is 0 and the 0x4000 + 20 = 0x4014 bytes would go out in a single block.
    transfer.SetImage(u"image.bin", Bytes(0x4000, 1));
    ASSERT_TRUE(transfer.Create());
    // Taken at once: it closes itself when the image is sent.
    brelo::testing::ExpectCleanWindow(transfer.widget(), QStringLiteral("fermolt_transfer.png"), 120);
    EXPECT_TRUE(transfer.widget()->grab().save(base + "_transfer.png"));
    // Ends the dialog by hand; its destructor then stops the timers and frees the buffer if the
    // transfer has not finished by itself.
    transfer.EndDialog(brelo::IDCANCEL);
}

}  // namespace
}  // namespace fermolt::test
