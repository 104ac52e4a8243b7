// The spreadsheet grid: a table view over a sparse model of cells.
#include "framework/SpreadGrid.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "framework/Keys.h"

namespace brelo {

// ---------------------------------------------------------------------------
// Bitmap handles.

namespace {

// Handles are plain numbers that serve as keys here, not addresses, so they must not be
// dereferenced. The lock guards both the map and the counter.
struct BitmapTable {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, QImage> images;
    std::uintptr_t next = 0x4000;
};

// The static is built on first use, and the language makes that safe against several threads
// arriving together.
BitmapTable& Bitmaps() {
    static BitmapTable table;
    return table;
}

}  // namespace

// A null image gets no handle, so a non-null result stands for an image that can be drawn.
HBITMAP CreateBitmapHandle(const QImage& image) {
    if (image.isNull()) return nullptr;
    auto& t = Bitmaps();
    std::lock_guard<std::mutex> g(t.lock);
    // The counter is raised before use, so the first handle is 0x4004 and the next 0x4008. Deleted
    // numbers are not handed out again, and a stale handle therefore does not come to name a newer
    // image.
    std::uintptr_t id = (t.next += 4);
    t.images.emplace(id, image);
    return reinterpret_cast<HBITMAP>(id);
}

// Returns false for a null, unknown or already deleted handle, so deleting twice does no harm.
bool DeleteBitmapHandle(HBITMAP bitmap) {
    auto& t = Bitmaps();
    std::lock_guard<std::mutex> g(t.lock);
    return t.images.erase(reinterpret_cast<std::uintptr_t>(bitmap)) != 0;
}

bool IsBitmapHandle(HBITMAP bitmap) {
    auto& t = Bitmaps();
    std::lock_guard<std::mutex> g(t.lock);
    return t.images.count(reinterpret_cast<std::uintptr_t>(bitmap)) != 0;
}

// Returns a QImage by value. It shares its pixels with the table's copy and stays usable after the
// handle is deleted, so drawing needs no lock.
QImage BitmapImage(HBITMAP bitmap) {
    auto& t = Bitmaps();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.images.find(reinterpret_cast<std::uintptr_t>(bitmap));
    return it == t.images.end() ? QImage() : it->second;
}

std::size_t BitmapHandleCount() {
    auto& t = Bitmaps();
    std::lock_guard<std::mutex> g(t.lock);
    return t.images.size();
}

// The caller gets a handle that lives until DeleteBitmapHandle; an empty path or a failed load
// gives null.
HBITMAP LoadBitmapFile(const QString& path) {
    QImage image;
    if (path.isEmpty() || !image.load(path)) return nullptr;
    return CreateBitmapHandle(image);
}

// ---------------------------------------------------------------------------
// Virtual keys.

std::uint32_t VirtualKeyFromQt(int key) {
    // Digits and letters have their upper-case ASCII codes as virtual keys, so Qt::Key_C becomes
    // 'C' whether or not Shift is down.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<std::uint32_t>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint32_t>('A' + (key - Qt::Key_A));
    // F1 to F12 are consecutive in both numberings, so F5 is VK_F1 + 4. Higher function keys fall
    // through to 0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; both are the same virtual key.
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        // 0 means that the key has no counterpart here, and keyPressEvent then sends no
        // notification.
        default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Shown texts.

QString ShownText(const QString& text) {
    // A text exactly at the limit is shown whole. A longer one is cut to the limit and gets an
    // ellipsis, so the result can be one unit longer than the limit.
    if (text.size() <= kShownTextLength) return text;
    qsizetype n = kShownTextLength;
    // Keeps a surrogate pair from being split. Were the limit 10 and the unit at index 9 the first
    // half of a pair, 9 units would be kept.
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n) + QChar(0x2026);
}

// Fetches the whole text and then shortens it, so the cost is that of CellText.
QString SpreadTextSource::CellShownText(int col, int row) const { return ShownText(CellText(col, row)); }

// ---------------------------------------------------------------------------
// The cell model.

namespace {

// A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF is pure red and
// 0xFF0000 pure blue.
QColor ToQColor(COLORREF c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
// The top bit marks a value that is no RGB colour but stands for a default. Such a value must not
// go through ToQColor, which would ignore the bit and give a colour from the low bytes.
bool IsSpecial(COLORREF c) { return (c & 0x80000000u) != 0; }

// The column fills the upper 32 bits and the row the lower ones, so column 2, row 5 is
// 0x0000000200000005. The row passes through an unsigned 32-bit type because header rows are
// negative and their sign bits would otherwise overwrite the column.
std::uint64_t Key(int col, int row) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) | static_cast<std::uint32_t>(row);
}

// A range's bounds as the range operations take them: columns from 0 (the
// row headers) to `cols`, rows from the first header row (negative) or 1 to
// `rows`; -1 or a bound past the grid means "to the end".
void NormalizeRange(int cols, int rows, int& col1, int& row1, int& col2, int& row2) {
    // In a grid of 5 columns and 10 rows, -1 for all four bounds gives columns 0 to 5 and a last
    // row of 10. The first row stays -1, and being negative it makes the callers begin with the
    // header rows. A row bound of 0 means the first header row.
    if (col1 == SS_ALLCOLS || col1 == SS_HEADER || col1 < 0) col1 = 0;
    if (col2 < 0 || col2 > cols) col2 = cols;
    row1 = row1 == 0 ? SS_HEADER : row1;
    row2 = row2 == 0 ? SS_HEADER : row2;
    if (row2 == -1 || row2 > rows) row2 = rows;
}

}  // namespace

// A sparse store in sheet coordinates: cells count from 1, column 0 holds the row headers and
// negative rows the column headers, while Qt's indexes count from 0. A cell is answered from its
// own record, else from the prototype shared by the text source's block, else it is empty. Reading
// through Find adds nothing; writing through At gives the cell a record.
class SpreadModel : public QAbstractTableModel {
public:
    // One cell's content and look. A check box keeps its tick in text as "1" or "0", a null font
    // means the grid's own, and curSel is a combo box's item counted from 0, or -1 for none.
    struct Cell {
        QString text;
        QString note;
        SS_CELLTYPE type;
        COLORREF back = SS_COLOR_DEFAULT;
        COLORREF fore = SS_COLOR_WINDOWTEXT;
        bool locked = false;
        std::shared_ptr<QFont> font;
        int curSel = -1;
    };

    explicit SpreadModel(TSpread* grid) : QAbstractTableModel(grid), grid_(grid) {}

    // Qt asks for the children of cells too; a table must answer 0 there, or it would be taken for
    // a tree.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : cols_; }

    // Row 0 is the first header row.
    static int Norm(int row) { return row == 0 ? SS_HEADER : row; }

