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

CPrintManager* g_PrintManager = nullptr;

CPrintManager::~CPrintManager() { DestroyHandle(); }

bool CPrintManager::Create(QWidget* parent, int id) {
    setParent(parent);
    id_ = id;
    setObjectName(QStringLiteral("printManager"));
    hide();
    return CreateHandle() != nullptr;
}

void CPrintManager::AddPrintDlg(CBreloPrintDlg* dlg) {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs_.push_back(dlg);
}

void CPrintManager::RemovePrintDlg(CBreloPrintDlg* dlg) {
    std::lock_guard<std::mutex> lock(mutex_);
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dlg), dialogs_.end());
}

std::vector<CBreloPrintDlg*> CPrintManager::PrintDialogs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dialogs_;
}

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
