// The database workspace: the data grid page of card records with its
// filter builder, which parses and writes the conditions of a filter, and
// the hooks through which the frame reaches the view.
#include "dataviews/DataView.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "core/CommandIds.h"

#include "database/CBreloDB.h"
#include "dataviews/DialogSupport.h"
#include "dataviews/ViewHooks.h"
#include "framework/DialogServices.h"
#include "framework/Keys.h"
#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

using brelo::Ctl;

// The colour OnDeleteRecords looks for in column 2 of the selected rows; one row that has it stops
// the whole delete.
constexpr brelo::COLORREF kOtherMarkColor = 0x00FF00;  // a row marked by another part of the program
// Pairs of a label and its patterns split by bars, with a double bar at the end. OnGridDblClick
// hands the text to the file dialog.
const char* const kImageFilter =
    "Image Files (*.jpg;*.jpeg;*.gif;*.bmp;*.png;)|*.jpg;*.jpeg;*.gif;*.bmp;*.png;|All Files (*.*)|*.*||";

// The places given here are only a start: LayoutPage moves the filter controls and sizes the grid
// and both edits to the page. The widths of the three lists and the size of the buttons do carry
// over, since LayoutPage reads them back from the widgets.
brelo::DialogTemplate PageTemplate() {
    brelo::DialogTemplate t;
    t.id = 2169;
    t.cx = 417;
    t.cy = 256;
    t.style = brelo::DLG_CHILD;
    t.controls = {
        {Ctl::Picture, CBreloDBMainView::IDC_FILTER_FRAME, u"", 0, 0, 417, 24, brelo::CTL_ETCHED},
        {Ctl::Static, CBreloDBMainView::IDC_FILTER_CAPTION, u"Filter", 10, 8, 26, 8},
        {Ctl::DropDownList, CBreloDBMainView::IDC_CONJUNCTION, u"", 40, 1, 34, 80},
        {Ctl::DropDownList, CBreloDBMainView::IDC_FILTER_FIELD, u"", 75, 1, 70, 120},
        {Ctl::DropDownList, CBreloDBMainView::IDC_OPERATOR, u"", 146, 1, 38, 80},
        {Ctl::Edit, CBreloDBMainView::IDC_FILTER_VALUE, u"", 185, 1, 180, 12},
        {Ctl::Edit, CBreloDBMainView::IDC_FILTER_TEXT, u"", 40, 14, 325, 12},
        {Ctl::Button, CBreloDBMainView::IDC_ADD_CONDITION, u"ADD", 370, 1, 44, 12},
        {Ctl::Button, CBreloDBMainView::IDC_APPLY_FILTER, u"Apply", 370, 14, 44, 12},
        {Ctl::Custom, CBreloDBMainView::IDC_DATA_GRID, u"Custom1", 0, 25, 417, 231},
    };
    return t;
}

struct Token {
    const char* text;
    const char* value;
};

// Returns the place of the token that stands earliest in the text, whatever its place in the list,
// and hands out its normalised value and its length. Without a match it returns -1 and leaves
// value and length untouched, so callers must test the result first.
int FindToken(const QString& text, std::initializer_list<Token> tokens, QString* value, int* length) {
    int best = -1;
    for (const Token& t : tokens) {
        const QString token = QString::fromLatin1(t.text);
        const int at = static_cast<int>(text.indexOf(token));
        // A later token replaces the best one only when it stands further left; at the same place
        // the earlier list entry stays.
        if (at < 0 || (best >= 0 && at >= best)) continue;
        best = at;
        if (value) *value = QString::fromLatin1(t.value);
        if (length) *length = static_cast<int>(token.size());
    }
    return best;
}

// The value of a condition without the single quotes around it.
QString Unquoted(QString value) {
    value = value.trimmed();
    // One pair of quotes is taken off, so 'Ann' gives Ann. The length test keeps a lone quote from
    // counting as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\'')) value = value.mid(1, value.size() - 2);
    return value;
}

