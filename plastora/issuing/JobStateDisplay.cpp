#include "issuing/JobStateDisplay.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "issuing/PrintManager.h"
#include "issuing/PrintQueueDlg.h"

void ShowJobState(const CPrintJob::StateChange& change) {
    // READY and SUCCESS leave the row to the print manager's result marks.
    if (change.rowId == -1 || change.state == JOB_READY || change.state == JOB_SUCCESS) return;
    const std::int64_t colour = CPrintJob::RowColorOf(change.state);
    if (colour >= 0) ColorKeyRow(change.rowId, static_cast<std::uint32_t>(colour));
}

void InstallJobStateDisplay() {
    CPrintJob::SetStateListener([](const CPrintJob::StateChange& change) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(app, [change] {
            ShowJobState(change);
            QueueJobState(change);
        }, Qt::QueuedConnection);
    });
}
