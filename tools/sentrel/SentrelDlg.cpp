// Sentrel's hidden main dialog: the single instance and the autostart
// entry, the tray menu, the status timer, the display mode setting, and
// the desktop clicks that close the ribbon-low picture, open its link or
// close the tray menu.
#include "SentrelDlg.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "watch/watch.h"

namespace sentrel {
namespace {

// Runs a dialog that is never displayed and exists to own the tray icon, its menu and the status
// balloon. OnInitDialog restores the stored display mode, creates the balloon, starts a
// half-second timer and installs the click hook. From then on WindowProc sends ticks to OnTimer,
// hook clicks to OnMouseClickMsg and WM_CLOSE to OnClose. The display mode lives inside the
// balloon and Mode() returns a reference to it, so menu commands and status reads change one
// shared object, and OnTimer compares it with saved_ to decide what to store.
brelo::DialogTemplate SentrelTemplate() {
    brelo::DialogTemplate t;
    t.id = IDD_SENTREL_DIALOG;
    t.caption = u"Sentrel";
    t.cx = 120;
    t.cy = 40;
    return t;
}

// The descriptor holding the lock, -1 while none is held. The kernel drops the lock when the
// process ends, so a lock file left on disk does not block the next start.
int g_instanceFd = -1;

}  // namespace

// A set but empty XDG_CONFIG_HOME counts as unset, and the path then falls back to .config under
// HOME.
std::string AutostartEntryPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = xdg && *xdg ? xdg : brelo::JoinPath(std::getenv("HOME") ? std::getenv("HOME") : "", ".config");
    return brelo::JoinPath(base, "autostart/sentrel.desktop");
}

bool WriteAutostartEntry(const std::string& programPath) {
    const std::string path = AutostartEntryPath();
    brelo::MakeFolders(path.substr(0, path.rfind('/')), 0700);
    // The program path goes inside double quotes so that a space does not split it. The four
    // characters tested below get a backslash: /opt/a$b is written as "/opt/a\$b".
    std::string quoted = "\"";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return brelo::WriteFileAtomic(path, "[Desktop Entry]\nType=Application\nName=Sentrel\nExec=" + quoted +
                                            "\nX-GNOME-Autostart-enabled=true\n", 0644);
}

// Calling this again while the lock is held returns true at once. False also covers a missing
// private folder and a lock file that can't be opened.
bool AcquireSingleInstance() {
    if (g_instanceFd >= 0) return true;
    const std::string folder = brelo::PrivateTempFolder();
    if (folder.empty()) return false;
    const std::string path = folder + "VANTRO_BRELO_SENTREL_MUTEX.lock";
    // O_CLOEXEC keeps a program started from here, such as xdg-open, from inheriting the
    // descriptor and holding the lock after this process has ended.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // LOCK_NB makes a second copy fail at once instead of waiting for the first one to exit.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_instanceFd = fd;
    return true;
}

void ReleaseSingleInstanceForTests() {
    if (g_instanceFd >= 0) ::close(g_instanceFd);
    g_instanceFd = -1;
}

// The number is registered on the first call and then reused. The constructor makes that first
// call, so the number exists before any message is handled.
brelo::UINT CSentrelDlg::ClickMessage() {
    static const brelo::UINT msg = brelo::RegisterWindowMessage(kWatchClickMessage);
    return msg;
}

CSentrelDlg::CSentrelDlg() : CTrayDialog(SentrelTemplate()) { ClickMessage(); }

// A dialog destroyed without a WM_CLOSE still removes its tray icon, hook and timer here.
CSentrelDlg::~CSentrelDlg() {
    if (!closed_) OnClose();
    OnDestroy();
}

bool CSentrelDlg::OnInitDialog() {
    // The dialog itself never shows: it only owns the tray icon and the balloon.
    widget()->setAttribute(Qt::WA_DontShowOnScreen);
    SetTrayIcon(IDR_MAINFRAME);
    if (icon_) widget()->setWindowIcon(*icon_);
    SetTrayMenu(IDR_TRAYMENU);
    // The balloon slides up at the screen's lower right corner.
    SetMenuWindowClearance(std::max(kPanelWidth, kPictureWidth) + 8);
    AddTrayIcon();
    // The mode must be loaded before balloon_.Create(), because Create already reads the printers
    // and that read works on the same mode object.
    LoadDisplayMode();
    SetTimer(kStatusTimer, 500);
    balloon_.SetStayTime(2);
    // Set before Create, so that the first placement already avoids the notification area.
    balloon_.SetKeepClear(TrayArea());
    balloon_.Create();
    setMyHook(GetSafeHwnd());
    return true;
}

void CSentrelDlg::TickMenu() {
    const DisplayMode& m = Mode();
    if (QAction* a = MenuItem(ID_DISPLAY_OFF)) a->setChecked(m.off);
    if (QAction* a = MenuItem(ID_DISPLAY_POPUP)) a->setChecked(m.popup);
    if (QAction* a = MenuItem(ID_DISPLAY_ALWAYS)) a->setChecked(m.always);
}

