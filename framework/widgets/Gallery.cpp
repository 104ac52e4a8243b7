// The ribbon kit's galleries and popup bars: gallery items and labels, the
// gallery control's layout in rows, scrolling, hot item, painting, mouse
// and keys, its resize grip, and the popup bars with their sub-bars.
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "framework/Gallery.h"
#include "framework/Ribbon.h"

namespace brelo::ribbon {
namespace {
// Lays out, paints and drives lists of items in a scrolling control, and stacks such controls with
// buttons and labels in popup bars. GalleryItems holds the items and tells its attached galleries
// of a change; Relayout then recomputes the rectangles that painting, hit testing and key steps
// work from, one per item index. Mouse and keys meet in ExecuteItem, whose executed signal closes
// the enclosing PopupBar. A clicked command button first hides the chain of open bars, then sends
// its id to the RibbonModel. Closing runs up through the openers, hiding runs down through the
// sub-bars.
constexpr int kLabelHeight = 20;
// Relayout uses this both as the bar's width and as the room it takes from the rows, so the bar
// does not cover items.
constexpr int kScrollWidth = 14;

// Buttons without an image keep the image's room, so captions line up.
QIcon OrBlank(const QIcon& icon) {
    if (!icon.isNull()) return icon;
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// Drags the gallery's size in the directions it allows.
class ResizeGrip : public QWidget {
public:
    // The cursor is chosen once, here, so the gallery's resizable directions have to be set before
    // the grip is made.
    ResizeGrip(GalleryControl* g, QWidget* parent) : QWidget(parent), g_(g) {
        setFixedSize(12, 12);
        setCursor(g->ResizableHorizontally() ? Qt::SizeFDiagCursor : Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(0x90, 0x97, 0xa0));
        for (int i = 3; i < 12; i += 3) p.drawLine(width() - i, height() - 1, width() - 1, height() - i);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Global coordinates are needed because the grip itself moves as the gallery grows; local
        // ones would shift under the drag.
        start_ = e->globalPosition().toPoint();
        size_ = g_->size();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        const QPoint d = e->globalPosition().toPoint() - start_;
        // Each move starts again from the size at the press, so rounding and clamping do not add
        // up. From 200 x 100 with both directions allowed, a drag of (-180, 30) gives max(40, 20)
        // = 40 by 130. A direction that is not allowed keeps its starting size.
        QSize s = size_;
        if (g_->ResizableHorizontally()) s.setWidth(std::max(40, size_.width() + d.x()));
        if (g_->ResizableVertically()) s.setHeight(std::max(40, size_.height() + d.y()));
        g_->SetControlSize(s);
    }

private:
    GalleryControl* g_;
    QPoint start_;
    QSize size_;
};

// A caption row between items. The label_ flag is what makes HitTest, the key steps and
// ExecuteItem pass over it, and what makes Relayout give it a full-width row.
class LabelItem : public GalleryItemBase {
public:
    explicit LabelItem(const QString& caption) {
        label_ = true;
        SetCaption(caption);
    }
};
}  // namespace

// The selected argument is the hot item here, since paintEvent passes i == hot_ for it; the
// unnamed flag before checked is the pressed state, which this default drawing ignores. Subclasses
// can draw differently with the same arguments.
void GalleryItemBase::Draw(QPainter& p, const GalleryControl*, const QRect& r, bool enabled, bool selected, bool,
                           bool checked) {
    if (label_) {
        p.fillRect(r, QColor(0xDD, 0xE1, 0xE6));
        p.setPen(QColor(0x26, 0x2B, 0x31));
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        p.drawText(r.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption_);
        return;
    }
    // The hot colour wins over the checked one when an item is both.
    if (selected || checked) p.fillRect(r, selected ? QColor(0xDD, 0xE8, 0xF4) : QColor(0xC9, 0xDC, 0xF0));
    p.setPen(enabled ? Qt::black : Qt::gray);
    p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption_);
}

// ------------------------------------------------------------ items

std::unique_ptr<GalleryItems> GalleryItems::CreateItems(RibbonModel* bars, int id) {
    return std::unique_ptr<GalleryItems>(new GalleryItems(bars, id));
}

GalleryItemBase* GalleryItems::AddItem(std::unique_ptr<GalleryItemBase> item) {
    return InsertItem(GetItemCount(), std::move(item));
}

// Takes ownership and returns a plain pointer that stays valid until the item is removed. A null
// item changes nothing and gives null. The index is clamped, so with three items 10 appends at 3
// and -2 inserts at 0.
GalleryItemBase* GalleryItems::InsertItem(int index, std::unique_ptr<GalleryItemBase> item) {
    if (!item) return nullptr;
    index = std::clamp(index, 0, GetItemCount());
    GalleryItemBase* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    Changed();
    return raw;
}

GalleryItemBase* GalleryItems::AddLabel(const QString& caption) { return AddItem(std::make_unique<LabelItem>(caption)); }

// Frees the items, so pointers got from AddItem or GetItem must not be used afterwards. The
// relayout that follows sees a count of 0 and resets the hot and selected indexes to -1.
void GalleryItems::RemoveAll() {
    items_.clear();
    Changed();
}

// Any index out of range gives null, so callers can pass -1 for "no item" straight from HitTest or
// hot_.
GalleryItemBase* GalleryItems::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

// Has to run after each change of items_: paintEvent reads rects_ by item index and relies on both
// having the same length.
void GalleryItems::Changed() {
    for (const auto& v : views_)
        if (v) v->Relayout();
}

// ---------------------------------------------------------- gallery

GalleryControl::GalleryControl(int id, GalleryItems* items, QWidget* parent) : QWidget(parent), id_(id), items_(items) {
    setObjectName(QStringLiteral("gallery%1").arg(id));
    // Without tracking, moves arrive only while a button is down and the hot item would not follow
    // the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->hide();
    // The scroll bar's value is the one source of the offset; wheel and keys set the bar and let
    // this slot move the content.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
        offset_ = v;
        update();
    });
    // Registers for relayouts only. The rectangles are first worked out by the resize event that
    // comes before the first paint.
    if (items_) items_->views_.emplace_back(this);
    resize(100, 100);
}