    // A cell's record; a cell of the text source's block without one has
    // the source's prototype record (its text comes from TextOf).
    const Cell* Find(int col, int row) const {
        // An own record hides the source. The address matters to the callers: TextOf and ShownOf
        // recognise a source cell by the pointer to proto_, so a copy of the record must not be
        // passed to them.
        auto it = cells_.find(Key(col, Norm(row)));
        if (it != cells_.end()) return &it->second;
        return InSource(col, Norm(row)) ? &proto_ : nullptr;
    }
    // Gives a cell a record to write to. Use Find for reading, as each new coordinate asked for
    // here makes the map grow.
    Cell& At(int col, int row) {
        row = Norm(row);
        auto [it, made] = cells_.try_emplace(Key(col, row));
        // A new record in the source's block starts as the prototype with the source's text, so
        // that changing one property, say the colour, does not lose the rest. From then on the
        // cell follows neither the source nor later changes of the prototype.
        if (made && InSource(col, row)) {
            it->second = proto_;
            it->second.text = source_->CellText(col, row);
        }
        return it->second;
    }
    // The record must be the one Find gave for the same cell: for the shared prototype the text is
    // looked up by coordinates, since its own text is empty.
    QString TextOf(int col, int row, const Cell* c) const {
        if (!c) return {};
        return c == &proto_ ? source_->CellText(col, Norm(row)) : c->text;
    }
    // The text as the cell shows it.
    QString ShownOf(int col, int row, const Cell* c) const {
        if (!c) return {};
        // The source is asked for the shown form itself, so it can answer without this model
        // handling the full text.
        return c == &proto_ ? source_->CellShownText(col, Norm(row)) : ShownText(c->text);
    }
    bool HasRecord(int col, int row) const { return cells_.count(Key(col, Norm(row))) != 0; }
    // The block starts at column 1, row 1, so headers are never part of it. The row is compared as
    // it stands; a header row fails the test as 0 or as a negative number.
    bool InSource(int col, int row) const {
        return source_ && col >= 1 && row >= 1 && col <= sourceCols_ && row <= sourceRows_;
    }
    // True when the range (in ForRange's terms) takes in the source's whole block.
    bool CoversSource(int col1, int row1, int col2, int row2) const {
        // Without a source there is no prototype to change, so the answer is false even for the
        // whole grid. The bounds are copies, and the caller's values stay as they were.
        if (!source_) return false;
        NormalizeRange(cols_, rows_, col1, row1, col2, row2);
        return col1 <= 1 && col2 >= sourceCols_ && row1 <= 1 && row2 >= sourceRows_;
    }
    // Puts a block of cols by rows texts behind the stored records, which still take precedence.
    // It tells the views nothing, so the caller has to do that.
    void SetSource(std::shared_ptr<const SpreadTextSource> source, int cols, int rows, Cell proto) {
        source_ = std::move(source);
        sourceCols_ = source_ ? cols : 0;
        sourceRows_ = source_ ? rows : 0;
        proto_ = std::move(proto);
        // The prototype's text is not used for cells of the block and would otherwise be copied
        // about for nothing.
        proto_.text.clear();
    }
    void DropSource() { SetSource(nullptr, 0, 0, Cell{}); }
    // A change made here shows at once in all cells of the block that have no record of their own.
    Cell& Proto() { return proto_; }
    // Accepts column 0 and the header rows besides the cells. With two header rows, SS_HEADER and
    // SS_HEADER + 1 are valid and SS_HEADER + 2 is not.
    bool Valid(int col, int row) const {
        row = Norm(row);
        if (col < 0 || col > cols_) return false;
        if (row < 0) return row >= SS_HEADER && row < SS_HEADER + grid_->headerRows_;
        return row >= 1 && row <= rows_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const Cell* c = Find(index.column() + 1, index.row() + 1);
        // A cell without a record needs no more than its alignment; all other roles fall back to
        // the view's defaults.
        if (!c) return role == Qt::TextAlignmentRole ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter)) : QVariant();
        switch (role) {
            case Qt::DisplayRole:
                // These types are drawn as a tick, a picture or a button. Their text would appear
                // beside that, for a check box as a stray "1" or "0".
                if (c->type.Type == SS_TYPE_CHECKBOX || c->type.Type == SS_TYPE_PICTURE ||
                    c->type.Type == SS_TYPE_BUTTON)
                    return {};
                // Painting gets the shortened text while editing gets the full one, so opening the
                // editor on a long text does not cut off its end.
                return ShownOf(index.column() + 1, index.row() + 1, c);
            case Qt::EditRole: return TextOf(index.column() + 1, index.row() + 1, c);
            case Qt::ToolTipRole: return c->note.isEmpty() ? QVariant() : QVariant(c->note);
            // A special colour yields no value, which leaves the choice to the palette.
            case Qt::BackgroundRole: return IsSpecial(c->back) ? QVariant() : QVariant(ToQColor(c->back));
            case Qt::ForegroundRole: return IsSpecial(c->fore) ? QVariant() : QVariant(ToQColor(c->fore));
            case Qt::FontRole: return c->font ? QVariant(*c->font) : QVariant();
            case Qt::CheckStateRole:
                if (c->type.Type != SS_TYPE_CHECKBOX) return {};
                return c->text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
            case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
            default: return {};
        }
    }

    // The way in for the view's own edits: ticks arrive as CheckStateRole, typed text as EditRole.
    // It emits dataChanged directly and so is not held back while redraw is off.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid()) return false;
        int col = index.column() + 1, row = index.row() + 1;
        Cell& c = At(col, row);
        if (role == Qt::CheckStateRole && c.type.Type == SS_TYPE_CHECKBOX) {
            c.text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
        } else if (role == Qt::EditRole) {
            QString text = value.toString();
            // A MaxLen of 0 means no limit. With 5, "abcdefg" is stored as "abcde"; this also
            // covers text that did not come through the line edit and its own limit.
            if (c.type.MaxLen > 0 && text.size() > c.type.MaxLen) text.truncate(c.type.MaxLen);
            c.text = text;
        } else {
            return false;
        }
        emit dataChanged(index, index);
        return true;
    }

    // Decides what the user may do with a cell, from its lock, its type and the grid's mode
    // together. The edit triggers that ApplyMode sets are the other half of this.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const Cell* c = Find(index.column() + 1, index.row() + 1);
        // A cell without a record is an ordinary, unlocked edit cell, so an empty sheet can be
        // typed into.
        int type = c ? c->type.Type : SS_TYPE_EDIT;
        bool locked = c && c->locked;
        // A locked cell can still be selected, but neither ticked nor edited in whatever mode.
        if (locked) return f;
        // A check box is ticked by a click in the selection modes too (the
        // lists of choices are in extended selection); read-only mode 1
        // changes nothing.
        if (type == SS_TYPE_CHECKBOX && grid_->mode_ != 1) f |= Qt::ItemIsUserCheckable;
        if (grid_->mode_ != 0) return f;
        if (type == SS_TYPE_EDIT || type == SS_TYPE_COMBOBOX) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal) {
            int col = section + 1;
            if (role == Qt::DisplayRole) {
                // Several header rows are shown as lines of one Qt header section. A first row
                // without a record shows the column letters, a later one an empty line, and empty
                // lines at the end are dropped: "A" followed by "" gives just "A".
                QStringList lines;
                for (int k = 0; k < grid_->headerRows_; ++k) {
                    const Cell* c = Find(col, SS_HEADER + k);
                    lines << (c ? ShownText(c->text) : (k == 0 ? ColumnLetters(col) : QString()));
                }
                while (lines.size() > 1 && lines.back().isEmpty()) lines.pop_back();
                return lines.join(QLatin1Char('\n'));
            }
            if (role == Qt::ToolTipRole) {
                const Cell* c = Find(col, SS_HEADER);
                return c && !c->note.isEmpty() ? QVariant(c->note) : QVariant();
            }
            if (role == Qt::FontRole) {
                const Cell* c = Find(col, SS_HEADER);
                return c && c->font ? QVariant(*c->font) : QVariant();
            }
            return {};
        }
        if (role == Qt::DisplayRole) {
            // A row header with a record shows that record's text even when it is empty; only
            // without a record does the row's number appear.
            const Cell* c = Find(0, section + 1);
            return c ? ShownText(c->text) : QString::number(section + 1);
        }
        return {};
    }

    // Letters as in a spreadsheet, with no digit for zero, hence the decrement in each round. For
    // 28: 27 % 26 = 1 gives B, 27 / 26 = 1 goes on, and 0 gives A in front, making "AB". 26 is
    // "Z", 27 is "AA".
    static QString ColumnLetters(int col) {
        QString s;
        while (col > 0) {
            --col;
            s.prepend(QChar('A' + col % 26));
            col /= 26;
        }
        return s;
    }

    // Qt needs the first and last row affected, counted from 0 and inclusive. Going from 10 to 12
    // rows announces 10 to 11. A negative count is taken as 0.
    void SetRows(int rows) {
        rows = std::max(0, rows);
        if (rows == rows_) return;
        if (rows > rows_) {
            beginInsertRows(QModelIndex(), rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), rows, rows_ - 1);
            // The records go between the begin and end calls, while the views expect the model to
            // change. Without this, old cells would return when the grid grows again.
            DropCells([&](int, int row) { return row > rows; });
            // The source's block shrinks along with the grid and does not widen later, so its
            // cut-off rows stay gone as well.
            sourceRows_ = std::min(sourceRows_, rows);
            rows_ = rows;
            endRemoveRows();
        }
    }
    // Mirrors SetRows. Since only the column is tested, the header cells of removed columns go
    // too.
    void SetCols(int cols) {
        cols = std::max(0, cols);
        if (cols == cols_) return;
        if (cols > cols_) {
            beginInsertColumns(QModelIndex(), cols_, cols - 1);
            cols_ = cols;
            endInsertColumns();
        } else {
            beginRemoveColumns(QModelIndex(), cols, cols_ - 1);
            DropCells([&](int col, int) { return col > cols; });
            sourceCols_ = std::min(sourceCols_, cols);
            cols_ = cols;
            endRemoveColumns();
        }
    }

    // Removes the records that the predicate picks, given column and row. No signal is sent, so
    // the caller announces the change.
    template <typename Pred>
    void DropCells(Pred pred) {
        for (auto it = cells_.begin(); it != cells_.end();) {
            // Undoes Key. The step through a signed 32-bit type makes header rows negative again;
            // without it they would look like huge row numbers and be taken for cells past the
            // end.
            int col = static_cast<int>(static_cast<std::int32_t>(it->first >> 32));
            int row = static_cast<int>(static_cast<std::int32_t>(it->first & 0xFFFFFFFFu));
            if (pred(col, row))
                it = cells_.erase(it);
            else
                ++it;
        }
    }

    // While the grid's redraw is off the views are told once, when it is
    // switched on again (SetBool(8, true)), not at every change.
    bool Deferred() {
        if (grid_->updatesEnabled()) return false;
        changedWhileOff_ = true;
        return true;
    }
    // Does nothing when no change came in meanwhile, so switching redraw off and on costs no
    // needless update.
    void FlushDeferred() {
        if (!changedWhileOff_) return;
        changedWhileOff_ = false;
        ChangedAll();
    }
    // Call this after writing a record: it translates the sheet coordinate into the matching
    // signal for a cell, a column header or a row header. The corner where both headers meet has
    // no section, so nothing is emitted for it.
    void Changed(int col, int row) {
        if (Deferred()) return;
        row = Norm(row);
        if (row >= 1 && col >= 1) {
            QModelIndex i = index(row - 1, col - 1);
            emit dataChanged(i, i);
        } else if (row < 0 && col >= 1) {
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        } else if (col == 0 && row >= 1) {
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
        }
    }
    // The cells and headers of a range changed.
    void ChangedRange(int col1, int row1, int col2, int row2) {
        if (Deferred()) return;
        NormalizeRange(cols_, rows_, col1, row1, col2, row2);
        // Cells and headers are reported by different signals, so the cell part starts at 1 at the
        // earliest. For a range of header rows only, the last row is negative and the first test
        // fails, leaving just the header signal.
        const int firstRow = std::max(1, row1), firstCol = std::max(1, col1);
        if (firstRow <= row2 && firstCol <= col2) emit dataChanged(index(firstRow - 1, firstCol - 1), index(row2 - 1, col2 - 1));
        if (row1 < 0 && firstCol <= col2) emit headerDataChanged(Qt::Horizontal, firstCol - 1, col2 - 1);
        if (col1 == 0 && firstRow <= row2) emit headerDataChanged(Qt::Vertical, firstRow - 1, row2 - 1);
    }
    // The tests keep an empty grid from emitting invalid indexes or a last section of -1. Unlike
    // Changed it does not wait for redraw to be on.
    void ChangedAll() {
        if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
        if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        if (rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }

    std::size_t CellCount() const { return cells_.size(); }
    // Direct access for loops over the stored records. Changes made through it are not announced,
    // and erasing or adding while iterating needs care.
    std::unordered_map<std::uint64_t, Cell>& Cells() { return cells_; }
    int SourceCols() const { return sourceCols_; }
    int SourceRows() const { return sourceRows_; }

    int rows_ = 0;
    int cols_ = 0;

private:
    TSpread* grid_;
    // Keyed by Key(column, row). References to a record survive the adding of others and end when
    // the record itself is erased.
    std::unordered_map<std::uint64_t, Cell> cells_;
    // The text source's block and the record its cells share.
    std::shared_ptr<const SpreadTextSource> source_;
    int sourceCols_ = 0, sourceRows_ = 0;
    Cell proto_;
    // Set by Deferred and cleared by FlushDeferred: changes were made that the views have not
    // heard of.
    bool changedWhileOff_ = false;
};

