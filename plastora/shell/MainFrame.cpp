// CMainFrame, the program's top-level window: its creation with the
// panes, rulers, status bar and data view, the fit to the screen's work
// area, the message handling and close, the per-user settings and the
// interface language, and the switch between the design and card-data
// workspaces (commands, project life and ribbon have files of their own).
#include "shell/MainFrame.h"

#include <cmath>
#include "shell/DataDialogs.h"
#include "shell/BackstagePages.h"
#include "shell/RecentFiles.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cerrno>

#include "database/CBreloDB.h"
#include "database/ProjectUtils.h"
#include "model/CGImg.h"
#include "model/SelList.h"
#include "model/UnitConverter.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "framework/DialogServices.h"
#include "shell/Application.h"
#include "core/Globals.h"
#include "shell/LanguagePack.h"
#include "shell/Neighbours.h"
#include "shell/Menus.h"
#include "shell/SpreadList.h"
#include "shell/RecentFiles.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"

namespace {

CMainFrame* g_frame = nullptr;

bool IsRtlLanguage(int id) { return id == ID_LANGUAGE_PERSIAN || id == ID_LANGUAGE_ARABIC; }

QString SettingsKeyPath() {
    const QString path = LookupResText(2319);
    return path.isEmpty() ? QString() : QStringLiteral("HKEY_CURRENT_USER\\") + path;
}

struct DwordSetting {
    const char16_t* name;
    int (*get)();
    void (*set)(int);
};

int GetScale0() { return GetImageScaleStep(0); }
int GetScale1() { return GetImageScaleStep(1); }
int GetScale2() { return GetImageScaleStep(2); }
int GetMove0() { return GetImageMoveStep(0); }
int GetMove1() { return GetImageMoveStep(1); }
int GetMove2() { return GetImageMoveStep(2); }
void SetScale0(int v) { SetImageScaleStep(0, v); }
void SetScale1(int v) { SetImageScaleStep(1, v); }
void SetScale2(int v) { SetImageScaleStep(2, v); }
void SetMove0(int v) { SetImageMoveStep(0, v); }
void SetMove1(int v) { SetImageMoveStep(1, v); }
void SetMove2(int v) { SetImageMoveStep(2, v); }

const DwordSetting kDwordSettings[] = {
    {u"BarcodeSizeByFrame", &GetBarcodeSizeByFrame, &SetBarcodeSizeByFrame},
    {u"TextOption", &GetTextOption, &SetTextOption},
    {u"ImageScaleDetail", &GetScale0, &SetScale0},
    {u"ImageScaleNormal", &GetScale1, &SetScale1},
    {u"ImageScaleGrand", &GetScale2, &SetScale2},
    {u"ImageMoveDetail", &GetMove0, &SetMove0},
    {u"ImageMoveNormal", &GetMove1, &SetMove1},
    {u"ImageMoveGrand", &GetMove2, &SetMove2},
};

// One of the program's own cursors: drawn, with its hot spot.
QCursor DrawnCursor(int id) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    auto outlined = [&p](const QLine& l) {
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(l);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(l);
    };
    // A cross hair with a small mark of what the tool makes.
    outlined(QLine(8, 0, 8, 16));
    outlined(QLine(0, 8, 16, 8));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    switch (id) {
    case 1714: p.drawRect(15, 15, 12, 9); break;                 // shapes
    case 1713: p.drawEllipse(15, 15, 12, 9); break;              // ellipse
    case 1715: p.drawText(QRect(14, 13, 16, 16), Qt::AlignCenter, QStringLiteral("A")); break;  // text
    default:                                                       // barcode
        for (int x = 15; x < 28; x += 3) p.fillRect(x, 15, x % 2 ? 1 : 2, 11, Qt::black);
        break;
    }
    p.end();
    return QCursor(pm, 8, 8);
}

}  // namespace

// The frame's handle in the message layer: timers, the wait cursor, the
// private messages and open requests arrive here.
class CMainFrame::FrameWindow : public brelo::MessageWindow {
public:
    explicit FrameWindow(CMainFrame* frame) : frame_(frame) {}
    ~FrameWindow() override { DestroyHandle(); }

protected:
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override {
        return frame_->WindowProc(msg, wParam, lParam);
    }

private:
    CMainFrame* frame_;
};

CMainFrame::CMainFrame(const FrameNeighboursMaker& make) : window_(std::make_unique<FrameWindow>(this)) {
    setObjectName(QStringLiteral("mainFrame"));
    left_ruler_.m_horizontal = false;
    top_ruler_.m_horizontal = true;
    FrameNeighbours n = make ? make(*this) : FrameNeighbours{};
    parts_ = n.parts ? std::move(n.parts) : std::make_unique<NoFrameParts>();
    dialogs_ = n.dialogs ? std::move(n.dialogs) : std::make_unique<NoFrameDialogs>();
    plugins_ = n.plugins ? std::move(n.plugins) : std::make_unique<NoFramePlugins>();
    design_view_factory_ = std::move(n.designView);
    data_dialogs_ = std::move(n.dataDialogs);
    open_with_desktop_ = std::move(n.openWithDesktop);
    if (!open_with_desktop_) open_with_desktop_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    database_user_.user = std::move(n.databaseUser);
    if (database_user_.user) {
        database_user_.replaced = &g_BreloDB.User();
        g_BreloDB.SetUser(database_user_.user.get());
    }
}

CMainFrame::DatabaseUserLink::~DatabaseUserLink() {
    if (user && &g_BreloDB.User() == user.get()) g_BreloDB.SetUser(replaced);
}

CMainFrame::~CMainFrame() {
    FollowDesignChanges(false);
    OnDestroy();
    if (g_frame == this) g_frame = nullptr;
}

