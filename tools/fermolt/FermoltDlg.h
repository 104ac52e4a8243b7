// The firmware downloader's main dialog: lists the printers the printer
// library sees, opens the chosen one and shows one tab per module, each
// holding a module update page. It follows device arrivals and removals so
// that a printer rebooting after a download is closed while it is away and
// reopened and reselected when it returns, and it answers the pages'
// preparation request (the printer's system-lock check).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "FermoltIds.h"
#include "framework/Dialog.h"
#include "printlib/BreloCommander.h"
#include "printlib/ModuleTypes.h"

class QTabWidget;

namespace fermolt {

class CDevDlg;
class CManualUpdateDlg;
class DeviceChangeService;

// The tab control: pages in tabs, the tab count since it was last emptied.
class CTabPage {
public:
    explicit CTabPage(QTabWidget* tabs) : m_tabs(tabs) {}
    // Inserts at the position of the tab count (at the end when the count
    // is larger); the first page since the control was emptied is shown.
    void InsertPage(CDevDlg* page, const QString& text);
    CDevDlg* GetCurrentPage() const;
    void RemovePage(CDevDlg* page);
    void RemoveAll();
    int Count() const { return m_count; }
    QTabWidget* widget() const { return m_tabs; }

private:
    QTabWidget* m_tabs;
    int m_count = 0;
};

struct FermoltOptions {
    std::string libraryPath;   // empty: BreloCommP.so in the program folder
    std::string programFile;   // whose version block gives the title; empty: this program
    std::string eventFile;     // device events; empty: $BRELO_ROOT/device-events
    std::int32_t baseProductId = brelo::modules::kBreloPBaseProductId;  // first id of the BRELO-P line
};

class CFermoltDlg : public brelo::Dialog {
public:
    explicit CFermoltDlg(FermoltOptions options = {}, QWidget* parent = nullptr);
    ~CFermoltDlg() override;

    bool LoadCommLibrary();
    void SetVersionTitle();
    std::int32_t OpenDevice(const std::u16string& name, std::int32_t mode);
    void CloseDevice();
    bool EnsureDeviceOpen();
    // 0 no device, 1 USB, 3 any other connection.
    int GetConnectionKind() const;
    static int ConnectionKindOf(const std::u16string& deviceName);
    bool IsDeviceListed(const std::u16string& name);
    std::int32_t GetSelectedProductId() const;
    std::int32_t BaseProductId() const { return m_options.baseProductId; }
    std::u16string ReadLastFolder(std::uint8_t moduleType) const;
    bool SaveLastFolder(std::uint8_t moduleType, const std::u16string& folder) const;
    static const char16_t* LastFolderValue(std::uint8_t moduleType);
    void PumpMessages();

    void OnBnClickedRefresh();
    void OnCbnSelchangeDevice();
    void OnDeviceChange(brelo::WPARAM event);
    std::int32_t OnPrepareModule();

    CBreloCommander& Binder() { return m_binder; }
    const std::u16string& DeviceName() const { return m_deviceName; }
    bool ReconnectPending() const { return m_reconnectPending; }
    void SetReconnectPending(bool pending) { m_reconnectPending = pending; }
    const std::vector<std::unique_ptr<CDevDlg>>& Pages() const { return m_pages; }
    CTabPage* Tabs() const { return m_tabPage.get(); }

    // An update on a page holds a close request until it has ended.
    void BeginPageOperation() { ++m_busy; }
    void EndPageOperation();
    // The manual update dialog that is open, for the device-node notices.
    void SetActiveManualDialog(CManualUpdateDlg* dlg) { m_manual = dlg; }

    static constexpr const char16_t* kRegistryKey = u"HKEY_CURRENT_USER\\Software\\Dovren System\\Fermolt";
    static constexpr const char16_t* kTitle = u"Vexolo P Firmware Downloader";

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    // Enter and Escape never close the dialog.
    void OnOK() override {}
    void OnCancel() override {}
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    void AddModuleTab(const std::u16string& deviceName, brelo::modules::ModuleType module);
    void RemoveModuleTab(CDevDlg* page);
    void RemoveAllModuleTabs();
    void FitToPages();
    void OnDestroy();

    FermoltOptions m_options;
    CBreloCommander m_binder{BreloCommPProfile::ServiceTraced};
    std::vector<std::unique_ptr<CDevDlg>> m_pages;
    std::u16string m_deviceName;
    bool m_reconnectPending = false;
    std::unique_ptr<DeviceChangeService> m_notify;
    std::unique_ptr<CTabPage> m_tabPage;
    int m_busy = 0;
    bool m_closeHeld = false;
    bool m_destroyed = false;
    CManualUpdateDlg* m_manual = nullptr;
};

}  // namespace fermolt