// ---------------------------------------------------------------------------
// Drawing and editing of the special cell types.

class SpreadDelegate : public QStyledItemDelegate {
public:
    explicit SpreadDelegate(TSpread* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Buttons and pictures are drawn here, everything else by the standard delegate. Because the
    // base class is skipped for these two, back colour and selection have to be painted here too.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const SpreadModel::Cell* c = grid_->model_->Find(index.column() + 1, index.row() + 1);
        if (!c || (c->type.Type != SS_TYPE_BUTTON && c->type.Type != SS_TYPE_PICTURE)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        if (!IsSpecial(c->back)) p->fillRect(option.rect, ToQColor(c->back));
        if (c->type.Type == SS_TYPE_BUTTON) {
            QStyleOptionButton b;
            // The pixel left free on each side keeps the button's frame off the grid lines.
            b.rect = option.rect.adjusted(1, 1, -1, -1);
            b.text = c->type.Text;
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            b.fontMetrics = option.fontMetrics;
            grid_->style()->drawControl(QStyle::CE_PushButton, &b, p, grid_);
            return;
        }
        // A handle that is null or has been deleted gives a null image, and the cell then shows
        // just its background.
        QImage image = BitmapImage(c->type.Picture);
        if (!image.isNull()) {
            // Fits the picture into the cell less a pixel on each side, keeping its proportions: a
            // 200 by 100 picture in a 52 by 32 cell has 50 by 30 to use and becomes 50 by 25,
            // centred.
            QSize size = image.size().scaled(option.rect.size() - QSize(2, 2), Qt::KeepAspectRatio);
            QRect target(QPoint(0, 0), size);
            target.moveCenter(option.rect.center());
            // The painter is shared with the cells drawn after this one, so the smoothing hint
            // must not remain set.
            p->save();
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(target, image);
            p->restore();
        }
        // The highlight goes over the picture, and translucent, since painted underneath it would
        // be covered and painted solid it would hide the picture.
        if (option.state & QStyle::State_Selected) {
            QColor sel = option.palette.highlight().color();
            sel.setAlpha(80);
            p->fillRect(option.rect, sel);
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const SpreadModel::Cell* c = grid_->model_->Find(index.column() + 1, index.row() + 1);
        if (c && c->type.Type == SS_TYPE_COMBOBOX) {
            auto* box = new QComboBox(parent);
            // The items of a combo box are held in one string, separated by tab characters, so an
            // item cannot contain a tab.
            box->addItems(c->type.Text.split(QLatin1Char('\t')));
            return box;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // A cell without a record accepts up to 1024 characters. A MaxLen of 0 leaves the line
            // edit at its own limit.
            int maxLen = c ? c->type.MaxLen : 1024;
            if (maxLen > 0) edit->setMaxLength(maxLen);
        }
        return w;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const SpreadModel::Cell* c = grid_->model_->Find(index.column() + 1, index.row() + 1);
            // The choice is restored by position and not by text, so two items with equal texts
            // are told apart.
            box->setCurrentIndex(c ? c->curSel : -1);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            int col = index.column() + 1, row = index.row() + 1;
            SpreadModel::Cell& c = grid_->model_->At(col, row);
            int sel = box->currentIndex();
            // Closing the editor without a new choice changes nothing and must not send a
            // notification.
            if (sel == c.curSel) return;
            c.curSel = sel;
            c.text = sel >= 0 ? box->itemText(sel) : QString();
            // The record is complete and announced before the notification goes out, so a handler
            // that reads the cell finds the new choice.
            grid_->model_->Changed(col, row);
            grid_->NotifyCell(SSM_COMBOSELCHANGE, col, row);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TSpread* grid_;
};

// ---------------------------------------------------------------------------
// The grid.

namespace {

// Turns selection ranges into sorted row intervals, counted from 1 with both ends included. A
// range that spans only some columns still counts its rows.
std::vector<std::pair<int, int>> RowIntervals(const QItemSelection& sel) {
    std::vector<std::pair<int, int>> v;
    for (const QItemSelectionRange& r : sel) v.emplace_back(r.top() + 1, r.bottom() + 1);
    std::sort(v.begin(), v.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& iv : v) {
        // Needs the sorting above. Adding 1 joins intervals that merely touch: (1,3), (4,6) and
        // (9,9) become (1,6) and (9,9). As nothing overlaps afterwards, row counts can be summed.
        if (!merged.empty() && iv.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, iv.second);
        else
            merged.push_back(iv);
    }
    return merged;
}

}  // namespace


TSpread::TSpread(QWidget* parent) : QTableView(parent) {
    model_ = new SpreadModel(this);
    // The model must be set before the connections below, because setModel gives the view a new
    // selection model and signals of the earlier one would be of no use.
    setModel(model_);
    setItemDelegate(new SpreadDelegate(this));
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(64);
    setWordWrap(false);
    ApplyMode();
    // Marks the cached row intervals as outdated. Removing rows or columns is connected as well,
    // because it moves or shortens the selection.
    auto dirty = [this] { selDirty_ = true; };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, dirty);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, dirty);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, dirty);
    connect(model_, &QAbstractItemModel::modelReset, this, dirty);
}

