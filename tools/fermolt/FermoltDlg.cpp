// The firmware downloader's main dialog: the printer list, the tab of
// module pages of the opened printer, the close and reopen of a printer
// that reboots after a download, and the pages' system-lock check.
#include "FermoltDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "DevDlg.h"
#include "DeviceEvents.h"
#include "TransferDlg.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/VersionInfo.h"

namespace fermolt {

using namespace brelo;
namespace mod = brelo::modules;

namespace {

DialogTemplate MainTemplate() {
    DialogTemplate t;
    t.id = IDD_FERMOLT_DIALOG;
    t.caption = CFermoltDlg::kTitle;
    t.cx = 330;
    t.cy = 56;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Devices :", 7, 9, 34, 8},
        {Ctl::DropDownList, IDC_DEVICES, u"", 42, 7, 172, 100},
        {Ctl::Static, IDC_STATIC, u"Total", 220, 9, 18, 8},
        {Ctl::Static, IDC_DEVICE_COUNT, u"0", 239, 9, 14, 8, CTL_CENTER},
        {Ctl::Static, IDC_STATIC, u"Devices are found.", 255, 9, 70, 8},
        {Ctl::CheckBox, IDC_ALLOW_NETWORK, u"Allow Network Printer", 7, 26, 110, 10},
        {Ctl::Button, IDC_REFRESH, u"Refresh", 270, 24, 53, 14},
        {Ctl::Custom, IDC_TAB, u"", 7, 44, 316, 6},
    };
    return t;
}

// Tab text of a module, empty for kinds without a page.
QString TabText(mod::ModuleType m) {
    const char16_t* format = nullptr;
    switch (mod::Kind(m)) {
        case mod::kKindInputHopper: format = u"Input Hopper [ %d ]"; break;
        case mod::kKindMultiInputHopper: format = u"Multi Input Hopper [ %d ]"; break;
        case mod::kKindPrinter: format = u"Printer [ %d ]"; break;
        case mod::kKindLaminator: format = u"Laminator [ %d ]"; break;
        case mod::kKindFlipper: format = u"Flipper [ %d ]"; break;
        case mod::kKindOutputHopper: format = u"Output Hopper [ %d ]"; break;
        case mod::kKindInternalEncoder: format = u"Internal Encoder [ %d ]"; break;
        default: return {};
    }
    return QString::fromStdU16String(Format(format, mod::Index(m)));
}

}  // namespace

void CTabPage::InsertPage(CDevDlg* page, const QString& text) {
    const int at = std::min(m_count, m_tabs->count());
    QWidget* current = m_tabs->currentWidget();
    m_tabs->insertTab(at, page->widget(), text);
    // Only the first page since the control was emptied is shown.
    if (m_count > 0 && current != nullptr) m_tabs->setCurrentWidget(current);
    ++m_count;
}

CDevDlg* CTabPage::GetCurrentPage() const {
    QWidget* w = m_tabs->currentWidget();
    if (w == nullptr) return nullptr;
    return static_cast<CDevDlg*>(w->property("fermolt_page").value<void*>());
}

void CTabPage::RemovePage(CDevDlg* page) {
    const int at = m_tabs->indexOf(page->widget());
    if (at >= 0) m_tabs->removeTab(at);
}

void CTabPage::RemoveAll() {
    while (m_tabs->count() > 0) m_tabs->removeTab(0);
    m_count = 0;
}

CFermoltDlg::CFermoltDlg(FermoltOptions options, QWidget* parent)
    : Dialog(MainTemplate(), parent), m_options(std::move(options)) {}

CFermoltDlg::~CFermoltDlg() {
    OnDestroy();
    DestroyHandle();
}

bool CFermoltDlg::OnInitDialog() {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_DriveFDIcon);
    widget()->setWindowIcon(icon);
    SetVersionTitle();

    auto* tabs = new QTabWidget;
    tabs->setDocumentMode(false);
    ReplaceControl(IDC_TAB, tabs);
    m_tabPage = std::make_unique<CTabPage>(tabs);
    FitToPages();

    if (!LoadCommLibrary()) {
        MessageBox(u"BreloCommP.dll Load Failed !!!", u"", MB_OK | MB_ICONWARNING, widget());
        PostMessage(WM_CLOSE);
    } else {
        PostMessage(WM_COMMAND, MakeWParam(IDC_REFRESH, BN_CLICKED));
    }

    m_notify = std::make_unique<DeviceChangeService>(GetSafeHwnd(), m_options.eventFile);
    if (!m_notify->Start()) MessageBox(u"RegisterDeviceNotification", u"", MB_OK, widget());
    return true;
}

