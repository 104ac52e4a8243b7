// The tray dialog: the tray icon and its messages, the cursor-watch thread,
// the tray menu, and the window of its own that stands in while the desktop
// has no notification area, retried every few seconds.
#include "TrayDialog.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "SentrelIds.h"

namespace sentrel {
namespace {

std::mutex g_sourceMutex;
std::function<QPoint()> g_cursorSource;
std::function<bool()> g_traySource;
std::function<QRect()> g_areaSource;
constexpr int kTrayRetryMs = 3000;

// Turns the close of the window that stands in for the notification area
// (a window manager may offer a close box although none is asked for)
// into the end of the program: with the window gone the user would have
// nothing left to reach Sentrel by.
class CloseEndsProgram : public QObject {
public:
    CloseEndsProgram(QObject* parent, std::function<void()> onClose) : QObject(parent), onClose_(std::move(onClose)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) onClose_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClose_;
};

// The top-level window that holds a window embedded in it (the tray
// icon's window in the notification area's panel), in the X server's
// pixels; empty when it cannot be told.
QRect X11TopLevelOf(xcb_connection_t* c, xcb_window_t window) {
    // Up to the child of the root window: the panel (or its frame).
    xcb_window_t root = XCB_WINDOW_NONE;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree) return {};
        root = tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) break;
        window = parent;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g) return {};
    const int w = g->width, h = g->height;
    std::free(g);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    if (!at) return {};
    const QRect r(at->dst_x, at->dst_y, w, h);
    std::free(at);
    return r;
}

std::uint64_t Pack(QPoint p) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x())) << 32) |
           static_cast<std::uint32_t>(p.y());
}

}  // namespace

void CTrayDialog::SetCursorSource(std::function<QPoint()> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_cursorSource = std::move(source);
}

QPoint CTrayDialog::CursorPos() {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    return g_cursorSource ? g_cursorSource() : QCursor::pos();
}

void CTrayDialog::SetTrayAvailableSource(std::function<bool()> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_traySource = std::move(source);
}

bool CTrayDialog::TrayAvailable() {
    std::function<bool()> source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_traySource;
    }
    return source ? source() : QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayDialog::SetNotificationAreaSource(std::function<QRect()> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_areaSource = std::move(source);
}

QRect CTrayDialog::NotificationAreaRect() {
    std::function<QRect()> source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_areaSource;
    }
    if (source) return source();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return {};
    // The icon is a window of its own that the notification area takes in:
    // the panel is the top-level window that holds it.
    xcb_window_t icon = XCB_WINDOW_NONE;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0 && w->internalWinId())
            icon = static_cast<xcb_window_t>(w->internalWinId());
    if (icon == XCB_WINDOW_NONE) return {};
    const QRect device = X11TopLevelOf(x11->connection(), icon);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (device.isEmpty() || ratio <= 0) return device;
    // In the program's own (scaled) pixels, rounded outwards.
    const QRectF scaled(device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio);
    return scaled.toAlignedRect();
}

QRect CTrayDialog::TrayArea() const {
    if (!iconShown_ || !tray_) return {};
    const QRect panel = NotificationAreaRect();
    return panel.isEmpty() ? tray_->geometry() : panel;
}

QString CTrayDialog::NoTrayText() {
    return QStringLiteral("This desktop has no notification area, so Sentrel shows its menu here. "
                          "Its icon moves to the notification area when one appears.");
}

CTrayDialog::CTrayDialog(brelo::DialogTemplate t) : brelo::Dialog(std::move(t)) {
    watch_ = std::thread([this] { CursorWatchThread(); });
}

CTrayDialog::~CTrayDialog() {
    OnDestroy();
    delete tray_;
    delete menuWindow_.data();
    delete menu_;
    delete icon_;
}

void CTrayDialog::CursorWatchThread() {
    std::unique_lock<std::mutex> lock(stopMutex_);
    while (!stopCv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; })) {
        if (!hovering_) continue;
        if (Pack(CursorPos()) != lastPos_.load()) {
            hovering_ = false;
            PostMessage(WM_TRAYNOTIFY, kTrayIconId, brelo::WM_MOUSELEAVE);
        }
    }
}

void CTrayDialog::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (retry_) retry_->stop();
    RemoveTrayIcon();
    if (menuWindow_) menuWindow_->hide();
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stop_ = true;
    }
    stopCv_.notify_all();
    if (watch_.joinable()) watch_.join();
}

