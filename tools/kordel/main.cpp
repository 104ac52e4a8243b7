// Kordel: watches the PC/SC readers and logs their state changes.
#include <QApplication>

#include "KordelDlg.h"
#include "framework/DialogServices.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    brelo::InstallQtDialogServices();
    kordel::CKordelDlg dlg;
    dlg.DoModal();
    return 0;
}
