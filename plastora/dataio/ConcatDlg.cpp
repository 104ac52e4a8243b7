// The "Concatenate Fields" dialog: text columns of an import source added
// in order and left as "=CON(...)" in the shared concatenation text.
#include "dataio/ConcatDlg.h"
#include "dataio/DialogKeys.h"

#include <QComboBox>
#include <QListWidget>

#include "database/CBreloDB.h"

namespace {

enum : int { IDC_COLUMNS = 1627, IDC_ADD = 1599, IDC_CHOSEN = 1866, IDC_CONCAT_OK = 1608 };

brelo::DialogTemplate ConcatTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2127;
    t.caption = u"Concatenate Fields";
    t.cx = 200;
    t.cy = 150;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Excel Fields : ", 7, 9, 50, 8},
        {Ctl::DropDownList, IDC_COLUMNS, u"", 58, 7, 90, 100},
        {Ctl::Button, IDC_ADD, u"Add", 153, 6, 40, 14},
        {Ctl::ListBox, IDC_CHOSEN, u"", 7, 26, 186, 96},
        {Ctl::Button, IDC_CONCAT_OK, u"OK", 153, 128, 40, 14},
    };
    return t;
}

}  // namespace

// Commas and parentheses are the syntax of "=CON(a,b)", so a name containing one could not be told
// apart from the expression around it.
bool ConcatNameAllowed(const QString& name) {
    return !name.isEmpty() && !name.contains(u',') && !name.contains(u'(') && !name.contains(u')');
}

CConcatDlg::CConcatDlg(QWidget* parent) : Dialog(ConcatTemplate(), parent) {}

// m_strFieldList must be set before the dialog opens. It holds entries such as
// "Name:Text#Photo:Image": '#' separates columns and ':' the name from its type. Columns whose
// name is refused get neither a list entry nor a place in the box.
bool CConcatDlg::OnInitDialog() {
    m_pFields.clear();
    auto* combo = Item<QComboBox>(IDC_COLUMNS);
    for (const QString& entry : m_strFieldList.split(u'#', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u':');
        Field f;
        f.name = parts.front();
        // The later parts are copied over the type one after the other.
        for (int i = 1; i < parts.size(); ++i) f.type = parts[i];
        if (!ConcatNameAllowed(f.name)) continue;
        m_pFields.push_back(f);
        if (combo) combo->addItem(f.name);
    }
    m_nChosen = 0;
    NoDefaultButtons(*this);
    return true;
}

// Image columns and names already chosen are passed over without a message. The comparison
// respects case, so "Name" and "NAME" can both be added.
void CConcatDlg::OnBnClickedAdd() {
    auto* combo = Item<QComboBox>(IDC_COLUMNS);
    auto* list = Item<QListWidget>(IDC_CHOSEN);
    if (!combo || !list) return;
    const QString name = combo->currentText();
    if (name.isEmpty()) return;
    for (const Field& f : m_pFields)
        if (f.name == name && f.type == u"Image") return;
    if (!list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) return;
    // The counter is the insert position and moves only on a real insert, which keeps the list in
    // the order of adding.
    list->insertItem(m_nChosen++, name);
}

// Leaves the result in the shared database object, where it outlives the dialog. Columns First and
// Last add "=CON(First,Last)" behind any text already there; an empty list clears the text
// instead.
void CConcatDlg::OnBnClickedOk() {
    QString& expr = g_BreloDB.m_concat_expr;
    auto* list = Item<QListWidget>(IDC_CHOSEN);
    if (!list || list->count() == 0) {
        expr.clear();
    } else {
        expr += QStringLiteral("=CON(");
        for (int i = 0; i < list->count(); ++i) expr += list->item(i)->text() + u',';
        // Removes the comma after the last name. The check for an empty list above matters here,
        // since otherwise the opening parenthesis would be cut.
        expr.chop(1);
        expr += u')';
    }
    m_pFields.clear();
    EndDialog(brelo::IDOK);
}

bool CConcatDlg::OnCommand(int id, int code) {
    // Other notifications, such as a new selection in the column box, are left unhandled; a column
    // is taken up by the Add button.
    if (code != brelo::BN_CLICKED) return false;
    switch (id) {
    case IDC_ADD: OnBnClickedAdd(); return true;
    case IDC_CONCAT_OK: OnBnClickedOk(); return true;
    case brelo::IDCANCEL: return true;  // Escape does not close; the close box does
    default: return false;
    }
}

// The close box is the way to leave without a result: the dialog ends with IDCANCEL and the shared
// text keeps its former value.
brelo::LRESULT CConcatDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == brelo::WM_CLOSE) {
        m_pFields.clear();
        EndDialog(brelo::IDCANCEL);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}