void ErrorBox(const char* id) { ShowErrorMsgBox(LookupMsgText(id)); }

}  // namespace

// The brackets are part of each token, so "[<]" cannot match inside "[<>]". The search is
// case-sensitive: [LIKE] and [like] both give LIKE, while [Like] is not found.
int FindOperatorToken(const QString& text, QString* op, int* length) {
    return FindToken(text,
                     {{"[<>]", "<>"}, {"[=]", "="}, {"[LIKE]", "LIKE"}, {"[like]", "LIKE"}, {"[>]", ">"}, {"[<]", "<"}},
                     op, length);
}

int FindConjunctionToken(const QString& text, QString* conj, int* length) {
    return FindToken(text, {{"[AND]", "AND"}, {"[and]", "AND"}, {"[OR]", "OR"}, {"[or]", "OR"}}, conj, length);
}

// Turns the filter text into a query with one bound value per condition. With the fields Name and
// City, "Name [=] 'Ann' [AND] City [LIKE] 'B%'" becomes Name = ? AND City LIKE ?, holding Ann and
// B%. Blank text selects every record with INDEX_ >= 0. On failure it returns 0, sets a message id
// in error and leaves query as it was.
int ParseFilterText(const QString& text, const QStringList& fields, const QString& table, SqlQuery& query,
                    const char** error) {
    if (error) *error = nullptr;
    const QString all = QStringLiteral("SELECT * FROM %1 WHERE INDEX_ >= 0").arg(QuoteIdent(table));
    QString f = text;
    if (f.trimmed().isEmpty()) {
        query = SqlQuery(all);
        return 1;
    }
    QString where;
    std::vector<SqlParam> values;
    QString joiner;
    while (!f.isEmpty()) {
        QString op;
        int len = 0;
        const int at = FindOperatorToken(f, &op, &len);
        // Below 1 covers two cases: no operator at all (-1), and an operator at the very start
        // (0), which leaves no room for a field name.
        if (at < 1) {
            if (error) *error = "M0012";
            return 0;
        }
        const QString field = f.left(at).trimmed();
        // The field name goes into the SQL text itself and cannot be bound like a value, so only
        // names from the given list pass. The comparison is case-sensitive.
        if (!fields.contains(field)) {
            if (error) *error = "M0011";
            return 0;
        }
        // The extra 1 steps over the blank that OnAddCondition writes after the bracket. In "Name
        // [=] 'Ann'" the token is at 5 with length 3, so the value is read from position 9.
        f = f.mid(at + len + 1).trimmed();
        QString conj;
        int clen = 0;
        const int cat = FindConjunctionToken(f, &conj, &clen);
        QString value;
        // With no conjunction left, the rest of the text is the last value, and clearing f ends
        // the loop.
        if (cat < 1) {
            value = f;
            f.clear();
        } else {
            value = f.left(cat);
            f = f.mid(cat + clen + 1).trimmed();
        }
        where += joiner + QStringLiteral("%1 %2 ?").arg(QuoteIdent(field), op);
        // The value travels as a parameter, so quotes or SQL words inside it stay plain data.
        // Values must be added in the order of the question marks in where.
        values.emplace_back(Unquoted(value));
        // The joiner is kept until another condition follows, so a conjunction at the end of the
        // text adds nothing to the query.
        joiner = cat < 1 ? QString() : QStringLiteral(" %1 ").arg(conj);
    }
    // The parentheses keep an OR between conditions from getting round INDEX_ >= 0, because AND
    // binds tighter than OR in SQL.
    query = SqlQuery(all + QStringLiteral(" AND (") + where + u')', std::move(values));
    return 1;
}

