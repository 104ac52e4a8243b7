// What the frame makes of the printer selection's initial check before
// every print of card records. The check and the selection dialog are the
// printing subsystem's (issuing::CSelPrinterDlg): the frame runs one dialog
// object, so the rows and printers its check gathered are the ones offered.
#pragma once
#include <QString>
#include <string>

// The number of network printer entries of an [IPLIST] IPLIST value: the
// pieces between "|" marks, empty ones included; 0 for an empty value.
int CountNetworkPrinters(const QString& ipList);

// What the result of InitCheck means for the user: false when printing is
// refused (its message shown), true when the selection dialog runs. A
// device-list result of 2 still allows the network printers listed in
// the settings file.
bool PrinterCheckAllowsDialog(int initCheck, const std::string& settingsFile);
