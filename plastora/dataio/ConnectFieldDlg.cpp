// The "Manage field list" dialog: the grid binding each design field to a
// card-table column, the check that both are of one kind, and the reload
// of the card table's field list and records.
#include "dataio/ConnectFieldDlg.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "database/CBreloDB.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

namespace {

using brelo::Ctl;

constexpr brelo::COLORREF kHeaderColor = brelo::RGB(255, 214, 211);
constexpr brelo::COLORREF kNameColor = brelo::RGB(222, 236, 255);

brelo::DialogTemplate MatchTemplate() {
    brelo::DialogTemplate t;
    t.id = CConnectFieldDlg::IDD;
    t.caption = u"Manage field list";
    t.cx = 300;
    t.cy = 220;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Match CBD and DB Fields", 7, 7, 180, 10},
        {Ctl::Custom, CConnectFieldDlg::IDC_MATCH_GRID, u"", 7, 20, 176, 174},
        {Ctl::Custom, CConnectFieldDlg::IDC_COLUMN_GRID, u"", 190, 20, 103, 174},
        {Ctl::Button, CConnectFieldDlg::IDC_MATCH, u"Match Fields", 133, 200, 76, 15},
        {Ctl::Button, CConnectFieldDlg::IDC_CLOSE, u"Close", 217, 200, 76, 15},
    };
    return t;
}

// Clamps the stored count to 0..kMaxDesignFields, so loops over m_bindings stay in that range
// whatever the database object holds; a negative count gives no rows.
int BindingCount() { return std::clamp(g_BreloDB.m_binding_len, 0, kMaxDesignFields); }
int ColumnCount() { return g_BreloDB.ColumnCount(); }

// The comparisons are exact and case-sensitive, while "_CONFIG" is matched anywhere in the name:
// PHOTO_CONFIG is left out, PHOTO stays.
bool IsListedColumn(const QString& name) {
    return !name.isEmpty() && name != QLatin1String("PRTINFO") && name != QLatin1String("PRTMARK") &&
           name != QLatin1String("INDEX") && !name.contains(QLatin1String("_CONFIG"));
}

// Each of the three texts contains the word "Type", and OnDoubleClick relies on that to tell a
// type row from a name row. Another code gives an empty text, which OnDoubleClick ignores as a
// blank.
QString ColumnTypeText(int type) {
    switch (type) {
    case 10: return QStringLiteral("String Type");
    case 11: return QStringLiteral("Image Type");
    case 12: return QStringLiteral("LString Type");
    default: return {};
    }
}

// Enter and Escape are swallowed for the whole dialog.
class SwallowKeys : public QObject {
public:
    using QObject::QObject;
    // Returning true stops the event before the watched widget sees it. Other events, and key
    // presses other than these three, go on as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    }
};

}  // namespace

CConnectFieldDlg::CConnectFieldDlg(QWidget* parent) : Dialog(MatchTemplate(), parent) {}

