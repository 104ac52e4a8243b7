// A module update page: checks the chosen image against the module, reads
// the firmware version, runs the download and waits, each with its limit,
// for the apply phase, the printer's reboot and the new version; also the
// manual update of a module stuck in its boot state and the system lock.
#include "DevDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <sys/stat.h>

#include "FermoltDlg.h"
#include "Firmware.h"
#include "TransferDlg.h"
#include "framework/DialogServices.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace fermolt {

using namespace brelo;
namespace mod = brelo::modules;

namespace {

constexpr std::uint32_t kApplyPollMs = 200;
constexpr std::uint32_t kApplyLimitMs = 180000;   // an apply phase that never ends
constexpr std::uint32_t kLeavePollMs = 1000;
constexpr std::uint32_t kLeaveLimitMs = 60000;    // a printer that does not leave
constexpr std::uint32_t kReopenPollMs = 200;
constexpr std::uint32_t kReopenLimitMs = 10000;
constexpr std::uint32_t kInitPollMs = 100;
constexpr std::uint32_t kInitLimitMs = 6000;
constexpr std::uint32_t kModuleSettleMs = 4000;

DialogTemplate PageTemplate() {
    DialogTemplate t;
    t.id = IDD_DEV;
    t.cx = 316;
    t.cy = 170;
    t.style = DLG_CHILD;
    t.controls = {
        {Ctl::Static, IDC_BINARY_LABEL, u"Binary File :", 7, 9, 60, 8},
        {Ctl::DropDownList, IDC_PART, u"", 7, 7, 68, 60, CTL_HIDDEN},
        {Ctl::Edit, IDC_PATH, u"", 78, 7, 175, 12},
        {Ctl::Button, IDC_BROWSE, u"Browse", 257, 6, 52, 14},
        {Ctl::Static, IDC_VERSION, u"", 7, 25, 160, 18},
        {Ctl::Static, IDC_READY, u" Device is Not Ready.", 170, 28, 139, 14, CTL_RIGHT},
        {Ctl::Edit, IDC_LOG, u"", 7, 46, 302, 96, CTL_MULTILINE | CTL_READONLY},
        {Ctl::Button, IDC_UPDATE, u"Update", 7, 149, 60, 14, CTL_DEFAULT},
        {Ctl::Button, IDC_MANUAL_UPDATE, u"Manual Update", 71, 149, 70, 14},
        {Ctl::Button, IDC_CLOSE, u"Close", 249, 149, 60, 14},
    };
    return t;
}

DialogTemplate PasswordTemplate() {
    DialogTemplate t;
    t.id = IDD_PASSWORD;
    t.caption = u"Password";
    t.cx = 186;
    t.cy = 52;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"System Password :", 7, 10, 66, 8},
        {Ctl::Edit, IDC_PASSWORD, u"", 76, 8, 103, 12, CTL_PASSWORD},
        {Ctl::Button, IDOK, u"OK", 75, 31, 50, 14, CTL_DEFAULT},
        {Ctl::Button, IDCANCEL, u"Cancel", 129, 31, 50, 14},
    };
    return t;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool FileExists(const std::u16string& path) {
    struct stat st {};
    return !path.empty() && ::stat(U16ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Offsets of the printer's extended status and device parameters.
constexpr int kStatusExSize = 64;
constexpr int kDevParamSize = 240;
constexpr int kDevParamFlags = 100;
constexpr std::uint32_t kDownloadFlag = 1u << 19;

}  // namespace

// Swallows Escape so a page never ends the program by it, and reports the
// path edit's loss of focus.
class PageFilter : public QObject {
public:
    explicit PageFilter(CDevDlg* page) : QObject(page->widget()), m_page(page) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        if (event->type() == QEvent::FocusOut && watched == m_page->GetDlgItem(IDC_PATH)) m_page->OnPathKillFocus();
        return false;
    }

private:
    CDevDlg* m_page;
};

CPWDlg::CPWDlg(QWidget* parent) : Dialog(PasswordTemplate(), parent) {}
CPWDlg::~CPWDlg() {
    std::fill(m_text.begin(), m_text.end(), u'\0');
    DestroyHandle();
}