GalleryControl::~GalleryControl() = default;

void GalleryControl::SetControlSize(const QSize& s) {
    // A fixed size makes a surrounding layout follow it. Relayout is called directly because a
    // hidden widget gets its resize event only when shown.
    setFixedSize(s);
    Relayout();
}

void GalleryControl::SetHeight(int height) { SetControlSize(QSize(width(), height)); }

void GalleryControl::ShowLabels(bool show) {
    labels_ = show;
    Relayout();
}

void GalleryControl::ShowScrollBar(bool show) {
    scroll_allowed_ = show;
    Relayout();
}

// Only stores the flags. PopupBar::AddGallery reads them to decide on a grip, so set them before
// adding the gallery.
void GalleryControl::SetResizable(bool h, bool v) {
    resize_h_ = h;
    resize_v_ = v;
}

int GalleryControl::ContentWidth() const { return width() - (scroll_->isVisible() ? kScrollWidth : 0); }

// Places the items left to right in rows, at most twice: at full width, then narrower if a scroll
// bar is needed. Three 40 x 20 items in a width of 100 put two in the first row and the third at y
// = 20, as 80 + 40 > 100; the content is 40 high. With a height of 30 the second pass at 86 gives
// the same rows and a scroll range of 0 to 10.
void GalleryControl::Relayout() {
    const int n = items_ ? items_->GetItemCount() : 0;
    auto place = [&](int width) {
        // Starts with an empty rectangle for each item. Hidden labels keep theirs, so indexes
        // still match and neither painting nor hit testing finds them.
        rects_.assign(static_cast<size_t>(n), QRect());
        int x = 0, y = 0, rowHeight = 0;
        for (int i = 0; i < n; ++i) {
            const GalleryItemBase* item = items_->GetItem(i);
            if (item->IsLabel()) {
                if (!labels_) continue;
                // An unfinished row is closed before the label, which starts on a line of its own.
                if (x > 0) y += rowHeight;
                rects_[static_cast<size_t>(i)] = QRect(0, y, width, kLabelHeight);
                y += kLabelHeight;
                x = rowHeight = 0;
                continue;
            }
            // A default QSize is invalid and falls back to the common item size; a width of 0 is
            // valid and means the whole row.
            QSize s = item->GetSize().isValid() ? item->GetSize() : items_->ItemSize();
            if (s.width() <= 0) s.setWidth(width);
            // The x > 0 test lets an item wider than the gallery stand alone in its row instead of
            // leaving an empty row above it.
            if (x > 0 && x + s.width() > width) {
                y += rowHeight;
                x = rowHeight = 0;
            }
            rects_[static_cast<size_t>(i)] = QRect(x, y, s.width(), s.height());
            x += s.width();
            rowHeight = std::max(rowHeight, s.height());
        }
        // The last row has not been added to y yet, so its height is added here.
        return y + rowHeight;
    };
    content_height_ = place(width());
    const bool needScroll = scroll_allowed_ && content_height_ > height();
    if (needScroll) content_height_ = place(width() - kScrollWidth);
    scroll_->setVisible(needScroll);
    scroll_->setGeometry(width() - kScrollWidth, 0, kScrollWidth, height());
    scroll_->setRange(0, std::max(0, content_height_ - height()));
    scroll_->setPageStep(height());
    scroll_->setSingleStep(18);
    // Read after setRange, which may have pulled the value back into a shorter range. Without a
    // scroll bar the content starts at the top whatever value the bar still holds.
    offset_ = needScroll ? scroll_->value() : 0;
    if (hot_ >= n) hot_ = -1;
    if (selected_ >= n) selected_ = -1;
    update();
}

