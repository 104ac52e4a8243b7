// The frame's side of the project database object's needs.
#include "shell/FrameDatabaseUser.h"

#include <QLabel>

#include "database/ProjectUtils.h"
#include "shell/BackupDlg.h"
#include "shell/DesignSide.h"
#include "shell/MainFrame.h"
#include "shell/Neighbours.h"

// Forwards the database object's calls to the main frame. The grid, filter, ribbon and preview
// calls go through this check, so while the frame does not serve the database they silently do
// nothing and PreviewRect gives an empty rectangle. The backup dialog, driver model type, wide
// card question and picture resizing bypass the check, so they answer whether or not the frame is
// joined.
CMainFrame* FrameDatabaseUser::JoinedFrame() const { return frame_.serves_database_ ? &frame_ : nullptr; }

void FrameDatabaseUser::ResetDataGrids() {
    if (CMainFrame* f = JoinedFrame()) f->ResetDataGrids();
}

void FrameDatabaseUser::InitDataGrid() {
    if (CMainFrame* f = JoinedFrame()) f->InitDataGrid();
}

void FrameDatabaseUser::InitFieldGrid() {
    if (CMainFrame* f = JoinedFrame()) f->InitFieldGrid();
}

void FrameDatabaseUser::FillFilterCombos() {
    if (CMainFrame* f = JoinedFrame()) f->FillFilterCombos();
}

void FrameDatabaseUser::SetRibbonState(int state) {
    if (CMainFrame* f = JoinedFrame()) f->SetRibbonState(state);
}

void FrameDatabaseUser::LoadAllPreviews() {
    if (CMainFrame* f = JoinedFrame()) f->LoadAllPreview();
}

void FrameDatabaseUser::LoadPreview(int page) {
    if (CMainFrame* f = JoinedFrame()) f->LoadPreviewImage(page);
}

// A null QRect answers both an unjoined frame and a frame without a preview label; callers cannot
// tell the two apart.
QRect FrameDatabaseUser::PreviewRect() {
    CMainFrame* f = JoinedFrame();
    const QLabel* preview = f ? f->PreviewArea() : nullptr;
    return preview ? preview->rect() : QRect();
}

void FrameDatabaseUser::ShowBackupDialog() {
    CBackupDlg dlg;
    dlg.DoModal();
}

int FrameDatabaseUser::DriverModelType() {
    // Which library serves the design follows the driver of its printer set-up.
    return frame_.Parts().DriverModelType();
}

// Tests the view before its document: false also means that no design is open.
bool FrameDatabaseUser::UsesWideCard() {
    IDesignView* view = frame_.DesignView();
    return view && view->Document() && view->Document()->IsWideCard();
}

QString FrameDatabaseUser::ImageResize(const QString& path) { return Utils::ImageResize(path); }
