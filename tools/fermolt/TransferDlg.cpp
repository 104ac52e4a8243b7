// The firmware transfer: the header and image sent to the printer in timer
// driven USB blocks with a progress bar, and the manual update dialog that
// runs one transfer once the printer is in its boot state.
#include "TransferDlg.h"

#include <QProgressBar>
#include <algorithm>
#include <memory>

#include "FermoltDlg.h"
#include "Firmware.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace fermolt {

using namespace brelo;

namespace {

// Sends one firmware image and reports whether the printer took every block. The manual update
// dialog asks the main window to prepare the module and hands a copy of the checked bytes to a
// modal progress dialog, which builds header plus image when it opens. Two timers then drive it:
// one triggers each block through a posted message, the other shows progress and notices the end.
// The outcome travels in a success flag rather than in the dialog result, since both dialogs end
// with IDCANCEL. Target, binder, main window and image must be set before a dialog opens.
constexpr std::uint32_t kUsbBlock = 0x8000;

// The bar is the sole control: there is no button to press, and the class leaves OnOK and OnCancel
// empty, so the dialog ends through WM_CLOSE.
DialogTemplate TransferTemplate() {
    DialogTemplate t;
    t.id = IDD_TRANSFER_PROGRESS;
    t.caption = u"Transfer Progress";
    t.cx = 220;
    t.cy = 34;
    t.controls = {
        {Ctl::Progress, IDC_PROGRESS, u"", 10, 11, 200, 12},
    };
    return t;
}

DialogTemplate ManualTemplate() {
    DialogTemplate t;
    t.id = IDD_MANUAL_UPDATE;
    t.caption = u"Manual Update Instruction";
    t.cx = 300;
    t.cy = 128;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Please, Follow Instruction.", 10, 8, 200, 10},
        {Ctl::Static, 1024, u"1. Turn your printer off.", 16, 24, 270, 9},
        {Ctl::Static, 1025, u"2. Power up your printer and wait until the boot progress is completed.", 16, 36, 278, 9},
        {Ctl::Static, 1026, u"3. Transfer the binary file by click right.", 16, 48, 210, 9},
        {Ctl::Static, 1027, u"4. When the transfer is completed it'll be automatically rebooted.", 16, 60, 278, 9},
        {Ctl::Static, 1028, u"5. Wait until the boot progress is completed.", 16, 72, 270, 9},
        {Ctl::Static, 1029, u"6. The Manual Update is completed. Please check the device version.", 16, 84, 278, 9},
        {Ctl::Button, IDC_TRANSFER, u"Transfer", 232, 46, 56, 14},
        {Ctl::Button, IDOK, u"Close", 238, 106, 50, 14},
    };
    return t;
}

}  // namespace

CTransferProgressDlg::CTransferProgressDlg(QWidget* parent) : Dialog(TransferTemplate(), parent) {}

CTransferProgressDlg::~CTransferProgressDlg() {
    Finish();
    DestroyHandle();
}

void CTransferProgressDlg::SetImage(const std::u16string& path, std::vector<std::uint8_t> image) {
    m_path = path;
    m_image = std::move(image);
}

// Resets the whole transfer state. m_finished has to be cleared here, or OnSendNextChunk would
// return at once.
bool CTransferProgressDlg::OnInitDialog() {
    m_success = true;
    m_sent = 0;
    m_total = 0;
    m_buffer.clear();
    m_finished = false;
    // The image was read and checked before: exactly those bytes go out.
    if (!m_path.empty() && m_image.size() <= kMaxImageLength) {
        // The size limit above keeps the total at 0xFFFFF + 20 = 0x100013 bytes at most, which
        // fits both m_total and the signed length that ExWriteData takes.
        m_buffer = BuildDownload(m_module, m_subModule, m_image);
        m_total = static_cast<std::uint32_t>(m_buffer.size());
    }
    if (auto* bar = Item<QProgressBar>(IDC_PROGRESS)) {
        // A range of 0..0 would make the bar a busy indicator; it stays still.
        bar->setRange(0, std::max(1, ProgressMaximum()));
        bar->setValue(0);
    }
    m_progressTimer = SetTimer(kProgressTimer, 50);
    m_sendTimer = SetTimer(kSendTimer, 200);
    if (m_progressTimer == 0 || m_sendTimer == 0) {
        PostMessage(WM_CLOSE);
        m_success = false;
    }
    return true;
}

// Sends one block and re-arms the send timer. After the last block, or after a refused one, the
// timer still fires once more; that step stops at the m_success and m_sent test and arms nothing.
void CTransferProgressDlg::OnSendNextChunk() {
    // A step still queued when the dialog closed finds the buffer freed: the
    // transfer is over and its result stands.
    if (m_finished) return;
    if (m_buffer.empty() || m_total == 0 || m_binder == nullptr) {
        m_success = false;
        return;
    }
    if (!m_success || m_sent >= m_total) return;
    const std::uint32_t remaining = m_total - m_sent;
    const int kind = m_main ? m_main->GetConnectionKind() : 0;
    // Kind 1 is cut into blocks, other kinds get all that remains in one call, as does a dialog
    // without a main window. A total of 0x10014 goes out as 0x8000, 0x8000 and 20 on kind 1; a
    // total of exactly 0x8000 is one block with no empty one after it.
    const std::uint32_t block = (kind == 1 && remaining >= kUsbBlock) ? kUsbBlock : remaining;
    const std::int32_t r = m_binder->ExWriteData(m_buffer.data() + m_sent, static_cast<std::int32_t>(block));
    // A refused block fails the transfer on every connection.
    if (r != 0) m_success = false;
    else m_sent += block;
    m_sendTimer = SetTimer(kSendTimer, 30);
}