QRect GalleryControl::ItemRect(int index) const {
    return index >= 0 && index < static_cast<int>(rects_.size()) ? rects_[static_cast<size_t>(index)] : QRect();
}

// Rectangles are in content coordinates, so the scroll offset is added first: y = 10 at offset 30
// looks at 40. Labels and gaps give -1.
int GalleryControl::HitTest(const QPoint& pos) const {
    const QPoint at(pos.x(), pos.y() + offset_);
    for (size_t i = 0; i < rects_.size(); ++i)
        if (rects_[i].contains(at) && !items_->GetItem(static_cast<int>(i))->IsLabel()) return static_cast<int>(i);
    return -1;
}

void GalleryControl::SetHotItem(int index) {
    if (index == hot_) return;
    hot_ = index;
    update();
}

GalleryItemBase* GalleryControl::GetSelectedItem() const { return items_ ? items_->GetItem(selected_) : nullptr; }

// The shared end of a click and of Enter or Space. Index -1 and labels do nothing. The selection
// is stored before the signal, so a slot that calls GetSelectedItem already gets the new item.
void GalleryControl::ExecuteItem(int index) {
    GalleryItemBase* item = items_ ? items_->GetItem(index) : nullptr;
    if (!item || item->IsLabel()) return;
    selected_ = index;
    emit executed(item);
}

void GalleryControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!items_) return;
    // From here on the painter works in content coordinates, the same as rects_.
    p.translate(0, -offset_);
    const QRect visible(0, offset_, width(), height());
    for (int i = 0; i < items_->GetItemCount(); ++i) {
        const QRect& r = rects_[static_cast<size_t>(i)];
        if (r.isEmpty() || !r.intersects(visible)) continue;
        GalleryItemBase* item = items_->GetItem(i);
        // Draw may change font, pen or clip, as the bold label does; the restore keeps that from
        // reaching the next item.
        p.save();
        p.setClipRect(r);
        item->Draw(p, this, r, isEnabled(), i == hot_, i == pressed_, IsChecked(item));
        p.restore();
    }
}

void GalleryControl::mouseMoveEvent(QMouseEvent* e) { SetHotItem(HitTest(e->position().toPoint())); }

void GalleryControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = HitTest(e->position().toPoint());
    update();
}

void GalleryControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int at = HitTest(e->position().toPoint());
    // The pressed state is cleared before executing, so slots of the executed signal find the
    // gallery at rest. Only a release on the item that was pressed counts; sliding off it cancels
    // the click.
    const int was = pressed_;
    pressed_ = -1;
    update();
    if (at >= 0 && at == was) ExecuteItem(at);
}

void GalleryControl::leaveEvent(QEvent*) {
    SetHotItem(-1);
    pressed_ = -1;
}

void GalleryControl::wheelEvent(QWheelEvent* e) {
    if (!scroll_->isVisible()) return;
    // One wheel notch is 120 units and moves three single steps, 3 x 18 = 54 pixels; a positive
    // delta scrolls up.
    scroll_->setValue(scroll_->value() - e->angleDelta().y() / 120 * 3 * scroll_->singleStep());
}

void GalleryControl::keyPressEvent(QKeyEvent* e) {
    if (!items_) return;
    const int n = items_->GetItemCount();
    auto step = [&](int dir) {
        int i = hot_;
        // At most n tries, so a list of nothing but labels ends without a hot item.
        for (int k = 0; k < n; ++k) {
            // With nothing hot, forward starts at the first item and backward at the last.
            // Otherwise the step wraps: of 5 items, 4 goes to (4 + 1 + 5) % 5 = 0. Adding n keeps
            // the remainder from going negative when stepping back from 0.
            i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
            if (!items_->GetItem(i)->IsLabel()) {
                SetHotItem(i);
                const QRect r = ItemRect(i);
                if (scroll_->isVisible()) {
                    // Scrolls just far enough to show the item. For one spanning 80 to 99 in a
                    // height of 60, the value becomes 99 - 60 + 1 = 40.
                    if (r.top() < offset_) scroll_->setValue(r.top());
                    else if (r.bottom() > offset_ + height()) scroll_->setValue(r.bottom() - height() + 1);
                }
                return;
            }
        }
    };
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down: step(1); return;
    case Qt::Key_Left:
    case Qt::Key_Up: step(-1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: ExecuteItem(hot_); return;
    default: QWidget::keyPressEvent(e);
    }
}

void GalleryControl::resizeEvent(QResizeEvent*) { Relayout(); }

bool GalleryControl::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const GalleryItemBase* item = items_ ? items_->GetItem(HitTest(help->pos())) : nullptr;
        if (item) QToolTip::showText(help->globalPos(), item->GetToolTip(), this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// -------------------------------------------------------- popup bar

PopupBar::PopupBar(RibbonModel* bars) : QFrame(nullptr, Qt::Popup), bars_(bars) {
    setObjectName(QStringLiteral("popupBar"));
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "QFrame#popupBar { background: white; border: 1px solid #a0a7b0; }"
        "QFrame#popupBar QToolButton { border: none; padding: 3px 6px; text-align: left; background: white; }"
        "QFrame#popupBar QToolButton:hover { background: #dde8f4; }"
        "QFrame#popupBar QToolButton:checked { background: #c9dcf0; font-weight: bold; }"
        "QLabel#popupLabel { background: #dde1e6; color: #262b31; font-weight: bold; padding: 3px 6px; }"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(0);
    // Keeps the bar at its layout's size hint, so it grows and shrinks along with a gallery
    // dragged by its grip.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    if (bars_) connect(this, &PopupBar::commandTriggered, bars_, [this](int id) { bars_->Trigger(id); });
}

PopupBar::~PopupBar() = default;

QWidget* PopupBar::AddLabel(const QString& caption) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(QStringLiteral("popupLabel"));
    layout_->addWidget(l);
    // ids_ and controls_ run in parallel, so each Add method has to push to both. Labels use 0 and
    // separators -1.
    ids_.push_back(0);
    controls_.emplace_back(l);
    return l;
}

