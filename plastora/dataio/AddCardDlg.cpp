// The "Add Card" dialog: the grid of a new card holder's fields matched to
// the card table's columns, pictures from file, camera or capture plug-in,
// the add of one record, of a sequence-driven batch or of one printed at
// once, and the Excel add from the project's binding of workbook cells.
#include "dataio/AddCardDlg.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "database/CBreloDB.h"
#include "dataviews/DialogSupport.h"
#include "dataviews/RecordDialogGrid.h"
#include "dataviews/RecordPictures.h"
#include "dataviews/ViewHooks.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

namespace {

using brelo::Ctl;

// Marks the locked rows below the fields, which show columns that the user does not fill in.
constexpr brelo::COLORREF kSystemRowColor = brelo::RGB(255, 214, 211);

// A doubled ampersand in a caption shows as one; a single one would mark a shortcut letter.
brelo::DialogTemplate AddTemplate() {
    brelo::DialogTemplate t;
    t.id = CAddCardDlg::IDD;
    t.caption = u"Add Card";
    t.cx = 372;
    t.cy = 236;
    t.controls = {
        {Ctl::Custom, CAddCardDlg::IDC_GRID, u"", 7, 7, 262, 222},
        {Ctl::CheckBox, CAddCardDlg::IDC_DB_FIELDS, u"CBD / DB Fields", 276, 7, 90, 10},
        {Ctl::Button, CAddCardDlg::IDC_CAPTURE, u"Capture", 276, 24, 90, 16},
        {Ctl::Button, CAddCardDlg::IDC_CAPTURE_PLUGIN, u"Capture Plugin Sample", 276, 43, 90, 16},
        {Ctl::Button, CAddCardDlg::IDC_EXCEL_ADD, u"Excel Add", 276, 62, 90, 16},
        {Ctl::Button, CAddCardDlg::IDC_CLEAR, u"Clear", 276, 81, 90, 16},
        {Ctl::Button, CAddCardDlg::IDC_BATCH_ADD, u"Batch Add", 276, 137, 90, 16},
        {Ctl::Button, CAddCardDlg::IDC_ADD_PRINT, u"Add && Print", 276, 156, 90, 16},
        {Ctl::Button, CAddCardDlg::IDC_ADD_CONTINUE, u"Add && Continue", 276, 175, 90, 16},
        {Ctl::Button, CAddCardDlg::IDC_ADD_CLOSE, u"Add && Close", 276, 194, 90, 16},
        {Ctl::Button, CAddCardDlg::IDC_CLOSE, u"Close", 276, 213, 90, 16},
    };
    return t;
}

// Other kinds give an empty text. The add, print and batch code compares row types with these same
// words, so a change here has to be made there too.
QString TypeText(int kind) {
    switch (kind) {
    case 10: return QStringLiteral("String");
    case 11: return QStringLiteral("Image");
    case 12: return QStringLiteral("LString");
    default: return {};
    }
}

int ColumnCount() { return g_BreloDB.ColumnCount(); }
// The stored length drives loops over a fixed array, so it is clamped to the array's limits before
// use.
int BindingCount() { return std::clamp(g_BreloDB.m_binding_len, 0, kMaxDesignFields); }
// Returns a reference into g_BreloDB, so an assignment changes the shared entry. The index is not
// checked: a -1 from FindColumn or ColumnOfRow has to be caught before the call, and the same
// holds for Binding.
TableColumnEntry& Column(int i) { return g_BreloDB.m_columns[static_cast<size_t>(i)]; }
BindingEntry& Binding(int i) { return g_BreloDB.m_bindings[static_cast<size_t>(i)]; }

// The card-table column of that name: an exact match first, else one that
// differs only in case.
int FindColumn(const QString& name) {
    // Without this, an unbound field with an empty name could match a column without a name.
    if (name.isEmpty()) return -1;
    // The exact pass has to finish first: with columns NAME and name, a search for "name" must get
    // the second one, not the first that matches without case.
    for (int i = 0; i < ColumnCount(); ++i)
        if (QString(Column(i).name) == name) return i;
    for (int i = 0; i < ColumnCount(); ++i)
        if (QString(Column(i).name).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

// Number of values in a run, both ends included: 1 to 10 by 2 gives 9 / 2 + 1 = 5, namely 1, 3, 5,
// 7 and 9. The difference is taken in 64 bits because it can exceed an int. A step of 0 gives 0
// instead of a division by zero, and a step that leads away from the end gives no positive count.
std::int64_t SequenceLength(int start, int end, int step) {
    if (step == 0) return 0;
    return (static_cast<std::int64_t>(end) - start) / step + 1;
}

CAddCardDlg::CAddCardDlg(const DbViewHooks& hooks, QWidget* parent) : Dialog(AddTemplate(), parent), hooks_(hooks) {}

bool CAddCardDlg::OnInitDialog() {
    m_grid.setObjectName(QStringLiteral("addCardGrid"));
    m_grid.Attach(*this, IDC_GRID);
    PlainButtons(*this);
    auto* keys = new KeyHook(widget(), [this](QKeyEvent* k) { return HandleKey(k); });
    widget()->installEventFilter(keys);
    // The child widgets are listed once, so this has to come after the grid is attached. With the
    // filter on each of them, Escape and the grid keys work wherever the focus is.
    for (QWidget* w : widget()->findChildren<QWidget*>()) w->installEventFilter(keys);
    // The column values are shared with the rest of the program. Anything left from another record
    // would count as input in CollectTextValues and end up in the new one.
    for (auto& c : g_BreloDB.m_columns) c.value = QString();
    BuildFieldGrid();
    // Capture needs a picture row as its target, so the buttons stay off until one is active.
    EnableCapture(false);
    const QString plugin = hooks_.capture_plugin ? hooks_.capture_plugin() : g_BreloDB.m_capture_plugin.str();
    // Without a chosen plug-in the button keeps its own caption.
    if (!plugin.isEmpty()) SetDlgItemText(IDC_CAPTURE_PLUGIN, plugin);
    // If nothing is added, RunAddCard selects the row that was current before.
    m_nLastRow = g_BreloDB.m_cur_row;
    return true;
}

void CAddCardDlg::EnableCapture(bool enable) {
    EnableDlgItem(IDC_CAPTURE, enable);
    EnableDlgItem(IDC_CAPTURE_PLUGIN, enable);
}

// Lays out the grid anew: first the rows to fill in, from the table's columns or the design's
// fields as the check box says, then the locked system rows. The other methods find a row's column
// by its name, never by its position.
void CAddCardDlg::BuildFieldGrid() {
    m_grid.SetSelectMode(false);
    // A little wider than the names need, so the button captions fit.
    recordgrid::SetColumns(m_grid, {18, 8, 26, 5});
    struct Row {
        QString name;
        int kind;
    };
    std::vector<Row> rows;
    if (m_bDBFields) {
        for (int i = 0; i < ColumnCount(); ++i) {
            const QString name = Column(i).name;
            if (name == QLatin1String("INDEX") || recordgrid::IsFixedName(name)) continue;
            rows.push_back({name, Column(i).type});
        }
    } else {
        for (int b = 0; b < BindingCount(); ++b) rows.push_back({Binding(b).field_name.str(), Binding(b).kind});
    }
    int r = 1;
    for (const Row& f : rows) {
        // The grid works on a current cell: SetText, SetLock and the cell types apply to the last
        // SetRow and SetCol, so the order of these calls matters.
        m_grid.SetRow(r);
        m_grid.SetCol(1), m_grid.SetText(f.name), m_grid.SetLock(true);
        m_grid.SetCol(2), m_grid.SetText(TypeText(f.kind)), m_grid.SetLock(true);
        m_grid.SetCol(3);
        // Text rows get a SEQ button and picture rows a "..." button. OnGridButton tells the two
        // apart by caption alone. Other kinds get a locked cell instead of a button.
        switch (f.kind) {
        case 10:
            m_grid.SetText(QString());
            m_grid.SetCol(4), m_grid.SetTypeButton(QStringLiteral("SEQ"));
            m_grid.SetRowHeight(r, 15);
            break;
        case 11:
            m_grid.ClearPicture();
            m_grid.SetCol(4), m_grid.SetTypeButton(QStringLiteral("..."));
            m_grid.SetRowHeight(r, 50);
            break;
        default:
            m_grid.SetText(QString());
            m_grid.SetCol(4), m_grid.SetLock(true);
            break;
        }
        ++r;
    }
    // The border between the two parts. ClearValues and the click handler use it to stay out of
    // the system rows. r already stands one past the last field row.
    field_rows_ = r - 1;
    // names and types run in parallel, so each addition has to go to both lists.
    QStringList names{QStringLiteral("PRTMARK"), QStringLiteral("PRTINFO")};
    QStringList types{QStringLiteral("String"), QStringLiteral("LString")};
    // The table view looks for columns with _CONFIG in their names; the design view derives the
    // name from each picture field, so a field Photo gives Photo_CONFIG.
    if (m_bDBFields) {
        for (int i = 0; i < ColumnCount(); ++i)
            if (QString(Column(i).name).contains(QLatin1String("_CONFIG")))
                names << Column(i).name.str(), types << QStringLiteral("String");
    } else {
        for (int b = 0; b < BindingCount(); ++b)
            if (Binding(b).kind == 11) names << Binding(b).field_name.str() + QStringLiteral("_CONFIG"), types << QStringLiteral("String");
    }
    for (int i = 0; i < names.size(); ++i, ++r) {
        m_grid.SetRow(r);
        m_grid.SetCol(1), m_grid.SetText(names[i]);
        m_grid.SetCol(2), m_grid.SetText(types[i]);
        m_grid.SetCol(3), m_grid.SetText(QString());
        m_grid.SetRowHeight(r, 15);
        m_grid.SetLockRange(1, r, 4, r, true);
        m_grid.SetRowCellsColor(r, 1, 4, kSystemRowColor);
    }
    // Set last, when the count is known: the previous view may have had more rows, and those must
    // not stay behind.
    m_grid.SetMaxRows(r - 1);
    // Without card-table columns there is nothing to write or capture into.
    const bool usable = !(m_bDBFields && ColumnCount() == 0);
    for (int id : {IDC_ADD_PRINT, IDC_ADD_CONTINUE, IDC_ADD_CLOSE, IDC_CLEAR}) EnableDlgItem(id, usable);
    if (!usable) EnableCapture(false);
}

// In the table view the row carries the column's own name. In the design view it carries a field
// name, which leads through the binding to the column. The result is -1 for a row without a
// binding or whose column is not in the table.
int CAddCardDlg::ColumnOfRow(int row) const {
    const QString name = RowName(row);
    if (m_bDBFields) return FindColumn(name);
    const int b = g_BreloDB.FindBinding(name);
    return b < 0 ? -1 : FindColumn(Binding(b).column_name.str());
}

void CAddCardDlg::ClearSequences() {
    g_BreloDB.m_seq_items = {};
    g_BreloDB.m_seq_count = 0;
}

// Gathers the formulas of all rows, or none: one that ParseSEQ refuses, or one more than
// kMaxSeqItems, empties the list and stops the add. A grid without formulas succeeds with a count
// of 0.
bool CAddCardDlg::CollectSequences() {
    CBreloDB& db = g_BreloDB;
    ClearSequences();
    for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
        const QString value = m_grid.GetCellText(3, r);
        if (!value.contains(QLatin1String("=SEQ"))) continue;
        if (!db.ParseSEQ(value) || db.m_seq_count >= kMaxSeqItems) {
            ShowErrorMsgBox(LookupMsgText("M0014"));
            ClearSequences();
            return false;
        }
        // ParseSEQ leaves its result in members that the next formula overwrites, so everything is
        // copied at once. The limit was tested above, before the count is used as an index.
        SeqItem& item = db.m_seq_items[static_cast<size_t>(db.m_seq_count++)];
        item.name = RowName(r);
        item.format = db.m_seq_format;
        item.start = db.m_seq_start;
        item.end = db.m_seq_end;
        item.step = db.m_seq_step;
        item.current = db.m_seq_start;
    }
    return true;
}

// Copies the grid's texts into the columns and tells whether there is anything to save. Picture
// paths are already in their columns, put there by SetPictureValue, so a picture alone is enough
// for true.
bool CAddCardDlg::CollectTextValues() {
    bool any = false;
    for (int c = 0; c < ColumnCount(); ++c) {
        TableColumnEntry& column = Column(c);
        if (recordgrid::IsFixedName(column.name.str())) continue;
        for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
            if (ColumnOfRow(r) != c) continue;
            const QString value = m_grid.GetCellText(3, r);
            // An empty cell does not erase what the column holds; clearing is left to WriteRecord
            // and ClearValues. Texts are cut to 1023 characters.
            if (column.type == 10 && !value.isEmpty()) column.value = value.left(1023);
        }
        if (!column.value.IsEmpty()) any = true;
    }
    return any;
}

// Saves one record from the grid. The texts are fetched again here, empty ones included, so an
// emptied cell overwrites an older value.
bool CAddCardDlg::WriteRecord() {
    CBreloDB& db = g_BreloDB;
    for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
        const int c = ColumnOfRow(r);
        // A picture cell has no text to read; its path is in the column already and would be lost
        // if it were overwritten here.
        if (c < 0 || Column(c).type == 11) continue;
        Column(c).value = m_grid.GetCellText(3, r).left(1023);
        // Checked before anything is saved, so a wrong code stops the whole record and leaves the
        // table as it was.
        if (!db.CheckEAN13Length(c)) {
            ShowErrorMsgBox(LookupMsgText("M0014"));
            Column(c).value = QString();
            return false;
        }
    }
    // A new card holder is not printed yet, whatever an earlier run left in
    // the print-done flag: printed marks come from the print results.
    db.m_print_done = 0;
    // Remembered because the save can add a row to the main grid before it fails.
    const int rows = db.m_grid ? db.m_grid->GetMaxRows() : 0;
    const bool ok = db.SaveRecords(0) == 1;
    if (!ok && db.m_grid) db.m_grid->SetMaxRows(rows);  // no row for a record that is not there
    // Text columns are emptied after success and failure alike. The grid keeps its texts, so a
    // failed record can be corrected and sent again, and picture paths stay in place for a
    // following add.
    for (int c = 0; c < ColumnCount(); ++c)
        if (Column(c).type == 10) Column(c).value = QString();
    if (!ok) ShowErrorMsgBox(LookupMsgText("M0150"));
    return ok;
}

