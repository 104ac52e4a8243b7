// The print queue window: the printers with engines, the job grid of the
// one shown with the design fields' bound columns, the state colours, and
// the menu commands that set a job's state or pause the run.
#include "issuing/PrintQueueDlg.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

#include "core/CommandIds.h"

#include "database/CBreloDB.h"
#include "database/RecordGrid.h"
#include "document/PrinterLookup.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintJob.h"
#include "issuing/PrintManager.h"
#include "issuing/PrintProcess.h"
#include "shell/Menus.h"
#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

// OWNER, PRINT STATUS and ROWID fill grid columns 1 to 3, so design field j goes to column j + 4.
// The literal 4 in BuildHeader and ShowPrinterJobs has to change along with this count.
constexpr int kFixedCols = 3;
constexpr int kColWidthPixels = 60;

// The card-table column bound to design field j of the open project (the
// field's own name while it is bound to none).
QString BoundColumnName(int j) {
    // The index must lie within both the binding count and the capacity kMaxDesignFields; outside
    // them the caption is empty.
    if (j < 0 || j >= std::min(g_BreloDB.m_binding_len, kMaxDesignFields)) return {};
    const BindingEntry& b = g_BreloDB.m_bindings[static_cast<std::size_t>(j)];
    return b.column_name.IsEmpty() ? b.field_name.str() : b.column_name.str();
}

// The state value is the table index, so the seven colours must stay in the order of the JOB_
// constants, and a state added past the range needs its own entry. A value out of range gives
// white, the colour of JOB_READY when that is 0.
std::uint32_t QueueRowColor(int state) {
    static const std::uint32_t kColors[] = {0xFFFFFF, 0x00FF00, 0xC0F4FA, 0xF0F0F0, 0x00F2FF, 0x0066FF, 0x0000FF};
    return state >= JOB_READY && state <= JOB_ERROR ? kColors[state] : 0xFFFFFF;
}

// Owns the one queue dialog. Pointers handed out by PrintQueueDialog are borrowed and end with
// DestroyPrintQueueDialog.
std::unique_ptr<CBreloPrintQueueDlg>& QueueDialogSlot() {
    static std::unique_ptr<CBreloPrintQueueDlg> dlg;
    return dlg;
}

// Whitens the main data grid's row of a job that did not finish.
void ClearCardRowColour(const CPrintJob& job) {
    // A row id of -1 means the job has no row in the data grid. A job that succeeded keeps its
    // colour.
    if (job.GetState() != JOB_SUCCESS && job.GetRowId() != -1) CBreloPrintDlg::ClearCardRowColour(job.GetRowId());
}

class QueueWindowFilter : public QObject {
public:
    // Goes with the object it watches.
    QueueWindowFilter(std::function<void(const QPoint&)> menu, QObject* watched)
        : QObject(watched), m_menu(std::move(menu)) {}
    // Returning true ends the handling of the context menu event here; other events pass on to the
    // grid untouched.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ContextMenu) return false;
        m_menu(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }

private:
    std::function<void(const QPoint&)> m_menu;
};

}  // namespace

CBreloPrintQueueDlg::CBreloPrintQueueDlg() : brelo::Dialog(Template2156()) {}

CBreloPrintQueueDlg::~CBreloPrintQueueDlg() {
    // -1 tells the manager that the queue shows no run. The test covers a manager that is already
    // gone when the dialog is destroyed.
    if (g_pPrintManager) g_pPrintManager->SetQueueDlgIndex(-1);
}

brelo::DialogTemplate CBreloPrintQueueDlg::Template2156() {
    using namespace brelo;
    DialogTemplate t;
    t.id = IDD_PRINTQUEUE;
    // A placeholder: UpdateTitle replaces it with the project and run state.
    t.caption = u"Dialog";
    t.cx = 435;
    t.cy = 247;
    t.controls = {
        {Ctl::DropDownList, IDC_QUEUE_PRINTERS, u"", 10, 15, 186, 30, 0},
        {Ctl::Custom, IDC_QUEUE_GRID, u"", 10, 30, 414, 190, 0},
    };
    return t;
}

