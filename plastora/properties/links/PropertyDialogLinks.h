// Hands the design view, the main frame and the record dialogs the
// property, Input Data, picture step and sequence dialogs.
#pragma once

// Installs the dialogs behind the view's command 1100 (object properties),
// 1097 (Input Data) and 1212 (picture steps) and the record dialogs' "SEQ"
// button. Call once at start-up.
void InstallPropertyDialogLinks();
// Installs the property pane's part in the design view: the idle refresh of
// the pane and the item catalogue's constraint lists (a part of
// InstallPropertyDialogLinks).
void InstallPropertyPaneLinks();
