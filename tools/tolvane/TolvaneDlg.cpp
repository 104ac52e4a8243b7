// Tolvane's main dialog and About box: printers found, connected and
// disconnected, the status panels per module, the monitoring cycle, card
// move, test mode, LED colour check and the relays of the panels' commands.
#include "TolvaneDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "Panels.h"
#include "platform/Clock.h"
#include "platform/DebugOut.h"
#include "platform/FormatQt.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/VersionBlock.h"

namespace tolvane {

using namespace brelo;
using namespace brelo::modules;

namespace {

DialogTemplate MainTemplate() {
    DialogTemplate t;
    t.id = IDD_TOLVANE_DIALOG;
    t.caption = u"Tolvane";
    t.fontName = u"Consolas";
    t.fontPoints = 9;
    t.cx = 655;
    t.cy = 463;
    // The letters edit and the button beside it are created hidden, yet both still work:
    // OnInitDialog fills in the letters and OnCommand handles the button. The IDC_PANEL_AREA box
    // holds no controls of its own; CreatePanels reads its geometry and divides that space among
    // the panels.
    t.controls = {
        {Ctl::GroupBox, IDC_DEVICE_BOX, u"", 7, 3, 641, 25},
        {Ctl::DropDownList, IDC_DEVICES, u"", 13, 11, 409, 247},
        {Ctl::CheckBox, IDC_NETWORK, u"Allow Network Printer", 431, 13, 104, 8},
        {Ctl::Button, IDC_REFRESH, u"Refresh", 536, 10, 51, 14},
        {Ctl::Button, IDC_CONNECT, u"Connect", 590, 10, 51, 14},
        {Ctl::GroupBox, IDC_MOVE_BOX, u"MOVE", 7, 29, 641, 29},
        {Ctl::Static, IDC_FROM, u"From", 32, 41, 20, 8},
        {Ctl::DropDownList, IDC_SOURCE, u"", 56, 40, 111, 218},
        {Ctl::DropDownList, IDC_HOPPER, u"", 169, 40, 37, 218},
        {Ctl::Static, IDC_TO, u"to", 213, 41, 12, 11},
        {Ctl::DropDownList, IDC_DESTINATION, u"", 228, 40, 111, 218},
        {Ctl::Button, IDC_CARD_MOVE, u"Card Move", 346, 40, 59, 13},
        {Ctl::CheckBox, IDC_TEST_MODE, u"Test Mode", 420, 41, 60, 12},
        {Ctl::Edit, IDC_LETTERS, u"", 509, 38, 53, 12, CTL_HIDDEN},
        {Ctl::Button, IDC_BUILD_PANELS, u"Button1", 564, 37, 36, 15, CTL_HIDDEN},
        {Ctl::GroupBox, IDC_PANEL_AREA, u"", 7, 58, 641, 398},
    };
    return t;
}

// The application's icon (resource 128): the program's own, else the
// style's computer icon.
QIcon AppIcon() {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}

DialogTemplate AboutTemplate() {
    DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.caption = u"Tolvane 정보";
    t.cx = 170;
    t.cy = 62;
    t.controls = {
        {Ctl::Picture, IDC_STATIC, u"", 14, 14, 21, 20},
        {Ctl::Static, IDC_STATIC, u"Tolvane 버전 1.0", 42, 14, 114, 8},
        {Ctl::Button, IDOK, u"확인", 113, 41, 50, 14, CTL_DEFAULT},
    };
    return t;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog(AboutTemplate(), parent) {}

bool CAboutDlg::OnInitDialog() {
    // The picture shares IDC_STATIC with the version text, so an id cannot tell them apart. The
    // first label found is taken instead, which ties this to the order of the controls in
    // AboutTemplate. value(0) gives null on an empty list, and the icon is then skipped.
    if (auto* pic = widget()->findChildren<QLabel*>().value(0)) pic->setPixmap(AppIcon().pixmap(32, 32));
    return true;
}

namespace {

void Box(const std::u16string& text, std::uint32_t flags = MB_OK) { MessageBox(text, u"Tolvane", flags); }

// Stores the result in the first four bytes of the command buffer, lowest byte first, so the panel
// reads its answer where its command was. For example, 1 becomes 01 00 00 00 and -2 becomes FE FF
// FF FF. The buffer must have room for four bytes even if the command was shorter.
void WriteResult(std::uint8_t* buffer, std::int32_t result) {
    const auto u = static_cast<std::uint32_t>(result);
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

QComboBox* Combo(const Dialog& d, int id) { return d.Item<QComboBox>(id); }

}  // namespace

// Splits the area into n columns of equal width, left to right. One or two panels are not
// stretched: they keep a third of the width and are centred. With a width of 900, one panel covers
// 300-600, two cover 150-450 and 450-750, and five get 180 each. Integer division can leave a few
// pixels unused at the right.
std::vector<QRect> PanelRects(const QRect& area, int n) {
    std::vector<QRect> rects;
    if (n <= 0) return rects;
    int left = area.left();
    const int right = area.left() + area.width();
    int w = (right - left) / n;
    if (n < 3) {
        w = (right - left) / 3;
        // With w a third of the width, the free space is 2w for one panel and w for two; half of
        // that is w / n in both cases.
        left += w / n;
    }
    for (int i = 0; i < n; ++i) rects.emplace_back(left + i * w, area.top(), w, area.height());
    return rects;
}

// Each letter gives one address in the same position, so "IFPSL" becomes 10, 60, 40, 70, 50 (hex).
// An unknown letter, lower case included, gives address 0 instead of being dropped. Letters after
// the first 127 are ignored.
std::vector<ModuleType> AddressesOfLetters(const QString& letters) {
    std::vector<ModuleType> out;
    for (QChar c : letters.left(127)) {
        switch (c.unicode()) {
        case 'F': out.push_back(0x60); break;
        case 'I': out.push_back(0x10); break;
        case 'L': out.push_back(0x50); break;
        case 'M': out.push_back(0x20); break;
        case 'P': out.push_back(0x40); break;
        case 'S': out.push_back(0x70); break;
        default: out.push_back(0); break;
        }
    }
    return out;
}

// Formats a millisecond tick as hours, minutes, seconds and milliseconds: 3723004 gives
// [01:02:03:004]. Hours are not wrapped at 24. The cut to 127 characters counts the prefix too, so
// a long text loses its end, including a trailing newline.
QString TraceLine(std::uint64_t tick, const QString& text) {
    const std::uint64_t s = tick / 1000;
    QString line = QFormat("[%02d:%02d:%02d:%03d] %s", static_cast<int>(s / 3600), static_cast<int>((s / 60) % 60),
                           static_cast<int>(s % 60), static_cast<int>(tick % 1000), text);
    return line.left(127);
}

CTolvaneDlg::CTolvaneDlg(QWidget* parent) : Dialog(MainTemplate(), parent) {}

// Workers hold a pointer to this dialog and use its binder, so they must finish before any member
// goes away. The panels go next, while the window they were created in still exists, and the
// handle last.
CTolvaneDlg::~CTolvaneDlg() {
    StopMonitoring();
    workers_.Drain();
    panels_.clear();
    DestroyHandle();
}

bool CTolvaneDlg::OnInitDialog() {
    QDialog* d = widget();
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, Qt::white);
    d->setPalette(pal);
    d->setAutoFillBackground(true);
    d->setWindowIcon(AppIcon());
    // The About item lives in the dialog's context menu.
    d->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu runs modally, and its choice is sent as WM_SYSCOMMAND, so About is opened through
    // WindowProc and OnSysCommand. Dismissing the menu returns null, which does not match the
    // action.
    QObject::connect(d, &QWidget::customContextMenuRequested, d, [this](const QPoint& at) {
        QMenu menu(widget());
        QAction* about = menu.addAction(QString::fromUtf8("Tolvane 정보(&A)..."));
        if (menu.exec(widget()->mapToGlobal(at)) == about) SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
    });

    SetDlgItemText(IDC_LETTERS, "IFPSL");
    table_ = {};
    connected_ = testMode_ = false;
    EnableDlgItem(IDC_CONNECT, false);
    EnableDlgItem(IDC_HOPPER, false);

    const std::string library = ProgramFolder() + "BreloCommP.so";
    if (!binder_.Load(library)) {
        Box(u"DLL Load Failed !!!");
        // The close is posted, not sent, so that initialisation returns before OnClose runs.
        // OnClose copes with a library that never loaded: CloseDevice returns early and Unload is
        // skipped.
        PostMessage(WM_CLOSE);
        return true;
    }
    OnBnClickedRefresh();
    UpdateCardMoveControls();
    // Refresh selects the first device when it finds one, so a printer present at start is
    // connected without a click. With no device the index stays below zero and nothing is opened.
    if (Combo(*this, IDC_DEVICES)->currentIndex() >= 0) OnBnClickedConnect();

    std::error_code ec;
    // Resolves the path of the running executable. The error_code overload does not throw on
    // failure; the path is then empty and the title shows no version.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    SetWindowText("Tolvane ( ver : " + GetFileVersionText(self, "FileVersion") + " )");
    return true;
}

// Looks the key up under the first language and code page the file lists, each written as four hex
// digits: language 0x0412 with code page 0x04b0 gives \StringFileInfo\041204b0\FileVersion. Any
// failure returns an empty string, not an error.
QString CTolvaneDlg::GetFileVersionText(const std::string& path, const QString& key) const {
    VersionBlock block;
    if (!ReadVersionBlock(path, block) || block.translations.empty()) return {};
    const auto [lang, cp] = block.translations.front();
    std::u16string value;
    const QString sub = QFormat("\\StringFileInfo\\%04x%04x\\%s", lang, cp, key);
    if (!block.QueryString(sub.toStdU16String(), value)) return {};
    return QString::fromStdU16String(value);
}

bool CTolvaneDlg::OnCommand(int id, int code) {
    // A selection change is handled for the source list alone, because the source's kind decides
    // whether the hopper list is enabled. SelectSourceModule posts this same notification after
    // changing the selection from code.
    if (code == CBN_SELCHANGE && id == IDC_SOURCE) {
        UpdateCardMoveControls();
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_REFRESH: OnBnClickedRefresh(); return true;
    case IDC_CONNECT: OnBnClickedConnect(); return true;
    case IDC_CARD_MOVE: OnBnClickedCardMove(); return true;
    case IDC_TEST_MODE: OnBnClickedTestMode(); return true;
    case IDC_BUILD_PANELS: OnBnClickedBuildPanels(); return true;
    default: return false;
    }
}

LRESULT CTolvaneDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // wParam points to the command bytes and lParam to their description. The handler writes its
    // result back into those bytes, so both must stay valid until it returns; the message has to
    // be sent, not posted.
    case WM_PANEL_COMMAND:
        OnPanelCommand(reinterpret_cast<std::uint8_t*>(wParam), reinterpret_cast<const PanelCommandDesc*>(lParam));
        return 0;
    case WM_PANEL_COMMAND_DIRECT:
        OnPanelCommandDirect(reinterpret_cast<std::uint8_t*>(wParam),
                             reinterpret_cast<const PanelCommandDesc*>(lParam));
        return 0;
    case WM_PANELS_RESUME:
    case WM_PANELS_SUSPEND:
        for (auto& p : panels_) p->EnableControls(msg == WM_PANELS_RESUME);
        return 0;
    case WM_TIMER:
        // A tick left over from a timer already stopped no longer matches timer_ and is ignored.
        // The timer is stopped during the read and set again afterwards, so a slow read cannot
        // overlap with the next tick, and the 500 ms count from the end of one cycle.
        if (wParam == timer_ && timer_ != 0) {
            StopMonitoring();
            // A read that fails means the printer is gone: the dialog
            // disconnects rather than keep showing its last state.
            if (UpdateMonitoring()) StartMonitoring();
            else Disconnect();
        }
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<int>(wParam));
        return 0;
    default:
        return Dialog::WindowProc(msg, wParam, lParam);
    }
}

