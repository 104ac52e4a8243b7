// The print run dialog: one modeless dialog per printer. It hosts the
// printer's issuing engine as a hidden child window, shows the records the
// print manager sent to the engine as rows of its job grid, and hands them
// to the engine when the user presses Print.
#pragma once
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/Dialog.h"

class CPrintJob;
class PrintProcess;
class QObject;
class QPoint;
class SpreadList;

enum : int { IDD_PRINTRUN = 2171, IDC_PRINTRUN_GRID = 1936, IDC_PRINTRUN_PRINT = 1609, IDC_PRINTRUN_ENGINE = 104 };
// Commands of the job grid's context menu.
enum : int { ID_RUN_RESETROWS = 1412, ID_RUN_REPRINTROWS = 1413 };

// Row state letters of the job grid and their colours.
QString JobRowStateLetter(int state);
std::uint32_t JobRowStateColor(int state);
// The state of a letter, -1 for any other text.
int JobRowStateOf(const QString& letter);

class CBreloPrintDlg : public brelo::Dialog {
public:
    CBreloPrintDlg();
    ~CBreloPrintDlg() override;

    static brelo::DialogTemplate Template2171();

    // Binds the engine to the printer and the slot; the engine announces
    // itself to the manager. 0, or -1 when no model was selected.
    int StartEngine(brelo::HWND manager, const std::u16string& printer, std::int32_t slotId, int language);
    void SetSpoolAllowed(int allowed);
    int SpoolAllowed() const { return m_nSpoolAllowed; }
    void ClearJobGrid();
    void ShowRun();
    void RefreshCloseButton();
    int UpdateButtonTexts();
    bool IsPrinting() const;
    virtual bool HasJobs() const;
    QString GetRunStateText() const;
    int GetRowState(int row) const;
    int CountReadyRows() const;
    // The Print button: every row becomes a job of the engine, whose run
    // starts; the dialog hides.
    void OnPrint();
    void BuildJobs();

    // The engine's job list, each under the dialog's lock.
    void EndRun();
    void PauseResume();
    std::shared_ptr<CPrintJob> GetJob(int index) const;
    // Removes the job; the jobs behind it move up one queue index.
    void RemoveJob(int index);
    void DropReadyJobs();
    // Drops READY and SPOOL jobs (also from the engine's worker).
    void DropPendingJobs();
    // Holds the dialog's lock for a walk over the engine's job list.
    std::unique_lock<std::recursive_mutex> LockJobList() const { return std::unique_lock<std::recursive_mutex>(m_cs); }

    // Whitens the main data grid's row of a record key from column 2 on; on
    // another thread the change is handed to the user-interface thread.
    static void ClearCardRowColour(std::int32_t rowId);
    void ClearCardRowColours();
    // The state every selected row shares, -1 when they differ or none is
    // selected.
    int GetSelectionState() const;
    // The selected rows (the active one among them) are READY again and the
    // print manager learns it.
    void ResetSelectedRows();
    // The job grid's context menu at a screen position.
    void ShowGridMenu(const QPoint& global);
    // Places the grid and Print for a client area of cx x cy pixels.
    void OnSize(int cx, int cy);
    // Keeps the last normal rectangle after a move or resize.
    void TrackGeometry();
    QRect NormalRect() const { return m_rcNormal; }
    // The rows take their jobs' states (the engine asks for it).
    void RefreshJobRows();
    // Ends the dialog: the engine reports the end of its slot and the
    // dialog leaves the manager's list. Once only.
    void Shutdown();

    PrintProcess* Engine() const { return m_pEngine.get(); }
    SpreadList* Grid() const { return m_grid; }
    const std::u16string& PrinterName() const { return m_szPrinterName; }
    bool m_bCreated = false;
    int m_nLangIndex = 0;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    // Close: asks first; hides the dialog and whitens the records' rows.
    void OnCancel() override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    brelo::LRESULT OnCopyData(const brelo::COPYDATASTRUCT* cds);
    void SetFieldColumns();
    void AddRecordRow(const std::uint8_t* data, std::size_t size);
    void WidenColumns(int row);
    std::vector<int> SelectedGridRows() const;
    void ShowRowState(int row, int state);
    void DropJobs(bool pending);

    mutable std::recursive_mutex m_cs;
    std::unique_ptr<PrintProcess> m_pEngine;
    SpreadList* m_grid = nullptr;
    std::u16string m_szPrinterName;
    int m_nSpoolAllowed = 0;
    bool m_bShutdown = false;
    bool m_bDeleting = false;
    // The last window rectangle while neither minimised nor maximised.
    QRect m_rcNormal;
    QObject* m_windowHook = nullptr;
};
