// The print dialog service: the handler tests install, or the real dialog
// of printer and pages.
#include "framework/PrintDialog.h"

#include "framework/PrintSetupDialog.h"
#include "platform/HandlerSlot.h"

namespace brelo {

namespace {
HandlerSlot<PrintDialogResult(const PrintDialogRequest&)>& Handler() {
    static HandlerSlot<PrintDialogResult(const PrintDialogRequest&)> slot;
    return slot;
}

// The set-up dialog offers the printer choice; every page prints.
PrintDialogResult ShowThroughPrintSetup(const PrintDialogRequest& request) {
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

}  // namespace

PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler) { return Handler().Set(std::move(handler)); }

PrintDialogResult ShowPrintDialog(const PrintDialogRequest& request) {
    return Handler().Ask(ShowThroughPrintSetup, request);
}

}  // namespace brelo
