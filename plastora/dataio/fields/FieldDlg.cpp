// The "Field Manager" over the design view: the field list with usage
// icons, in-place edit of names and values, binding, unbinding and
// deleting, pictures as values, and selecting a field's elements.
#include "dataio/fields/FieldDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "dataio/ImportWriter.h"
#include "document/CDDoc.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"
#include "model/SelList.h"
#include "properties/FieldIcons.h"
#include "shell/InlineEdit.h"

namespace {

// The usage bits sit on column 0 of a row's item under a role of their own, so the delegate can
// draw the icons without looking up the field.
constexpr int kUsageRole = Qt::UserRole + 7;
// The context menu's edit entry and the message Commit posts to itself share this id; both lead to
// EditCell on row_ and col_.
constexpr brelo::UINT kEditCellCommand = ID_FIELD_LIST_EDIT;

// Usage bit → icon, in drawing order.
constexpr std::pair<int, int> kIcons[] = {
    {1, 2187}, {2, 2183}, {16, 2186}, {32, 2185}, {64, 2189}, {128, 2191}, {256, 2190}, {512, 2184}, {1024, 2188},
};

// Each icon is drawn once and then kept for the program's run. The returned reference stays valid
// when more icons are added, because a std::map does not move its entries.
const QImage& Icon(int id) {
    static std::map<int, QImage> cache;
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, DrawFieldIcon(id)).first;
    return it->second;
}

// Visits the four element lists of every side. Null entries, deleted elements and elements without
// a graphic are left out, so a callback may use GetGraphic() unchecked.
template <class Fn>
void ForEachElement(Fn fn) {
    for (SideElementLists& side : ElementLists.sides)
        for (std::vector<CWObj*>* list : {&side.main, &side.overlay, &side.fluorescent, &side.background})
            for (CWObj* e : *list)
                if (e && !e->IsDeleted() && e->GetGraphic()) fn(e);
}

// The result doubles as the test for "can be bound to a field": 0 means the element is neither
// text, barcode nor image, and callers skip it.
int KindBit(const CWObj* e) {
    switch (e->GetType()) {
    case ET_TEXT: return 256;
    case ET_BARCODE: return 512;
    case ET_IMAGE: return 1024;
    default: return 0;
    }
}

// The index lives in the concrete graphic class, hence the casts; any other graphic is left alone.
// An index of -1 unbinds the element, as the refresh passes over negative ones.
void SetBoundIndex(CWObj* e, int index) {
    if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic())) img->m_fieldIndex = index;
    else if (auto* t = dynamic_cast<CGTxt*>(e->GetGraphic())) t->m_fieldIndex = index;
    else if (auto* b = dynamic_cast<CGBar*>(e->GetGraphic())) b->m_fieldIndex = index;
}

// Rows show a name with a leading "~" that the field itself does not carry: "~CITY" gives "CITY".
// Just one mark is removed, and the blank row's empty text stays empty.
QString NameOfRowText(const QString& text) { return text.startsWith(u'~') ? text.mid(1) : text; }

// An empty name gives null without a search, which is how the blank last row comes to have no
// field. The UTF-16 copy is a named local so that its buffer outlives the call.
CGFld* FieldByName(const QString& name) {
    if (name.isEmpty()) return nullptr;
    const std::u16string n = name.toStdU16String();
    return FindFieldByName(n.c_str());
}

// Draws a row: usage icons, then the name after 112 pixels, the value in
// column 1.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the whole cell itself, background included, and does not call the base class, so
    // whatever a row should show has to be drawn here.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        p->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.column() == 0) {
            // Each set bit has a fixed slot, so icons line up between rows and an unset bit leaves
            // a gap. Usage 273 (256 + 16 + 1) draws at offsets 0, 24 and 72.
            const int bits = index.siblingAtColumn(0).data(kUsageRole).toInt();
            for (const auto& [bit, icon] : kIcons)
                if (bits & bit)
                    p->drawImage(option.rect.left() + CFieldTree::IconOffset(bit),
                                 option.rect.top() + (option.rect.height() - 12) / 2, Icon(icon));
            // Nine slots of 12 pixels end at 108, which leaves 4 pixels before the name. A tenth
            // icon would need a larger indent here.
            p->drawText(option.rect.adjusted(112, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        } else {
            p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        }
    }
    // The fixed height of 18 leaves 3 pixels above and below a 12-pixel icon.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        return QSize(QStyledItemDelegate::sizeHint(o, i).width(), 18);
    }
};

}  // namespace

