// Pendor: tests and configures the printer's modules over their serial links.
#include <QApplication>

#include "PendorDlg.h"
#include "framework/DialogServices.h"

namespace pendor {

// The application: the main dialog runs modally; the program ends with it.
class CPendorApp {
public:
    int InitInstance(int argc, char** argv) {
        QApplication app(argc, argv);
        brelo::InstallQtDialogServices();
        CPendorDlg dlg;
        dlg.DoModal();
        return 0;
    }
};

}  // namespace pendor

int main(int argc, char** argv) {
    pendor::CPendorApp app;
    return app.InitInstance(argc, argv);
}