void CTolvaneDlg::OnSysCommand(int id) {
    if (id != IDM_ABOUTBOX) return;
    CAboutDlg about(widget());
    about.DoModal();
}

void CTolvaneDlg::OnBnClickedRefresh() {
    auto list = std::make_unique<BreloDeviceList>();
    std::memset(list.get(), 0, sizeof(BreloDeviceList));
    // The mask is 1 normally and 3 when network printers are allowed.
    const int mask = IsDlgButtonChecked(IDC_NETWORK) == BST_CHECKED ? 3 : 1;
    if (binder_.ExGetDeviceList(list.get(), mask) != 0) {
        Box(u"Get Device List Fail");
        return;
    }
    QComboBox* devices = Combo(*this, IDC_DEVICES);
    devices->clear();
    // The count comes from the library, so it is limited to the size of the entries array before
    // it is used as a loop bound.
    const int count = std::clamp(list->count, 0, static_cast<int>(kBreloMaxDevices));
    for (int i = 0; i < count; ++i) {
        const auto& name = list->entries[i].deviceName;
        // The name is measured up to its terminator or the end of its array, whichever comes
        // first, so a name that fills the whole array is still read within bounds.
        std::size_t n = 0;
        while (n < std::size(name) && name[n] != 0) ++n;
        devices->addItem(QString::fromUtf16(name, static_cast<qsizetype>(n)));
    }
    if (count > 0) {
        devices->setCurrentIndex(0);
        EnableDlgItem(IDC_CONNECT, true);
    }
}