QComboBox* CBreloPrintQueueDlg::PrinterList() const { return Item<QComboBox>(IDC_QUEUE_PRINTERS); }

bool CBreloPrintQueueDlg::OnInitDialog() {
    QDialog* w = widget();
    m_menu = BuildPrinterDocumentMenu();
    m_menu->setParent(w);
    // Without a layout nothing places the menu bar, so it gets its geometry by hand, and
    // RefreshAll repeats that for the final window size.
    if (auto* layout = w->layout())
        layout->setMenuBar(m_menu);
    else
        m_menu->setGeometry(0, 0, w->width(), m_menu->sizeHint().height());
    // The search is recursive, so it also reaches the actions inside submenus. An action without a
    // command id reads as 0 and is left unconnected.
    for (QAction* a : m_menu->findChildren<QAction*>()) {
        const int id = a->data().toInt();
        if (id > 0) QObject::connect(a, &QAction::triggered, w, [this, id] { RunCommand(id); });
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    w->setFont(font);
    if (!m_grid) {
        m_grid = new SpreadList();
        m_grid->setObjectName(QStringLiteral("queueGrid"));
        // If the grid can't be attached, m_grid goes back to null. The other methods test for
        // that, so the window still works without a job list.
        if (!m_grid->Attach(*this, IDC_QUEUE_GRID)) {
            delete m_grid;
            m_grid = nullptr;
        }
    }
    if (m_grid) {
        m_grid->setContextMenuPolicy(Qt::DefaultContextMenu);
        m_grid->installEventFilter(new QueueWindowFilter([this](const QPoint& p) { ShowContextMenu(p); }, m_grid));
    }
    // The activated signal comes only from a choice by the user. The setCurrentIndex call in
    // ShowPrinterJobs therefore doesn't lead back into ShowPrinterJobs.
    if (QComboBox* list = PrinterList())
        QObject::connect(list, QOverload<int>::of(&QComboBox::activated), w, [this](int i) { ShowPrinterJobs(i); });
    return true;
}

bool CBreloPrintQueueDlg::OnCommand(int id, int code) {
    // RunCommand also returns true for a queue command that finds no run to act on, so such an id
    // doesn't reach the base class.
    if (RunCommand(id)) return true;
    return brelo::Dialog::OnCommand(id, code);
}

void CBreloPrintQueueDlg::OnCancel() {
    // Hidden, never ended: the print manager keeps the window.
    if (widget()) widget()->hide();
}

void CBreloPrintQueueDlg::RefreshAll() {
    // The menu bar spans the window's top edge at its final size.
    if (m_menu && !widget()->layout()) m_menu->setGeometry(0, 0, widget()->width(), m_menu->sizeHint().height());
    // The columns made here are what remains when the chosen printer has no jobs; otherwise
    // ShowPrinterJobs builds the header again for its engine.
    ResetGrid();
    BuildHeader();
    FillPrinterList();
    // After the list chose its printer, so the title carries that
    // printer's run state from the first opening on.
    UpdateTitle();
}

// The position in the printer list serves as the index into PrintDialogs. While no run exists the
// list holds device names from the configuration, and the size test then turns the selection into
// null.
CBreloPrintDlg* CBreloPrintQueueDlg::ShownDialog() const {
    QComboBox* list = PrinterList();
    if (!list || !g_pPrintManager) return nullptr;
    const int index = list->currentIndex();
    const auto dlgs = g_pPrintManager->PrintDialogs();
    if (index < 0 || index >= static_cast<int>(dlgs.size())) return nullptr;
    return dlgs[static_cast<std::size_t>(index)];
}

void CBreloPrintQueueDlg::UpdateTitle() {
    QString project;
    if (!g_BreloDB.m_project_name.IsEmpty()) project = g_BreloDB.m_project_name.str() + QStringLiteral(".cbp");
    CBreloPrintDlg* dlg = ShownDialog();
    const QString run = dlg ? dlg->GetRunStateText() : QString();
    // The two-argument arg() fills both places in one pass, so a "%2" inside a project name stays
    // as it is. Project "Cards" with run text "X" gives "BRELO Plastora Card
    // Printer(Cards.cbp)[X]".
    SetWindowText(QStringLiteral("BRELO Plastora Card Printer(%1)[%2]").arg(project, run));
}

// Sets the counts to zero before a refill. ShowPrinterJobs returns early for an empty job list, so
// without this the removed jobs' rows would stay in the grid.
void CBreloPrintQueueDlg::ResetGrid() {
    if (!m_grid) return;
    m_grid->SetOption10(true);
    m_grid->SetOption11(true);
    m_grid->SetMaxCols(0);
    m_grid->SetMaxRows(0);
}

void CBreloPrintQueueDlg::BuildHeader() {
    if (!m_grid) return;
    // The field columns are named after the shown engine's fields (the
    // names of the card columns bound to the design fields).
    CBreloPrintDlg* dlg = ShownDialog();
    PrintProcess* engine = dlg ? dlg->Engine() : nullptr;
    const int fields = engine ? engine->m_nFieldCount : g_BreloDB.m_binding_len;
    const int cols = std::max(0, fields) + kFixedCols;
    m_grid->SetMaxCols(cols);
    for (int c = 1; c <= cols; ++c) m_grid->SetColWidthInPixels(c, kColWidthPixels);
    // The TSpread:: qualifier calls the base version directly, never an override. Row 0 is the
    // caption row.
    m_grid->TSpread::SetText(1, 0, QStringLiteral("OWNER"));
    m_grid->TSpread::SetText(2, 0, QStringLiteral("PRINT STATUS"));
    m_grid->TSpread::SetText(3, 0, QStringLiteral("ROWID"));
    // With no run shown, the project's own bound columns.
    for (int j = 0; j < fields; ++j)
        m_grid->TSpread::SetText(j + 4, 0, engine ? engine->FieldName(j) : BoundColumnName(j));
    // Column 0 holds the row headings and is taken off the width to share out. With 600 pixels
    // usable and 3 fields, 6 columns of 60 need 360, so each becomes 100; with 10 fields, 13
    // columns need 780 and stay at 60.
    const int usable = m_grid->viewport()->width() - m_grid->GetColWidthInPixels(0);
    int sum = 0;
    for (int c = 1; c <= cols; ++c)
        if (!m_grid->IsColHidden(c)) sum += m_grid->GetColWidthInPixels(c);
    if (sum < usable)
        for (int c = 1; c <= cols; ++c)
            if (!m_grid->IsColHidden(c)) m_grid->SetColWidthInPixels(c, usable / cols);
    // No caption is cut short ("PRINT STATUS" is wider than an even share).
    const int headerMargin = 2 * m_grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_grid);
    for (int c = 1; c <= cols; ++c) {
        if (m_grid->IsColHidden(c)) continue;
        const int caption = m_grid->GetMaxTextCellSize(c, 0) + headerMargin;
        if (m_grid->GetColWidthInPixels(c) < caption) m_grid->SetColWidthInPixels(c, caption);
    }
}

