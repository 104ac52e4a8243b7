// The ribbon bar widget: tabs, pages and groups built from the ribbon model
// in its style sheet, groups shrunk level by level to fit the width, each
// control's widget made and refreshed from its state, and the key tips.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "framework/Gallery.h"
#include "framework/Ribbon.h"

namespace brelo::ribbon {
namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kRowsPerColumn = 3;

// The levels of a group, from the whole group to one button.
enum : int { kLevelFull = 0, kLevelMedium = 1, kLevelSmall = 2, kLevelCollapsed = 3, kLevelCount = 4 };

const char* kRibbonStyle = R"(
brelo--ribbon--RibbonBar { background: #f3f4f6; }
QWidget#ribbonCaptionRow { background: #2f5d8a; }
QWidget#ribbonCaptionRow QToolButton { color: #1f3f60; background: #e9eef5; border: none; border-radius: 3px; padding: 2px 4px; margin: 2px 1px; }
QWidget#ribbonCaptionRow QToolButton:hover { background: white; }
QWidget#ribbonCaptionRow QToolButton#ribbonSystemButton { border-radius: 0px; margin: 0px; background: #1f4a75; color: white; font-weight: bold; padding: 4px 16px; border: none; }
QWidget#ribbonCaptionRow QToolButton#ribbonSystemButton:hover { background: #285d91; }
QTabBar#ribbonTabs { background: transparent; }
QTabBar#ribbonTabs::tab { color: white; background: transparent; padding: 5px 14px; border: none; margin-top: 3px; }
QTabBar#ribbonTabs::tab:selected { color: #1f3f60; background: #f3f4f6; }
QTabBar#ribbonTabs::tab:hover:!selected:!disabled { background: #3f72a6; }
QTabBar#ribbonTabs::tab:disabled { color: #8aa5c1; }
QStackedWidget#ribbonPages { background: #f3f4f6; border-bottom: 1px solid #c8ccd2; }
QWidget#ribbonGroup QToolButton { border: 1px solid transparent; border-radius: 2px; padding: 1px; }
QWidget#ribbonGroup QToolButton:hover { background: #dde8f4; border-color: #a9c4e2; }
QWidget#ribbonGroup QToolButton:checked { background: #c9dcf0; border-color: #7ea6d1; }
QWidget#ribbonGroup QToolButton:disabled { color: #9aa0a6; }
QLabel#ribbonGroupCaption { color: #5b6169; }
QToolButton#ribbonScrollLeft, QToolButton#ribbonScrollRight { background: #e4e7eb; border: 1px solid #c8ccd2; }
QToolButton#ribbonScrollLeft:hover, QToolButton#ribbonScrollRight:hover { background: #dde8f4; }
QLabel#ribbonKeyTip { background: #fdfde3; color: black; border: 1px solid #8a8a70; padding: 0px 3px; }
)";

// A large button's caption in up to two lines, broken at the space nearest
// the middle.
QString TwoLines(const QString& caption) {
    if (caption.size() < 9 || !caption.contains(QLatin1Char(' '))) return caption;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char(' ') && (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
            best = i;
    QString out = caption;
    out[best] = QLatin1Char('\n');
    return out;
}

QIcon IconOf(const RibbonModel* m, const Control* c, int size) { return m->Images().Icon(c->icon_id, size); }

bool IsButtonType(const Control* c) {
    return c->type == ControlType::Button || c->type == ControlType::Popup || c->type == ControlType::SplitButton;
}

// The size a control takes at a level of its group: galleries keep theirs;
// large buttons are large only in the full group.
bool LargeAt(const Control* c, int level) {
    if (c->type == ControlType::Gallery) return true;
    return c->style == StyleIconCaptionBelow && level == kLevelFull;
}

// How a button of a group shows at a level: in the full group as its style
// says (automatic: the caption beside the icon, or the icon alone in a row
// of connected buttons); one level down large buttons show their caption
// beside a small icon; two levels down only the icons are left.
Qt::ToolButtonStyle ButtonLook(const Control* c, bool grouped, int level) {
    if (LargeAt(c, level)) return Qt::ToolButtonTextUnderIcon;
    if (c->style == StyleCaption) return Qt::ToolButtonTextOnly;
    if (level >= kLevelSmall) return Qt::ToolButtonIconOnly;
    if (c->style == StyleIconCaptionBelow || c->style == StyleIconAndCaption) return Qt::ToolButtonTextBesideIcon;
    return grouped ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
}

// The levels a group offers beyond the full one: shrinking its large
// buttons, dropping the captions of its small ones, one button for all.
bool HasLevel(const Group* g, int level) {
    int shown = 0;
    bool large = false, captions = false;
    for (const Control* c : g->controls) {
        if (!c->visible) continue;
        ++shown;
        if (IsButtonType(c) && c->style == StyleIconCaptionBelow) large = true;
        if ((IsButtonType(c) && ButtonLook(c, g->grouped, kLevelMedium) == Qt::ToolButtonTextBesideIcon) ||
            (c->type == ControlType::Edit && !c->caption.isEmpty()))
            captions = true;
    }
    switch (level) {
    case kLevelFull: return true;
    case kLevelMedium: return large;
    case kLevelSmall: return captions;
    case kLevelCollapsed: return shown > 1;
    default: return false;
    }
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: #d3d6db;"));
    return line;
}

// A combo box whose drop-down is a popup bar of the kit when the control
// has one, else its own list.
class DropCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        if (!bar) return QComboBox::showPopup();
        bar->Popup(mapToGlobal(QPoint(0, height())));
    }
    void hidePopup() override {
        if (bar) bar->hide();
        QComboBox::hidePopup();
    }
    QPointer<PopupBar> bar;
};

}  // namespace

