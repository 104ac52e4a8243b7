// The property, Input Data, picture step and sequence dialogs as the
// design view's frame and the record dialogs open them.
#pragma once
#include <QString>

class CDesignView;

// The object property dialog over the view's selection (command 1100):
// IDOK or IDCANCEL.
int RunViewPropertyDialog(CDesignView& view);
// The Input Data dialog (command 1097): the text and, for MaxiCode, the
// postal code, changed in place on OK; IDOK or IDCANCEL.
int RunInputValueDialog(QString& text, QString& zip, bool maxiCode);
// The picture step dialog (command 1212): three scale and three move steps,
// changed in place; false on Cancel.
bool RunPictureStepsDialog(int scale[3], int move[3]);
// Installs the record dialogs' "SEQ" button. Call once at start-up.
void InstallPropertyDialogLinks();