void CBreloPrintQueueDlg::FillPrinterList() {
    QComboBox* list = PrinterList();
    if (!list) return;
    list->setFont(widget()->font());
    list->clear();
    if (!g_pPrintManager) return;
    const auto dlgs = g_pPrintManager->PrintDialogs();
    for (CBreloPrintDlg* dlg : dlgs)
        if (dlg) list->addItem(QString::fromStdU16String(dlg->PrinterName()));
    // With a run present the list stops here, so device names from the configuration don't mix
    // with run entries, whose positions are used as indexes.
    if (!dlgs.empty()) {
        ShowPrinterJobs(0);
        return;
    }
    // No run yet: the printers a run can go to, so the list shows what the
    // configuration offers. Choosing one shows no jobs until a run starts.
    auto devices = std::make_unique<BreloDeviceList>();
    *devices = BreloDeviceList{};
    PrtUtils::ReadDeviceLists(*devices);
    // The count read from the configuration is held to the size of the entries array.
    for (int i = 0; i < std::clamp(devices->count, 0, kBreloMaxDevices); ++i) {
        const auto& name = devices->entries[i].deviceName;
        // The name is a fixed array that may be full without a terminator. The search then ends at
        // the array's end, and the length is right in both cases.
        list->addItem(QString::fromUtf16(name, int(std::find(std::begin(name), std::end(name), u'\0') - name)));
    }
}