// One group on a page, built once per level it offers; it shows the level
// its page chose. While the group is collapsed to one button, its whole
// form drops down from that button.
class GroupSlot : public QWidget {
public:
    explicit GroupSlot(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ribbonGroupSlot"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    void SetVariant(int level, QWidget* w) {
        variants_[level] = w;
        w->setParent(this);
        w->setProperty("ribbonLevel", level);
        if (level != level_) w->hide();
    }
    QWidget* Variant(int level) const { return variants_[level]; }
    int Priority() const { return priority_; }
    void SetPriority(int priority) { priority_ = priority; }
    int Level() const { return level_; }
    // The variant's natural width (the whole group's in its popup too).
    int WidthAt(int level) const { return variants_[level] ? variants_[level]->sizeHint().width() : 0; }
    // The next narrower level after `level`, -1 when none is narrower.
    int NextLevel(int level) const {
        for (int l = level + 1; l < kLevelCount; ++l)
            if (variants_[l] && WidthAt(l) < WidthAt(level)) return l;
        return -1;
    }
    // The level whose widgets the user sees (the whole group's while it
    // drops down from its button).
    int ShownLevel() const { return level_ == kLevelCollapsed ? kLevelFull : level_; }
    void SetLevel(int level) {
        if (!variants_[level] || level == level_) return;
        if (popup_) popup_->hide();
        for (QWidget* v : variants_)
            if (v) v->hide();
        QWidget* full = variants_[kLevelFull];
        if (level == kLevelCollapsed) {
            Popup()->layout()->addWidget(full);
            full->show();
        } else if (full->parentWidget() != this) {
            full->setParent(this);
        }
        level_ = level;
        variants_[level]->setGeometry(rect());
        variants_[level]->show();
        updateGeometry();
    }
    // The whole group below its collapsed button.
    void DropDown(QWidget* from) {
        QFrame* p = Popup();
        p->setLayoutDirection(layoutDirection());
        p->adjustSize();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPoint at = from->mapToGlobal(QPoint(rtl ? from->width() - p->width() : 0, from->height()));
        if (const QScreen* screen = from->screen()) {
            const QRect area = screen->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - p->width())));
        }
        p->move(at);
        p->show();
    }
    void CloseDropDown() {
        if (popup_) popup_->hide();
    }
    QSize sizeHint() const override { return variants_[level_] ? variants_[level_]->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (variants_[level_]) variants_[level_]->setGeometry(rect());
    }

private:
    QFrame* Popup() {
        if (!popup_) {
            popup_ = new QFrame(this, Qt::Popup);
            popup_->setObjectName(QStringLiteral("ribbonGroupPopup"));
            popup_->setFrameShape(QFrame::StyledPanel);
            auto* l = new QVBoxLayout(popup_);
            l->setContentsMargins(3, 3, 3, 3);
        }
        return popup_;
    }

    QWidget* variants_[kLevelCount] = {};
    int level_ = kLevelFull;
    int priority_ = 0;
    QFrame* popup_ = nullptr;
};

