// The "Manage field list" dialog: binds each data field of the design to a
// column of the card table, with a check that field and column are of one
// kind, and reloads the card table's field list and records.
#pragma once
#include <QString>
#include <QStringList>

#include "framework/Dialog.h"
#include "shell/SpreadList.h"

class CConnectFieldDlg : public brelo::Dialog {
public:
    enum : int { IDD = 2128, IDC_MATCH_GRID = 1953, IDC_COLUMN_GRID = 1941, IDC_MATCH = 1566, IDC_CLOSE = 1565 };
    explicit CConnectFieldDlg(QWidget* parent = nullptr);

    bool CheckTypes();
    void ApplyMatches();
    void OnBnClickedMatch();
    // A double click on the column list: its active cell names the column
    // for the active row of the matching grid (system rows, type rows and
    // blanks change nothing).
    void OnDoubleClick();
    // The column chosen in row `row` of the matching grid (empty: none).
    QString ChosenColumn(int row);
    void ChooseColumn(int row, const QString& name);

    QString m_strColumnList;
    SpreadList m_match;
    SpreadList m_columns;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    QStringList items_;
};

// The frame's field matching command: the dialog, run modally.
int RunConnectField();