CFieldTree::CFieldTree(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setRootIsDecorated(false);
    // Works because the delegate gives every row the same height.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own editors stay off: a cell is edited in the CInlineEdit that EditCell opens, and
    // Commit checks the text before it is stored.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not own its delegate; the parent passed here is what frees it.
    setItemDelegate(new RowDelegate(this));
    // The dialog addresses rows by position and takes the last one for the blank entry row, so the
    // header must not offer sorting.
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
}

int CFieldTree::Usage(const QTreeWidgetItem* row) { return row ? row->data(0, kUsageRole).toInt() : 0; }
void CFieldTree::SetUsage(QTreeWidgetItem* row, int bits) {
    if (row) row->setData(0, kUsageRole, bits);
}
// The slot follows the position in kIcons, not the bit's value: 256 is the seventh entry and gives
// 12 * 6 = 72. An unknown bit gives 0, the same as the first entry.
int CFieldTree::IconOffset(int bit) {
    for (int i = 0; i < 9; ++i)
        if (kIcons[i].first == bit) return 12 * i;
    return 0;
}

// ------------------------------------------------------------------ dialog

CFieldDlg::CFieldDlg(CDesignView* view, int, QWidget* parent) : QDialog(parent), view_(view) {
    setWindowTitle(QStringLiteral("Field Manager"));
    setModal(false);
    // The window handle comes first because the timer and the inline editor's messages, set up
    // later, arrive through it in WindowProc.
    CreateHandle();
    auto* top = new QVBoxLayout(this);
    list_ = new CFieldTree(this);
    list_->setObjectName(QStringLiteral("fieldList"));
    list_->setMinimumSize(430, 160);
    top->addWidget(list_, 1);
    auto* legend = new QGroupBox(QStringLiteral("Description : The object which is linked with the field is "), this);
    auto* grid = new QGridLayout(legend);
    const std::pair<int, const char*> labels[] = {
        {2187, "on Front Page"}, {2183, "on Back Page"}, {2186, "on Color Panel"}, {2185, "on Black Panel"},
        {2189, "on Overlay Panel"}, {2191, "on Fluorescent Panel"}, {2190, "Text Object"}, {2184, "Barcode Object"},
        {2188, "Image Object"},
    };
    // Columns of the legend: sides, panels, kinds.
    const int column[] = {0, 0, 1, 1, 1, 1, 2, 2, 2};
    // Read together with the column table, entry by entry. Entry 5, the fluorescent panel, is in
    // legend column 1 and row 3, so its icon goes to grid column 2 and its text to grid column 3.
    const int rowOf[] = {0, 1, 0, 1, 2, 3, 0, 1, 2};
    for (int i = 0; i < 9; ++i) {
        auto* icon = new QLabel(legend);
        icon->setPixmap(QPixmap::fromImage(Icon(labels[i].first)));
        icon->setFixedSize(14, 12);
        auto* text = new QLabel(QString::fromUtf8(labels[i].second), legend);
        grid->addWidget(icon, rowOf[i], column[i] * 2);
        grid->addWidget(text, rowOf[i], column[i] * 2 + 1);
        legend_.push_back(icon);
    }
    top->addWidget(legend);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("&Print"), this);
    connect_ = new QPushButton(QStringLiteral("&Connect Field"), this);
    disconnect_ = new QPushButton(QStringLiteral("&Disconnect"), this);
    auto* close = new QPushButton(QStringLiteral("Close(&C)"), this);
    for (QPushButton* b : {print, connect_, disconnect_, close}) buttons->addWidget(b);
    top->addLayout(buttons);
    QObject::connect(print, &QPushButton::clicked, this, [this] {
        if (view_) view_->OnCommand(ID_FILE_PRINT);
    });
    QObject::connect(connect_, &QPushButton::clicked, this, [this] { OnConnectField(); });
    QObject::connect(disconnect_, &QPushButton::clicked, this, [this] { OnDisconnect(); });
    QObject::connect(close, &QPushButton::clicked, this, [this] { accept(); });
    QObject::connect(list_, &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* item, int col) { OnListClick(list_->indexOfTopLevelItem(item), col); });
    QObject::connect(list_, &QTreeWidget::itemDoubleClicked, this,
                     [this](QTreeWidgetItem* item, int col) { OnListDblClk(list_->indexOfTopLevelItem(item), col); });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = list_->itemAt(at);
        const int row = list_->indexOfTopLevelItem(item);
        // A click below the rows gives -1, and the last row is the blank one with nothing to
        // delete; neither gets a menu.
        if (row < 0 || row == list_->topLevelItemCount() - 1) return;
        // Set before the menu opens, since deleting and editing both work on the remembered cell.
        row_ = row;
        col_ = list_->columnAt(at.x());
        QMenu menu(this);
        for (int id : {ID_FIELD_LIST_DELETE, ID_FIELD_LIST_EDIT}) {
            const QString caption = LookupResText(id);
            if (caption.isEmpty()) continue;
            menu.addAction(caption)->setData(id);
        }
        // The position arrives in the viewport's coordinates, not those of the list with its
        // header, so the viewport has to map it.
        if (QAction* a = menu.exec(list_->viewport()->mapToGlobal(at))) {
            if (a->data().toInt() == ID_FIELD_LIST_DELETE) OnDeleteField();
            else EditCell(row_, col_);
        }
    });
    // Columns: name 200 pixels, the value the rest.
    list_->setHeaderLabels({LookupResText(2281), LookupResText(2280)});
    list_->header()->resizeSection(0, 200);
    list_->header()->setStretchLastSection(true);
    // The fields first, then the blank row: other methods recognise the entry row for a new field
    // by its being last.
    RebuildList();
    AddField();
    // Started last, because each tick runs UpdateButtons, which needs the list and both buttons to
    // exist.
    SetTimer(kFieldDlgTimer, 50);
}

