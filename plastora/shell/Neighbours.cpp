/*
 * Holds the program-wide dialog hooks and link records in function-local statics, each built on
 * first use, so they can be set before anything else here has run. Setters replace what is stored;
 * the run functions call the stored hook and pass on its result, or return -1 when there is none.
 */
#include "shell/Neighbours.h"

#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "database/CBreloDB.h"
#include "shell/SpreadList.h"
#include "database/MsgTexts.h"

namespace {
std::function<int()>& WizardHook() {
    static std::function<int()> hook;
    return hook;
}
std::function<int()>& NewProjectHook() {
    static std::function<int()> hook;
    return hook;
}
}  // namespace

void SetTemplateWizardHook(std::function<int()> hook) { WizardHook() = std::move(hook); }
void SetNewProjectDialogHook(std::function<int()> hook) { NewProjectHook() = std::move(hook); }
int RunTemplateWizardHook() { return WizardHook() ? WizardHook()() : -1; }
int RunNewProjectDialogHook() { return NewProjectHook() ? NewProjectHook()() : -1; }

namespace {
std::map<QString, std::function<int()>>& FrameDialogHooks() {
    static std::map<QString, std::function<int()>> hooks;
    return hooks;
}
}  // namespace

// One hook is kept per dialog class, the latest winning. An empty function removes the entry, so
// RunFrameDialog then returns -1 for that class.
void SetFrameDialogHook(const QString& dialogClass, std::function<int()> hook) {
    if (hook)
        FrameDialogHooks()[dialogClass] = std::move(hook);
    else
        FrameDialogHooks().erase(dialogClass);
}

int RunFrameDialog(const QString& dialogClass) {
    const auto it = FrameDialogHooks().find(dialogClass);
    if (it == FrameDialogHooks().end() || !it->second) return -1;
    // A copy: the dialog may install or remove hooks while it runs.
    const std::function<int()> hook = it->second;
    return hook();
}

namespace {
FramePluginLinks& PluginLinks() {
    static FramePluginLinks links;
    return links;
}
}  // namespace

// Callers get the shared object itself, so a change through the reference is seen by all later
// callers.
FrameLinks& GetFrameLinks() {
    static FrameLinks links;
    return links;
}

void SetFramePluginLinks(FramePluginLinks links) { PluginLinks() = std::move(links); }
const FramePluginLinks& GetFramePluginLinks() { return PluginLinks(); }