namespace {

// A tab's page. When its groups at their natural width do not fit, the
// groups give way from the right, one level at a time and in turn: large
// buttons become small ones with their captions, then the captions go,
// then a group becomes one button from which it drops down. Only when
// even that does not fit do small arrows at the page's edges scroll the
// groups sideways, so every group can still be reached.
class PageHolder : public QWidget {
public:
    explicit PageHolder(QWidget* parent) : QWidget(parent), content_(new QWidget(this)) {
        // The groups' room is known once the content's layout has run.
        content_->installEventFilter(this);
        for (int i = 0; i < 2; ++i) {
            auto* b = new QToolButton(this);
            b->setObjectName(i == 0 ? QStringLiteral("ribbonScrollLeft") : QStringLiteral("ribbonScrollRight"));
            b->setArrowType(i == 0 ? Qt::LeftArrow : Qt::RightArrow);
            b->setAccessibleName(i == 0 ? QStringLiteral("Scroll left") : QStringLiteral("Scroll right"));
            b->setAutoRaise(true);
            b->setAutoRepeat(true);
            b->hide();
            connect(b, &QToolButton::clicked, this, [this, i] { ScrollBy(i == 0 ? -Step() : Step()); });
            arrows_[i] = b;
        }
    }
    QWidget* Content() const { return content_; }
    void AddSlot(GroupSlot* slot) { slots_.push_back(slot); }
    const std::vector<GroupSlot*>& Slots() const { return slots_; }
    QSize minimumSizeHint() const override { return {0, content_->minimumSizeHint().height()}; }
    QSize sizeHint() const override { return content_->sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == content_ && event->type() == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(this, [this] { Place(); }, Qt::QueuedConnection);
        return false;
    }
    void resizeEvent(QResizeEvent*) override { Place(); }
    void showEvent(QShowEvent*) override { Place(); }
    void wheelEvent(QWheelEvent* event) override {
        if (Overflow() > 0 && event->angleDelta().y() != 0) ScrollBy(event->angleDelta().y() > 0 ? -Step() : Step());
        event->accept();
    }

private:
    static constexpr int kArrowWidth = 14;
    int Overflow() const { return need_ - width(); }
    int Step() const { return std::max(40, width() / 3); }
    void ScrollBy(int dx) {
        offset_ += dx;
        Place();
    }
    // The page's own room around the groups: margins, spacing, separators.
    int Extras() const {
        auto* row = qobject_cast<QBoxLayout*>(content_->layout());
        if (!row) return 0;
        const QMargins m = row->contentsMargins();
        int extra = m.left() + m.right() + row->spacing() * std::max(0, row->count() - 1);
        for (int i = 0; i < row->count(); ++i) {
            QWidget* w = row->itemAt(i)->widget();
            if (w && !dynamic_cast<GroupSlot*>(w)) extra += w->sizeHint().width();
        }
        return extra;
    }
    // The levels of the groups: of all the choices that fit, the one that
    // costs the user least. A group that shows small buttons with their
    // captions costs a little, one that loses its captions more, one that
    // becomes a single button most; an important group (higher priority)
    // costs more to reduce, and among equal choices the groups on the right
    // give way first. When nothing fits, every group takes its narrowest
    // level and the arrows scroll the page.
    void ChooseLevels() {
        const int n = static_cast<int>(slots_.size());
        const int room = width() - Extras();
        std::vector<int> levels(static_cast<size_t>(n), kLevelFull);
        static constexpr long long kCost[kLevelCount] = {0, 1, 10, 40};
        constexpr long long kNone = std::numeric_limits<long long>::max();
        // best[i][w]: least cost of groups i.. in at most w pixels.
        const int cap = std::max(0, room);
        std::vector<std::vector<long long>> best(static_cast<size_t>(n + 1),
                                                 std::vector<long long>(static_cast<size_t>(cap + 1), kNone));
        std::vector<std::vector<int>> choice(static_cast<size_t>(n),
                                             std::vector<int>(static_cast<size_t>(cap + 1), -1));
        std::fill(best[static_cast<size_t>(n)].begin(), best[static_cast<size_t>(n)].end(), 0);
        for (int i = n - 1; i >= 0; --i) {
            const GroupSlot* slot = slots_[static_cast<size_t>(i)];
            for (int w = 0; w <= cap; ++w)
                for (int l = kLevelFull; l < kLevelCount; ++l) {
                    if (!slot->Variant(l)) continue;
                    const int need = slot->WidthAt(l);
                    if (need > w || best[static_cast<size_t>(i + 1)][static_cast<size_t>(w - need)] == kNone) continue;
                    const long long cost = kCost[l] * 1000 * (1 + std::max(0, slot->Priority())) + (l > 0 ? n - i : 0) +
                                           best[static_cast<size_t>(i + 1)][static_cast<size_t>(w - need)];
                    if (cost < best[static_cast<size_t>(i)][static_cast<size_t>(w)]) {
                        best[static_cast<size_t>(i)][static_cast<size_t>(w)] = cost;
                        choice[static_cast<size_t>(i)][static_cast<size_t>(w)] = l;
                    }
                }
        }
        if (n > 0 && room >= 0 && best[0][static_cast<size_t>(cap)] != kNone) {
            int w = cap;
            for (int i = 0; i < n; ++i) {
                const int l = choice[static_cast<size_t>(i)][static_cast<size_t>(w)];
                levels[static_cast<size_t>(i)] = l;
                w -= slots_[static_cast<size_t>(i)]->WidthAt(l);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                const GroupSlot* slot = slots_[static_cast<size_t>(i)];
                int narrowest = kLevelFull;
                for (int l = kLevelFull; l < kLevelCount; ++l)
                    if (slot->Variant(l) && slot->WidthAt(l) < slot->WidthAt(narrowest)) narrowest = l;
                levels[static_cast<size_t>(i)] = narrowest;
            }
        }
        int need = Extras();
        for (int i = 0; i < n; ++i) {
            slots_[static_cast<size_t>(i)]->SetLevel(levels[static_cast<size_t>(i)]);
            need += slots_[static_cast<size_t>(i)]->WidthAt(levels[static_cast<size_t>(i)]);
        }
        need_ = slots_.empty() ? content_->minimumSizeHint().width() : need;
    }
    void Place() {
        ChooseLevels();
        const int need = need_;
        const int overflow = need - width();
        // The arrows cover the page's edges, so scrolling goes far enough
        // that the last group clears the right arrow.
        offset_ = overflow > 0 ? std::clamp(offset_, 0, overflow + kArrowWidth) : 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int x = rtl ? width() - std::max(width(), need) + offset_ : -offset_;
        content_->setGeometry(x, 0, std::max(width(), need), height());
        const bool canBack = overflow > 0 && offset_ > 0;
        const bool canOn = overflow > 0 && offset_ < overflow + kArrowWidth;
        QToolButton* start = arrows_[rtl ? 1 : 0];
        QToolButton* end = arrows_[rtl ? 0 : 1];
        arrows_[0]->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
        arrows_[1]->setArrowType(rtl ? Qt::LeftArrow : Qt::RightArrow);
        start->setGeometry(0, 0, kArrowWidth, height());
        end->setGeometry(width() - kArrowWidth, 0, kArrowWidth, height());
        arrows_[0]->setVisible(canBack);
        arrows_[1]->setVisible(canOn);
        start->raise();
        end->raise();
    }