// Shows one run's jobs and registers the run with the manager, which is how QueueShowingPrinter
// later finds it. An index without a run leaves the window unchanged.
void CBreloPrintQueueDlg::ShowPrinterJobs(int index) {
    if (index == -1 || !g_pPrintManager || !m_grid) return;
    const auto dlgs = g_pPrintManager->PrintDialogs();
    if (index >= static_cast<int>(dlgs.size()) || !dlgs[static_cast<std::size_t>(index)]) return;
    CBreloPrintDlg* run = dlgs[static_cast<std::size_t>(index)];
    PrintProcess* engine = run->Engine();
    // Held until the method returns, so the job count and the indexes used for the rows stay valid
    // while the grid is filled.
    const auto jobsLock = run->LockJobList();
    if (!engine || engine->GetJobCount() == 0) return;
    // Must come before BuildHeader, which finds its engine through the list's current entry.
    if (QComboBox* list = PrinterList()) list->setCurrentIndex(index);
    BuildHeader();
    g_pPrintManager->SetQueueDlgIndex(index);
    const int count = engine->GetJobCount();
    m_grid->SetMaxRows(count);
    const int cols = m_grid->GetMaxCols();
    for (int j = 0; j < count; ++j) {
        auto shared = run->GetJob(j);
        if (!shared) continue;
        // One copy supplies both the status text and the row colour, so the two agree even if the
        // job's state changes meanwhile.
        const CPrintJob job(*shared);
        const int r = j + 1;
        m_grid->TSpread::SetText(1, r, job.GetOwnerText());
        m_grid->TSpread::SetText(2, r, CPrintJob::StateToText(job.GetState()));
        m_grid->SetRowCellsColor(r, 0, cols, QueueRowColor(job.GetState()));
        m_grid->TSpread::SetText(3, r, job.GetRowIdText());
        // A job may carry more values than the header has columns; the surplus is dropped. With 8
        // columns, k runs from 0 to 4.
        for (int k = 0; k < job.GetFieldValueCount() && k + 4 <= cols; ++k) {
            const CPrintJobField f = job.GetFieldValueAt(k);
            // Values of fields with "_CONFIG" in their name are left blank, while their column
            // stays so the others keep their places.
            m_grid->TSpread::SetText(k + 4, r, f.GetName().contains(QStringLiteral("_CONFIG")) ? QString() : f.GetValue());
        }
    }
    // Columns only grow here. Row 0 is left out because BuildHeader has already made room for the
    // captions.
    for (int c = 1; c <= cols; ++c) {
        if (m_grid->IsColHidden(c)) continue;
        int widest = 0;
        for (int r = 1; r <= count; ++r) widest = std::max(widest, m_grid->GetMaxTextCellSize(c, r));
        if (m_grid->GetColWidthInPixels(c) < widest) m_grid->SetColWidthInPixels(c, widest);
    }
}

void CBreloPrintQueueDlg::RefreshJobs() {
    ResetGrid();
    BuildHeader();
    if (QComboBox* list = PrinterList()) ShowPrinterJobs(list->currentIndex());
}

// Changes one row without reading the engine, so it suits single state notices. Rows count from 1;
// a row past the end, as after a reset, is ignored.
void CBreloPrintQueueDlg::UpdateJobRow(int row, const QString& stateText) {
    if (!m_grid || row < 1 || row > m_grid->GetMaxRows()) return;
    m_grid->TSpread::SetText(2, row, stateText);
    const int state = CPrintJob::StateFromText(stateText);
    // Text that matches no state is still shown, but the row keeps its colour.
    if (state != -1) m_grid->SetRowCellsColor(row, 0, m_grid->GetMaxCols(), QueueRowColor(state));
}

