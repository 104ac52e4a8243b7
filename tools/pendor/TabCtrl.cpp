// The dialogs' tab control: the tab bar over a framed display area, one
// data word per tab, and the rectangles of the tabs and the area.
#include "TabCtrl.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>

namespace pendor {

CTabCtrl::CTabCtrl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
    MeasureRow();
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int) {
        if (!quiet_ && onSelChange) onSelChange();
    });
}

void CTabCtrl::MeasureRow() {
    // A tab's height in the control's font, with or without tabs.
    quiet_ = true;
    const bool empty = bar_->count() == 0;
    if (empty) bar_->addTab(QStringLiteral("X"));
    rowHeight_ = bar_->sizeHint().height();
    if (empty) bar_->removeTab(0);
    quiet_ = false;
}

int CTabCtrl::InsertItem(int index, const QString& label, void* data) {
    quiet_ = true;
    const int at = bar_->insertTab(index, label);
    bar_->setTabData(at, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    quiet_ = false;
    bar_->resize(width(), RowHeight());
    return at;
}

void CTabCtrl::DeleteAllItems() {
    quiet_ = true;
    while (bar_->count() > 0) bar_->removeTab(0);
    quiet_ = false;
}

int CTabCtrl::GetItemCount() const { return bar_->count(); }
int CTabCtrl::GetCurSel() const { return bar_->currentIndex(); }

void CTabCtrl::SetCurSel(int index) {
    quiet_ = true;
    bar_->setCurrentIndex(index);
    quiet_ = false;
}

void* CTabCtrl::GetItemData(int index) const {
    return reinterpret_cast<void*>(bar_->tabData(index).value<quintptr>());
}

QString CTabCtrl::GetItemText(int index) const { return bar_->tabText(index); }

int CTabCtrl::RowHeight() const { return std::max(rowHeight_, bar_->sizeHint().height()); }

QRect CTabCtrl::GetItemRect(int index) const {
    if (index < 0 || index >= bar_->count()) {
        // No tab yet: a tab's height all the same, so pages sit below the row.
        return QRect(0, 0, 0, RowHeight());
    }
    return bar_->tabRect(index).translated(bar_->pos());
}

QRect CTabCtrl::DisplayRect() const {
    const int top = std::max(RowHeight(), GetItemRect(0).bottom() + 1);
    return QRect(2, top + 2, width() - 4, height() - top - 4);
}

void CTabCtrl::resizeEvent(QResizeEvent* ev) {
    bar_->setGeometry(0, 0, width(), RowHeight());
    QWidget::resizeEvent(ev);
}

void CTabCtrl::changeEvent(QEvent* ev) {
    // A dialog font made smaller for the screen makes the row lower too, so
    // the pages below it keep their height.
    if (ev->type() == QEvent::FontChange) {
        bar_->setFont(font());
        MeasureRow();
        bar_->setGeometry(0, 0, width(), RowHeight());
    }
    QWidget::changeEvent(ev);
}

void CTabCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    const int top = std::max(RowHeight(), GetItemRect(0).bottom() + 1);
    opt.rect = QRect(0, top, width(), height() - top);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = bar_->sizeHint();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}

}  // namespace pendor
