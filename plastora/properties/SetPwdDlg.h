// The "Set Password" dialog: sets, changes or removes the project password
// and records in the project file ([DB] PWD) whether one is set. The
// password itself stays in memory; it is never written, logged or shown.
#pragma once
#include "framework/Dialog.h"

class CSetPwdDlg : public brelo::Dialog {
public:
    enum : int { IDC_OLD_PWD = 1815, IDC_NEW_PWD = 1798, IDC_VERIFY_PWD = 1856, IDC_PWD_OK = 1591,
                 IDC_PWD_CANCEL = 1529 };
    // Longest password the project keeps (characters).
    static constexpr int kMaxPassword = 511;

    explicit CSetPwdDlg(QWidget* parent = nullptr);
    // The OK step: checks the old password and stores the new one.
    void OnBnClickedOk();

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    bool OnCommand(int id, int code) override;
};