bool CConnectFieldDlg::OnInitDialog() {
    CBreloDB& db = g_BreloDB;
    m_match.setObjectName(QStringLiteral("matchGrid"));
    m_columns.setObjectName(QStringLiteral("columnListGrid"));
    m_match.Attach(*this, IDC_MATCH_GRID);
    m_columns.Attach(*this, IDC_COLUMN_GRID);
    for (QPushButton* b : widget()->findChildren<QPushButton*>()) b->setAutoDefault(false), b->setDefault(false);
    // Parented to the dialog widget, so it is deleted together with it.
    auto* keys = new SwallowKeys(widget());
    widget()->installEventFilter(keys);
    // Qt hands a key press to the focused widget first, so a filter on the dialog alone would come
    // too late for an edit or combo box. Widgets created after this loop do not get the filter.
    for (QWidget* w : widget()->findChildren<QWidget*>()) w->installEventFilter(keys);

    // items_ fixes the numbering used by the combo boxes: entry i of the list is items_[i].
    // ChosenColumn and ChooseColumn translate through it, so it must not be reordered or refilled
    // while the grid is in use.
    items_.clear();
    for (int c = 0; c < ColumnCount(); ++c) {
        const QString name = db.m_columns[static_cast<size_t>(c)].name;
        if (IsListedColumn(name)) items_ << name;
    }
    m_strColumnList = items_.join(u'\t');

    m_match.SetSelectMode(false);
    m_match.SetMaxCols(2);
    m_match.SetMaxRows(BindingCount());
    m_match.SetColWidth(1, 16), m_match.SetColWidth(2, 16);
    m_match.SetCol(1), m_match.SetRow(0), m_match.SetText(QStringLiteral("CBD Field"));
    m_match.SetCol(2), m_match.SetRow(0), m_match.SetText(QStringLiteral("DB Field"));
    // Binding b sits in grid row b + 1, because row 0 holds the headings. CheckTypes and
    // ApplyMatches use the same offset.
    for (int b = 0; b < BindingCount(); ++b) {
        const BindingEntry& e = db.m_bindings[static_cast<size_t>(b)];
        const int r = b + 1;
        m_match.SetRow(r);
        m_match.SetRowHeight(r, 15);
        m_match.SetCol(1), m_match.SetTypeStatic(e.field_name.str()), m_match.SetLock(true);
        m_match.SetCol(2), m_match.SetTypeComboBox(m_strColumnList, true);
        // indexOf gives -1 for a field with no column, or with one that is not listed;
        // ChosenColumn reads a negative selection as "none".
        m_match.SetComboCurSel(static_cast<int>(items_.indexOf(e.column_name.str())));
    }

    m_columns.SetSelectMode(false);
    // A plain list: its first row is its header, and the spacer rows are
    // thinner than a line of text.
    m_columns.horizontalHeader()->hide();
    m_columns.verticalHeader()->hide();
    m_columns.verticalHeader()->setMinimumSectionSize(2);
    m_columns.SetMaxCols(1);
    m_columns.SetColWidth(1, 18);
    // One header row plus three rows per column: name, type, spacer. With 4 columns that is 13
    // rows; the names stand in rows 2, 5, 8 and 11.
    m_columns.SetMaxRows(1 + 3 * static_cast<int>(items_.size()));
    m_columns.SetCol(1), m_columns.SetRow(1), m_columns.SetTypeStatic(QStringLiteral("DB Field"));
    m_columns.SetLock(true);
    m_columns.SetRowCellsColor(1, 1, 1, kHeaderColor);
    int r = 2;
    for (const QString& name : items_) {
        // items_ holds names alone, so the type is looked up again by name in the table's columns.
        int type = 0;
        for (int c = 0; c < ColumnCount(); ++c)
            if (QString(db.m_columns[static_cast<size_t>(c)].name) == name) type = db.m_columns[static_cast<size_t>(c)].type;
        m_columns.SetRow(r), m_columns.SetTypeStatic(name), m_columns.SetLock(true), m_columns.SetRowHeight(r, 15);
        m_columns.SetRowCellsColor(r, 1, 1, kNameColor);
        ++r;
        m_columns.SetRow(r), m_columns.SetTypeStatic(ColumnTypeText(type)), m_columns.SetLock(true);
        m_columns.SetRowHeight(r, 15);
        ++r;
        m_columns.SetRow(r), m_columns.SetLock(true), m_columns.SetRowHeight(r, 2);
        ++r;
    }
    // r is now one past the last row used: for 4 columns it is 14, and the grid is set to 13 rows.
    m_columns.SetMaxRows(r - 1);
    return true;
}

// Moves the grid's current column and row to the asked cell as a side effect. A selection outside
// items_ gives an empty name.
QString CConnectFieldDlg::ChosenColumn(int row) {
    m_match.SetCol(2), m_match.SetRow(row);
    const int sel = m_match.GetComboCurSel();
    return sel >= 0 && sel < items_.size() ? items_[sel] : QString();
}

// A name that is not in items_ passes -1 as the selection, so callers check the name first if that
// is not wanted.
void CConnectFieldDlg::ChooseColumn(int row, const QString& name) {
    m_match.SetCol(2), m_match.SetRow(row);
    m_match.SetComboCurSel(static_cast<int>(items_.indexOf(name)));
}

