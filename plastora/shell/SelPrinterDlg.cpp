// What the frame decides from the printer selection's initial check: how
// many network printers a list names and whether the check lets the
// selection dialog come up before printing card records.
#include "shell/SelPrinterDlg.h"

#include "platform/Profile.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

int CountNetworkPrinters(const QString& ipList) { return ipList.isEmpty() ? 0 : static_cast<int>(ipList.count(u'|')) + 1; }

bool PrinterCheckAllowsDialog(int initCheck, const std::string& settingsFile) {
    switch (initCheck) {
    case 1: ShowErrorMsgBox(LookupMsgText("M0036")); return false;
    case 2: {
        // Without a local printer the network printers of the settings file
        // may still be chosen.
        std::u16string list = brelo::GetPrivateProfileString(u"IPLIST", u"IPLIST", u"", settingsFile);
        if (list.size() > 29999) list.resize(29999);
        if (CountNetworkPrinters(QString::fromStdU16String(list)) > 0) return true;
        ShowErrorMsgBox(LookupMsgText("M0035"));
        return false;
    }
    case 3: ShowErrorMsgBox(LookupMsgText("M0050")); return false;
    case 4: ShowErrorMsgBox(LookupMsgText("M0001")); return false;
    default: return true;
    }
}
