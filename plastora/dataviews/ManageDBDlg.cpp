// The "MDB Management" dialog: fills the grids of the card table's columns
// and of the field bindings, adds and removes columns and connects design
// fields to the columns chosen.
#include "dataviews/ManageDBDlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "database/CBreloDB.h"
#include "dataviews/DialogSupport.h"
#include "dataviews/SearchDlgs.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "platform/TextQt.h"

namespace {

using brelo::Ctl;

// The two Custom entries only reserve places for the grids. OnInitDialog attaches m_field_grid and
// m_binding_grid by the same ids, so an id changed here must still match there.
brelo::DialogTemplate ManageTemplate() {
    brelo::DialogTemplate t;
    t.id = 2148;
    t.caption = u"MDB Management";
    t.cx = 400;
    t.cy = 262;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Table Name - ", 7, 9, 46, 8},
        {Ctl::Edit, CManageDBDlg::IDC_TABLE_NAME, u"", 55, 7, 140, 13, brelo::CTL_READONLY},
        {Ctl::Custom, CManageDBDlg::IDC_FIELD_GRID, u"", 7, 25, 186, 150},
        {Ctl::Custom, CManageDBDlg::IDC_BINDING_GRID, u"", 200, 25, 193, 150},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Input New Field", 7, 180, 386, 54},
        {Ctl::Static, brelo::IDC_STATIC, u"Field Name : ", 14, 195, 48, 8},
        {Ctl::Edit, CManageDBDlg::IDC_NEW_NAME, u"", 64, 193, 100, 13},
        {Ctl::Static, brelo::IDC_STATIC, u"Field Type : ", 172, 195, 46, 8},
        {Ctl::DropDownList, CManageDBDlg::IDC_NEW_TYPE, u"", 220, 193, 70, 60},
        {Ctl::Static, brelo::IDC_STATIC, u"Field Length : ", 14, 214, 50, 8},
        {Ctl::Edit, CManageDBDlg::IDC_NEW_LENGTH, u"", 64, 212, 50, 13, brelo::CTL_NUMBER},
        {Ctl::Button, CManageDBDlg::IDC_ADD_FIELD, u"Add Field", 300, 192, 86, 15},
        {Ctl::Button, CManageDBDlg::IDC_REMOVE_FIELD, u"Remove Field", 7, 240, 80, 15},
        {Ctl::Button, CManageDBDlg::IDC_CONNECT, u"Connect", 226, 240, 80, 15},
        {Ctl::Button, CManageDBDlg::IDC_CLOSE, u"Close", 313, 240, 80, 15},
    };
    return t;
}

// Keeps the program's own columns out of the choices a design field can be bound to. PRTINFO,
// PRTMARK and INDEX must match exactly, while _CONFIG counts anywhere in the name: "Photo" is
// listed, "Photo_CONFIG" is not.
bool IsListedName(const QString& name) {
    return name != QLatin1String("PRTINFO") && name != QLatin1String("PRTMARK") && name != QLatin1String("INDEX") &&
           !name.contains(QLatin1String("_CONFIG"));
}

// Returns void, which lets a void handler report a fault and leave in one statement, as OnAddField
// does with its checks.
void ErrorBox(const char* id) { ShowErrorMsgBox(LookupMsgText(id)); }

}  // namespace

CManageDBDlg::CManageDBDlg(QWidget* parent) : Dialog(ManageTemplate(), parent) {}