bool CPWDlg::OnInitDialog() {
    SetDlgItemText(IDC_PASSWORD, QString::fromStdU16String(m_text));
    return true;
}

void CPWDlg::OnOK() {
    m_text = GetDlgItemText(IDC_PASSWORD).toStdU16String();
    SetDlgItemText(IDC_PASSWORD, QString());
    Dialog::OnOK();
}

CDevDlg::CDevDlg(QWidget* parent) : Dialog(PageTemplate(), parent) {}

CDevDlg::~CDevDlg() { DestroyHandle(); }

void CDevDlg::SetTarget(const std::u16string& deviceName, mod::ModuleType module) {
    m_deviceName = deviceName;
    m_module = module;
}

bool CDevDlg::IsMultiInputHopper() const { return mod::Kind(m_module) == mod::kKindMultiInputHopper; }

std::uint8_t CDevDlg::SubModule() const {
    if (!IsMultiInputHopper()) return kSubNone;
    auto* combo = Item<QComboBox>(IDC_PART);
    if (combo == nullptr || combo->currentIndex() < 0) return kSubNone;
    return static_cast<std::uint8_t>(combo->currentData().toInt());
}

bool CDevDlg::OnInitDialog() {
    QWidget* w = widget();
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    m_filter = new PageFilter(this);
    w->installEventFilter(m_filter);
    GetDlgItem(IDC_PATH)->installEventFilter(m_filter);

    if (IsMultiInputHopper()) {
        auto* combo = Item<QComboBox>(IDC_PART);
        combo->addItem(u"Controler File :"_qs, kSubController);
        combo->addItem(u"Hopper File :"_qs, kSubHopper);
        combo->setCurrentIndex(0);
        combo->setGeometry(GetDlgItem(IDC_BINARY_LABEL)->geometry().adjusted(0, -2, 0, 2));
        ShowDlgItem(IDC_PART, true);
        ShowDlgItem(IDC_BINARY_LABEL, false);
    }
    QFont small = w->font();
    small.setFamily(u"Tahoma"_qs);
    small.setPixelSize(16);
    small.setBold(true);
    QFont big = small;
    big.setPixelSize(24);
    big.setStyleStrategy(QFont::PreferAntialias);
    auto* version = Item<QLabel>(IDC_VERSION);
    version->setFont(big);
    QPalette red = version->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    version->setPalette(red);
    auto* ready = Item<QLabel>(IDC_READY);
    ready->setFont(small);
    QPalette blue = ready->palette();
    blue.setColor(QPalette::WindowText, QColor(48, 113, 255));
    ready->setPalette(blue);
    ShowVersion();
    UpdateControls();
    return true;
}

void CDevDlg::UpdateControls() {
    const bool idle = m_state == 0;
    const bool hasPath = !GetDlgItemText(IDC_PATH).isEmpty();
    EnableDlgItem(IDC_PATH, idle);
    EnableDlgItem(IDC_BROWSE, idle);
    EnableDlgItem(IDC_CLOSE, idle);
    EnableDlgItem(IDC_MANUAL_UPDATE, idle && hasPath);
    EnableDlgItem(IDC_UPDATE, idle && hasPath && m_binder != nullptr && m_binder->IsOpened());
    if (widget()) widget()->repaint();
}

void CDevDlg::AppendLog(const std::u16string& line) {
    if (line.empty()) return;
    auto* log = Item<QPlainTextEdit>(IDC_LOG);
    if (log == nullptr) return;
    std::u16string text = line.size() > 1024 ? line.substr(0, 1024) : line;
    QScrollBar* bar = log->verticalScrollBar();
    const bool atEnd = log->textCursor().atEnd();
    QString all = log->toPlainText();
    if (!all.isEmpty()) all += u"\n"_qs;
    // The log's line breaks are CR LF in the texts; one line break each here.
    QString add = QString::fromStdU16String(text);
    add.replace(u"\r\n"_qs, u"\n"_qs);
    const int keepScroll = bar->value();
    log->setPlainText(all + add);
    if (atEnd) {
        log->moveCursor(QTextCursor::End);
        log->ensureCursorVisible();
    } else {
        bar->setValue(keepScroll);
    }
}