// Formulas are checked first, so a bad one is reported before any column is touched. False means
// that nothing was added, either with a message or because a capture is running.
bool CAddCardDlg::AddOne() {
    if (m_bBusy || !CollectSequences()) return false;
    if (!CollectTextValues()) {
        ShowErrorMsgBox(LookupMsgText("M0057"));
        return false;
    }
    CBreloDB& db = g_BreloDB;
    if (!WriteRecord()) return false;
    // The new record is the last row of the main grid. RunAddCard selects it once the dialog is
    // closed.
    m_nLastRow = db.m_grid ? db.m_grid->GetMaxRows() : 0;
    db.LoadRecordPage(m_nLastRow);
    return true;
}

void CAddCardDlg::OnBnClickedBtnAddcardAddContinue() { AddOne(); }

void CAddCardDlg::OnBnClickedBtnAddcardAddClose() {
    // After a failure the dialog stays open with its values.
    if (AddOne()) EndDialog(brelo::IDOK);
}

void CAddCardDlg::OnBnClickedBtnAddcardAddPrint() {
    if (m_bBusy || !CollectSequences()) return;
    CBreloDB& db = g_BreloDB;
    {
        // The wait cursor ends with this block, before the printer is chosen and the print run
        // starts.
        FrameWaitCursor wait;
        // There is no else: with nothing entered, control falls through to the second
        // CollectTextValues, which reports it.
        if (CollectTextValues()) {
            if (!WriteRecord()) return;
            m_nLastRow = db.m_grid ? db.m_grid->GetMaxRows() : 0;
            db.LoadRecordPage(m_nLastRow);
            if (db.m_grid) {
                db.m_grid->SelectSingleRow(m_nLastRow);
                if (auto* w = dynamic_cast<QWidget*>(db.m_grid)) w->update();
            }
            db.OnGridHeaderClick(m_nLastRow, brelo::SS_HEADER);
        }
        // Not a repeat of the first call: WriteRecord emptied the text columns, and this fills
        // them again from the grid for the print.
        if (!CollectTextValues()) {
            ShowErrorMsgBox(LookupMsgText("M0057"));
            return;
        }
        // The values go to the design's fields: a text row through its
        // design field, a picture row as the path its column holds.
        for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
            const QString name = RowName(r);
            if (recordgrid::IsFixedName(name)) continue;
            int b = -1;
            if (m_bDBFields) {
                // Several design fields can be bound to one column; the first one found takes the
                // value.
                for (int i = 0; i < BindingCount() && b < 0; ++i)
                    if (QString(Binding(i).column_name) == name) b = i;
            } else {
                b = g_BreloDB.FindBinding(name);
            }
            if (b < 0) continue;
            const QString type = RowType(r);
            if (type == QLatin1String("String") || type == QLatin1String("LString")) {
                Binding(b).value = m_grid.GetCellText(3, r).left(1023);
            } else if (type == QLatin1String("Image")) {
                const int c = ColumnOfRow(r);
                Binding(b).value = c < 0 ? QString() : Column(c).value.str();
            }
        }
        // Fields go to one library only, the one that UseCommP selects. If it is not loaded, the
        // values are not sent.
        const bool commp = db.UseCommP();
        for (int b = 0; b < BindingCount(); ++b) {
            // The strings are kept in locals because the library gets bare pointers, which have to
            // stay valid during the call.
            const std::u16string field = Binding(b).field_name.str().toStdU16String();
            const std::u16string value = Binding(b).value.str().toStdU16String();
            if (commp && db.m_commp)
                db.m_commp->SetFieldValue(field.c_str(), value.c_str());
            else if (!commp && db.m_comm2)
                db.m_comm2->SetFieldValue(field.c_str(), value.c_str());
        }
    }
    const DbViewHooks& h = hooks_;
    // Without the hooks, or when no printer is chosen, the record stays added and nothing is
    // printed.
    if (h.select_printer_for_print && h.select_printer_for_print() && h.run_print_cont) h.run_print_cont();
}

