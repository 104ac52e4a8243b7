// The "SEQ Settings" dialog: builds the =SEQ(...) formula from prefix,
// digits, suffix, start, end and step, checks that the formula reader
// takes it, and leaves it in the card database object.
#include "properties/SeqDlg.h"
#include "platform/TextQt.h"

#include <QLineEdit>
#include <algorithm>

#include "database/CBreloDB.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

namespace {

brelo::DialogTemplate SeqTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2168;
    t.caption = u"SEQ Settings";
    t.cx = 196;
    t.cy = 146;
    t.controls = {
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Format", 7, 5, 182, 74},
        {Ctl::Static, brelo::IDC_STATIC, u"Prefix", 15, 19, 50, 8},
        {Ctl::Edit, CSEQDlg::IDC_PREFIX, u"", 70, 17, 110, 13},
        {Ctl::Static, brelo::IDC_STATIC, u"Suffix", 15, 35, 50, 8},
        {Ctl::Edit, CSEQDlg::IDC_SUFFIX, u"", 70, 33, 110, 13},
        {Ctl::Static, brelo::IDC_STATIC, u"Format Size", 15, 51, 50, 8},
        {Ctl::Edit, CSEQDlg::IDC_FORMAT_SIZE, u"", 70, 49, 30, 13, brelo::CTL_NUMBER},
        {Ctl::Radio, CSEQDlg::IDC_ADD_ZERO, u"Add Zero", 70, 65, 52, 10, brelo::CTL_GROUP},
        {Ctl::Radio, CSEQDlg::IDC_ADD_SPACES, u"Add Spaces", 124, 65, 58, 10},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Number", 7, 83, 182, 38},
        {Ctl::Static, brelo::IDC_STATIC, u"Start Number", 15, 94, 54, 8},
        {Ctl::Edit, CSEQDlg::IDC_START, u"", 15, 104, 50, 13},
        {Ctl::Static, brelo::IDC_STATIC, u"End Number", 72, 94, 54, 8},
        {Ctl::Edit, CSEQDlg::IDC_END, u"", 72, 104, 50, 13},
        {Ctl::Static, brelo::IDC_STATIC, u"Step Count", 129, 94, 54, 8},
        {Ctl::Edit, CSEQDlg::IDC_STEP, u"", 129, 104, 50, 13},
        {Ctl::Button, CSEQDlg::IDC_SEQ_OK, u"OK", 85, 126, 50, 14, brelo::CTL_DEFAULT},
        {Ctl::Button, CSEQDlg::IDC_SEQ_CANCEL, u"Cancel", 139, 126, 50, 14},
    };
    return t;
}

// Whether the formula reader takes the formula; the reader's last result
// is left as it was.
bool FormulaReadsBack(const QString& formula) {
    CBreloDB& db = g_BreloDB;
    const QString format = db.m_seq_format;
    const int start = db.m_seq_start, end = db.m_seq_end, step = db.m_seq_step;
    const bool ok = db.ParseSEQ(formula);
    db.m_seq_format = format;
    db.m_seq_start = start;
    db.m_seq_end = end;
    db.m_seq_step = step;
    return ok;
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

QString BuildSeqFormula(const QString& prefix, const QString& suffix, int size, bool zeroPad, int start, int end,
                        int step) {
    QString conversion = QStringLiteral("%");
    if (size > 1) conversion += (zeroPad ? QStringLiteral("0") : QString()) + QString::number(size);
    conversion += u'd';
    // Plain concatenation: the texts are never read as a format here.
    return QStringLiteral("=SEQ(\"") + prefix + conversion + suffix + QStringLiteral("\", ") +
           QString::number(start) + QStringLiteral(", ") + QString::number(end) + QStringLiteral(", ") +
           QString::number(step) + u')';
}

CSEQDlg::CSEQDlg(QWidget* parent) : Dialog(SeqTemplate(), parent) {}

bool CSEQDlg::OnInitDialog() {
    CheckRadioButton(IDC_ADD_SPACES, IDC_ADD_ZERO, IDC_ADD_ZERO);
    SetDlgItemText(IDC_STEP, QStringLiteral("1"));
    return true;
}

bool CSEQDlg::OnCommand(int id, int code) {
    if (code != brelo::BN_CLICKED) return false;
    if (id == IDC_SEQ_OK) {
        OnBnClickedOk();
        return true;
    }
    if (id == IDC_SEQ_CANCEL) {
        EndDialog(brelo::IDCANCEL);
        return true;
    }
    return false;
}

bool CSEQDlg::CheckNumber(const QString& text) {
    if (text.isEmpty()) {
        ShowErrorMsgBox(LookupResText(2366));
        return false;
    }
    bool ok = true;
    if (text.size() == 1) {
        ok = IsAsciiDigit(text[0]);
    } else {
        const qsizetype first = text.startsWith(u'-') ? 1 : 0;
        for (qsizetype i = first; i < text.size() && ok; ++i) ok = IsAsciiDigit(text[i]);
    }
    if (!ok) ShowErrorMsgBox(LookupResText(2367));
    return ok;
}

void CSEQDlg::OnBnClickedOk() {
    m_strPrefix = GetDlgItemText(IDC_PREFIX);
    m_strSuffix = GetDlgItemText(IDC_SUFFIX);
    m_nFormatSize = std::max(1, brelo::LeadingInt(GetDlgItemText(IDC_FORMAT_SIZE)));

    const int ids[3] = {IDC_START, IDC_END, IDC_STEP};
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString text = GetDlgItemText(ids[i]);
        if (!CheckNumber(text)) return;
        values[i] = brelo::LeadingInt(text);
    }
    m_nStart = values[0];
    m_nEnd = values[1];
    m_nStep = values[2];
    if (m_nStep == 0) {
        m_nStep = 1;
        SetDlgItemText(IDC_STEP, QStringLiteral("1"));
    }
    // A sequence has to run from its start towards its end; one that starts
    // at its end would never be accepted by the formula reader.
    if (m_nStep < 0 && m_nStart <= m_nEnd) {
        ShowErrorMsgBox(LookupResText(2266));
        return;
    }
    if (m_nStep > 0 && m_nStart >= m_nEnd) {
        ShowErrorMsgBox(LookupResText(2360));
        return;
    }
    // Prefix and suffix stand inside the quoted format: a percent sign would
    // add a conversion and a double quote would end the format early; the
    // reader also takes at most two digits of width.
    const auto unsafe = [](const QString& s) { return s.contains(u'%') || s.contains(u'"'); };
    const QString formula = BuildSeqFormula(m_strPrefix, m_strSuffix, m_nFormatSize,
                                            IsDlgButtonChecked(IDC_ADD_ZERO) == brelo::BST_CHECKED, m_nStart,
                                            m_nEnd, m_nStep);
    if (unsafe(m_strPrefix) || unsafe(m_strSuffix) || !FormulaReadsBack(formula)) {
        ShowErrorMsgBox(LookupMsgText("M0014"));
        return;
    }
    g_BreloDB.m_seq_format = formula;
    EndDialog(brelo::IDOK);
}
