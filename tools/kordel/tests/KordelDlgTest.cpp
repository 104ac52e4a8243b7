// The dialog's buttons and the hand-over of lines and errors from the
// monitor thread to the window thread.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QThread>

#include "FakePcsc.h"
#include "KordelDlg.h"
#include "framework/Messages.h"
#include "platform/MessageBox.h"
#include "testing/TempDir.h"

namespace kordel::test {
namespace {

// Runs the real dialog on the test's thread while its monitor works on a thread of its own against
// the scripted service. Lines and errors cross from one thread to the other, so the tests pump
// messages until the expected state shows, for 5 seconds at most, instead of checking at once.
// Buttons are clicked from code, and after each click the held thread, the button states and the
// fake's context counts are compared.
bool Enabled(CKordelDlg& dlg, int id) { return dlg.GetDlgItem(id)->isEnabled(); }

void Click(CKordelDlg& dlg, int id) { dlg.Item<QAbstractButton>(id)->click(); }

// Waits for at least `count` lines and gives false after 5 seconds. Callers assert on it, because
// item(i) is null for a row that does not exist.
bool WaitLines(CKordelDlg& dlg, int count) {
    return brelo::PumpMessagesUntil([&] { return dlg.List()->count() >= count; }, 5000);
}

TEST(KordelDialog, StartsWithTheDialogAndShowsLines) {
    brelo::testing::TempDir dir;
    FakePcsc fake;
    fake.passes = {
        Step({"Reader A", "Reader B"}, {0x12, 0x22}, {{}, {0x3B, 0x8F}}),
    };
    CKordelDlg dlg(fake, dir.path());
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetWindowText(), "Kordel");
    EXPECT_TRUE(dlg.HasThread());
    EXPECT_FALSE(Enabled(dlg, IDC_START));
    EXPECT_TRUE(Enabled(dlg, IDC_STOP));
    ASSERT_TRUE(WaitLines(dlg, 2));
    // Only the end of the text is compared: the clock is not pinned here, so the leading date and
    // time differ from run to run.
    EXPECT_TRUE(dlg.List()->item(0)->text().endsWith("Reader A:  0x00000012  There is NO card in the reader.  "));
    EXPECT_TRUE(dlg.List()->item(1)->text().endsWith("(ATR= 3B 8F)  "));
    EXPECT_EQ(dlg.List()->currentRow(), 1);  // the last line is selected

    Click(dlg, IDC_CLEAR);
    // The count stays at 0 because the one scripted pass is used up and the idle passes after it
    // only time out.
    EXPECT_EQ(dlg.List()->count(), 0);

    Click(dlg, IDC_STOP);
    EXPECT_FALSE(dlg.HasThread());
    EXPECT_FALSE(dlg.MonitorRunning());
    EXPECT_TRUE(Enabled(dlg, IDC_START));
    EXPECT_FALSE(Enabled(dlg, IDC_STOP));
    // Read straight after the click, without pumping: Stop has to wait for the monitor to release
    // its context before it returns.
    EXPECT_EQ(fake.releaseCalls, 1);

    // Start again: a new thread and a new context.
    Click(dlg, IDC_START);
    EXPECT_TRUE(dlg.HasThread());
    // The thread is held as soon as Start returns, but the running flag is set later by the thread
    // itself, so it has to be waited for before the second context is counted.
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return dlg.MonitorRunning(); }, 5000));
    EXPECT_EQ(fake.establishCalls, 2);

    // Close stops the monitor and ends the dialog.
    Click(dlg, IDC_CLOSE);
    EXPECT_FALSE(dlg.HasThread());
    EXPECT_EQ(fake.releaseCalls, 2);
    EXPECT_EQ(dlg.Result(), brelo::IDCANCEL);
    EXPECT_FALSE(dlg.widget()->isVisible());
}

TEST(KordelDialog, NoServiceShowsOneBoxOnTheWindowThread) {
    std::vector<std::u16string> boxes;
    bool onGuiThread = false;
    auto old = brelo::SetMessageBoxHandler([&](const brelo::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return brelo::IDOK;
    });
    FakePcsc fake;
    fake.establishRc = static_cast<LONG>(SCARD_E_NO_SERVICE);
    {
        CKordelDlg dlg(fake);
        ASSERT_TRUE(dlg.Create());
        ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !boxes.empty(); }, 5000));
        EXPECT_EQ(boxes, (std::vector<std::u16string>{u"SCardEstablishContext() Failed... (err=8010001D)\n"
                                                        "The smart-card service (pcscd) is not running: start it and "
                                                        "open Kordel again.\n"}));
        EXPECT_TRUE(onGuiThread);
        // The buttons stay as while running; Stop returns at once.
        EXPECT_FALSE(Enabled(dlg, IDC_START));
        EXPECT_TRUE(Enabled(dlg, IDC_STOP));
        Click(dlg, IDC_START);  // a thread is still held: nothing happens
        EXPECT_EQ(fake.establishCalls, 1);
        Click(dlg, IDC_STOP);
        EXPECT_FALSE(dlg.HasThread());
        EXPECT_TRUE(Enabled(dlg, IDC_START));
    }
    // The handler captures locals of this test by reference. It is put back only after the inner
    // block has destroyed the dialog and its monitor.
    brelo::SetMessageBoxHandler(old);
}

TEST(KordelDialog, EscapeAndDestructionStopTheMonitor) {
    FakePcsc fake;
    {
        CKordelDlg dlg(fake);
        ASSERT_TRUE(dlg.Create());
        ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return dlg.MonitorRunning(); }, 5000));
        dlg.widget()->reject();  // Escape
        EXPECT_FALSE(dlg.HasThread());
        EXPECT_EQ(fake.releaseCalls, 1);
        // Started once more so that the destructor meets a running monitor. The fake lives outside
        // the block and so outlasts the thread; the second release shows that destruction stopped
        // it.
        Click(dlg, IDC_START);
        ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return dlg.MonitorRunning(); }, 5000));
    }
    EXPECT_EQ(fake.releaseCalls, 2);
}

}  // namespace
}  // namespace kordel::test
