// The status window: the refresh thread asking for the last echo, and the
// reply header decoded into its flags, their names and the mode.
#include "DlgStatus.h"

#include <QListWidget>

#include "PendorIds.h"
#include "platform/Format.h"

namespace pendor {

namespace {

using namespace brelo;

DialogTemplate StatusTemplate() {
    DialogTemplate t;
    t.id = IDD_DLG_STATUS;
    t.cx = 111;
    t.cy = 228;
    t.style = DLG_CHILD;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Status", 7, 7, 97, 8},
        {Ctl::Edit, IDC_EDIT_FLAGS, u"", 7, 18, 97, 14, CTL_READONLY},
        {Ctl::ListBox, IDC_LIST_FLAGS, u"", 7, 36, 97, 168, CTL_BORDER},
        {Ctl::Static, IDC_STATIC_MODE, u"Application", 7, 210, 97, 10},
    };
    return t;
}

constexpr const char16_t* kHighNames[4] = {u"Rejected", u"Reply", u"Broadcast", u"Request"};  // bits 4..7
constexpr const char16_t* kLowNames[4] = {u"ERROR", u"Running", u"Card is in", u"Initializing"};  // bits 0..3

}  // namespace

CDlgStatus::CDlgStatus(QWidget* parent, const std::atomic<int>* closing)
    : Dialog(StatusTemplate(), parent), closing_(closing) {}

// StopRefresh comes first because the thread uses this object's mutex, condition and flags, and
// destroying a std::thread that is still joinable ends the process.
CDlgStatus::~CDlgStatus() {
    StopRefresh();
    DestroyHandle();
}

bool CDlgStatus::OnInitDialog() {
    SetDlgItemText(IDC_EDIT_FLAGS, QStringLiteral("00"));
    SetDlgItemText(IDC_STATIC_MODE, QString());
    return true;
}

// Expects at least eight readable bytes, since h[7] is read; null is ignored. When bytes 6 and 7
// are not 01 00, only the list changes, and the hex field and the mode keep their last text.
void CDlgStatus::ShowHeader(const std::uint8_t* h) {
    if (!h) return;
    auto* list = Item<QListWidget>(IDC_LIST_FLAGS);
    if (!list) return;
    if (h[6] != 0x01 || h[7] != 0) {
        list->clear();
        list->addItem(QStringLiteral("*** Not Connected ***"));
        return;
    }
    const std::uint8_t f = h[3];
    SetDlgItemText(IDC_EDIT_FLAGS, QString::fromStdU16String(Format(u"%02X", f)));
    list->clear();
    // Counting down while inserting at row 0 leaves the names in ascending bit order: for f =
    // 0x90, "Request" goes in first and "Rejected" then lands above it.
    for (int bit = 7; bit >= 4; --bit)
        if (f & (1u << bit)) list->insertItem(0, QString::fromStdU16String(kHighNames[bit - 4]));
    int at = 0;
    // The divider appears only if a high flag was listed, and the low names are then inserted
    // below it. With f = 0x26 the list holds "Reply" and the divider, at is 2, and the result ends
    // in "Running", "Card is in".
    if (list->count() > 0) {
        list->addItem(QStringLiteral("----------------"));
        at = list->count();
    }
    for (int bit = 3; bit >= 0; --bit)
        if (f & (1u << bit)) list->insertItem(at, QString::fromStdU16String(kLowNames[bit]));
    const std::uint8_t mode = h[5];
    SetDlgItemText(IDC_STATIC_MODE, mode == 0   ? QStringLiteral("Application")
                                    : mode == 1 ? QStringLiteral("Boot Loader")
                                                : QString::fromStdU16String(Format(u"Unknown (%02X)", mode)));
}

QString CDlgStatus::FlagsText() const { return GetDlgItemText(IDC_EDIT_FLAGS); }

QStringList CDlgStatus::FlagLines() const {
    QStringList out;
    if (auto* list = Item<QListWidget>(IDC_LIST_FLAGS))
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QString CDlgStatus::ModeText() const { return GetDlgItemText(IDC_STATIC_MODE); }

// Both flags are reset before the thread exists. done_ is true while idle, and a stale true would
// let StopRefresh end its message pump while the thread is still sending.
bool CDlgStatus::StartRefresh(HWND target) {
    if (thread_.joinable()) return false;
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = false;
    }
    done_ = false;
    thread_ = std::thread(&CDlgStatus::RefreshThread, this, target);
    return true;
}

void CDlgStatus::RefreshThread(HWND target) {
    std::unique_lock<std::mutex> lock(m_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; })) {
        for (;;) {
            // The lock is released around the send, which blocks until the target window has
            // handled it; holding m_ there would keep StopRefresh from setting stop_.
            lock.unlock();
            if (!closing_ || closing_->load() == 0) brelo::SendMessage(target, WM_APP, 0, 0);
            std::this_thread::yield();
            lock.lock();
            if (cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; })) break;
        }
    }
    done_ = true;
}

// May be called repeatedly: after the join the thread is no longer joinable, so the calls from
// WM_CLOSE, WM_DESTROY and the destructor do the work once.
void CDlgStatus::StopRefresh() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    // The thread may be inside a send to this thread's window: serve it
    // until the thread has left, then join.
    PumpMessagesUntil([this] { return done_.load(); }, 5000);
    thread_.join();
}

LRESULT CDlgStatus::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // WM_CLOSE is answered here and not passed to the base class, so it ends the refreshing;
    // StartRefresh can start a new thread afterwards.
    if (msg == WM_CLOSE || msg == WM_DESTROY) StopRefresh();
    if (msg == WM_CLOSE) return 0;
    return Dialog::WindowProc(msg, wParam, lParam);
}

}  // namespace pendor

