// The print run dialog of one printer: hosts the issuing engine's hidden
// window, shows the sent records as rows of its job grid with their states
// and hands them to the engine on Print.
#include "issuing/BreloPrintDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <algorithm>
#include <functional>
#include <climits>
#include <map>
#include <cstring>
#include <vector>

#include "core/CommandIds.h"

#include "issuing/PrintJob.h"
#include "issuing/PrintManager.h"
#include "issuing/PrintProcess.h"
#include "dataviews/DialogSupport.h"
#include "shell/Menus.h"
#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

struct StateRow {
    const char16_t* letter;
    std::uint32_t color;
};
constexpr StateRow kStates[] = {
    {u"R", 0xFFFFFF}, {u"P", 0x00FF00}, {u"D", 0xC0F4FA}, {u"S", 0xF0F0F0},
    {u"H", 0x00F2FF}, {u"C", 0x0066FF}, {u"E", 0x0000FF},
};
constexpr int kFixedCols = 2;       // RId and St.
constexpr int kColWidthPixels = 100;

// The number a RId cell starts with ("%d"), -1 when it has none.
std::int32_t RowIdOf(const QString& text) {
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
    const int digits = end;
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128) ++end;
    if (end == digits) return -1;
    bool ok = false;
    const qlonglong v = t.left(end).toLongLong(&ok);
    return ok && v >= INT32_MIN && v <= INT32_MAX ? static_cast<std::int32_t>(v) : -1;
}

// Keeps the dialog's normal rectangle up to date and opens the job grid's
// context menu.
class RunWindowHook : public QObject {
public:
    RunWindowHook(QObject* parent, CBreloPrintDlg& dlg) : QObject(parent), m_dlg(dlg) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ContextMenu && watched != m_dlg.widget()) {
            m_dlg.ShowGridMenu(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        if (watched != m_dlg.widget()) return false;
        if (e->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(e)->size();
            m_dlg.OnSize(size.width(), size.height());
        }
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize) m_dlg.TrackGeometry();
        return false;
    }

private:
    CBreloPrintDlg& m_dlg;
};

}  // namespace

QString JobRowStateLetter(int state) {
    if (state < 0 || state >= static_cast<int>(std::size(kStates))) return {};
    return QString::fromUtf16(kStates[state].letter);
}

std::uint32_t JobRowStateColor(int state) {
    if (state < 0 || state >= static_cast<int>(std::size(kStates))) return 0xFFFFFF;
    return kStates[state].color;
}

int JobRowStateOf(const QString& letter) {
    for (int i = 0; i < static_cast<int>(std::size(kStates)); ++i)
        if (letter == QString::fromUtf16(kStates[i].letter)) return i;
    return -1;
}

CBreloPrintDlg::CBreloPrintDlg() : brelo::Dialog(Template2171()) {}

CBreloPrintDlg::~CBreloPrintDlg() {
    m_bDeleting = true;
    Shutdown();
    // The engine's window goes before the dialog's.
    m_pEngine.reset();
}

brelo::DialogTemplate CBreloPrintDlg::Template2171() {
    using namespace brelo;
    DialogTemplate t;
    t.id = IDD_PRINTRUN;
    t.caption = u"Brelo Print";
    t.cx = 413;
    t.cy = 205;
    t.controls = {
        {Ctl::Custom, IDC_PRINTRUN_GRID, u"", 9, 23, 397, 143, 0},
        {Ctl::Button, IDC_PRINTRUN_PRINT, u"Print ", 62, 170, 95, 14, 0},
        {Ctl::Button, IDCANCEL, u"Close", 254, 170, 95, 14, 0},
    };
    return t;
}