bool CFermoltDlg::LoadCommLibrary() {
    std::string path = m_options.libraryPath;
    if (path.empty()) path = ProgramFolder() + "BreloCommP.so";
    return m_binder.Load(path);
}

void CFermoltDlg::SetVersionTitle() {
    VersionInfo vi(m_options.programFile.empty() ? ProgramFilePath() : m_options.programFile);
    vi.Read();
    VersionInfoRecord r;
    vi.GetInfo(r);
    QString text = QString::fromStdU16String(
        Format(u"%s (%s)", U16FromFixed(r.FileVersion, 256), U16FromFixed(r.SpecialBuild, 256)));
    text.replace(u", "_qs, u"."_qs);
    SetWindowText(GetWindowText() + u" v"_qs + text);
}

std::int32_t CFermoltDlg::OpenDevice(const std::u16string& name, std::int32_t mode) {
    if (name.empty()) return static_cast<std::int32_t>(0x80000000u);
    const std::int32_t r = m_binder.DCLExOpenDevice(name.c_str(), 1, mode);
    if (r == 0) {
        m_deviceName = name;
        m_binder.ExSetConfig(13, 1);
    }
    return r;
}

void CFermoltDlg::CloseDevice() { m_binder.DCLCloseDevice(); }

bool CFermoltDlg::EnsureDeviceOpen() {
    std::uint64_t status = 0;
    if (m_binder.GetStatus(mod::kPrinterUnit, &status) == 0) {
        Sleep(60);
        if (m_binder.GetStatus(mod::kPrinterUnit, &status) == 0) return true;
    }
    CloseDevice();
    Sleep(50);
    return OpenDevice(m_deviceName, 2) == 0;
}

int CFermoltDlg::ConnectionKindOf(const std::u16string& name) {
    if (name.empty()) return 0;
    const auto bracket = name.find(u'[');
    if (bracket != std::u16string::npos && name.find(u"USB", bracket + 1) != std::u16string::npos) return 1;
    return 3;
}

int CFermoltDlg::GetConnectionKind() const { return ConnectionKindOf(m_deviceName); }

bool CFermoltDlg::IsDeviceListed(const std::u16string& name) {
    auto list = std::make_unique<BreloDeviceList>();
    *list = {};
    const int kind = IsDlgButtonChecked(IDC_ALLOW_NETWORK) == BST_CHECKED ? 7 : 1;
    if (m_binder.ExGetDeviceList(list.get(), kind) != 0) return false;
    for (int i = 0; i < std::clamp(list->count, 0, kBreloMaxDevices); ++i)
        if (U16EqualsNoCase(U16FromFixed(list->entries[i].deviceName, 256), name)) return true;
    return false;
}

std::int32_t CFermoltDlg::GetSelectedProductId() const {
    auto* combo = Item<QComboBox>(IDC_DEVICES);
    if (combo == nullptr || combo->currentIndex() < 0) return 0;
    return combo->currentData().toInt();
}

const char16_t* CFermoltDlg::LastFolderValue(std::uint8_t moduleType) {
    switch (moduleType) {
        case 0x10: return u"InputHopperLastDir";
        case 0x20: return u"MultiInputHopperLastDir";
        case 0x40: return u"PrinterLastDir";
        case 0x50: return u"LaminatorLastDir";
        case 0x60: return u"FlipperLastDir";
        case 0x70: return u"OutputHopperLastDir";
        case 0x90: return u"InternalEncoderDir";
        default: return nullptr;
    }
}

std::u16string CFermoltDlg::ReadLastFolder(std::uint8_t moduleType) const {
    const char16_t* name = LastFolderValue(moduleType);
    std::u16string value;
    if (name == nullptr || !reg::GetString(kRegistryKey, name, value)) return {};
    if (value.size() > 512) value.resize(512);  // at most 1024 bytes are read
    return value;
}

