// The print run dialog: one modeless dialog per printer. It hosts the
// printer's issuing engine as a hidden child window, shows the records the
// print manager sent to the engine as rows of its job grid, and hands them
// to the engine when the user presses Print.
#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/Dialog.h"

class PrintProcess;
class SpreadList;

enum : int { IDD_PRINTRUN = 2171, IDC_PRINTRUN_GRID = 1936, IDC_PRINTRUN_PRINT = 1609, IDC_PRINTRUN_ENGINE = 104 };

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
    void OnCancel() override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    brelo::LRESULT OnCopyData(const brelo::COPYDATASTRUCT* cds);
    void SetFieldColumns();
    void AddRecordRow(const std::uint8_t* data, std::size_t size);
    void WidenColumns(int row);

    mutable std::recursive_mutex m_cs;
    std::unique_ptr<PrintProcess> m_pEngine;
    SpreadList* m_grid = nullptr;
    std::u16string m_szPrinterName;
    int m_nSpoolAllowed = 0;
    bool m_bShutdown = false;
    bool m_bDeleting = false;
};
