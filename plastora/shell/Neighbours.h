// The least of the neighbouring subsystems that the main frame creates and
// calls, under the names their own subsystems use: the print manager with
// its print run dialogs, the object property pane, the card-data view, the
// "Preview / Fields" pane and the wizard hooks. Each subsystem's own issue
// fills these in.
#pragma once
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "database/views/DataView.h"  // the card-data view
#include "database/views/PaneDlg.h"   // the "Preview / Fields" pane
#include "framework/Messages.h"

class QLabel;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class SpreadList;

// A print run dialog: one per used print slot.
class CBreloPrintDlg {
public:
    virtual ~CBreloPrintDlg() = default;
    // TRUE while the dialog's issuing engine still has jobs.
    virtual bool HasJobs() const { return m_has_jobs.load(); }
    std::atomic<bool> m_has_jobs{false};
};

// The print manager: a hidden child window of the frame (control id 100)
// holding the print run dialogs.
class CPrintManager : public QWidget, public brelo::MessageWindow {
public:
    CPrintManager() = default;
    ~CPrintManager() override;
    // Creates the hidden child window.
    bool Create(QWidget* parent, int id);
    int Id() const { return id_; }
    void AddPrintDlg(CBreloPrintDlg* dlg);
    void RemovePrintDlg(CBreloPrintDlg* dlg);
    // A copy of the list, in slot order.
    std::vector<CBreloPrintDlg*> PrintDialogs() const;

protected:
    brelo::LRESULT WindowProc(brelo::UINT, brelo::WPARAM, brelo::LPARAM) override { return 0; }

private:
    mutable std::mutex mutex_;
    std::vector<CBreloPrintDlg*> dialogs_;
    int id_ = 0;
};

extern CPrintManager* g_PrintManager;

// The docking property pane's window: the selection's properties.
class CObjPropertiesPane : public QWidget {
public:
    explicit CObjPropertiesPane(QWidget* parent = nullptr);
    // Rebuilds the grid (forced: also when nothing changed).
    void Refresh(bool forced);
    int RefreshCount() const { return refreshes_; }

private:
    QTreeWidget* grid_ = nullptr;
    int refreshes_ = 0;
};

// Modal dialogs of other subsystems the frame runs: the new-project wizard
// (IDOK when a project or a design was made) and the "New Project" dialog.
// Unset hooks mean the dialog is not available in this build.
void SetTemplateWizardHook(std::function<int()> hook);
void SetNewProjectDialogHook(std::function<int()> hook);
// -1 when no dialog is available.
int RunTemplateWizardHook();
int RunNewProjectDialogHook();
