// The links between the program's views, dialogs and frame: each points a
// view's or a dialog's request at the frame or at the real dialog that
// serves it. The process-wide ones are installed once at start-up, before
// the frame is made; the frame's own are made with the frame they serve.
#pragma once
#include "shell/Neighbours.h"

class CImportDlgBase;
class CMainFrame;

// The subsystems' own installers first, then the links no single owner
// installs.
void InstallProgramLinks();
// Everything the program gives `frame`: its parts, dialogs and plug-in
// popups, its design view, the record dialogs of its backstage and its
// side of the project database's needs.
FrameNeighbours ProgramNeighbours(CMainFrame& frame);
// An import window's frame services: the project check after an import and
// the folder browser for pictures its source names but that are not found.
void LinkImportDialog(CImportDlgBase& dlg, CMainFrame& frame);
