// What the project database object asks of the program that shows it: the
// frame's record grids, filter lists, ribbon and previews, the dialogs it
// offers, the design printer's driver and the project's working copies of
// pictures. The program implements it and hands it to the database object
// (CBreloDB::SetUser).
#pragma once
#include <QRect>
#include <QString>

class IDatabaseUser {
public:
    virtual ~IDatabaseUser() = default;
    // CMainFrame::ResetDataGrids.
    virtual void ResetDataGrids() = 0;
    // CMainFrame::InitDataGrid: the data grid's columns from the bindings.
    virtual void InitDataGrid() = 0;
    // CBreloDBPaneDlg::InitFieldGrid.
    virtual void InitFieldGrid() = 0;
    // CBreloDBMainView::FillFilterCombos.
    virtual void FillFilterCombos() = 0;
    // CMainFrame::SetRibbonState.
    virtual void SetRibbonState(int state) = 0;
    // CMainFrame::LoadAllPreview.
    virtual void LoadAllPreviews() = 0;
    // CMainFrame::LoadPreviewImage (page 1..4).
    virtual void LoadPreview(int page) = 0;
    // The rectangle of the pane's preview window; empty without one.
    virtual QRect PreviewRect() = 0;
    // CPrintManager::CloseAllPrintDlgs.
    virtual void ClosePrintDialogs() = 0;
    // Offers to convert the project's older Access card database (the
    // conversion dialog, modal); 1 when the card database may be made.
    virtual int OfferAccessConversion() = 0;
    // The backup dialog, shown modally.
    virtual void ShowBackupDialog() = 0;
    // The driver model type of the design's printer (6: the BreloCommP library).
    virtual int DriverModelType() = 0;
    // Whether the design's printer set-up uses the wider card, whose
    // pictures carry a 14-dot border around the card.
    virtual bool UsesWideCard() = 0;
    // The project's working copy of a picture, shrunk when oversized; empty
    // when it cannot be made.
    virtual QString ImageResize(const QString& path) = 0;
};

// The database without a program around it (the tools and the tests): no
// grid, pane, ribbon or dialog is there to answer, the driver model type is
// 0, nobody is asked about an Access database (the card database is made
// anew) and pictures are used as they are.
class NullDatabaseUser : public IDatabaseUser {
public:
    void ResetDataGrids() override {}
    void InitDataGrid() override {}
    void InitFieldGrid() override {}
    void FillFilterCombos() override {}
    void SetRibbonState(int) override {}
    void LoadAllPreviews() override {}
    void LoadPreview(int) override {}
    QRect PreviewRect() override { return {}; }
    void ClosePrintDialogs() override {}
    int OfferAccessConversion() override { return 1; }
    void ShowBackupDialog() override {}
    int DriverModelType() override { return 0; }
    bool UsesWideCard() override { return false; }
    QString ImageResize(const QString& path) override { return path; }
};
