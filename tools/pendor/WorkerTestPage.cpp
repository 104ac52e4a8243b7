// The common part of the flipper's and the laminator's test pages.
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThread>

#include "ModulePages.h"
#include "PendorIni.h"
#include "TestButton.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace pendor {

using namespace brelo;

namespace {

// The jog ids are compared with wParam directly in WindowProc, while the status and echo timers
// are recognized by the value SetTimer returned.
constexpr unsigned kStatusTimer = 4680, kEchoTimer = 4681, kJogLeft = 1124, kJogRight = 1125;

}  // namespace

CWorkerTestPage::CWorkerTestPage(const WorkerTestSpec& desc, DialogTemplate t, QWidget* parent,
                                 const char16_t* openFail)
    : CTestPage(std::move(t), parent, openFail), m_ws(desc) {
    m_idRealTimeEcho = desc.idRealEcho;
    m_idRealTimeStatus = desc.idRealStatus;
}

// The worker captures this, and a std::thread destroyed while joinable ends the program, so the
// thread is joined before the members go.
CWorkerTestPage::~CWorkerTestPage() { JoinWorker(); }

// The cast lets %08X print the bits of a negative code: -2 becomes FFFFFFFE.
void CWorkerTestPage::Fail(const char16_t* format, std::int32_t code) {
    MessageBox(Format(format, static_cast<std::uint32_t>(code)), u"", MB_OK);
}

bool CWorkerTestPage::OnInitDialog() {
    BuildBitLabels(m_ws.statusSection, false);
    for (int i = 0; i < m_ws.indicatorCount; ++i) {
        auto* b = new CTestButton(QString::fromStdU16String(m_ws.indicators[i].caption));
        ReplaceControl(m_ws.indicators[i].id, b);
        // SetActive starts from the parent's font when there is one, so it follows the placement
        // in the dialog; the button was created without a parent.
        b->SetActive(false);
    }
    m_canvas = new CPageCanvas([this](QPainter& p) { Paint(p); });
    ReplaceControl(m_ws.idCanvas, m_canvas);
    m_canvas->raise();
    m_nDirection = PendorIniInt(m_ws.buttonSection, u"DIRECTION", 0);
    // The jog buttons move the conveyor while they are held.
    for (int side = 0; side < 2; ++side)
        if (auto* b = Item<QPushButton>(side ? m_ws.idJogRight : m_ws.idJogLeft)) {
            // side is captured by value because the handler runs long after the loop variable is
            // gone.
            QObject::connect(b, &QPushButton::pressed, widget(), [this, side] { Jog(side, true); });
            QObject::connect(b, &QPushButton::released, widget(), [this, side] { Jog(side, false); });
        }
    return true;
}

// The worker's commands use m_Qelm, so the worker has ended before the base class detaches.
void CWorkerTestPage::Detach() {
    JoinWorker();
    CTestPage::Detach();
}

// The range check comes first, so a bad n does not index the array. isVisibleTo judges the label
// relative to the page, so a label counts as shown even while the page itself is hidden.
bool CWorkerTestPage::LabelShown(int n) const {
    return n >= 0 && n <= 64 && m_statusLabels[static_cast<std::size_t>(n)]->isVisibleTo(widget());
}

// Runs fn directly on the widget's own thread and hands it over from another one. The inner lambda
// holds fn by reference, so it must not run after this method has returned.
void CWorkerTestPage::Ui(std::function<void()> fn) {
    if (QThread::currentThread() == widget()->thread()) return fn();
    CallOnWindowThread(GetSafeHwnd(), [&fn] {
        fn();
        return LRESULT(0);
    });
}

void CWorkerTestPage::EnableTestControls(bool on) {
    for (int id : m_ws.testControls) EnableDlgItem(id, on);
}

