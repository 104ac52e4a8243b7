// A hidden dialog that lives in the notification area: its tray icon's
// clicks and menu requests arrive as message 0x401 (icon id in wParam, the
// mouse message in lParam), a cursor-watch thread reports when the mouse
// has left the icon, and its tray menu opens on a right click.
#pragma once
#include <QPoint>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "framework/Dialog.h"

class QMenu;
class QSystemTrayIcon;
class QAction;

namespace sentrel {

inline constexpr brelo::UINT WM_TRAYNOTIFY = brelo::WM_USER + 1;
inline constexpr brelo::UINT kTrayIconId = 1;

class CTrayDialog : public brelo::Dialog {
public:
    explicit CTrayDialog(brelo::DialogTemplate t);
    ~CTrayDialog() override;

    bool SetTrayIcon(int iconId);
    bool SetTrayMenu(int menuId);
    bool AddTrayIcon();
    bool RemoveTrayIcon();
    bool IsTrayIconShown() const { return iconShown_; }

    brelo::LRESULT OnTrayNotify(brelo::WPARAM wParam, brelo::LPARAM lParam);

    QMenu* TrayMenu() const { return menu_; }
    QAction* MenuItem(int id) const;
    QPoint MenuAnchor() const { return anchor_; }
    bool Hovering() const { return hovering_; }
    // Where the cursor is; tests put their own source in place.
    static void SetCursorSource(std::function<QPoint()> source);
    static QPoint CursorPos();

protected:
    virtual void OnTrayLeftDown(QPoint) {}
    virtual void OnTrayLeftDoubleClick(QPoint) {}
    virtual void OnTrayMenuRequest(QPoint point);
    virtual void OnTrayRightDoubleClick(QPoint) {}
    virtual void OnTrayMouseMove(QPoint) {}
    virtual void OnTrayMouseHover(QPoint) {}
    virtual void OnTrayMouseLeave(QPoint) {}

    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    // Ends the watch thread and removes the icon.
    void OnDestroy();

    QIcon* icon_ = nullptr;
    bool minimizeToTray_ = true;

private:
    void CursorWatchThread();
    void BuildMenu();

    QSystemTrayIcon* tray_ = nullptr;
    QMenu* menu_ = nullptr;
    bool iconShown_ = false;
    bool hasIcon_ = false;
    QPoint anchor_;
    std::atomic<bool> hovering_{false};
    std::atomic<std::uint64_t> lastPos_{0};
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stop_ = false;
    std::thread watch_;
    bool destroyed_ = false;
};

}  // namespace sentrel