QString CDevDlg::Log() const {
    auto* log = Item<QPlainTextEdit>(IDC_LOG);
    return log ? log->toPlainText() : QString();
}

std::u16string CDevDlg::GetModuleName(std::uint8_t moduleType, std::uint8_t subModule) {
    switch (moduleType) {
        case 0x10: return u"Input-Hopper";
        case 0x20:
            if (subModule == kSubController) return u"Multi-Input-Hopper Controller";
            if (subModule == kSubHopper) return u"Multi-Input-Hopper Hopper";
            return u"";
        case 0x30: return u"Enoder";
        case 0x40: return u"Printer";
        case 0x50: return u"Laminator";
        case 0x60: return u"Flipper";
        case 0x70: return u"Output-Hopper";
        case 0x80: return u"Multi-Output-Hopper";
        case 0x90: return u"Internal-Encoder";
        default: return u"* unknown device *";
    }
}

QString CDevDlg::FileFilter(std::uint8_t moduleType, std::uint8_t subModule) {
    switch (moduleType) {
        case 0x10: return u"Input-Hopper Binary File (*.bin)|*.bin||"_qs;
        case 0x20:
            return subModule == kSubController ? u"Multi-Input-Hopper Controller Binary File (*.bin)|*.bin||"_qs
                                               : u"Multi-Input-Hopper Hopper Binary File (*.bin)|*.bin||"_qs;
        case 0x40: return u"Printer Binary File (*.bin)|*.bin||"_qs;
        case 0x50: return u"Laminator Binary File (*.bin)|*.bin||"_qs;
        case 0x60: return u"Flipper Binary File (*.bin)|*.bin||"_qs;
        case 0x70: return u"Output-Hopper Binary File (*.bin)|*.bin||"_qs;
        case 0x90: return u"Internal Encoder Binary File (*.bin)|*.bin||"_qs;
        default: return {};
    }
}

int CDevDlg::GetFileFilter(std::uint8_t moduleType, std::uint8_t subModule, const std::u16string& folder,
                           std::u16string& path) {
    const QString filter = FileFilter(moduleType, subModule);
    if (filter.isEmpty()) return IDCANCEL;
    FileDialogRequest req;
    req.kind = FileDialogKind::Open;
    req.filter = filter;
    req.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    if (!folder.empty()) req.initialPath = QString::fromStdU16String(folder);
    const FileDialogResult r = ShowFileDialog(req);
    if (!r.ok || r.path().isEmpty()) {
        path.clear();
        return IDCANCEL;
    }
    path = r.path().toStdU16String();
    return IDOK;
}

bool CDevDlg::CheckFirmwareFile(std::uint8_t moduleType, std::uint8_t subModule, const std::u16string& path,
                                std::vector<std::uint8_t>* image) {
    std::vector<std::uint8_t> bytes;
    const ImageRead r = ReadImageFile(U16ToUtf8(path), bytes);
    if (r == ImageRead::ReadError)
        MessageBox(Format(u"An error occurred while reading %s.", path), u"", MB_OK | MB_ICONERROR);
    if (r != ImageRead::Ok) return false;
    if (!IsImageFor(moduleType, subModule, bytes)) return false;
    if (image != nullptr) *image = std::move(bytes);
    return true;
}

std::u16string CDevDlg::FolderOf(const std::u16string& path) {
    const auto last = path.rfind(u'/');
    if (last == std::u16string::npos) return {};
    std::u16string folder = path.substr(0, last + 1);
    if (std::count(folder.begin(), folder.end(), u'/') > 1) folder.pop_back();
    return folder;
}

void CDevDlg::Warn(const std::u16string& text) { MessageBox(text, u"", MB_OK | MB_ICONWARNING, widget()); }