// Works out the intervals on the first request after a change, so repeated questions about a large
// selection are cheap. The reference shows other content after the next recalculation; copy it to
// keep it across a selection change.
const std::vector<std::pair<int, int>>& TSpread::SelectedRows() const {
    if (selDirty_) {
        selRows_ = RowIntervals(selectionModel()->selection());
        selDirty_ = false;
    }
    return selRows_;
}

TSpread::~TSpread() {
    // Pictures still held by cells go with the grid.
    for (auto& [key, cell] : model_->Cells())
        if (cell.type.Type == SS_TYPE_PICTURE && cell.type.Picture) DeleteBitmapHandle(cell.type.Picture);
}

void TSpread::SetOwner(HWND owner, int controlId) {
    owner_ = owner;
    controlId_ = controlId;
}

// Hands back the previous callback, so a caller can restore it or pass calls on to it.
TSpread::NotifyCallback TSpread::SetNotifyCallback(NotifyCallback cb) {
    NotifyCallback old = std::move(callback_);
    callback_ = std::move(cb);
    return old;
}

// A callback takes the place of the owner window: with one set, the owner gets nothing. With
// neither, the result is 0.
LRESULT TSpread::Notify(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (callback_) return callback_(this, msg, wParam, lParam);
    if (owner_) return brelo::SendMessage(owner_, msg, wParam, lParam);
    return 0;
}

void TSpread::NotifyCell(UINT msg, int col, int row) {
    // The coordinate lives on the stack for the length of the call, so a receiver has to copy it
    // to use it later.
    SS_CELLCOORD coord{col, row};
    Notify(msg, static_cast<WPARAM>(controlId_), reinterpret_cast<LPARAM>(&coord));
}

// Size.
int TSpread::GetMaxRows() const { return model_->rows_; }
int TSpread::GetMaxCols() const { return model_->cols_; }
void TSpread::SetMaxRows(int rows) { model_->SetRows(rows); }
void TSpread::SetMaxCols(int cols) { model_->SetCols(cols); }

void TSpread::SetColHeaderRows(int rows) {
    // There is at least one header row, which GetRowHeight relies on when it divides by this
    // number.
    headerRows_ = std::max(1, rows);
    // Going from 2 header rows to 1 removes the records of row SS_HEADER + 1. The test for
    // negative rows spares the ordinary cells, whose numbers are larger too.
    model_->DropCells([&](int, int row) { return row < 0 && row >= SS_HEADER + headerRows_; });
    if (model_->cols_ > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, model_->cols_ - 1);
}

// The unit for column widths. The minimum of 1 keeps GetColWidth from dividing by 0.
double TSpread::CharWidth() const {
    QFontMetrics fm(font());
    return std::max(1, fm.averageCharWidth());
}

double TSpread::GetColWidth(int col) const { return GetColWidthInPixels(col) / CharWidth(); }
void TSpread::SetColWidth(int col, double width) {
    // Widths count average characters: 10 characters at 7 pixels each make 70 pixels. A negative
    // width is taken as 0.
    SetColWidthInPixels(col, static_cast<int>(std::lround(std::max(0.0, width) * CharWidth())));
}
// Column 0 is the row header; a column outside the grid has width 0.
int TSpread::GetColWidthInPixels(int col) const {
    if (col == 0) return verticalHeader()->width();
    if (col < 1 || col > model_->cols_) return 0;
    return columnWidth(col - 1);
}
namespace {
// Resizes sections of a header without the header working out where every
// section lies at each resize (on a sheet of many columns or rows, a
// loop of resizes would cost the square of their number); it repaints once.
template <typename Fn>
void ResizeSections(QHeaderView* header, Fn resize) {
    // Updates are switched back on only if they were on at the start, so a call made while redraw
    // is off does not end that state early.
    const bool on = header->updatesEnabled();
    if (on) header->setUpdatesEnabled(false);
    resize();
    if (on) {
        header->setUpdatesEnabled(true);
        header->viewport()->update();
    }
}
}  // namespace

void TSpread::SetColWidthInPixels(int col, int pixels) {
    pixels = std::max(0, pixels);
    if (col == 0 || col == SS_HEADER) {
        verticalHeader()->setFixedWidth(pixels);
    } else if (col == SS_ALLCOLS) {
        ResizeSections(horizontalHeader(), [&] {
            // The default size is for columns added later; the loop sets those that exist,
            // including ones that had a width of their own.
            horizontalHeader()->setDefaultSectionSize(pixels);
            for (int c = 0; c < model_->cols_; ++c) setColumnWidth(c, pixels);
        });
    } else if (col >= 1 && col <= model_->cols_) {
        ResizeSections(horizontalHeader(), [&] { setColumnWidth(col - 1, pixels); });
    }
}

namespace {
// Row heights are in points, 72 to the inch, on a screen taken as 96 pixels to the inch: 12 points
// are 16 pixels.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
}

double TSpread::GetRowHeight(int row) const {
    row = SpreadModel::Norm(row);
    // The Qt header is one strip for all header rows, so its height is shared out among them: 40
    // pixels with 2 header rows are 15 points each.
    if (row < 0) return horizontalHeader()->height() / kPixelsPerPoint / headerRows_;
    if (row < 1 || row > model_->rows_) return 0;
    return rowHeight(row - 1) / kPixelsPerPoint;
}
void TSpread::SetRowHeight(int row, double height) {
    int px = static_cast<int>(std::lround(std::max(0.0, height) * kPixelsPerPoint));
    row = SpreadModel::Norm(row);
    if (row < 0) {
        // The height given is that of one header row; the strip gets it once for each of them.
        horizontalHeader()->setFixedHeight(px * headerRows_);
    } else if (row == SS_ALLCOLS) {
        verticalHeader()->setDefaultSectionSize(px);
    } else if (row >= 1 && row <= model_->rows_) {
        ResizeSections(verticalHeader(), [&] { setRowHeight(row - 1, px); });
    }
}