    QWidget* content_;
    QToolButton* arrows_[2] = {};
    std::vector<GroupSlot*> slots_;
    int offset_ = 0;
    int need_ = 0;
};

}  // namespace

RibbonBar::RibbonBar(RibbonModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("ribbonBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(kRibbonStyle));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    caption_row_ = new QWidget(this);
    caption_row_->setObjectName(QStringLiteral("ribbonCaptionRow"));
    caption_row_->setAttribute(Qt::WA_StyledBackground, true);
    caption_layout_ = new QHBoxLayout(caption_row_);
    caption_layout_->setContentsMargins(0, 0, 4, 0);
    caption_layout_->setSpacing(2);
    outer->addWidget(caption_row_);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("ribbonTabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("ribbonPages"));
    pages_->setFixedHeight(104);
    outer->addWidget(pages_);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (syncing_) return;
        model_->SelectTab(index);
    });
    connect(model_, &RibbonModel::tabChanged, this, [this](int index, int) {
        syncing_ = true;
        tabs_->setCurrentIndex(index);
        pages_->setCurrentIndex(index);
        syncing_ = false;
    });
    connect(model_, &RibbonModel::structureChanged, this, [this] {
        if (dirty_) return;
        dirty_ = true;
        QMetaObject::invokeMethod(this, [this] { EnsureBuilt(); }, Qt::QueuedConnection);
    });
    connect(model_, &RibbonModel::controlChanged, this, [this](Control* c) { Refresh(c); });
    // A command chosen in a group that dropped down closes it.
    connect(model_, &RibbonModel::commandTriggered, this, [this] {
        for (GroupSlot* slot : slots_)
            if (slot) slot->CloseDropDown();
    });
    connect(model_, &RibbonModel::layoutDirectionChanged, this,
            [this](bool rtl) { setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight); });
    qApp->installEventFilter(this);
    EnsureBuilt();
}

void RibbonBar::EnsureBuilt() {
    if (!dirty_) return;
    dirty_ = false;
    Rebuild();
}

void RibbonBar::showEvent(QShowEvent* event) {
    EnsureBuilt();
    QWidget::showEvent(event);
}

RibbonBar::~RibbonBar() { qApp->removeEventFilter(this); }

QWidget* RibbonBar::WidgetOf(const Control* c) const {
    const auto shown = WidgetsOf(c);
    return shown.empty() ? nullptr : shown.front();
}