void CDevDlg::OnBnClickedBrowse() {
    const std::u16string folder = m_main ? m_main->ReadLastFolder(ModuleType()) : std::u16string();
    std::u16string path;
    if (GetFileFilter(ModuleType(), SubModule(), folder, path) != IDOK) return;
    if (!CheckFirmwareFile(ModuleType(), SubModule(), path)) {
        Warn(Format(u"The file is not for '%s'.", GetModuleName(ModuleType(), SubModule())));
        return;
    }
    SetDlgItemText(IDC_PATH, QString::fromStdU16String(path));
    if (m_main) m_main->SaveLastFolder(ModuleType(), FolderOf(path));
    UpdateControls();
}

void CDevDlg::OnPathKillFocus() {
    if (m_state != 0) return;
    const std::u16string path = GetDlgItemText(IDC_PATH).toStdU16String();
    if (!FileExists(path)) return;
    if (!CheckFirmwareFile(ModuleType(), SubModule(), path))
        Warn(Format(u"The file is not for '%s'.", GetModuleName(ModuleType(), SubModule())));
}

void CDevDlg::OnCbnSelchangePart() {
    const std::u16string path = GetDlgItemText(IDC_PATH).toStdU16String();
    if (path.empty()) return;
    if (!CheckFirmwareFile(ModuleType(), SubModule(), path)) {
        Warn(Format(u"The file is not for with '%s'.", GetModuleName(ModuleType(), SubModule())));
        SetDlgItemText(IDC_PATH, QString());
        UpdateControls();
    }
}

std::int32_t CDevDlg::GetDeviceStatus(bool& working, bool& printData) {
    working = printData = false;
    std::uint64_t status = 0;
    const std::int32_t r = m_binder->GetStatus(mod::kPrinterUnit, &status);
    if (r != 0) return r;
    const auto low = static_cast<std::uint32_t>(status);
    working = (low & 0x5FFu) != 0;
    printData = (low & 0x20000200u) != 0;
    AppendLog(Format(u"Status = %016I64X", status));
    return 0;
}

void CDevDlg::ShowVersion() {
    char16_t text[32] = {};
    std::int32_t length = 32;
    if (m_binder != nullptr) m_binder->GetVersion(text, &length, m_module);
    const std::u16string version = U16FromFixed(text, 32);
    AppendLog(Format(u"Version : %s", version));
    SetDlgItemText(IDC_VERSION, QString::fromStdU16String(version));
    SetDlgItemText(IDC_READY, u" Ready"_qs);
}

std::int32_t CDevDlg::CheckSystemLock() {
    if (mod::Kind(m_module) != mod::kKindPrinter || m_binder == nullptr) return 0;
    std::uint8_t ex[kStatusExSize] = {};
    std::int32_t size = kStatusExSize;
    std::int32_t r = m_binder->GetStatusEx(m_module, ex, &size);
    if (r != 0) return r;
    const int byte18 = size >= 20 ? ex[18] : -1;
    const int byte19 = size >= 20 ? ex[19] : -1;
    const std::int32_t productId = m_main ? m_main->GetSelectedProductId() : 0;
    const std::int32_t base = m_main ? m_main->BaseProductId() : mod::kBreloPBaseProductId;
    if (productId != base || byte19 != 3 || byte18 != 12) return 0;

    std::vector<std::uint8_t> param(kDevParamSize, 0);
    size = kDevParamSize;
    r = m_binder->ExGetDevParam(param.data(), &size);
    if (r != 0) return r;
    if (size >= kDevParamFlags + 4 && (Le32(param.data() + kDevParamFlags) & kDownloadFlag) != 0) return 0;

    CPWDlg pw(widget());
    if (pw.DoModal() != IDOK) return kPrepareCancelled;
    std::fill(param.begin(), param.end(), std::uint8_t{0});
    size = kDevParamSize;
    r = m_binder->ExGetDevParam(param.data(), &size);
    if (r != 0) return r;
    if (size < kDevParamFlags + 4) return 0;
    const std::uint32_t flags = Le32(param.data() + kDevParamFlags) | kDownloadFlag;
    for (int i = 0; i < 4; ++i) param[kDevParamFlags + i] = static_cast<std::uint8_t>(flags >> (8 * i));
    Sleep(100);
    // The password goes to the printer only: it is neither logged nor kept.
    r = m_binder->ExSetDevParam(param.data(), size, pw.m_text.c_str());
    std::fill(pw.m_text.begin(), pw.m_text.end(), u'\0');
    if (r == 0) Sleep(1000);
    return r;
}