// Writes one record for each step of the longest sequence. All records are built in memory first
// and handed over in one call, and each early exit after the collection leaves the sequence list
// empty.
void CAddCardDlg::OnBnClickedBtnAddcardBatchAdd() {
    CBreloDB& db = g_BreloDB;
    FrameWaitCursor wait;
    ClearSequences();
    if (m_bBusy || !CollectSequences()) return ClearSequences();
    if (!CollectTextValues()) {
        ShowErrorMsgBox(LookupMsgText("M0057"));
        return ClearSequences();
    }
    const int count = db.m_seq_count;
    // Without a formula this is a plain add that closes the dialog.
    if (count == 0) {
        if (!WriteRecord()) return;
        m_nLastRow = db.m_grid ? db.m_grid->GetMaxRows() : 0;
        db.LoadRecordPage(m_nLastRow);
        EndDialog(brelo::IDOK);
        return;
    }
    // The longest sequence sets the number of records. With 1 to 10 beside 1 to 5 there are ten;
    // if the user agrees, the second field is empty in the last five.
    std::int64_t passes = 0;
    bool differ = false;
    for (int i = 0; i < count; ++i) {
        const SeqItem& s = db.m_seq_items[static_cast<size_t>(i)];
        const std::int64_t n = SequenceLength(s.start, s.end, s.step);
        if (i > 0 && n != passes) differ = true;
        passes = std::max(passes, n);
    }
    if (differ && ShowInfoOkCancelBox(LookupMsgText("M0057")) != brelo::IDOK) return ClearSequences();

    // Working copies in 64 bits: after its last value, current moves one step past the end, which
    // need not fit an int. The direction is fixed at the start and decides how the end is tested.
    struct Sequence {
        std::int64_t current, end, step;
        bool ascending;
        QString format;
    };
    std::vector<Sequence> seqs;
    for (int i = 0; i < count; ++i) {
        const SeqItem& s = db.m_seq_items[static_cast<size_t>(i)];
        seqs.push_back({s.start, s.end, s.step, s.start <= s.end, s.format.str()});
    }
    // The rows that take a value in every pass, and the sequence they follow.
    struct Target {
        int column;
        int sequence;
    };
    std::vector<Target> targets;
    for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
        // Only text rows with a formula change from record to record. The other columns keep what
        // CollectTextValues put there, so each record gets the same value in them.
        if (RowType(r) != QLatin1String("String")) continue;
        const int c = ColumnOfRow(r);
        if (c < 0) continue;
        int seq = -1;
        for (int i = 0; i < count && seq < 0; ++i)
            if (QString(db.m_seq_items[static_cast<size_t>(i)].name) == RowName(r)) seq = i;
        if (seq >= 0) targets.push_back({c, seq});
    }
    std::vector<std::vector<QString>> records;
    records.reserve(static_cast<size_t>(passes));
    for (std::int64_t k = 0; k < passes; ++k) {
        for (const Target& t : targets) {
            Sequence& s = seqs[static_cast<size_t>(t.sequence)];
            const bool inside = s.ascending ? s.current <= s.end : s.current >= s.end;
            if (inside) {
                // The cast loses nothing, since an inside value lies between start and end, which
                // are both ints. A run of 1 to 5 by 2 with "No. %04d" gives No. 0001, No. 0003 and
                // No. 0005.
                Column(t.column).value = FormatSeqValue(s.format, static_cast<int>(s.current), 1024);
                s.current += s.step;
            } else {
                Column(t.column).value = QString();
            }
        }
        std::vector<QString> values;
        // Takes a copy of all columns in table order, pictures included, because the next pass
        // overwrites the shared values.
        for (int c = 0; c < ColumnCount(); ++c) values.push_back(Column(c).value.str());
        records.push_back(std::move(values));
    }
    for (int c = 0; c < ColumnCount(); ++c)
        if (Column(c).type == 10) Column(c).value = QString();
    // The records hold their own copies, so the shared state can be emptied before the write, and
    // a failed write leaves no formulas behind.
    ClearSequences();
    if (!WriteCardRecords(records)) {
        ShowErrorMsgBox(LookupMsgText("M0150"));
        return;
    }
    db.LoadRecordPage(0);
    EndDialog(brelo::IDOK);
}