QWidget* PopupBar::AddButton(int id, const QString& caption, const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("popupButton%1").arg(id));
    b->setText(caption);
    b->setIcon(OrBlank(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bars are hidden before the command goes out, so a command that opens a window does not
    // find a popup still up.
    connect(b, &QToolButton::clicked, this, [this, id] {
        CloseAll();
        emit commandTriggered(id);
    });
    layout_->addWidget(b);
    ids_.push_back(id);
    controls_.emplace_back(b);
    return b;
}

// The gallery becomes a child of this bar. Executing an item only closes the bars here; whoever
// wants the item has to connect to the gallery's executed signal. The grip is not listed in
// controls_.
GalleryControl* PopupBar::AddGallery(GalleryControl* g) {
    g->setParent(this);
    layout_->addWidget(g);
    ids_.push_back(g->Id());
    controls_.emplace_back(g);
    connect(g, &GalleryControl::executed, this, [this] { CloseAll(); });
    if (g->ResizableHorizontally() || g->ResizableVertically()) {
        auto* grip = new ResizeGrip(g, this);
        layout_->addWidget(grip, 0, Qt::AlignRight);
    }
    return g;
}

// The sub-bar must not be null. It learns its opener here, which is what lets CloseAll reach the
// outer bars from a click deep inside, and it opens at the button's top right corner.
QWidget* PopupBar::AddButtonPopup(int id, const QString& caption, const QIcon& icon, PopupBar* sub) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("popupButton%1").arg(id));
    b->setText(caption + QStringLiteral("  \u25B8"));
    b->setIcon(OrBlank(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    subs_.emplace_back(sub);
    sub_ids_.push_back(id);
    sub->opener_ = this;
    connect(b, &QToolButton::clicked, this, [b, sub] { sub->Popup(b->mapToGlobal(QPoint(b->width(), 0))); });
    layout_->addWidget(b);
    ids_.push_back(id);
    controls_.emplace_back(b);
    return b;
}

void PopupBar::AddSeparator() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #d3d6db;"));
    layout_->addWidget(line);
    ids_.push_back(-1);
    controls_.emplace_back(line);
}

// Copies the menu's entries as they are now, recursing into submenus; later changes to the menu do
// not show. The action's data is the command id, and an action without data gets 0.
void PopupBar::LoadMenu(const QMenu* menu) {
    if (!menu) return;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            AddSeparator();
        } else if (a->menu()) {
            auto* sub = new PopupBar(bars_);
            sub->LoadMenu(a->menu());
            AddButtonPopup(a->data().toInt(), a->text(), a->icon(), sub);
        } else {
            AddButton(a->data().toInt(), a->text(), a->icon());
        }
    }
}

// Returns the first match, so with a repeated id the later controls are not found.
QWidget* PopupBar::ControlOf(int id) const {
    for (size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == id) return controls_[i];
    return nullptr;
}

PopupBar* PopupBar::SubBar(int id) const {
    for (size_t i = 0; i < sub_ids_.size(); ++i)
        if (sub_ids_[i] == id) return subs_[i].get();
    return nullptr;
}

std::vector<GalleryControl*> PopupBar::Galleries() const {
    std::vector<GalleryControl*> out;
    for (const auto& c : controls_)
        if (auto* g = qobject_cast<GalleryControl*>(c.data())) out.push_back(g);
    return out;
}

void PopupBar::Popup(const QPoint& global) {
    adjustSize();
    QPoint at = global;
    if (const QScreen* s = QGuiApplication::screenAt(global)) {
        const QRect area = s->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the bar is
        // wider than the screen, which std::clamp does not allow. With a right edge of 1919 and a
        // width of 200, x = 1800 moves to 1719.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
    // Gives the keys to a gallery at once; with several, the last one ends up with the focus.
    for (GalleryControl* g : Galleries()) g->setFocus(Qt::PopupFocusReason);
}

void PopupBar::CloseAll() {
    for (PopupBar* b = this; b; b = b->opener_) b->hide();
}

// Takes the sub-bars down with this one, however it was hidden: by Escape, a click outside or
// CloseAll.
void PopupBar::hideEvent(QHideEvent* e) {
    for (const auto& s : subs_) s->hide();
    QFrame::hideEvent(e);
}

void PopupBar::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(e);
}

}  // namespace brelo::ribbon
