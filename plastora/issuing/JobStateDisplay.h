// What a print job's state change shows: the main data grid's row of the
// job's record takes the state's colour. The engines' worker threads change
// the states; the grid is touched only on the user-interface thread, to
// which every change is posted without waiting.
#pragma once
#include "framework/Messages.h"
#include "issuing/PrintJob.h"

// Applies one change to the main data grid (user-interface thread).
void ShowJobState(const CPrintJob::StateChange& change);
// Routes every job's state change to ShowJobState. With a window (the print
// manager's), each change is posted to it as UWM_JOBSTATE, in the one queue
// that also carries the print results, so a job's result always lands after
// the state changes that came before it; the window answers each
// UWM_JOBSTATE with ShowNextJobState. Without a window, or once it is gone,
// the changes go to the thread of the application object.
void InstallJobStateDisplay(brelo::HWND window = nullptr);
// Shows the oldest change posted to the window (its UWM_JOBSTATE handler).
void ShowNextJobState(brelo::HWND window);
// Drops the changes still waiting for the window (it is going away).
void ForgetJobStates(brelo::HWND window);