CFieldDlg::~CFieldDlg() {
    // The timer is stopped while the handle it was set on still exists.
    KillTimer(kFieldDlgTimer);
    delete browse_.data();
    DestroyHandle();
}

void CFieldDlg::paintEvent(QPaintEvent* e) { QDialog::paintEvent(e); }

brelo::LRESULT CFieldDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == brelo::WM_TIMER && wParam == kFieldDlgTimer) {
        UpdateButtons();
        return 0;
    }
    // The text comes from the message when it carries a record, otherwise from the editor still
    // open. With neither, nothing is stored.
    if (msg == WM_INLINEEDIT_END) {
        const auto* info = reinterpret_cast<const INLINEEDITINFO*>(lParam);
        if (edit_ || info) {
            BeginFrameWaitCursor();
            Commit(info ? info->text : edit_->text());
            EndFrameWaitCursor();
        }
        return 0;
    }
    // Posted by Commit after a name that is already taken, so the editor opens again on the same
    // cell once the message box is closed.
    if (msg == brelo::WM_COMMAND && brelo::LoWord(wParam) == kEditCellCommand) {
        EditCell(row_, col_);
        return 0;
    }
    return 0;
}

void CFieldDlg::AddFieldItem(const QString& name, const QString& value) {
    auto* row = new QTreeWidgetItem(list_, {name, value});
    CFieldTree::SetUsage(row, 0);
}

