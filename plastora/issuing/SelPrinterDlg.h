// The printer selection before every print of card records: which rows of
// the main data grid are to be printed, the printers both printer libraries
// reach, the network printers remembered in the program's settings file,
// and the printer the design asks for preselected.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Dialog.h"
#include "printlib/BreloTypes.h"

class RecordGrid;

// The printer confirmed last (the contactless step of a run reads it).
extern std::u16string g_szSelPrinter;

// Grid back colours of rows that are not printed again.
inline constexpr std::uint32_t kSelPrintedColor = 0xC0F4FA;
inline constexpr std::uint32_t kSelPrintingColor = 0x00FF00;

// Name and port of a printer list text "name [kind: port]".
struct PrinterItemParts {
    QString name, port;
};
PrinterItemParts SplitPrinterItem(const QString& text);

// The remembered network printers: "|"-separated names, each followed by "|".
QStringList SplitIpList(const QString& ipList);
bool IpListHas(const QString& ipList, const QString& name);

// True when the spooler's printer of that name uses that port and is not
// set to work offline.
bool IsPrinterPortReady(const QString& name, const QString& port);

// The item to preselect among printer list texts for the design's printer
// name: the rules of the printer selection; 0 without a candidate.
int ChoosePrinterItem(const QStringList& items, const QString& designPrinter);

// The dialog lives in a namespace of its own beside the frame's printer
// check (shell/SelPrinterDlg.h).
namespace issuing {

class CSelPrinterDlg : public brelo::Dialog {
public:
    explicit CSelPrinterDlg(QWidget* parent = nullptr);
    ~CSelPrinterDlg() override;

    // Collects the rows to print from `grid` (the main data grid when
    // null) and the printers: 3 no row to print, 4 every row selected and
    // already printed, else the result of BreloCommP's device list.
    int InitCheck(RecordGrid* grid = nullptr);
    void OnBnClickedConfirm();
    int printReturnValueCheck(std::int32_t result);

    // Path of the program's settings file holding the network printers.
    static QString SettingsPath();

    int m_nRowCnt = 0;
    std::vector<int> m_pRows;
    std::unique_ptr<BreloDeviceList> m_devices;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override {}

private:
    void FillPrinterCombo();
    void FreeRows();
};

}  // namespace issuing