CMainFrame* CMainFrame::Instance() { return g_frame; }

brelo::HWND CMainFrame::Handle() const { return window_->GetSafeHwnd(); }

// A design file by its extension, in any case; ".cbd" elsewhere in a path
// (a folder "x.cbd/") does not count.
bool CMainFrame::IsDesignPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("cbd"), Qt::CaseInsensitive) == 0;
}

bool CMainFrame::OnCreate() {
    // 1. The window and its handle.
    g_frame = this;
    if (!window_->CreateHandle()) return false;
    brelo::SetAppMainWindow(window_->GetSafeHwnd());
    setWindowFlags(Qt::Window);
    // 2. The command bars (the ribbon model) and 3. the message tables.
    ribbon_ = std::make_unique<brelo::ribbon::RibbonModel>();
    if (!LoadMsgStringTables()) return false;
    // 4. Accelerators.
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), ID_EDIT_SELECT_ALL},
        {QKeySequence(Qt::CTRL | Qt::Key_B), ID_KEY_CTRL_B},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_I), ID_KEY_CTRL_I},
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_U), ID_KEY_CTRL_U},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::ALT | Qt::Key_Return), ID_OBJECT_PROPERTIES},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), ID_EDIT_REDO},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::Key_F1), ID_USER_MANUAL},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    };
    for (const auto& [seq, id] : keys) {
        auto* a = new QAction(this);
        a->setShortcut(seq);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
        addAction(a);
    }
    // 5. Icons, 6. status bar, 7. ribbon with the docking panes.
    g_ProgramFolder = QString::fromStdString(brelo::ProgramFolder());
    if (!LoadCommandIcons()) return false;
    if (!CreateStatusBar()) return false;
    if (!CreateRibbon()) return false;
    InstallDatabaseHooks();
    // 8. No theme library: the kit's own look serves. 9. Printer libraries.
    LoadPrinterLibraries();
    // 10. Full work area, hidden.
    if (const QScreen* s = QGuiApplication::primaryScreen()) setGeometry(WorkAreaGeometry(*s));
    hide();
    resizeDocks({properties_pane_}, {PropertiesPaneWidth(width())}, Qt::Horizontal);
    // 11. Status-bar icons and widths.
    const struct {
        int pane, icon, width;
        QSize size;
    } paneIcons[] = {{1220, 2196, 100, {16, 16}}, {1221, 2197, 100, {16, 16}}, {1218, 2194, 120, {11, 16}}};
    for (const auto& pi : paneIcons) {
        const int index = status_bar_->CommandToIndex(pi.pane);
        status_bar_->SetPaneWidth(index, pi.width);
        status_bar_->SetPaneIcon(index, QIcon(g_ProgramFolder + QStringLiteral("images/icon_%1.png").arg(pi.icon)), pi.size);
    }
    // 12. Docking on all sides; 13. rulers; 14. cursors.
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    if (!CreateRulerBar()) return false;
    LoadCursors();
    // 15. Settings and language; 16. image library.
    ReadConfig();
    BindImageLibrary((g_ProgramFolder + QStringLiteral("libcv.so")).toStdString());
    // 17. Font combos; 18. no menu; 19./20. clipboard.
    SetFontGalleryMode(1);
    ApplyFontFace(QStringLiteral("Tahoma"));
    ApplyFontSize(12);
    // 18. No menu bar: the ribbon stands in its place.
    if (QClipboard* cb = QGuiApplication::clipboard()) {
        connect(cb, &QClipboard::dataChanged, this, &CMainFrame::OnClipboardChanged);
        clipboard_joined_ = true;
    }
    // 21. The hidden print manager window.
    print_manager_ = parts_->MakePrintManager(this);
    // 22. Trace switch and clean-up.
    InitTraceLogFromSettings();
    setAcceptDrops(true);
    RestoreWindowState();
    // The mouse pane shows a position from the start.
    if (design_view_) SetStatusPaneValue(1218, design_view_->ClientToLogical(design_view_->CardOrigin()));
    FollowDesignChanges(true);
    created_ = true;
    return true;
}

namespace {

// Sees the end of each mouse press and key in the design view: what a
// drawing tool or a key made without a new undo step or selection (a new
// element's final size, its text) reaches the ribbon and the pane at the
// next idle update.
class InputEndWatcher : public QObject {
public:
    InputEndWatcher(QObject* parent, std::function<void()> ended) : QObject(parent), ended_(std::move(ended)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Wheel: ended_(); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> ended_;
};

}  // namespace

void CMainFrame::FollowDesignChanges(bool on) {
    if (listened_selection_) listened_selection_->RemoveListener(selection_listener_);
    listened_selection_ = on && design_view_ ? design_view_->Selection() : nullptr;
    selection_listener_ =
        listened_selection_ ? listened_selection_->AddListener([this] { ScheduleDesignStateUpdate(); }) : 0;
    delete input_watcher_;
    input_watcher_ = nullptr;
    if (design_view_) {
        if (on) design_view_->SetChangeListener([this] { ScheduleDesignStateUpdate(); });
        else design_view_->SetChangeListener({});
        if (QWidget* w = on ? design_view_->Widget() : nullptr) {
            input_watcher_ = new InputEndWatcher(this, [this] { ScheduleDesignStateUpdate(); });
            w->installEventFilter(input_watcher_);
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->installEventFilter(input_watcher_);
        }
    }
    // The commands start as the empty design has them (Redo greyed).
    if (on) ScheduleDesignStateUpdate();
}

// One update however many changes one event made, after the event: the
// ribbon's enabled states, and with the Undo command's state the property
// pane (its update rule reads the selection into the pane).
void CMainFrame::ScheduleDesignStateUpdate() {
    if (design_update_pending_) return;
    design_update_pending_ = true;
    QMetaObject::invokeMethod(this, [this] { RunDesignStateUpdate(); }, Qt::QueuedConnection);
}

void CMainFrame::RunDesignStateUpdate() {
    // A dialog that a command opened (the text of a new text element) is
    // still up: the command goes on once it is closed, so the update waits
    // for that.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this && !modal->isAncestorOf(this)) {
        auto again = [this] { QMetaObject::invokeMethod(this, [this] { RunDesignStateUpdate(); }, Qt::QueuedConnection); };
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            connect(dialog, &QDialog::finished, this, again, Qt::SingleShotConnection);
        else
            connect(modal, &QObject::destroyed, this, again, Qt::SingleShotConnection);
        return;
    }
    design_update_pending_ = false;
    UpdateRibbon();
}