// An empty name is refused before the library is called. The local string owns the characters that
// are passed on and must live until the call returns.
std::int32_t CTolvaneDlg::OpenDevice(const QString& name, int value) {
    if (name.isEmpty()) return BL_F_INVALIDPARAM;
    const std::u16string n = name.toStdU16String();
    return binder_.DCLOpenDevice(n.c_str(), 1, value);
}

// One button serves both directions, with connected_ deciding which. Connecting opens the device,
// reads its modules, fills table_ and the panels, and only then starts the timer. An open device
// that reports no modules is closed again.
void CTolvaneDlg::OnBnClickedConnect() {
    if (connected_) {
        Disconnect();
        return;
    }
    // The list stays zeroed if opening fails and is zeroed again if reading the modules fails.
    // FillMoveCombos then sees a count of 0 and leaves both lists empty.
    BreloPModuleList list{};
    const QString name = Combo(*this, IDC_DEVICES)->currentText().left(128);
    if (OpenDevice(name, 2) == 0) {
        std::memset(&list, 0, sizeof list);
        const std::int32_t r = binder_.GetConnectedDevices(&list);
        table_ = {};
        if (r != 0 || list.count <= 0) {
            connected_ = false;
            StopMonitoring();
            CloseDevice();
            DestroyPanels();
            SetDlgItemText(IDC_CONNECT, "Connect");
            for (int id : {IDC_REFRESH, IDC_DEVICES, IDC_NETWORK}) EnableDlgItem(id, true);
            std::memset(&list, 0, sizeof list);
        } else {
            std::vector<ModuleType> addresses;
            const int count = std::min(list.count, kMaxModules);
            for (int i = 0; i < count; ++i) {
                const auto a = static_cast<ModuleType>(list.modules[i] & 0xFF);
                if (IsPrinterSubUnit(a)) continue;
                // The module table and the panels hold ten modules.
                if (static_cast<int>(addresses.size()) >= kModuleTableSize) break;
                // table_ and addresses are filled in step, so entry i of the table belongs to
                // panel i. UpdateMonitoring relies on this match; skipping an address in just one
                // of them would send a module's status to the wrong panel.
                table_[addresses.size()].address = a;
                addresses.push_back(a);
            }
            CreatePanels(addresses);
            SetDlgItemText(IDC_CONNECT, "Disconnect");
            for (int id : {IDC_REFRESH, IDC_NETWORK, IDC_DEVICES}) EnableDlgItem(id, false);
            // Set before the timer starts, because UpdateMonitoring passes nothing to the panels
            // while this flag is false.
            connected_ = true;
            testMode_ = false;
            CheckLedColor();
            StartMonitoring();
            UpdateCardMoveControls();
        }
    }
    FillMoveCombos(list);
    CheckDlgButton(IDC_TEST_MODE, testMode_ ? BST_CHECKED : BST_UNCHECKED);
}