// Both the grid and the columns have to be cleared: CollectTextValues skips empty cells, so an old
// column value would otherwise count as input. The system rows are left alone.
void CAddCardDlg::ClearValues() {
    for (int r = 1; r <= field_rows_; ++r) {
        m_grid.SetCol(3), m_grid.SetRow(r);
        if (IsImageRow(r))
            m_grid.ClearPicture();
        else
            m_grid.SetText(QString());
    }
    for (auto& c : g_BreloDB.m_columns) c.value = QString();
}

// The path goes straight to the column, from where the save and the print take it. A row without a
// column is passed over.
void CAddCardDlg::SetPictureValue(int row, const QString& path) {
    const int c = ColumnOfRow(row);
    if (c >= 0) Column(c).value = path;
}

void CAddCardDlg::ShowRowPicture(int row, const QString& path) {
    m_grid.SetCol(3), m_grid.SetRow(row);
    // An empty path takes the picture away, from the cell and from the column.
    if (path.isEmpty())
        m_grid.ClearPicture();
    else
        m_grid.SetTypePictPicture(path);
    SetPictureValue(row, path);
}

void CAddCardDlg::ChoosePicture(int row) {
    if (IsImageRow(row)) {
        EnableCapture(true);
        const QString resized = ChooseRowPicture(m_grid, row);
        // An empty result leaves the previous picture and its path in place.
        if (!resized.isEmpty()) {
            m_strPicturePath = resized;
            SetPictureValue(row, resized);
        }
    }
    m_grid.SelectSingleRow(row);
}