// Runs before the worker starts: the flags set here tell Insert and Eject whether status was live,
// and later tell ResumeRealTimeAfterTest which timers to restart. Zeroing a timer id also makes
// WindowProc pass over a tick still in the queue.
void CWorkerTestPage::SuspendRealTime() {
    m_bStatusLive = IsDlgButtonChecked(m_ws.idRealStatus) == BST_CHECKED;
    if (m_bStatusLive && m_timerStatus) KillTimer(m_timerStatus), m_timerStatus = 0;
    m_bEchoLive = IsDlgButtonChecked(m_ws.idRealEcho) == BST_CHECKED;
    if (m_bEchoLive && m_timerEcho) KillTimer(m_timerEcho), m_timerEcho = 0;
}

void CWorkerTestPage::ResumeRealTimeAfterTest() {
    if (m_bStatusLive) m_timerStatus = static_cast<unsigned>(SetTimer(kStatusTimer, 1000));
    if (m_bEchoLive) m_timerEcho = static_cast<unsigned>(SetTimer(kEchoTimer, 200));
    // With the flags cleared, a second call restarts nothing.
    m_bStatusLive = m_bEchoLive = false;
}

// An earlier worker is joined first, since assigning to a joinable std::thread ends the program.
// The commands run on the new thread between two Ui calls that disable and enable the controls,
// and after runs last on the page's thread.
void CWorkerTestPage::StartWorker(std::function<void()> commands, std::function<void()> after) {
    JoinWorker();
    m_workerDone = false;
    m_worker = std::thread([this, commands = std::move(commands), after = std::move(after)] {
        Ui([this] { EnableTestControls(false); });
        commands();
        // The page's own thread restarts its timers and enables its controls.
        Ui([this, &after] {
            ResumeRealTimeAfterTest();
            EnableTestControls(true);
            if (after) after();
        });
        // Set after the last Ui call, because JoinWorker stops serving messages once it sees this,
        // and a Ui call made later would wait for a thread blocked in join.
        m_workerDone = true;
    });
}

void CWorkerTestPage::StartCardIn() {
    SuspendRealTime();
    StartWorker([this] {
        // m_bStatusLive still holds what SuspendRealTime stored, as it is cleared only after the
        // commands have finished.
        const std::int32_t r = m_Qelm.Insert(m_bStatusLive, GetSafeHwnd(), CardInParameter());
        if (r != QLM_OK) Fail(u"Failed. (%08X)", r);
    });
}

void CWorkerTestPage::StartCardOut() {
    SuspendRealTime();
    StartWorker([this] {
        const std::int32_t r = m_Qelm.Eject(m_bStatusLive, GetSafeHwnd(), CardOutParameter());
        if (r != QLM_OK) Fail(u"Failed. (%08X)", r);
    });
}

void CWorkerTestPage::JoinWorker() {
    // A joined or never started thread is not joinable, so the destructor may call this again
    // after Detach.
    if (!m_worker.joinable()) return;
    // The worker waits for this thread (its control changes, its status
    // reports, its message boxes), so the wait serves this thread's messages.
    while (!m_workerDone) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps the loop from using a full processor core while the worker is
        // busy.
        Sleep(5);
    }
    m_worker.join();
}

void CWorkerTestPage::OnBnClickedEcho() {
    CPacket echo;
    const std::int32_t code = m_Qelm.GetEcho(echo);
    // On failure the error text replaces the hex text, and the flag labels keep their last state.
    if (code != QLM_OK) {
        SetDlgItemText(m_ws.idEchoBox, RequestErrorText(code));
        return;
    }
    QString hex;
    for (int i = 0; i < 12; ++i) hex += QString::asprintf("%02X ", echo.Byte(i));
    LayoutEchoLabels(m_ws.idEchoBox, echo.Byte(QLM_H_FLAGS));
    SetDlgItemText(m_ws.idEchoBox, hex);
    if (HWND main = MainWindow()) brelo::SendMessage(main, WM_APP + 1, reinterpret_cast<WPARAM>(echo.Frame()), 0);
}

void CWorkerTestPage::OnBnClickedGetStatus() {
    CPacket status;
    const std::int32_t code = m_Qelm.GetStatus(status);
    if (code != QLM_OK) {
        SetDlgItemText(m_ws.idStatusBox, RequestErrorText(code));
        return;
    }
    ShowStatus(status, m_ws.statusMinimum);
}

