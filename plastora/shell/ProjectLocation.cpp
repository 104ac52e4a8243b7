// The project folder offered and chosen by New Project and the template
// wizard.
#include "shell/ProjectLocation.h"

#include <QDir>

#include "core/MsgBoxes.h"
#include "core/Utils.h"
#include "database/MsgTexts.h"
#include "framework/DialogServices.h"
#include "platform/Paths.h"

QString DefaultProjectLocation(bool makeParents) {
    QString docs = QString::fromStdString(brelo::DocumentsFolder());
    if (!docs.endsWith(u'/')) docs += u'/';
    const QString location = docs + GetProductNameText() + u'/';
    if (makeParents) QDir().mkpath(location);
    else QDir().mkdir(location);
    return location;
}

QString ChooseProjectLocation() {
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Folder;
    req.title = QStringLiteral("Project Location");
    const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
    if (!r.ok) return {};
    if (r.path().isEmpty()) {
        ShowErrorMsgBox(LookupMsgText("M0032"));
        return {};
    }
    QString dir = r.path();
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir.left(1023);
}
