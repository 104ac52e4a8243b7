// The message boxes of the program and the frame's wait cursor.
//
// Boxes have no owner window and come to the foreground; they are shown by
// the handler installed with brelo::SetMessageBoxHandler (real dialogs in
// the programs, a scripted responder in tests).
#pragma once
#include <QString>
#include <cstdint>

// Private messages of the main frame that begin and end its wait cursor.
constexpr std::uint32_t UWM_BEGINWAITCURSOR = 0x1637;
constexpr std::uint32_t UWM_ENDWAITCURSOR = 0x1638;

// "ERROR", warning icon, OK.
void ShowErrorMsgBox(const QString& text);
// "ERROR", warning icon, OK / Cancel: IDOK (1) or IDCANCEL (2).
int ShowErrorOkCancelBox(const QString& text);
// "ERROR", warning icon, Retry / Cancel: IDRETRY (4) or IDCANCEL (2).
int ShowErrorRetryCancelBox(const QString& text);
// "INFO", information icon, OK.
void ShowInfoMsgBox(const QString& text);
// "INFO", information icon, OK / Cancel: IDOK (1) or IDCANCEL (2).
int ShowInfoOkCancelBox(const QString& text);
// "INFO", question icon, Yes / No / Cancel: IDYES (6), IDNO (7) or IDCANCEL
// (2); Escape and closing the box answer Cancel.
int ShowInfoYesNoCancelBox(const QString& text);

// Sends UWM_BEGINWAITCURSOR / UWM_ENDWAITCURSOR to the main window of the
// calling thread and returns once the frame has handled it; nothing happens
// when there is no main window.
void BeginFrameWaitCursor();
void EndFrameWaitCursor();

// The frame's wait cursor for a scope: begun when made, ended on every way
// out.
class FrameWaitCursor {
public:
    FrameWaitCursor() { BeginFrameWaitCursor(); }
    ~FrameWaitCursor() { EndFrameWaitCursor(); }
    FrameWaitCursor(const FrameWaitCursor&) = delete;
    FrameWaitCursor& operator=(const FrameWaitCursor&) = delete;
};

// The frame's side: handlers of the two messages. Begins nest; the normal
// cursor returns after as many ends as begins. An end without a begin is
// ignored. GUI thread only.
void OnFrameBeginWaitCursor();
void OnFrameEndWaitCursor();
// Number of begins not yet ended.
int FrameWaitCursorDepth();
