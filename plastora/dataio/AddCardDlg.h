// The "Add Card" dialog: the operator types, picks or captures the values
// of one card holder in a grid of fields (name, type, value, a button) and
// adds one record, a batch of records driven by sequence formulas, or one
// record that is printed at once. Picture rows take a file, a camera
// capture or a capture plug-in's picture; the Excel add fills the values
// from workbook cells named by the project's "<name>_Excel_add.bnd".
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/Dialog.h"
#include "shell/SpreadList.h"

struct DbViewHooks;

class QKeyEvent;

// One sequence of a batch: `count` values from `start` by `step`, counted
// in 64 bits so that end - start cannot overflow.
std::int64_t SequenceLength(int start, int end, int step);

// Appends the records in one transaction: every record or none. Each
// record holds one value per card-table column (in the order of the
// project's column list); the key column takes the next free keys.
bool WriteCardRecords(const std::vector<std::vector<QString>>& records);

class CAddCardDlg : public brelo::Dialog {
public:
    enum : int {
        IDD = 2122,
        IDC_GRID = 1937,
        IDC_DB_FIELDS = 1672,
        IDC_CAPTURE = 1504,
        IDC_CAPTURE_PLUGIN = 1513,
        IDC_ADD_CONTINUE = 1516,
        IDC_ADD_CLOSE = 1515,
        IDC_ADD_PRINT = 1512,
        IDC_BATCH_ADD = 1502,
        IDC_EXCEL_ADD = 1510,
        IDC_CLEAR = 1506,
        IDC_CLOSE = 1508,
    };
    // The dialog reaches the frame, the capture plug-ins and the print and
    // sequence dialogs through `hooks`, which outlive it.
    explicit CAddCardDlg(const DbViewHooks& hooks, QWidget* parent = nullptr);

    void BuildFieldGrid();
    bool CollectSequences();
    bool CollectTextValues();
    bool WriteRecord();
    void ClearValues();
    void ChoosePicture(int row);
    void SetPictureValue(int row, const QString& path);

    void OnBnClickedChkAddcardDbFields();
    void OnBnClickedBtnAddcardCapture();
    void OnBnClickedBtnAddcardCapturePlugin();
    void OnBnClickedBtnAddcardAddContinue();
    void OnBnClickedBtnAddcardAddClose();
    void OnBnClickedBtnAddcardAddPrint();
    void OnBnClickedBtnAddcardBatchAdd();
    void OnBnClickedBtnAddcardExcelAdd();
    void OnBnClickedBtnAddcardClear();
    void OnGridButton();
    void OnGridClick(int col, int row);
    void OnGridCellChange(int col, int row);

    QString RowName(int row) const { return m_grid.GetCellText(1, row); }
    QString RowType(int row) const { return m_grid.GetCellText(2, row); }
    // The card-table column a grid row's value goes to (-1: none): by the
    // row's name in card-table mode, through the design field's bound
    // column in design-field mode.
    int ColumnOfRow(int row) const;

    SpreadList m_grid;
    int m_bDBFields = 0;
    int m_bBusy = 0;
    int m_nLastRow = 0;
    QString m_strPicturePath;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    const DbViewHooks& hooks_;
    bool AddOne();
    void EnableCapture(bool enable);
    bool IsImageRow(int row) const { return RowType(row) == QLatin1String("Image"); }
    void ShowRowPicture(int row, const QString& path);
    bool HandleKey(QKeyEvent* key);
    void ClearSequences();
    int field_rows_ = 0;
};

// The frame's add-card command: the dialog, run modally; the data grid then
// selects the row of the last record written.
int RunAddCard(const DbViewHooks& hooks);
