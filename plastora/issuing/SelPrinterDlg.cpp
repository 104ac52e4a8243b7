// The printer selection dialog: the grid rows to print, the printers of
// both libraries and the remembered network printers in one list, the
// design's printer preselected.
#include "issuing/SelPrinterDlg.h"

#include <QComboBox>
#include <algorithm>

#include "database/CBreloDB.h"
#include "document/PrinterLookup.h"
#include "driver/PrintSystem.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "shell/Neighbours.h"
#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintManager.h"

using namespace brelo;

// Gathers the rows to print and the reachable printers, lets the user choose a printer, and passes
// both on to the print manager. InitCheck has to run before the dialog is shown: it fills m_pRows,
// m_nRowCnt and m_devices, which FillPrinterCombo and OnBnClickedConfirm then read. On confirm the
// choice goes into g_szSelPrinter, newly found network printers are added to the settings file,
// and the rows are handed over and freed. Cancel frees the rows and leaves g_szSelPrinter as it
// was.
std::u16string g_szSelPrinter;

namespace {

enum : int {
    IDD_SELPRINTER = 2167,
    IDC_PRINTER = 1632,
    IDC_CARD_COUNT = 1831,
    IDC_CONFIRM = 1594,
    IDC_CANCEL_SEL = 1593,
};

const char16_t* kTag = u"CSelPrinterDlg";

DialogTemplate SelPrinterTemplate() {
    DialogTemplate t;
    t.id = IDD_SELPRINTER;
    t.caption = u"Select Printer";
    t.cx = 250;
    t.cy = 92;
    t.controls = {
        {Ctl::GroupBox, IDC_STATIC, u"Printer", 7, 5, 236, 60},
        {Ctl::Static, IDC_STATIC, u"Printer Device : ", 15, 21, 64, 8},
        {Ctl::ComboBox, IDC_PRINTER, u"", 82, 19, 154, 120},
        {Ctl::Static, IDC_STATIC, u"Number Of Cards : ", 15, 43, 64, 8},
        {Ctl::Edit, IDC_CARD_COUNT, u"", 82, 41, 50, 12, CTL_READONLY},
        {Ctl::Button, IDC_CONFIRM, u"Confirm", 123, 71, 58, 14},
        {Ctl::Button, IDC_CANCEL_SEL, u"Cancel", 185, 71, 58, 14},
    };
    return t;
}

// The length ends at the first zero or at the capacity, so a name that fills its whole field
// without a closing zero is not read past its end.
QString Fixed(const char16_t* s, int capacity) {
    int n = 0;
    while (n < capacity && s[n]) ++n;
    return QString::fromUtf16(s, n);
}
QString EntryText(const BreloDeviceListEntry& e) { return Fixed(e.name, 192); }
QString EntryDevice(const BreloDeviceListEntry& e) { return Fixed(e.deviceName, 256); }
// The count bounds loops over the entries array, so it is clamped: a negative count gives 0, one
// above kBreloMaxDevices gives that limit.
int Count(const BreloDeviceList& l) { return std::clamp<int>(l.count, 0, kBreloMaxDevices); }

bool NotPrintedAgain(std::uint32_t colour) { return colour == kSelPrintedColor || colour == kSelPrintingColor; }

// Back colour of the cell in column 2 of a row; white for a grid that
// does not keep colours.
std::uint32_t RowColour(RecordGrid& grid, int row) {
    auto* spread = dynamic_cast<SpreadList*>(&grid);
    if (!spread) return 0xFFFFFF;
    COLORREF back = 0, fore = 0;
    spread->TSpread::GetColor(2, row, &back, &fore);
    return back;
}

void TraceNames(const BreloDeviceList& l) {
    for (int i = 0; i < Count(l); ++i)
        WriteTraceLog(kTag, u"PRINTER = %s", EntryDevice(l.entries[i]).toStdU16String());
}

QString ReadIpList() {
    return QString::fromStdU16String(GetPrivateProfileString(u"IPLIST", u"IPLIST", u"",
                                                             issuing::CSelPrinterDlg::SettingsPath().toStdString()))
        .left(30000);
}

// Printers of the print run dialogs with the laser module, in the print
// manager's order.
QStringList LaserRunPrinters() {
    QStringList names;
    if (!g_pPrintManager) return names;
    for (CBreloPrintDlg* dlg : g_pPrintManager->PrintDialogs()) {
        if (!dlg) continue;
        const QString name = QString::fromStdU16String(dlg->PrinterName());
        if (name.contains(QLatin1String("Graver 5"))) names << name;
    }
    return names;
}

// The manager gets a bare pointer into the caller's vector, valid only as long as that vector is
// left alone. Without a manager nothing is handed over and the caller is not told.
void HandRowsToManager(const std::vector<int>& rows, int count, const std::u16string& printer) {
    if (g_pPrintManager) g_pPrintManager->SetPrintRows(rows.data(), count, printer);
}

}  // namespace

