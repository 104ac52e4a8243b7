// The printer selection that comes before every print of card records: the
// rows of the data grid to print and the printers both printer libraries
// reach. The selection dialog itself belongs to the printing subsystem,
// which installs it as the frame dialog "CSelPrinterDlg".
#pragma once
#include <QString>
#include <string>
#include <vector>

#include "printlib/BreloTypes.h"

class RecordGrid;
class CBreloCommander;
class CBreloComm2Commander;

class CSelPrinterDlg {
public:
    CSelPrinterDlg() = default;
    // Gathers the rows to print from `grid` (all rows when all are
    // selected, else the selected rows, else the rows from the cursor on),
    // leaving out rows that are printing or printed; 3 when there is nothing
    // to print, 4 when every gathered row was left out; otherwise reads and
    // merges both libraries' device lists and returns BreloCommP's result
    // (the list is emptied when that is not 0).
    int InitCheck(RecordGrid* grid, CBreloCommander& commp, CBreloComm2Commander& comm2);
    // Runs the selection dialog: 1 when a printer was chosen, 2 otherwise
    // (also when the dialog is not available).
    int DoModal();

    std::vector<int> m_rows;
    std::vector<BreloDeviceListEntry> m_devices;
};

// The number of network printer entries of an [IPLIST] IPLIST value: the
// pieces between "|" marks, empty ones included; 0 for an empty value.
int CountNetworkPrinters(const QString& ipList);

// What the result of InitCheck means for the user: false when printing is
// refused (its message shown), true when the selection dialog runs. A
// device-list result of 2 still allows the network printers listed in
// the settings file.
bool PrinterCheckAllowsDialog(int initCheck, const std::string& settingsFile);
