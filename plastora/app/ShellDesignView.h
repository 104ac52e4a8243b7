// Makes the main frame show the design view over the design document.
#pragma once
#include "shell/DesignSide.h"

class CMainFrame;

// The program's design view for `frame` (FrameNeighbours::designView), with
// the frame services, field manager and dialogs it opens over that frame.
DesignViewFactory ProgramDesignViews(CMainFrame& frame);