QRect CMainFrame::WorkAreaGeometry(const QScreen& screen) {
    // At a scale factor the work area's size in device-independent pixels
    // is rounded; a window of that size may come out a pixel larger than
    // the screen. It takes the largest size that stays within the pixels.
    QRect area = screen.availableGeometry();
    const qreal ratio = screen.devicePixelRatio();
    if (ratio <= 0) return area;
    auto fit = [ratio](int length) {
        const int pixels = int(std::floor(length * ratio + 1e-9));
        int fitted = length;
        while (fitted > 0 && qRound(fitted * ratio) > pixels) --fitted;
        return fitted;
    };
    area.setSize(QSize(fit(area.width()), fit(area.height())));
    return area;
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window manager frames the window a moment after it is shown, and
    // only then are the frame's margins known.
    for (int ms : {50, 250, 750}) QTimer::singleShot(ms, this, [this] { FitFrameToWorkArea(); });
}

void CMainFrame::FitFrameToWorkArea() {
    const QScreen* s = screen();
    if (!s || !isVisible() || isMaximized() || isFullScreen()) return;
    const QRect area = WorkAreaGeometry(*s);
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // Only the work-area size the frame takes at its start is fitted; a size
    // given to the window since is left as it is.
    if (inner.size() != area.size() || area.contains(outer) || outer == inner) return;
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    setGeometry(area.marginsRemoved(frame));
}

void CMainFrame::OnCommand(int id) {
    // Language commands reach the frame from the popup in either workspace.
    if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST && id % 2 == 0) {
        if (!(design_view_ && design_view_->OnCommand(id))) {
            BeginFrameWaitCursor();
            SetLanguage(id);
            EndFrameWaitCursor();
        }
        return;
    }
    // The recent-file commands open their entry as a project (a range of
    // their own: the editing commands pass on to the view).
    if (id >= kFirstRecentFileCommand && id < kFirstRecentFileCommand + kRecentFileCommandCount) {
        const QString path = RecentFiles()[id - kFirstRecentFileCommand];
        if (!path.isEmpty()) OpenProject(path);
        return;
    }
    // The design view takes its commands while it is the active view; in
    // the data workspace an undo or a select all must not change the
    // design unseen.
    if (design_view_ && m_iWorkspace == kDesignWorkspace && design_view_->OnCommand(id)) {
        UpdateRibbon();
        return;
    }
    switch (id) {
    case ID_APP_ABOUT: TheApp().OnAppAbout(); return;
    case ID_APP_EXIT: close(); return;
    case ID_VIEW_STATUS_BAR:
        if (status_bar_) {
            status_bar_->setVisible(!status_bar_->isVisibleTo(this));
            ribbon_->SetChecked(ID_VIEW_STATUS_BAR, status_bar_->isVisibleTo(this));
        }
        return;
    case ID_FILE_NEW:  // Ctrl+N: the view's new design with the keys held is the new-project step
    case ID_PROJECT_NEW: OnNewProject(); return;
    case ID_FILE_OPEN:  // Ctrl+O: the view's open runs the frame's open-project step
    case ID_PROJECT_OPEN: OnOpenProject(); return;
    case ID_FILE_SAVE:  // Ctrl+S, and the data view's file save
    case ID_PROJECT_SAVE: OnSaveProject(); return;
    case ID_ADD_RECORD: OnAddCard(); return;
    case ID_EDIT_RECORD: OnEditCard(); return;
    case ID_NEXT_PANE:
    case ID_PREV_PANE: {
        // Next or previous pane: the view and the visible docking panes.
        std::vector<QWidget*> panes;
        if (active_view_) panes.push_back(active_view_);
        for (QDockWidget* d : {properties_pane_, preview_pane_})
            if (d && d->isVisible() && d->widget()) panes.push_back(d->widget());
        if (panes.empty()) return;
        int at = 0;
        for (size_t i = 0; i < panes.size(); ++i)
            if (panes[i]->isAncestorOf(QApplication::focusWidget()) || panes[i] == QApplication::focusWidget())
                at = static_cast<int>(i);
        const int n = static_cast<int>(panes.size());
        const int next = (at + (id == ID_NEXT_PANE ? 1 : n - 1)) % n;
        panes[static_cast<size_t>(next)]->setFocus(Qt::OtherFocusReason);
        return;
    }
    default:
        // The card database's dialogs, then the frame's own commands.
        if (parts_->DatabaseCommand(id)) return;
        if (OnFrameCommand(id)) return;
        WriteTraceLog(u"CMainFrame::OnCommand", u"command %d has no handler here", id);
        return;
    }
}

bool CMainFrame::SendCommandToActiveView(int id) {
    if (design_view_ && active_view_ == design_view_->Widget() && design_view_->OnCommand(id)) return true;
    WriteTraceLog(u"CMainFrame::SendCommandToActiveView", u"command %d has no handler in the active view", id);
    return false;
}

