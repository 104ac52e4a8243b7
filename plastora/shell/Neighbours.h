// The neighbouring subsystems that the main frame creates and calls: the
// card-data view, the "Preview / Fields" pane, the property pane, the print
// manager and the printer choice, the plug-in popups and the dialogs of
// the frame's commands. Their owners live in the rooms above the frame;
// the program makes them and hands them to the frame when it makes it.
#pragma once
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "database/DatabaseUser.h"
#include "shell/DataDialogs.h"
#include "shell/DesignSide.h"

class CMainFrame;
class IDesignDocument;
class QLabel;
class QTabBar;
class RecordGrid;
class SpreadList;

namespace brelo::ribbon {
class RibbonModel;
struct Group;
struct Control;
}  // namespace brelo::ribbon

// The frame's parts that other rooms make and serve.
class IFrameParts {
public:
    virtual ~IFrameParts() = default;
    // The card-data view, made in the frame's view slot (null: none), and
    // what the frame does with it: its grid, a new grid after a project
    // change, its filter combos and its captions.
    virtual QWidget* MakeDataView(QWidget* parent) = 0;
    virtual SpreadList* DataGrid(QWidget* view) = 0;
    virtual void InitDataGrid(QWidget* view) = 0;
    virtual void FillFilterCombos(QWidget* view) = 0;
    virtual void SetDataCaptions(QWidget* view) = 0;
    // The "Preview / Fields" pane (null: none): its picture area, its page
    // tabs and a new field grid.
    virtual QWidget* MakePreviewPane(QWidget* parent) = 0;
    virtual QLabel* PreviewArea(QWidget* pane) = 0;
    virtual QTabBar* PreviewTabs(QWidget* pane) = 0;
    virtual void InitFieldGrid(QWidget* pane) = 0;
    // The object property pane (null: none) and its refresh (1: read the
    // selection again).
    virtual QWidget* MakePropertiesPane(QWidget* parent) = 0;
    virtual void RefreshPropertiesPane(QWidget* pane, int mode) = 0;
    // Joins the card database's views and dialogs to the frame; null parts
    // them again (every view hook cleared).
    virtual void JoinDataViews(CMainFrame* frame) = 0;
    // The frame's commands that open the card database's dialogs; false for
    // a command they do not handle.
    virtual bool DatabaseCommand(int id) = 0;
    // The card database's own record edit dialog (command 1168).
    virtual void EditRecordDialog() = 0;
    // The print manager with its hidden window on the frame; it goes with
    // the holder returned (null: none).
    virtual std::shared_ptr<void> MakePrintManager(QWidget* frame) = 0;
    // The print manager's queue window (command 1176): shown, or brought
    // to the front when it is shown already.
    virtual void ShowPrintQueue() = 0;
    // True while a print run dialog still holds jobs.
    virtual bool PrintJobsPending() = 0;
    // Prints the chosen records.
    virtual void PrintRecords() = 0;
    // The print run dialogs follow the interface language.
    virtual void UpdatePrintDialogs() = 0;
    // The check before records are printed: 1 when the user chose a
    // printer, 2 when refused (with its message) or cancelled.
    virtual int SelectPrinterForPrint(RecordGrid* grid) = 0;
    // The driver model type of the design's printer (0: not one of ours).
    virtual int DriverModelType() = 0;
    // The printers of the family, local and connected, and whether one of
    // them is there to print.
    virtual QStringList CardPrinters() = 0;
    virtual bool PrinterAvailable(const QString& name) = 0;
    // Binds a printer to the design: the current device and the set-up
    // block's device name.
    virtual void BindDesignPrinter(IDesignDocument& doc, const QString& printer) = 0;
    // A BRELO-P design's set-up carries whether its chips are encoded.
    virtual void MarkChipEncoding(IDesignDocument& doc, bool chips) = 0;
};

// The modal dialogs of other subsystems that the frame's commands run;
// each returns the dialog's result, -1 when the dialog is not available.
class IFrameDialogs {
public:
    virtual ~IFrameDialogs() = default;
    // The new-project wizard (IDOK when a project or a design was made).
    virtual int TemplateWizard() = 0;
    // The "New Project" dialog (IDOK when a project was made).
    virtual int NewProject() = 0;
    // The design's password (command 1077).
    virtual int SetPassword() = 0;
    // The chip and the contactless encoding set-ups of a chosen plug-in.
    virtual int ContactCardSetup() = 0;
    virtual int ContactlessCardSetup() = 0;
};