void CAddCardDlg::OnBnClickedBtnAddcardCapture() {
    // While this is set, adding, clearing, switching the view and closing do nothing. Every way
    // out has to reset it, or the dialog could no longer be closed by Escape or its button.
    m_bBusy = 1;
    int col = 0, row = 0;
    m_grid.GetActiveCell(&col, &row);
    if (!IsImageRow(row)) {
        EnableCapture(false);
        m_bBusy = 0;
        return;
    }
    {
        FrameWaitCursor wait;
        QString path;
        // -1 is reported as an error, 0 leaves the row as it is, and any other result brings a
        // picture path.
        const int r = CaptureThroughCamera(hooks_, GetSafeHwnd(), RecordCaptureFolder(), path);
        if (r == -1)
            ShowErrorMsgBox(LookupMsgText("M0088"));
        else if (r != 0)
            ShowRowPicture(row, path);
    }
    m_bBusy = 0;
}

void CAddCardDlg::OnBnClickedBtnAddcardCapturePlugin() {
    m_bBusy = 1;
    int col = 0, row = 0;
    m_grid.GetActiveCell(&col, &row);
    // Asked again at each click, so a plug-in chosen in the meantime is used.
    const QString plugin = hooks_.capture_plugin ? hooks_.capture_plugin() : g_BreloDB.m_capture_plugin.str();
    if (!IsImageRow(row)) EnableCapture(false);
    if (!IsImageRow(row) || plugin.isEmpty()) {
        m_bBusy = 0;
        return;
    }
    {
        FrameWaitCursor wait;
        QString path;
        // Only a result of 1 changes the row; other results pass without a message from here.
        if (CaptureThroughPlugin(hooks_, plugin, RecordCaptureFolder(), path) == 1) ShowRowPicture(row, path);
    }
    m_bBusy = 0;
}

