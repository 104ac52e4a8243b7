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

CBreloDBMainView::CBreloDBMainView(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    filter_caption_ = new QLabel(this);
    v->addWidget(filter_caption_);
    grid_ = new SpreadList(this);
    grid_->setObjectName(QStringLiteral("dataGrid"));
    grid_->PreSubclassWindow();
    v->addWidget(grid_, 1);
    g_BreloDB.AttachGrid(grid_);
    InitGrid();
    SetCaptions();
}

CBreloDBMainView::~CBreloDBMainView() {
    if (g_BreloDB.m_grid == grid_) g_BreloDB.AttachGrid(nullptr);
}

void CBreloDBMainView::InitGrid() {
    ++inits_;
    grid_->SetMaxRows(0);
    grid_->SetMaxCols(0);
}

void CBreloDBMainView::FillFilterCombos() {}

void CBreloDBMainView::SetCaptions() { filter_caption_->setText(LookupResText(1050)); }

CBreloDBView::CBreloDBView(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    main_ = new CBreloDBMainView(this);
    v->addWidget(main_);
}

CBreloDBPaneDlg::CBreloDBPaneDlg(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    preview_ = new QLabel(this);
    preview_->setMinimumHeight(200);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setStyleSheet(QStringLiteral("background: #e6e8eb; border: 1px solid #c8ccd2;"));
    v->addWidget(preview_);
    pages_ = new QTabBar(this);
    for (const char* page : {"1 Front", "1 Back", "2 Front", "2 Back"}) pages_->addTab(QString::fromLatin1(page));
    v->addWidget(pages_);
    fields_ = new QTableWidget(this);
    v->addWidget(fields_, 1);
    InitFieldGrid();
}

void CBreloDBPaneDlg::InitFieldGrid() {
    ++inits_;
    fields_->clear();
    fields_->setRowCount(0);
    fields_->setColumnCount(2);
    fields_->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
    fields_->verticalHeader()->hide();
    fields_->horizontalHeader()->setStretchLastSection(true);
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