bool CBreloPrintDlg::OnInitDialog() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    SetDlgItemText(IDC_PRINTRUN_PRINT, LookupMsgText("W0004"));
    SetDlgItemText(brelo::IDCANCEL, LookupMsgText("W0032"));
    if (!m_grid) {
        m_grid = new SpreadList();
        m_grid->setObjectName(QStringLiteral("jobGrid"));
        if (!m_grid->Attach(*this, IDC_PRINTRUN_GRID)) {
            delete m_grid;
            m_grid = nullptr;
        }
    }
    if (!m_pEngine) {
        m_pEngine = std::make_unique<PrintProcess>();
        m_pEngine->Create();
        // The engine reports every job's result to the print manager and
        // hands its records to this dialog.
        m_pEngine->m_bManaged = true;
        m_pEngine->m_hRunDlgWnd = GetSafeHwnd();
    }
    ClearJobGrid();
    if (!m_windowHook) {
        // The grid's right button opens the dialog's menu; neither Enter nor
        // Escape closes the dialog or presses a button.
        m_windowHook = new RunWindowHook(widget(), *this);
        widget()->installEventFilter(m_windowHook);
        if (m_grid) {
            m_grid->setContextMenuPolicy(Qt::DefaultContextMenu);
            m_grid->installEventFilter(m_windowHook);
            m_grid->viewport()->installEventFilter(m_windowHook);
        }
        PlainButtons(*this);
        SwallowEnterAndEscape(*this);
    }
    RefreshCloseButton();
    EndFrameWaitCursor();
    return true;
}

int CBreloPrintDlg::StartEngine(brelo::HWND manager, const std::u16string& printer, std::int32_t slotId,
                                int language) {
    m_szPrinterName = printer.substr(0, 49);
    SetWindowText(QString::fromStdU16String(m_szPrinterName));
    m_nLangIndex = language;
    if (!m_pEngine) return -1;
    m_pEngine->m_hManagerWnd = manager;
    const bool selected = m_pEngine->SelectModel(m_szPrinterName, slotId);
    // The engine announces its window whatever the selection gave.
    m_pEngine->m_nSlotId = slotId;
    m_pEngine->SendHello();
    return selected ? 0 : -1;
}

void CBreloPrintDlg::SetSpoolAllowed(int allowed) {
    m_nSpoolAllowed = allowed;
    // The engine takes it at the next start of its run.
    if (m_pEngine) m_pEngine->m_bSpool = allowed != 0;
}

void CBreloPrintDlg::ClearJobGrid() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_grid) return;
    m_grid->SetMaxCols(0);
    m_grid->SetMaxRows(0);
    m_grid->SetOption10(true);
    m_grid->SetOption11(true);
}

void CBreloPrintDlg::ShowRun() {
    if (QWidget* w = widget()) {
        // Shown from a modal dialog (the record dialogs' Print), the run
        // window is modal over it: else it could not be clicked, and the
        // run not confirmed, until that dialog closed.
        QWidget* modal = QApplication::activeModalWidget();
        const Qt::WindowModality wanted = modal && modal != w ? Qt::ApplicationModal : Qt::NonModal;
        if (w->windowModality() != wanted) {
            w->hide();  // a shown window takes a new modality only when shown again
            w->setWindowModality(wanted);
        }
        w->show();
        w->raise();
        w->activateWindow();
    }
    RefreshCloseButton();
}

void CBreloPrintDlg::RefreshCloseButton() { EnableDlgItem(brelo::IDCANCEL, !IsPrinting()); }

int CBreloPrintDlg::UpdateButtonTexts() {
    SetDlgItemText(IDC_PRINTRUN_PRINT, LookupMsgText("W0004"));
    SetDlgItemText(brelo::IDCANCEL, LookupMsgText("W0003"));
    return 1;
}

bool CBreloPrintDlg::IsPrinting() const { return m_pEngine && m_pEngine->GetRunState() == 1; }

bool CBreloPrintDlg::HasJobs() const { return m_pEngine && m_pEngine->HasPrintingJob(); }

QString CBreloPrintDlg::GetRunStateText() const {
    static const char* const kTexts[] = {"READY", "PRINTING", "PAUSED", "TERMINATED"};
    const int s = m_pEngine ? m_pEngine->GetRunState() : -1;
    return s >= 0 && s <= 3 ? QString::fromLatin1(kTexts[s]) : QStringLiteral("NONE");
}

int CBreloPrintDlg::GetRowState(int row) const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_grid) return -1;
    return JobRowStateOf(m_grid->GetCellText(2, row));
}

int CBreloPrintDlg::CountReadyRows() const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_grid) return 0;
    int n = 0;
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r)
        if (GetRowState(r) == 0) ++n;
    return n;
}

