// Sentrel: watches the card printers from the notification area.
#include <QApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

#include "SentrelDlg.h"
#include "framework/DialogServices.h"
#include "watch/watch.h"

namespace sentrel {

namespace {

// The session's end: the display goes away under the running program and
// the X11 platform ends the process from inside its event loop. That is
// Sentrel's ordinary end at a logout, so it ends as such: the pointer
// thread of the mouse hook is stopped and joined, and the status is 0.
xcb_connection_t* g_display = nullptr;
CSentrelDlg* g_dialog = nullptr;
bool g_running = false;

void EndWithTheSession() {
    if (!g_running || g_display == nullptr || xcb_connection_has_error(g_display) == 0) return;
    g_running = false;
    if (g_dialog && g_dialog->GetSafeHwnd()) clearMyHook(g_dialog->GetSafeHwnd());
    std::_Exit(0);
}

// The X11 platform says that the connection broke before it ends the
// process; ending here, before exit() runs any destructor, leaves no other
// thread working on objects that are being torn down.
QtMessageHandler g_previousHandler = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
    EndWithTheSession();
}

}  // namespace

// The application: one copy at a time; one hidden modal dialog as the main
// window, and the program ends when it ends.
class CSentrelApp {
public:
    int InitInstance(int argc, char** argv) {
        if (!AcquireSingleInstance()) return 0;
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        brelo::InstallQtDialogServices();
        if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>()) {
            g_display = x11->connection();
            std::atexit(EndWithTheSession);
            g_previousHandler = qInstallMessageHandler(OnQtMessage);
        }
        CSentrelDlg dlg;
        g_dialog = &dlg;
        g_running = true;
        dlg.DoModal();
        g_running = false;
        g_dialog = nullptr;
        return 0;
    }
};

}  // namespace sentrel

int main(int argc, char** argv) {
    sentrel::CSentrelApp app;
    return app.InitInstance(argc, argv);
}