void CBreloPrintQueueDlg::NotPrintingCellRemove() {
    CBreloPrintDlg* dlg = ShownDialog();
    PrintProcess* engine = dlg ? dlg->Engine() : nullptr;
    if (!engine) return;
    const auto jobsLock = dlg->LockJobList();
    try {
        // The index moves on only past a job that stays, since a removal brings the next job to
        // the same place. With READY, PRINTING, PAUSE, index 0 is removed, PRINTING is kept at 0,
        // and PAUSE is removed at 1.
        for (int i = 0; i < engine->GetJobCount();) {
            auto job = dlg->GetJob(i);
            // An empty entry counts as ready and is removed as well.
            const int s = job ? job->GetState() : JOB_READY;
            if (s == JOB_PRINTING || s == JOB_SPOOL) {
                ++i;
                continue;
            }
            if (job) ClearCardRowColour(*job);
            dlg->RemoveJob(i);
        }
    } catch (...) {
        // The exception ends here, so RunCommand still goes on to refresh the grid with what was
        // removed so far.
        WriteTraceLog(u"CBreloPrintQueueDlg::NotPrintingCellRemove", u"ERROR");
    }
}

int CBreloPrintQueueDlg::ActiveGridRow() const {
    // The grid's own row number (0 is the header row).
    int col = 0, row = 0;
    if (m_grid) m_grid->GetActiveCell(&col, &row);
    return row;
}

std::shared_ptr<CPrintJob> CBreloPrintQueueDlg::SelectedJob() const {
    CBreloPrintDlg* dlg = ShownDialog();
    if (!dlg || !dlg->Engine() || !m_grid) return nullptr;
    const int r = ActiveGridRow();
    // Row 0 is the header, and also the result when there is no grid, so both mean that nothing is
    // selected. Row 1 is job 0.
    if (r <= 0) return nullptr;
    return dlg->GetJob(r - 1);
}

void CBreloPrintQueueDlg::SetSelectedState(int state) {
    auto job = SelectedJob();
    if (!job) return;
    const int s = job->GetState();
    // A job already handed to the printer can't change its state from the queue; the user gets a
    // message instead.
    if (s == JOB_SPOOL || s == JOB_PRINTING) {
        ShowInfoMsgBox(LookupMsgText("M0105"));
        return;
    }
    // ShownDialog can't be null here, because SelectedJob found its job through the same dialog.
    PrintProcess* engine = ShownDialog()->Engine();
    // A job set back to ready is registered again as a print state if it had already succeeded, or
    // if no print states are left at all. Jobs without a data row are left out.
    if (state == JOB_READY && job->GetRowId() != -1 && (s == JOB_SUCCESS || g_pPrintManager->PrintStates().empty()))
        g_pPrintManager->AddPrintState(engine->m_nSlotId - 100, job->GetRowId());
    job->SetState(state);
}

// The first switch only decides whether the id belongs to the queue; the second does the work.
bool CBreloPrintQueueDlg::RunCommand(int id) {
    switch (id) {
    case ID_PRINTER_REMOVE_READY:
    case ID_PRINTER_REMOVE_NOT_PRINTING:
    case ID_PRINTER_CLOSE_QUEUE:
    case ID_PRINTER_PAUSE:
    case ID_PRINTER_PAUSE_AND_RESET:
    case ID_JOB_CANCEL:
    case ID_JOB_READY:
    case ID_JOB_REMOVE:
    case ID_JOB_PAUSE: break;
    default: return false;
    }
    // Handled before the engine is looked up, so the window can be closed while no run is shown.
    if (id == ID_PRINTER_CLOSE_QUEUE) {
        if (g_pPrintManager) g_pPrintManager->SetQueueDlgIndex(-1);
        OnCancel();
        return true;
    }
    CBreloPrintDlg* dlg = ShownDialog();
    PrintProcess* engine = dlg ? dlg->Engine() : nullptr;
    if (!engine) return true;
    switch (id) {
    case ID_PRINTER_PAUSE:
    case ID_PRINTER_PAUSE_AND_RESET:
        dlg->PauseResume();
        // The pause comes first, so the printer is reset only after the run was told to stop or go
        // on. Models that don't use BreloCommP only get the pause.
        if (id == ID_PRINTER_PAUSE_AND_RESET && engine->UsesBreloCommP()) engine->BRELOP_ResetProcess();
        UpdateTitle();
        break;
    case ID_PRINTER_REMOVE_READY:
        dlg->DropReadyJobs();
        RefreshJobs();
        break;
    case ID_PRINTER_REMOVE_NOT_PRINTING:
        NotPrintingCellRemove();
        RefreshJobs();
        break;
    case ID_JOB_READY: SetSelectedState(JOB_READY); break;
    case ID_JOB_PAUSE: SetSelectedState(JOB_PAUSE); break;
    case ID_JOB_CANCEL: SetSelectedState(JOB_CANCEL); break;
    case ID_JOB_REMOVE:
        if (auto job = SelectedJob()) {
            ClearCardRowColour(*job);
            // The active row has to be read before RefreshJobs, which empties the grid. The shared
            // pointer keeps the job alive past its removal.
            dlg->RemoveJob(ActiveGridRow() - 1);
            RefreshJobs();
        }
        break;
    }
    return true;
}