bool CMainFrame::LoadPrinterLibraries() {
    const bool comm2 = g_BreloComm2Commander.Load((g_ProgramFolder + QStringLiteral("BreloComm2.so")).toStdString());
    WriteTraceLog(u"CMainFrame::LoadPrinterLibraries", u"BreloComm2 loaded = %d", comm2 ? 1 : 0);
    if (!comm2) return false;
    const bool commp = g_BreloCommander.Load((g_ProgramFolder + QStringLiteral("BreloCommP.so")).toStdString());
    WriteTraceLog(u"CMainFrame::LoadPrinterLibraries", u"BreloCommP loaded = %d", commp ? 1 : 0);
    if (!commp) return false;
    // The card database reads the design's fields and shows records through
    // the frame's libraries and previews.
    g_BreloDB.m_commp = &g_BreloCommander;
    g_BreloDB.m_comm2 = &g_BreloComm2Commander;
    // The skin of the kit has no counterpart: the frame's own style serves.
    return true;
}

bool CMainFrame::OnClose() {
    WriteTraceLog(u"CMainFrame::OnClose", u"################# PLASTORA CLOSE #################");
    if (parts_->PrintJobsPending()) {
        ShowErrorMsgBox(LookupMsgText("M0046"));
        return false;
    }
    if (ribbon_ && ribbon_->SelectedTab() == 5) SelectRibbonTab(0);
    // Cancel at the save question, or a design that could not be written,
    // keeps the program open with the work in it.
    if (g_BreloDB.m_open_state == 2 && !SaveProject()) return false;
    if (IsDesignModified()) {
        // A free design: Yes saves it as a project (the New Project dialog),
        // No drops it, Cancel keeps it and the frame open.
        const int answer = ShowInfoYesNoCancelBox(LookupMsgText("M0162"));
        if (answer == brelo::IDCANCEL) return false;
        if (answer == brelo::IDYES) {
            RunNewProjectDialog();
            if (IsDesignModified()) return false;  // not saved: nothing is lost
        } else if (design_view_) {
            design_view_->OnNewDesign();
        }
    }
    Utils::DeleteTempFile();
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!created_ || OnClose()) {
        SaveWindowState();
        event->accept();
        // Closing the frame ends the program, also while other top-level
        // windows (the print queue) are still shown.
        if (created_ && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    } else {
        event->ignore();
    }
}

void CMainFrame::InstallDatabaseHooks() {
    serves_database_ = true;
    // What the data view and the record dialogs ask of the frame.
    parts_->JoinDataViews(this);
}

SpreadList* CMainFrame::DataGrid() const {
    return data_view_ ? parts_->DataGrid(data_view_) : nullptr;
}

void CMainFrame::InitDataGrid() {
    if (data_view_) parts_->InitDataGrid(data_view_);
}

void CMainFrame::FillFilterCombos() {
    if (data_view_) parts_->FillFilterCombos(data_view_);
}

void CMainFrame::InitFieldGrid() {
    if (preview_dialog_) parts_->InitFieldGrid(preview_dialog_);
}

QLabel* CMainFrame::PreviewArea() const {
    return preview_dialog_ ? parts_->PreviewArea(preview_dialog_) : nullptr;
}

QTabBar* CMainFrame::PreviewTabs() const {
    return preview_dialog_ ? parts_->PreviewTabs(preview_dialog_) : nullptr;
}

void CMainFrame::OnDestroy() {
    if (destroyed_ || !created_) return;
    destroyed_ = true;
    FollowDesignChanges(false);
    serves_database_ = false;
    parts_->JoinDataViews(nullptr);
    // 1. The language pack.
    FreeResourceLibrary();
    // 2. The image library; 3. the clipboard.
    UnbindImageLibrary();
    if (clipboard_joined_ && QGuiApplication::clipboard())
        disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    clipboard_joined_ = false;
    // 4. The backstage with its pages.
    if (ribbon_) ribbon_->DetachBackstage();
    for (auto& p : backstage_pages_) p.clear();
    // 5. Cursors; 6. the bar layout is saved when the window closes.
    DestroyCursors();
    // 7. The print manager.
    print_manager_.reset();
    // 8. The document device manager belongs to the document (nothing kept here).
    // 9. The printer libraries, BreloComm2 first.
    if (g_BreloComm2Commander.IsLoaded()) g_BreloComm2Commander.Unload();
    if (g_BreloCommander.IsLoaded()) g_BreloCommander.Unload();
    window_->DestroyHandle();
    if (brelo::GetMainWindow() == nullptr) brelo::SetAppMainWindow(nullptr);
}

brelo::LRESULT CMainFrame::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    switch (msg) {
    case UWM_BEGINWAITCURSOR:
        OnFrameBeginWaitCursor();
        return 0;
    case UWM_ENDWAITCURSOR:
        OnFrameEndWaitCursor();
        return 0;
    case brelo::WM_TIMER:
        OnTimer(wParam);
        return 0;
    case brelo::WM_COMMAND:
        // lParam is a control's handle or nothing; it is never read as data.
        OnCommand(brelo::LoWord(wParam));
        return 0;
    case brelo::WM_COPYDATA: {
        const auto* cds = reinterpret_cast<const brelo::COPYDATASTRUCT*>(lParam);
        if (!cds || cds->dwData != kOpenRequestData || !cds->lpData || cds->cbData < 2 || cds->cbData % 2 != 0 ||
            cds->cbData > 2 * 1024)
            return 0;
        // The layer gave us our own copy of the block; it is read up to its
        // size, never past it.
        const auto* chars = static_cast<const char16_t*>(cds->lpData);
        std::u16string path(chars, cds->cbData / 2);
        if (const auto nul = path.find(u'\0'); nul != std::u16string::npos) path.resize(nul);
        if (path.empty()) return 0;
        return OpenProject(QString::fromStdU16String(path)) ? 1 : 0;
    }
    case kPropertyGridNotify:
        return design_view_ ? design_view_->ApplyPropertyGridValue(static_cast<int>(wParam), lParam) : 0;
    case kCreateControlRequest:
        // No system menu carries a recent-file list here.
        return 0;
    default:
        return 0;
    }
}

