// The main dialog against the virtual printer: a printers.ini written by
// hand into a private root, the stand-in library by full path, message
// boxes recorded (and answered OK), delays shortened.
#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SubDlgMagnetic.h"
#include "SubDlgMove.h"
#include "TravikDlg.h"
#include "TravikIds.h"
#include "framework/Messages.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "printlib/ModuleTypes.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace travik::test {

// The product ids decide which printers the dialog lists: 0x1200 and 0x120F fall in the default
// block, 0x1300 does not. Tests rely on the order too, as one removes the first and last device to
// leave just the second. The module addresses of the first printer give the strip types 1, 4, 6,
// 6, 7.
inline const char* kPrintersIni = R"([Printers]
Count=3

[Printer1]
Library=P
Name=BRELO-P [USB:0001]
DeviceName=BRELO-P USB 0001
ProductId=0x1200
Modules=0x10,0x40,0x60,0x62,0x70
MagEncoder=0x40

[Printer2]
Library=P
Name=Other line
DeviceName=OTHER USB 0002
ProductId=0x1300
Modules=0x10,0x40

[Printer3]
Library=P
Name=BRELO-P [USB:0003]
DeviceName=BRELO-P USB 0003
ProductId=0x120F
Modules=0x20,0x40,0x61,0x70
MagEncoder=0x40
)";

// A copy of what a message box was asked to show, with the text already in UTF-8.
struct Box {
    std::string text;
    std::uint32_t flags;
};

// Each test gets a freshly configured virtual printer, and a dialog once it calls Open or
// Connected. The helpers that go through dlg_ (Move, Mag, Log) need one of these calls first.
class TravikTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_.emplace();
        const std::string ini = dir_.Write("printers.ini", kPrintersIni);
        // If this fails, SetUp returns at once and the test body is skipped, but TearDown still
        // runs.
        ASSERT_TRUE(vp().Configure(ini));
        vp().ClearCallLog();
        brelo::SetSleepScale(0.01);
        // The handler captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. The lock allows a box to be raised on a thread other than the test's.
        brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            boxes_.push_back({brelo::U16ToUtf8(r.text), r.flags});
            return brelo::IDOK;
        });
    }
    void TearDown() override {
        // The dialog goes first, while the handler is still in place, so a box raised during
        // closing is recorded too.
        dlg_.reset();
        brelo::SetMessageBoxHandler(nullptr);
        brelo::SetSleepScale(1.0);
    }

    static brelo::vprinter::VirtualPrinter& vp() { return brelo::vprinter::VirtualPrinter::Instance(); }

    // Builds the dialog as the program does and lets the posted Refresh run.
    CTravikDlg& Open(bool expert = false, std::int32_t baseProductId = brelo::modules::kBreloPBaseProductId) {
        CTravikDlg::Options o;
        o.baseProductId = baseProductId;
        o.libraryPath = brelo::testing::BinDir() + "/BreloCommP.so";
        o.showExpert = expert;
        // The new dialog is built before the assignment destroys the old one. A test that opens a
        // second dialog therefore calls dlg_.reset() beforehand, and references to the old dialog
        // end there.
        dlg_ = std::make_unique<CTravikDlg>(o);
        dlg_->Create();
        brelo::PumpMessages();
        return *dlg_;
    }
    // Opens the dialog and connects to the printer of the given list entry.
    CTravikDlg& Connected(const QString& device = QStringLiteral("BRELO-P USB 0001"), bool expert = false) {
        CTravikDlg& d = Open(expert);
        QComboBox* list = d.Item<QComboBox>(IDC_DEVICE_LIST);
        // A name that is not listed makes findText return -1, which clears the selection. With the
        // default block this is the case for "OTHER USB 0002".
        list->setCurrentIndex(list->findText(device));
        d.OnBnClickedConnect();
        // EXPECT is used because ASSERT works only in functions that return void.
        EXPECT_TRUE(d.IsConnected());
        brelo::PumpMessages();
        return d;
    }
    CSubDlgMove& Move() { return *dynamic_cast<CSubDlgMove*>(dlg_->FindPage(IDD_PAGE_MOVE)); }
    CSubDlgMagnetic& Mag() { return *dynamic_cast<CSubDlgMagnetic*>(dlg_->FindPage(IDD_PAGE_MAGNETIC)); }

    // The entries called, leaving out the status polling.
    static std::vector<std::string> Calls() {
        // Polling calls arrive at times the test can't predict, so leaving them out makes exact
        // comparisons possible. This also hides a BreloP_GetStatus made by a button; look for that
        // one with CallsOf.
        std::vector<std::string> out;
        for (const auto& c : vp().CallLog())
            if (c.entry != "BreloP_GetModuleState" && c.entry != "BreloP_GetStatus") out.push_back(c.entry);
        return out;
    }
    static std::vector<brelo::vprinter::CallRecord> CallsOf(const std::string& entry) {
        // Records keep the order of the log, so [0] is the earliest matching call since the last
        // ClearCallLog.
        std::vector<brelo::vprinter::CallRecord> out;
        for (const auto& c : vp().CallLog())
            if (c.entry == entry) out.push_back(c);
        return out;
    }
    // The arguments of each call of an entry, as logged.
    static std::vector<std::string> ArgsOf(const std::string& entry) {
        std::vector<std::string> out;
        for (const auto& c : CallsOf(entry)) out.push_back(c.args);
        return out;
    }
    std::vector<Box> Boxes() {
        // The copy is made under the lock, so the caller can walk through it while further boxes
        // are recorded.
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }
    std::vector<std::string> BoxTexts() {
        // Takes no lock itself: Boxes() does, and locking the same std::mutex twice on one thread
        // is not allowed.
        std::vector<std::string> out;
        for (const auto& b : Boxes()) out.push_back(b.text);
        return out;
    }
    void ClearBoxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.clear();
    }
    // The model behind the printer, under the printer's lock.
    template <class F>
    void OnModel(F f) {
        vp().Call("test", 0, "", [&](brelo::vprinter::Model& m) {
            f(m);
            return 0;
        });
    }
    QString Log() const { return dlg_->Item<QPlainTextEdit>(IDC_TEST_LOG)->toPlainText(); }

    // Declared first and so destroyed last, after the temporary directory and the dialog pointer.
    std::optional<brelo::testing::ScopedBreloRoot> root_;
    brelo::testing::TempDir dir_;
    std::unique_ptr<CTravikDlg> dlg_;
    std::mutex mutex_;
    std::vector<Box> boxes_;
};

// The combo's entries as "text=data" (data in hexadecimal).
inline std::vector<std::string> Entries(const QComboBox* c) {
    // An entry without data reads as 0, so "BRELO-P USB 0001=0" does not tell missing data from a
    // stored zero.
    std::vector<std::string> out;
    for (int i = 0; i < c->count(); ++i)
        out.push_back(c->itemText(i).toStdString() + "=" + QString::number(c->itemData(i).toUInt(), 16).toStdString());
    return out;
}

}  // namespace travik::test
