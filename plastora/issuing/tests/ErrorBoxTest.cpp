// The printer error box offscreen: message line, detail per model, folding
// back, the device I/O line, and a box asked for from a worker thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <thread>

#include "IssuingSupport.h"
#include "issuing/ErrorBox.h"

namespace {

// Holds values copied out while the script has the dialog, so the assertions can run after the box
// call has returned.
struct Seen {
    QString message, detail;
    bool detailVisible = false;
    QSize size, foldedSize;
    QPoint okPos, detailPos, foldedOkPos;
    bool folded = false;
};

// Installs a script, raises the box and returns what the script read. The script presses Detail
// twice and then OK, so one call covers the folded, unfolded and refolded states.
Seen Show(int model, int result, std::uint64_t status, int lastError = 0) {
    Seen seen;
    SetPrinterErrorBoxScript([&](CMsgBoxDlg& dlg) {
        seen.message = dlg.GetDlgItemText(IDC_MSGBOX_TEXT);
        // The folded geometry has to be read before the first Detail click, as it is the baseline
        // for both the growth check and the refold check.
        seen.foldedSize = dlg.widget()->size();
        seen.foldedOkPos = dlg.GetDlgItem(brelo::IDOK)->pos();
        dlg.Item<QPushButton>(IDC_MSGBOX_DETAIL)->click();
        seen.detail = dlg.DetailText();
        // isVisibleTo asks whether the text would show if the dialog were shown, so the answer
        // doesn't depend on the window being on screen.
        seen.detailVisible = dlg.GetDlgItem(IDC_MSGBOX_DETAILTEXT)->isVisibleTo(dlg.widget());
        seen.size = dlg.widget()->size();
        seen.okPos = dlg.GetDlgItem(brelo::IDOK)->pos();
        seen.detailPos = dlg.GetDlgItem(IDC_MSGBOX_DETAIL)->pos();
        dlg.Item<QPushButton>(IDC_MSGBOX_DETAIL)->click();
        seen.folded = !dlg.GetDlgItem(IDC_MSGBOX_DETAILTEXT)->isVisibleTo(dlg.widget()) &&
                      dlg.widget()->size() == seen.foldedSize && dlg.GetDlgItem(brelo::IDOK)->pos() == seen.foldedOkPos;
        dlg.Item<QPushButton>(brelo::IDOK)->click();
    });
    ShowPrinterError(model, result, status, lastError);
    // The lambda refers to the local seen, so it must not stay installed once this function
    // returns.
    SetPrinterErrorBoxScript(nullptr);
    return seen;
}

class ErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        issuingtest::KeyTexts({"M0102", "M0107", "BL_F_PRINT", "BL_F_DEVIO", "E0019", "E0006", "M0084", "F0024"});
    }
};

TEST_F(ErrorBoxTest, MessageAndDetailPerModel) {
    struct Case {
        const char* what;
        int model;
        // Codes such as 0x8000001A don't fit a positive int; the cast makes this one -2147483622.
        int result;
        std::uint64_t status;
        const char* message;
        const char* detail;
    };
    // Bits 54 and 32 together, which the first row expects as two detail lines, each ending in
    // CRLF. The ull suffix is needed because shifting a plain int that far is undefined.
    const std::uint64_t p = (1ull << 54) | (1ull << 32);
    const Case cases[] = {
        {"BRELO-P status decoded", 6, static_cast<int>(0x8000001Au), p, "BL_F_PRINT", "E0019\r\nE0006\r\n"},
        {"a check's verdict", 8, -1, 1ull << 51, "M0107", "M0084\r\nF0024\r\n"},
        {"model outside 1..8", 0, static_cast<int>(0x8000001Au), p, "BL_F_PRINT", "M0102"},
        {"no condition of the family", 6, static_cast<int>(0x8000001Au), 1ull << 21, "BL_F_PRINT", "M0102"},
        {"laser set-up: model 7, status 0", 7, static_cast<int>(0x8000001Au), 0, "BL_F_PRINT", "M0102"},
        {"device I/O: the captured error first", 2, static_cast<int>(0x80000006u), 0, "BL_F_DEVIO",
         "GetLastError = 13\r\nM0102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row passes 13 as the last error, but only the device I/O row expects it in the
        // detail, so the others also prove that it stays out.
        const Seen s = Show(c.model, c.result, c.status, 13);
        EXPECT_EQ(s.message, QString::fromLatin1(c.message));
        EXPECT_EQ(s.detail, QString::fromLatin1(c.detail));
        EXPECT_TRUE(s.detailVisible);
        // Unfolding adds exactly 100 to the height and moves OK down by the same amount, with
        // Detail still level with it.
        EXPECT_EQ(s.size.height(), s.foldedSize.height() + 100);
        EXPECT_EQ(s.okPos.y(), s.foldedOkPos.y() + 100);
        EXPECT_EQ(s.detailPos.y(), s.okPos.y());
        EXPECT_TRUE(s.folded);  // Detail twice: first size, places and hidden text
    }
}

TEST_F(ErrorBoxTest, ShownFromAWorkerThreadOnTheGuiThread) {
    // Atomic because the GUI thread polls done while the worker sets it.
    std::atomic<bool> onGui{false}, done{false};
    SetPrinterErrorBoxScript([&](CMsgBoxDlg& dlg) {
        onGui = QThread::currentThread() == qApp->thread();
        dlg.Item<QPushButton>(brelo::IDOK)->click();
    });
    std::thread worker([&] {
        ShowPrinterError(5, static_cast<int>(0x8000001Au), 0);
        done = true;
    });
    // This thread keeps handling events until the worker's call returns. Joining first would block
    // the thread the box has to run on, and neither would finish.
    QEventLoop loop;
    while (!done) loop.processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    SetPrinterErrorBoxScript(nullptr);
    EXPECT_TRUE(onGui);
}

TEST_F(ErrorBoxTest, Screenshot) {
    const char* out = std::getenv("ISSUING_SHOT");
    if (!out) GTEST_SKIP() << "ISSUING_SHOT not set";
    SetPrinterErrorBoxScript([&](CMsgBoxDlg& dlg) {
        // The variable is a path prefix: /tmp/box gives /tmp/box-folded.png and
        // /tmp/box-detail.png.
        dlg.widget()->grab().save(QString::fromLocal8Bit(out) + "-folded.png");
        dlg.Item<QPushButton>(IDC_MSGBOX_DETAIL)->click();
        dlg.widget()->grab().save(QString::fromLocal8Bit(out) + "-detail.png");
        dlg.Item<QPushButton>(brelo::IDOK)->click();
    });
    ShowPrinterError(6, static_cast<int>(0x8000001Au), (1ull << 54) | (1ull << 32));
    SetPrinterErrorBoxScript(nullptr);
}

}  // namespace
