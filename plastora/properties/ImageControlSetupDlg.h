// The "Image Control Value Setup" dialog: the "Normal" and "Grand" steps by
// which the design view's picture commands scale (percent) and move (dots)
// a picture. The "Detail" steps pass through unchanged.
#pragma once
#include "framework/Dialog.h"

class CSpinEdit;

class CImageControlSetupDlg : public brelo::Dialog {
public:
    enum : int { IDC_SCALE_NORMAL = 1774, IDC_SCALE_GRAND = 1773, IDC_MOVE_NORMAL = 1768, IDC_MOVE_GRAND = 1767,
                 IDC_SCALE_DETAIL = 1771, IDC_MOVE_DETAIL = 1766 };
    explicit CImageControlSetupDlg(QWidget* parent = nullptr);
    ~CImageControlSetupDlg() override;

    // Index 0 "Detail", 1 "Normal", 2 "Grand".
    int m_nScale[3] = {5, 10, 50};   // percent
    int m_nMove[3] = {1, 8, 32};     // dots

    CSpinEdit* Edit(int id) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CSpinEdit* m_edits[6] = {};  // scale detail, normal, grand, move detail, normal, grand
};