std::vector<QWidget*> RibbonBar::WidgetsOf(const Control* c) const {
    const_cast<RibbonBar*>(this)->EnsureBuilt();
    // The widget of the level its group shows comes first.
    std::vector<QWidget*> first, rest;
    const auto range = widgets_.equal_range(c);
    for (auto it = range.first; it != range.second; ++it) {
        QWidget* w = it->second.data();
        if (!w) continue;
        const auto owner = owners_.find(w);
        const bool current = owner == owners_.end() ||
                             (owner->second.first && owner->second.first->ShownLevel() == owner->second.second);
        (current ? first : rest).push_back(w);
    }
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

void RibbonBar::Rebuild() {
    // Caption row: system button, tabs, quick access, tab-row controls.
    while (QLayoutItem* item = caption_layout_->takeAt(0)) {
        if (item->widget() && item->widget() != tabs_) item->widget()->deleteLater();
        delete item;
    }
    widgets_.clear();
    if (Control* sys = model_->SystemButton()) {
        auto* b = new QToolButton(caption_row_);
        b->setObjectName(QStringLiteral("ribbonSystemButton"));
        b->setText(sys->caption);
        b->setAccessibleName(sys->caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, [this] { model_->ShowBackstage(!model_->IsBackstageShown()); });
        caption_layout_->addWidget(b);
        widgets_.emplace(sys, b);
    }
    caption_layout_->addWidget(tabs_);
    syncing_ = true;
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (const auto& t : model_->Tabs()) {
        const int i = tabs_->addTab(t->caption);
        tabs_->setTabToolTip(i, t->tooltip);
        tabs_->setTabVisible(i, t->visible);
        tabs_->setTabEnabled(i, t->enabled);
    }
    if (model_->SelectedTab() >= 0) tabs_->setCurrentIndex(model_->SelectedTab());
    syncing_ = false;
    caption_layout_->addStretch(1);
    for (const auto& c : model_->QuickAccess()) {
        QWidget* w = MakeControl(c.get(), caption_row_, true);
        caption_layout_->addWidget(w);
    }
    for (const auto& c : model_->TabRow()) {
        QWidget* w = MakeControl(c.get(), caption_row_, true);
        caption_layout_->addWidget(w);
    }
    RebuildPages();
    if (keytips_shown_) ShowKeyTips(true);
}

void RibbonBar::RebuildPages() {
    for (GroupSlot* slot : slots_)
        if (slot) slot->CloseDropDown();
    slots_.clear();
    owners_.clear();
    while (pages_->count() > 0) {
        QWidget* w = pages_->widget(0);
        pages_->removeWidget(w);
        w->deleteLater();
    }
    for (const auto& t : model_->Tabs()) {
        auto* holder = new PageHolder(pages_);
        QWidget* page = holder->Content();
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(4, 3, 4, 2);
        row->setSpacing(4);
        bool first = true;
        for (Group* g : t->groups) {
            if (!first) row->addWidget(Separator(page));
            first = false;
            auto* slot = new GroupSlot(page);
            slot->setProperty("ribbonGroupId", g->id);
            slot->SetPriority(g->priority);
            for (int level = kLevelFull; level < kLevelCount; ++level) {
                if (!HasLevel(g, level)) continue;
                building_ = {slot, level};
                slot->SetVariant(level, level == kLevelCollapsed ? MakeCollapsedGroup(g, slot) : MakeGroup(g, slot, level));
            }
            building_ = {nullptr, 0};
            row->addWidget(slot);
            holder->AddSlot(slot);
            slots_.push_back(slot);
        }
        row->addStretch(1);
        pages_->addWidget(holder);
    }
    if (model_->SelectedTab() >= 0) pages_->setCurrentIndex(model_->SelectedTab());
}

QWidget* RibbonBar::MakeCollapsedGroup(Group* g, GroupSlot* slot) {
    auto* b = new QToolButton(slot);
    b->setObjectName(QStringLiteral("ribbonCollapsedGroup%1").arg(g->id));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(kLargeIcon, kLargeIcon));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The group's picture is that of its first control with a large one,
    // else of its first control with any.
    QIcon icon;
    for (const bool large : {true, false})
        for (const Control* c : g->controls)
            if (icon.isNull() && c->visible && (!large || model_->Images().Has(c->icon_id, kLargeIcon)))
                icon = model_->Images().Icon(c->icon_id, kLargeIcon);
    b->setIcon(icon);
    // The caption says that the group drops down.
    b->setText(TwoLines(g->caption) + QStringLiteral(" \u25BE"));
    b->setAccessibleName(g->caption);
    b->setToolTip(g->caption);
    int widest = 0;
    for (const QString& line : b->text().split(QLatin1Char('\n')))
        widest = std::max(widest, b->fontMetrics().horizontalAdvance(line));
    b->setMinimumWidth(std::max(44, widest + 12));
    connect(b, &QToolButton::clicked, slot, [slot, b] { slot->DropDown(b); });
    return b;
}

