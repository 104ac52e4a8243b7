// The "SEQ Settings" dialog: builds a sequence formula
// =SEQ("<prefix><conversion><suffix>", start, end, step) for a card record
// value and leaves it in the card database object's m_seq_format.
#pragma once
#include <QString>

#include "framework/Dialog.h"

// The formula for the dialog's values; `zeroPad` chooses "%0Nd" over
// "%Nd" for sizes above 1, size 1 gives "%d".
QString BuildSeqFormula(const QString& prefix, const QString& suffix, int size, bool zeroPad, int start, int end,
                        int step);

class CSEQDlg : public brelo::Dialog {
public:
    enum : int {
        IDC_PREFIX = 1822, IDC_SUFFIX = 1848, IDC_FORMAT_SIZE = 1817, IDC_ADD_ZERO = 1887,
        IDC_ADD_SPACES = 1886, IDC_START = 1845, IDC_END = 1748, IDC_STEP = 1847,
        IDC_SEQ_OK = 1578, IDC_SEQ_CANCEL = 1526,
    };
    explicit CSEQDlg(QWidget* parent = nullptr);

    // True when the text is a decimal integer (an optional leading '-');
    // shows the error box itself otherwise.
    static bool CheckNumber(const QString& text);
    // The OK step (button and Enter key): checks, builds and stores the
    // formula, and ends the dialog; the dialog stays open on an error.
    void OnBnClickedOk();

    QString m_strPrefix;
    QString m_strSuffix;
    int m_nFormatSize = 1;
    int m_nStart = 0;
    int m_nEnd = 0;
    int m_nStep = 1;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    bool OnCommand(int id, int code) override;
};