void CBreloPrintDlg::OnPrint() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        if (!m_grid || !m_pEngine || m_grid->GetMaxRows() == 0 || CountReadyRows() == 0) {
            ShowErrorMsgBox(LookupMsgText("M0078"));
            return;
        }
        BuildJobs();
    }
    // Not under the dialog's lock: the start reads the manager's state.
    m_pEngine->StartPrinting();
    if (widget()) widget()->hide();
}

void CBreloPrintDlg::BuildJobs() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_grid || !m_pEngine) return;
    const int rows = m_grid->GetMaxRows();
    const int cols = m_grid->GetMaxCols();
    for (int r = 1; r <= rows; ++r) {
        CPrintJob job;
        for (int c = kFixedCols + 1; c <= cols; ++c)
            job.AddFieldValue(CPrintJobField(m_grid->GetCellText(c, 0), m_grid->GetCellText(c, r)));
        job.SetRowId(RowIdOf(m_grid->GetCellText(1, r)));
        job.SetPrinterName(QString::fromStdU16String(m_szPrinterName));
        job.SetQueueIndex(m_pEngine->GetJobCount());
        m_pEngine->AddJob(job);
    }
}

bool CBreloPrintDlg::OnCommand(int id, int code) {
    if (id == IDC_PRINTRUN_PRINT && code == brelo::BN_CLICKED) {
        OnPrint();
        return true;
    }
    if (id == ID_RUN_RESETROWS) {
        ResetSelectedRows();
        return true;
    }
    return false;
}

// Close only hides the dialog: jobs handed to the engine go on printing.
void CBreloPrintDlg::OnCancel() {
    if (ShowInfoOkCancelBox(LookupMsgText("M0072")) == brelo::IDCANCEL) return;
    if (widget()) widget()->hide();
    ClearCardRowColours();
}

void CBreloPrintDlg::EndRun() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_pEngine) m_pEngine->EndRun();
}

void CBreloPrintDlg::PauseResume() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_pEngine) m_pEngine->PauseThread();
}

std::shared_ptr<CPrintJob> CBreloPrintDlg::GetJob(int index) const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return m_pEngine ? m_pEngine->GetJob(index) : nullptr;
}

void CBreloPrintDlg::RemoveJob(int index) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_pEngine) return;
    m_pEngine->RemoveJob(index);
    // Later state changes find their rows by queue index.
    for (int i = std::max(index, 0); i < m_pEngine->GetJobCount(); ++i)
        if (auto job = m_pEngine->GetJob(i)) job->SetQueueIndex(i);
}

void CBreloPrintDlg::DropReadyJobs() { DropJobs(false); }

void CBreloPrintDlg::DropPendingJobs() { DropJobs(true); }

// Walks the list from its head; a dropped job that names a record gives
// that record's row its white back again.
void CBreloPrintDlg::DropJobs(bool pending) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_pEngine) return;
    for (int i = 0; i < m_pEngine->GetJobCount();) {
        const auto job = m_pEngine->GetJob(i);
        const int s = job ? job->GetState() : JOB_READY;
        if (s != JOB_READY && !(pending && s == JOB_SPOOL)) {
            ++i;
            continue;
        }
        if (job && job->GetRowId() != -1) ClearCardRowColour(job->GetRowId());
        RemoveJob(i);
    }
}

void CBreloPrintDlg::ClearCardRowColour(std::int32_t rowId) {
    auto whiten = [rowId] { ColorKeyRow(rowId, 0xFFFFFF); };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        whiten();
    else
        // Never waits for the user-interface thread: it may be waiting for
        // this dialog's lock.
        QMetaObject::invokeMethod(app, whiten, Qt::QueuedConnection);
}

void CBreloPrintDlg::ClearCardRowColours() {
    std::vector<std::int32_t> ids;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        if (!m_grid) return;
        for (int r = 1; r <= m_grid->GetMaxRows(); ++r) {
            const std::int32_t id = RowIdOf(m_grid->GetCellText(1, r));
            if (id != -1) ids.push_back(id);
        }
    }
    for (std::int32_t id : ids) ClearCardRowColour(id);
}

std::vector<int> CBreloPrintDlg::SelectedGridRows() const {
    std::vector<int> rows;
    if (!m_grid || m_grid->GetMaxRows() == 0) return rows;
    for (int r = m_grid->GetNextSelRow(0); r > 0 && r <= m_grid->GetMaxRows(); r = m_grid->GetNextSelRow(r))
        rows.push_back(r);
    if (m_grid->currentIndex().isValid()) {
        const int active = m_grid->currentIndex().row() + 1;
        if (std::find(rows.begin(), rows.end(), active) == rows.end()) rows.push_back(active);
    }
    return rows;
}

