// Hands the shell's trace log, message boxes and wait cursor to the layers
// below it that cannot link the shell (the card database). Called once at
// start-up, before any worker thread runs.
#pragma once

void InstallShellServices();
