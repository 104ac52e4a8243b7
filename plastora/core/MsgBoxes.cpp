// The program's error and information boxes, each shown through the
// installed message-box handler with its caption and buttons, and the
// frame's wait cursor switched by messages sent to the main window.
#include "core/MsgBoxes.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/MessageBox.h"
#include "framework/Messages.h"

namespace {

int Show(const QString& text, const char16_t* caption, std::uint32_t flags) {
    return brelo::MessageBox(text.toStdU16String(), caption, flags | brelo::MB_SETFOREGROUND, nullptr);
}

int g_waitDepth = 0;

// Sent, not posted: a caller on another thread waits until the frame has
// switched the cursor.
void SendToFrame(std::uint32_t msg) { brelo::SendToMainWindow(msg); }

}  // namespace

void ShowErrorMsgBox(const QString& text) { Show(text, u"ERROR", brelo::MB_OK | brelo::MB_ICONWARNING); }

int ShowErrorOkCancelBox(const QString& text) {
    return Show(text, u"ERROR", brelo::MB_OKCANCEL | brelo::MB_ICONWARNING);
}

int ShowErrorRetryCancelBox(const QString& text) {
    return Show(text, u"ERROR", brelo::MB_RETRYCANCEL | brelo::MB_ICONWARNING);
}

void ShowInfoMsgBox(const QString& text) { Show(text, u"INFO", brelo::MB_OK | brelo::MB_ICONINFORMATION); }

int ShowInfoOkCancelBox(const QString& text) {
    return Show(text, u"INFO", brelo::MB_OKCANCEL | brelo::MB_ICONINFORMATION);
}

int ShowInfoYesNoCancelBox(const QString& text) {
    return Show(text, u"INFO", brelo::MB_YESNOCANCEL | brelo::MB_ICONQUESTION);
}

void BeginFrameWaitCursor() { SendToFrame(UWM_BEGINWAITCURSOR); }
void EndFrameWaitCursor() { SendToFrame(UWM_ENDWAITCURSOR); }

void OnFrameBeginWaitCursor() {
    ++g_waitDepth;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void OnFrameEndWaitCursor() {
    if (g_waitDepth == 0) return;
    --g_waitDepth;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
}

int FrameWaitCursorDepth() { return g_waitDepth; }
