// The "Input Data" dialog: the edit of a text's content or a barcode's
// data, with the postal code edit shown for MaxiCode.
#include "properties/InputValueDlg.h"

#include <QLineEdit>

namespace {

brelo::DialogTemplate InputTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2140;
    t.caption = u"Input Data";
    t.cx = 220;
    t.cy = 76;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Input data to text/barcode box.", 7, 7, 206, 8},
        {Ctl::Edit, CInputValueDlg::IDC_INPUT_TEXT, u"", 7, 19, 206, 13},
        {Ctl::Static, CInputValueDlg::IDC_ZIP_LABEL, u"Zip Code", 7, 40, 40, 8},
        {Ctl::Edit, CInputValueDlg::IDC_INPUT_ZIP, u"", 50, 38, 80, 13},
        {Ctl::Button, CInputValueDlg::IDC_INPUT_OK, u"&OK", 109, 56, 50, 14, brelo::CTL_DEFAULT},
        {Ctl::Button, brelo::IDCANCEL, u"&Cancel", 163, 56, 50, 14},
    };
    return t;
}

}  // namespace

CInputValueDlg::CInputValueDlg(QWidget* parent) : Dialog(InputTemplate(), parent) {}

bool CInputValueDlg::OnInitDialog() {
    if (auto* zip = Item<QLineEdit>(IDC_INPUT_ZIP)) zip->setMaxLength(kZipLimit);
    SetDlgItemText(IDC_INPUT_TEXT, m_strText);
    SetDlgItemText(IDC_INPUT_ZIP, m_strZip);
    ShowDlgItem(IDC_INPUT_ZIP, m_bShowZip);
    ShowDlgItem(IDC_ZIP_LABEL, m_bShowZip);
    return true;
}

bool CInputValueDlg::OnCommand(int id, int code) {
    if (id == IDC_INPUT_OK && code == brelo::BN_CLICKED) {
        OnBnClickedOk();
        return true;
    }
    return false;
}

void CInputValueDlg::OnBnClickedOk() {
    m_strText = GetDlgItemText(IDC_INPUT_TEXT);
    m_strZip = GetDlgItemText(IDC_INPUT_ZIP);
    EndDialog(brelo::IDOK);
}
