// A module update page: the image file for one module, its check against
// the module, the module's firmware version, and the update with its waits
// for the apply phase, the printer's reboot and the new version; a manual
// update for a module stuck in its boot state; and the printer's system
// lock on firmware download.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FermoltIds.h"
#include "framework/Dialog.h"
#include "printlib/BreloCommander.h"
#include "printlib/ModuleTypes.h"

namespace fermolt {

class CFermoltDlg;

// The system password: one masked edit, OK and Cancel.
class CPWDlg : public brelo::Dialog {
public:
    explicit CPWDlg(QWidget* parent = nullptr);
    ~CPWDlg() override;
    // The text shown when the dialog opens, replaced by the edit's on OK.
    std::u16string m_text;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

class CDevDlg : public brelo::Dialog {
public:
    explicit CDevDlg(QWidget* parent = nullptr);
    ~CDevDlg() override;

    void SetTarget(const std::u16string& deviceName, brelo::modules::ModuleType module);
    void SetBinder(CBreloCommander* binder) { m_binder = binder; }
    void SetMain(CFermoltDlg* main) { m_main = main; }
    bool CreatePage() { return Create(); }

    brelo::modules::ModuleType Module() const { return m_module; }
    std::uint8_t ModuleType() const { return static_cast<std::uint8_t>(m_module & 0xF0); }
    int State() const { return m_state; }
    // Item data of the part combo on a multi-input hopper page, else 0xFF.
    std::uint8_t SubModule() const;

    void UpdateControls();
    void AppendLog(const std::u16string& line);
    static std::u16string GetModuleName(std::uint8_t moduleType, std::uint8_t subModule);
    static QString FileFilter(std::uint8_t moduleType, std::uint8_t subModule);
    int GetFileFilter(std::uint8_t moduleType, std::uint8_t subModule, const std::u16string& folder,
                      std::u16string& path);
    // The printer's status: 0, or the error code with both outputs false.
    std::int32_t GetDeviceStatus(bool& working, bool& printData);
    void ShowVersion();
    std::int32_t CheckSystemLock();
    // Reads the file and tests it against the module; a read error is shown
    // with the file-error box. The bytes that passed go to `image`.
    static bool CheckFirmwareFile(std::uint8_t moduleType, std::uint8_t subModule, const std::u16string& path,
                                  std::vector<std::uint8_t>* image = nullptr);
    // The folder stored for a chosen file: up to its last "/", which is
    // dropped unless the folder is the root.
    static std::u16string FolderOf(const std::u16string& path);

    void OnBnClickedBrowse();
    void OnPathKillFocus();
    void OnCbnSelchangePart();
    void OnBnClickedUpdate();
    void OnBnClickedManualUpdate();

    QString Log() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override {}
    void OnCancel() override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    friend class PageFilter;
    bool IsMultiInputHopper() const;
    // Reads and tests the path for Update and Manual Update; tells the user
    // when it is refused.
    bool TakeImage(std::vector<std::uint8_t>& image);
    // Waits `ms` (scaled) while window messages are handled.
    void WaitPumping(std::uint32_t ms);
    void Warn(const std::u16string& text);
    void UpdateFinished();

    brelo::modules::ModuleType m_module = 0xFF;
    std::u16string m_deviceName;
    CBreloCommander* m_binder = nullptr;
    CFermoltDlg* m_main = nullptr;
    int m_state = 0;
    QObject* m_filter = nullptr;
};

}  // namespace fermolt
