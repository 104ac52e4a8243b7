// The main frame's parts made by the rooms above it: the card-data view,
// the "Preview / Fields" pane, the object property pane, the print manager
// and the printer choice, the record edit dialog and the printer facts of
// the design's set-up; the dialogs of the frame's commands and the plug-in
// popups. The frame reaches them through the interfaces it is given.
#pragma once
#include "dataviews/ViewHooks.h"
#include "shell/Neighbours.h"

class CBreloDBPaneDlg;
class CBreloDBView;
class CMainFrame;
class CObjPropertiesPane;

class ProgramFrameParts : public IFrameParts {
public:
    // What the card-data view, its pane and the record dialogs these parts
    // make ask of the program; the frame's own requests are there while the
    // frame is joined (JoinDataViews).
    DbViewHooks& ViewHooks() { return hooks_; }
    QWidget* MakeDataView(QWidget* parent) override;
    SpreadList* DataGrid(QWidget* view) override;
    void InitDataGrid(QWidget* view) override;
    void FillFilterCombos(QWidget* view) override;
    void SetDataCaptions(QWidget* view) override;
    QWidget* MakePreviewPane(QWidget* parent) override;
    QLabel* PreviewArea(QWidget* pane) override;
    QTabBar* PreviewTabs(QWidget* pane) override;
    void InitFieldGrid(QWidget* pane) override;
    QWidget* MakePropertiesPane(QWidget* parent) override;
    void RefreshPropertiesPane(QWidget* pane, int mode) override;
    void JoinDataViews(CMainFrame* frame) override;
    bool DatabaseCommand(int id) override;
    void EditRecordDialog() override;
    std::shared_ptr<void> MakePrintManager(QWidget* frame) override;
    void ShowPrintQueue() override;
    bool PrintJobsPending() override;
    void PrintRecords() override;
    void UpdatePrintDialogs() override;
    int SelectPrinterForPrint(RecordGrid* grid) override;
    int DriverModelType() override;
    QStringList CardPrinters() override;
    bool PrinterAvailable(const QString& name) override;
    void BindDesignPrinter(IDesignDocument& doc, const QString& printer) override;
    void MarkChipEncoding(IDesignDocument& doc, bool chips) override;

private:
    DbViewHooks hooks_;
};

// The dialogs of the frame's commands, each over the frame they serve.
class ProgramFrameDialogs : public IFrameDialogs {
public:
    explicit ProgramFrameDialogs(CMainFrame& frame) : frame_(frame) {}
    int TemplateWizard() override;
    int NewProject() override;
    int SetPassword() override;
    int ContactCardSetup() override;
    int ContactlessCardSetup() override;

private:
    CMainFrame& frame_;
};

// The parts (`parts`), dialogs and plug-in popups the program gives `frame`.
FrameNeighbours ProgramFrameNeighbours(
    CMainFrame& frame, std::unique_ptr<ProgramFrameParts> parts = std::make_unique<ProgramFrameParts>());
// What a frame is given around the parts made for it.
using ProgramNeighboursMaker =
    std::function<FrameNeighbours(CMainFrame& frame, std::unique_ptr<ProgramFrameParts> parts)>;

// The parts of a frame as their own classes (null when the frame has none).
CBreloDBView* FrameDataView(const CMainFrame& frame);
CObjPropertiesPane* FramePropertiesPane(const CMainFrame& frame);
CBreloDBPaneDlg* FramePreviewPane(const CMainFrame& frame);
