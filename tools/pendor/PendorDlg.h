// The main dialog: one tab per module found on the serial ports, each with
// its module's container; the packet log; the hidden status window.
#pragma once
#include <QFont>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Containers.h"
#include "DlgStatus.h"
#include "QlmDiscovery.h"
#include "TabCtrl.h"
#include "framework/Dialog.h"

class QMenuBar;

namespace pendor {

// The program folder with its trailing separator, and the creation of a
// folder with all its parents.
std::string GetModuleFolder();
bool CreateDirectoryPath(const std::string& path);

// The packet-log text of a frame: "%02X " for its first 64 bytes, then
// "... " when it is longer.
std::u16string PacketLogText(const std::uint8_t* frame);

// The title text of a version record's FileVersion and SpecialBuild:
// "<caption> v<FileVersion> (<SpecialBuild>)" with every ", " turned to ".".
QString TitleWithVersion(const QString& caption, const std::u16string& fileVersion,
                         const std::u16string& specialBuild);

class CPendorDlg : public brelo::Dialog {
public:
    explicit CPendorDlg(QWidget* parent = nullptr);
    ~CPendorDlg() override;

    void OnBnClickedFindDevice();
    void OnTabSelChange();
    void OnClearLog();
    // Selects a tab as the user does.
    void SelectTab(int index);

    CTabCtrl* Tabs() const { return m_pTab; }
    CDlgStatus* StatusWindow() const { return m_pStatus.get(); }
    CSubDlgBase* CurrentContainer() const { return m_pCurrent; }
    const std::vector<std::unique_ptr<CContainerBase>>& ContainerList() const { return m_Containers; }
    const ModuleList& Modules() const { return m_ModuleList; }
    QMenuBar* MenuBar() const { return m_pMenu; }
    // The last packet-log record: port, "Send"/"Recv", total bytes, text.
    struct PacketRecord {
        int port = 0;
        std::u16string direction;
        int total = 0;
        std::u16string text;
    };
    const PacketRecord& LastPacket() const { return m_LastPacket; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnCancel() override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    CContainerBase* CreateContainer(const ModuleEntry& entry);
    void DestroyContainers();
    void CreateStatusWindow();
    // Grows or shrinks the window so the page area fits the largest page
    // of the modules in the list (never below the standard page).
    void FitPageArea(const ModuleList& modules);
    // Makes the tab control, and the window with it, larger by `delta`.
    void GrowPageArea(QSize delta);
    void ShutDown();

    std::unique_ptr<CDlgStatus> m_pStatus;
    CSubDlgBase* m_pCurrent = nullptr;
    ModuleList m_ModuleList;
    std::atomic<int> m_bClosing{0};
    CTabCtrl* m_pTab = nullptr;
    QMenuBar* m_pMenu = nullptr;
    QFont m_LogFont;
    QSize m_PageExtra;  // pixels added to the standard page area
    std::vector<std::unique_ptr<CContainerBase>> m_Containers;
    PacketRecord m_LastPacket;
    bool m_bShutDown = false;
};

}  // namespace pendor