// Compares the choices in the grid, not the stored bindings, and writes nothing. Rows without a
// choice pass; the first mismatch is reported with its field name and ends the check.
bool CConnectFieldDlg::CheckTypes() {
    CBreloDB& db = g_BreloDB;
    for (int b = 0; b < BindingCount(); ++b) {
        const BindingEntry& field = db.m_bindings[static_cast<size_t>(b)];
        const QString chosen = ChosenColumn(b + 1);
        if (chosen.isEmpty()) continue;
        for (int c = 0; c < ColumnCount(); ++c) {
            const TableColumnEntry& column = db.m_columns[static_cast<size_t>(c)];
            // The type codes must be equal. A field of kind 10 on a column of type 12 is refused
            // like a picture field on a text column, although both hold strings.
            if (QString(column.name) != chosen || column.type == field.kind) continue;
            const char* key = field.kind == 11 ? "M0062" : "M0063";
            ShowErrorMsgBox(QStringLiteral("[%1] %2").arg(field.field_name.str(), LookupMsgText(key)));
            return false;
        }
    }
    return true;
}

// Takes the choices as they are, so CheckTypes must have passed before. The bindings are written
// first, then the joined list, and then the database object works from both.
void CConnectFieldDlg::ApplyMatches() {
    CBreloDB& db = g_BreloDB;
    QStringList chosen;
    for (int b = 0; b < BindingCount(); ++b) {
        BindingEntry& field = db.m_bindings[static_cast<size_t>(b)];
        field.column_name = ChosenColumn(b + 1);
        // The column's kind is copied from the field, not looked up in the table; the two agree
        // because CheckTypes has compared them.
        field.column_kind = field.kind;
        // An unbound field adds an empty entry, which keeps the positions in step with the fields:
        // three fields with the middle one unbound give "NAME||PHOTO".
        chosen << field.column_name.str();
    }
    // The project's list of bound columns is what the design check below
    // binds the fields from again: it carries the new choices.
    db.m_tbl_fields = chosen.join(u'|');
    db.VerifyFieldInfo();
    db.ResetRecordView();
    // The records are read again only when the field list could be read.
    if (db.SQLite_GetFieldListInTable()) db.SQLite_GetRecordSet(db.m_card_db->GetBeforeQuery());
}

// On a mismatch the dialog stays open with the bindings untouched, so the operator can correct the
// row.
void CConnectFieldDlg::OnBnClickedMatch() {
    if (!CheckTypes()) return;
    ApplyMatches();
    EndDialog(brelo::IDOK);
}

void CConnectFieldDlg::OnDoubleClick() {
    int col = 0, row = 0;
    m_columns.GetActiveCell(&col, &row);
    const QString text = m_columns.GetCellText(col, row);
    // The list's own header text, "DB Field", gets past this test; the items_ check below turns it
    // away unless a column really has that name.
    if (row == 0 || text.isEmpty() || text.contains(QLatin1String("Type")) || text.contains(QLatin1String("_CONFIG")) ||
        text == QLatin1String("PRTMARK") || text == QLatin1String("PRTINFO"))
        return;
    int mcol = 0, mrow = 0;
    m_match.GetActiveCell(&mcol, &mrow);
    // The active row of the matching grid must be a field row; row 0 is its heading.
    if (mrow >= 1 && mrow <= BindingCount() && items_.contains(text)) ChooseColumn(mrow, text);
}

brelo::LRESULT CConnectFieldDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    // A double click on the column list (never on the matching grid).
    if (msg == brelo::SSM_DBLCLK && static_cast<int>(wParam) == IDC_COLUMN_GRID) {
        // The clicked cell is made the active one first, because OnDoubleClick reads the active
        // cell. With no cell data the current active cell is used.
        if (const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam))
            m_columns.SetActiveCell(cell->Col, cell->Row);
        OnDoubleClick();
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

bool CConnectFieldDlg::OnCommand(int id, int code) {
    (void)code;
    switch (id) {
    case IDC_MATCH: OnBnClickedMatch(); return true;
    // Choices made in the combo boxes are dropped here, since ApplyMatches is the one place that
    // writes them to the bindings.
    case IDC_CLOSE: EndDialog(brelo::IDCANCEL); return true;
    default: return false;
    }
}

int RunConnectField() {
    CConnectFieldDlg dlg;
    return dlg.DoModal();
}
