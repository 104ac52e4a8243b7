// Tolvane's main dialog: the printers found, connect and disconnect, one
// status panel per module, the 500 ms monitoring cycle, the card move, the
// test mode and the LED colour check, and the two relays through which the
// panels have their raw commands sent.
#pragma once
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "BackDlg.h"
#include "Workers.h"
#include "framework/Dialog.h"
#include "printlib/BreloCommander.h"

namespace tolvane {

enum : int {
    IDD_TOLVANE_DIALOG = 102,
    IDD_ABOUTBOX = 100,
    IDM_ABOUTBOX = 16,
    IDC_LETTERS = 1000,
    IDC_DEVICES = 1001,
    IDC_REFRESH = 1002,
    IDC_CONNECT = 1003,
    IDC_MOVE_BOX = 1005,
    IDC_PANEL_AREA = 1006,
    IDC_DEVICE_BOX = 1026,
    IDC_NETWORK = 1025,
    IDC_CARD_MOVE = 1028,
    IDC_FROM = 1029,
    IDC_SOURCE = 1030,
    IDC_HOPPER = 1031,
    IDC_DESTINATION = 1032,
    IDC_TO = 1033,
    IDC_BUILD_PANELS = 1036,
    IDC_TEST_MODE = 1039,
};

constexpr brelo::UINT_PTR kMonitorTimer = 1034;
constexpr int kModuleTableSize = 10;
constexpr int kMaxPanels = 16;
constexpr int kMaxModules = 32;

struct ModuleEntry {
    ModuleType address = 0;  // 0: unused entry
    std::uint8_t state = 0;
    ModuleStatusWord status = 0;
};

// The panel rectangles for `n` panels in the (already inset) panel area:
// equal widths side by side; one or two panels take a third of the width
// each, centred.
std::vector<QRect> PanelRects(const QRect& area, int n);
// The module addresses of preview letters (F, I, L, M, P, S; others 0).
std::vector<ModuleType> AddressesOfLetters(const QString& letters);
// The trace line for a tick count and a text (at most 127 characters).
QString TraceLine(std::uint64_t tick, const QString& text);

// The About box: the icon, the version line and OK.
class CAboutDlg : public brelo::Dialog {
public:
    explicit CAboutDlg(QWidget* parent);

protected:
    bool OnInitDialog() override;
};

class CTolvaneDlg : public brelo::Dialog {
public:
    explicit CTolvaneDlg(QWidget* parent = nullptr);
    ~CTolvaneDlg() override;

    void OnBnClickedRefresh();
    void OnBnClickedConnect();
    void OnBnClickedCardMove();
    void OnBnClickedTestMode();
    void OnBnClickedBuildPanels();
    void UpdateCardMoveControls();
    void OnSysCommand(int id);
    void OnClose();

    // One monitoring cycle.
    // One monitoring cycle; false when a module's state could not be read.
    bool UpdateMonitoring();
    int WaitModuleRun(ModuleType module, std::uint32_t limitMs);
    int WaitModuleIdle(ModuleType module, std::uint32_t limitMs);
    int WaitModuleState(std::uint8_t commandClass, int bit, bool toggleOn, std::uint32_t limitMs);

    // State, for tests.
    CBreloCommander& Binder() { return binder_; }
    const std::vector<std::unique_ptr<CBackDlg>>& Panels() const { return panels_; }
    const std::array<ModuleEntry, kModuleTableSize>& ModuleTable() const { return table_; }
    bool Connected() const { return connected_; }
    bool TestModeFlag() const { return testMode_; }
    bool MonitoringRunning() const { return timer_ != 0; }
    WorkerPool& Workers() { return workers_; }

protected:
    bool OnInitDialog() override;
    // Enter and Escape never close the dialog.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    void OnPanelCommand(std::uint8_t* buffer, const PanelCommandDesc* desc);
    void OnPanelCommandDirect(std::uint8_t* buffer, const PanelCommandDesc* desc);
    bool CreatePanels(const std::vector<ModuleType>& addresses);
    bool CreatePanel(ModuleType address, const QRect& rect);
    void DestroyPanels();
    void FillMoveCombos(const BreloPModuleList& list);
    std::int32_t FillHopperCombo(ModuleType address);
    void EnableMoveControls(bool enable);
    ModuleType GetSourceModule() const;
    void SelectSourceModule(ModuleType address);
    std::int32_t OpenDevice(const QString& name, int value);
    std::int32_t CloseDevice();
    std::int32_t ToggleTestMode();
    void CheckLedColor();
    void StartMonitoring();
    void StopMonitoring();
    void Disconnect();
    void Trace(const QString& text) const;
    QString GetFileVersionText(const std::string& path, const QString& key) const;

    CBreloCommander binder_{BreloCommPProfile::ServiceQuiet};
    std::vector<std::unique_ptr<CBackDlg>> panels_;
    brelo::UINT_PTR timer_ = 0;
    bool connected_ = false;
    bool testMode_ = false;
    std::array<ModuleEntry, kModuleTableSize> table_{};
    WorkerPool workers_;
};

}  // namespace tolvane