// Leaves the list without its blank entry row, so a caller has to follow with AddField. All items
// are created anew: item pointers taken earlier are dead afterwards.
void CFieldDlg::RebuildList() {
    list_->clear();
    for (CGFld* f : GetFieldList()) {
        QString name = f->GetName();
        if (!name.isEmpty() && !name.startsWith(u'~')) name.prepend(u'~');
        AddFieldItem(name, f->GetValue());
        // The item's constructor has already appended it to the list, so the new row is the last
        // one.
        CFieldTree::SetUsage(list_->topLevelItem(list_->topLevelItemCount() - 1), GetFieldUsage(f));
    }
}

void CFieldDlg::AddField() { AddFieldItem(QString(), QString()); }

// Recomputes the icons in place and keeps the items, unlike RebuildList. The blank row finds no
// field and gets 0.
void CFieldDlg::RefreshList() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const CGFld* f = FieldOfRow(i);
        CFieldTree::SetUsage(list_->topLevelItem(i), f ? GetFieldUsage(f) : 0);
    }
    list_->viewport()->update();
}

// Collects over all elements bound to the field, on every side. A text on the front in layer 1
// gives 256 | 1 | 16 = 273; a second one on the back in layer 2 adds 2 and 32, making 307.
int CFieldDlg::GetFieldUsage(const CGFld* field) {
    if (!field) return 0;
    int bits = 0;
    ForEachElement([&](CWObj* e) {
        if (e->GetGraphic()->GetFieldIndex() != field->m_index || !KindBit(e)) return;
        bits |= KindBit(e);
        // The side number plus one, ORed in: side 0 front, side 1 back.
        bits |= e->GetGraphic()->m_side + 1;
        // The low four layer bits move up to the panel bits: layers 1, 2, 4 and 8 become 16, 32,
        // 64 and 128.
        bits |= (e->GetGraphic()->GetLayer() & 0x0F) * 16;
    });
    return bits & 0xFFFF;
}

CGFld* CFieldDlg::FieldOfRow(int row) const {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item) return nullptr;
    return FieldByName(NameOfRowText(item->text(0)));
}

void CFieldDlg::OnListClick(int row, int column) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item || !view_) return;
    // Compared before row_ is overwritten; it tells a repeated click from the first one on a row.
    const bool same = row == row_;
    row_ = row;
    col_ = column;
    const int bits = CFieldTree::Usage(item);
    CGFld* field = FieldByName(item->text(0).mid(1));
    if (!field) return;
    const int side = view_->GetCurrentSide();
    // A repeated click turns the card over when the field is also used on the other side: with
    // usage 3 and side 0 shown, the second click asks for side 1 and the third for side 0 again.
    if (same) {
        if (side == 0 && (bits & 2)) view_->OnCommand(ID_SHOW_SIDE_1);
        else if (side == 1 && (bits & 1)) view_->OnCommand(ID_SHOW_SIDE_0);
    } else {
        if (side == 1 && (bits & 2)) view_->OnCommand(ID_SHOW_SIDE_1);
        else if (side == 0 && (bits & 1)) view_->OnCommand(ID_SHOW_SIDE_0);
    }
    delete browse_.data();
    // Only a field used by an image gets the "..." button. It is a square as high as the row, at
    // the right end of the value column: with a width of 230 and a height of 18 it starts 214
    // pixels into the column.
    if (bits & 1024) {
        const QRect cell = list_->visualItemRect(item);
        const QPoint at = list_->viewport()->mapTo(this, QPoint(list_->columnViewportPosition(1), cell.top()));
        const int w = list_->columnWidth(1);
        auto* b = new QToolButton(this);
        b->setText(QStringLiteral("..."));
        b->setAutoRaise(true);
        const int h = cell.height();
        b->setGeometry(at.x() + w - h + 2, at.y() + 1, h, h);
        b->show();
        b->raise();
        QObject::connect(b, &QToolButton::clicked, this, [this] { OnBrowsePicture(); });
        browse_ = b;
    }
    // Selects the field's elements among those visible on the current side. The old selection goes
    // even if none qualifies, and background elements are not considered.
    if (bits) {
        view_->Sel().Clear();
        // Asked again, because the commands above may have changed the side.
        const int s = view_->GetCurrentSide();
        const int shown = view_->GetVisibleMask(s);
        SideElementLists& lists = ElementLists.sides[s & 3];
        for (std::vector<CWObj*>* list : {&lists.main, &lists.overlay, &lists.fluorescent})
            for (CWObj* e : *list)
                if (e && !e->IsDeleted() && e->GetGraphic() && KindBit(e) &&
                    (e->GetGraphic()->GetLayer() & shown) && e->GetGraphic()->GetFieldIndex() == field->m_index)
                    view_->Sel().Select(e, 1);
        view_->InvalidateDesign();
    }
}

