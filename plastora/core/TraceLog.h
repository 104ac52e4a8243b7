// The diagnostic trace: one line per noteworthy step, appended to a file of
// the day in the trace folder (brelo::TraceFolder(), per user).
//
// File: breloproc_<year>_<month>_<day>.log (month and day without leading
// zero), UTF-16LE with the byte-order mark FF FE, lines ended by CR LF:
//   2024.03.07 14:05:09.042 - [CMainFrame::SetWorkspace] m_iWorkspace = 2
// Tracing is off until InitTraceLogFromSettings() switches it on; calls
// before that are dropped. Safe to call from any thread: every line arrives
// whole.
#pragma once
#include <QString>
#include <string_view>
#include <vector>

#include "platform/Format.h"
#include "platform/FormatQt.h"

// The trace switch, false at start; set once while the main frame is created.
extern bool g_bTraceLog;

// Writes one line: the time stamp, the tag and the caller's format expanded
// with `args` (through the type-safe formatter). Returns 0 when tracing is
// off, otherwise 1 (also when the file could not be opened, after an empty
// error box).
int WriteTraceLogV(std::u16string_view tag, std::u16string_view format, const std::vector<brelo::FormatArg>& args);

template <typename... Args>
int WriteTraceLog(std::u16string_view tag, std::u16string_view format, const Args&... args) {
    if (!g_bTraceLog) return 0;
    return WriteTraceLogV(tag, format, std::vector<brelo::FormatArg>{brelo::detail::ToFormatArg(args)...});
}

template <typename... Args>
int WriteTraceLog(const QString& tag, const QString& format, const Args&... args) {
    if (!g_bTraceLog) return 0;
    return WriteTraceLogV(tag.toStdU16String(), format.toStdU16String(),
                          std::vector<brelo::FormatArg>{brelo::detail::ToFormatArg(args)...});
}

// File name of the trace file of a day (without folder).
QString TraceLogFileName(int year, int month, int day);

// Reads the switch ([LOG] SETLOG of BRELO_Plastora.ini in the program
// folder; only "YES" switches tracing on) and, when tracing is on, cuts
// the trace files down to 49 when there are more than 50. Called once by
// the creation of the main frame.
void InitTraceLogFromSettings();

namespace Utils {
// Number of entries of the trace folder that begin with "breloproc" and are
// not folders.
int CountingLOGFile();
// Deletes the first (count - 49) trace files in code-unit name order.
void DeleteLOGFile(int count);
}  // namespace Utils
