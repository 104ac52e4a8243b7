// The "Macro" page: quick recording of card paths laid down on the card
// move page, a script view of them, and playback a chosen number of times.
#pragma once
#include <QTimer>

#include "Macro.h"
#include "SubDlgBase.h"

namespace travik {

enum : int {
    IDC_MACRO_DONE = 1105,
    IDC_MACRO_PASSES = 1106,
    IDC_MACRO_START = 1110,
    IDC_MACRO_STOP = 1111,
    IDC_MACRO_PLAY = 1112,
    IDC_MACRO_SCRIPT = 1113,
};

// The idle wait of a playback step gives up after this long.
constexpr std::uint32_t kMacroIdleWaitMs = 60000;

class CSubDlgMacro : public CSubDlgBase {
public:
    explicit CSubDlgMacro(CTravikDlg* owner);
    ~CSubDlgMacro() override;

    void OnDeviceOpened(const QString&) override { UpdateControls(); }
    void OnDeviceClosing() override { UpdateControls(); }
    void SetDeviceInfo(const BreloPModuleList& list) override;
    void UpdateControls() override;

    void OnBnClickedRecordStart();
    void OnBnClickedRecordStop();
    void OnBnClickedPlay();
    // The script view's refresh (the timer's tick).
    void OnTimer();
    // Asks a running playback to stop and the main window to close after it;
    // false when nothing plays.
    bool CloseAfterPlayback();

    const Macro& Items() const { return m_Macro; }
    bool IsPlaying() const { return m_bPlaying; }
    bool StopRequested() const { return m_bStopRequested; }

    std::int32_t WaitModulesIdle(std::uint8_t first, std::uint8_t second, std::uint8_t third);
    void ApplyItemToMovePage(const MacroItem& item);
    void PressMovePageButton(const MacroItem& item);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void ClearMacro() { m_Macro.clear(); }

    Macro m_Macro;
    QTimer m_RefreshTimer;
    bool m_bPlaying = false;
    bool m_bStopRequested = false;
    bool m_bCloseAfter = false;
    std::size_t m_nShown = 0;  // items already in the script view
};

}  // namespace travik