QWidget* RibbonBar::MakeGroup(Group* g, QWidget* parent, int level) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("ribbonGroup"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(2, 0, 2, 0);
    v->setSpacing(1);
    auto* content = new QHBoxLayout();
    content->setSpacing(2);
    v->addLayout(content, 1);

    // Large controls stand alone; small ones stack up to three to a column.
    // In a grouped group a new block starts a new row of connected buttons.
    QVBoxLayout* column = nullptr;
    QHBoxLayout* rowLayout = nullptr;
    int rows = 0;
    auto newColumn = [&] {
        column = new QVBoxLayout();
        column->setSpacing(2);
        content->addLayout(column);
        rows = 0;
        rowLayout = nullptr;
    };
    for (Control* c : g->controls) {
        if (!c->visible) continue;
        if (LargeAt(c, level)) {
            column = nullptr;
            rowLayout = nullptr;
            content->addWidget(MakeControl(c, box, false, g->grouped, level));
            continue;
        }
        if (g->grouped) {
            if (!rowLayout || c->begin_block) {
                if (!column || rows >= kRowsPerColumn) newColumn();
                rowLayout = new QHBoxLayout();
                rowLayout->setSpacing(0);
                column->addLayout(rowLayout);
                ++rows;
            }
            rowLayout->addWidget(MakeControl(c, box, true, true, level));
        } else {
            if (!column || rows >= kRowsPerColumn) newColumn();
            column->addWidget(MakeControl(c, box, true, false, level));
            ++rows;
        }
    }
    // Columns and rows sit at the top of the group.
    for (int i = 0; i < content->count(); ++i)
        if (auto* l = qobject_cast<QBoxLayout*>(content->itemAt(i)->layout())) {
            for (int j = 0; j < l->count(); ++j)
                if (auto* r = qobject_cast<QHBoxLayout*>(l->itemAt(j)->layout())) r->addStretch(1);
            l->addStretch(1);
        }
    auto* caption = new QLabel(g->caption, box);
    caption->setObjectName(QStringLiteral("ribbonGroupCaption"));
    caption->setAlignment(Qt::AlignCenter);
    QFont f = caption->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    caption->setFont(f);
    v->addWidget(caption);
    return box;
}

QWidget* RibbonBar::MakeControl(Control* c, QWidget* parent, bool small, bool grouped, int level) {
    QWidget* w = nullptr;
    switch (c->type) {
    case ControlType::Edit: {
        auto* holder = new QWidget(parent);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        auto* icon = new QLabel(holder);
        icon->setObjectName(QStringLiteral("icon"));
        auto* label = new QLabel(holder);
        label->setObjectName(QStringLiteral("caption"));
        auto* edit = new QLineEdit(holder);
        if (c->width > 0) edit->setFixedWidth(c->width - 40 > 40 ? c->width - 40 : c->width);
        h->addWidget(icon);
        h->addWidget(label);
        h->addWidget(edit);
        connect(edit, &QLineEdit::editingFinished, this, [this, c, edit] {
            c->text = edit->text();
            model_->Trigger(c->id);
        });
        w = holder;
        break;
    }
    case ControlType::ComboBox:
    case ControlType::FontCombo: {
        QComboBox* combo = c->type == ControlType::FontCombo ? static_cast<QComboBox*>(new QFontComboBox(parent))
                                                             : new DropCombo(parent);
        combo->setEditable(true);
        if (c->type == ControlType::ComboBox) combo->addItems(c->items);
        combo->setFixedWidth(c->width > 0 ? c->width : (c->type == ControlType::FontCombo ? 150 : 56));
        connect(combo, &QComboBox::textActivated, this, [this, c](const QString& text) {
            c->text = text;
            model_->Trigger(c->id);
        });
        w = combo;
        break;
    }
    case ControlType::CheckBox: {
        auto* box = new QCheckBox(parent);
        connect(box, &QCheckBox::clicked, this, [this, c](bool on) {
            c->checked = on;
            model_->Trigger(c->id);
        });
        w = box;
        break;
    }
    case ControlType::Gallery: {
        auto* holder = new QWidget(parent);
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(1);
        const int perRow = std::max(1, (c->width > 0 ? c->width : 150) / (kLargeIcon + 6));
        int i = 0;
        for (const GalleryItem& item : c->gallery) {
            auto* b = new QToolButton(holder);
            b->setObjectName(QStringLiteral("item%1").arg(item.id));
            b->setCheckable(true);
            b->setAutoRaise(true);
            b->setIconSize(QSize(kLargeIcon - 8, kLargeIcon - 8));
            b->setFixedSize(kLargeIcon + 4, kLargeIcon);
            // The model says which item is checked: a click shows no check
            // of its own.
            connect(b, &QToolButton::clicked, this, [this, c, b, id = item.id] {
                const QPointer<QToolButton> alive(b);
                model_->Trigger(id);
                if (alive) alive->setChecked(id != 0 && id == c->checked_item);
            });
            grid->addWidget(b, i / perRow, i % perRow);
            ++i;
        }
        w = holder;
        break;
    }
    default: {
        auto* b = new QToolButton(parent);
        b->setAutoRaise(true);
        // Controls outside a group (quick access, tab row) show their icon.
        const Qt::ToolButtonStyle look = level < 0 ? (c->style == StyleCaption ? Qt::ToolButtonTextOnly
                                                      : c->style == StyleIconAndCaption ? Qt::ToolButtonTextBesideIcon
                                                                                       : Qt::ToolButtonIconOnly)
                                                   : ButtonLook(c, grouped, level);
        const bool large = !small && look == Qt::ToolButtonTextUnderIcon;
        b->setIconSize(large ? QSize(kLargeIcon, kLargeIcon) : QSize(kSmallIcon, kSmallIcon));
        b->setToolButtonStyle(look);
        if (large) {
            b->setMinimumWidth(44);
            b->setMaximumWidth(96);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        }
        if (c->type == ControlType::Popup) b->setPopupMode(QToolButton::InstantPopup);
        if (c->type == ControlType::SplitButton) b->setPopupMode(QToolButton::MenuButtonPopup);
        connect(b, &QToolButton::clicked, this, [this, c, b] {
            if (c->type == ControlType::Popup && c->dropdown) {
                c->dropdown->Popup(b->mapToGlobal(QPoint(0, b->height())));
                return;
            }
            if (c->type == ControlType::Popup && c->popup) return;  // the menu opens instead
            const QPointer<QToolButton> alive(b);
            model_->Trigger(c->id);
            // A checked button shows the model's state, not the click's toggle.
            if (alive && alive->isCheckable()) alive->setChecked(c->checked);
        });
        w = b;
        break;
    }
    }
    w->setObjectName(w->objectName().isEmpty() ? QStringLiteral("ctl%1").arg(c->id) : w->objectName());
    widgets_.emplace(c, w);
    if (building_.first) owners_[w] = building_;
    Apply(c, w);
    return w;
}

