// The plug-in manager behind the main frame's plug-in popups.
#include "issuing/FramePlugins.h"

#include "issuing/PluginManager.h"

int PluginManagerPopups::FillRibbonMenus(brelo::ribbon::RibbonModel& model, brelo::ribbon::Group* group) {
    return g_PluginManager.FillRibbonMenus(model, group);
}

int PluginManagerPopups::SelectPlugin(brelo::ribbon::Control* popup, int id, int check) {
    return g_PluginManager.SelectPlugin(popup, id, check);
}