// The card records load 100 ms later, so the frame is drawn first.
void CMainFrame::ArmRecordLoadTimer() {
    if (IsTimerArmed(kRecordLoadTimer)) return;
    window_->SetTimer(kRecordLoadTimer, 100);
    armed_timers_.push_back(kRecordLoadTimer);
    ++record_load_arms_;
}

bool CMainFrame::IsTimerArmed(brelo::UINT_PTR id) const {
    return std::find(armed_timers_.begin(), armed_timers_.end(), id) != armed_timers_.end();
}

void CMainFrame::OnTimer(brelo::UINT_PTR id) {
    window_->KillTimer(id);
    armed_timers_.erase(std::remove(armed_timers_.begin(), armed_timers_.end(), id), armed_timers_.end());
    if (id == kWizardTimer) {
        RunTemplateWizard();
    } else if (id == kRecordLoadTimer) {
        g_BreloDB.m_recordset_loaded = 1;
        if (!g_BreloDB.m_project_name.IsEmpty() && g_BreloDB.OpenDB()) {
            g_BreloDB.SQLite_GetRecordSetThroughScope();
            ShowFirstRecord();
        }
    }
}

// The first record on the design and in the preview pane; later the record
// under the grid's cursor follows it.
void CMainFrame::ShowFirstRecord() {
    SpreadList* grid = DataGrid();
    if (!grid) return;
    if (!record_follow_ && grid->selectionModel()) {
        record_follow_ = true;
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [](const QModelIndex&, const QModelIndex&) { g_BreloDB.ShowRecord(0); });
    }
    g_BreloDB.m_cur_row = 1;
    g_BreloDB.ShowRecord(1);
}

void CMainFrame::CreateWizard() {
    WriteTraceLog(u"CMainFrame::CreateWizard", u"CreateWizard");
    const std::string ini = (g_ProgramFolder + QStringLiteral("BRELO_Plastora.ini")).toStdString();
    if (!QFileInfo::exists(QString::fromStdString(ini)))
        brelo::WritePrivateProfileString(u"Template", u"AUTO_START", u"YES", ini);
    const std::u16string value = brelo::GetPrivateProfileString(u"Template", u"AUTO_START", u"", ini);
    if (value == u"YES") {
        wizard_requested_ = true;
        window_->SetTimer(kWizardTimer, 500);
        armed_timers_.push_back(kWizardTimer);
    }
}

void CMainFrame::RunTemplateWizard() {
    EnterDesignWorkspace();
    const int result = dialogs_->TemplateWizard();
    if (result < 0) {
        WriteTraceLog(u"CMainFrame::RunTemplateWizard", u"no wizard");
        return;
    }
    if (result == brelo::IDOK) OnProjectOpened();
}

void CMainFrame::FreePreviewBitmaps() {
    for (QImage& b : preview_bitmaps_) b = QImage();
}

void CMainFrame::OnDropFiles(const QStringList& paths) {
    for (const QString& p : paths) {
        if (p.isEmpty()) continue;
        OpenProject(p.left(1024));
        return;
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& u : event->mimeData()->urls()) paths << (u.isLocalFile() ? u.toLocalFile() : QString());
    OnDropFiles(paths);
    event->acceptProposedAction();
}

void CMainFrame::OnClipboardChanged() {
    if (design_view_ && design_view_->Widget()) design_view_->OnClipboardChanged();
}

// ---------------------------------------------------------------- settings

void CMainFrame::ReadConfig() {
    int values[8];
    for (size_t i = 0; i < 8; ++i) values[i] = kDwordSettings[i].get();
    int language = ID_LANGUAGE_ENGLISH;
    const QString key = SettingsKeyPath();
    if (!key.isEmpty()) {
        for (size_t i = 0; i < 8; ++i) {
            std::uint32_t v = 0;
            if (brelo::reg::GetDword(key.toStdU16String(), kDwordSettings[i].name, v)) values[i] = static_cast<int>(v);
        }
        std::u16string code;
        if (brelo::reg::GetString(key.toStdU16String(), u"Language", code)) {
            for (const auto& e : LanguageTable())
                if (QString::fromStdU16String(code).compare(QLatin1String(e.code), Qt::CaseInsensitive) == 0)
                    language = e.id;
        }
    }
    for (size_t i = 0; i < 8; ++i) kDwordSettings[i].set(values[i]);
    SetLanguage(language);
}

void CMainFrame::WriteConfig() {
    const QString key = LookupResText(2319);
    if (key.isEmpty()) return;
    for (const auto& s : kDwordSettings)
        WriteRegistryDword(QStringLiteral("HKEY_CURRENT_USER"), key, QString::fromStdU16String(s.name),
                           static_cast<quint32>(s.get()));
    // The language is written only once a switch to it succeeded: a stored
    // choice whose pack is missing this time stays for the next start.
    if (language_id_ < 0) return;
    const LanguageEntry* e = FindLanguage(language_id_);
    WriteRegistryString(QStringLiteral("HKEY_CURRENT_USER"), key, QStringLiteral("Language"),
                        QString::fromLatin1(e ? e->code : "ENG"));
}

bool CMainFrame::WriteRegistryDword(const QString& root, const QString& keyPath, const QString& name, quint32 value) {
    return brelo::reg::SetDword((root + QStringLiteral("\\") + keyPath).toStdU16String(), name.toStdU16String(), value);
}