void CAddCardDlg::OnBnClickedChkAddcardDbFields() {
    // A running capture writes its picture to a row number, which a new layout could give to
    // another field.
    if (m_bBusy) return;
    m_bDBFields = IsDlgButtonChecked(IDC_DB_FIELDS) == brelo::BST_CHECKED ? 1 : 0;
    BuildFieldGrid();
}

void CAddCardDlg::OnBnClickedBtnAddcardClear() {
    if (!m_bBusy) ClearValues();
}

// Escape and the Close button both end here.
void CAddCardDlg::OnCancel() {
    if (!m_bBusy) EndDialog(brelo::IDCANCEL);
}

void CAddCardDlg::OnGridButton() {
    int col = 0, row = 0;
    m_grid.GetActiveCell(&col, &row);
    // A button cell's caption is its value.
    brelo::SS_CELLTYPE type;
    static_cast<const brelo::TSpread&>(m_grid).GetCellType(col, row, &type);
    const QString caption = type.Type == brelo::SS_TYPE_BUTTON ? type.Text : m_grid.GetCellText(col, row);
    if (caption == QLatin1String("SEQ")) {
        EnableCapture(false);
        QString formula;
        // Only the formula text goes into the cell; it is taken apart when the record is added. A
        // cancelled dialog leaves the cell alone.
        if (hooks_.seq_dialog && hooks_.seq_dialog(widget(), formula)) {
            m_grid.SetCol(3), m_grid.SetRow(row), m_grid.SetText(formula);
        }
    } else if (caption == QLatin1String("...")) {
        ChoosePicture(row);
    }
}

