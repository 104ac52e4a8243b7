// The services the shell installs for the card database, kept in atomics:
// trace lines, message boxes by message id and the wait cursor, each
// doing without when nothing is installed.
#include "database/ShellServices.h"

#include <atomic>

#include "database/CBreloDB.h"
#include "platform/MessageBox.h"

namespace dbsvc {
namespace {

// Written once at start-up before any worker runs, read from any thread.
std::atomic<void (*)(const QString&, const QString&, const QString&)> g_trace{nullptr};
std::atomic<void (*)(const QString&, bool)> g_box{nullptr};
std::atomic<void (*)()> g_begin{nullptr};
std::atomic<void (*)()> g_end{nullptr};

}  // namespace

void InstallServices(const Services& s) {
    g_trace = s.trace;
    g_box = s.box;
    g_begin = s.begin_wait;
    g_end = s.end_wait;
}

void Trace(const QString& tag, const QString& format, const QString& arg) {
    if (auto f = g_trace.load()) f(tag, format, arg);
}

void BeginWait() {
    if (auto f = g_begin.load()) f();
}

void EndWait() {
    if (auto f = g_end.load()) f();
}

}  // namespace dbsvc

void ShowDbMessage(const char* id, bool info) { ShowDbText(g_BreloDB.MsgText(id ? id : ""), info); }

bool AskDbOkCancel(const QString& text) {
    return brelo::MessageBox(text.toStdU16String(), u"INFO", brelo::MB_OKCANCEL | brelo::MB_ICONINFORMATION) ==
           brelo::IDOK;
}

void ShowDbText(const QString& text, bool info) {
    if (auto f = dbsvc::g_box.load()) {
        f(text, info);
        return;
    }
    brelo::MessageBox(text.toStdU16String(), info ? u"INFO" : u"ERROR",
                      (info ? brelo::MB_ICONINFORMATION : brelo::MB_ICONWARNING) | brelo::MB_SETFOREGROUND);
}
