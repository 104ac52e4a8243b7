#include "shell/SelPrinterDlg.h"

#include <memory>

#include "database/RecordGrid.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "shell/Neighbours.h"
#include "shell/SpreadList.h"
#include "platform/Profile.h"
#include "shell/core/MsgBoxes.h"
#include "shell/core/MsgText.h"
#include "shell/core/TraceLog.h"

namespace {

// Rows being printed (green) and rows printed in this run are not printed again.
constexpr std::uint32_t kPrintingBack = 0x0000FF00;
constexpr std::uint32_t kPrintedBack = 0x00C0F4FA;

bool RowLeftOut(SpreadList* grid, int row) {
    if (!grid) return false;
    const int oldRow = grid->GetRow(), oldCol = grid->GetCol();
    grid->SetRow(row);
    grid->SetCol(1);
    const std::uint32_t back = grid->GetBackColor();
    grid->SetRow(oldRow);
    grid->SetCol(oldCol);
    return back == kPrintingBack || back == kPrintedBack;
}

QString EntryName(const BreloDeviceListEntry& e) {
    return QString::fromUtf16(e.deviceName, static_cast<qsizetype>(std::char_traits<char16_t>::length(e.deviceName)));
}

}  // namespace

int CSelPrinterDlg::InitCheck(RecordGrid* grid, CBreloCommander& commp, CBreloComm2Commander& comm2) {
    m_rows.clear();
    m_devices.clear();
    const int rows = grid ? grid->GetMaxRows() : 0;
    if (rows < 1) return 3;
    std::vector<int> wanted;
    if (grid->IsAllSelected()) {
        for (int r = 1; r <= rows; ++r) wanted.push_back(r);
    } else {
        for (int r = grid->GetNextSelRow(0); r > 0 && r <= rows; r = grid->GetNextSelRow(r)) wanted.push_back(r);
        if (wanted.empty())
            for (int r = std::max(1, grid->GetActiveRow()); r <= rows && grid->GetActiveRow() > 0; ++r)
                wanted.push_back(r);
    }
    auto* spread = dynamic_cast<SpreadList*>(grid);
    bool leftOut = false;
    for (int r : wanted) {
        if (RowLeftOut(spread, r))
            leftOut = true;
        else
            m_rows.push_back(r);
    }
    if (m_rows.empty()) return leftOut ? 4 : 3;

    BeginFrameWaitCursor();
    auto older = std::make_unique<BreloDeviceList>();
    auto newer = std::make_unique<BreloDeviceList>();
    *older = {};
    *newer = {};
    comm2.ExGetDeviceList2(older.get(), 11);
    const int olderCount = std::clamp(older->count, 0, kBreloMaxDevices);
    WriteTraceLog(u"CSelPrinterDlg::InitCheck", u"FIND PRINTER BreloComm2 = %d", olderCount);
    const int result = commp.GetDeviceList(newer.get());
    const int newerCount = std::clamp(newer->count, 0, kBreloMaxDevices);
    WriteTraceLog(u"CSelPrinterDlg::InitCheck", u"FIND PRINTER BreloCommP = %d", newerCount);
    for (int i = 0; i < newerCount; ++i) m_devices.push_back(newer->entries[i]);
    for (int i = 0; i < olderCount; ++i) {
        const QString name = EntryName(older->entries[i]);
        bool present = false;
        for (const auto& d : m_devices) present = present || EntryName(d) == name;
        if (!present) m_devices.push_back(older->entries[i]);
    }
    WriteTraceLog(u"CSelPrinterDlg::InitCheck", u"ALL PRINTER = %d", static_cast<int>(m_devices.size()));
    if (result != 0) {
        WriteTraceLog(u"CSelPrinterDlg::InitCheck", u"plist is none");
        m_devices.clear();
    }
    EndFrameWaitCursor();
    return result;
}

int CSelPrinterDlg::DoModal() {
    const int r = RunFrameDialog(QStringLiteral("CSelPrinterDlg"));
    if (r < 0) {
        WriteTraceLog(u"CSelPrinterDlg::DoModal", u"no printer selection dialog");
        return 2;
    }
    return r;
}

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
