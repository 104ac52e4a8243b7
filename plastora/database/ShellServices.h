// The shell services the card database reports through: trace lines and
// the message boxes of message ids.
#pragma once
#include <QString>

#include "shell/core/MsgBoxes.h"
#include "shell/core/MsgText.h"
#include "shell/core/TraceLog.h"

namespace dbsvc {
inline void Trace(const QString& tag, const QString& format, const QString& arg) { WriteTraceLog(tag, format, arg); }
}  // namespace dbsvc

// Shows the message of `id` in an error box (or an information box).
inline void ShowDbMessage(const char* id, bool info = false) {
    if (info)
        ShowInfoMsgBox(LookupMsgText(id));
    else
        ShowErrorMsgBox(LookupMsgText(id));
}
