#include "shell/Neighbours.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "database/CBreloDB.h"
#include "shell/SpreadList.h"
#include "shell/core/MsgText.h"

CObjPropertiesPane::CObjPropertiesPane(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTreeWidget(this);
    grid_->setColumnCount(2);
    grid_->setRootIsDecorated(false);
    grid_->setAlternatingRowColors(true);
    v->addWidget(grid_);
    Refresh(true);
}

void CObjPropertiesPane::Refresh(bool forced) {
    if (!forced) return;
    ++refreshes_;
    grid_->clear();
    grid_->setHeaderHidden(true);
    // Nothing selected yet: the grid says so.
    auto* none = new QTreeWidgetItem(grid_, {QStringLiteral("No object selected")});
    none->setDisabled(true);
    grid_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
}

namespace {
std::function<int()>& WizardHook() {
    static std::function<int()> hook;
    return hook;
}
std::function<int()>& NewProjectHook() {
    static std::function<int()> hook;
    return hook;
}
}  // namespace

void SetTemplateWizardHook(std::function<int()> hook) { WizardHook() = std::move(hook); }
void SetNewProjectDialogHook(std::function<int()> hook) { NewProjectHook() = std::move(hook); }
int RunTemplateWizardHook() { return WizardHook() ? WizardHook()() : -1; }
int RunNewProjectDialogHook() { return NewProjectHook() ? NewProjectHook()() : -1; }