void CAddCardDlg::OnGridClick(int col, int row) {
    if (col != 3 || row < 1 || row > m_grid.GetMaxRows()) return;
    if (IsImageRow(row)) {
        ChoosePicture(row);
        return;
    }
    m_grid.SetActiveCell(col, row);
    // The grid counts rows and columns from 1, its model from 0: row 2, column 3 is index (1, 2).
    // The test against field_rows_ keeps system rows from being edited.
    if (row <= field_rows_ && !m_grid.IsEditModeOn()) m_grid.edit(m_grid.model()->index(row - 1, col - 1));
}

// The grid tells of the click on a cell button after the button's own step:
// the "..." cell of a picture row counts as that row's picture cell, so the
// capture buttons ChoosePicture enabled stay enabled.
void CAddCardDlg::OnGridCellChange(int col, int row) {
    EnableCapture((col == 3 || col == 4) && row >= 1 && IsImageRow(row));
}

bool CAddCardDlg::HandleKey(QKeyEvent* k) {
    // Taken before the grid's own key handling, so Escape means cancel even when the focus is in
    // the grid.
    if (k->key() == Qt::Key_Escape) {
        OnCancel();
        return true;
    }
    return recordgrid::HandleKey(*this, m_grid, k, [this](int row) { EnableCapture(IsImageRow(row)); });
}

