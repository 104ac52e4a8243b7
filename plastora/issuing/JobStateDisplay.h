// What a print job's state change shows: the main data grid's row of the
// job's record takes the state's colour. The engines' worker threads change
// the states; the grid is touched only on the user-interface thread, to
// which every change is posted without waiting.
#pragma once
#include "issuing/PrintJob.h"

// Applies one change to the main data grid (user-interface thread).
void ShowJobState(const CPrintJob::StateChange& change);
// Routes every job's state change to ShowJobState on the thread of the
// application object.
void InstallJobStateDisplay();
