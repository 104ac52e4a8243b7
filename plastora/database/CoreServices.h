// Hands the core's trace log, message boxes and the frame's wait cursor to
// the card database. Called once at start-up, before any worker thread runs.
#pragma once

void InstallShellServices();
