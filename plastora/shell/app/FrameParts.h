// The main frame's parts made by the rooms above it: the card-data view,
// the "Preview / Fields" pane, the object property pane, the print manager
// and the printer choice, the record edit dialog and the printer facts of
// the design's set-up. The frame reaches them through its links only.
#pragma once

class CBreloDBPaneDlg;
class CBreloDBView;
class CMainFrame;
class CObjPropertiesPane;

// Fills the frame's links (call once before the frame is made; again is
// harmless).
void InstallFrameParts();

// The parts of a frame as their own classes (null when the frame has none).
CBreloDBView* FrameDataView(const CMainFrame& frame);
CObjPropertiesPane* FramePropertiesPane(const CMainFrame& frame);
CBreloDBPaneDlg* FramePreviewPane(const CMainFrame& frame);