bool CMainFrame::WriteRegistryString(const QString& root, const QString& keyPath, const QString& name,
                                     const QString& value) {
    return brelo::reg::SetString((root + QStringLiteral("\\") + keyPath).toStdU16String(), name.toStdU16String(),
                                 value.toStdU16String());
}

void CMainFrame::FreeResourceLibrary() { language_pack_.Close(); }

bool CMainFrame::LoadResource(int id) {
    const QString name = LanguagePackName(id);
    const QString path = name.isEmpty() ? QString() : g_ProgramFolder + name;
    // The message column moves only with a pack that loads, so a failed
    // switch leaves the whole interface in the previous language.
    const int oldLanguage = g_BreloDB.m_language;
    g_BreloDB.SetLanguage(id);
    auto pack = std::make_unique<brelo::DynLib>();
    bool ok = !path.isEmpty() && pack->Open(path.toStdString());
    const int err = ok ? 0 : (errno ? errno : ENOENT);
    if (ok) {
        // The pack must be the language's own.
        const auto info = pack->Function<BreloLanguagePackInfoFn>("BreloLanguagePackInfo");
        const BreloLanguagePack* p = info ? info() : nullptr;
        const LanguageEntry* e = FindLanguage(id);
        ok = p && p->size == sizeof(BreloLanguagePack) && e && qstrncmp(p->code, e->code, 4) == 0 &&
             p->column == e->column;
        if (!ok) pack->Close();
    }
    WriteTraceLog(u"CMainFrame::LoadResource", u"lang=%d | file=\"%s\" | dll_handle=0x%08X", id, path,
                  ok ? 1u : 0u);
    if (!ok) {
        WriteTraceLog(u"CMainFrame::LoadResource", u"dll load failed. error=%d", err);
        g_BreloDB.m_language = oldLanguage;
        return false;
    }
    language_pack_.Close();
    language_pack_.Open(path.toStdString());
    return true;
}

bool CMainFrame::SetLanguage(int id) {
    WriteTraceLog(u"CMainFrame::SetLanguage", u"START");
    if (!self_resource_saved_) {
        WriteTraceLog(u"CMainFrame::SetLanguage", u"m_hSelfresource == NULL");
        self_resource_saved_ = true;
    }
    const bool loaded = LoadResource(id);
    if (!loaded) {
        WriteTraceLog(u"CMainFrame::SetLanguage", u"LoadResource() = NULL");
    } else if (ribbon_) {
        setUpdatesEnabled(false);
        const int old = language_id_;
        if (IsRtlLanguage(id))
            ApplyLayoutDirection(true);
        else if (IsRtlLanguage(old))
            ApplyLayoutDirection(false);
        RefreshRibbonCaptions();
        RefreshPopupCaptions();
        RefreshLanguagePopup(id);
        UpdatePrinterCaptions();
        WriteTraceLog(u"CMainFrame::SetLanguage", u"CreateFieldDlg");
        if (design_view_ && design_view_->IsPreviewPaneVisible()) design_view_->ShowFieldDialog(0);
        WriteTraceLog(u"CMainFrame::SetLanguage", u"lang id = %d", id);
        language_id_ = id;
        g_BreloDB.SetLanguage(id);
        parts_->UpdatePrintDialogs();
        // Texts of the frame's own parts follow the language.
        if (properties_pane_) properties_pane_->setWindowTitle(GetCaptionPiece(ID_PROPERTY_PANE));
        if (status_bar_)
            for (int pane : {1220, 1221, 1218}) {
                const int index = status_bar_->CommandToIndex(pane);
                if (status_bar_->PaneText(index).isEmpty() || !status_bar_->PaneText(index).contains(QLatin1String("mm")))
                    status_bar_->SetPaneText(index, LookupResText(pane));
            }
        if (data_view_) parts_->SetDataCaptions(data_view_);
        setFocus();
        setUpdatesEnabled(true);
        if (properties_window_) RefreshPropertiesPane();
    }
    WriteTraceLog(u"CMainFrame::SetLanguage", u"WriteConfig() ");
    WriteConfig();
    return loaded;
}

void CMainFrame::ApplyLayoutDirection(bool rtl) {
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    if (ribbon_) ribbon_->SetRightToLeft(rtl);
    // The panes dock on the side the reading starts from; the card is drawn
    // as it prints, never mirrored.
    const Qt::DockWidgetArea side = rtl ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
    for (QDockWidget* pane : {properties_pane_, preview_pane_})
        if (pane && !pane->isFloating() && dockWidgetArea(pane) != side) addDockWidget(side, pane);
    if (properties_pane_) resizeDocks({properties_pane_}, {PropertiesPaneWidth(width())}, Qt::Horizontal);
    if (design_view_ && design_view_->Widget()) design_view_->Widget()->setLayoutDirection(Qt::LeftToRight);
}

// ------------------------------------------------------- views and panes

bool CMainFrame::CreateRulerBar() {
    if (!left_ruler_.Create(view_area_, 0x1408, 1442)) {
        WriteTraceLog(u"CMainFrame::CreateRulerBar", u"Failed to create ruler\n");
        return false;
    }
    if (!top_ruler_.Create(view_area_, 0x2808, 1443)) {
        WriteTraceLog(u"CMainFrame::CreateRulerBar", u"Failed to create ruler\n");
        return false;
    }
    auto* grid = static_cast<QGridLayout*>(view_area_->layout());
    grid->addWidget(&left_ruler_, 0, 0, 2, 1);
    grid->addWidget(&top_ruler_, 0, 1);
    left_ruler_.show();
    top_ruler_.show();
    return true;
}

