// Installs the database's shell services at start-up: traces to the
// core's trace log, boxes to its message boxes and the frame's wait cursor.
#include "database/CoreServices.h"

#include "database/ShellServices.h"
#include "core/MsgBoxes.h"
#include "core/TraceLog.h"

namespace {

void Trace(const QString& tag, const QString& format, const QString& arg) { WriteTraceLog(tag, format, arg); }

void Box(const QString& text, bool info) {
    if (info)
        ShowInfoMsgBox(text);
    else
        ShowErrorMsgBox(text);
}

}  // namespace

void InstallShellServices() {
    dbsvc::Services s;
    s.trace = &Trace;
    s.box = &Box;
    s.begin_wait = &BeginFrameWaitCursor;
    s.end_wait = &EndFrameWaitCursor;
    dbsvc::InstallServices(s);
}
