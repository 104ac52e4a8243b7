// The neighbouring subsystems that the main frame creates and calls: the
// card-data view, the "Preview / Fields" pane, the property pane, the print
// manager and the printer choice, the wizard hooks and the frame's dialogs.
// Their owners live in the rooms above the frame; the program fills these
// links in before the frame is made.
#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/Messages.h"

class CMainFrame;
class IDesignDocument;
class QLabel;
class QTabBar;
class RecordGrid;
class SpreadList;

// The frame's parts that other rooms make and serve. Unset members leave
// the part out: the frame goes on without it.
struct FrameLinks {
    // The card-data view, made in the frame's view slot, and what the frame
    // does with it: its grid, a new grid after a project change, its filter
    // combos and its captions.
    std::function<QWidget*(QWidget* parent)> makeDataView;
    std::function<SpreadList*(QWidget* view)> dataGrid;
    std::function<void(QWidget* view)> initDataGrid;
    std::function<void(QWidget* view)> fillFilterCombos;
    std::function<void(QWidget* view)> setDataCaptions;
    // The "Preview / Fields" pane: its picture area, its page tabs and a new
    // field grid.
    std::function<QWidget*(QWidget* parent)> makePreviewPane;
    std::function<QLabel*(QWidget* pane)> previewArea;
    std::function<QTabBar*(QWidget* pane)> previewTabs;
    std::function<void(QWidget* pane)> initFieldGrid;
    // The object property pane and its refresh (1: read the selection again).
    std::function<QWidget*(QWidget* parent)> makePropertiesPane;
    std::function<void(QWidget* pane, int mode)> refreshPropertiesPane;
    // Joins the card database's views and dialogs to the frame; null parts
    // them again (every view hook cleared).
    std::function<void(CMainFrame* frame)> joinDataViews;
    // The frame's commands that open the card database's dialogs; false for
    // a command they do not handle.
    std::function<bool(int id)> databaseCommand;
    // The card database's own record edit dialog (command 1168).
    std::function<void()> editRecordDialog;
    // The print manager with its hidden window on the frame; it goes with the
    // holder returned.
    std::function<std::shared_ptr<void>(QWidget* frame)> makePrintManager;
    // True while a print run dialog still holds jobs.
    std::function<bool()> printJobsPending;
    // Prints the chosen records.
    std::function<void()> printRecords;
    // The print run dialogs follow the interface language.
    std::function<void()> updatePrintDialogs;
    // The check before records are printed: 1 when the user chose a printer,
    // 2 when refused (with its message) or cancelled.
    std::function<int(RecordGrid* grid)> selectPrinterForPrint;
    // The driver model type of the design's printer (0: not one of ours).
    std::function<int()> driverModelType;
    // The printers of the family, local and connected, and whether one of
    // them is there to print.
    std::function<QStringList()> cardPrinters;
    std::function<bool(const QString& name)> printerAvailable;
    // Binds a printer to the design: the current device and the set-up
    // block's device name.
    std::function<void(IDesignDocument& doc, const QString& printer)> bindDesignPrinter;
    // A BRELO-P design's set-up carries whether its chips are encoded.
    std::function<void(IDesignDocument& doc, bool chips)> markChipEncoding;
};
FrameLinks& GetFrameLinks();

// Modal dialogs of other subsystems the frame runs: the new-project wizard
// (IDOK when a project or a design was made) and the "New Project" dialog.
// Unset hooks mean the dialog is not available in this build.
void SetTemplateWizardHook(std::function<int()> hook);
void SetNewProjectDialogHook(std::function<int()> hook);
// -1 when no dialog is available.
int RunTemplateWizardHook();
int RunNewProjectDialogHook();

// The modal dialogs of other subsystems that the frame's commands run, by
// their class names ("CModifyCardDlg", "CSetPwdDlg", "CContactCardDlg",
// "CContactlessCardDlg", "CPrintManager::ShowQueueDialog").
// Each subsystem installs its dialog;
// the hook returns the dialog's result. An empty hook removes it.
void SetFrameDialogHook(const QString& dialogClass, std::function<int()> hook);
// -1 when the dialog is not available in this build.
int RunFrameDialog(const QString& dialogClass);

namespace brelo::ribbon {
class RibbonModel;
struct Group;
struct Control;
}  // namespace brelo::ribbon

// What the frame uses of the plug-in manager, installed by the printing
// subsystem: refilling the ribbon's three plug-in popups of the plug-in
// group, and checking or unchecking a plug-in in a popup (which stores
// the choice in the project). Unset members do nothing.
struct FramePluginLinks {
    std::function<int(brelo::ribbon::RibbonModel&, brelo::ribbon::Group*)> fillRibbonMenus;
    std::function<int(brelo::ribbon::Control*, int, int)> selectPlugin;
};
void SetFramePluginLinks(FramePluginLinks links);
const FramePluginLinks& GetFramePluginLinks();