void CTolvaneDlg::Disconnect() {
    // Cleared first, so that a monitoring cycle run while the workers are drained no longer
    // updates the panels.
    connected_ = false;
    StopMonitoring();
    // A card move or scanner sequence still running ends first, its sends
    // served meanwhile, so nothing calls the binder while the device closes.
    workers_.Drain();
    StopMonitoring();  // a relay served meanwhile restarted it
    CloseDevice();
    DestroyPanels();
    SetDlgItemText(IDC_CONNECT, "Connect");
    for (int id : {IDC_REFRESH, IDC_DEVICES, IDC_NETWORK}) EnableDlgItem(id, true);
    // Must follow CloseDevice, since the controls are enabled or disabled by whether the binder
    // still has a device open.
    UpdateCardMoveControls();
    Combo(*this, IDC_SOURCE)->clear();
    Combo(*this, IDC_DESTINATION)->clear();
    Combo(*this, IDC_HOPPER)->clear();
    EnableDlgItem(IDC_HOPPER, false);
    CheckDlgButton(IDC_TEST_MODE, testMode_ ? BST_CHECKED : BST_UNCHECKED);
}

std::int32_t CTolvaneDlg::CloseDevice() {
    if (!binder_.IsLoaded()) return binder_.GetLastResult();
    // Test mode is left while the device is still open, because the toggle has to be sent to the
    // printer. The flag is cleared even if that send fails, so the next connection starts with it
    // off.
    if (testMode_) {
        ToggleTestMode();
        testMode_ = false;
    }
    if (binder_.IsOpened()) binder_.DCLCloseDevice();
    return binder_.GetLastResult();
}

// Sends the same command for entering and for leaving test mode and returns the library's result.
// It does not touch testMode_; the callers keep that flag in step.
std::int32_t CTolvaneDlg::ToggleTestMode() {
    const ModuleCommand c = ModuleCommand::Printer(0x1D, 0x00);
    const std::int32_t r = binder_.ExCmdSend(c.data(), c.length);
    if (r != 0) Box(u"Test Mode Fail");
    return r;
}

void CTolvaneDlg::OnBnClickedTestMode() {
    // Only a toggle the printer took changes the flag; the check box then
    // shows the flag again, so a failed toggle leaves both as they were.
    if (ToggleTestMode() == 0) testMode_ = !testMode_;
    CheckDlgButton(IDC_TEST_MODE, testMode_ ? BST_CHECKED : BST_UNCHECKED);
}