bool CDevDlg::TakeImage(std::vector<std::uint8_t>& image) {
    const std::u16string path = GetDlgItemText(IDC_PATH).toStdU16String();
    if (CheckFirmwareFile(ModuleType(), SubModule(), path, &image)) return true;
    Warn(Format(u"The file is not for '%s'.", GetModuleName(ModuleType(), SubModule())));
    return false;
}

void CDevDlg::WaitPumping(std::uint32_t ms) {
    constexpr std::uint32_t kStep = 20;
    for (std::uint32_t waited = 0; waited < ms; waited += kStep) {
        Sleep(std::min(kStep, ms - waited));
        if (m_main) m_main->PumpMessages();
    }
}

void CDevDlg::UpdateFinished() {
    m_state = 0;
    UpdateControls();
    if (m_main) m_main->EndPageOperation();
}

void CDevDlg::OnBnClickedUpdate() {
    if (m_state != 0 || m_binder == nullptr) return;
    std::vector<std::uint8_t> image;
    if (!TakeImage(image)) return;
    if (MessageBox(u"Do you still want to Continue?", u"", MB_YESNO | MB_ICONQUESTION, widget()) != IDYES) return;
    m_state = 2;
    UpdateControls();
    if (m_main) m_main->BeginPageOperation();

    const bool isPrinter = mod::Kind(m_module) == mod::kKindPrinter;
    bool working = false, printData = false;
    std::int32_t e = 0;
    if (m_main == nullptr || !m_main->EnsureDeviceOpen()) {
        AppendLog(u"The Connection is closed...");
        Warn(u"The Connection is closed...");
        return UpdateFinished();
    }
    e = GetDeviceStatus(working, printData);
    if (e != 0) {
        AppendLog(Format(u"Failed to Get Status... (0x%08X)", e));
        Warn(u"Failed to Get Status.");
        return UpdateFinished();
    }
    if (working) {
        Warn(u"Device is Working. So Please Try After Working.");
        return UpdateFinished();
    }
    if (printData) {
        Warn(u"Device have Printing Data. So Please Try After Printing.");
        return UpdateFinished();
    }
    const auto prepared = static_cast<std::int32_t>(brelo::SendMessage(m_main->GetSafeHwnd(), WM_PREPARE_MODULE));
    if (prepared == kPrepareCancelled) return UpdateFinished();
    if (prepared != 0) {
        Warn(Format(u"Error while preparatory work - 0x%08X", prepared));
        return UpdateFinished();
    }
    AppendLog(u"\r\nStart Download.");

    CTransferProgressDlg transfer(widget());
    transfer.SetTarget(m_module, SubModule());
    transfer.SetBinder(m_binder);
    transfer.SetMain(m_main);
    transfer.SetImage(GetDlgItemText(IDC_PATH).toStdU16String(), std::move(image));
    transfer.DoModal();
    if (!transfer.Succeeded()) {
        AppendLog(u"Error while Firmware Downloading.");
        Warn(u"Error while Firmware Downloading.");
        return UpdateFinished();
    }
    AppendLog(u"Apply transfered data.");

    // The apply phase: the printer reports bit 0x80 while it applies and
    // high bit 0x40 when it rejected the image.
    std::int32_t applyError = 0;
    bool applied = false;
    for (std::uint32_t waited = 0; waited < kApplyLimitMs; waited += kApplyPollMs) {
        Sleep(kApplyPollMs);
        std::uint64_t status = 0;
        applyError = m_binder->GetStatus(mod::kPrinterUnit, &status);
        if (applyError != 0) break;
        AppendLog(Format(u"Status = %016I64X", status));
        if (((status >> 32) & 0x40u) != 0) {
            AppendLog(u"Error while Firmware Downloading.");
            Warn(u"Error while Firmware Downloading.");
            return UpdateFinished();
        }
        if ((status & 0x80u) == 0) {
            applied = true;
            break;
        }
    }
    if (applyError == 0 && !applied) {
        AppendLog(u"Error while Firmware Downloading.");
        Warn(u"Error while Firmware Downloading.");
        return UpdateFinished();
    }

    if (!isPrinter) {
        if (applyError == 0) {
            Sleep(kModuleSettleMs);
            ShowVersion();
        } else {
            // The module's state is unknown: say so rather than end silently.
            AppendLog(Format(u"Failed to Get Status... (0x%08X)", applyError));
            Warn(u"Failed to Get Status.");
        }
        return UpdateFinished();
    }

    // The printer reboots: the main dialog closes it when it leaves the
    // device list and reopens it when it returns.
    m_main->SetReconnectPending(true);
    if (applyError == 0) {
        for (std::uint32_t waited = 0; waited < kLeaveLimitMs && m_binder->IsOpened(); waited += kLeavePollMs)
            WaitPumping(kLeavePollMs);
        if (!m_binder->IsOpened()) AppendLog(u"Reboot...");
    }
    for (std::uint32_t waited = 0; waited < kReopenLimitMs && !m_binder->IsOpened(); waited += kReopenPollMs)
        WaitPumping(kReopenPollMs);
    if (!m_binder->IsOpened()) {
        AppendLog(u"Printer Open Fail...");
        Warn(u"Printer Open Fail...");
        return UpdateFinished();
    }
    if (applyError == 0) {
        for (std::uint32_t waited = 0;; waited += kInitPollMs) {
            std::uint64_t status = 0;
            if (m_binder->GetStatus(mod::kPrinterUnit, &status) != 0) break;
            if ((status & 0x400u) != 0) {
                ShowVersion();
                break;
            }
            if (waited > kInitLimitMs) {
                AppendLog(u"Too long Initializing...");
                break;
            }
            Sleep(kInitPollMs);
        }
    }
    UpdateFinished();
}

