// Kordel: watches the PC/SC readers and logs their state changes.
#include <QApplication>

#include "KordelDlg.h"
#include "framework/DialogServices.h"
#include "platform/Paths.h"

namespace kordel {

// The application: one modal dialog as the main window; the program ends
// when it ends.
class CKordelApp {
public:
    int InitInstance(int argc, char** argv) {
        QApplication app(argc, argv);
        brelo::InstallQtDialogServices();
        // The monthly log goes with the other trace files, not into
        // whatever folder the program was started from.
        const std::string logFolder = brelo::TraceFolder();
        brelo::MakeFolders(logFolder, 0700);
        CKordelDlg dlg(SystemPcsc(), logFolder);
        dlg.DoModal();
        return 0;
    }
};

}  // namespace kordel

int main(int argc, char** argv) {
    kordel::CKordelApp app;
    return app.InitInstance(argc, argv);
}