// Example: "Alpha [USB: USB001]" splits into "Alpha [" and "USB: USB001]". The first part loses
// its last two characters, the blank and the "[", and gives "Alpha". The second ends in "]", so
// the text after its last colon, " USB001]", loses the blank and the bracket and gives "USB001".
PrinterItemParts SplitPrinterItem(const QString& text) {
    // The first part keeps its "[", the second runs to the next "[".
    const int open = text.indexOf(u'[');
    QStringList parts;
    if (open < 0) {
        parts << text;
    } else {
        parts << text.left(open + 1);
        const int next = text.indexOf(u'[', open + 1);
        parts << text.mid(open + 1, next < 0 ? -1 : next - open - 1);
    }
    QString values[2];
    for (int i = 0; i < parts.size() && i < 2; ++i) {
        const QString& p = parts[i];
        if (p.endsWith(u']')) values[i] = p.section(u':', -1).mid(1).chopped(1);
        else values[i] = p.size() >= 2 ? p.chopped(2) : QString();
    }
    return {values[0], values[1]};
}

QStringList SplitIpList(const QString& ipList) { return ipList.split(u'|', Qt::SkipEmptyParts); }

// Compares whole entries and respects case, so a name that is only part of a remembered one does
// not count.
bool IpListHas(const QString& ipList, const QString& name) { return SplitIpList(ipList).contains(name); }

bool IsPrinterPortReady(const QString& name, const QString& port) {
    printsys::PrinterInfo info;
    if (!printsys::GetPrinter(name.toStdU16String(), &info)) return false;
    return QString::fromStdU16String(info.portName) == port &&
           (info.attributes & printsys::PRINTER_ATTRIBUTE_WORK_OFFLINE) == 0;
}

// The first usable item is the starting choice, and a later one replaces it only while the choice
// does not begin with the design's name. For the design printer "A2" and items named "B", "A2 Pro"
// and "A2 Max", the choice goes from 0 to 1 and stays there.
int ChoosePrinterItem(const QStringList& items, const QString& designPrinter) {
    int selected = -1;
    QString selectedName;
    for (int i = 0; i < items.size(); ++i) {
        const PrinterItemParts p = SplitPrinterItem(items[i]);
        const bool usb = p.port.contains(QLatin1String("USB"));
        // Only USB items are checked with the spooler; network items stay candidates even when
        // their printer cannot be reached.
        if (usb && !IsPrinterPortReady(p.name, p.port)) continue;
        if (selected < 0) {
            selected = i, selectedName = p.name;
            continue;
        }
        if (selectedName.startsWith(designPrinter)) continue;  // equal or beginning with it
        // After the first candidate, an exact name match counts only on a USB port, while a longer
        // name that begins with the design's counts on any port.
        const bool take = (p.name == designPrinter && usb) ||
                          (p.name.startsWith(designPrinter) && p.name.size() > designPrinter.size());
        if (take) selected = i, selectedName = p.name;
    }
    return selected < 0 ? 0 : selected;
}