// The blank row takes a name first; a value without a name would have no field to go to.
void CFieldDlg::OnListDblClk(int row, int column) {
    if (row == list_->topLevelItemCount() - 1 && column == 1) return;
    EditCell(row, column);
}

void CFieldDlg::EditCell(int row, int column) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    // The column is -1 when the click was beside the columns.
    if (!item || column < 0) return;
    // At most one editor exists: row_ and col_ can describe only one cell for Commit to write to.
    delete edit_.data();
    QString text = item->text(column);
    // The blank row's name also starts with the mark, so a new name is typed in the form the list
    // shows. Commit takes the mark off again.
    if (column == 0 && !text.startsWith(u'~')) text.prepend(u'~');
    QRect r = list_->visualItemRect(item);
    // The editor is a child of the dialog, so the cell's place is converted from the viewport's
    // coordinates.
    const QPoint at = list_->viewport()->mapTo(this, QPoint(list_->columnViewportPosition(column), r.top()));
    QRect rect(at, QSize(list_->columnWidth(column) + 2, r.height() + 2));
    // Keeps the editor clear of the picture button: a width of 232 less a button of 18 leaves 214.
    if (browse_) rect.setRight(rect.right() - browse_->width());
    row_ = row;
    col_ = column;
    edit_ = new CInlineEdit(this, GetSafeHwnd(), rect, column == 0 ? std::uint32_t{ES_UPPERCASE} : 0u, 50, row, column, text);
}

void CFieldDlg::CommitInlineEdit(const QString& text) {
    if (!edit_) return;
    Commit(text);
    delete edit_.data();
}

