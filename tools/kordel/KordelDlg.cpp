// Kordel's dialog: the event list and its buttons, the monitor thread
// started and stopped, and its lines and errors taken over by messages sent
// to the window thread.
#include "KordelDlg.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QListWidget>
#include <QStyle>

#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace kordel {
namespace {

using namespace brelo;

// Messages from the monitor thread, sent (not posted) so the thread goes on
// only after the window thread has taken the text.
constexpr UINT WM_KORDEL_LINE = WM_APP + 1;   // lParam: const std::string*
constexpr UINT WM_KORDEL_ERROR = WM_APP + 2;  // lParam: const std::string*

// How long Stop waits for the monitor to end: far beyond one status wait.
constexpr UINT kStopWaitMs = 10000;
constexpr UINT kStopStepMs = 200;

DialogTemplate KordelTemplate() {
    DialogTemplate t;
    t.id = IDD_KORDEL_DIALOG;
    t.caption = u"Kordel";
    t.cx = 400;
    t.cy = 222;
    t.controls = {
        {Ctl::ListBox, IDC_LIST, u"", 7, 7, 386, 186, CTL_BORDER},
        {Ctl::Button, IDC_START, u"Start", 7, 201, 50, 14},
        {Ctl::Button, IDC_STOP, u"Stop", 61, 201, 50, 14},
        {Ctl::Button, IDC_CLEAR, u"Clear", 115, 201, 50, 14},
        {Ctl::Button, IDC_CLOSE, u"Close", 343, 201, 50, 14},
    };
    return t;
}

}  // namespace

CKordelDlg::CKordelDlg(PcscApi& api, std::string logFolder, QWidget* parent)
    : Dialog(KordelTemplate(), parent), api_(api), logFolder_(std::move(logFolder)) {}

CKordelDlg::~CKordelDlg() {
    // The thread sends to this window: end it before the window goes.
    OnStop();
    JoinThread();
    DestroyHandle();
}

QListWidget* CKordelDlg::List() const { return Item<QListWidget>(IDC_LIST); }

bool CKordelDlg::OnInitDialog() {
    // The application's icon, as the big and the small one.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon);
    widget()->setWindowIcon(icon);
    thread_.reset();
    OnStart();
    return true;
}

bool CKordelDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_START: OnStart(); return true;
    case IDC_STOP: OnStop(); return true;
    case IDC_CLEAR: OnClear(); return true;
    case IDC_CLOSE: SendMessage(WM_CLOSE); return true;
    default: return false;
    }
}

void CKordelDlg::OnStart() {
    if (thread_) return;
    flags_.keepRunning = true;
    threadDone_ = false;
    const HWND self = GetSafeHwnd();
    MonitorHooks hooks;
    hooks.logFolder = logFolder_;
    hooks.addLine = [self](const std::string& line) {
        brelo::SendMessage(self, WM_KORDEL_LINE, 0, reinterpret_cast<LPARAM>(&line));
    };
    hooks.showError = [self](const std::string& text) {
        brelo::SendMessage(self, WM_KORDEL_ERROR, 0, reinterpret_cast<LPARAM>(&text));
    };
    thread_ = std::make_unique<std::thread>([this, hooks] {
        RunMonitor(api_, flags_, hooks);
        threadDone_ = true;
    });
    EnableDlgItem(IDC_START, false);
    EnableDlgItem(IDC_STOP, true);
}

void CKordelDlg::OnStop() {
    if (!thread_) return;
    const bool wasRunning = flags_.running;
    flags_.keepRunning = false;
    if (wasRunning) {
        // Keep serving the thread's lines while it finishes its last wait.
        for (UINT waited = 0; flags_.running && waited < kStopWaitMs; waited += kStopStepMs)
            PumpMessagesUntil([this] { return !flags_.running; }, kStopStepMs);
    }
    JoinThread();
    EnableDlgItem(IDC_START, true);
    EnableDlgItem(IDC_STOP, false);
}

void CKordelDlg::JoinThread() {
    if (!thread_) return;
    // The thread may still be handing over a message: serve it until the
    // thread has returned, then join.
    PumpMessagesUntil([this] { return threadDone_.load(); }, kStopWaitMs);
    thread_->join();
    thread_.reset();
}

void CKordelDlg::OnClear() {
    if (QListWidget* list = List()) list->clear();
}

void CKordelDlg::OnOK() {
    OnStop();
    Dialog::OnOK();
}

void CKordelDlg::OnCancel() {
    OnStop();
    Dialog::OnCancel();
}

void CKordelDlg::AddLine(const std::string& line) {
    QListWidget* list = List();
    if (!list) return;
    list->addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    list->setCurrentRow(list->count() - 1);
}

LRESULT CKordelDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_KORDEL_LINE:
        AddLine(*reinterpret_cast<const std::string*>(lParam));
        return 0;
    case WM_KORDEL_ERROR: {
        const auto* text = reinterpret_cast<const std::string*>(lParam);
        brelo::MessageBox(Utf8ToU16(*text), u"Kordel", MB_OK, widget());
        return 0;
    }
    case WM_CLOSE:
        OnStop();
        EndDialog(IDCANCEL);
        return 0;
    default:
        return Dialog::WindowProc(msg, wParam, lParam);
    }
}

}  // namespace kordel
