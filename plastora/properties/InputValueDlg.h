// The "Input Data" dialog: the content of a text or the data of a barcode,
// with the postal code that MaxiCode barcodes carry. The caller sets the
// strings and the show-zip flag before it runs and reads them after OK.
#pragma once
#include <QString>

#include "framework/Dialog.h"

class CInputValueDlg : public brelo::Dialog {
public:
    enum : int { IDC_INPUT_TEXT = 1783, IDC_INPUT_ZIP = 1784, IDC_ZIP_LABEL = 2092, IDC_INPUT_OK = 1606 };
    static constexpr int kZipLimit = 15;

    explicit CInputValueDlg(QWidget* parent = nullptr);
    void OnBnClickedOk();

    QString m_strText;
    QString m_strZip;
    bool m_bShowZip = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    bool OnCommand(int id, int code) override;
};
