// The links between the program's views, dialogs and frame: each points a
// view's or a dialog's request at the frame or at the real dialog that
// serves it. They are made with the frame they serve.
#pragma once
#include <memory>

#include "app/FrameParts.h"
#include "shell/Neighbours.h"

class CImportDlgBase;
class CMainFrame;

// Everything the program gives `frame`: its parts (`parts`, with what the
// record views and dialogs they make ask of the program), dialogs and
// plug-in popups, its design view, the record dialogs of its backstage and
// its side of the project database's needs.
FrameNeighbours ProgramNeighbours(CMainFrame& frame,
                                  std::unique_ptr<ProgramFrameParts> parts = std::make_unique<ProgramFrameParts>());
// An import window's frame services: the project check after an import and
// the folder browser for pictures its source names but that are not found.
void LinkImportDialog(CImportDlgBase& dlg, CMainFrame& frame);