namespace issuing {

CSelPrinterDlg::CSelPrinterDlg(QWidget* parent)
    : Dialog(SelPrinterTemplate(), parent), m_devices(std::make_unique<BreloDeviceList>()) {
    *m_devices = BreloDeviceList{};
}

CSelPrinterDlg::~CSelPrinterDlg() = default;

// The file name is appended without a separator, so the folder has to end with one.
QString CSelPrinterDlg::SettingsPath() {
    return QString::fromStdString(ProgramFolder()) + QStringLiteral("BRELO_Plastora.ini");
}

// Leaves m_nRowCnt unchanged, so after this call the count no longer tells how many entries
// m_pRows holds.
void CSelPrinterDlg::FreeRows() {
    m_pRows.clear();
    m_pRows.shrink_to_fit();
}

int CSelPrinterDlg::InitCheck(RecordGrid* gridIn) {
    FreeRows();
    m_nRowCnt = 0;
    RecordGrid* grid = gridIn ? gridIn : g_BreloDB.m_grid;
    const int rows = grid ? grid->GetMaxRows() : 0;
    if (rows < 1) return 3;
    // There is room for every row of the grid, but only the first m_nRowCnt entries are row
    // numbers; the rest stay -1.
    m_pRows.assign(static_cast<std::size_t>(rows), -1);
    auto add = [&](int row) { m_pRows[static_cast<std::size_t>(m_nRowCnt++)] = row; };
    bool skipped = false;
    if (grid->IsAllSelected()) {
        for (int j = 1; j <= rows; ++j) {
            if (NotPrintedAgain(RowColour(*grid, j))) skipped = true;
            else add(j);
        }
    } else {
        // The search starts from row 0 and continues from the row found last. The test of
        // m_nRowCnt against rows keeps add inside m_pRows.
        for (int r = grid->GetNextSelRow(0); r > 0 && r <= rows && m_nRowCnt < rows; r = grid->GetNextSelRow(r))
            if (!NotPrintedAgain(RowColour(*grid, r))) add(r);
        if (m_nRowCnt == 0) {
            // Without a selected row left to print (none selected, or every
            // selected one printed): the record the record view shows (the
            // grid's active row, one more than GetActiveRow gives; the cell
            // cursor of GetRow moves with every cell written), or the first
            // row below it not printed yet; never a row past the last.
            for (int r = std::max(grid->GetActiveRow() + 1, 1); r <= rows; ++r) {
                if (NotPrintedAgain(RowColour(*grid, r))) continue;
                add(r);
                break;
            }
        }
    }
    // Only the branch for a fully selected grid sets skipped, so 4 means that every row is
    // selected and already printed. Leaving here is still free of side effects on the cursor,
    // since the wait cursor starts below.
    if (m_nRowCnt == 0) return skipped ? 4 : 3;

    // printReturnValueCheck ends this wait cursor, so a return added in between would leave it on.
    BeginFrameWaitCursor();
    auto comm2 = std::make_unique<BreloDeviceList>();
    auto commP = std::make_unique<BreloDeviceList>();
    *comm2 = BreloDeviceList{};
    *commP = BreloDeviceList{};
    g_BreloComm2Commander.ExGetDeviceList2(comm2.get(), 11);
    WriteTraceLog(kTag, u"FIND PRINTER BreloComm2 = %d", Count(*comm2));
    TraceNames(*comm2);
    // Only this result is kept and returned; the outcome of the BreloComm2 search shows just in
    // its list.
    const std::int32_t result = g_BreloCommander.GetDeviceList(commP.get());
    WriteTraceLog(kTag, u"FIND PRINTER BreloCommP = %d", Count(*commP));
    TraceNames(*commP);
    *m_devices = BreloDeviceList{};
    PrtUtils::MergeDeviceLists(*m_devices, *comm2, *commP);  // BreloCommP's entries first
    WriteTraceLog(kTag, u"ALL PRINTER = %d", Count(*m_devices));
    TraceNames(*m_devices);
    printReturnValueCheck(result);
    return result;
}

// Logs the merged list before it may be emptied, so the trace still shows what was found when the
// result is a failure.
int CSelPrinterDlg::printReturnValueCheck(std::int32_t result) {
    if (Count(*m_devices) == 0) WriteTraceLog(kTag, u"plist is none");
    for (int i = 0; i < Count(*m_devices); ++i)
        WriteTraceLog(kTag, u"plist device item = %d | %s", i, EntryText(m_devices->entries[i]).toStdU16String());
    // A failure drops the whole merged list, BreloComm2's printers included; the combo box then
    // offers only the laser and remembered printers.
    if (result != 0) *m_devices = BreloDeviceList{};
    EndFrameWaitCursor();
    return result;
}

bool CSelPrinterDlg::OnInitDialog() {
    FillPrinterCombo();
    return true;
}

void CSelPrinterDlg::FillPrinterCombo() {
    auto* combo = Item<QComboBox>(IDC_PRINTER);
    if (!combo) return;
    const QString ipList = ReadIpList();
    QStringList items = LaserRunPrinters();
    for (int i = 0; i < Count(*m_devices); ++i) {
        const QString device = EntryDevice(m_devices->entries[i]);
        // A device that is also remembered is left out here because the remembered list is
        // appended whole below; otherwise it would appear twice.
        if (!IpListHas(ipList, device)) items << device;
    }
    items << SplitIpList(ipList);
    combo->clear();
    combo->addItems(items);
    // The index found in items is valid for the combo box because both hold the same texts in the
    // same order.
    if (!items.isEmpty()) combo->setCurrentIndex(ChoosePrinterItem(items, g_BreloDB.m_printer.device));
    SetDlgItemText(IDC_CARD_COUNT, QString::number(m_nRowCnt));
}

void CSelPrinterDlg::OnBnClickedConfirm() {
    auto* combo = Item<QComboBox>(IDC_PRINTER);
    const QString name = combo ? combo->currentText() : QString();
    // Set before the check for an empty name, so a refused confirm leaves it empty. The rows are
    // kept in that case, and the user can choose again.
    g_szSelPrinter = name.toStdU16String();
    if (name.isEmpty()) {
        ShowErrorMsgBox(LookupMsgText("M0021"));
        return;
    }
    // Read again and extended, so printers remembered earlier stay even if they were not found
    // this time. With "A|" stored and a new device "B", the result is "A|B|"; the stored text has
    // to end with "|" for the names to stay apart.
    QString ipList = ReadIpList();
    for (int i = 0; i < Count(*m_devices); ++i) {
        const QString device = EntryDevice(m_devices->entries[i]);
        if (device.isEmpty() || IpListHas(ipList, device)) continue;
        // Looks for "USB" and "COM" anywhere in the text, in capitals; locally connected printers
        // are thus not remembered.
        if (device.contains(QLatin1String("USB")) || device.contains(QLatin1String("COM"))) continue;
        ipList += device + u'|';
    }
    if (!ipList.isEmpty())
        WritePrivateProfileString(u"IPLIST", u"IPLIST", ipList.toStdU16String(), SettingsPath().toStdString());
    // Has to come before FreeRows, which releases the memory the manager is given a pointer to.
    HandRowsToManager(m_pRows, m_nRowCnt, g_szSelPrinter);
    FreeRows();
    EndDialog(IDOK);
    // No matching end follows in this method, so the busy cursor outlasts the dialog.
    BeginFrameWaitCursor();
}

bool CSelPrinterDlg::OnCommand(int id, int code) {
    (void)code;
    if (id == IDC_CONFIRM) return OnBnClickedConfirm(), true;
    if (id == IDC_CANCEL_SEL) {
        FreeRows();
        EndDialog(IDCANCEL);
        return true;
    }
    return false;
}

}  // namespace issuing
