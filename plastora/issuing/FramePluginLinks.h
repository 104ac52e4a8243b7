// Points the main frame's plug-in popups at the plug-in manager.
#pragma once

void InstallFramePluginLinks();
