// Shows print job state changes in the main data grid: changes from worker
// threads queued per window and posted to the user-interface thread, where
// each colours its record's row.
#include "issuing/JobStateDisplay.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <deque>
#include <map>
#include <mutex>

#include "issuing/PrintManager.h"
#include "issuing/PrintQueueDlg.h"

namespace {

// Changes posted to each window, one UWM_JOBSTATE each, in posting order.
std::mutex g_pendingLock;
std::map<brelo::HWND, std::deque<CPrintJob::StateChange>> g_pending;

void Show(const CPrintJob::StateChange& change) {
    ShowJobState(change);
    QueueJobState(change);
}

void ShowOnApplicationThread(const CPrintJob::StateChange& change) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, [change] { Show(change); }, Qt::QueuedConnection);
}

}  // namespace

void ShowJobState(const CPrintJob::StateChange& change) {
    // READY and SUCCESS leave the row to the print manager's result marks.
    if (change.rowId == -1 || change.state == JOB_READY || change.state == JOB_SUCCESS) return;
    const std::int64_t colour = CPrintJob::RowColorOf(change.state);
    if (colour >= 0) ColorKeyRow(change.rowId, static_cast<std::uint32_t>(colour));
}

void ShowNextJobState(brelo::HWND window) {
    CPrintJob::StateChange change;
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        auto it = g_pending.find(window);
        if (it == g_pending.end() || it->second.empty()) return;
        change = it->second.front();
        it->second.pop_front();
    }
    Show(change);
}

void ForgetJobStates(brelo::HWND window) {
    std::lock_guard<std::mutex> lock(g_pendingLock);
    g_pending.erase(window);
}

void InstallJobStateDisplay(brelo::HWND window) {
    ForgetJobStates(window);
    if (!window) {
        CPrintJob::SetStateListener(ShowOnApplicationThread);
        return;
    }
    CPrintJob::SetStateListener([window](const CPrintJob::StateChange& change) {
        {
            // Queued and posted under one lock: the queue's order is the posts' order.
            std::lock_guard<std::mutex> lock(g_pendingLock);
            auto& queue = g_pending[window];
            queue.push_back(change);
            if (brelo::PostMessage(window, UWM_JOBSTATE, 0, 0)) return;
            queue.pop_back();
            if (queue.empty()) g_pending.erase(window);
        }
        ShowOnApplicationThread(change);
    });
}
