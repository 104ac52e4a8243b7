// The property, Input Data, picture step and sequence dialogs as the
// design view's frame and the record dialogs open them.
#pragma once
#include <QString>

class CDesignView;
struct DbViewHooks;
class CMainFrame;

// The object property dialog over the view's selection (command 1100):
// IDOK or IDCANCEL. The colour pop-ups' rows show the command icons of the
// frame's ribbon when a frame is given.
int RunViewPropertyDialog(CDesignView& view);
int RunFramePropertyDialog(CDesignView& view, const CMainFrame& frame);
// The Input Data dialog (command 1097): the text and, for MaxiCode, the
// postal code, changed in place on OK; IDOK or IDCANCEL.
int RunInputValueDialog(QString& text, QString& zip, bool maxiCode);
// The picture step dialog (command 1212): three scale and three move steps,
// changed in place; false on Cancel.
bool RunPictureStepsDialog(int scale[3], int move[3]);
// Gives the record dialogs of `hooks` their "SEQ" button.
void InstallPropertyDialogLinks(DbViewHooks& hooks);