int CBreloPrintDlg::GetSelectionState() const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    const std::vector<int> rows = SelectedGridRows();
    if (rows.empty()) return -1;
    const int state = GetRowState(rows.front());
    for (int r : rows)
        if (GetRowState(r) != state) return -1;
    return state;
}

void CBreloPrintDlg::ResetSelectedRows() {
    std::vector<std::int32_t> ids;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        if (!m_grid) return;
        for (int r : SelectedGridRows()) {
            ShowRowState(r, JOB_READY);
            ids.push_back(RowIdOf(m_grid->GetCellText(1, r)));
        }
    }
    // The manager's answer may come back to this dialog: sent unlocked.
    for (std::int32_t id : ids)
        if (m_pEngine) m_pEngine->SendPrintResult(id, PRINTRESULT_RESET);
}

// Offered while the engine is not printing: reset the selected rows to
// READY, resume a paused printer, cancel the jobs still waiting.
void CBreloPrintDlg::ShowGridMenu(const QPoint& global) {
    if (!m_pEngine || !m_grid) return;
    const int run = m_pEngine->GetRunState();
    if (run != 0 && run != 2) return;
    const int state = GetSelectionState();
    QMenu menu(widget());
    const bool enabled[] = {state != JOB_READY && !SelectedGridRows().empty(), run == 2, m_pEngine->GetJobCount() > 0};
    const std::function<void()> actions[] = {
        [this] { OnCommand(ID_RUN_RESETROWS, brelo::BN_CLICKED); },
        [this] { PauseResume(); },
        [this] { DropReadyJobs(); },
    };
    const int ids[] = {ID_RUN_RESETROWS, ID_PRINTER_PAUSE_AND_RESET, ID_PRINTER_REMOVE_READY};
    for (int i = 0; i < 3; ++i) {
        if (i == 1) menu.addSeparator();
        if (QAction* item = AppendResTextMenuItem(&menu, ids[i])) {
            item->setEnabled(enabled[i]);
            QObject::connect(item, &QAction::triggered, actions[i]);
        }
    }
    menu.exec(global);
}

void CBreloPrintDlg::Shutdown() {
    if (m_bShutdown) return;
    m_bShutdown = true;
    if (m_pEngine) m_pEngine->SendTerminate(3);
    {
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        if (m_grid) {
            m_grid->SetMaxCols(0);
            // The grid's own right-button handling is back.
            if (m_windowHook) {
                m_grid->removeEventFilter(m_windowHook);
                m_grid->viewport()->removeEventFilter(m_windowHook);
            }
        }
    }
    if (g_pCurPrintDlg == this) g_pCurPrintDlg = nullptr;
    if (g_pPrintManager) g_pPrintManager->ReleasePrintDlg(this, !m_bDeleting);
}

brelo::LRESULT CBreloPrintDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == brelo::WM_COPYDATA) return OnCopyData(reinterpret_cast<const brelo::COPYDATASTRUCT*>(lParam));
    if (msg == UWM_REFRESHJOBGRID) {
        RefreshJobRows();
        return 0;
    }
    return brelo::Dialog::WindowProc(msg, wParam, lParam);
}

// The rows show their jobs' states: each job's state letter and colour go
// to the row of its record, the latest job of a record winning.
void CBreloPrintDlg::RefreshJobRows() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_grid || !m_pEngine) return;
    std::map<std::int32_t, std::int32_t> states;
    for (int i = 0; i < m_pEngine->GetJobCount(); ++i)
        if (const auto job = m_pEngine->GetJob(i)) states[job->GetRowId()] = job->GetState();
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r) {
        const std::int32_t id = RowIdOf(m_grid->GetCellText(1, r));
        const auto it = states.find(id);
        if (id == -1 || it == states.end() || JobRowStateOf(m_grid->GetCellText(2, r)) == it->second) continue;
        ShowRowState(r, it->second);
    }
}

