// The "Import Excel" dialog and its rules over its grids: the workbook and
// its sheet preview, the binding grid, the record view, picture path
// resolution, the type check, cell formats and the row import.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "dataio/ImportWriter.h"
#include "framework/Dialog.h"
#include "shell/SpreadList.h"
#include "shell/TextProgressCtrl.h"
#include "workbook/Workbook.h"

class CImportExcelDlg : public brelo::Dialog {
public:
    explicit CImportExcelDlg(QWidget* parent = nullptr);
    ~CImportExcelDlg() override;

    // Opens the workbook (.xls by the extension in any case, else .xlsx) and
    // reads its sheet names: 1, or 0 after trace and "M0099".
    int SetInfo(const QString& path);
    // What the window does when it starts: the preview, the binding grid,
    // every data row selected.
    void InitGrids();

    int LoadExcel();
    int LoadSpread_IMPORT();
    void LoadSpread_BINDING();
    void LoadSpread_RECORD(int previewRow);
    // Index of the preview column titled `title`, -1 when none.
    int FindExcelColumn(const QString& title) const;
    int CheckFieldType(const QString& type, const QString& title);
    bool HasMatchedField() const;
    // The file a picture value names ("\" and "/" alike), asking once for a
    // picture folder when it is found nowhere; empty when there is none.
    QString ResolvePicturePath(const QString& value);
    void SetFormatList(int count, const QString& list);
    void ConvertCellFormat(int row, int col, int code, const QString& text);
    bool SelectSheet(int sheet);  // 1-based; false when unchanged

    // Binding grid handlers: a title chosen in column 5 of a row, the
    // concatenation dialog's result for the current row, the title swap,
    // and saving and loading the project's Excel binding file.
    void OnBindingComboChanged(int col, int row);
    void ApplyConcatResult(const QString& expression);
    void OnBnClickedChkTempTitle();
    void OnBindingSave();
    void OnBindingLoad();

    // The rows chosen for the import (1-based preview rows, ascending);
    // empty: every row.
    std::vector<int> m_selRows;
    // Builds the plan from the binding grid; false after "M0008".
    bool BuildImportPlan(ImportPlan& plan);
    int ImportFromExcel();
    // The Import button: confirmation, import, messages. True after success.
    bool OnBnClickedBtnImport();

    // Grids and controls (ids 1951 preview, 1953 binding, 1948 record view).
    SpreadList m_preview;
    SpreadList m_binding;
    SpreadList m_record;
    CTextProgressCtrl m_progress;

    int m_sheetCount = 0;
    int m_curSheet = 1;
    int m_rowCount = 0;  // sheet rows including the title row
    int m_colCount = 0;
    bool m_xlsxMode = true;
    bool m_kitOpen = false;
    bool m_pictureFolderAsked = false;
    QString m_sheetNames;
    QString m_stringColumns;
    QString m_path;
    QString m_firstCandidate, m_secondCandidate;
    QString m_pictureFolder;
    QStringList m_tempTitles;

    // Main-frame services (unset in tests that do not need them).
    std::function<void()> m_checkCBDInfo;
    std::function<QString()> m_browseImageFolder;  // empty when cancelled

    // Window handlers: the sheet list, the Concat button cell of the current
    // binding row, the Format button, Cancel and the close box.
    void OnCbnSelchangeSheet();
    void OnConcatButton();
    void OnBnClickedBtnFormat();
    void OnBnClickedBtnCancel();
    // Ctrl+A in the preview: the rows from the active row to the last.
    bool OnPreviewKeyPress(int key, bool ctrl);

    // The workbook's texts of one sheet cell as the preview shows them.
    QString CellText(int sheetRow, int sheetCol) const;
    // The same as the format step re-reads it (values without number formats).
    QString RawCellText(int sheetRow, int sheetCol) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter is swallowed: only Import or Cancel end the dialog
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    std::unique_ptr<QObject> m_keyFilter;
    wb::XlsxWorkbook m_book;
    wb::XlsWorkbook m_kit;
    const wb::Worksheet* m_sheet = nullptr;
};

// The backstage's "Import data from Excel": the project check ("M0059"),
// the workbook chosen in a file dialog, then the dialog. IDOK after an
// import.
int RunImportExcel(QWidget* parent = nullptr);

// True when a value names a picture (".bmp", ".jpg", ".jpeg", ".png", or
// ".gif" without ".gift").
bool NamesPicture(const QString& value);
