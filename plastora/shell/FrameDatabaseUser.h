// What the frame serves of the project database object's needs: its record
// grids, filter lists, ribbon and previews while it is joined to the database
// (from its creation until it is destroyed; outside that time they do
// nothing), the backup dialog, the design printer's driver model type and the
// project's working copies of pictures. The print dialogs and the Access
// conversion belong to rooms above the shell: the program adds them.
#pragma once
#include "database/DatabaseUser.h"

class CMainFrame;

class FrameDatabaseUser : public IDatabaseUser {
public:
    // Serves `frame`, which it outlives nowhere: the frame owns it.
    explicit FrameDatabaseUser(CMainFrame& frame) : frame_(frame) {}
    void ResetDataGrids() override;
    void InitDataGrid() override;
    void InitFieldGrid() override;
    void FillFilterCombos() override;
    void SetRibbonState(int state) override;
    void LoadAllPreviews() override;
    void LoadPreview(int page) override;
    QRect PreviewRect() override;
    void ShowBackupDialog() override;
    int DriverModelType() override;
    bool UsesWideCard() override;
    QString ImageResize(const QString& path) override;

protected:
    CMainFrame& frame_;

private:
    // The frame while it is joined to the database, otherwise null.
    CMainFrame* JoinedFrame() const;
};
