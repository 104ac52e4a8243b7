// The backstage view of the ribbon kit: the column of page buttons built
// from the model's backstage, the page stack beside it, and Esc and the
// deactivation that take the user back to the ribbon.
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "framework/Ribbon.h"

namespace brelo::ribbon {

// Builds only the fixed frame; the buttons and pages come from Rebuild. A structure change is
// followed only while the view is visible, so a hidden view needs a Rebuild before it shows the
// model's current backstage. The model is used at once and must not be null.
BackstageView::BackstageView(RibbonModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("backstage"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "QWidget#backstage { background: white; }"
        "QWidget#backstageColumn { background: #2f5d8a; }"
        "QWidget#backstageColumn QPushButton { color: white; background: transparent; border: none;"
        " text-align: left; padding: 8px 20px; font-size: 11pt; }"
        "QWidget#backstageColumn QPushButton:hover { background: #3f72a6; }"
        "QWidget#backstageColumn QPushButton:checked { background: #1f4a75; }"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    column_widget_ = new QWidget(this);
    column_widget_->setObjectName(QStringLiteral("backstageColumn"));
    column_widget_->setAttribute(Qt::WA_StyledBackground, true);
    column_widget_->setFixedWidth(200);
    column_ = new QVBoxLayout(column_widget_);
    column_->setContentsMargins(0, 8, 0, 8);
    column_->setSpacing(0);
    h->addWidget(column_widget_);
    stack_ = new QStackedWidget(this);
    h->addWidget(stack_, 1);
    connect(model_, &RibbonModel::structureChanged, this, [this] {
        if (isVisible()) Rebuild();
    });
    connect(model_, &RibbonModel::backstageToggled, this, [this](bool shown) {
        if (!shown) Deactivate();
    });
}

// Tells the active page that it is being left. active_ is cleared before the call, so if the
// page's handler leads back here, for example by closing the backstage, it is not told a second
// time.
void BackstageView::Deactivate() {
    if (BackstagePage* page = active_) {
        active_ = nullptr;
        page->OnKillActive();
    }
}

// Pages are only taken out of the stack, as removeWidget does not delete them, so the same page
// can be added again. With no backstage in the model the view stays empty.
void BackstageView::Rebuild() {
    Deactivate();
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    while (stack_->count() > 0) stack_->removeWidget(stack_->widget(0));
    const Backstage* b = model_->GetBackstage();
    if (!b) return;
    auto* back = new QPushButton(QStringLiteral("\u2190"), column_widget_);
    back->setObjectName(QStringLiteral("backstageBack"));
    connect(back, &QPushButton::clicked, this, [this] { model_->ShowBackstage(false); });
    column_->addWidget(back);
    for (const BackstageItem& item : b->items) {
        auto* button = new QPushButton(item.caption, column_widget_);
        button->setObjectName(QStringLiteral("backstage%1").arg(item.id));
        column_->addWidget(button);
        if (item.is_tab) {
            button->setCheckable(true);
            if (item.page) stack_->addWidget(item.page);
            connect(button, &QPushButton::clicked, this, [this, id = item.id] { ShowPage(id); });
        } else {
            // Closing comes first, so the active page is told it is left before the command runs.
            // The id is captured by value, because the item reference lasts only for its turn of
            // the loop.
            connect(button, &QPushButton::clicked, this, [this, id = item.id] {
                model_->ShowBackstage(false);
                model_->Trigger(id);
            });
        }
    }
    column_->addStretch(1);
    // Comes last, since ShowPage needs the buttons to check and the pages already in the stack.
    ShowPage(b->default_tab);
}

void BackstageView::ShowPage(int id) {
    const Backstage* b = model_->GetBackstage();
    if (!b) return;
    for (const BackstageItem& item : b->items) {
        if (!item.is_tab) continue;
        if (auto* button = column_widget_->findChild<QPushButton*>(QStringLiteral("backstage%1").arg(item.id)))
            button->setChecked(item.id == id);
    }
    for (const BackstageItem& item : b->items) {
        if (!item.is_tab || item.id != id || !item.page) continue;
        // A page may be a plain widget. The cast then gives null, and the page is shown but gets
        // no calls.
        auto* page = dynamic_cast<BackstagePage*>(item.page.data());
        // Returning before Deactivate keeps a repeated ShowPage(6) from sending the page an off
        // and an on.
        if (page && page == active_) return;
        Deactivate();
        stack_->setCurrentWidget(item.page);
        current_ = id;
        // While the backstage is closed the stack still switches, but no page becomes active.
        if (page && model_->IsBackstageShown()) {
            active_ = page;
            page->OnSetActive();
        }
        return;
    }
}

// Esc is used up here; other keys go on to the base class.
void BackstageView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        model_->ShowBackstage(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace brelo::ribbon
