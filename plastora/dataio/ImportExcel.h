// The "Import Excel" dialog: the workbook and its sheet preview, sheet
// choice, cell formats and the title swap, over the import dialogs' shared
// grids and rules.
#pragma once
#include <QString>
#include <QStringList>

#include "dataio/ImportDialogBase.h"
#include "workbook/Workbook.h"

class CImportExcelDlg : public CImportDlgBase {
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
    int FindExcelColumn(const QString& title) const { return FindColumn(title); }
    void SetFormatList(int count, const QString& list);
    void ConvertCellFormat(int row, int col, int code, const QString& text);
    bool SelectSheet(int sheet);  // 1-based; false when unchanged
    void OnBnClickedChkTempTitle();

    int ImportFromExcel();

    // Window handlers: the sheet list, the Format button, Cancel.
    void OnCbnSelchangeSheet();
    void OnBnClickedBtnFormat();
    void OnBnClickedBtnCancel();

    int m_sheetCount = 0;
    int m_curSheet = 1;
    bool m_xlsxMode = true;
    bool m_kitOpen = false;
    QString m_sheetNames;
    QStringList m_tempTitles;

    // The workbook's texts of one sheet cell as the preview shows them.
    QString CellText(int sheetRow, int sheetCol) const;
    // The same as the format step re-reads it (values without number formats).
    QString RawCellText(int sheetRow, int sheetCol) const;
    // CellText of a cell of a given sheet of a workbook (.xlsx).
    static QString XlsxCellText(const wb::Worksheet& sheet, int sheetRow, int sheetCol);
    // The sheet the window opens on (1-based): the workbook's active one,
    // or its first visible one.
    int StartSheet() const;
    bool SheetHidden(int sheet) const;  // 1-based
    class SheetCells;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnCloseBox() override;
    // The chosen rows (ImportFromExcel); a completed import closes the .xls
    // workbook; Cancel by OnBnClickedBtnCancel.
    int ImportFromSource() override { return ImportFromExcel(); }
    void OnImported() override;
    void OnCancelButton() override { OnBnClickedBtnCancel(); }

private:
    // Names the .xls cells whose formula results could not be read.
    void TellUnreadFormulas() const;
    wb::XlsxWorkbook m_book;
    wb::XlsWorkbook m_kit;
    const wb::Worksheet* m_sheet = nullptr;
};

// The backstage's "Import data from Excel": the project check ("M0059"),
// the workbook chosen in a file dialog, then the dialog. IDOK after an
// import.
int RunImportExcel(QWidget* parent = nullptr);