bool TSpread::IsColHidden(int col) const { return col >= 1 && col <= model_->cols_ && isColumnHidden(col - 1); }
// Column 0 hides or shows the whole row header; other columns outside the grid are ignored.
void TSpread::SetColHidden(int col, bool hidden) {
    if (col == 0)
        verticalHeader()->setVisible(!hidden);
    else if (col >= 1 && col <= model_->cols_)
        setColumnHidden(col - 1, hidden);
}

// Cells.
QString TSpread::GetText(int col, int row) const { return model_->TextOf(col, row, model_->Find(col, row)); }

void TSpread::SetText(int col, int row, const QString& text) {
    if (!model_->Valid(col, row)) return;
    SpreadModel::Cell& c = model_->At(col, row);
    c.text = text;
    // Keeps a combo box's choice in step with its text: the first item equal to it is chosen, or
    // -1 when there is none, in which case the text is stored all the same.
    if (c.type.Type == SS_TYPE_COMBOBOX) c.curSel = static_cast<int>(c.type.Text.split(QLatin1Char('\t')).indexOf(text));
    model_->Changed(col, row);
}

// What the cell stands for, which is not its text for every type: a button gives its caption, and
// a check box gives "0" for anything but "1", an untouched empty one included.
QString TSpread::GetValue(int col, int row) const {
    const SpreadModel::Cell* c = model_->Find(col, row);
    if (!c) return {};
    if (c->type.Type == SS_TYPE_BUTTON) return c->type.Text;
    if (c->type.Type == SS_TYPE_CHECKBOX) return c->text == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    return model_->TextOf(col, row, c);
}

// A check box takes only "1" as ticked, so "yes" is stored as "0". Other types go through SetText,
// which also adjusts a combo box's choice and announces the change itself.
void TSpread::SetValue(int col, int row, const QString& text) {
    if (!model_->Valid(col, row)) return;
    SpreadModel::Cell& c = model_->At(col, row);
    if (c.type.Type == SS_TYPE_CHECKBOX)
        c.text = text == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    else
        return SetText(col, row, text);
    model_->Changed(col, row);
}

QString TSpread::GetCellNote(int col, int row) const {
    const SpreadModel::Cell* c = model_->Find(col, row);
    return c ? c->note : QString();
}
void TSpread::SetCellNote(int col, int row, const QString& note) {
    if (!model_->Valid(col, row)) return;
    model_->At(col, row).note = note;
    model_->Changed(col, row);
}

// For a source cell this is the prototype's type. A cell without a record gives the default type,
// not a failure.
void TSpread::GetCellType(int col, int row, SS_CELLTYPE* type) const {
    if (!type) return;
    const SpreadModel::Cell* c = model_->Find(col, row);
    *type = c ? c->type : SS_CELLTYPE();
}

void TSpread::SetCellType(int col, int row, const SS_CELLTYPE& type) {
    if (!model_->Valid(col, row)) return;
    SpreadModel::Cell& c = model_->At(col, row);
    bool wasCombo = c.type.Type == SS_TYPE_COMBOBOX;
    c.type = type;
    if (type.Type == SS_TYPE_COMBOBOX) {
        // Replacing the items of a combo box keeps the chosen position, while any change to or
        // from a combo box clears it. The cell's text stays in either case.
        if (!wasCombo) c.curSel = -1;
    } else {
        c.curSel = -1;
    }
    model_->Changed(col, row);
}

// This and the functions after it only fill in a description; SetCellType puts it on a cell. Each
// starts from a default one, so nothing is carried over when the same variable is used again.
void TSpread::SetTypeEdit(SS_CELLTYPE* t, std::uint32_t style, int maxLen, int charSet, int charCase) {
    *t = SS_CELLTYPE();
    t->Type = SS_TYPE_EDIT;
    t->Style = style;
    t->MaxLen = maxLen;
    t->Values[0] = charSet;
    t->Values[1] = charCase;
}
void TSpread::SetTypeStaticText(SS_CELLTYPE* t, std::uint32_t style) {
    *t = SS_CELLTYPE();
    t->Type = SS_TYPE_STATICTEXT;
    t->Style = style;
    t->MaxLen = 0;
}
void TSpread::SetTypeButton(SS_CELLTYPE* t, std::uint32_t style, const QString& caption,
                            std::array<std::int32_t, 7> values) {
    *t = SS_CELLTYPE();
    t->Type = SS_TYPE_BUTTON;
    t->Style = style;
    t->MaxLen = 0;
    // The caption is part of the type and not of the cell's text, so SetText does not change what
    // the button shows.
    t->Text = caption;
    std::copy(values.begin(), values.end(), t->Values.begin());
}
void TSpread::SetTypeComboBox(SS_CELLTYPE* t, std::uint32_t style, const QString& items) {
    *t = SS_CELLTYPE();
    t->Type = SS_TYPE_COMBOBOX;
    t->Style = style;
    t->MaxLen = 0;
    // The items come as one string separated by tabs, the form in which the editor, SetText and
    // SendCellMessage split it.
    t->Text = items;
}
// The tick is not part of the type: it is in the cell's text, where SetValue and the user's click
// put it.
void TSpread::SetTypeCheckBox(SS_CELLTYPE* t, std::uint32_t style, const QString& text) {
    *t = SS_CELLTYPE();
    t->Type = SS_TYPE_CHECKBOX;
    t->Style = style;
    t->MaxLen = 0;
    t->Text = text;
}
void TSpread::SetTypePicture(SS_CELLTYPE* t, std::uint32_t style, HBITMAP picture) {
    *t = SS_CELLTYPE();
    t->Type = SS_TYPE_PICTURE;
    t->Style = style;
    t->MaxLen = 0;
    // Only the handle is stored. The image must stay in the bitmap table as long as the cell is to
    // show it, and the grid deletes the handles its cells still hold when it is destroyed.
    t->Picture = picture;
}

// Answers combo box messages for a cell as a window would. -1 stands both for "nothing chosen" and
// for a refusal, that is a cell outside the grid, another cell type or an unknown message.
LRESULT TSpread::SendCellMessage(int col, int row, UINT msg, WPARAM wParam, LPARAM) {
    if (!model_->Valid(col, row)) return -1;
    SpreadModel::Cell& c = model_->At(col, row);
    if (c.type.Type != SS_TYPE_COMBOBOX) return -1;
    QStringList items = c.type.Text.split(QLatin1Char('\t'));
    switch (msg) {
        case CB_GETCURSEL: return c.curSel;
        case CB_GETCOUNT: return items.size();
        case CB_SETCURSEL: {
            // The parameter is unsigned, so a caller's -1 arrives as a huge number. Read as signed
            // it is -1 again and clears the choice, as does any position from the number of items
            // upwards: with 3 items, 0 to 2 are valid.
            auto sel = static_cast<std::intptr_t>(wParam);
            if (sel < 0 || sel >= items.size()) {
                c.curSel = -1;
                c.text.clear();
                model_->Changed(col, row);
                return -1;
            }
            c.curSel = static_cast<int>(sel);
            c.text = items[c.curSel];
            // The views are told, but no SSM_COMBOSELCHANGE goes out; that is sent for choices the
            // user makes in the editor.
            model_->Changed(col, row);
            return c.curSel;
        }
        default: return -1;
    }
}

// Ranges: visits every valid cell coordinate of the range.
namespace {

// Goes row by row, header rows first. With 2 header rows, columns 2 to 3 and rows 0 to 1, the
// function runs 6 times: for both header rows and then row 1, with two columns each.
template <typename Fn>
void ForRange(int cols, int rows, int headerRows, int col1, int row1, int col2, int row2, Fn fn) {
    NormalizeRange(cols, rows, col1, row1, col2, row2);
    std::vector<int> rowList;
    if (row1 < 0) {
        // Header rows number upwards from SS_HEADER, so a negative last row ends the list among
        // them.
        for (int k = 0; k < headerRows && SS_HEADER + k <= row2; ++k) rowList.push_back(SS_HEADER + k);
        if (row2 >= 1)
            for (int r = 1; r <= row2; ++r) rowList.push_back(r);
    } else {
        for (int r = std::max(1, row1); r <= row2; ++r) rowList.push_back(r);
    }
    for (int r : rowList)
        for (int c = col1; c <= col2; ++c) fn(c, r);
}

}  // namespace