void CTolvaneDlg::CheckLedColor() {
    std::uint8_t buffer[kMonitoringSize] = {};
    std::int32_t length = kMonitoringSize;
    if (binder_.ExGetMonitorings(buffer, &length) != 0) {
        Box(u"Get Monitoring Fail");
        return;
    }
    const std::size_t n = static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(kMonitoringSize)));
    // The command toggles, so it is sent only while the flag reads clear; sending it every time
    // would switch off a setting that is already on. The word is read with the clamped length,
    // never more than the buffer holds.
    if ((MonitoringWord(buffer, n, 1) & kMonitorLedSet) == 0) {
        const ModuleCommand c = ModuleCommand::Printer(kCodeToggle, kToggleLedColour);
        if (binder_.ExCmdSend(c.data(), c.length) != 0) Box(u"Set LED_COLOR Fail");
    }
}

void CTolvaneDlg::StartMonitoring() {
    // Stopping first means there is at most one timer, so callers may start monitoring without
    // knowing whether it already runs.
    StopMonitoring();
    timer_ = SetTimer(kMonitorTimer, 500);
}

// Can be called repeatedly. A timer_ of 0 means no timer is set, and the WM_TIMER case checks for
// that value too.
void CTolvaneDlg::StopMonitoring() {
    if (timer_ != 0) KillTimer(timer_);
    timer_ = 0;
}

// Reads each module in the table and passes the values to its panel. It returns false at the first
// state or status read that fails, which makes the timer handler disconnect. A failed read of the
// printer's monitoring data only skips that panel for this cycle.
bool CTolvaneDlg::UpdateMonitoring() {
    for (std::size_t i = 0; i < table_.size(); ++i) {
        ModuleEntry& e = table_[i];
        if (e.address == 0) continue;
        if (binder_.GetModuleState(e.address, &e.state) != 0 || binder_.GetStatus(e.address, &e.status) != 0)
            return false;
        // There can be fewer panels than table entries, since CreatePanels stops at kMaxPanels and
        // may also have removed them all after a failure. Such modules are still read, but have
        // nothing to update.
        CBackDlg* panel = i < panels_.size() ? panels_[i].get() : nullptr;
        if (Kind(e.address) == kKindPrinter) {
            // Printer addresses share one kind; only the one with index 0 fetches the monitoring
            // data and updates a panel.
            if (Index(e.address) != 0) continue;
            std::uint8_t buffer[kMonitoringSize] = {};
            std::int32_t length = kMonitoringSize;
            if (binder_.ExGetMonitorings(buffer, &length) != 0) continue;
            std::int32_t v1 = 0, v2 = 0, v3 = 0;
            binder_.GetRibbonInfo(kPrinterUnit, &v1, &v2, &v3);
            if (connected_ && panel) panel->UpdatePrinterStatus(buffer, length, e.state, e.status, v1, v2);
        } else if (connected_ && panel) {
            panel->UpdateStatus(e.state, e.status);
        }
    }
    return true;
}

// Replaces all panels, or leaves none: if one cannot be created, those already made are destroyed.
// An empty list counts as success and just removes the old panels.
bool CTolvaneDlg::CreatePanels(const std::vector<ModuleType>& addresses) {
    DestroyPanels();
    const int n = std::min(static_cast<int>(addresses.size()), kMaxPanels);
    if (n == 0) return true;
    const QRect g = GetDlgItem(IDC_PANEL_AREA)->geometry();
    // The group box's edges, right and bottom exclusive, moved in.
    const int l = g.x() + 8, t = g.y() + 8, r = g.x() + g.width() - 8, b = g.y() + g.height() - 3;
    const QRect area(l, t, r - l, b - t);
    const std::vector<QRect> rects = PanelRects(area, n);
    for (int i = 0; i < n; ++i) {
        if (!CreatePanel(addresses[static_cast<std::size_t>(i)], rects[static_cast<std::size_t>(i)])) {
            DestroyPanels();
            Box(u"Device Search Fail");
            return false;
        }
    }
    return true;
}

bool CTolvaneDlg::CreatePanel(ModuleType address, const QRect& rect) {
    // The hopper list is filled before the panel is made, and a failed status read refuses the
    // panel, which makes CreatePanels drop the whole set.
    if (Kind(address) == kKindMultiInputHopper && FillHopperCombo(address) != 0) return false;
    std::unique_ptr<CBackDlg> panel = MakePanel(address, GetSafeHwnd(), &workers_, widget());
    if (!panel) return false;
    panel->Create();
    // Right and bottom are passed as exclusive edges, computed from the width and height because
    // QRect::right() and bottom() are one less.
    panel->Setup(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(), address, 0);
    panel->widget()->move(rect.topLeft());
    panel->widget()->show();
    panel->widget()->raise();
    panels_.push_back(std::move(panel));
    return true;
}