bool CFermoltDlg::SaveLastFolder(std::uint8_t moduleType, const std::u16string& folder) const {
    const char16_t* name = LastFolderValue(moduleType);
    return name != nullptr && reg::SetString(kRegistryKey, name, folder);
}

void CFermoltDlg::PumpMessages() { brelo::PumpMessages(); }

void CFermoltDlg::OnBnClickedRefresh() {
    auto list = std::make_unique<BreloDeviceList>();
    *list = {};
    const int kind = IsDlgButtonChecked(IDC_ALLOW_NETWORK) == BST_CHECKED ? 7 : 1;
    m_binder.ExGetDeviceList(list.get(), kind);
    auto* combo = Item<QComboBox>(IDC_DEVICES);
    combo->clear();
    const int count = std::clamp(list->count, 0, kBreloMaxDevices);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromStdU16String(U16FromFixed(list->entries[i].deviceName, 256)),
                       list->entries[i].productId);
    SetDlgItemText(IDC_DEVICE_COUNT, QString::number(count));
    if (combo->count() == 0) return;
    if (m_reconnectPending) {
        Sleep(500);
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (U16EqualsNoCase(combo->itemText(i).toStdU16String(), m_deviceName)) found = i;
        combo->setCurrentIndex(found);
        m_reconnectPending = false;
    } else {
        combo->setCurrentIndex(0);
    }
    OnCbnSelchangeDevice();
}

void CFermoltDlg::OnCbnSelchangeDevice() {
    CloseDevice();
    auto* combo = Item<QComboBox>(IDC_DEVICES);
    std::u16string name = combo->currentIndex() >= 0 ? combo->currentText().toStdU16String() : std::u16string();
    if (name.size() > 64) name.resize(64);
    if (OpenDevice(name, 2) != 0) return;

    BreloPModuleList modules{};
    std::vector<mod::ModuleType> shown;
    if (m_binder.GetConnectedDevices(&modules) == 0) {
        bool printerShown = false;
        for (int i = 0; i < std::clamp(modules.count, 0, 32); ++i) {
            const auto m = static_cast<mod::ModuleType>(modules.modules[i] & 0xFF);
            if (mod::Kind(m) == mod::kKindPrinter) {
                if (printerShown) continue;
                printerShown = true;
            }
            shown.push_back(m);
        }
    }
    std::uint64_t status = 0;
    if (m_binder.GetStatus(mod::kPrinterUnit, &status) == 0 && (status & 0x8000u) != 0)
        shown.push_back(mod::kInternalEncoder);

    for (std::size_t i = m_pages.size(); i-- > 0;) {
        CDevDlg* page = m_pages[i].get();
        const bool present = std::find(shown.begin(), shown.end(), page->Module()) != shown.end();
        if (present) {
            page->ShowVersion();
        } else if (page->State() == 0) {
            RemoveModuleTab(page);
        }
        // A page whose update is running stays until that update ends.
    }
    for (mod::ModuleType m : shown) {
        const bool has = std::any_of(m_pages.begin(), m_pages.end(), [m](const auto& p) { return p->Module() == m; });
        if (!has) AddModuleTab(name, m);
    }
}

void CFermoltDlg::AddModuleTab(const std::u16string& deviceName, mod::ModuleType module) {
    if (module < 0x10 || module > 0x9F) return;
    const QString text = TabText(module);
    if (text.isEmpty()) return;
    auto page = std::make_unique<CDevDlg>(widget());
    page->SetTarget(deviceName, module);
    page->SetBinder(&m_binder);
    page->SetMain(this);
    if (!page->CreatePage()) return;
    page->widget()->setProperty("fermolt_page", QVariant::fromValue<void*>(page.get()));
    CDevDlg* raw = page.get();
    m_pages.push_back(std::move(page));
    m_tabPage->InsertPage(raw, text);
    FitToPages();
}

