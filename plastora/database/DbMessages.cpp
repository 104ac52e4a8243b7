// The card database's message boxes over the core's boxes.
#include "database/DbMessages.h"

#include "core/MsgBoxes.h"
#include "database/CBreloDB.h"
#include "platform/MessageBox.h"

// Turns message ids into texts through g_BreloDB.MsgText, a null id counting as an empty one, and
// shows them by ShowDbText; AskDbOkCancel calls the platform's message box itself.
void ShowDbMessage(const char* id, bool info) { ShowDbText(g_BreloDB.MsgText(id ? id : ""), info); }

bool AskDbOkCancel(const QString& text) {
    return brelo::MessageBox(text.toStdU16String(), u"INFO", brelo::MB_OKCANCEL | brelo::MB_ICONINFORMATION) ==
           brelo::IDOK;
}

void ShowDbText(const QString& text, bool info) {
    if (info)
        ShowInfoMsgBox(text);
    else
        ShowErrorMsgBox(text);
}