// The timer is single-shot and OnTopRowChanged restarts it, so a run of scroll steps ends in one
// LoadScrollWindow after a pause of kScrollDelayMs.
CBreloDBMainView::CBreloDBMainView(const DbViewHooks& hooks, QWidget* parent)
    : Dialog(PageTemplate(), parent), hooks_(hooks) {
    g_BreloDB.m_fill_down = 1;
    scroll_timer_.setSingleShot(true);
    scroll_timer_.setInterval(kScrollDelayMs);
    QObject::connect(&scroll_timer_, &QTimer::timeout, [this] { LoadScrollWindow(); });
    Create();
}

CBreloDBMainView::~CBreloDBMainView() {
    // g_BreloDB outlives this page and keeps a pointer to its grid. It is cleared only if it still
    // points here, so a grid attached since by another page is left alone.
    if (g_BreloDB.m_grid == grid_) g_BreloDB.AttachGrid(nullptr);
}

QComboBox* CBreloDBMainView::ConjunctionList() const { return Item<QComboBox>(IDC_CONJUNCTION); }
QComboBox* CBreloDBMainView::FieldList() const { return Item<QComboBox>(IDC_FILTER_FIELD); }
QComboBox* CBreloDBMainView::OperatorList() const { return Item<QComboBox>(IDC_OPERATOR); }
QLineEdit* CBreloDBMainView::ValueEdit() const { return Item<QLineEdit>(IDC_FILTER_VALUE); }
QLineEdit* CBreloDBMainView::FilterEdit() const { return Item<QLineEdit>(IDC_FILTER_TEXT); }

namespace {

// Ctrl+A in the record grid selects every record row; the frame's Select
// All (of the design) does not take the key while the grid has the focus.
class SelectAllRows : public QObject {
public:
    SelectAllRows(SpreadList* grid, QObject* parent) : QObject(parent), grid_(grid) {}

protected:
    // Qt asks with ShortcutOverride before it fires a shortcut. Accepting that makes the key
    // arrive as an ordinary KeyPress, which is then handled here and swallowed by returning true.
    // An empty grid swallows the key too, but selects nothing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != grid_ || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::SelectAll)) return false;
        key->accept();
        if (event->type() == QEvent::KeyPress && grid_->GetMaxRows() > 0) {
            grid_->SelModeSendMessage(1, 0, 0, 0);
            grid_->SelModeSendMessage(6, 1, 1, grid_->GetMaxRows());
        }
        return event->type() == QEvent::KeyPress;
    }

private:
    SpreadList* grid_;
};

}  // namespace

bool CBreloDBMainView::OnInitDialog() {
    QDialog* page = widget();
    // The page follows the view's size.
    page->setMinimumSize(0, 0);
    page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    PlainButtons(*this);
    grid_ = new SpreadList(page);
    grid_->setObjectName(QStringLiteral("dataGrid"));
    grid_->Attach(*this, IDC_DATA_GRID);
    grid_->installEventFilter(new SelectAllRows(grid_, page));
    // The grid reports a moved top row and a header click here.
    QObject::connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, page, [this] {
        // rowAt counts from 0 and gives -1 when no row is there, so top becomes 0 and is ignored.
        // Scrolling that leaves the same row on top is ignored too.
        const int top = grid_->rowAt(0) + 1;
        if (top >= 1 && top != m_top_row) OnTopRowChanged(top);
    });
    // Qt numbers header sections from 0 and the grid its columns from 1, so section 0 is reported
    // as column 1, on the second of the two header rows.
    QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, page,
                     [this](int section) { OnGridClick(section + 1, brelo::SS_HEADER + 1); });
    g_BreloDB.AttachGrid(grid_);
    WriteTraceLog(u"CBreloDBMainView::OnInitDialog", u"START");
    InitGrid();
    SetCaptions();
    return false;
}

