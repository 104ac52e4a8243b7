// The property grid's tree view: rows of captions and values built from
// the model, wrapped texts measured, colour swatches, and the editors of
// each kind (drop-down, font dialog, line edit), read-only items greyed.
#include "framework/PropertyGridView.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>

namespace brelo {

// Shows a PropertyGridModel as a two-column tree and sends the user's edits back to it. The model
// calls back through changed, which rebuilds the whole tree, and valueChanged, which refreshes one
// row; the id stored in a row links it to its item. Delegates make the in-place editors and
// measure wrapped rows, while fonts go through a chooser opened by double click. Caption width is
// fitted after each rebuild and resize, and row heights follow from it.
int DisplayDpiY() {
    // At least 1, because the font chooser divides by this value.
    if (QScreen* s = QGuiApplication::primaryScreen()) return std::max(1, int(std::lround(s->logicalDotsPerInchY())));
    return 96;
}

namespace {

// Set on column 1 of item rows only, the column whose delegate reads it back.
constexpr int kIdRole = Qt::UserRole + 1;

// Reads three decimal parts: "255; 128; 0" gives orange. Other part counts set ok to false. Each
// part keeps its low 8 bits, so 256 becomes 0, and text that is no number counts as 0.
QColor FromColorRef(const QString& text, bool* ok) {
    const QStringList parts = text.split(u';');
    *ok = parts.size() == 3;
    if (!*ok) return {};
    return QColor(parts[0].trimmed().toInt() & 0xFF, parts[1].trimmed().toInt() & 0xFF,
                  parts[2].trimmed().toInt() & 0xFF);
}

QIcon Swatch(const QColor& c) {
    QPixmap pm(14, 14);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::black);
    // A one-pixel pen draws one pixel past the given size, so 13 puts the frame on the edge of the
    // 14-pixel square.
    p.drawRect(0, 0, 13, 13);
    return QIcon(pm);
}

// A wrapped text's row is as high as its lines in the column's width (the
// tree view itself measures rows as if columns had no width).
QSize WrappedSizeHint(const QStyledItemDelegate& d, const QStyleOptionViewItem& option, const QModelIndex& index) {
    QStyleOptionViewItem o(option);
    if (const auto* view = qobject_cast<const QTreeView*>(d.parent())) {
        // Column 0 loses one indentation for each level: with a width of 170 and steps of 12, a
        // row under a category has 170 - 24 = 146 for its text. The values column is not indented.
        int width = view->header()->sectionSize(index.column());
        if (index.column() == 0)
            for (QModelIndex p = index; p.isValid(); p = p.parent())
                if (p.parent().isValid() || view->rootIsDecorated()) width -= view->indentation();
        o.rect = QRect(0, 0, std::max(1, width), std::max(1, option.rect.height()));
        o.features |= QStyleOptionViewItem::WrapText;
    }
    // The qualified call goes past the overrides in the delegates below, which call this function
    // and would otherwise recurse without end.
    return d.QStyledItemDelegate::sizeHint(o, index);
}

class CaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return WrappedSizeHint(*this, option, index);
    }
};

class ValueDelegate : public QStyledItemDelegate {
public:
    ValueDelegate(PropertyGridModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return WrappedSizeHint(*this, option, index);
    }

    // Returning null means no editor opens. Fonts are refused here because mouseDoubleClickEvent
    // handles them; an item with constraints gets a list of just those texts.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const PropertyGridItem* item = model_->FindItem(index.data(kIdRole).toInt());
        if (!item || item->readOnly || item->kind == PropertyItemKind::Font) return nullptr;
        if (!item->constraints.empty()) {
            auto* box = new QComboBox(parent);
            for (const PropertyConstraint& c : item->constraints) box->addItem(c.text);
            return box;
        }
        return new QLineEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The editor starts from the item's own value, not from the row's text, which may carry a
        // unit that must not end up in the edited value.
        const PropertyGridItem* item = model_->FindItem(index.data(kIdRole).toInt());
        if (!item) return;
        if (auto* box = qobject_cast<QComboBox*>(editor)) box->setCurrentIndex(box->findText(item->value));
        else if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(item->value);
    }
    // Writes to the property model and leaves the tree's item model alone; UpdateRow is what sets
    // the shown text.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const int id = index.data(kIdRole).toInt();
        if (auto* box = qobject_cast<QComboBox*>(editor)) model_->UserEdit(id, box->currentText());
        else if (auto* edit = qobject_cast<QLineEdit*>(editor)) model_->UserEdit(id, edit->text());
    }

private:
    PropertyGridModel* model_;
};

}  // namespace