// The cells of a range whose setting is being changed. A range that takes
// in the text source's whole block changes the source's prototype record
// instead of its cells: then only the cells that have records of their
// own and those outside the block are visited, so the work follows the
// cells that hold something, not the size of the sheet. The row headers
// (column 0) of the block's rows are left to their records too.
template <typename Fn>
void TSpread::ForCellsOfRange(int col1, int row1, int col2, int row2, bool whole, Fn fn) {
    // The caller takes `whole` from CoversSource and changes the prototype itself; this function
    // sees to the cells that the prototype does not reach.
    SpreadModel& m = *model_;
    if (!whole) {
        ForRange(m.cols_, m.rows_, headerRows_, col1, row1, col2, row2, fn);
        return;
    }
    NormalizeRange(m.cols_, m.rows_, col1, row1, col2, row2);
    const auto inRange = [&](int c, int r) {
        if (c < col1 || c > col2 || r > row2) return false;
        if (r < 0) return row1 < 0 && r < SS_HEADER + headerRows_;
        return r >= std::max(1, row1);
    };
    std::vector<std::pair<int, int>> visit;
    // The coordinates are gathered first and the function called later, because it usually goes
    // through At, which can add records and so upset a running iteration over the map.
    for (const auto& [key, cell] : m.Cells()) {
        const int c = static_cast<int>(static_cast<std::uint32_t>(key >> 32));
        // Converting back to int restores the negative numbers of the header rows, which inRange
        // depends on.
        const int r = static_cast<int>(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
        if (inRange(c, r)) visit.emplace_back(c, r);
    }
    // The map has no useful order; sorting gives the row by row order of ForRange.
    std::sort(visit.begin(), visit.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    const auto other = [&](int c, int r) {
        // Cells with records have had their turn already. An untouched row header beside the block
        // is left out, since a new, empty record there would replace the row number that
        // headerData shows.
        if (!m.HasRecord(c, r) && !(c == 0 && m.InSource(1, r))) fn(c, r);
    };
    for (const auto& [c, r] : visit) fn(c, r);
    if (row1 < 0)
        for (int k = 0; k < headerRows_ && SS_HEADER + k <= row2; ++k)
            for (int c = col1; c <= col2; ++c) other(c, SS_HEADER + k);
    const int firstRow = std::max(1, row1);
    // With a block of 5 columns by 1000 rows in a grid of 8 by 1200, the loops below visit columns
    // 6 to 8 of rows 1 to 1000 and then all columns of rows 1001 to 1200. The 5000 block cells are
    // not touched one by one.
    const int blockRows = std::min(row2, m.SourceRows());
    // Columns right of the block in its rows, and whole rows below it.
    for (int r = firstRow; r <= blockRows; ++r)
        for (int c = std::max(col1, m.SourceCols() + 1); c <= col2; ++c) other(c, r);
    for (int r = std::max(firstRow, m.SourceRows() + 1); r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) other(c, r);
}

void TSpread::SetColor(int col, int row, COLORREF back, COLORREF fore) {
    if (!model_->Valid(col, row)) return;
    SpreadModel::Cell& c = model_->At(col, row);
    c.back = back;
    c.fore = fore;
    model_->Changed(col, row);
}

void TSpread::SetColorRange(int col1, int row1, int col2, int row2, COLORREF back, COLORREF fore) {
    // When the range takes in the whole block, the prototype takes the colours for all its cells
    // at once. A smaller range gives each of its cells a record instead.
    const bool whole = model_->CoversSource(col1, row1, col2, row2);
    if (whole) {
        model_->Proto().back = back;
        model_->Proto().fore = fore;
    }
    ForCellsOfRange(col1, row1, col2, row2, whole, [&](int c, int r) {
        SpreadModel::Cell& cell = model_->At(c, r);
        cell.back = back;
        cell.fore = fore;
    });
    // One signal for the range in place of one for each cell, which matters on large sheets.
    model_->ChangedRange(col1, row1, col2, row2);
}

// A special back colour is reported as white, so callers can calculate with it. The text colour is
// returned as stored and may still be a special value. Either pointer may be null.
void TSpread::GetColor(int col, int row, COLORREF* back, COLORREF* fore) const {
    const SpreadModel::Cell* c = model_->Find(col, row);
    COLORREF b = c ? c->back : SS_COLOR_DEFAULT;
    // The grid's default back is the window colour.
    if (IsSpecial(b)) b = RGB(255, 255, 255);
    if (back) *back = b;
    if (fore) *fore = c ? c->fore : SS_COLOR_WINDOWTEXT;
}

void TSpread::SetCellFont(int col, int row, const QFont& font) {
    if (!model_->Valid(col, row)) return;
    model_->At(col, row).font = std::make_shared<QFont>(font);
    model_->Changed(col, row);
}

void TSpread::SetFontRange(int col1, int row1, int col2, int row2, const QFont& font) {
    // All cells of the range share one font object, so a large range costs a pointer for each cell
    // and not a font.
    auto shared = std::make_shared<QFont>(font);
    const bool whole = model_->CoversSource(col1, row1, col2, row2);
    if (whole) model_->Proto().font = shared;
    ForCellsOfRange(col1, row1, col2, row2, whole, [&](int c, int r) {
        model_->At(c, r).font = shared;
    });
    bool headers = row1 <= 0;
    // The header widget has a font of its own, and this also reaches header sections without a
    // record.
    if (headers) horizontalHeader()->setFont(font);
    model_->ChangedRange(col1, row1, col2, row2);
}

QFont TSpread::GetCellFont(int col, int row) const {
    const SpreadModel::Cell* c = model_->Find(col, row);
    return c && c->font ? *c->font : font();
}

void TSpread::SetSelColor(COLORREF back, COLORREF fore) {
    selBack_ = back;
    selFore_ = fore;
    QPalette pal = palette();
    // The default palette is read as well as the current one, so a special colour brings back the
    // original highlight after an earlier call has replaced it.
    QPalette def = QApplication::palette(this);
    pal.setColor(QPalette::Highlight, IsSpecial(back) ? def.color(QPalette::Highlight) : ToQColor(back));
    // A special text colour depends on the back: with the default highlight it is the palette's
    // matching text colour, while on a highlight colour of the caller's own it is black.
    pal.setColor(QPalette::HighlightedText,
                 IsSpecial(fore) ? (IsSpecial(back) ? def.color(QPalette::HighlightedText) : QColor(Qt::black))
                                 : ToQColor(fore));
    setPalette(pal);
}

void TSpread::SetScrollBarStyle(int style) {
    // 3: scroll bars only where the content needs them.
    Qt::ScrollBarPolicy p = style == 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    setHorizontalScrollBarPolicy(p);
    setVerticalScrollBarPolicy(p);
}

void TSpread::SetEnhancedColumnHeaderColors(const std::vector<COLORREF>& colors) {
    colHeaderColors_ = colors;
    // An empty list is only remembered, and front() and back() below need at least one entry.
    if (colors.empty()) return;
    // The header's face colour; a palette keeps painting on the fast path of
    // the style (a style sheet would route every cell through it).
    QPalette pal = horizontalHeader()->palette();
    pal.setColor(QPalette::Button, ToQColor(colors.front()));
    pal.setColor(QPalette::Window, ToQColor(colors.front()));
    pal.setColor(QPalette::Mid, ToQColor(colors.back()));
    horizontalHeader()->setPalette(pal);
}

void TSpread::SetEnhancedRowHeaderColors(const std::vector<COLORREF>& colors) {
    rowHeaderColors_ = colors;
    // The row header takes its face from the third colour, so a shorter list is stored without any
    // effect on the look.
    if (colors.size() < 3) return;
    QPalette pal = verticalHeader()->palette();
    pal.setColor(QPalette::Button, ToQColor(colors[2]));
    pal.setColor(QPalette::Window, ToQColor(colors[2]));
    pal.setColor(QPalette::Mid, ToQColor(colors.back()));
    verticalHeader()->setPalette(pal);
}

int TSpread::GetMaxTextCellSize(int col, int row) const {
    // Fractional widths: the view cuts a text short that is a fraction of a
    // pixel wider than its room.
    QFontMetricsF fm(GetCellFont(col, row));
    // Measures the shown text, so a very long text counts only up to its cut, and the widest of
    // its lines decides.
    const QStringList lines = model_->ShownOf(col, row, model_->Find(col, row)).split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    // The view draws a cell's text inside a margin on either side, in the
    // column's width less its grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // A text 50.2 pixels wide with a margin of 3 needs 51 + 6 pixels, and 58 with the grid line.
    return static_cast<int>(std::ceil(width)) + 2 * margin + (showGrid() ? 1 : 0);
}

// Locks and settings.
void TSpread::SetLock(int col, int row, bool lock) {
    if (!model_->Valid(col, row)) return;
    model_->At(col, row).locked = lock;
    model_->Changed(col, row);
}

// Follows the same pattern as SetColorRange: locking the whole block changes the prototype and
// leaves its cells without records.
void TSpread::SetLockRange(int col1, int row1, int col2, int row2, bool lock) {
    const bool whole = model_->CoversSource(col1, row1, col2, row2);
    if (whole) model_->Proto().locked = lock;
    ForCellsOfRange(col1, row1, col2, row2, whole, [&](int c, int r) {
        model_->At(c, r).locked = lock;
    });
    model_->ChangedRange(col1, row1, col2, row2);
}

// A cell without a record is unlocked, in agreement with what flags() allows.
bool TSpread::GetLock(int col, int row) const {
    const SpreadModel::Cell* c = model_->Find(col, row);
    return c && c->locked;
}

void TSpread::SetBool(int option, bool value) {
    options_[option] = value;
    // Option 8 is the grid's redraw switch: filling many cells with it off
    // repaints once at the end.
    if (option == 8) {
        // Updates go on before the flush, because Qt drops repaint requests made while a widget's
        // updates are off.
        setUpdatesEnabled(value);
        if (value) {
            model_->FlushDeferred();
            viewport()->update();
        }
    }
}

// Every other option is false until it is set; most are merely remembered for the caller.
bool TSpread::GetBool(int option) const {
    auto it = options_.find(option);
    if (it != options_.end()) return it->second;
    return option == 8;  // redraw is on until switched off
}

bool TSpread::GetColUserFlag(int col) const {
    auto it = colFlags_.find(col);
    return it != colFlags_.end() && it->second;
}
bool TSpread::GetRowUserFlag(int row) const {
    auto it = rowFlags_.find(row);
    return it != rowFlags_.end() && it->second;
}

// The mode works in two places: ApplyMode sets how the view selects and starts editing, and
// flags() reads mode_ to decide what a cell permits.
void TSpread::SetOperationMode(int mode) {
    mode_ = mode;
    ApplyMode();
}

// Mode 1 selects one row at a time, mode 5 several rows, both without editing. Any other value
// gives the editable sheet with cell selection, though flags() then makes cells editable only in
// mode 0.
void TSpread::ApplyMode() {
    switch (mode_) {
        case 1:
            setEditTriggers(NoEditTriggers);
            setSelectionBehavior(SelectRows);
            setSelectionMode(SingleSelection);
            break;
        case 5:
            setEditTriggers(NoEditTriggers);
            setSelectionBehavior(SelectRows);
            setSelectionMode(ExtendedSelection);
            break;
        default:
            setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
            setSelectionBehavior(SelectItems);
            setSelectionMode(ExtendedSelection);
            break;
    }
}

bool TSpread::IsEditModeOn() const { return state() == EditingState; }

// For use by a handler while the grid is still dealing with a click: the flag makes
// mousePressEvent leave out the rest of its notifications.
void TSpread::DropCellAction() {
    dropClick_ = true;
    if (state() == EditingState) {
        QModelIndex i = currentIndex();
        // The text is committed before the editor closes, or what the user has typed would be
        // lost.
        if (QWidget* editor = indexWidget(i)) commitData(editor);
        closePersistentEditor(i);
        setState(NoState);
        // The editor held the keyboard focus, so it is brought back to the grid.
        setFocus();
    }
}



long TSpread::SelModeSendMessage(int request, long a, long b, long c) {
    QItemSelectionModel* sm = selectionModel();
    switch (request) {
        case 1:
            sm->clearSelection();
            return 0;
        case 4: {
            long n = 0;
            // Both ends belong to an interval, hence the 1: (1,6) and (9,9) make 7 rows.
            for (const auto& iv : SelectedRows()) n += iv.second - iv.first + 1;
            return n;
        }
        case 6: {
            // a: select (1) or deselect (0); b..c: the rows.
            if (model_->rows_ < 1 || model_->cols_ < 1) return 0;
            // The rows may come in either order and are cut to the grid: 8 and 3 in a grid of 5
            // rows select 3 to 5. A range wholly outside gives 0.
            long r1 = std::min(b, c), r2 = std::max(b, c);
            r1 = std::max(1L, r1);
            r2 = std::min(static_cast<long>(model_->rows_), r2);
            if (r1 > r2) return 0;
            QItemSelection range(model_->index(static_cast<int>(r1 - 1), 0),
                                 model_->index(static_cast<int>(r2 - 1), model_->cols_ - 1));
            // Adds to or takes from the present selection without clearing it; the Rows flag
            // extends the change to whole rows.
            sm->select(range, (a ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                  QItemSelectionModel::Rows);
            return 1;
        }
        // Gives the next selected row after row a, or -1, so starting at 0 and passing each result
        // back in visits them all.
        case 9: {
            const auto& rows = SelectedRows();
            // The first interval that ends after row a.
            auto it = std::upper_bound(rows.begin(), rows.end(), a,
                                       [](long row, const std::pair<int, int>& iv) { return row < iv.second; });
            if (it == rows.end()) return -1;
            // With intervals (1,6) and (9,9), a = 3 stays in the first and gives max(1, 4) = 4.
            // For a = 6 the first no longer ends after it, so the second gives max(9, 7) = 9.
            return std::max<long>(it->first, a + 1);
        }
        default: return 0;
    }
}

std::vector<std::pair<int, int>> TSpread::GetSelectBlocks() const {
    auto v = SelectedRows();
    // A selection of all rows is reported as the single pair -1, -1; callers must check for it
    // before using the numbers as rows.
    if (v.size() == 1 && model_->rows_ > 0 && v[0].first == 1 && v[0].second == model_->rows_) return {{-1, -1}};
    return v;
}

// Without a current cell the answer is column 1, row 1, even in an empty grid.
void TSpread::GetActiveCell(int* col, int* row) const {
    QModelIndex i = currentIndex();
    if (col) *col = i.isValid() ? i.column() + 1 : 1;
    if (row) *row = i.isValid() ? i.row() + 1 : 1;
}

void TSpread::SetActiveCell(int col, int row) {
    if (model_->rows_ < 1 || model_->cols_ < 1) return;
    // A column below 1 means "keep the current column", or the first when there is no current
    // cell. Numbers past the end are taken as the last column.
    int c = col < 1 ? (currentIndex().isValid() ? currentIndex().column() : 0) : std::min(col, model_->cols_) - 1;
    int r = std::clamp(row, 1, model_->rows_) - 1;
    // NoUpdate moves the current cell and leaves the selection as it is.
    selectionModel()->setCurrentIndex(model_->index(r, c), QItemSelectionModel::NoUpdate);
}

void TSpread::ShowCell(int col, int row, int placement) {
    if (model_->rows_ < 1 || model_->cols_ < 1) return;
    // An invalid index has column -1, which the maximum turns into the first column.
    int c = col < 1 ? std::max(0, currentIndex().column()) : std::min(col, model_->cols_) - 1;
    int r = std::clamp(row, 1, model_->rows_) - 1;
    ScrollHint hint = EnsureVisible;
    if (placement == 2 || placement == 4) hint = PositionAtTop;
    if (placement == 3) hint = PositionAtCenter;
    scrollTo(model_->index(r, c), hint);
    // Has to follow scrollTo, which may itself scroll sideways to bring the cell into view.
    if (placement == 4) horizontalScrollBar()->setValue(0);
}

void TSpread::ClearRange(int col1, int row1, int col2, int row2) {
    int cols = model_->cols_, rows = model_->rows_;
    // Taken before anything is removed, as it decides at the end whether the source goes or stays.
    const bool wholeSource = model_->CoversSource(col1, row1, col2, row2);
    std::size_t area = 0;
    ForRange(cols, rows, headerRows_, col1, row1, col2, row2, [&](int, int) { ++area; });
    // Chooses the shorter way: clearing a large range in a sheet with few records goes through the
    // records, and a small range erases its cells one by one.
    if (area > model_->CellCount()) {
        // Walk the stored cells instead of the (larger) range.
        int c1 = (col1 == SS_ALLCOLS || col1 == SS_HEADER || col1 < 0) ? 0 : col1;
        int c2 = (col2 < 0 || col2 > cols) ? cols : col2;
        int r1 = row1 == 0 ? SS_HEADER : row1;
        int r2 = row2 == 0 ? SS_HEADER : (row2 == -1 || row2 > rows ? rows : row2);
        model_->DropCells([&](int c, int r) {
            if (c < c1 || c > c2) return false;
            // A first row of -1 is negative too, so clearing everything takes the header rows
            // along.
            if (r < 0) return r1 < 0 && r <= r2;
            return r >= std::max(1, r1) && r <= r2;
        });
    } else {
        ForRange(cols, rows, headerRows_, col1, row1, col2, row2,
                 [&](int c, int r) { model_->Cells().erase(Key(c, r)); });
    }
    if (wholeSource) {
        // With its whole block cleared, the source is no longer needed; dropping it spares an
        // empty record for each of its cells.
        model_->DropSource();
    } else {
        // Cleared cells of the source's block hold an empty record of their own.
        ForRange(cols, rows, headerRows_, col1, row1, col2, row2, [&](int c, int r) {
            // Without a record, Find would fall back to the prototype and the source's text would
            // show again in the cleared cell.
            if (model_->InSource(c, r)) model_->Cells()[Key(c, r)] = SpreadModel::Cell{};
        });
    }
    model_->ChangedAll();
}

// Shows cols by rows texts from the source without storing them; type and font go into the shared
// prototype. Records already in the grid still hide the source, so clear them first for a fresh
// sheet. The size of the grid is not changed here.
void TSpread::SetTextSource(std::shared_ptr<const SpreadTextSource> source, int cols, int rows, const SS_CELLTYPE& type,
                            const QFont& font) {
    SpreadModel::Cell proto;
    proto.type = type;
    proto.font = std::make_shared<QFont>(font);
    model_->SetSource(std::move(source), cols, rows, std::move(proto));
    model_->ChangedAll();
}

// Events.
void TSpread::mousePressEvent(QMouseEvent* e) {
    // The cell under the mouse is found before the base class handles the press, which may scroll
    // the view or change the current cell.
    QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() == Qt::RightButton) {
        SS_RBUTTON rb;
        rb.RButtonType = 1;
        rb.Col = i.isValid() ? i.column() + 1 : -1;
        rb.Row = i.isValid() ? i.row() + 1 : -1;
        // Event positions count from the viewport; going through global coordinates gives a
        // position in the whole grid, headers included.
        QPoint p = mapFromGlobal(e->globalPosition().toPoint());
        rb.xPos = p.x();
        rb.yPos = p.y();
        Notify(SSM_RBUTTON, static_cast<WPARAM>(controlId_), reinterpret_cast<LPARAM>(&rb));
        // Leaving before the base class runs keeps the selection as it was under a right click.
        return;
    }
    // Cleared before the base call, because that call can set off notifications whose handlers use
    // DropCellAction; the flag is tested right after it.
    dropClick_ = false;
    QTableView::mousePressEvent(e);
    if (!i.isValid() || e->button() != Qt::LeftButton || dropClick_) return;
    int col = i.column() + 1, row = i.row() + 1;
    // Looked up only after the base call, since a handler that ran meanwhile may have changed or
    // removed the record.
    const SpreadModel::Cell* c = model_->Find(col, row);
    if (c && c->type.Type == SS_TYPE_BUTTON) {
        // Makes the button's cell current before its handler runs, so that GetActiveCell names the
        // button clicked.
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        if (callback_)
            callback_(this, WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(controlId_), SSN_BUTTONCLICKED), 0);
        else if (owner_)
            brelo::SendMessage(owner_, WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(controlId_), SSN_BUTTONCLICKED), 0);
    }
    // Sent for a button cell as well, after its WM_COMMAND.
    NotifyCell(SSM_CLICK, col, row);
}

