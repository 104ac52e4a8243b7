// Message-box and file-dialog services.
//
// Programs call InstallQtDialogServices() once on the GUI thread: message
// boxes (brelo::MessageBox from any layer) and file dialogs then show real
// Qt dialogs on the GUI thread, also when asked for from a worker thread,
// which waits for the answer. Tests install a scripted responder instead
// (testing/ScriptedDialogs.h).
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/MessageBox.h"

namespace brelo {

// Installs the Qt message-box handler and the Qt file dialogs; false when
// called without a QApplication or off the GUI thread.
bool InstallQtDialogServices();
// Keeps the active modal window above every other window of the program,
// also where no window manager does (installed by InstallQtDialogServices).
void KeepModalWindowsOnTop();
// Restores the handlers that were there before the installation.
void RemoveQtDialogServices();

// What a box of a flag set offers: its answers in button order, the
// default answer, the answer of Escape (0: Escape does nothing) and the
// answer of a box that ended without the user's answer: the one that
// changes nothing (Cancel, No, Abort), never the default, which may be the
// one that deletes or overwrites.
struct MessageBoxLayout {
    std::vector<int> answers;
    int defaultAnswer = IDOK;
    int escapeAnswer = 0;
    int unansweredAnswer = IDOK;
};
MessageBoxLayout MessageBoxLayoutOf(std::uint32_t flags);

// Shows a real box on the calling thread, which must be the GUI thread,
// and waits for a button. A box that cannot be shown or is closed by
// anything but its buttons gives the layout's unanswered answer.
int ShowQtMessageBox(const MessageBoxRequest& request);

// File dialogs.
enum : std::uint32_t {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_EXPLORER = 0x80000,
};

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString initialPath;   // a folder, or a file (its folder is opened, its name proposed)
    QString filter;        // "Description|*.a;*.b|Other|*.c|"
    QString defaultExt;    // without the dot; added to a saved name without extension
    std::uint32_t flags = 0;
    int filterIndex = 1;   // 1-based, the filter selected at start
};

struct FileDialogResult {
    bool ok = false;       // false when cancelled
    QStringList paths;     // one path unless several were allowed
    int filterIndex = 0;   // 1-based, the filter chosen
    QString path() const { return paths.isEmpty() ? QString() : paths.front(); }
};

using FileDialogHandler = std::function<FileDialogResult(const FileDialogRequest&)>;

// Shows a file or folder dialog through the installed handler; without one
// the dialog is cancelled.
FileDialogResult ShowFileDialog(const FileDialogRequest& request);
// Installs a handler (nullptr removes it); returns the old one.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// The filter of a request as Qt name filters: "Text|*.txt;*.csv|" gives
// "Text (*.txt *.csv)". Empty descriptions take their patterns as text.
QStringList QtNameFilters(const QString& filter);
// The saved path with the default extension added when it has none.
QString WithDefaultExtension(const QString& path, const QString& defaultExt);

// Shows a real file dialog on the calling (GUI) thread.
FileDialogResult ShowQtFileDialog(const FileDialogRequest& request);

}  // namespace brelo