// Brings the page back to its empty state: one column, no records, two header rows, empty filter
// controls and no current cell. Since the field list is emptied as well, FillFilterCombos has to
// run before conditions can be built again.
int CBreloDBMainView::InitGrid() {
    ++inits_;
    if (grid_) {
        grid_->SetMaxCols(1);
        grid_->SetMaxRows(0);
        grid_->SetColWidth(0, 5);
        grid_->SetColHeaderRows(2);
        grid_->SetRangeFont(QStringLiteral("Arial"), 15, 2);
        grid_->brelo::TSpread::SetText(0, brelo::SS_HEADER, QStringLiteral("CBD"));
        grid_->brelo::TSpread::SetText(0, brelo::SS_HEADER + 1, QStringLiteral("DB"));
        grid_->SetRowHeight(brelo::SS_HEADER, 12);
        grid_->SetRowHeight(brelo::SS_HEADER + 1, 12);
        grid_->SetColFlag(1, true);
        grid_->SetSelBackColor(0xFFECDE);
    }
    for (QComboBox* c : {ConjunctionList(), FieldList(), OperatorList()})
        if (c) c->clear();
    if (ValueEdit()) ValueEdit()->clear();
    if (FilterEdit()) FilterEdit()->clear();
    g_BreloDB.User().InitFieldGrid();
    // A current cell of -1 makes OnGridEditEnd return before it writes anything.
    g_BreloDB.m_cur_row = -1;
    g_BreloDB.m_cur_col = -1;
    return 1;
}

void CBreloDBMainView::SetCaptions() {
    SetDlgItemText(IDC_FILTER_CAPTION, LookupMsgText("W0009"));
    SetDlgItemText(IDC_ADD_CONDITION, LookupMsgText("W0007"));
    SetDlgItemText(IDC_APPLY_FILTER, LookupMsgText("W0008"));
}

