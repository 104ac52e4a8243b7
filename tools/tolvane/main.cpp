// Tolvane: the printer diagnostics program.
#include <QApplication>

#include "TolvaneDlg.h"
#include "framework/DialogServices.h"

namespace tolvane {

// The application: the main dialog run modally; the program ends with it.
class CTolvaneApp {
public:
    int InitInstance(int argc, char** argv) {
        QApplication app(argc, argv);
        brelo::InstallQtDialogServices();
        CTolvaneDlg dlg;
        brelo::SetAppMainWindow(dlg.GetSafeHwnd());
        dlg.DoModal();
        return 0;
    }
};

}  // namespace tolvane

int main(int argc, char** argv) {
    tolvane::CTolvaneApp app;
    return app.InitInstance(argc, argv);
}
