// Sentrel's hidden main dialog: the tray icon and menu, the half-second
// status timer, the display mode kept in the machine settings, the
// desktop-wide click notifications of the hook library, the driver's error
// texts and the ribbon-low link.
#pragma once
#include <string>

#include "SentrelIds.h"
#include "TBalloon.h"
#include "TrayDialog.h"

namespace sentrel {

inline constexpr char16_t kDisplayModeKey[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Dovren System\\Sentrel";

// The desktop's autostart entry that starts Sentrel at logon.
std::string AutostartEntryPath();
bool WriteAutostartEntry(const std::string& programPath);

// Holds the single-instance lock for the life of the process; false when
// another copy holds it.
bool AcquireSingleInstance();
void ReleaseSingleInstanceForTests();

class CSentrelDlg : public CTrayDialog {
public:
    CSentrelDlg();
    ~CSentrelDlg() override;

    CTBalloon& Balloon() { return balloon_; }
    DisplayMode& Mode() { return balloon_.Mode(); }

    void OnTimer(brelo::UINT_PTR id);
    brelo::LRESULT OnMouseClickMsg();
    void OnDisplayOff();
    void OnDisplayPopup();
    void OnDisplayAlways();
    void OnUninstall();
    void OpenRibbonLowLink();
    void SaveDisplayMode();
    void LoadDisplayMode();
    bool Closed() const { return closed_; }
    static brelo::UINT ClickMessage();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    void OnTrayMouseHover(QPoint) override { balloon_.SetPinned(true); }
    void OnTrayMouseLeave(QPoint) override { balloon_.SetPinned(false); }

private:
    void TickMenu();
    void NormalizeMode();
    void OnClose();

    CTBalloon balloon_;
    DisplayMode saved_;
    bool savedValid_ = false;
    bool closed_ = false;
};

}  // namespace sentrel