brelo::LRESULT CBreloPrintDlg::OnCopyData(const brelo::COPYDATASTRUCT* cds) {
    if (cds == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!m_grid || !m_pEngine) return 0;
    if (cds->dwData == MID_FIELDINFO) {
        SetFieldColumns();
    } else if (cds->dwData == MID_FIELDDATA && cds->lpData) {
        AddRecordRow(static_cast<const std::uint8_t*>(cds->lpData), cds->cbData);
    }
    return 0;
}

void CBreloPrintDlg::SetFieldColumns() {
    const int fields = std::clamp(m_pEngine->m_nFieldCount, 0, kEngineFieldSlots);
    const int cols = fields + kFixedCols;
    m_grid->SetMaxCols(cols);
    for (int c = 1; c <= cols; ++c) m_grid->SetColWidthInPixels(c, kColWidthPixels);
    m_grid->TSpread::SetText(1, 0, QStringLiteral("RId"));
    m_grid->TSpread::SetText(2, 0, QStringLiteral("St."));
    m_grid->SetColFlag(1, true);
    m_grid->SetColFlag(2, true);
    for (int i = 0; i < fields; ++i) {
        const QString name = m_pEngine->FieldName(i);
        m_grid->TSpread::SetText(i + 3, 0, name);
        m_grid->SetCellNote(i + 3, 0, name);
        m_grid->SetColFlag(i + 3, false);
    }
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r) WidenColumns(r);
}

void CBreloPrintDlg::AddRecordRow(const std::uint8_t* data, std::size_t size) {
    MidFieldDataHead head;
    if (size < 8) return;
    std::memcpy(&head, data, 8);
    if (widget() && widget()->isMinimized()) {
        // Back at its last normal place first.
        widget()->showNormal();
        if (m_rcNormal.isValid()) widget()->setGeometry(m_rcNormal);
    }
    const int fields = std::clamp(head.count, 0, kEngineFieldSlots);
    const int r = m_grid->GetMaxRows() + 1;
    m_grid->SetMaxRows(r);
    // Cell by cell: a range change would refresh the whole grid per record.
    for (int c = 0; c <= fields + 3; ++c) m_grid->TSpread::SetLock(c, r, true);
    ShowRowState(r, JOB_READY);
    m_grid->TSpread::SetText(1, r, QString::number(head.rowId));
    for (int i = 0; i < fields; ++i) m_grid->TSpread::SetText(i + 3, r, m_pEngine->FieldValue(i));
    WidenColumns(r);
}

// Every shown column is as wide as its widest cell text. Columns only ever
// grow while rows are added, so each new row's cells are measured once
// against the widths found so far.
void CBreloPrintDlg::WidenColumns(int row) {
    for (int c = 1; c <= m_grid->GetMaxCols(); ++c) {
        if (m_grid->IsColHidden(c)) continue;
        const int widest = m_grid->GetMaxTextCellSize(c, row);
        if (m_grid->GetColWidthInPixels(c) < widest) m_grid->SetColWidthInPixels(c, widest);
    }
}

// The row's St. letter and colour. Cell by cell: a range change would
// refresh the whole grid.
void CBreloPrintDlg::ShowRowState(int row, int state) {
    m_grid->TSpread::SetText(2, row, JobRowStateLetter(state));
    const int cols = m_grid->GetMaxCols();
    for (int c = 0; c <= cols; ++c) m_grid->SetColor(c, row, JobRowStateColor(state), brelo::SS_COLOR_WINDOWTEXT);
}

void CBreloPrintDlg::TrackGeometry() {
    QWidget* w = widget();
    if (w && !w->isMinimized() && !w->isMaximized()) m_rcNormal = w->geometry();
}

// The grid keeps its left and top edge with equal side margins and room
// for the buttons below; Print sits left of the middle, Close keeps its
// place.
void CBreloPrintDlg::OnSize(int cx, int cy) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    QWidget* grid = GetDlgItem(IDC_PRINTRUN_GRID);
    QWidget* print = GetDlgItem(IDC_PRINTRUN_PRINT);
    if (grid) {
        const QRect r = grid->geometry();
        grid->setGeometry(QRect(QPoint(r.left(), r.top()), QPoint(cx - r.left() - 1, cy - 74 - 1)));
    }
    if (print) print->move((cx - 3 * print->width() - 40) / 2, cy - 54);
}