bool CTrayDialog::SetTrayIcon(int iconId) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 0, 255));
    p.setPen(Qt::white);
    p.drawRoundedRect(2, 6, 28, 20, 4, 4);
    p.fillRect(8, 12, 16, 4, Qt::white);
    p.end();
    (void)iconId;
    delete icon_;
    icon_ = new QIcon(pm);
    hasIcon_ = true;
    if (tray_) tray_->setIcon(*icon_);
    return true;
}

QAction* CTrayDialog::MenuItem(int id) const {
    if (!menu_) return nullptr;
    for (QAction* a : menu_->findChildren<QAction*>())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

void CTrayDialog::BuildMenu() {
    menu_ = new QMenu();
    auto item = [this](QMenu* m, int id, const char16_t* text, bool checkable = false) {
        QAction* a = m->addAction(QString::fromUtf16(text));
        a->setData(id);
        a->setCheckable(checkable);
        QObject::connect(a, &QAction::triggered, [this, id] {
            PostMessage(brelo::WM_COMMAND, brelo::MakeWParam(static_cast<std::uint16_t>(id), 0), 0);
        });
        return a;
    };
    item(menu_, ID_TITLE, u"Sentrel 1.21.5.0");
    menu_->addSeparator();
    QMenu* display = menu_->addMenu(QStringLiteral("Display"));
    display->setParent(menu_, display->windowFlags());
    item(display, ID_DISPLAY_OFF, u"Off", true)->setChecked(true);
    item(display, ID_DISPLAY_POPUP, u"Popup", true);
    item(display, ID_DISPLAY_ALWAYS, u"Always", true);
    item(menu_, ID_RIBBON_WARN_COUNT, u"Ribbon Warn Count");
    menu_->addSeparator();
    item(menu_, ID_UNINSTALL, u"Uninstall Sentrel");
    item(menu_, ID_CLOSE, u"Close Sentrel");
}

bool CTrayDialog::SetTrayMenu(int menuId) {
    (void)menuId;
    if (!menu_) BuildMenu();
    return true;
}

bool CTrayDialog::AddTrayIcon() {
    if (iconShown_) return true;
    // The dialog runs modally but is never seen: it must not block the
    // icon, its menu or the window that stands in for the notification
    // area. Modal to a window hierarchy of its own (it has no parent), it
    // blocks no other window.
    if (widget() && !widget()->isVisible()) widget()->setWindowModality(Qt::WindowModal);
    // The notification area is watched all the time: without one the menu
    // gets a window of its own and the icon is tried again until one
    // appears; when it goes away, the window comes back.
    if (!retry_) {
        retry_ = new QTimer(widget());
        retry_->setInterval(kTrayRetryMs);
        QObject::connect(retry_, &QTimer::timeout, [this] { RetryTrayIcon(); });
    }
    if (!destroyed_ && !retry_->isActive()) retry_->start();
    if (!TrayAvailable()) {
        ShowMenuWindow();
        return false;
    }
    if (!tray_) {
        tray_ = new QSystemTrayIcon();
        if (icon_) tray_->setIcon(*icon_);
        QObject::connect(tray_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
            brelo::LPARAM m = 0;
            switch (why) {
                case QSystemTrayIcon::Trigger: m = brelo::WM_LBUTTONDOWN; break;
                case QSystemTrayIcon::DoubleClick: m = brelo::WM_LBUTTONDBLCLK; break;
                case QSystemTrayIcon::Context: m = brelo::WM_CONTEXTMENU; break;
                default: return;
            }
            PostMessage(WM_TRAYNOTIFY, kTrayIconId, m);
        });
    }
    tray_->show();
    iconShown_ = tray_->isVisible();
    if (iconShown_) {
        if (menuWindow_) menuWindow_->hide();
    } else {
        ShowMenuWindow();
    }
    return iconShown_;
}

void CTrayDialog::RetryTrayIcon() {
    if (destroyed_) {
        if (retry_) retry_->stop();
        return;
    }
    if (iconShown_) {
        // The notification area went away (its panel ended): the icon is
        // nowhere to be clicked, so the window that stands in comes back.
        if (!TrayAvailable()) {
            RemoveTrayIcon();
            AddTrayIcon();
        }
        return;
    }
    if (TrayAvailable()) AddTrayIcon();
}

