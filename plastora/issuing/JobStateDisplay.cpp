#include "issuing/JobStateDisplay.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "database/CBreloDB.h"
#include "database/RecordGrid.h"
#include "issuing/PrintManager.h"
#include "issuing/PrintQueueDlg.h"

void ShowJobState(const CPrintJob::StateChange& change) {
    // READY and SUCCESS leave the row to the print manager's result marks.
    if (change.rowId == -1 || change.state == JOB_READY || change.state == JOB_SUCCESS) return;
    const std::int64_t colour = CPrintJob::RowColorOf(change.state);
    RecordGrid* grid = g_BreloDB.m_grid;
    if (colour < 0 || !grid) return;
    const int row = GridRowOfKey(change.rowId);
    if (row > 0) grid->SetRowCellsColor(row, 2, grid->GetMaxCols(), static_cast<std::uint32_t>(colour));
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
