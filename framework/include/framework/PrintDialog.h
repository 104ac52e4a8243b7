// The print dialog as a service, like the print set-up dialog: programs
// get a real dialog (printer and pages), tests install a handler that
// answers for the user.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace brelo {

struct PrintDialogRequest {
    QStringList printers;   // the printers offered, in order
    QString printer;        // the one selected at start
    QString port;
    QByteArray devMode;     // its settings record
    int minPage = 1;
    int maxPage = 1;
    QWidget* owner = nullptr;
};

struct PrintDialogResult {
    bool ok = false;        // false when cancelled
    QString printer;
    QString port;
    QByteArray devMode;     // empty: the request's record
    int fromPage = 1;
    int toPage = 1;
};

using PrintDialogHandler = std::function<PrintDialogResult(const PrintDialogRequest&)>;

// Through the installed handler; without one, the print set-up dialog's
// printer choice on a display (cancelled without one).
PrintDialogResult ShowPrintDialog(const PrintDialogRequest& request);
PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler);

}  // namespace brelo