void CDevDlg::OnBnClickedManualUpdate() {
    if (m_state != 0 || m_binder == nullptr) return;
    std::vector<std::uint8_t> image;
    if (!TakeImage(image)) return;
    m_state = 1;
    UpdateControls();
    if (m_main) m_main->BeginPageOperation();
    if (m_main == nullptr || !m_main->EnsureDeviceOpen()) {
        AppendLog(u"The Connection is closed...");
        Warn(u"The Connection is closed...");
        return UpdateFinished();
    }
    CManualUpdateDlg manual(widget());
    manual.SetTarget(m_module, SubModule());
    manual.SetBinder(m_binder);
    manual.SetMain(m_main);
    manual.SetImage(GetDlgItemText(IDC_PATH).toStdU16String(), std::move(image));
    m_main->SetActiveManualDialog(&manual);
    manual.DoModal();
    m_main->SetActiveManualDialog(nullptr);
    if (manual.TransferDone()) AppendLog(u"Apply transfered data.");
    if (mod::Kind(m_module) == mod::kKindPrinter) m_main->SetReconnectPending(true);
    UpdateFinished();
}

void CDevDlg::OnCancel() {
    // The Close button ends the program.
    if (m_main) brelo::PostMessage(m_main->GetSafeHwnd(), WM_CLOSE);
}

bool CDevDlg::OnCommand(int id, int code) {
    switch (id) {
        case IDC_BROWSE: if (code == BN_CLICKED) OnBnClickedBrowse(); return true;
        case IDC_UPDATE: if (code == BN_CLICKED) OnBnClickedUpdate(); return true;
        case IDC_MANUAL_UPDATE: if (code == BN_CLICKED) OnBnClickedManualUpdate(); return true;
        case IDC_PART: if (code == CBN_SELCHANGE) OnCbnSelchangePart(); return true;
        case IDC_PATH: if (code == EN_CHANGE) UpdateControls(); return true;
        default: return false;
    }
}

LRESULT CDevDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) return 0;  // the page closes with its tab
    return Dialog::WindowProc(msg, wParam, lParam);
}

}  // namespace fermolt