PropertyGridView::PropertyGridView(PropertyGridModel* model, QWidget* parent) : QTreeWidget(parent), model_(model) {
    setColumnCount(2);
    setHeaderHidden(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRootIsDecorated(true);
    setIndentation(12);
    // A text wider than its column wraps and its row grows, so every
    // caption and value shows whole.
    setUniformRowHeights(false);
    setWordWrap(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    header()->resizeSection(0, 170);
    // The view has to be the delegates' parent, since WrappedSizeHint finds the column width
    // through it.
    setItemDelegateForColumn(0, new CaptionDelegate(this));
    setItemDelegateForColumn(1, new ValueDelegate(model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setStyleSheet(QStringLiteral("QTreeView { background: #ffffff; color: #000000; }"
                                 "QTreeView::item { border-bottom: 1px solid #f0f0f0; }"
                                 "QTreeView::item:selected { background: #cce4f7; color: #000000; }"));
    // Each callback holds a single function, so a second view on the same model would replace this
    // one's.
    model_->changed = [this] { Rebuild(); };
    model_->valueChanged = [this](int id) { UpdateRow(id); };
    // Kept in a member so it can be replaced. It changes the font and returns true only if the
    // user accepts; a cancel leaves it untouched.
    chooseFont = [this](GridFont* font) {
        QFont initial(font->face);
        // Height is in pixels and its sign is dropped: -16 at 96 dpi gives 16 x 72 / 96 = 12
        // points. The way back makes 12 x 96 / 72 = 16 and stores -16.
        initial.setPointSize(std::max(1, int(std::lround(std::abs(double(font->height)) * 72.0 / DisplayDpiY()))));
        initial.setBold(font->weight >= 600);
        initial.setItalic(font->italic);
        initial.setUnderline(font->underline);
        initial.setStrikeOut(font->strikeOut);
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, this);
        if (!ok) return false;
        font->face = f.family();
        font->height = -int(std::lround(f.pointSizeF() * DisplayDpiY() / 72.0));
        // Only two weights come back: one of 600 is shown as bold and returns as 700.
        font->weight = f.bold() ? 700 : 400;
        font->italic = f.italic();
        font->underline = f.underline();
        font->strikeOut = f.strikeOut();
        return true;
    };
    // The callbacks report later changes only, so rows already in the model are loaded here.
    Rebuild();
}

// The callbacks capture this view, so they are cleared before it goes; a model that outlives it
// would call into a destroyed object.
PropertyGridView::~PropertyGridView() {
    model_->changed = nullptr;
    model_->valueChanged = nullptr;
}

QTreeWidgetItem* PropertyGridView::RowOf(int id) const {
    for (int c = 0; c < topLevelItemCount(); ++c) {
        QTreeWidgetItem* cat = topLevelItem(c);
        for (int r = 0; r < cat->childCount(); ++r)
            if (cat->child(r)->data(1, kIdRole).toInt() == id) return cat->child(r);
    }
    return nullptr;
}

// clear() deletes all rows, so no row pointer may be kept across a rebuild. The selection is found
// again through the model's selected id.
void PropertyGridView::Rebuild() {
    clear();
    QFont bold = font();
    bold.setBold(true);
    QTreeWidgetItem* selected = nullptr;
    for (const PropertyGridCategory& c : model_->Categories()) {
        auto* cat = new QTreeWidgetItem(this, {c.caption});
        cat->setFirstColumnSpanned(true);
        cat->setFont(0, bold);
        cat->setForeground(0, QColor(0x5A, 0x5A, 0x5A));
        // Enabled but not selectable or editable, so categories and header rows cannot become the
        // selected property.
        cat->setFlags(Qt::ItemIsEnabled);
        for (const PropertyGridRow& r : c.rows) {
            auto* row = new QTreeWidgetItem(cat, {r.caption});
            if (r.header) {
                row->setFirstColumnSpanned(true);
                QFont italic = font();
                italic.setItalic(true);
                row->setFont(0, italic);
                row->setForeground(0, QColor(0x5A, 0x5A, 0x5A));
                row->setFlags(Qt::ItemIsEnabled);
                continue;
            }
            row->setData(1, kIdRole, r.item.id);
            if (r.item.id == model_->SelectedId()) selected = row;
        }
        cat->setExpanded(c.expanded);
    }
    for (const PropertyGridCategory& c : model_->Categories())
        for (const PropertyGridRow& r : c.rows)
            if (!r.header) UpdateRow(r.item.id);
    // Done after UpdateRow has set the flags and texts of the rows.
    if (selected) setCurrentItem(selected, 1);
    // Comes last, since it measures finished rows and skips collapsed categories.
    FitCaptionColumn();
}

void PropertyGridView::FitCaptionColumn() {
    // Captions get the room their widest one needs, up to three fifths of
    // the pane (beyond that they wrap); the values keep the rest.
    // Each caption's width on one line, with its indentation.
    QStyledItemDelegate oneLine;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    // A caption wraps at its blanks: its widest word is the least it needs.
    int need = 0, least = 0;
    // Item rows sit one level below a category, and a decorated root adds a second step: 2 x 12 =
    // 24.
    const int indent = indentation() * (rootIsDecorated() ? 2 : 1);
    for (int c = 0; c < topLevelItemCount(); ++c) {
        QTreeWidgetItem* cat = topLevelItem(c);
        if (!cat->isExpanded()) continue;
        for (int r = 0; r < cat->childCount(); ++r) {
            QTreeWidgetItem* row = cat->child(r);
            if (row->isFirstColumnSpanned()) continue;
            const QModelIndex index = indexFromItem(row, 0);
            const int whole = oneLine.sizeHint(opt, index).width();
            const QFontMetrics fm(row->font(0));
            // What the style adds around the text; it is added to the single words too, so that
            // they are compared on equal terms.
            const int margins = whole - fm.horizontalAdvance(row->text(0));
            need = std::max(need, whole + indent);
            for (const QString& word : row->text(0).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                least = std::max(least, fm.horizontalAdvance(word) + margins + indent);
        }
    }
    // In a pane 400 wide the room is 240. A widest caption of 300 is cut to 240 and wraps, unless
    // its longest word needs 260, which then wins. With no visible captions the width is min(170,
    // 200) = 170.
    const int room = viewport()->width() * 3 / 5;
    const int width =
        std::max(1, need > 0 ? std::max(least, std::min(need, room)) : std::min(170, viewport()->width() / 2));
    horizontalScrollBar()->setValue(0);
    // Stops here if nothing changed, so a resize does not force a new layout each time.
    if (width == header()->sectionSize(0)) return;
    header()->resizeSection(0, width);
    // Wrapped rows take their heights from the new column widths.
    scheduleDelayedItemsLayout();
}

// Does nothing if the id has no row or no item. Otherwise it sets icon, text, flags and colours
// anew, leaving nothing from the former value.
void PropertyGridView::UpdateRow(int id) {
    QTreeWidgetItem* row = RowOf(id);
    const PropertyGridItem* item = model_->FindItem(id);
    if (!row || !item) return;
    QString text = item->value;
    // Cleared first, so a colour that no longer parses does not keep its old swatch.
    row->setIcon(1, QIcon());
    if (item->kind == PropertyItemKind::Font) {
        text = GridFontText(item->font, DisplayDpiY());
    } else if (item->kind == PropertyItemKind::Colour) {
        bool ok = false;
        const QColor c = FromColorRef(item->value, &ok);
        if (ok) row->setIcon(1, Swatch(c));
    }
    // An empty value stays empty instead of showing a unit alone.
    if (!item->unit.isEmpty() && !text.isEmpty()) text += QLatin1Char(' ') + item->unit;
    row->setText(1, text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!item->readOnly && item->kind != PropertyItemKind::Font) flags |= Qt::ItemIsEditable;
    row->setFlags(flags);
    const QColor fore = item->readOnly ? QColor(0xA0, 0xA0, 0xA0) : QColor(Qt::black);
    row->setForeground(0, fore);
    row->setForeground(1, fore);
}

void PropertyGridView::resizeEvent(QResizeEvent* e) {
    // The base class goes first, so that the fit uses the view's updated geometry.
    QTreeWidget::resizeEvent(e);
    FitCaptionColumn();
}

void PropertyGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTreeWidget::scrollTo(index, hint);
    // Showing a value cell can shift the view sideways and push the captions out; with the
    // horizontal bar switched off the user could not scroll back.
    horizontalScrollBar()->setValue(0);
}

void PropertyGridView::mouseDoubleClickEvent(QMouseEvent* e) {
    QTreeWidgetItem* row = itemAt(e->pos());
    const PropertyGridItem* item = row ? model_->FindItem(row->data(1, kIdRole).toInt()) : nullptr;
    if (item && item->kind == PropertyItemKind::Font && !item->readOnly && chooseFont) {
        // The chooser works on a copy, and the model hears of it only on acceptance. The return
        // keeps the base class from handling the same double click.
        GridFont f = item->font;
        if (chooseFont(&f)) model_->UserEditFont(item->id, f);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(e);
}

}  // namespace brelo