void CTolvaneDlg::DestroyPanels() { panels_.clear(); }

// Lists "Auto" and the connected ones of the six hoppers. The number to send is kept as item data,
// since list positions shift when a hopper is missing: with 1 and 4 connected the items are Auto,
// 1, 4 and their data 0x00, 0x10, 0x40. The list is cleared first, so it is empty after a failed
// read.
std::int32_t CTolvaneDlg::FillHopperCombo(ModuleType address) {
    QComboBox* hopper = Combo(*this, IDC_HOPPER);
    hopper->clear();
    ModuleStatusWord word = 0;
    const std::int32_t r = binder_.GetStatus(address, &word);
    if (r != 0) {
        Box(Format(u"Multi-Input Get Status Fail (Ret = %08x)", static_cast<std::uint32_t>(r)));
        return r;
    }
    hopper->addItem("Auto", 0);
    for (int k = 1; k <= 6; ++k)
        if (HopperConnected(word, k)) hopper->addItem(QString::number(k), 0x10 * k);
    hopper->setCurrentIndex(0);
    return 0;
}

// Fills both lists from the reported modules, with the address as item data. 0xFF stands for the
// outside at both ends: the left side as a source, the right side as a destination. Input hoppers
// are offered only as sources. A kind without a name still gets an item, with empty text.
void CTolvaneDlg::FillMoveCombos(const BreloPModuleList& list) {
    QComboBox* source = Combo(*this, IDC_SOURCE);
    QComboBox* destination = Combo(*this, IDC_DESTINATION);
    source->clear();
    destination->clear();
    if (list.count > 0) {
        source->addItem("LEFT SIDE         [FF]", 0xFF);
        const int count = std::min(list.count, kMaxModules);
        for (int i = 0; i < count; ++i) {
            const auto a = static_cast<ModuleType>(list.modules[i] & 0xFF);
            QString format;
            switch (Kind(a)) {
            case kKindInputHopper: format = "INPUT HOPPER      [%02X]"; break;
            case kKindMultiInputHopper: format = "MULTI-INPUT HOPPER[%02X]"; break;
            case kKindPrinter: format = "PRINTER           [%02X]"; break;
            case kKindLaminator: format = "LAMINATOR         [%02X]"; break;
            case kKindFlipper: format = "HYBRID FLIPPER    [%02X]"; break;
            case kKindOutputHopper: format = "OUTPUT HOPPER     [%02X]"; break;
            default: break;
            }
            const QString line = format.isEmpty() ? QString() : QFormat(format, static_cast<unsigned>(a));
            source->addItem(line, a);
            if (Kind(a) != kKindInputHopper && Kind(a) != kKindMultiInputHopper) destination->addItem(line, a);
        }
        destination->addItem(QFormat("RIGHT SIDE        [%02X]", 0xFF), 0xFF);
    }
    if (source->count() > 0) source->setCurrentIndex(0);
    if (destination->count() > 0) destination->setCurrentIndex(0);
}

void CTolvaneDlg::UpdateCardMoveControls() {
    const bool open = binder_.IsOpened();
    for (int id : {IDC_SOURCE, IDC_CARD_MOVE, IDC_DESTINATION}) EnableDlgItem(id, open);
    // This depends on the selected source alone. With nothing selected, GetSourceModule returns
    // kPathEnd.
    EnableDlgItem(IDC_HOPPER, Kind(GetSourceModule()) == kKindMultiInputHopper);
}

void CTolvaneDlg::EnableMoveControls(bool enable) {
    for (int id : {IDC_SOURCE, IDC_DESTINATION, IDC_HOPPER, IDC_CARD_MOVE}) EnableDlgItem(id, enable);
}

ModuleType CTolvaneDlg::GetSourceModule() const {
    QComboBox* source = Combo(*this, IDC_SOURCE);
    if (source->currentIndex() < 0) return kPathEnd;
    return static_cast<ModuleType>(source->currentData().toInt());
}

// Selects the source with this address, or none if no item has it. After a card has moved out to
// the right side, 0xFF matches the "LEFT SIDE" item, so the next move starts from outside again.
void CTolvaneDlg::SelectSourceModule(ModuleType address) {
    QComboBox* source = Combo(*this, IDC_SOURCE);
    source->setCurrentIndex(-1);
    for (int i = source->count() - 1; i >= 0; --i) {
        if (source->itemData(i).toInt() == address) {
            source->setCurrentIndex(i);
            break;
        }
    }
    // Posted, so UpdateCardMoveControls runs through OnCommand once the current work on the window
    // thread is done, and the hopper list follows the new source.
    PostMessage(WM_COMMAND, MakeWParam(IDC_SOURCE, CBN_SELCHANGE));
}

