// The printer error box: the user text of a result code and the Detail
// button that shows the decoded printer status, with a scripted answer in
// place of the box for tests.
#include "issuing/ErrorBox.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include "database/MsgTexts.h"
#include "issuing/ResultCodes.h"
#include "platform/HandlerSlot.h"

namespace {

constexpr int kDetailHeight = 100;  // pixels the box grows by when unfolded

// The slot is a function-local static, so it is built on first use, whichever caller comes first.
brelo::HandlerSlot<void(CMsgBoxDlg&)>& Script() {
    static brelo::HandlerSlot<void(CMsgBoxDlg&)> slot;
    return slot;
}

// Runs on the thread of the application object. The values go in before DoModal because
// OnInitDialog turns the result code into the box text.
void RunBox(std::int32_t model, std::int32_t result, PrtUtils::PrinterStatusWord status, int lastError) {
    CMsgBoxDlg dlg;
    dlg.SetErrorInfo(model, result, status, lastError);
    // The zero timer fires only once an event loop runs, which DoModal provides, so the script
    // meets an open box. Capturing dlg by reference relies on DoModal not returning before then.
    if (auto script = Script().Get()) QTimer::singleShot(0, qApp, [&dlg, script] { script(dlg); });
    dlg.DoModal();
}

}  // namespace

CMsgBoxDlg::CMsgBoxDlg() : brelo::Dialog(Template2151()) {}

// The detail text starts hidden and shares its area with the two buttons; OnDetail makes room by
// moving them down.
brelo::DialogTemplate CMsgBoxDlg::Template2151() {
    using namespace brelo;
    DialogTemplate t;
    t.id = IDD_MSGBOX;
    t.caption = u"ERROR";
    t.cx = 200;
    t.cy = 80;
    t.controls = {
        {Ctl::Picture, IDC_MSGBOX_ICON, u"", 15, 20, 20, 20, 0},
        {Ctl::Static, IDC_MSGBOX_TEXT, u"ERROR", 50, 20, 135, 30, 0},
        {Ctl::Edit, IDC_MSGBOX_DETAILTEXT, u"", 15, 55, 170, 55, CTL_MULTILINE | CTL_READONLY | CTL_BORDER | CTL_HIDDEN},
        {Ctl::Button, IDC_MSGBOX_DETAIL, u"Detail", 5, 60, 50, 15, 0},
        {Ctl::Button, IDOK, u"OK", 145, 60, 50, 15, CTL_DEFAULT},
    };
    return t;
}

void CMsgBoxDlg::SetErrorInfo(std::int32_t model, std::int32_t result, PrtUtils::PrinterStatusWord status,
                              int lastError) {
    m_nModel = model;
    m_nResult = result;
    m_nStatus = status;
    m_nLastError = lastError;
}

bool CMsgBoxDlg::OnInitDialog() {
    if (auto* icon = Item<QLabel>(IDC_MSGBOX_ICON)) {
        const QRect r = icon->geometry();
        icon->setPixmap(widget()->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(r.size()));
    }
    if (auto* label = Item<QLabel>(IDC_MSGBOX_TEXT)) label->setTextFormat(Qt::PlainText);
    if (auto* edit = Item<QPlainTextEdit>(IDC_MSGBOX_DETAILTEXT))
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetDlgItemText(IDC_MSGBOX_TEXT, PrtUtils::GetErrorToString(static_cast<std::int64_t>(m_nResult)));
    ShowDetail(false);
    return true;
}

bool CMsgBoxDlg::OnCommand(int id, int code) {
    if (id == IDC_MSGBOX_DETAIL && code == brelo::BN_CLICKED) {
        OnDetail();
        return true;
    }
    return false;
}

// Each click flips between folded and unfolded, and the text is built anew each time.
void CMsgBoxDlg::OnDetail() {
    m_bDetail = !m_bDetail;
    const int change = m_bDetail ? kDetailHeight : -kDetailHeight;
    QWidget* box = widget();
    QWidget* detail = GetDlgItem(IDC_MSGBOX_DETAIL);
    QWidget* ok = GetDlgItem(brelo::IDOK);
    const int oldHeight = box->height();
    const int newHeight = oldHeight + change;
    box->setFixedHeight(newHeight);
    const int detailBottom = detail->y() + detail->height();
    // Keeps the gap between the buttons and the lower edge. With a box 160 high and 30 high
    // buttons ending at 150, unfolding gives 260 - 10 - 30 = 220; folding again gives 160 - 10 -
    // 30 = 120.
    const int top = newHeight - (oldHeight - detailBottom) - ok->height();
    detail->move(detail->x(), top);
    ok->move(ok->x(), top);

    m_detail.clear();
    if (m_bDetail) m_detail = PrtUtils::DecodeStatusOfModel(m_nModel, m_nStatus);
    // Covers a status that decodes to nothing; folding also lands here, but the text is then
    // hidden.
    if (m_detail.isEmpty()) m_detail = LookupMsgText("M0102");
    // The result is signed and this code has its top bit set, so it is compared as unsigned.
    if (static_cast<std::uint32_t>(m_nResult) == 0x80000006u)  // device I/O: the system error first
        m_detail = QStringLiteral("GetLastError = %1\r\n").arg(m_nLastError) + m_detail;
    QString shown = m_detail;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    SetDlgItemText(IDC_MSGBOX_DETAILTEXT, shown);
    ShowDetail(m_bDetail != 0);
}

void CMsgBoxDlg::ShowDetail(bool show) { ShowDlgItem(IDC_MSGBOX_DETAILTEXT, show); }

// With a window system, the caller is held until the box is closed, whichever thread it is on.
void ShowPrinterError(std::int32_t model, std::int32_t result, PrtUtils::PrinterStatusWord status, int lastError) {
    QCoreApplication* app = QCoreApplication::instance();
    // The cast also yields null when no application object exists, so app is not dereferenced
    // below in that case.
    if (!qobject_cast<QApplication*>(app)) {
        // No window system: the failure still reaches the trace log.
        PrtUtils::GetErrorToString(result);
        return;
    }
    // A blocking queued call to the own thread would deadlock, so this thread opens the box
    // directly.
    if (QThread::currentThread() == app->thread()) {
        RunBox(model, result, status, lastError);
        return;
    }
    // The user-interface thread must be serving events here; if it waited for this worker without
    // doing so, both would hang.
    QMetaObject::invokeMethod(
        app, [=] { RunBox(model, result, status, lastError); }, Qt::BlockingQueuedConnection);
}

// Applies to boxes opened afterwards, as RunBox fetches the script once per box.
void SetPrinterErrorBoxScript(std::function<void(CMsgBoxDlg&)> script) { Script().Set(std::move(script)); }
