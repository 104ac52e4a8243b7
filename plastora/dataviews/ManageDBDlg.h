// The "MDB Management" dialog: the card table's columns of the open
// project, adding a text or picture column, removing columns, and binding
// each design field to a column of the user's choice (Connect).
#pragma once
#include <QString>

#include "framework/Dialog.h"
#include "shell/SpreadList.h"

class CManageDBDlg : public brelo::Dialog {
public:
    enum : int {
        IDC_TABLE_NAME = 1849,
        IDC_FIELD_GRID = 1957,
        IDC_BINDING_GRID = 1954,
        IDC_NEW_NAME = 1750,
        IDC_NEW_TYPE = 1629,
        IDC_NEW_LENGTH = 1749,
        IDC_ADD_FIELD = 1501,
        IDC_REMOVE_FIELD = 1586,
        IDC_CONNECT = 1567,
        IDC_CLOSE = 1561,
    };
    explicit CManageDBDlg(QWidget* parent = nullptr);

    void FillFieldGrid();
    void FillBindingGrid();
    void RefreshBindingChoices();
    void OnAddField();
    void OnRemoveField();
    void OnConnect();
    void OnCloseButton();
    int ApplyBindings();
    static bool IsTableColumn(const QString& name);
    static int GetColumnTypeCode(const QString& name);

    SpreadList m_field_grid;
    SpreadList m_binding_grid;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { OnCloseButton(); }
    bool OnCommand(int id, int code) override;

private:
    // The binding grid's choices: the listed columns, tab-separated.
    static bool IsChoice(const QString& name);
    void SetChoices(const QString& choices, bool exactOnly);
    bool DropColumn(const QString& name);
    int FindFieldRow(const QString& name) const;
    void DeleteFieldRow(int row);
};

// The frame's command 1070: the dialog, modally; its result is not used.
void RunManageDB();
