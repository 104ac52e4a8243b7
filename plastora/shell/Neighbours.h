// The least of the neighbouring subsystems that the main frame creates and
// calls, under the names their own subsystems use: the card-data view,
// the "Preview / Fields" pane and the wizard hooks. Each subsystem's own issue fills these in. The print manager and
// its print run dialogs are the issuing subsystem's.
#pragma once
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dataviews/DataView.h"  // the card-data view
#include "dataviews/PaneDlg.h"   // the "Preview / Fields" pane
#include "framework/Messages.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintManager.h"

class QLabel;
class QTabBar;
class QTableWidget;
class SpreadList;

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
