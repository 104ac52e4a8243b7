// The two small search dialogs of the data grid: go to a record number,
// and find the next record that holds a text. Both stay open after a
// search so the user can search again; Close ends them.
#pragma once
#include "framework/Dialog.h"

class CSearchPosDlg : public brelo::Dialog {
public:
    enum : int { IDC_POSITION = 1829, IDC_SEARCH = 1587, IDC_CLOSE = 1534 };
    explicit CSearchPosDlg(QWidget* parent = nullptr);
    void OnSearch();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(int id, int code) override;
};

class CSearchStrDlg : public brelo::Dialog {
public:
    enum : int { IDC_TEXT = 1830, IDC_SEARCH = 1588, IDC_CLOSE = 1535 };
    explicit CSearchStrDlg(QWidget* parent = nullptr);
    void OnSearch();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(int id, int code) override;
};

// The frame's commands 1180 (go to position) and 1182 (find text): in
// project mode a card table without records gives M0059 and no dialog.
// The dialog's result, or 0 when none ran.
int RunRecordSearch(int command);