void RibbonBar::Apply(Control* c, QWidget* w) {
    if (!w) return;
    w->setEnabled(c->enabled);
    w->setVisible(c->visible);
    QString tip = c->tooltip.isEmpty() ? c->caption : c->tooltip;
    if (!c->description.isEmpty()) tip += QStringLiteral("\n") + c->description;
    w->setToolTip(tip);
    // Screen readers name every control by its caption (by its tooltip
    // where it has none).
    const QString name = c->caption.isEmpty() ? c->tooltip : c->caption;
    w->setAccessibleName(name);
    if (c->type == ControlType::Edit)
        if (auto* edit = w->findChild<QLineEdit*>()) edit->setAccessibleName(name);
    if (auto* b = qobject_cast<QToolButton*>(w)) {
        const bool large = b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
        b->setText(large ? TwoLines(c->caption) : c->caption);
        if (large) {
            // Wide enough for its longest caption line, so nothing is elided.
            int widest = 0;
            for (const QString& line : b->text().split(QLatin1Char('\n')))
                widest = std::max(widest, b->fontMetrics().horizontalAdvance(line));
            b->setMinimumWidth(std::max(44, widest + 12));
            b->setMaximumWidth(std::max(96, widest + 12));
        }
        b->setIcon(IconOf(model_, c, large ? kLargeIcon : kSmallIcon));
        if (b->icon().isNull() && b->toolButtonStyle() == Qt::ToolButtonIconOnly)
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setCheckable(c->type == ControlType::Button && c->checked);
        b->setChecked(c->checked);
        if (c->popup && !c->dropdown) b->setMenu(c->popup);
        if (c->dropdown) {
            b->setMenu(nullptr);
            b->setPopupMode(QToolButton::DelayedPopup);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (auto* drop = dynamic_cast<DropCombo*>(combo)) drop->bar = c->dropdown;
        if (c->width > 0) combo->setFixedWidth(c->width);
        if (combo->currentText() != c->text) {
            const QSignalBlocker block(combo);
            if (auto* font = qobject_cast<QFontComboBox*>(combo)) {
                if (!c->text.isEmpty()) font->setCurrentFont(QFont(c->text));
                font->setEditText(c->text);
            } else {
                const int i = combo->findText(c->text);
                if (i >= 0) combo->setCurrentIndex(i);
                combo->setEditText(c->text);
            }
        }
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setText(c->caption);
        box->setChecked(c->checked);
    } else if (c->type == ControlType::Edit) {
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("caption"))) label->setText(c->caption);
        if (auto* icon = w->findChild<QLabel*>(QStringLiteral("icon"))) {
            const QPixmap p = model_->Images().Image(c->icon_id, kSmallIcon);
            icon->setPixmap(p);
            icon->setVisible(!p.isNull());
        }
        if (auto* edit = w->findChild<QLineEdit*>()) {
            if (edit->text() != c->text) edit->setText(c->text);
        }
    } else if (c->type == ControlType::Gallery) {
        for (const GalleryItem& item : c->gallery) {
            auto* b = w->findChild<QToolButton*>(QStringLiteral("item%1").arg(item.id));
            if (!b) continue;
            b->setToolTip(item.caption);
            b->setAccessibleName(item.caption);
            const QIcon icon = model_->Images().Icon(item.icon_id, kLargeIcon);
            b->setIcon(icon);
            if (icon.isNull()) b->setText(item.caption.left(2));
            b->setChecked(item.id != 0 && item.id == c->checked_item);
        }
    }
}