// Leaves at most one flag set: off wins over popup, and popup over always. With all three set,
// only off remains. With none set the menu ticks are left alone.
void CSentrelDlg::NormalizeMode() {
    DisplayMode& m = Mode();
    if (m.off) {
        m.popup = m.always = false;
    } else if (m.popup) {
        m.always = false;
    }
    if (m.off || m.popup || m.always) TickMenu();
}

void CSentrelDlg::SaveDisplayMode() {
    NormalizeMode();
    const DisplayMode& m = Mode();
    // The first failed write stops the others. saved_ takes the mode whatever the writes return,
    // so OnTimer does not repeat the attempt at each tick.
    if (brelo::reg::SetDword(kDisplayModeKey, u"B_OFF", m.off ? 1 : 0) &&
        brelo::reg::SetDword(kDisplayModeKey, u"B_POPUP", m.popup ? 1 : 0))
        brelo::reg::SetDword(kDisplayModeKey, u"B_ALWAYS", m.always ? 1 : 0);
    saved_ = m;
    savedValid_ = true;
}

// If the key or one of its values is missing, the flags stay as they were and savedValid_ stays
// false, which lets OnTimer store the first Off or Popup mode it meets.
void CSentrelDlg::LoadDisplayMode() {
    DisplayMode& m = Mode();
    m.firstRun = false;
    std::uint32_t off = 0, always = 0, popup = 0;
    if (!brelo::reg::KeyExists(kDisplayModeKey) || !brelo::reg::GetDword(kDisplayModeKey, u"B_OFF", off) ||
        !brelo::reg::GetDword(kDisplayModeKey, u"B_ALWAYS", always) ||
        !brelo::reg::GetDword(kDisplayModeKey, u"B_POPUP", popup)) {
        m.firstRun = true;
        return;
    }
    m.off = off != 0;
    m.always = always != 0;
    m.popup = popup != 0;
    // Three stored zeros select no mode, so they count as a first run too.
    if (!m.off && !m.always && !m.popup) m.firstRun = true;
    // What is stored is what we read: only the menu follows it.
    NormalizeMode();
    saved_ = m;
    savedValid_ = true;
}

void CSentrelDlg::OnTimer(brelo::UINT_PTR id) {
    TickMenu();
    // The notification area may come, go or grow (its icon embedded late):
    // the balloon keeps clear of where it is now.
    balloon_.SetKeepClear(TrayArea());
    // This is the balloon's own mode, which a status read may have changed since the last tick
    // without any menu command.
    DisplayMode& m = Mode();
    // The first status read turns a first run into Off: store that once.
    if ((m.off || m.popup) &&
        (!savedValid_ || saved_.off != m.off || saved_.popup != m.popup || saved_.always != m.always))
        SaveDisplayMode();
    if (balloon_.PendingError()) {
        // The timer stops while the box is open, so that a tick can't open a second one. The flag
        // is cleared first, but the text only afterwards because the box shows it.
        KillTimer(kStatusTimer);
        balloon_.PendingError() = false;
        brelo::MessageBox(balloon_.PendingText(), u"WinDrv Encoding Error", brelo::MB_OK,
                          QGuiApplication::focusWindow());
        brelo::Sleep(20);
        balloon_.PendingText().clear();
        SetTimer(kStatusTimer, 500);
    }
    if (id == kStatusTimer && !m.off) {
        // A local table is enough here, since Show() reads the printers again into the balloon's
        // own table.
        PrinterStatusTable table;
        balloon_.ReadPrinterStatus(table);
        bool attention = false;
        for (std::uint32_t i = 0; i < table.count; ++i) attention = attention || table.records[i].needsAttention;
        // Only an idle balloon is started. SetStayTime resets the elapsed time, so calling it at
        // each tick would keep restarting the stay of a balloon already up.
        if (attention && balloon_.SlideStateValue() == kIdle) {
            balloon_.SetStayTime(2);
            balloon_.Show();
        }
    }
}

void CSentrelDlg::OnDisplayOff() {
    DisplayMode& m = Mode();
    m.off = true;
    m.popup = m.always = false;
    TickMenu();
    SaveDisplayMode();
}

void CSentrelDlg::OnDisplayPopup() {
    DisplayMode& m = Mode();
    m.popup = true;
    m.off = m.always = false;
    TickMenu();
    SaveDisplayMode();
}

void CSentrelDlg::OnDisplayAlways() {
    DisplayMode& m = Mode();
    m.always = true;
    m.off = m.popup = false;
    TickMenu();
    // Pinning starts the slide at once if the balloon is idle and was not pinned. When the mouse
    // later leaves the tray icon the pin goes, but the balloon stays up, because it slides down
    // only in popup mode.
    balloon_.SetPinned(true);
    SaveDisplayMode();
}

