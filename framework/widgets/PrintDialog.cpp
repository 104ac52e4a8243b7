// The print dialog service: the handler tests install, or the real dialog
// of printer and pages.
#include "framework/PrintDialog.h"

#include "framework/PrintSetupDialog.h"

namespace brelo {

namespace {
PrintDialogHandler& Handler() {
    static PrintDialogHandler h;
    return h;
}
}  // namespace

PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler) {
    PrintDialogHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

PrintDialogResult ShowPrintDialog(const PrintDialogRequest& request) {
    if (Handler()) return Handler()(request);
    // The set-up dialog offers the printer choice; every page prints.
    PrintSetupRequest setup;
    setup.printers = request.printers;
    setup.printer = request.printer;
    setup.port = request.port;
    setup.devMode = request.devMode;
    setup.owner = request.owner;
    const PrintSetupResult r = ShowPrintSetupDialog(setup);
    PrintDialogResult out;
    out.ok = r.ok;
    out.printer = r.printer;
    out.port = r.port;
    out.devMode = r.devMode;
    out.fromPage = request.minPage;
    out.toPage = request.maxPage;
    return out;
}

}  // namespace brelo
