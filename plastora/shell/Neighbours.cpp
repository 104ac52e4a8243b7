#include "shell/Neighbours.h"

#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "database/CBreloDB.h"
#include "shell/SpreadList.h"
#include "shell/core/MsgText.h"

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
