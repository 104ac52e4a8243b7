// The "Edit Card" dialog: one card record of the open project in a grid of
// its fields (name, type, value, a button), with sequence formulas,
// pictures from a file or a capture plug-in, and save, save and print,
// save and next, save and close.
#pragma once
#include <QString>

#include "framework/Dialog.h"
#include "shell/SpreadList.h"

struct DbViewHooks;

class CModifyCardDlg : public brelo::Dialog {
public:
    enum : int {
        IDC_GRID = 1956,
        IDC_CAPTURE = 1568,
        IDC_CAPTURE_PLUGIN = 1575,
        IDC_MODIFY_PRINT = 1574,
        IDC_MODIFY_NEXT = 1573,
        IDC_MODIFY_CLOSE = 1571,
        IDC_CLOSE_BUTTON = 1570,
        IDC_FIELD_SOURCE = 1671,
        IDC_CLEAR = 1569,
    };
    // The dialog reaches the frame, the capture plug-ins and the print and
    // sequence dialogs through `hooks`, which outlive it.
    explicit CModifyCardDlg(const DbViewHooks& hooks, QWidget* parent = nullptr);

    void LoadRecord(int row);
    bool CheckSeqValues();
    int SaveRecord();
    void StoreRowPicture(int row, const QString& path);
    void ChoosePictureFile(int row);

    void OnCapture();
    void OnCapturePlugin();
    void OnModifyPrint();
    void OnModifyNext();
    void OnModifyClose();
    void OnCloseButton();
    void OnFieldSource();
    void OnClear();
    void OnGridButton();
    void OnGridClick(int col, int row);
    void OnGridDblClick(int col, int row);

    // The grid row's cells.
    QString RowName(int row) const { return m_grid.GetCellText(1, row); }
    QString RowType(int row) const { return m_grid.GetCellText(2, row); }

    QString m_picture_path;
    SpreadList m_grid;
    int m_record_row = 0;
    int m_field_source = 0;
    int m_busy = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    const DbViewHooks& hooks_;
    void EnableCapture(bool enable);
    bool IsFieldRow(int row) const;
    QString CaptureFolder() const;
    void ShowCapturedPicture(int row, const QString& folder, const QString& name);
    bool HandleKey(QKeyEvent* key);
    int field_rows_ = 0;
};

// The frame's edit-record command: the one selected row of the data grid
// (the active row when none is selected) in the "Edit Card" dialog; a
// message instead when several rows are selected.
int RunEditCard(const DbViewHooks& hooks);

// A file name that a capture plug-in returned, reduced to a plain name of
// the capture folder (empty when nothing of it is usable).
QString CaptureFileName(const QString& returned);
