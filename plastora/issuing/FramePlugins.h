// The main frame's plug-in popups, served by the plug-in manager.
#pragma once
#include "shell/Neighbours.h"

class PluginManagerPopups : public IFramePlugins {
public:
    int FillRibbonMenus(brelo::ribbon::RibbonModel& model, brelo::ribbon::Group* group) override;
    int SelectPlugin(brelo::ribbon::Control* popup, int id, int check) override;
};
