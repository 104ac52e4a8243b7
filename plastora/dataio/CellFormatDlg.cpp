// The "Format" dialog: a type per sheet column with samples in the chosen
// locale, handed back as "title:code|title:code" on Set.
#include "dataio/CellFormatDlg.h"

#include <QComboBox>

#include "dataio/CellFormats.h"

using namespace brelo;

namespace {

enum : int { IDC_LOCALE = 1630, IDC_GRID = 1938, IDC_SET = 1589, IDC_CANCEL_BTN = 1526 };

// The grid is a custom control here, which OnInitDialog attaches to m_grid under the same id.
DialogTemplate FormatTemplate() {
    DialogTemplate t;
    t.id = 2124;
    t.caption = u"Format";
    t.cx = 300;
    t.cy = 196;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Locale : ", 7, 9, 34, 8},
        {Ctl::DropDownList, IDC_LOCALE, u"", 44, 7, 70, 120},
        {Ctl::Custom, IDC_GRID, u"", 7, 24, 286, 144},
        {Ctl::Button, IDC_SET, u"Set", 185, 174, 50, 14, CTL_DEFAULT},
        {Ctl::Button, IDC_CANCEL_BTN, u"Cancel", 243, 174, 50, 14},
    };
    return t;
}

}  // namespace

CCellFormatDlg::CCellFormatDlg(QWidget* parent) : Dialog(FormatTemplate(), parent) {}

// Call this before the dialog opens: OnInitDialog builds the grid rows from the count and titles
// kept here. Titles are separated by '|', and a row without a title gets an empty name.
void CCellFormatDlg::SetFieldList(int count, const QString& titles) {
    m_count = count;
    m_titles = titles.split(u'|');
}

// The list position doubles as the locale index of the cellfmt tables, because the box is filled
// from LocaleNames() in table order. Without a box or a selection, English is used.
int CCellFormatDlg::LocaleIndex() const {
    auto* c = Item<QComboBox>(IDC_LOCALE);
    return c && c->currentIndex() >= 0 ? c->currentIndex() : cellfmt::kEnglish;
}

bool CCellFormatDlg::OnInitDialog() {
    if (auto* c = Item<QComboBox>(IDC_LOCALE)) {
        c->addItems(cellfmt::LocaleNames());
        c->setCurrentIndex(cellfmt::kEnglish);
    }
    m_grid.Attach(*this, IDC_GRID);
    // The grid is for choosing: its cells open by click, F2 or Alt+Down as
    // those of the import dialogs' binding grid do.
    m_grid.SetSelectMode(false);
    m_grid.SetMaxCols(4);
    m_grid.SetMaxRows(m_count);
    const char16_t* heads[] = {u"Field Name", u"Type", u"Format", u"Use"};
    const int widths[] = {20, 10, 20, 5};
    for (int c = 1; c <= 4; ++c) {
        m_grid.SetRow(0), m_grid.SetCol(c), m_grid.SetText(QString::fromUtf16(heads[c - 1]));
        m_grid.SetColWidth(c, widths[c - 1]);
    }
    // Rows start as General with the sole format None and the Use box off, so a column enters the
    // result only after the user ticks it.
    for (int r = 1; r <= m_count; ++r) {
        m_grid.SetRow(r);
        m_grid.SetCol(1), m_grid.SetText(m_titles.value(r - 1)), m_grid.SetLock(true);
        m_grid.SetCol(2), m_grid.SetTypeComboBox(QStringLiteral("General\tDate\tTime"), false), m_grid.SetComboCurSel(0);
        m_grid.SetCol(3), m_grid.SetTypeComboBox(QStringLiteral("None"), false), m_grid.SetComboCurSel(0);
        m_grid.SetCol(4), m_grid.SetTypeCheckBox(), m_grid.SetText(QStringLiteral("0"));
    }
    return true;
}

// Rebuilds the Format list of one row from its type (0 General, 1 Date, 2 Time) and the current
// locale. The selection returns to the first sample, so a change of type or locale drops the
// format chosen before.
void CCellFormatDlg::FillSamples(int row) {
    m_grid.SetRow(row);
    m_grid.SetCol(2);
    const int type = m_grid.GetComboCurSel();
    const QStringList items = type == 1 || type == 2 ? cellfmt::Samples(LocaleIndex(), type == 2) : QStringList{QStringLiteral("None")};
    m_grid.SetCol(3);
    m_grid.SetTypeComboBox(items.join(u'\t'), false);
    m_grid.SetComboCurSel(0);
}

void CCellFormatDlg::OnTypeChanged(int row) { FillSamples(row); }

void CCellFormatDlg::OnLocaleChanged() {
    for (int r = 1; r <= m_grid.GetMaxRows(); ++r) FillSamples(r);
}

// Builds the result from the ticked rows. With no row ticked it is an empty list and a count of 0,
// still ended with IDOK; Cancel leaves the result members untouched.
void CCellFormatDlg::OnBnClickedBtnSet() {
    m_resultList.clear();
    m_resultCount = 0;
    QStringList entries;
    for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
        if (m_grid.GetCellText(4, r) == u"0") continue;
        m_grid.SetRow(r);
        m_grid.SetCol(2);
        const int type = m_grid.GetComboCurSel();
        m_grid.SetCol(3);
        const int pos = m_grid.GetComboCurSel();
        // The sample position counts from 0 and the code from 1. The third English date sample
        // gives (2 + 1) * 10000 + 100 + 3 = 30103; General gives 0, which ConvertCellText takes as
        // "copy the text".
        const int code = type == 1 || type == 2 ? cellfmt::MakeCode(LocaleIndex(), type == 2, pos + 1) : 0;
        entries << m_grid.GetCellText(1, r) + u':' + QString::number(code);
    }
    m_resultList = entries.join(u'|');
    m_resultCount = static_cast<int>(entries.size());
    EndDialog(IDOK);
}

bool CCellFormatDlg::OnCommand(int id, int code) {
    if (id == IDC_SET) return OnBnClickedBtnSet(), true;
    if (id == IDC_CANCEL_BTN) return EndDialog(IDCANCEL), true;
    if (id == IDC_LOCALE && code == CBN_SELCHANGE) return OnLocaleChanged(), true;
    return false;
}

// The grid reports a changed drop-down with the cell's coordinates behind lParam. A new type in
// column 2 needs a new sample list, while a new format in column 3 needs nothing, as Set reads it
// from the grid.
LRESULT CCellFormatDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == SSM_COMBOSELCHANGE && lParam) {
        const auto* cell = reinterpret_cast<const SS_CELLCOORD*>(lParam);
        if (cell->Col == 2) OnTypeChanged(cell->Row);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}