void CTrayDialog::SetMenuWindowClearance(int width) { clearance_ = std::max(0, width); }

void CTrayDialog::ShowMenuWindow() {
    if (destroyed_) return;
    if (!menuWindow_) {
        // A small tool window: the icon, why it is there, and the menu
        // behind one button. It asks for no close box: the menu ends the
        // program, and so does a close that the window manager offers.
        // Owned by the dialog, so the dialog's modal run lets it take input.
        menuWindow_ = new QWidget(widget(), Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                                               Qt::CustomizeWindowHint);
        menuWindow_->setWindowTitle(widget() ? widget()->windowTitle() : QStringLiteral("Sentrel"));
        if (icon_) menuWindow_->setWindowIcon(*icon_);
        auto* layout = new QHBoxLayout(menuWindow_);
        auto* picture = new QLabel(menuWindow_);
        picture->setObjectName(QStringLiteral("icon"));
        if (icon_) picture->setPixmap(icon_->pixmap(32, 32));
        auto* why = new QLabel(NoTrayText(), menuWindow_);
        why->setObjectName(QStringLiteral("why"));
        why->setWordWrap(true);
        why->setMinimumWidth(260);
        auto* open = new QPushButton(QStringLiteral("Menu"), menuWindow_);
        open->setObjectName(QStringLiteral("menu"));
        layout->addWidget(picture, 0, Qt::AlignTop);
        layout->addWidget(why, 1);
        layout->addWidget(open, 0, Qt::AlignBottom);
        QObject::connect(open, &QPushButton::clicked, [this, open] {
            // The menu opens above the button, as above a tray icon.
            OnTrayMenuRequest(open->mapToGlobal(QPoint(0, 0)));
        });
        menuWindow_->installEventFilter(new CloseEndsProgram(menuWindow_, [this] {
            if (!destroyed_) PostMessage(brelo::WM_CLOSE);
        }));
        menuWindow_->adjustSize();
        // Lower right of the screen, where a notification area would be,
        // left of the column kept clear for windows that come and go there.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize size = menuWindow_->sizeHint();
            const int x = std::max(area.left(), area.right() + 1 - clearance_ - size.width() - 16);
            menuWindow_->move(x, area.bottom() + 1 - size.height() - 48);
        }
        std::fprintf(stderr, "Sentrel: %s\n", NoTrayText().toLocal8Bit().constData());
    }
    menuWindow_->show();
}

bool CTrayDialog::RemoveTrayIcon() {
    if (!iconShown_) return true;
    if (tray_) tray_->hide();
    iconShown_ = false;
    return true;
}

void CTrayDialog::OnTrayMenuRequest(QPoint point) {
    anchor_ = point;
    if (!menu_) return;
    // Bottom-aligned: the menu ends at the point.
    menu_->popup(point - QPoint(0, menu_->sizeHint().height()));
    const QList<QAction*> actions = menu_->actions();
    if (!actions.isEmpty()) menu_->setDefaultAction(actions.first());
}

brelo::LRESULT CTrayDialog::OnTrayNotify(brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (wParam != kTrayIconId) return 0;
    const QPoint pos = CursorPos();
    switch (static_cast<brelo::UINT>(lParam)) {
        case brelo::WM_MOUSEMOVE:
            lastPos_ = Pack(pos);
            if (!hovering_) {
                PostMessage(WM_TRAYNOTIFY, kTrayIconId, brelo::WM_MOUSEHOVER);
                hovering_ = true;
            }
            OnTrayMouseMove(pos);
            break;
        case brelo::WM_LBUTTONDOWN: OnTrayLeftDown(pos); break;
        case brelo::WM_LBUTTONDBLCLK: OnTrayLeftDoubleClick(pos); break;
        case brelo::WM_RBUTTONDOWN:
        case brelo::WM_CONTEXTMENU: OnTrayMenuRequest(pos); break;
        case brelo::WM_RBUTTONDBLCLK: OnTrayRightDoubleClick(pos); break;
        case brelo::WM_MOUSEHOVER: OnTrayMouseHover(pos); break;
        case brelo::WM_MOUSELEAVE: OnTrayMouseLeave(pos); break;
        default: break;
    }
    return 0;
}

brelo::LRESULT CTrayDialog::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == WM_TRAYNOTIFY) return OnTrayNotify(wParam, lParam);
    return brelo::Dialog::WindowProc(msg, wParam, lParam);
}

}  // namespace sentrel