void CFermoltDlg::RemoveModuleTab(CDevDlg* page) {
    auto it = std::find_if(m_pages.begin(), m_pages.end(), [page](const auto& p) { return p.get() == page; });
    if (it == m_pages.end()) return;
    std::unique_ptr<CDevDlg> owned = std::move(*it);
    m_pages.erase(it);
    m_tabPage->RemovePage(owned.get());
    owned.reset();
    FitToPages();
}

void CFermoltDlg::RemoveAllModuleTabs() {
    if (m_tabPage) m_tabPage->RemoveAll();
    m_pages.clear();
    if (m_tabPage) FitToPages();
}

void CFermoltDlg::FitToPages() {
    // The tab control's display area takes exactly the page's size, and the
    // dialog grows or shrinks with it to the right and downwards; it is at
    // least as wide as the row of every module's tab, so no tab hides
    // behind scroll arrows.
    QTabWidget* tabs = m_tabPage->widget();
    QSize page(0, 0);
    for (int i = 0; i < tabs->count(); ++i) page = page.expandedTo(tabs->widget(i)->size());
    const int barHeight = tabs->count() > 0 ? tabs->tabBar()->sizeHint().height() : 0;
    const int barWidth = tabs->count() > 0 ? tabs->tabBar()->sizeHint().width() + 4 : 0;
    const QRect tmpl = MapDialogRect(BaseUnits(), 7, 44, 316, 6);
    const QSize size = tabs->count() > 0 ? QSize(std::max(page.width() + 4, barWidth), page.height() + barHeight + 4)
                                         : tmpl.size();
    tabs->setGeometry(QRect(tabs->pos(), size));
    const QRect client = MapDialogRect(BaseUnits(), 0, 0, Template().cx, Template().cy);
    const QSize base = client.size();
    const int right = std::max(base.width(), tabs->x() + size.width() + (base.width() - tmpl.right() - 1));
    const int bottom = std::max(base.height(), tabs->y() + size.height() + (base.height() - tmpl.bottom() - 1));
    widget()->setFixedSize(right, bottom);
}

std::int32_t CFermoltDlg::OnPrepareModule() {
    CDevDlg* page = m_tabPage ? m_tabPage->GetCurrentPage() : nullptr;
    if (page == nullptr) return 0;
    if (mod::Kind(page->Module()) != mod::kKindPrinter) return 0;
    return page->CheckSystemLock();
}

void CFermoltDlg::OnDeviceChange(WPARAM event) {
    if (event == DBT_DEVNODES_CHANGED && m_manual != nullptr) m_manual->OnDeviceNodesChanged();
    if (!m_reconnectPending) return;
    if (event == DBT_DEVICEARRIVAL) {
        if (!m_binder.IsOpened() && IsDeviceListed(m_deviceName))
            PostMessage(WM_COMMAND, MakeWParam(IDC_REFRESH, BN_CLICKED));
    } else if (event == DBT_DEVICEREMOVECOMPLETE) {
        if (!IsDeviceListed(m_deviceName)) CloseDevice();
    }
}

void CFermoltDlg::EndPageOperation() {
    if (m_busy > 0) --m_busy;
    if (m_busy == 0 && m_closeHeld) {
        m_closeHeld = false;
        PostMessage(WM_CLOSE);
    }
}

bool CFermoltDlg::OnCommand(int id, int code) {
    if (id == IDC_REFRESH && code == BN_CLICKED) {
        OnBnClickedRefresh();
        return true;
    }
    if (id == IDC_DEVICES && code == CBN_SELCHANGE) {
        OnCbnSelchangeDevice();
        return true;
    }
    return false;
}

void CFermoltDlg::OnDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    CloseDevice();
    RemoveAllModuleTabs();
    if (m_notify) m_notify->Stop();
    m_notify.reset();
    m_binder.Unload();
}

LRESULT CFermoltDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PREPARE_MODULE: return OnPrepareModule();
        case WM_DEVICECHANGE: OnDeviceChange(wParam); return 1;
        case WM_CLOSE:
            if (m_busy > 0) {
                m_closeHeld = true;  // the running update ends first
                return 0;
            }
            EndDialog(IDCANCEL);
            return 0;
        default: return Dialog::WindowProc(msg, wParam, lParam);
    }
}

}  // namespace fermolt
