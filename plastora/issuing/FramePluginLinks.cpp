// Hands the main frame the plug-in manager's two calls: filling the
// ribbon's plug-in popups and recording the plug-in chosen in one.
#include "issuing/FramePluginLinks.h"

#include "issuing/PluginManager.h"
#include "shell/Neighbours.h"

void InstallFramePluginLinks() {
    FramePluginLinks links;
    links.fillRibbonMenus = [](brelo::ribbon::RibbonModel& model, brelo::ribbon::Group* group) {
        return g_PluginManager.FillRibbonMenus(model, group);
    };
    links.selectPlugin = [](brelo::ribbon::Control* popup, int id, int check) {
        return g_PluginManager.SelectPlugin(popup, id, check);
    };
    SetFramePluginLinks(std::move(links));
}