// A payload that is empty or below the minimum changes nothing, so the previous status stays on
// display. Polled replies bring the page's own minimum, monitored reports a fixed ten.
void CWorkerTestPage::ShowStatus(const CPacket& status, int minimumPayload) {
    const int length = status.PayloadLength();
    if (length < minimumPayload || length <= 0) return;
    const QString hex = StatusHexText(status.Payload(), length);
    m_nLastStatus = LastStatusOf(status.Payload(), length);  // missing bytes count 0
    LayoutStatusLabels(m_ws.idStatusBox, [this](int n, bool set) { return ShowLabel(n, set); });
    SetDlgItemText(m_ws.idStatusBox, hex);
    // The indicators and the drawing use the upper half: 0x2800000200000001 gives 0x28000002.
    const std::uint32_t w = static_cast<std::uint32_t>(m_nLastStatus >> 32);
    for (int i = 0; i < m_ws.indicatorCount; ++i)
        if (auto* b = Item<CTestButton>(m_ws.indicators[i].id)) b->SetActive(IndicatorOn(m_ws.indicators[i], w));
    SetDrawFlags(w);
    if (m_canvas) m_canvas->update();
}

void CWorkerTestPage::OnBnClickedRealTimeEcho() {
    if (IsDlgButtonChecked(m_ws.idRealEcho)) m_timerEcho = static_cast<unsigned>(SetTimer(kEchoTimer, 200));
    else if (m_timerEcho) KillTimer(m_timerEcho), m_timerEcho = 0;
}

void CWorkerTestPage::OnBnClickedRealTimeStatus() {
    if (IsDlgButtonChecked(m_ws.idRealStatus)) m_timerStatus = static_cast<unsigned>(SetTimer(kStatusTimer, 1000));
    else if (m_timerStatus) KillTimer(m_timerStatus), m_timerStatus = 0;
}

// Pressing only starts a 100 ms timer; the motor commands are sent by WindowProc on its ticks, so
// the first comes after the first interval. The running flag makes a repeated press or release
// harmless.
void CWorkerTestPage::Jog(int side, bool down) {
    bool& running = side ? m_bJogRight : m_bJogLeft;
    const unsigned id = side ? kJogRight : kJogLeft;
    if (down && !running) {
        SetTimer(id, 100);
        running = true;
    } else if (!down && running) {
        KillTimer(id);
        running = false;
    }
}

// Returns true for the four buttons handled here and false otherwise, so a caller can tell an
// unhandled command.
bool CWorkerTestPage::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    if (id == m_ws.idEcho) return OnBnClickedEcho(), true;
    if (id == m_ws.idStatus) return OnBnClickedGetStatus(), true;
    if (id == m_ws.idRealEcho) return OnBnClickedRealTimeEcho(), true;
    if (id == m_ws.idRealStatus) return OnBnClickedRealTimeStatus(), true;
    return false;
}

LRESULT CWorkerTestPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        // An id of 0 means the timer is stopped, and the first test keeps it from matching a
        // wParam of 0.
        if (m_timerEcho && wParam == m_timerEcho) return OnBnClickedEcho(), 0;
        if (m_timerStatus && wParam == m_timerStatus) return OnBnClickedGetStatus(), 0;
        // The flag drops a tick that was queued before the button was released, so no motor
        // command follows the release.
        if (wParam == kJogLeft && m_bJogLeft) m_Qelm.DCMotor(2);
        if (wParam == kJogRight && m_bJogRight) m_Qelm.DCMotor(1);
    }
    if (msg == WM_QLM_STATUS) {
        // A status report of a monitored command: shown when it holds ten bytes.
        if (const auto* packet = reinterpret_cast<const CPacket*>(wParam)) ShowStatus(*packet, 10);
        return 0;
    }
    return CTestPage::WindowProc(msg, wParam, lParam);
}

}  // namespace pendor