// The progress timer repeats until the transfer succeeds or fails, then posts the close. The send
// timer is killed on each tick, so a new block is due only after OnSendNextChunk has handled the
// previous one.
void CTransferProgressDlg::OnTimer(UINT_PTR id) {
    if (id == kProgressTimer) {
        if (auto* bar = Item<QProgressBar>(IDC_PROGRESS)) bar->setValue(static_cast<int>(m_sent / 100));
        if (m_sent == m_total || !m_success) {
            KillTimer(kProgressTimer);
            m_progressTimer = 0;
            Sleep(400);
            PostMessage(WM_CLOSE);
        }
    } else if (id == kSendTimer) {
        KillTimer(kSendTimer);
        m_sendTimer = 0;
        PostMessage(WM_SEND_NEXT_CHUNK);
    }
}

// Runs from WM_CLOSE and again from the destructor; m_finished makes the second call do nothing.
// m_sent, m_total and m_success stay, so the caller can read them after DoModal.
void CTransferProgressDlg::Finish() {
    if (m_finished) return;
    m_finished = true;
    Sleep(100);
    if (m_progressTimer) KillTimer(kProgressTimer);
    if (m_sendTimer) KillTimer(kSendTimer);
    m_progressTimer = m_sendTimer = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

LRESULT CTransferProgressDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER: OnTimer(wParam); return 0;
        case WM_SEND_NEXT_CHUNK: OnSendNextChunk(); return 0;
        case WM_CLOSE:
            Finish();
            EndDialog(IDCANCEL);
            return 0;
        default: return Dialog::WindowProc(msg, wParam, lParam);
    }
}

CManualUpdateDlg::CManualUpdateDlg(QWidget* parent) : Dialog(ManualTemplate(), parent) {}

CManualUpdateDlg::~CManualUpdateDlg() { DestroyHandle(); }

void CManualUpdateDlg::SetImage(const std::u16string& path, std::vector<std::uint8_t> image) {
    m_path = path;
    m_image = std::move(image);
}

bool CManualUpdateDlg::OnInitDialog() {
    m_transferDone = false;
    if (m_binder == nullptr) PostMessage(WM_CLOSE);
    return true;
}

// The path only has to be non-empty; the bytes come from m_image. They are copied, so the dialog
// keeps its own image.
bool CManualUpdateDlg::RunTransfer(brelo::modules::ModuleType module, std::uint8_t subModule,
                                   const std::u16string& path) {
    if (path.empty()) return false;
    CTransferProgressDlg transfer(widget());
    transfer.SetTarget(module, subModule);
    transfer.SetBinder(m_binder);
    transfer.SetMain(m_main);
    transfer.SetImage(path, m_image);
    transfer.DoModal();
    return transfer.Succeeded();
}

// SendMessage returns only once the main window has done its preparation, so the transfer cannot
// start before it. Zero means go ahead, kPrepareCancelled ends quietly, and other values are shown
// as error codes. The dialog closes after one attempt, whatever the outcome.
void CManualUpdateDlg::OnBnClickedTransfer() {
    const auto r = m_main ? static_cast<std::int32_t>(brelo::SendMessage(m_main->GetSafeHwnd(), WM_PREPARE_MODULE))
                          : 0;
    if (r == kPrepareCancelled) {
        m_transferDone = false;  // the user cancelled: nothing is sent
    } else if (r != 0) {
        MessageBox(Format(u"Error while preparatory work - 0x%08X", r), u"", MB_OK | MB_ICONWARNING, widget());
        m_transferDone = false;
    } else if (RunTransfer(m_module, m_subModule, m_path)) {
        m_transferDone = true;
    } else {
        MessageBox(u"Failed to Send Binary Data to Device...", u"", MB_OK | MB_ICONERROR, widget());
        m_transferDone = false;
    }
    Sleep(100);
    PostMessage(WM_CLOSE);
}

void CManualUpdateDlg::OnDeviceNodesChanged() {
    if (m_binder == nullptr || !m_binder->IsOpened()) return;
    auto scratch = std::make_unique<BreloDeviceList>();
    *scratch = {};
    // The list itself is dropped; the call is made for what it does inside the library.
    m_binder->GetDeviceList(scratch.get());
}

bool CManualUpdateDlg::OnCommand(int id, int code) {
    if (id == IDC_TRANSFER && code == BN_CLICKED) {
        OnBnClickedTransfer();
        return true;
    }
    return false;
}

LRESULT CManualUpdateDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        EndDialog(IDCANCEL);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

}  // namespace fermolt