// Answers from g_BreloDB.m_columns, not from the table itself, so the list must be reread after a
// column is added or dropped. Case is ignored because SQLite does not tell "name" and "NAME" apart
// as column names.
bool CManageDBDlg::IsTableColumn(const QString& name) {
    for (const auto& c : g_BreloDB.m_columns) {
        // The first entry with an empty name ends the list; entries after it are not looked at.
        if (c.name.IsEmpty()) break;
        if (QString(c.name).compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Gives 10 for a text column, 11 for a picture column and -1 when no column has this name. Unlike
// IsTableColumn, the comparison is case-sensitive.
int CManageDBDlg::GetColumnTypeCode(const QString& name) {
    for (const auto& c : g_BreloDB.m_columns) {
        if (c.name.IsEmpty()) break;
        if (QString(c.name) == name) return c.type;
    }
    return -1;
}

bool CManageDBDlg::IsChoice(const QString& name) { return IsListedName(name); }

bool CManageDBDlg::OnInitDialog() {
    PlainButtons(*this);
    // Neither Enter nor Escape closes the dialog.
    KeyHook* keys = SwallowEnterAndEscape(*this);
    m_field_grid.setObjectName(QStringLiteral("manageFieldGrid"));
    m_binding_grid.setObjectName(QStringLiteral("manageBindingGrid"));
    m_field_grid.Attach(*this, IDC_FIELD_GRID);
    m_binding_grid.Attach(*this, IDC_BINDING_GRID);
    // The hook was installed on the controls that existed when it was made, so the grids are given
    // it separately after they are attached.
    m_field_grid.installEventFilter(keys);
    m_binding_grid.installEventFilter(keys);
    // The editing buttons stay off until the column list has been read. Close is not among them,
    // so the dialog can still be left when the database does not open.
    for (int id : {IDC_ADD_FIELD, IDC_REMOVE_FIELD, IDC_CONNECT}) EnableDlgItem(id, false);
    m_binding_grid.SetSelectMode(false);
    m_binding_grid.SetMaxCols(2);
    m_binding_grid.SetMaxRows(100);
    m_binding_grid.SetColWidth(1, 16);
    m_binding_grid.SetColWidth(2, 16);
    m_binding_grid.brelo::TSpread::SetText(1, 0, QStringLiteral("CBD Field"));
    m_binding_grid.brelo::TSpread::SetText(2, 0, QStringLiteral("DB Field"));
    m_field_grid.SetMaxCols(2);
    m_field_grid.SetMaxRows(100);
    m_field_grid.SetColWidth(0, 4);
    m_field_grid.SetColWidth(1, 17);
    m_field_grid.SetColWidth(2, 8);
    m_field_grid.brelo::TSpread::SetText(1, 0, QStringLiteral("Field Name"));
    m_field_grid.brelo::TSpread::SetText(2, 0, QStringLiteral("Type"));
    // Rows of the field grid are chosen for removal, several at a time.
    m_field_grid.SetOperationMode(5);
    // Returning here leaves the empty grids with their headings and the three buttons disabled. On
    // success the database stays open while the dialog is used.
    if (!g_BreloDB.OpenDB() || !g_BreloDB.SQLite_GetFieldListInTable()) return true;
    FillFieldGrid();
    FillBindingGrid();
    SetDlgItemText(IDC_NEW_NAME, QString());
    SetDlgItemText(IDC_NEW_LENGTH, QString());
    if (auto* type = Item<QComboBox>(IDC_NEW_TYPE)) {
        type->clear();
        type->addItems({QStringLiteral("String"), QStringLiteral("Image")});
        // No type is preselected, so OnAddField can tell that the user has not chosen one yet.
        type->setCurrentIndex(-1);
    }
    for (int id : {IDC_ADD_FIELD, IDC_REMOVE_FIELD, IDC_CONNECT}) EnableDlgItem(id, true);
    m_binding_grid.setFocus();
    return true;
}

// Rebuilds the grid in a fixed order: ordinary columns, then PRTMARK and PRTINFO, then the _CONFIG
// columns. With Name, Photo and Photo_CONFIG in the table, the rows are Name, Photo, PRTMARK,
// PRTINFO, Photo_CONFIG.
void CManageDBDlg::FillFieldGrid() {
    CBreloDB& db = g_BreloDB;
    SetDlgItemText(IDC_TABLE_NAME, db.m_tbl_name);
    m_field_grid.SetMaxCols(2);
    // A narrow row header and a name column wide enough for settings names.
    m_field_grid.SetColWidth(0, 4);
    m_field_grid.SetColWidth(1, 17);
    m_field_grid.SetColWidth(2, 8);
    m_field_grid.brelo::TSpread::SetText(1, 0, QStringLiteral("Field Name"));
    m_field_grid.brelo::TSpread::SetText(2, 0, QStringLiteral("Type"));
    m_field_grid.SetMaxRows(0);
    // The grid is made large enough for filling first and cut to the rows really used at the end.
    m_field_grid.SetMaxRows(kMaxTableColumns);
    int r = 1;
    // Writes one locked row and moves r on, so r is always the next free row. The lock keeps the
    // user from typing over names that OnRemoveField later reads back as column names.
    auto put = [&](const QString& name, const QString& type) {
        m_field_grid.brelo::TSpread::SetText(1, r, name);
        m_field_grid.brelo::TSpread::SetText(2, r, type);
        m_field_grid.SetLockRange(1, r, 2, r, true);
        ++r;
    };
    for (const auto& c : db.m_columns) {
        const QString name = c.name;
        if (name.isEmpty()) break;
        if (name == QLatin1String("PRTMARK") || name == QLatin1String("PRTINFO") || name == QLatin1String("INDEX") ||
            name.contains(QLatin1String("_CONFIG")))
            continue;
        put(name, c.type == 10 ? QStringLiteral("String") : c.type == 11 ? QStringLiteral("Image") : QString());
    }
    // These two rows are written whether or not m_columns holds such columns. PRTINFO alone gets
    // the type text "LString".
    put(QStringLiteral("PRTMARK"), QStringLiteral("String"));
    put(QStringLiteral("PRTINFO"), QStringLiteral("LString"));
    for (const auto& c : db.m_columns) {
        const QString name = c.name;
        if (name.isEmpty()) break;
        if (name.contains(QLatin1String("_CONFIG"))) put(name, QStringLiteral("String"));
    }
    // r stands one past the last row written: after five rows it is 6, and the grid keeps 5.
    m_field_grid.SetMaxRows(r - 1);
    m_field_grid.SelectSingleRow(1);
}

// Gives each design field one row, with its locked name on the left and a combo of bindable
// columns on the right. Row j + 1 belongs to m_bindings[j], and ApplyBindings relies on that same
// pairing.
void CManageDBDlg::FillBindingGrid() {
    CBreloDB& db = g_BreloDB;
    m_binding_grid.SetMaxCols(2);
    m_binding_grid.SetMaxRows(db.m_binding_len);
    m_binding_grid.SetColWidth(1, 15);
    m_binding_grid.SetColWidth(2, 15);
    m_binding_grid.brelo::TSpread::SetText(1, 0, QStringLiteral("CBD Field"));
    m_binding_grid.brelo::TSpread::SetText(2, 0, QStringLiteral("DB Field"));
    QStringList choices;
    for (int i = 0; i < db.ColumnCount(); ++i) {
        const QString name = db.m_columns[static_cast<size_t>(i)].name;
        if (IsChoice(name)) choices << name;
    }
    // Both limits are needed: m_binding_len is the number of fields in use, kMaxDesignFields the
    // bound on the entries visited.
    for (int j = 0; j < db.m_binding_len && j < kMaxDesignFields; ++j) {
        const BindingEntry& b = db.m_bindings[static_cast<size_t>(j)];
        const int row = j + 1;
        m_binding_grid.SetRowHeight(row, 15);
        m_binding_grid.brelo::TSpread::SetText(1, row, b.field_name.str());
        m_binding_grid.brelo::TSpread::SetLock(1, row, true);
        // SetTypeComboBox and SetComboCurSel take no cell, so the column and row have to be set
        // first.
        m_binding_grid.SetCol(2), m_binding_grid.SetRow(row);
        m_binding_grid.SetTypeComboBox(choices.join(u'\t'), false);
        const int at = static_cast<int>(choices.indexOf(b.column_name.str()));
        // A binding whose column is not among the choices gets the index after the last one. With
        // three choices that is 3, which names none of them.
        m_binding_grid.SetComboCurSel(at < 0 ? static_cast<int>(choices.size()) : at);
    }
}

// Takes the column names from the rows of the field grid, not from m_columns, so callers must
// bring those rows up to date first. Each combo is then set to the column held in m_bindings; a
// column no longer listed gives index -1.
void CManageDBDlg::RefreshBindingChoices() {
    QStringList choices;
    for (int r = 1; r <= m_field_grid.GetMaxRows(); ++r) {
        const QString name = m_field_grid.GetCellText(1, r);
        if (name != QLatin1String("PRTMARK") && name != QLatin1String("PRTINFO") && name != QLatin1String("INDEX") &&
            !name.contains(QLatin1String("_CONFIG")))
            choices << name;
    }
    CBreloDB& db = g_BreloDB;
    for (int j = 0; j < db.m_binding_len && j < kMaxDesignFields; ++j) {
        const BindingEntry& b = db.m_bindings[static_cast<size_t>(j)];
        m_binding_grid.SetCol(2), m_binding_grid.SetRow(j + 1);
        m_binding_grid.SetTypeComboBox(choices.join(u'\t'), false);
        m_binding_grid.SetComboCurSel(static_cast<int>(choices.indexOf(b.column_name.str())));
    }
}

// Checks the input before anything is changed, so a refused entry leaves grid, table and input
// fields as they were. A String becomes one TEXT column. An Image becomes a BLOB column plus a
// TEXT column named with _CONFIG, and so takes two grid rows.
void CManageDBDlg::OnAddField() {
    CBreloDB& db = g_BreloDB;
    const QString name = GetDlgItemText(IDC_NEW_NAME);
    if (name.isEmpty()) return ErrorBox("M0043");
    if (!CBreloDB::IsReservedFieldName(name)) return ErrorBox("M0071");
    if (IsTableColumn(name)) return ErrorBox("M0042");
    auto* typeList = Item<QComboBox>(IDC_NEW_TYPE);
    const QString type = typeList && typeList->currentIndex() >= 0 ? typeList->currentText() : QString();
    if (type.isEmpty()) return ErrorBox("M0041");
    QString length = GetDlgItemText(IDC_NEW_LENGTH);
    if (type == QLatin1String("String")) {
        if (brelo::LeadingInt(length) < 0) return ErrorBox("M0040");
        if (length.isEmpty()) length = QStringLiteral("100");
    }
    int r = m_field_grid.GetMaxRows() + 1;
    m_field_grid.SetMaxRows(r);
    m_field_grid.brelo::TSpread::SetText(1, r, name);
    m_field_grid.brelo::TSpread::SetText(2, r, type);
    m_field_grid.SetLockRange(1, r, 2, r, true);
    db.OpenDB();
    if (type == QLatin1String("String")) {
        db.m_card_db->AddColumn(db.m_tbl_name, name, QStringLiteral("TEXT"));
    } else {
        db.m_card_db->AddColumn(db.m_tbl_name, name, QStringLiteral("BLOB"));
        db.m_card_db->AddColumn(db.m_tbl_name, name + QStringLiteral("_CONFIG"), QStringLiteral("TEXT"));
        // The row number is taken anew because the picture's own row has just been added: in a
        // grid of five rows the picture gets row 6 and its settings row 7.
        r = m_field_grid.GetMaxRows() + 1;
        m_field_grid.SetMaxRows(r);
        m_field_grid.brelo::TSpread::SetText(1, r, name + QStringLiteral("_CONFIG"));
        m_field_grid.brelo::TSpread::SetText(2, r, QStringLiteral("String"));
        m_field_grid.SetLockRange(1, r, 2, r, true);
    }
    SetDlgItemText(IDC_NEW_NAME, QString());
    SetDlgItemText(IDC_NEW_LENGTH, QString());
    if (typeList) typeList->setCurrentIndex(-1);
    // The list is read back while the database is still open, since the column checks answer from
    // m_columns. The combos can be refreshed after closing because they need only the grid and
    // m_bindings.
    if (db.SQLite_GetFieldListInTable()) {
        db.CloseDB();
        RefreshBindingChoices();
    }
}

// Rows count from 1, row 0 being the heading. The name must match exactly, and -1 means it is not
// in the grid.
int CManageDBDlg::FindFieldRow(const QString& name) const {
    for (int r = 1; r <= m_field_grid.GetMaxRows(); ++r)
        if (m_field_grid.GetCellText(1, r) == name) return r;
    return -1;
}

// Moves the texts below up by one and then cuts the last row. Deleting row 2 of 5 copies rows 3 to
// 5 into 2 to 4 and leaves 4 rows.
void CManageDBDlg::DeleteFieldRow(int row) {
    const int rows = m_field_grid.GetMaxRows();
    for (int r = row; r < rows; ++r) {
        m_field_grid.brelo::TSpread::SetText(1, r, m_field_grid.GetCellText(1, r + 1));
        m_field_grid.brelo::TSpread::SetText(2, r, m_field_grid.GetCellText(2, r + 1));
    }
    m_field_grid.SetMaxRows(rows - 1);
    m_field_grid.SelModeSendMessage(1, 0, 0, 0);
}

// A name that is not a column counts as done and gives true. False means the column list could not
// be read back after the drop, and OnRemoveField then stops.
bool CManageDBDlg::DropColumn(const QString& name) {
    CBreloDB& db = g_BreloDB;
    if (!IsTableColumn(name)) return true;
    db.m_card_db->DropColumns(db.m_tbl_name, name);
    return db.SQLite_GetFieldListInTable() != 0;
}

void CManageDBDlg::OnRemoveField() {
    CBreloDB& db = g_BreloDB;
    // The selection is read once, by name: each removal moves the rows below it
    // (a picture also takes its settings row), so a row number read before would
    // point at another column by the time it is handled.
    QStringList names;
    for (int r = m_field_grid.GetNextSelRow(0); r != -1; r = m_field_grid.GetNextSelRow(r))
        names << m_field_grid.GetCellText(1, r);
    for (const QString& selected : names) {
        const int row = FindFieldRow(selected);
        if (row < 0) continue;  // already gone with its picture column
        const QString name = selected.left(256);
        const QString type = m_field_grid.GetCellText(2, row);
        // OnAddField closes the database after a successful addition, so it is opened again before
        // columns are dropped.
        db.OpenDB();
        bool dropped = false;
        if (type == QLatin1String("Image")) {
            // Declining skips this column only; the loop goes on with the next selected name.
            if (ShowInfoOkCancelBox(LookupMsgText("M0037")) != brelo::IDOK) continue;
            if (!DropColumn(name)) return;
            DeleteFieldRow(row);
            dropped = true;
            // The settings row is looked up only now, because deleting the picture's row may have
            // moved it up.
            const int config = FindFieldRow(name + QStringLiteral("_CONFIG"));
            if (config > 0) {
                if (!DropColumn(name + QStringLiteral("_CONFIG"))) return;
                DeleteFieldRow(config);
            }
        } else if (name == QLatin1String("PRTMARK") || name == QLatin1String("PRTINFO") || name == QLatin1String("INDEX_")) {
            ErrorBox("M0039");
            return;
        } else if (type == QLatin1String("String") || type.isEmpty()) {
            if (ShowInfoOkCancelBox(LookupMsgText("M0037")) != brelo::IDOK) continue;
            if (!DropColumn(name)) return;
            DeleteFieldRow(row);
            dropped = true;
        }
        if (dropped) {
            if (!db.SQLite_GetFieldListInTable()) return;
            // Must follow DeleteFieldRow, or the combos would still offer the dropped column.
            RefreshBindingChoices();
        }
    }
}

// Works in two passes. The first checks each chosen column or provides one for a field without a
// choice; the second takes the column kinds from the reread list. Then the name lists are rebuilt
// and saved. Returns 0 when a kind does not match or the list cannot be read, and 1 otherwise.
int CManageDBDlg::ApplyBindings() {
    CBreloDB& db = g_BreloDB;
    db.OpenDB();
    const int rows = std::min(m_binding_grid.GetMaxRows(), std::min(db.m_binding_len, kMaxDesignFields));
    for (int i = 1; i <= rows; ++i) {
        BindingEntry& b = db.m_bindings[static_cast<size_t>(i - 1)];
        const QString d = m_binding_grid.GetCellText(1, i);
        const QString c = m_binding_grid.GetCellText(2, i);
        if (!c.isEmpty()) {
            // A field may be bound only to a column of its own kind, so a text field (10) pointed
            // at a picture column (11) ends here. The save below is not reached and OnConnect
            // leaves the dialog open.
            if (GetColumnTypeCode(c) != b.kind) {
                ErrorBox("M0038");
                return 0;
            }
            b.column_name = c;
            continue;
        }
        // Creates a column named after the design field, with the same column types as OnAddField
        // uses. A kind other than 10 or 11 adds nothing.
        auto add = [&] {
            if (b.kind == 10) {
                db.m_card_db->AddColumn(db.m_tbl_name, d, QStringLiteral("TEXT"));
            } else if (b.kind == 11) {
                db.m_card_db->AddColumn(db.m_tbl_name, d, QStringLiteral("BLOB"));
                db.m_card_db->AddColumn(db.m_tbl_name, d + QStringLiteral("_CONFIG"), QStringLiteral("TEXT"));
            }
        };
        // With no column chosen, the field uses one of its own name. A missing column is added,
        // one of the same kind is reused and shown in the grid, and one of another kind is dropped
        // with its contents and added anew.
        if (!IsTableColumn(d)) {
            add();
        } else if (GetColumnTypeCode(d) == b.kind) {
            m_binding_grid.SetCol(2), m_binding_grid.SetRow(i);
            m_binding_grid.SetText(d);
        } else {
            db.m_card_db->DropColumns(db.m_tbl_name, d);
            if (!db.SQLite_GetFieldListInTable()) return 0;
            add();
        }
        b.column_name = d;
        b.column_kind = b.kind;
        b.grid_flag = 0;
        b.col_width = 0;
        b.value = QString();
    }
    // The column list as it stands after the additions.
    db.SQLite_GetFieldListInTable();
    for (int i = 1; i <= rows; ++i) {
        BindingEntry& b = db.m_bindings[static_cast<size_t>(i - 1)];
        const QString c = m_binding_grid.GetCellText(2, i);
        // Fields left without a choice already got their name and kind in the first pass.
        if (c.isEmpty()) continue;
        b.column_name = c;
        b.column_kind = GetColumnTypeCode(c);
    }
    // The two lists run in parallel: the nth name in one belongs to the nth in the other. Fields
    // Name and Photo bound to FullName and Picture give "Name|Photo" and "FullName|Picture".
    QStringList cbd, tbl;
    for (int i = 0; i < db.m_binding_len && i < kMaxDesignFields; ++i) {
        cbd << db.m_bindings[static_cast<size_t>(i)].field_name.str();
        tbl << db.m_bindings[static_cast<size_t>(i)].column_name.str();
    }
    db.m_cbd_fields = cbd.join(u'|');
    db.m_tbl_fields = tbl.join(u'|');
    db.SaveCBPOrTell();
    db.ResetRecordView();
    db.CloseDB();
    return 1;
}

// EndDialog does not leave this method, so the reload below still runs. ApplyBindings has closed
// the database, which is why it is opened again before the records are fetched.
void CManageDBDlg::OnConnect() {
    if (!ApplyBindings()) return;
    EndDialog(brelo::IDOK);
    CBreloDB& db = g_BreloDB;
    db.OpenDB();
    if (db.SQLite_GetFieldListInTable()) {
        db.VerifyFieldInfo();
        // The table name is part of the SQL text and must be quoted, since SQLite can bind values
        // but not identifiers. The bound 0 selects the records whose INDEX_ is not negative.
        db.SQLite_GetRecordSet(
            SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ >= ?").arg(QuoteIdent(db.m_tbl_name)), {std::int64_t{0}}));
    }
}

// Also reached through OnCancel. It closes the database but takes back no column added or removed
// before; choices made in the binding grid are dropped, as only ApplyBindings reads them.
void CManageDBDlg::OnCloseButton() {
    g_BreloDB.CloseDB();
    EndDialog(brelo::IDCANCEL);
}

// The notification code is ignored, so any notification from one of these four ids runs its
// handler.
bool CManageDBDlg::OnCommand(int id, int code) {
    (void)code;
    switch (id) {
    case IDC_ADD_FIELD: OnAddField(); return true;
    case IDC_REMOVE_FIELD: OnRemoveField(); return true;
    case IDC_CONNECT: OnConnect(); return true;
    case IDC_CLOSE: OnCloseButton(); return true;
    default: return false;
    }
}

void RunManageDB() {
    CManageDBDlg dlg;
    dlg.DoModal();
}