void RibbonBar::Refresh(Control* c) {
    if (dirty_) return;  // drawn with the pending rebuild
    const auto range = widgets_.equal_range(c);
    for (auto it = range.first; it != range.second; ++it) Apply(c, it->second);
}

QStringList RibbonBar::TabKeyTips() const {
    QStringList tips, letters;
    for (int i = 0; i < model_->TabCount(); ++i) {
        const Tab* t = model_->TabAt(i);
        tips << t->keytip.toUpper();
        QString l;
        for (const QChar ch : t->caption)
            if (ch.isLetterOrNumber()) l += ch.toUpper();
        letters << l;
    }
    // A default tip is long enough that no other tab's letters or tip start
    // with it, so every tip can be typed to its end.
    for (int i = 0; i < tips.size(); ++i) {
        if (!tips[i].isEmpty() || letters[i].isEmpty()) continue;
        int n = 1;
        for (int j = 0; j < tips.size(); ++j) {
            if (j == i) continue;
            const QString other = tips[j].isEmpty() ? letters[j] : tips[j];
            int common = 0;
            while (common < other.size() && common < letters[i].size() && other[common] == letters[i][common]) ++common;
            n = std::max(n, common + 1);
        }
        tips[i] = letters[i].left(n);
    }
    return tips;
}

void RibbonBar::ShowKeyTips(bool show) {
    for (QLabel* l : keytip_labels_) l->deleteLater();
    keytip_labels_.clear();
    keytips_shown_ = show;
    keytip_typed_.clear();
    if (!show) return;
    const QStringList tips = TabKeyTips();
    for (int i = 0; i < tabs_->count() && i < tips.size(); ++i) {
        if (tips[i].isEmpty()) continue;
        auto* l = new QLabel(tips[i], this);
        l->setObjectName(QStringLiteral("ribbonKeyTip"));
        const QRect r = tabs_->tabRect(i);
        const QPoint at = tabs_->mapTo(this, r.center());
        l->adjustSize();
        l->move(at.x() - l->width() / 2, at.y() + r.height() / 2 - 2);
        l->show();
        l->raise();
        keytip_labels_.push_back(l);
    }
}

bool RibbonBar::HandleKeyTip(const QString& letters) {
    keytip_typed_ += letters.toUpper();
    bool partial = false;
    const QStringList tips = TabKeyTips();
    for (int i = 0; i < tips.size(); ++i) {
        const QString& tip = tips[i];
        if (tip.isEmpty()) continue;
        if (tip == keytip_typed_) {
            ShowKeyTips(false);
            model_->SelectTab(i);
            return true;
        }
        if (tip.startsWith(keytip_typed_)) partial = true;
    }
    if (!partial) ShowKeyTips(false);
    return false;
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event) {
    // A key that a shortcut takes reaches the widgets only as its override
    // request; Alt is no longer alone then either.
    if (event->type() == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt) alt_alone_ = false;
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window() || !isVisible()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        // A lone Alt press and release toggles the tips; Alt held for a
        // shortcut (Alt+Backspace, Alt+Enter) does not.
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && (key->modifiers() & ~Qt::AltModifier) == 0) {
            const bool alone = alt_alone_;
            alt_alone_ = false;
            if (!alone) return false;
            ShowKeyTips(!keytips_shown_);
            return true;
        }
        return false;
    }
    if (!key->isAutoRepeat()) alt_alone_ = key->key() == Qt::Key_Alt;
    if (!keytips_shown_) return false;
    if (key->key() == Qt::Key_Escape) {
        ShowKeyTips(false);
        return true;
    }
    if (!key->text().isEmpty() && key->text().at(0).isLetterOrNumber()) {
        HandleKeyTip(key->text());
        return true;
    }
    return false;
}

}  // namespace brelo::ribbon
