// The links between the program's views, dialogs and frame: each points a
// view's or a dialog's request at the frame or at the real dialog that
// serves it. Installed once at start-up, before the frame is made; every
// link finds the frame and the active design view when it runs.
#pragma once

class CImportDlgBase;

// The subsystems' own installers first, then the links no single owner
// installs.
void InstallProgramLinks();
// An import window's frame services: the project check after an import and
// the folder browser for pictures its source names but that are not found.
void LinkImportDialog(CImportDlgBase& dlg);
