// Fermolt: downloads firmware images to the printer and its modules.
#include <QApplication>

#include "FermoltDlg.h"
#include "framework/DialogServices.h"
#include "platform/Paths.h"

namespace fermolt {

// The application: one modal main dialog; the program ends with it.
class CFermoltApp {
public:
    int InitInstance(int argc, char** argv) {
        QApplication app(argc, argv);
        brelo::InstallQtDialogServices();
        FermoltOptions options;
        options.baseProductId = brelo::modules::ReadBaseProductId(brelo::ProgramFolder() + "Fermolt.ini");
        CFermoltDlg dlg(options);
        brelo::SetAppMainWindow(dlg.CreateHandle());
        dlg.DoModal();
        return 0;
    }
};

}  // namespace fermolt

int main(int argc, char** argv) {
    fermolt::CFermoltApp app;
    return app.InitInstance(argc, argv);
}