// Offers the fields whose binding has kind 10. Kind 11, for which OnGridDblClick opens the picture
// dialog, is left out. BuildFilterQuery reads this same list, so a field missing here is also
// refused when typed by hand.
void CBreloDBMainView::FillFilterCombos() {
    QComboBox* fields = FieldList();
    QComboBox* ops = OperatorList();
    QComboBox* conj = ConjunctionList();
    if (!fields || !ops || !conj) return;
    fields->clear();
    for (int i = 0; i < g_BreloDB.m_binding_len && i < kMaxDesignFields; ++i) {
        const BindingEntry& b = g_BreloDB.m_bindings[static_cast<size_t>(i)];
        if (b.kind == 10) fields->addItem(b.field_name.str());
    }
    ops->clear();
    // OnAddCondition puts these texts in brackets, and FindOperatorToken must know the result. A
    // new operator has to be added in both places; the conjunctions below depend on
    // FindConjunctionToken in the same way.
    ops->addItems({QStringLiteral("="), QStringLiteral("LIKE"), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")});
    conj->clear();
    conj->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
    // Qt selects the first entry when an empty list is filled. Index -1 undoes that, and
    // OnAddCondition reads it as nothing chosen.
    for (QComboBox* c : {fields, ops, conj}) c->setCurrentIndex(-1);
    ValueEdit()->clear();
    ValueEdit()->setEnabled(true);
}

// Places the controls from the page size, with the buttons at the right edge and the edits filling
// what is left. For width 600 and buttons 60 wide, bx is 534. Lists of 50, 100 and 60 then put the
// value edit at x 285 with width 245.
void CBreloDBMainView::LayoutPage(int width, int height) {
    QDialog* page = widget();
    if (!page) return;
    // The direction affects the contents of the widgets; the coordinates set below are not
    // mirrored by it.
    page->setLayoutDirection(g_BreloDB.m_language == 6 ? Qt::RightToLeft : Qt::LeftToRight);
    if (grid_) grid_->setGeometry(2, 50, std::max(0, width - 12), std::max(0, height - 48));
    auto* add = GetDlgItem(IDC_ADD_CONDITION);
    auto* apply = GetDlgItem(IDC_APPLY_FILTER);
    if (!add || !apply) return;
    const QSize b = add->size();
    const int bx = width - b.width() - 6;
    add->move(bx, 1);
    apply->move(bx, 1 + b.height() + 1);
    int x = 72;
    for (int id : {IDC_CONJUNCTION, IDC_FILTER_FIELD, IDC_OPERATOR}) {
        QWidget* w = GetDlgItem(id);
        w->setGeometry(x, 1, w->width(), 20);
        x += w->width() + 1;
    }
    // The lower limit of 10 keeps the edit from getting a negative width when the page is narrower
    // than the lists and buttons need.
    GetDlgItem(IDC_FILTER_VALUE)->setGeometry(x, 1, std::max(10, bx - 4 - x), 22);
    GetDlgItem(IDC_FILTER_TEXT)->setGeometry(72, 24, std::max(10, bx - 4 - 72), 22);
    GetDlgItem(IDC_FILTER_CAPTION)->move(19, 15);
    GetDlgItem(IDC_FILTER_FRAME)->setGeometry(-1, -2, width, 2 * b.height() + 9);
}

// Returns true for each id it knows, even when the hook is not set or the user cancels, and false
// for others, so that OnCommand can go on to the page's own buttons.
bool CBreloDBMainView::RunCommand(int id) {
    const DbViewHooks& hooks = hooks_;
    switch (id) {
    case ID_GRID_ADD_RECORD: {
        FrameWaitCursor wait;
        if (hooks.frame_command) hooks.frame_command(ID_ADD_RECORD);
        return true;
    }
    case ID_GRID_DELETE_RECORDS: OnDeleteRecords(); return true;
    case ID_GRID_EDIT_RECORD:
        if (hooks.frame_command) hooks.frame_command(ID_EDIT_RECORD);
        return true;
    case ID_GRID_MARK_PRINTED:
        if (ShowInfoOkCancelBox(LookupMsgText("M0049")) == brelo::IDOK) g_BreloDB.MarkSelectedRecords(1);
        return true;
    case ID_GRID_MARK_NOT_PRINTED:
        if (ShowInfoOkCancelBox(LookupMsgText("M0048")) == brelo::IDOK) g_BreloDB.MarkSelectedRecords(0);
        return true;
    case ID_GRID_SAVE_PREVIEWS: {
        // With no rows in the grid, a failed save stays silent, as there was no picture to write.
        FrameWaitCursor wait;
        // A picture that was not written is told, not passed over.
        if (!g_BreloDB.SaveSelectedPreviews(1) && grid_ && grid_->GetMaxRows() >= 1)
            ShowErrorMsgBox(LookupMsgText("D0478"));
        return true;
    }
    default: return false;
    }
}

void CBreloDBMainView::OnDeleteRecords() {
    FrameWaitCursor wait;
    // The rows the delete would take, not the cell last touched.
    if (grid_ && grid_->AnyRowHasBackColor(g_BreloDB.SelectedRecordRows(), 2, kOtherMarkColor)) {
        ErrorBox("M0046");
        return;
    }
    g_BreloDB.VerifyFieldInfo();
    g_BreloDB.DeleteRecords();
    g_BreloDB.SQLite_ViewRecordSet(0);
    // The row count is meaningful only after SQLite_ViewRecordSet has refilled the grid. When no
    // record is left, the preview and the field grid must not go on showing a deleted one.
    if (grid_ && grid_->GetMaxRows() == 0) {
        if (hooks_.update_preview_page) hooks_.update_preview_page();
        g_BreloDB.ResetFieldGrid();
    }
}

// Appends one condition in the form ParseFilterText reads. City [=] 'Rome' with AND, Name, = and
// Ann becomes City [=] 'Rome' [AND] Name [=] 'Ann'. The filter is not run until it is applied.
void CBreloDBMainView::OnAddCondition() {
    const QString f = FilterEdit()->text();
    const QString v = ValueEdit()->text();
    const QString j = ConjunctionList()->currentIndex() >= 0 ? ConjunctionList()->currentText() : QString();
    const QString n = FieldList()->currentIndex() >= 0 ? FieldList()->currentText() : QString();
    const QString o = OperatorList()->currentIndex() >= 0 ? OperatorList()->currentText() : QString();
    // A second condition needs a conjunction; without one the click does nothing and shows no
    // message. The first condition needs none, and a chosen one is not used.
    if (!f.isEmpty() && j.isEmpty()) return;
    if (n.isEmpty()) return ErrorBox("M0017");
    if (o.isEmpty()) return ErrorBox("M0016");
    if (v.isEmpty()) return ErrorBox("M0015");
    if (!CBreloDB::IsReservedFieldName(v)) return ErrorBox("M0014");
    const QString condition = n + QStringLiteral(" [") + o + QStringLiteral("] '") + v + u'\'';
    if (f.contains(condition)) return ErrorBox("M0013");
    QString text = f;
    if (!text.isEmpty()) text += QStringLiteral(" [") + j + QStringLiteral("] ");
    text += condition;
    FilterEdit()->setText(text);
}

// On a table without records the filter text is not even parsed, so no message about it appears.
void CBreloDBMainView::OnApplyFilter() {
    if (!g_BreloDB.OpenDB()) return;
    if (g_BreloDB.m_card_db->GetRecordCount(g_BreloDB.m_tbl_name) >= 1) BuildFilterQuery();
    g_BreloDB.CloseDB();
}

// Parses the text as it stands in the edit, including what was typed by hand. On an error the
// message is shown and no query is run, so the grid keeps its records.
int CBreloDBMainView::BuildFilterQuery() {
    m_filter_text = FilterEdit()->text();
    QStringList fields;
    for (int i = 0; i < FieldList()->count(); ++i) fields << FieldList()->itemText(i);
    SqlQuery query;
    const char* error = nullptr;
    if (!ParseFilterText(m_filter_text, fields, g_BreloDB.m_tbl_name, query, &error)) {
        if (error) ErrorBox(error);
        return 0;
    }
    g_BreloDB.VerifyAndQuery(query);
    return 1;
}

int CBreloDBMainView::OnGridClick(int col, int row) {
    // While rows are being loaded or filled, clicks are dropped so that they do not act on a grid
    // that is half written.
    if (m_loading || g_BreloDB.m_filling) return 0;
    if (grid_) {
        grid_->SetCol(col);
        grid_->SetRow(row);
    }
    g_BreloDB.OnGridHeaderClick(row, col);
    return 0;
}

// Makes the cell current, then opens the file dialog for a picture field or the cell editor for
// others. Header rows and column 0 become current too, but return -1 without opening anything.
int CBreloDBMainView::OnGridDblClick(int col, int row) {
    if (m_loading || g_BreloDB.m_filling) return 0;
    g_BreloDB.m_cur_col = col;
    g_BreloDB.m_cur_row = row;
    if (row < 1 || col == 0) return -1;
    // Bindings start at column 2: column 2 is binding 0, and column 1 gives -1 and so has no
    // binding.
    const int b = col - 2;
    if (b >= 0 && b < g_BreloDB.m_binding_len && g_BreloDB.m_bindings[static_cast<size_t>(b)].kind == 11) {
        if (grid_ && grid_->IsEditModeOn()) grid_->DropCellAction();
        brelo::FileDialogRequest req;
        req.kind = brelo::FileDialogKind::Open;
        req.filter = QString::fromLatin1(kImageFilter);
        req.flags = 0x201800;
        const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
        if (r.ok && !r.path().isEmpty()) {
            g_BreloDB.UpdateGridCell(row, col, r.path());
            g_BreloDB.ShowRecord(row);
        }
        return 0;
    }
    if (!grid_) return 0;
    // Must be read before the editor opens, because OnGridEditEnd compares with it to detect a
    // change and puts it back when the new text is refused.
    m_old_text = grid_->GetCellText(col, row);
    if (!grid_->IsEditModeOn()) {
        grid_->SetActiveCell(col, row);
        // The model counts rows and columns from 0, the grid from 1.
        grid_->edit(grid_->model()->index(row - 1, col - 1));
    }
    return 0;
}

// Works on the current cell held in g_BreloDB, not on the cell reported. Unchanged text is not
// written to the database; changed text is stored and the record shown again only after
// CheckSeqValue accepts it.
int CBreloDBMainView::OnGridEditEnd(int col, int row) {
    (void)col;
    (void)row;
    if (!grid_) return 0;
    const int r = g_BreloDB.m_cur_row, c = g_BreloDB.m_cur_col;
    if (r < 1 || c < 1) return 0;
    const QString text = grid_->GetCellText(c, r);
    if (text != m_old_text) {
        if (CheckSeqValue(r, c, text)) {
            g_BreloDB.UpdateGridCell(r, c, text);
            g_BreloDB.ShowRecord(r);
        } else {
            grid_->brelo::TSpread::SetText(c, r, m_old_text);
        }
    }
    m_old_text.clear();
    return 0;
}

// Text without =SEQ passes at once. Otherwise it must parse, and a row may hold at most ten such
// cells: with nine others the new one is accepted as the tenth, with ten others it is refused.
bool CBreloDBMainView::CheckSeqValue(int row, int col, const QString& text) {
    if (!text.contains(QLatin1String("=SEQ"))) return true;
    if (!g_BreloDB.ParseSEQ(text)) {
        ErrorBox("M0014");
        return false;
    }
    int others = 0;
    const int cols = grid_ ? grid_->GetMaxCols() : 0;
    // The edited column is skipped because its cell already holds the new text and would count
    // itself.
    for (int c = 2; c <= cols; ++c)
        if (c != col && grid_->GetCellText(c, row).contains(QLatin1String("=SEQ"))) ++others;
    if (others >= 10) {
        ErrorBox("M0004");
        return false;
    }
    return true;
}

// Lets the shown record follow the active cell for the arrow and page keys; other keys are
// ignored.
int CBreloDBMainView::OnGridKeyDown(int key) {
    if (key != brelo::VK_UP && key != brelo::VK_DOWN && key != brelo::VK_PRIOR && key != brelo::VK_NEXT) return 0;
    if (!grid_ || grid_->GetMaxRows() < 1) return 0;
    // The grid has moved its active cell before it reports the key.
    int col = 0, row = 0;
    grid_->GetActiveCell(&col, &row);
    // An active row outside the records, such as 0, is brought to the nearest record row, so
    // ShowRecord gets a row that exists.
    row = std::clamp(row, 1, grid_->GetMaxRows());
    g_BreloDB.m_cur_row = row;
    g_BreloDB.ShowRecord(row);
    return 0;
}

int CBreloDBMainView::OnGridRightClick() {
    if (!hooks_.context_menu) return 0;
    // The hook hands over ownership of the menu. The chosen action belongs to the menu, so its
    // command id is read while the menu still exists. Closing the menu without a choice gives null
    // and runs nothing.
    std::unique_ptr<QMenu> menu(hooks_.context_menu());
    if (!menu) return 0;
    if (QAction* chosen = menu->exec(QCursor::pos())) RunCommand(chosen->data().toInt());
    return 0;
}

// Decides whether the new position needs more records. With rows 100 to 200 loaded, a top row of
// 150 needs none, 185 or more reads downwards, and 100 or less reads upwards.
void CBreloDBMainView::OnTopRowChanged(int top) {
    EndFrameWaitCursor();
    // A load still waiting belongs to the earlier position, so it is cancelled even if the new
    // position needs none.
    scroll_timer_.stop();
    m_top_row = top;
    if (m_top_row > g_BreloDB.m_page_first) {
        g_BreloDB.m_fill_down = 1;
        // Rows read up to the last record: there is nothing below to read.
        if (m_top_row < g_BreloDB.m_page_last - 15 || (grid_ && g_BreloDB.m_page_last >= grid_->GetMaxRows())) return;
    } else {
        g_BreloDB.m_fill_down = 0;
    }
    scroll_timer_.start();
}

void CBreloDBMainView::LoadScrollWindow() {
    FrameWaitCursor wait;
    // While this is set, OnGridClick and OnGridDblClick ignore what the grid reports.
    m_loading = 1;
    ++scroll_loads_;
    if (g_BreloDB.OpenDB()) {
        // Scrolling goes on with the query already in force, such as a filter. Only when there is
        // none is the plain query over the table set, the same one ParseFilterText builds for
        // blank text.
        if (g_BreloDB.m_card_db->IsBeforeQueryEmpty())
            g_BreloDB.m_card_db->SetBeforeQuery(
                SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ >= 0").arg(QuoteIdent(g_BreloDB.m_tbl_name))));
        g_BreloDB.ScrollRecordWindow(m_top_row, g_BreloDB.m_fill_down == 1);
    }
    m_loading = 0;
}

bool CBreloDBMainView::OnCommand(int id, int code) {
    (void)code;
    // The menu commands are tried first; only ids that RunCommand does not know reach the two
    // filter buttons.
    if (RunCommand(id)) return true;
    switch (id) {
    case IDC_ADD_CONDITION: OnAddCondition(); return true;
    case IDC_APPLY_FILTER: OnApplyFilter(); return true;
    default: return false;
    }
}

brelo::LRESULT CBreloDBMainView::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    // lParam is a cell pointer only for the click, double-click and edit-end messages. For
    // SSM_KEYDOWN it is the key code itself, so cell must not be read outside those three cases.
    const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam);
    switch (msg) {
    case brelo::SSM_CLICK: return cell ? OnGridClick(cell->Col, cell->Row) : 0;
    case brelo::SSM_DBLCLK: return cell ? OnGridDblClick(cell->Col, cell->Row) : 0;
    case brelo::SSM_EDITMODEOFF: return cell ? OnGridEditEnd(cell->Col, cell->Row) : 0;
    case brelo::SSM_KEYDOWN: return OnGridKeyDown(static_cast<int>(lParam));
    case brelo::SSM_RBUTTON: return OnGridRightClick();
    default: return Dialog::WindowProc(msg, wParam, lParam);
    }
}

// Turns the dialog into an embedded child. setParent hides a widget, so show must come after it,
// and the Qt::Widget flag takes away its state as a window of its own.
CBreloDBView::CBreloDBView(const DbViewHooks& hooks, QWidget* parent) : QWidget(parent), hooks_(hooks) {
    main_ = new CBreloDBMainView(hooks_, this);
    if (QDialog* page = main_->widget()) {
        page->setParent(this);
        page->setWindowFlags(Qt::Widget);
        page->lower();
        page->show();
    }
}

// This body runs before the QWidget base deletes the child widgets, so the page can detach its
// grid from g_BreloDB while the grid still exists.
CBreloDBView::~CBreloDBView() {
    // The page's widget is a child of this view and goes with it.
    delete main_;
}

// Leaves a small margin round the page: a view of 605 by 403 gives a page of 600 by 400.
// LayoutPage must run after setGeometry because it is given the page's new size.
void CBreloDBView::LayoutControls(int w, int h) {
    QDialog* page = main_ ? main_->widget() : nullptr;
    if (!page) return;
    page->setGeometry(3, 2, std::max(0, w - 5), std::max(0, h - 3));
    main_->LayoutPage(page->width(), page->height());
}

void CBreloDBView::OnFileSave() {
    if (hooks_.frame_command) hooks_.frame_command(ID_PROJECT_SAVE);
}

void CBreloDBView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LayoutControls(e->size().width(), e->size().height());
}