bool CAddCardDlg::OnCommand(int id, int code) {
    // Cell buttons report under the grid's id with this code; other notices from the grid fall
    // through to the switch and count as not handled.
    if (id == IDC_GRID && code == static_cast<int>(brelo::SSN_BUTTONCLICKED)) {
        OnGridButton();
        return true;
    }
    switch (id) {
    case IDC_DB_FIELDS: OnBnClickedChkAddcardDbFields(); return true;
    case IDC_CAPTURE: OnBnClickedBtnAddcardCapture(); return true;
    case IDC_CAPTURE_PLUGIN: OnBnClickedBtnAddcardCapturePlugin(); return true;
    case IDC_ADD_CONTINUE: OnBnClickedBtnAddcardAddContinue(); return true;
    case IDC_ADD_CLOSE: OnBnClickedBtnAddcardAddClose(); return true;
    case IDC_ADD_PRINT: OnBnClickedBtnAddcardAddPrint(); return true;
    case IDC_BATCH_ADD: OnBnClickedBtnAddcardBatchAdd(); return true;
    case IDC_EXCEL_ADD: OnBnClickedBtnAddcardExcelAdd(); return true;
    case IDC_CLEAR: OnBnClickedBtnAddcardClear(); return true;
    case IDC_CLOSE: OnCancel(); return true;
    default: return false;
    }
}

brelo::LRESULT CAddCardDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    const recordgrid::Clicks clicks{[this](int col, int row) { OnGridCellChange(col, row); },
                                    [this](int col, int row) { OnGridClick(col, row); }};
    // The grid's messages are offered to the shared handler first. An empty result means that the
    // message was not for it, while a result of 0 is still an answer and is returned.
    if (const auto r = recordgrid::OnMessage(m_grid, msg, lParam, m_bBusy != 0, clicks)) return *r;
    return Dialog::WindowProc(msg, wParam, lParam);
}

int RunAddCard(const DbViewHooks& hooks) {
    CBreloDB& db = g_BreloDB;
    CAddCardDlg dlg(hooks);
    const int result = dlg.DoModal();
    // The stored row can be 0, when there was no main grid, or beyond the rows now shown, so it is
    // checked before the selection.
    if (db.m_grid && dlg.m_nLastRow >= 1 && dlg.m_nLastRow <= db.m_grid->GetMaxRows())
        db.m_grid->SelectSingleRow(dlg.m_nLastRow);
    return result;
}
