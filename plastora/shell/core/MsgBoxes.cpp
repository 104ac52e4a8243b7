/*
 * Puts up the shell's error and info boxes through one helper and keeps the count of nested wait
 * cursors. A begin or end request goes as a message to the main window, and the OnFrame functions
 * change the depth and Qt's override cursor together. Each begin needs its own end.
 */
#include "shell/core/MsgBoxes.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/MessageBox.h"
#if __has_include("framework/Messages.h")
#include "framework/Messages.h"
#define BRELO_HAVE_MESSAGES 1
#endif

namespace {

int Show(const QString& text, const char16_t* caption, std::uint32_t flags) {
    return brelo::MessageBox(text.toStdU16String(), caption, flags | brelo::MB_SETFOREGROUND, nullptr);
}

int g_waitDepth = 0;

void SendToFrame([[maybe_unused]] std::uint32_t msg) {
#ifdef BRELO_HAVE_MESSAGES
    brelo::SendToMainWindow(msg);
#endif
}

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

void BeginFrameWaitCursor() { SendToFrame(UWM_BEGINWAITCURSOR); }
void EndFrameWaitCursor() { SendToFrame(UWM_ENDWAITCURSOR); }

void OnFrameBeginWaitCursor() {
    ++g_waitDepth;
    // The depth is counted even without a GUI application, where setting a cursor is not possible.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void OnFrameEndWaitCursor() {
    // An end without a begin is ignored, so the depth cannot fall below zero.
    if (g_waitDepth == 0) return;
    --g_waitDepth;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
}

int FrameWaitCursorDepth() { return g_waitDepth; }
