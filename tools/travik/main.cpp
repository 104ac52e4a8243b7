// Travik: bench tests of one card printer through the printer library.
#include <QApplication>

#include "TravikDlg.h"
#include "framework/DialogServices.h"
#include "printlib/ModuleTypes.h"

namespace travik {

// The application: reads the expert flag from the settings file beside
// the program, then runs the main dialog; the program ends with it.
class CTravikApp {
public:
    int InitInstance(int argc, char** argv) {
        QApplication app(argc, argv);
        brelo::InstallQtDialogServices();
        CTravikDlg::Options options;
        options.showExpert = ReadExpertFlag(SettingsFilePath());
        options.baseProductId = brelo::modules::ReadBaseProductId(SettingsFilePath());
        CTravikDlg dlg(options);
        dlg.DoModal();
        return 0;
    }
};

}  // namespace travik

int main(int argc, char** argv) {
    travik::CTravikApp app;
    return app.InitInstance(argc, argv);
}