void CBreloPrintQueueDlg::ShowContextMenu(const QPoint& global) {
    auto job = SelectedJob();
    if (!job || job->GetState() == JOB_SPOOL || job->GetState() == JOB_PRINTING) return;
    // The popup only borrows the submenus, so the bar must outlive it; being declared first, it is
    // destroyed last.
    std::unique_ptr<QMenuBar> bar(BuildPrinterDocumentMenu());
    QMenu popup;
    for (QAction* top : bar->actions())
        if (top->menu()) popup.addMenu(top->menu());
    // The actions of this new bar aren't connected to anything, so the command runs once, from
    // here. A dismissed menu gives null.
    QAction* chosen = popup.exec(global);
    if (chosen && chosen->data().toInt() > 0) RunCommand(chosen->data().toInt());
}

CBreloPrintQueueDlg* PrintQueueDialog() { return QueueDialogSlot().get(); }

namespace {

// The queue dialog when it is visible and shows the jobs of this printer,
// with the index of the print run dialog it shows.
CBreloPrintQueueDlg* QueueShowingPrinter(const QString& printer, int* index) {
    // Goes by the index registered with the manager, not by the list's selection. The caller may
    // use the index only when a dialog is returned.
    CBreloPrintQueueDlg* dlg = PrintQueueDialog();
    if (!dlg || !dlg->widget() || !dlg->widget()->isVisible() || !g_pPrintManager) return nullptr;
    *index = g_pPrintManager->GetQueueDlgIndex();
    const auto dlgs = g_pPrintManager->PrintDialogs();
    if (*index < 0 || *index >= static_cast<int>(dlgs.size()) || !dlgs[static_cast<std::size_t>(*index)]) return nullptr;
    if (QString::fromStdU16String(dlgs[static_cast<std::size_t>(*index)]->PrinterName()) != printer) return nullptr;
    return dlg;
}

}  // namespace

void QueueJobState(const CPrintJob::StateChange& change) {
    int index = -1;
    // queueIndex counts from 0, grid rows from 1.
    if (CBreloPrintQueueDlg* dlg = QueueShowingPrinter(change.printerName, &index))
        dlg->UpdateJobRow(change.queueIndex + 1, CPrintJob::StateToText(change.state));
}

void RefreshQueueOfPrinter(const QString& printer) {
    int index = -1;
    if (CBreloPrintQueueDlg* dlg = QueueShowingPrinter(printer, &index)) dlg->ShowPrinterJobs(index);
}

void InstallPrintQueueDialog() {
    // A second call keeps the existing dialog and its window.
    if (QueueDialogSlot()) return;
    QueueDialogSlot() = std::make_unique<CBreloPrintQueueDlg>();
    QueueDialogSlot()->Create();
    if (QueueDialogSlot()->widget()) QueueDialogSlot()->widget()->hide();
}

int ShowPrintQueueDialog() {
    CBreloPrintQueueDlg* dlg = PrintQueueDialog();
    if (!dlg || !dlg->widget()) return 0;
    // A visible window is only raised, keeping its selection; a hidden one is filled anew before
    // it appears, as notices don't reach it while hidden.
    if (dlg->widget()->isVisible()) {
        dlg->widget()->activateWindow();
        return 1;
    }
    dlg->RefreshAll();
    dlg->widget()->show();
    return 1;
}

void DestroyPrintQueueDialog() { QueueDialogSlot().reset(); }
