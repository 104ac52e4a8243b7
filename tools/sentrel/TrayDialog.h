// A hidden dialog that lives in the notification area: its tray icon's
// clicks and menu requests arrive as message 0x401 (icon id in wParam, the
// mouse message in lParam), a cursor-watch thread reports when the mouse
// has left the icon, and its tray menu opens on a right click.
// Where the desktop has no notification area, a small window of its own
// carries the icon, says why it is there and opens the same menu; the icon
// is tried again every few seconds, and when a notification area appears
// (a panel that starts after the program) the icon goes there and the
// window goes away.
#pragma once
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "framework/Dialog.h"

class QMenu;
class QSystemTrayIcon;
class QAction;
class QTimer;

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
    // The window that stands in for the notification area (nullptr while the
    // icon is in a notification area), and the text it shows.
    QWidget* MenuWindow() const { return menuWindow_; }
    static QString NoTrayText();
    // One more look at the notification area (the watch timer calls it):
    // the icon goes there when one appeared, the window comes back when it
    // went away.
    void RetryTrayIcon();
    // How wide a column at the screen's right edge the window keeps clear
    // (a balloon that shows there must not cover its Menu button).
    void SetMenuWindowClearance(int width);
    // Where the notification area is on the screen while the icon is in
    // it: the panel that holds it (from the X server), else the icon
    // itself; empty while the icon is not shown.
    QRect TrayArea() const;
    // The panel's rectangle; tests put their own source in place.
    static void SetNotificationAreaSource(std::function<QRect()> source);
    static QRect NotificationAreaRect();
    // Whether a notification area exists; tests put their own answer in place.
    static void SetTrayAvailableSource(std::function<bool()> source);
    static bool TrayAvailable();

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
    void ShowMenuWindow();

    QSystemTrayIcon* tray_ = nullptr;
    QPointer<QWidget> menuWindow_;
    QTimer* retry_ = nullptr;
    int clearance_ = 0;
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