void TSpread::mouseDoubleClickEvent(QMouseEvent* e) {
    // Found before the base call, which may open an editor over the cell.
    QModelIndex i = indexAt(e->position().toPoint());
    QTableView::mouseDoubleClickEvent(e);
    if (i.isValid() && e->button() == Qt::LeftButton) NotifyCell(SSM_DBLCLK, i.column() + 1, i.row() + 1);
}

void TSpread::keyPressEvent(QKeyEvent* e) {
    std::uint32_t vk = VirtualKeyFromQt(e->key());
    // The view handles the key first, so a receiver of SSM_KEYDOWN sees the current cell where an
    // arrow key has moved it.
    QTableView::keyPressEvent(e);
    if (vk) Notify(SSM_KEYDOWN, static_cast<WPARAM>(controlId_), static_cast<LPARAM>(vk));
}

void TSpread::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        // The cells as the view numbers them for the client: the header row
        // and column count when shown.
        const int headerCol = verticalHeader()->isHidden() ? 0 : 1;
        const int headerRow = horizontalHeader()->isHidden() ? 0 : 1;
        const auto tell = [&](const QItemSelection& part, QAccessible::Event kind) {
            for (const QItemSelectionRange& range : part) {
                if (!range.isValid()) continue;
                const QModelIndex first = range.topLeft();
                QAccessibleEvent event(this, kind);
                // Children are numbered row by row with the headers included. With 5 columns and
                // both headers shown, the first cell is (0 + 1) * (5 + 1) + 0 + 1 = 7.
                event.setChild((first.row() + headerRow) * (model_->cols_ + headerCol) + first.column() + headerCol);
                QAccessible::updateAccessibility(&event);
                // One event for the first valid range is enough to report the change; an event for
                // each cell would make selecting a large sheet slow.
                return;
            }
        };
        tell(selected, QAccessible::SelectionAdd);
        tell(deselected, QAccessible::SelectionRemove);
    }
    // The repaint of the parts that changed; the table view's own handler
    // would first list every selected cell for the client.
    QAbstractItemView::selectionChanged(selected, deselected);
}

void TSpread::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The base class runs first, so a handler of SSM_EDITMODEOFF finds the editor already closed.
    // Without a current cell the coordinates are 0, 0.
    QTableView::closeEditor(editor, hint);
    QModelIndex i = currentIndex();
    NotifyCell(SSM_EDITMODEOFF, i.isValid() ? i.column() + 1 : 0, i.isValid() ? i.row() + 1 : 0);
}

}  // namespace brelo
