// The print set-up dialog as a service, like the file and colour dialogs:
// programs get a real dialog (printer and orientation), tests install a
// handler that answers for the user and may change the printer's settings
// record as the driver's own pages would.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace brelo {

struct PrintSetupRequest {
    QStringList printers;   // the printers offered, in order
    QStringList ports;      // their ports, as far as known (the dialog's "Where:")
    QString printer;        // the one selected at start
    QString port;
    QByteArray devMode;     // its settings record (public part + driver bytes)
    int orientation = 2;    // 1 portrait, 2 landscape
    QWidget* owner = nullptr;
};

struct PrintSetupResult {
    bool ok = false;        // false when cancelled
    QString printer;
    QString port;           // empty: the printer's own port
    QByteArray devMode;     // empty: the request's record (or the chosen printer's)
    int orientation = 2;
};

using PrintSetupHandler = std::function<PrintSetupResult(const PrintSetupRequest&)>;

// Through the installed handler; without one, the real dialog on a display
// (cancelled without a display or off the GUI thread).
PrintSetupResult ShowPrintSetupDialog(const PrintSetupRequest& request);
// Installs a handler (nullptr removes it); returns the old one.
PrintSetupHandler SetPrintSetupHandler(PrintSetupHandler handler);

// The real dialog, non-modal and not yet shown (for screenshots); its
// result once it has been accepted.
QDialog* CreatePrintSetupDialog(const PrintSetupRequest& request);
PrintSetupResult PrintSetupDialogResult(QDialog* dialog, const PrintSetupRequest& request);

}  // namespace brelo