void CTolvaneDlg::OnBnClickedCardMove() {
    if (IsDlgButtonChecked(IDC_TEST_MODE) == BST_CHECKED) {
        Box(u"Turn off Test mode");
        return;
    }
    // The worker gets the selections now; it never reads a widget itself.
    const ModuleType source = GetSourceModule();
    QComboBox* destinations = Combo(*this, IDC_DESTINATION);
    QComboBox* hoppers = Combo(*this, IDC_HOPPER);
    const auto destination = static_cast<ModuleType>(destinations->currentData().toInt());
    const auto hopperLine =
        static_cast<std::uint8_t>(hoppers->currentIndex() >= 0 ? hoppers->currentData().toInt() : 0);
    const HWND self = GetSafeHwnd();
    // The move runs on a worker so that the window stays responsive. The worker reaches widgets
    // only through calls carried out on the window thread. It captures this, which is why
    // Disconnect, OnClose and the destructor drain the workers before tearing anything down.
    workers_.Start([this, self, source, destination, hopperLine] {
        brelo::SendMessage(self, WM_PANELS_SUSPEND);
        CallOnWindowThread(self, [this] {
            EnableMoveControls(false);
            return LRESULT(0);
        });
        // The hopper list can still hold a choice while another kind of source is selected; its
        // value is passed only for a multi-input hopper and is 0 otherwise.
        const std::uint8_t hopper = Kind(source) == kKindMultiInputHopper ? hopperLine : 0;
        const std::int32_t r = binder_.CardMove2(source, hopper, destination, std::uint8_t{0}, 0);
        if (r != 0) {
            MessageBox(Format(u"Error while CardMove... (error=0x%08X)", static_cast<std::uint32_t>(r)), u"Tolvane",
                       MB_OK | MB_ICONWARNING);
        } else {
            CallOnWindowThread(self, [this, destination] {
                SelectSourceModule(destination);
                return LRESULT(0);
            });
        }
        CallOnWindowThread(self, [this] {
            // Runs after success and failure alike. It works the states out afresh instead of
            // enabling everything, so the hopper list comes back only if the source needs it.
            UpdateCardMoveControls();
            return LRESULT(0);
        });
        brelo::SendMessage(self, WM_PANELS_RESUME);
    });
}

void CTolvaneDlg::OnBnClickedBuildPanels() {
    CreatePanels(AddressesOfLetters(GetDlgItemText(IDC_LETTERS)));
}

// Workers finish before the device is closed, and the device is closed before the library is
// unloaded, because both steps still call into it. The second stop catches a timer restarted by a
// command served during the drain.
void CTolvaneDlg::OnClose() {
    StopMonitoring();
    workers_.Drain();
    StopMonitoring();
    CloseDevice();
    DestroyPanels();
    if (binder_.IsLoaded()) binder_.Unload();
    EndDialog(IDOK);
}

// Runs a panel's command under a preemption id: stop monitoring, reserve, send, optionally wait,
// release, restart monitoring. The result goes back in the buffer's first bytes. Every return
// after monitoring has stopped must start it again, or the panels stop updating.
void CTolvaneDlg::OnPanelCommand(std::uint8_t* buffer, const PanelCommandDesc* desc) {
    if (buffer == nullptr || desc == nullptr) return;
    if (IsDlgButtonChecked(IDC_TEST_MODE) == BST_CHECKED) {
        Box(u"Turn off Test mode");
        return;
    }
    // A length the command buffer cannot hold is refused before anything is sent.
    if (desc->length < 1 || desc->length > static_cast<int>(kCommandMax)) {
        WriteResult(buffer, BL_F_INVALIDPARAM);
        return;
    }
    StopMonitoring();
    std::uint16_t id = 0xFFFF;
    std::int32_t result = binder_.RequestPreemption(&id);
    if (result != 0) {
        Box(u"Get Preemption Fail");
        WriteResult(buffer, result);
        StartMonitoring();
        return;
    }
    std::uint8_t copy[kCommandMax] = {};
    std::memcpy(copy, buffer, static_cast<std::size_t>(desc->length));
    if (desc->suspendPanels) SendMessage(WM_PANELS_SUSPEND);
    // The id goes into bytes 3 and 4 of the copy, low byte first: 0x1234 is stored as 34 12. The
    // copy has the full command size, so these writes stay in bounds even for a shorter command.
    copy[3] = static_cast<std::uint8_t>(id & 0xFF);
    copy[4] = static_cast<std::uint8_t>(id >> 8);
    result = binder_.ExCmdSend(copy, desc->length);
    if (result == 0 && desc->wait) {
        brelo::Sleep(static_cast<std::uint32_t>(std::max(0, desc->delayBeforeWait)));
        // Byte 2 of the command is the module polled. A set waitVariant waits for the action to
        // end, a clear one for it to start. A timeout gives 1, which is reported like a failed
        // send and skips the closing delay.
        result = desc->waitVariant ? WaitModuleIdle(copy[2], 5000) : WaitModuleRun(copy[2], 5000);
    }
    WriteResult(buffer, result);
    // The delay comes before the release, so the reservation is held until it has passed.
    if (result == 0) brelo::Sleep(static_cast<std::uint32_t>(std::max(0, desc->delayAfter)));
    const std::int32_t released = binder_.ReleasePreemption(id);
    if (released != 0) {
        Box(u"Release Preemption Fail");
        // A failed release overwrites the command's own result, so the panel sees a failure even
        // if the command succeeded.
        WriteResult(buffer, released);
    }
    if (desc->suspendPanels) SendMessage(WM_PANELS_RESUME);
    StartMonitoring();
}