// What the frame uses of the plug-in manager: refilling the ribbon's three
// plug-in popups of the plug-in group, and checking or unchecking a
// plug-in in a popup (which stores the choice in the project).
class IFramePlugins {
public:
    virtual ~IFramePlugins() = default;
    virtual int FillRibbonMenus(brelo::ribbon::RibbonModel& model, brelo::ribbon::Group* group) = 0;
    virtual int SelectPlugin(brelo::ribbon::Control* popup, int id, int check) = 0;
};

// What the frame is given of the rooms above it, made for the one frame
// they serve (FrameNeighboursMaker) and kept for its lifetime. A null
// member is left out: the frame goes on without its parts, with no dialog
// available, plug-in popups that do nothing, the placeholder design view,
// no record dialogs on the backstage and the database served by whatever
// user it had.
struct FrameNeighbours {
    std::unique_ptr<IFrameParts> parts;
    std::unique_ptr<IFrameDialogs> dialogs;
    std::unique_ptr<IFramePlugins> plugins;
    // Makes the frame's design view in its view slot.
    DesignViewFactory designView;
    // The record dialogs the backstage's database page and the record
    // commands run.
    std::unique_ptr<IDataDialogs> dataDialogs;
    // What the project database object asks of the program: joined to the
    // database while the frame lives (the user it replaced comes back after).
    std::unique_ptr<IDatabaseUser> databaseUser;
    // Hands a file to the desktop's own program for it (null: the desktop
    // services).
    std::function<bool(const QUrl&)> openWithDesktop;
};

// Makes what a frame is given, with the frame it is for; the frame calls it
// once as it is made, so each part can hold the frame it serves.
using FrameNeighboursMaker = std::function<FrameNeighbours(CMainFrame& frame)>;

// The frame's stand-ins for what it was not given: no part made, nothing
// done, every dialog -1.
class NoFrameParts : public IFrameParts {
public:
    QWidget* MakeDataView(QWidget*) override { return nullptr; }
    SpreadList* DataGrid(QWidget*) override { return nullptr; }
    void InitDataGrid(QWidget*) override {}
    void FillFilterCombos(QWidget*) override {}
    void SetDataCaptions(QWidget*) override {}
    QWidget* MakePreviewPane(QWidget*) override { return nullptr; }
    QLabel* PreviewArea(QWidget*) override { return nullptr; }
    QTabBar* PreviewTabs(QWidget*) override { return nullptr; }
    void InitFieldGrid(QWidget*) override {}
    QWidget* MakePropertiesPane(QWidget*) override { return nullptr; }
    void RefreshPropertiesPane(QWidget*, int) override {}
    void JoinDataViews(CMainFrame*) override {}
    bool DatabaseCommand(int) override { return false; }
    void EditRecordDialog() override {}
    std::shared_ptr<void> MakePrintManager(QWidget*) override { return nullptr; }
    void ShowPrintQueue() override {}
    bool PrintJobsPending() override { return false; }
    void PrintRecords() override {}
    void UpdatePrintDialogs() override {}
    int SelectPrinterForPrint(RecordGrid*) override { return 2; }
    int DriverModelType() override { return 0; }
    QStringList CardPrinters() override { return {}; }
    bool PrinterAvailable(const QString&) override { return false; }
    void BindDesignPrinter(IDesignDocument&, const QString&) override {}
    void MarkChipEncoding(IDesignDocument&, bool) override {}
};

class NoFrameDialogs : public IFrameDialogs {
public:
    int TemplateWizard() override { return -1; }
    int NewProject() override { return -1; }
    int SetPassword() override { return -1; }
    int ContactCardSetup() override { return -1; }
    int ContactlessCardSetup() override { return -1; }
};

class NoFramePlugins : public IFramePlugins {
public:
    int FillRibbonMenus(brelo::ribbon::RibbonModel&, brelo::ribbon::Group*) override { return 0; }
    int SelectPlugin(brelo::ribbon::Control*, int, int) override { return 0; }
};
