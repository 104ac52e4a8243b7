// Real Qt message boxes and file dialogs, shown on the GUI thread.
#include "framework/DialogServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QThread>
#include <algorithm>
#include <memory>
#include <mutex>

#include "framework/Messages.h"
#include "platform/DebugOut.h"
#include "platform/HandlerSlot.h"

namespace brelo {

namespace {

std::mutex g_mutex;
HWND g_guiWindow = nullptr;          // runs requests from workers on the GUI thread
bool g_installed = false;
MessageBoxHandler g_oldBoxHandler;
FileDialogHandler g_oldFileHandler;

HandlerSlot<FileDialogResult(const FileDialogRequest&)>& FileHandler() {
    static HandlerSlot<FileDialogResult(const FileDialogRequest&)> slot;
    return slot;
}

bool OnGuiThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

HWND GuiWindow() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_guiWindow;
}

// Runs `fn` on the GUI thread and gives its result, or `fallback` when the
// GUI thread cannot be reached. The state is shared so that a wait ended at
// shutdown leaves nothing dangling.
template <typename R>
R OnGui(std::function<R()> fn, R fallback) {
    if (OnGuiThread()) return fn();
    HWND gui = GuiWindow();
    if (!gui) return fallback;
    auto result = std::make_shared<R>(fallback);
    auto call = std::make_shared<std::function<R()>>(std::move(fn));
    CallOnWindowThread(gui, [result, call]() -> LRESULT {
        *result = (*call)();
        return 1;
    });
    return *result;
}

// Escape does nothing on boxes whose buttons offer no way out.
class SwallowEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) return true;
        if (ev->type() == QEvent::Close) {
            ev->ignore();
            return true;
        }
        return QObject::eventFilter(o, ev);
    }
};

QMessageBox::StandardButton ButtonOf(int answer) {
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

}  // namespace