bool CMainFrame::CreateStatusBar() {
    status_bar_ = new SStatusBar(this);
    status_bar_->setObjectName(QStringLiteral("statusBar59393"));
    setStatusBar(status_bar_);
    if (!status_bar_->SetIndicators({0, 1220, 1221, 1218})) {
        WriteTraceLog(u"CMainFrame::CreateStatusBar", u"Failed to create status bar\n");
        return false;
    }
    for (int i = 1; i <= 3; ++i) {
        status_bar_->SetPaneText(i, LookupResText(status_bar_->PaneId(i)));
        status_bar_->SetPaneWidth(i, 0);
    }
    // The view area: rulers along the left and top of the view slot.
    view_area_ = new QWidget(this);
    view_area_->setObjectName(QStringLiteral("viewArea"));
    auto* grid = new QGridLayout(view_area_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    view_slot_ = new QStackedWidget(view_area_);
    grid->addWidget(view_slot_, 1, 1);
    setCentralWidget(view_area_);
    return true;
}

bool CMainFrame::LoadCursors() {
    cursors_.clear();
    for (int id : {1714, 1713, 1715, 1716}) cursors_.push_back(DrawnCursor(id));
    for (Qt::CursorShape s : {Qt::ArrowCursor, Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor,
                              Qt::SizeBDiagCursor, Qt::CrossCursor, Qt::SizeAllCursor, Qt::IBeamCursor,
                              Qt::ForbiddenCursor})
        cursors_.emplace_back(s);
    return true;
}

void CMainFrame::DestroyCursors() { cursors_.clear(); }

bool CMainFrame::CreatePropertiesPane() {
    properties_pane_ = new QDockWidget(GetCaptionPiece(ID_PROPERTY_PANE), this);
    properties_pane_->setObjectName(QStringLiteral("pane1280"));
    properties_pane_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    properties_window_ = parts_->MakePropertiesPane(properties_pane_);
    if (properties_window_) properties_pane_->setWidget(properties_window_);
    addDockWidget(Qt::RightDockWidgetArea, properties_pane_);
    resizeDocks({properties_pane_}, {PropertiesPaneWidth(width())}, Qt::Horizontal);
    return true;
}

bool CMainFrame::CreatePreviewFieldsPane() {
    preview_pane_ = new QDockWidget(QStringLiteral("Preview / Fields"), this);
    preview_pane_->setObjectName(QStringLiteral("pane300"));
    // The user can neither close, hide nor float it.
    preview_pane_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    preview_dialog_ = parts_->MakePreviewPane(preview_pane_);
    if (preview_dialog_) preview_pane_->setWidget(preview_dialog_);
    preview_pane_->setMinimumWidth(358);
    addDockWidget(Qt::RightDockWidgetArea, preview_pane_);
    return true;
}

void CMainFrame::CreateDataView() {
    if (!design_view_) {
        design_view_ =
            design_view_factory_ ? design_view_factory_(view_slot_) : MakePlaceholderDesignView(*this, view_slot_);
        view_slot_->addWidget(design_view_->Widget());
        active_view_ = design_view_->Widget();
    }
    if (data_view_) return;
    data_view_ = parts_->MakeDataView(view_slot_);
    if (!data_view_) return;
    data_view_->setObjectName(QStringLiteral("dataView"));
    view_slot_->addWidget(data_view_);
    data_view_id_ = kFirstPaneId;
    design_view_id_ = kSecondPaneId;
    view_slot_->setCurrentWidget(data_view_);
}

void CMainFrame::SwitchView(int kind) {
    CreateDataView();
    ShowRulers(kind != 1);
    if (kind == 1) {
        data_view_id_ = kFirstPaneId;
        design_view_id_ = kSecondPaneId;
        if (data_view_) view_slot_->setCurrentWidget(data_view_);
        view_slot_->show();
        if (data_view_) parts_->SetDataCaptions(data_view_);
        active_view_ = data_view_;
    } else {
        design_view_id_ = kFirstPaneId;
        data_view_id_ = kSecondPaneId;
        view_slot_->setCurrentWidget(design_view_->Widget());
        view_slot_->setVisible(kind == 2);
        active_view_ = design_view_->Widget();
    }
    if (centralWidget()) centralWidget()->updateGeometry();
    // The commands follow the active view.
    ScheduleDesignStateUpdate();
}

bool CMainFrame::SetWorkspace(bool design) {
    WriteTraceLog(u"CMainFrame::SetWorkspace", u"m_iWorkspace = %d", m_iWorkspace);
    if (design) {
        if (m_iWorkspace == kDataWorkspace) {
            m_iWorkspace = kDesignWorkspace;
            SwitchView(2);
            ShowWorkspacePanes(true);
        }
    } else if (m_iWorkspace == kDesignWorkspace) {
        m_iWorkspace = kDataWorkspace;
        SwitchView(1);
        ShowWorkspacePanes(false);
        if (!g_BreloDB.m_recordset_loaded && g_BreloDB.m_open_type == 2) ArmRecordLoadTimer();
    }
    return true;
}

void CMainFrame::ShowWorkspacePanes(bool design) {
    if (!properties_pane_ || !preview_pane_) return;
    if (design) {
        if (preview_pane_->isVisibleTo(this)) preview_pane_->hide();
        if (!properties_pane_->isVisibleTo(this)) {
            properties_pane_->show();
            properties_pane_->setFocus();
        }
    } else {
        if (properties_pane_->isVisibleTo(this)) properties_pane_->hide();
        if (!preview_pane_->isVisibleTo(this)) {
            preview_pane_->show();
            preview_pane_->setFocus();
        }
    }
}

void CMainFrame::EnterDesignWorkspace() {
    if (m_iWorkspace != kDataWorkspace) return;
    m_iWorkspace = kDesignWorkspace;
    SelectRibbonTab(0);
    SwitchView(2);
    ShowWorkspacePanes(true);
}

void CMainFrame::ShowRulers(bool show) {
    left_ruler_.setVisible(show);
    top_ruler_.setVisible(show);
}

void CMainFrame::ToggleRulers() {
    const bool show = !left_ruler_.isVisibleTo(this);
    ShowRulers(show);
}

bool CMainFrame::AreRulersVisible() const { return left_ruler_.isVisibleTo(this); }

void CMainFrame::ToggleSidePanes() {
    // Both panes follow the pane of the current workspace.
    QDockWidget* current = m_iWorkspace == kDataWorkspace ? preview_pane_ : properties_pane_;
    if (!current) return;
    current->setVisible(!current->isVisibleTo(this));
}

bool CMainFrame::IsPaneVisible() const {
    QDockWidget* current = m_iWorkspace == kDataWorkspace ? preview_pane_ : properties_pane_;
    return current && current->isVisibleTo(this);
}

void CMainFrame::SelectRibbonTab(int index) {
    if (ribbon_) ribbon_->SelectTab(index);
}

void CMainFrame::SyncRulers() {
    if (!design_view_) return;
    const RectRecord sel = design_view_->Selection() ? design_view_->Selection()->Bounds() : RectRecord{};
    // Held as (left, top) .. (right, bottom) of the selection record.
    QRect selRect;
    selRect.setCoords(sel.left, sel.top, sel.right, sel.bottom);
    for (SRulerBar* r : {&left_ruler_, &top_ruler_}) {
        r->m_zoom = design_view_->ZoomPercent();
        r->m_origin = design_view_->CardOrigin();
        r->m_sel_rect = selRect;
        r->m_dpi_x = design_view_->PrinterDpiX();
        r->m_dpi_y = design_view_->PrinterDpiY();
        r->update();
    }
    SetStatusPaneValue(1220, selRect);
    SetStatusPaneValue(1221, selRect);
}

void CMainFrame::TrackCursor(const QPoint& client) {
    if (!design_view_) return;
    const QPoint origin = design_view_->CardOrigin();
    for (SRulerBar* r : {&left_ruler_, &top_ruler_}) r->MarkCursor(client.x() - origin.x(), client.y() - origin.y());
    SetStatusPaneValue(1218, design_view_->ClientToLogical(client));
}

namespace {
double ToMm(int dots, int axis) { return UnitConverter::Convert(dots, UnitConverter::DotsToHundredthsMm, axis) / 100.0; }
}  // namespace

void CMainFrame::SetStatusPaneValue(int paneId, const QPoint& value) {
    if (!status_bar_ || paneId != 1218) return;
    QPoint p = value;
    if (design_view_) p -= design_view_->ClientToLogical(design_view_->CardOrigin());
    status_bar_->SetPaneText(status_bar_->CommandToIndex(1218),
                             QString::asprintf("%3.1f x %3.1f mm", ToMm(p.x(), 0), ToMm(p.y(), 1)));
}

void CMainFrame::SetStatusPaneValue(int paneId, const QRect& r) {
    if (!status_bar_) return;
    // Rectangles are (left, top) to (right, bottom) in design dots.
    if (paneId == 1220)
        status_bar_->SetPaneText(status_bar_->CommandToIndex(1220),
                                 QString::asprintf("%3.1f, %3.1f mm", ToMm(r.left(), 0), ToMm(r.top(), 1)));
    else if (paneId == 1221)
        status_bar_->SetPaneText(status_bar_->CommandToIndex(1221),
                                 QString::asprintf("%3.1f x %3.1f mm", ToMm(r.right() - r.left(), 0),
                                                   ToMm(r.bottom() - r.top(), 1)));
}

void CMainFrame::SetZoomText(int percent) {
    if (zoom_box_) ribbon_->SetText(zoom_box_->id, QStringLiteral("%1 %").arg(percent));
}

void CMainFrame::UpdateTitle() { setWindowTitle(GetProductNameText()); }

void CMainFrame::ResetDataGrids() {
    InitDataGrid();
    InitFieldGrid();
}

void CMainFrame::RefreshPropertiesPane() {
    if (properties_window_) parts_->RefreshPropertiesPane(properties_window_, 1);
}

// Projects: MainFrameProject.cpp.

QString CMainFrame::BrowseImageFolder() {
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Folder;
    req.title = QStringLiteral("Select Image Route Folder");
    const QString cbp = g_BreloDB.m_cbp_path;
    const int cut = cbp.lastIndexOf(QLatin1Char('/'));
    req.initialPath = cut >= 0 ? cbp.left(cut + 1) : QString();
    const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
    return r.ok ? r.path() : QString();
}

QImage CMainFrame::GetPreviewBitmap(int side) const {
    return side >= 0 && side < 4 ? preview_bitmaps_[static_cast<size_t>(side)] : QImage();
}

// ------------------------------------------------------- window state

QString CMainFrame::ProfileKey() const {
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\Vantro\\BreloPlastora\\Brelo ID\\Workspace");
}

void CMainFrame::SaveWindowState() {
    const QByteArray state = saveState();
    brelo::reg::SetBinary(ProfileKey().toStdU16String(), u"State",
                          std::vector<std::uint8_t>(state.begin(), state.end()));
}

void CMainFrame::RestoreWindowState() {
    std::vector<std::uint8_t> state;
    if (brelo::reg::GetBinary(ProfileKey().toStdU16String(), u"State", state) && !state.empty())
        restoreState(QByteArray(reinterpret_cast<const char*>(state.data()), static_cast<int>(state.size())));
    // The panes follow the workspace, whatever the saved layout said.
    ShowWorkspacePanes(m_iWorkspace == kDesignWorkspace);
}