// Stores the edited text in the cell row_ and col_ name. A refused name returns early, before the
// list, the fields or the change flag are touched.
void CFieldDlg::Commit(const QString& text) {
    if (!edit_) return;
    // Cleared before anything else, so that a second end message, for instance while a message box
    // is up, stops at the check above.
    edit_ = nullptr;
    QTreeWidgetItem* item = list_->topLevelItem(row_);
    if (item && col_ >= 0) {
        const bool nameColumn = col_ == 0;
        QString name = nameColumn ? text : item->text(0);
        const QString value = nameColumn ? item->text(1) : text;
        const QString oldName = item->text(0).mid(1);
        if (name.startsWith(u'~')) name = name.mid(1);
        // Only letters of the field alphabet stay in a name; the checks
        // below judge the name that would be stored.
        if (nameColumn) {
            // "AB-c 1" is kept as "AB1": lower-case a to z are dropped too, and the editor's
            // upper-case style is what normally prevents them.
            QString kept;
            for (QChar c : name)
                if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_' || c.unicode() >= 0xC0)
                    kept += c;
            name = kept;
        }
        if (nameColumn && !name.isEmpty()) {
            // The name exists already. If it is this row's own name, ignoring case, nothing has
            // changed and the edit ends quietly; if it belongs to another field, the user is told
            // and the editor reopens.
            if (FieldByName(name)) {
                if (item->text(0).compare(u'~' + name, Qt::CaseInsensitive) != 0) {
                    ShowErrorMsgBox(LookupResText(2275));
                    PostMessage(brelo::WM_COMMAND, kEditCellCommand, 0);
                }
                return;
            }
            if (name[0] >= u'0' && name[0] <= u'9') {
                ShowErrorMsgBox(LookupResText(1272));
                return;
            }
        }
        item->setText(col_, nameColumn ? u'~' + name : text);
        // Looked up by the name from before the edit, so a rename changes the same field object,
        // and elements bound by its index stay bound.
        CGFld* field = FieldByName(oldName);
        bool created = false;
        if (!field) {
            field = new CGFld;
            field->m_index = GetFieldCount() + 1;
            IncFieldCount();
            GetFieldList().AddTail(field);
            created = true;
        }
        // Without a name, a field created just now is taken back. An existing field keeps its name
        // and value, and the rebuild below restores its row.
        if (name.isEmpty()) {
            if (created) {
                UnbindField(field);
                RemoveField(field);
            }
        } else {
            // Both buffers are emptied first so that nothing of a longer old text remains. Names
            // are then cut to 31 and values to 1023 UTF-16 units.
            std::fill(std::begin(field->m_name), std::end(field->m_name), u'\0');
            std::fill(std::begin(field->m_value), std::end(field->m_value), u'\0');
            const std::u16string n = name.left(31).toStdU16String();
            const std::u16string v = value.left(1023).toStdU16String();
            field->SetName(n.c_str());
            field->SetValue(v.c_str());
            RefreshFieldUsers();
        }
        // The item taken above is destroyed here and must not be used afterwards.
        RebuildList();
        AddField();
    }
    FieldsChangedFlag = 1;
    if (view_) view_->OnRefreshAfterFieldChange();
}

// Carries the field values into everything bound to them: first the design elements, then the
// cells of the four magnetic tracks.
void CFieldDlg::RefreshFieldUsers() {
    ForEachElement([](CWObj* e) {
        if (!KindBit(e) || e->GetGraphic()->GetFieldIndex() < 0) return;
        e->GetGraphic()->RefreshFromField();
        if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic())) img->ApplyAdjustments();
    });
    if (view_) view_->OnRefreshAfterFieldChange();
    for (int t = 0; t < 4; ++t) {
        MagTrack* track = GetMagTrack(t);
        if (!track) continue;
        for (MagCell& c : track->GetCellList()) {
            // Only the head cell of a bound group is written. A head whose field can't be found
            // keeps its value.
            if (!c.IsHead() || c.m_fieldIndex < 0) continue;
            if (const CGFld* f = FindFieldByIndex(c.m_fieldIndex)) {
                const std::u16string v = f->GetValue().toStdU16String();
                track->SetCellValue(c.m_position, v.c_str());
            }
        }
    }
}

// Magnetic cells hold field indexes of their own, which ForEachElement does not reach, so
// unbinding a field has to treat them separately.
void CFieldDlg::SplitMagneticCells(int fieldIndex) {
    for (int t = 0; t < 4; ++t) {
        MagTrack* track = GetMagTrack(t);
        if (!track) continue;
        for (MagCell& c : track->GetCellList())
            if (c.IsHead() && c.m_fieldIndex == fieldIndex) track->SplitCell(c.m_position, 0);
    }
}

void CFieldDlg::UnbindField(const CGFld* field) {
    UndoStep step(view_->Doc().Undo(), UA_UNBINDFIELD, &view_->Sel().List());
    ForEachElement([&](CWObj* e) {
        if (!KindBit(e) || e->GetGraphic()->GetFieldIndex() != field->m_index) return;
        // Added before the index is overwritten, so the undo step meets the element still bound.
        step.Add(e);
        SetBoundIndex(e, -1);
    });
    step.Commit();
    if (view_) view_->InvalidateDesign();
    SplitMagneticCells(field->m_index);
}