MessageBoxLayout MessageBoxLayoutOf(std::uint32_t flags) {
    MessageBoxLayout l;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: l.answers = {IDOK, IDCANCEL}; l.escapeAnswer = IDCANCEL; break;
    case MB_ABORTRETRYIGNORE: l.answers = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: l.answers = {IDYES, IDNO, IDCANCEL}; l.escapeAnswer = IDCANCEL; break;
    case MB_YESNO: l.answers = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: l.answers = {IDRETRY, IDCANCEL}; l.escapeAnswer = IDCANCEL; break;
    default: l.answers = {IDOK}; l.escapeAnswer = IDOK; break;
    }
    std::size_t def = (flags & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : (flags & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    l.defaultAnswer = l.answers[std::min(def, l.answers.size() - 1)];
    l.unansweredAnswer = l.answers.front();
    for (int careful : {IDCANCEL, IDNO, IDABORT})
        if (std::find(l.answers.begin(), l.answers.end(), careful) != l.answers.end()) {
            l.unansweredAnswer = careful;
            break;
        }
    return l;
}

int ShowQtMessageBox(const MessageBoxRequest& req) {
    MessageBoxLayout layout = MessageBoxLayoutOf(req.flags);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (req.flags & MB_ICONMASK) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    // The owner given by the caller is an opaque value: the box is parented
    // to the active window instead of trusting it.
    QMessageBox box(icon, QString::fromStdU16String(req.caption), QString::fromStdU16String(req.text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    std::map<QAbstractButton*, int> answerOf;
    for (int a : layout.answers) {
        QAbstractButton* b = box.addButton(ButtonOf(a));
        answerOf[b] = a;
        if (a == layout.defaultAnswer) box.setDefaultButton(static_cast<QPushButton*>(b));
        if (a == layout.escapeAnswer) box.setEscapeButton(b);
    }
    SwallowEscape swallow;
    if (!layout.escapeAnswer) box.installEventFilter(&swallow);
    if (req.flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A program that is ending runs no more event loops: exec() would come
    // back at once, before anyone saw the box.
    if (QCoreApplication::closingDown()) {
        DebugOutputF(u"message box \"%s\" while the program ends: not shown", req.caption);
        return layout.unansweredAnswer;
    }
    box.exec();
    // Only a button is an answer; the box hidden or its loop ended by
    // anything else (the program quitting) is not the user's choice.
    auto it = answerOf.find(box.clickedButton());
    if (it != answerOf.end()) return it->second;
    DebugOutputF(u"message box \"%s\" ended without an answer", req.caption);
    return layout.unansweredAnswer;
}

QStringList QtNameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (auto& p : patterns) p = p.trimmed();
        if (desc.isEmpty() && patterns.isEmpty()) continue;
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        if (desc.isEmpty()) desc = patterns.join(QLatin1Char(';'));
        // A description that already names its patterns in brackets
        // ("Excel Files (*.xlsx;*.xls)") gets them once, in the form the
        // dialog reads.
        if (desc.endsWith(QLatin1Char(')'))) {
            const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
            if (open > 0) desc = desc.left(open).trimmed();
        }
        out << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QString WithDefaultExtension(const QString& path, const QString& defaultExt) {
    QString ext = defaultExt;
    while (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    if (path.isEmpty() || ext.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    return path + QLatin1Char('.') + ext;
}

FileDialogResult ShowQtFileDialog(const FileDialogRequest& req) {
    QFileDialog dlg(QApplication::activeWindow(), req.title);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    QFileInfo start(req.initialPath);
    switch (req.kind) {
    case FileDialogKind::Folder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        if (!req.initialPath.isEmpty()) dlg.setDirectory(req.initialPath);
        break;
    case FileDialogKind::Open:
    case FileDialogKind::Save:
        if (req.kind == FileDialogKind::Save) {
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setFileMode(QFileDialog::AnyFile);
            dlg.setOption(QFileDialog::DontConfirmOverwrite, !(req.flags & OFN_OVERWRITEPROMPT));
        } else if (req.flags & OFN_ALLOWMULTISELECT) {
            dlg.setFileMode(QFileDialog::ExistingFiles);
        } else {
            dlg.setFileMode((req.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        }
        if (!req.defaultExt.isEmpty()) dlg.setDefaultSuffix(req.defaultExt);
        if (!req.filter.isEmpty()) {
            QStringList filters = QtNameFilters(req.filter);
            dlg.setNameFilters(filters);
            if (req.filterIndex >= 1 && req.filterIndex <= filters.size())
                dlg.selectNameFilter(filters[req.filterIndex - 1]);
        }
        if (!req.initialPath.isEmpty()) {
            if (start.isDir()) {
                dlg.setDirectory(req.initialPath);
            } else {
                dlg.setDirectory(start.absolutePath());
                // A wildcard name ("*.cbd") only says what to list.
                if (!start.fileName().contains(QLatin1Char('*')) && !start.fileName().contains(QLatin1Char('?')))
                    dlg.selectFile(start.fileName());
            }
        }
        break;
    }
    FileDialogResult r;
    if (dlg.exec() != QDialog::Accepted) return r;
    r.paths = dlg.selectedFiles();
    r.ok = !r.paths.isEmpty();
    QStringList filters = dlg.nameFilters();
    r.filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return r;
}

FileDialogResult ShowFileDialog(const FileDialogRequest& req) {
    FileDialogResult r = FileHandler().Ask(
        [](const FileDialogRequest& q) {
            DebugOutputF(u"file dialog \"%s\" without a handler: cancelled", q.title.toStdU16String());
            return FileDialogResult{};
        },
        req);
    if (r.ok && req.kind == FileDialogKind::Save)
        for (auto& p : r.paths) p = WithDefaultExtension(p, req.defaultExt);
    if (r.ok && r.paths.isEmpty()) r.ok = false;
    return r;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) { return FileHandler().Set(std::move(handler)); }

namespace {

// Without a window manager nothing keeps a modal window above the windows it
// blocks: a main window shown or raised after a message box came up covers
// it, and the program then takes no input at all. Whenever another window
// is shown or activated while a modal one is up, the modal one is raised
// again (a window manager does the same for transient windows).
// Nor does anything bring a window shown again to the top: the X server
// keeps it where it stacked it when it was made, under every window made
// after it (a dialog made at start-up and shown later stays hidden under
// the main window). A window that is shown is raised, as a window manager
// raises a window it maps.
class ModalOnTop : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show && e->type() != QEvent::WindowActivate) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || !w->isWindow() || (w->windowType() & Qt::Popup) == Qt::Popup) return false;
        if (e->type() == QEvent::Show && w->windowType() != Qt::ToolTip) {
            QPointer<QWidget> shown(w);
            QTimer::singleShot(0, w, [shown] {
                if (shown && shown->isVisible()) shown->raise();
            });
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == w || !modal->isVisible()) return false;
        // A window the modal one owns (its own message box) stays above it.
        if (modal->isAncestorOf(w)) return false;
        QPointer<QWidget> keep(modal);
        QTimer::singleShot(0, modal, [keep] {
            if (keep && keep->isVisible() && keep == QApplication::activeModalWidget()) {
                keep->raise();
                keep->activateWindow();
            }
        });
        return false;
    }
};

}  // namespace

void KeepModalWindowsOnTop() {
    static QPointer<ModalOnTop> filter;
    if (filter || qApp == nullptr) return;
    filter = new ModalOnTop(qApp);
    qApp->installEventFilter(filter);
}

bool InstallQtDialogServices() {
    if (!OnGuiThread()) return false;
    KeepModalWindowsOnTop();
    {
        std::lock_guard<std::mutex> lk(g_mutex);
        if (g_installed) return true;
    }
    HWND gui = RegisterWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    auto oldBox = SetMessageBoxHandler([](const MessageBoxRequest& req) {
        return OnGui<int>([req] { return ShowQtMessageBox(req); }, MessageBoxLayoutOf(req.flags).unansweredAnswer);
    });
    auto oldFile = SetFileDialogHandler([](const FileDialogRequest& req) {
        return OnGui<FileDialogResult>([req] { return ShowQtFileDialog(req); }, FileDialogResult{});
    });
    std::lock_guard<std::mutex> lk(g_mutex);
    g_guiWindow = gui;
    g_installed = true;
    g_oldBoxHandler = std::move(oldBox);
    g_oldFileHandler = std::move(oldFile);
    return true;
}

void RemoveQtDialogServices() {
    HWND gui;
    MessageBoxHandler oldBox;
    FileDialogHandler oldFile;
    {
        std::lock_guard<std::mutex> lk(g_mutex);
        if (!g_installed) return;
        g_installed = false;
        gui = g_guiWindow;
        g_guiWindow = nullptr;
        oldBox = std::move(g_oldBoxHandler);
        oldFile = std::move(g_oldFileHandler);
    }
    SetMessageBoxHandler(std::move(oldBox));
    SetFileDialogHandler(std::move(oldFile));
    UnregisterWindow(gui);
}

}  // namespace brelo
