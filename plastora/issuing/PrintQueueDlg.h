// The print queue: a modeless window over the jobs of one printer's
// issuing engine at a time, opened from that printer's print run dialog.
#pragma once
#include <QString>
#include <memory>

#include "framework/Dialog.h"
#include "issuing/PrintJob.h"

class QComboBox;
class QMenuBar;
class SpreadList;
class CBreloPrintDlg;

enum : int { IDD_PRINTQUEUE = 2156, IDC_QUEUE_PRINTERS = 1913, IDC_QUEUE_GRID = 1885 };

// The print queue: one modeless window over the jobs of one printer's
// engine at a time, reached through that printer's print run dialog.
class CBreloPrintQueueDlg : public brelo::Dialog {
public:
    CBreloPrintQueueDlg();
    ~CBreloPrintQueueDlg() override;

    static brelo::DialogTemplate Template2156();

    void RefreshAll();
    void UpdateJobRow(int row, const QString& stateText);
    void ShowPrinterJobs(int index);
    void RefreshJobs();
    void UpdateTitle();
    void ResetGrid();
    void BuildHeader();
    void FillPrinterList();
    void NotPrintingCellRemove();
    // Runs a queue command (1331-1335, 1079-1082); false for another id.
    bool RunCommand(int id);

    SpreadList* Grid() const { return m_grid; }
    QComboBox* PrinterList() const;
    QMenuBar* MenuBar() const { return m_menu; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnCancel() override;

private:
    CBreloPrintDlg* ShownDialog() const;
    int ActiveGridRow() const;
    std::shared_ptr<CPrintJob> SelectedJob() const;
    void SetSelectedState(int state);
    void ShowContextMenu(const QPoint& global);

    SpreadList* m_grid = nullptr;
    QMenuBar* m_menu = nullptr;
};

// The program's queue dialog (made with the print manager).
CBreloPrintQueueDlg* PrintQueueDialog();
// Makes the queue dialog (once; it stays hidden).
void InstallPrintQueueDialog();
// The queue dialog of frame command 1176 shown, or brought to the front
// when it is shown already; 0 when there is none.
int ShowPrintQueueDialog();
void DestroyPrintQueueDialog();
// Shows a job's new state in its queue row when the queue shows its printer
// (on the user-interface thread).
void QueueJobState(const CPrintJob::StateChange& change);
// A visible queue that shows this printer lists its jobs again (a new run's
// jobs among them).
void RefreshQueueOfPrinter(const QString& printer);
