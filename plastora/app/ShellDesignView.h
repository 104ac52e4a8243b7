// Makes the main frame show the design view over the design document.
#pragma once

// Installs the frame's design-view factory (call once before the frame).
void InstallDesignView();
