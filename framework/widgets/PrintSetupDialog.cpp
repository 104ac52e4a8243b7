// The print set-up dialog service: the handler tests install, or the real
// dialog of printer and orientation, made, run and read back into the
// settings record.
#include "framework/PrintSetupDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/DialogHandler.h"

namespace brelo {

namespace {
// Runs the print set-up dialog as three steps that can be used apart: building it from a request,
// reading it back into a result, and a modal run that joins the two. The builder and the reader
// share no pointers; they meet through the object names of the controls. One handler slot, made on
// first use, is kept for the whole process, and the modal dialog is passed to AskHandlerOrShow
// along with it.
HandlerSlot<PrintSetupResult(const PrintSetupRequest&)>& Handler() {
    static HandlerSlot<PrintSetupResult(const PrintSetupRequest&)> slot;
    return slot;
}
}  // namespace

PrintSetupHandler SetPrintSetupHandler(PrintSetupHandler handler) { return Handler().Set(std::move(handler)); }

// Builds the dialog without showing it. The caller has to delete it unless the request's owner
// does so as its parent.
QDialog* CreatePrintSetupDialog(const PrintSetupRequest& request) {
    auto* dlg = new QDialog(request.owner);
    dlg->setWindowTitle(QObject::tr("Print Setup"));
    auto* top = new QVBoxLayout(dlg);

    auto* printerBox = new QGroupBox(QObject::tr("Printer"), dlg);
    auto* form = new QFormLayout(printerBox);
    auto* name = new QComboBox(printerBox);
    name->setObjectName("printer");
    name->addItems(request.printers);
    // The list is not editable, so setCurrentText can only pick an entry that exists; a requested
    // printer missing from the list is added first.
    if (!request.printer.isEmpty() && name->findText(request.printer) < 0) name->addItem(request.printer);
    name->setCurrentText(request.printer);
    name->setMinimumContentsLength(32);
    form->addRow(QObject::tr("&Name:"), name);
    auto* port = new QLabel(request.port, printerBox);
    port->setObjectName("port");
    form->addRow(QObject::tr("Where:"), port);
    // "Where:" names the port of the printer shown: the request's own port
    // for the printer it began with, the listed port for any other.
    QObject::connect(name, &QComboBox::currentTextChanged, port, [request, port](const QString& shown) {
        if (shown == request.printer) {
            port->setText(request.port);
            return;
        }
        const qsizetype i = request.printers.indexOf(shown);
        // The port list may be shorter than the printer list: with 3 printers and 2 ports, index 2
        // clears the label.
        port->setText(i >= 0 && i < request.ports.size() ? request.ports.at(i) : QString());
    });
    top->addWidget(printerBox);

    auto* orientBox = new QGroupBox(QObject::tr("Orientation"), dlg);
    auto* orient = new QHBoxLayout(orientBox);
    auto* portrait = new QRadioButton(QObject::tr("P&ortrait"), orientBox);
    portrait->setObjectName("portrait");
    auto* landscape = new QRadioButton(QObject::tr("&Landscape"), orientBox);
    landscape->setObjectName("landscape");
    (request.orientation == 1 ? portrait : landscape)->setChecked(true);
    orient->addWidget(portrait);
    orient->addWidget(landscape);
    orient->addStretch();
    top->addWidget(orientBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    top->addWidget(buttons);
    return dlg;
}

// Call it while the dialog still exists. The fields are filled after a cancel too, so ok has to be
// checked first.
PrintSetupResult PrintSetupDialogResult(QDialog* dlg, const PrintSetupRequest& request) {
    PrintSetupResult r;
    r.ok = dlg->result() == QDialog::Accepted;
    if (auto* name = dlg->findChild<QComboBox*>("printer")) r.printer = name->currentText();
    // Port and device settings belong to the printer of the request, so they go back only if it is
    // still chosen; for another one they keep the result's defaults.
    if (r.printer == request.printer) {
        r.port = request.port;
        r.devMode = request.devMode;
    }
    auto* portrait = dlg->findChild<QRadioButton*>("portrait");
    // 1 is portrait and 2 landscape. The builder checks landscape for any value but 1, so a
    // request with 0 comes back as 2.
    r.orientation = portrait && portrait->isChecked() ? 1 : 2;
    return r;
}

PrintSetupResult ShowPrintSetupDialog(const PrintSetupRequest& request) {
    return AskHandlerOrShow(Handler(), request, [](const PrintSetupRequest& req) {
        QDialog* dlg = CreatePrintSetupDialog(req);
        dlg->exec();
        // The controls are read before the delete, which destroys them.
        PrintSetupResult r = PrintSetupDialogResult(dlg, req);
        delete dlg;
        return r;
    });
}

}  // namespace brelo