// The tests run from the narrowest target to the widest: the picture's close corner lies inside
// the window, so it must be checked before the link.
brelo::LRESULT CSentrelDlg::OnMouseClickMsg() {
    const QPoint pos = CursorPos();
    QRect menuRect;
    if (QMenu* menu = TrayMenu()) {
        const QList<QAction*> items = menu->actions();
        if (!items.isEmpty()) {
            const QRect first = menu->actionGeometry(items.first());
            const QRect last = menu->actionGeometry(items.last());
            const QPoint a = MenuAnchor();
            // The menu opens upwards from its anchor, the bottom left corner. With items from 0 to
            // 99 and an anchor at y 800, the rectangle starts at y 700.
            menuRect = QRect(QPoint(a.x(), a.y() - (last.bottom() + 1 - first.top())),
                             QPoint(a.x() + (last.right() + 1 - first.left()), a.y()));
        }
    }
    // The left and top edges do not count as inside. The default, empty menuRect contains no
    // point, so without a menu this test never blocks the last branch.
    auto strictlyInside = [&](const QRect& r) {
        return pos.x() > r.left() && pos.x() < r.right() + 1 && pos.y() > r.top() && pos.y() < r.bottom() + 1;
    };
    const QRect win = balloon_.WindowRect();
    // The top right 30 by 30 pixels. In a window 340 wide that starts at x 0, the corner begins at
    // x 310.
    const QRect corner(QPoint(win.right() + 1 - 30, win.top()), QSize(30, 30));
    if (balloon_.PictureShown() && strictlyInside(corner)) {
        // Nothing is redrawn here: the balloon's own timer sees the request and changes back to
        // the panels.
        balloon_.RequestRelayout();
        balloon_.Alarm().pictureMode = false;
        balloon_.Alarm().closedCount += 1;
    } else if (balloon_.Alarm().enabled && balloon_.Alarm().pictureMode && strictlyInside(win)) {
        OpenRibbonLowLink();
    } else if (!strictlyInside(menuRect) &&
               !(MenuWindow() && MenuWindow()->isVisible() && MenuWindow()->frameGeometry().contains(pos))) {
        // (A click on the window that stands in for the notification area
        // is the one that opens the menu.)
        if (QMenu* menu = TrayMenu()) {
            for (QMenu* sub : menu->findChildren<QMenu*>()) sub->hide();
            menu->hide();
        }
    }
    return 0;
}

void CSentrelDlg::OpenRibbonLowLink() {
    // The link is handed to the desktop's URL handler as one argument; only
    // web addresses are opened.
    const QString link = QString::fromStdU16String(balloon_.Link());
    const QUrl url(link, QUrl::TolerantMode);
    const QString commandLine = QStringLiteral("xdg-open ") + link;
    // The codes are ours, not the system's: EINVAL for a link that is refused, ENOENT when
    // xdg-open can't be started. The message prints them in hexadecimal, so EINVAL (22) appears as
    // 16.
    int error = 0;
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty()) {
        error = EINVAL;
    } else if (!QProcess::startDetached(QStringLiteral("xdg-open"), {link})) {
        error = ENOENT;
    }
    if (error != 0)
        brelo::MessageBox(brelo::Format(u"%s ||  error = %X", commandLine.toStdU16String(), error), u"",
                          brelo::MB_OK);
}

void CSentrelDlg::OnUninstall() {
    if (brelo::MessageBox(u"Do you want to uninstall Sentrel?", u"Confirm", brelo::MB_OKCANCEL) != brelo::IDOK)
        return;
    const std::string path = AutostartEntryPath();
    // An entry that is already gone counts as removed. After any other failure the program keeps
    // running.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return;
    PostMessage(brelo::WM_CLOSE);
}

void CSentrelDlg::OnClose() {
    // WM_CLOSE and the destructor both lead here, and the flag lets the cleanup run only once.
    if (closed_) return;
    closed_ = true;
    RemoveTrayIcon();
    clearMyHook(GetSafeHwnd());
    KillTimer(kStatusTimer);
}

bool CSentrelDlg::OnCommand(int id, int) {
    switch (id) {
        case ID_DISPLAY_OFF: OnDisplayOff(); return true;
        case ID_DISPLAY_POPUP: OnDisplayPopup(); return true;
        case ID_DISPLAY_ALWAYS: OnDisplayAlways(); return true;
        case ID_UNINSTALL: OnUninstall(); return true;
        case ID_CLOSE: PostMessage(brelo::WM_CLOSE); return true;
        // These two entries are reported as handled although they do nothing; other ids return
        // false.
        default: return id == ID_TITLE || id == ID_RIBBON_WARN_COUNT;  // no action
    }
}

brelo::LRESULT CSentrelDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == brelo::WM_TIMER) {
        OnTimer(wParam);
        return 0;
    }
    // The click message gets its number at run time, so it can't be a case label.
    if (msg == ClickMessage()) return OnMouseClickMsg();
    // No return here: after our cleanup the base class must still handle the close.
    if (msg == brelo::WM_CLOSE) OnClose();
    return CTrayDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace sentrel