// Sends without a preemption id, without suspending panels and without checking test mode. Only
// toggle commands with a known status bit are followed by a wait of up to a second; for others
// ToggleBitOf is not consulted or gives a negative value, and the send result stands.
void CTolvaneDlg::OnPanelCommandDirect(std::uint8_t* buffer, const PanelCommandDesc* desc) {
    if (buffer == nullptr || desc == nullptr) return;
    if (desc->length < 1 || desc->length > static_cast<int>(kCommandMax)) {
        WriteResult(buffer, BL_F_INVALIDPARAM);
        return;
    }
    StopMonitoring();
    std::uint8_t copy[kCommandMax] = {};
    std::memcpy(copy, buffer, static_cast<std::size_t>(desc->length));
    std::int32_t result = binder_.ExCmdSend(copy, desc->length);
    const int bit = copy[1] == kCodeToggle ? ToggleBitOf(copy[2]) : -1;
    if (bit >= 0 && result == 0) result = WaitModuleState(copy[0], bit, desc->waitVariant, 1000);
    WriteResult(buffer, result);
    StartMonitoring();
}

// Polls about every 100 ms until the module reports a running action. A failed read counts as "not
// yet" and is tried again. Returns 0 when seen and 1 when the time is up.
int CTolvaneDlg::WaitModuleRun(ModuleType module, std::uint32_t limitMs) {
    const std::uint64_t start = TickCount();
    while (TickCount() - start < limitMs) {
        std::uint8_t state = 0;
        if (binder_.GetModuleState(module, &state) == 0 && (state & kStateActionRunning) != 0) {
            Trace("Run..........\n");
            return 0;
        }
        Trace(QFormat("0x%02x\n", state));
        brelo::Sleep(100);
    }
    return 1;
}

// The counterpart of WaitModuleRun, waiting for the running bit to clear. The read must succeed as
// well, since state starts at 0 and a failed read would otherwise look idle.
int CTolvaneDlg::WaitModuleIdle(ModuleType module, std::uint32_t limitMs) {
    const std::uint64_t start = TickCount();
    while (TickCount() - start < limitMs) {
        std::uint8_t state = 0;
        if (binder_.GetModuleState(module, &state) == 0 && (state & kStateActionRunning) == 0) {
            Trace("Idle..........\n");
            return 0;
        }
        Trace(QFormat("0x%02x\n", state));
        brelo::Sleep(100);
    }
    return 1;
}

// Waits for one bit of the printer's monitoring data: toggleOn waits for it to be 0, otherwise for
// 1. Another command class or a bit outside 0-31 returns 1 at once, without polling.
int CTolvaneDlg::WaitModuleState(std::uint8_t commandClass, int bit, bool toggleOn, std::uint32_t limitMs) {
    if (commandClass != kClassPrinter || bit < 0 || bit > 31) return 1;
    const std::uint32_t expected = toggleOn ? 0 : 1;
    const std::uint64_t start = TickCount();
    while (TickCount() - start < limitMs) {
        std::uint8_t buffer[kMonitoringSize] = {};
        std::int32_t length = kMonitoringSize;
        // The 32 bits lie in bytes 4 to 7, lowest bit first: bit 10 is bit 2 of byte 5.
        if (binder_.ExGetMonitorings(buffer, &length) == 0 && ((buffer[4 + bit / 8] >> (bit % 8)) & 1u) == expected) {
            Trace("Toggle Come...\n");
            return 0;
        }
        brelo::Sleep(100);
    }
    return 1;
}

void CTolvaneDlg::Trace(const QString& text) const {
    DebugOutput(TraceLine(TickCount(), text).toStdU16String());
}

}  // namespace tolvane
