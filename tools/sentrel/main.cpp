// Sentrel: watches the card printers from the notification area.
#include <QApplication>

#include "SentrelDlg.h"
#include "framework/DialogServices.h"

namespace sentrel {

// The application: one copy at a time; one hidden modal dialog as the main
// window, and the program ends when it ends.
class CSentrelApp {
public:
    int InitInstance(int argc, char** argv) {
        if (!AcquireSingleInstance()) return 0;
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        brelo::InstallQtDialogServices();
        CSentrelDlg dlg;
        dlg.DoModal();
        return 0;
    }
};

}  // namespace sentrel

int main(int argc, char** argv) {
    sentrel::CSentrelApp app;
    return app.InitInstance(argc, argv);
}