void CFieldDlg::OnConnectField() {
    CWObj* e = view_->Sel().First();
    if (!e || !KindBit(e) || list_->selectedItems().size() != 1) return;
    QTreeWidgetItem* row = list_->selectedItems().front();
    CGFld* field = FieldByName(NameOfRowText(row->text(0)));
    if (!field) return;
    const int bits = CFieldTree::Usage(list_->topLevelItem(row_ >= 0 ? row_ : list_->indexOfTopLevelItem(row)));
    // A field serves either pictures or texts and barcodes, as its value is a picture file for one
    // and plain content for the other. Usage 273 has bit 256 set and refuses an image, while a
    // barcode may join.
    if (e->GetType() == ET_IMAGE && (bits & (256 | 512))) {
        ShowErrorMsgBox(LookupResText(2277));
        return;
    }
    if (e->GetType() != ET_IMAGE && (bits & 1024)) {
        ShowErrorMsgBox(LookupResText(2278));
        return;
    }
    // One step for the element, opened only when it really changes.
    UndoStep step(view_->Doc().Undo(), UA_BINDFIELD, &view_->Sel().List());
    step.Add(e);
    SetBoundIndex(e, field->m_index);
    e->GetGraphic()->RefreshFromField();
    step.Commit();
    // Counted after the binding, so the new element is included.
    CFieldTree::SetUsage(row, GetFieldUsage(field));
    list_->viewport()->update();
    if (view_) view_->InvalidateDesign();
}

void CFieldDlg::OnDisconnect() {
    if (row_ < 0 || row_ == list_->topLevelItemCount() - 1) return;
    // Asked before any change; the answer 2 (Cancel) leaves every binding as it was.
    if (ShowErrorOkCancelBox(LookupResText(2279)) == 2) return;
    CGFld* field = FieldOfRow(row_);
    if (!field) return;
    UnbindField(field);
    CFieldTree::SetUsage(list_->topLevelItem(row_), GetFieldUsage(field));
    list_->viewport()->update();
    if (view_) view_->InvalidateDesign();
}

void CFieldDlg::OnDeleteField() {
    if (row_ < 0 || row_ == list_->topLevelItemCount() - 1) return;
    CGFld* field = FieldOfRow(row_);
    if (!field) return;
    // Cells and elements are found by the field's index, so both are released before RemoveField.
    SplitMagneticCells(field->m_index);
    UnbindField(field);
    RemoveField(field);
    // Taking the item out hands it to the caller, who has to delete it.
    delete list_->takeTopLevelItem(row_);
    // The old number would now mean the row that moved up; -1 makes disconnecting and deleting do
    // nothing until a row is chosen again.
    row_ = -1;
    delete browse_.data();
    if (view_) view_->OnRefreshAfterFieldChange();
}

void CFieldDlg::OnBrowsePicture() {
    QTreeWidgetItem* item = list_->topLevelItem(row_);
    if (!item || !view_) return;
    QString chosen;
    if (!view_->OpenImageFileDialog(item->text(1), &chosen) || chosen.isEmpty()) return;
    // Cut before both uses, so the row and the field hold the same text.
    chosen = chosen.left(1023);
    item->setText(1, chosen);
    if (CGFld* f = FieldByName(item->text(0).mid(1))) {
        const std::u16string v = chosen.toStdU16String();
        f->SetValue(v.c_str());
        RefreshFieldUsers();
    }
}

// Runs on every timer tick, so the buttons follow the selection in the design view without being
// told of it. Both need a selected element and one named row; the blank row's empty text rules it
// out.
void CFieldDlg::UpdateButtons() {
    const CWObj* e = view_->Sel().First();
    const QList<QTreeWidgetItem*> rows = list_->selectedItems();
    bool connectOn = false, disconnectOn = false;
    if (e && rows.size() == 1 && !rows.front()->text(0).isEmpty()) {
        connectOn = KindBit(e) != 0;
        disconnectOn = CFieldTree::Usage(rows.front()) != 0;
    }
    connect_->setEnabled(connectOn);
    disconnect_->setEnabled(disconnectOn);
}
