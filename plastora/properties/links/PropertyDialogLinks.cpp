// Installs the property dialogs behind the design view's commands and the
// record dialogs' "SEQ" button, and the property pane's links, with the
// frame's command icons for the colour popups.
#include "properties/links/PropertyDialogLinks.h"

#include <QApplication>

#include "database/CBreloDB.h"
#include "dataviews/ViewHooks.h"
#include "document/view/DesignView.h"
#include "properties/ImageControlSetupDlg.h"
#include "properties/InputValueDlg.h"
#include "properties/ObjPropDlg.h"
#include "properties/SeqDlg.h"
#include "shell/MainFrame.h"

namespace {

QWidget* ActiveWindow() { return QApplication::activeWindow(); }

// The frame's command icons, for the rows of the colour pop-ups (none
// without a frame).
CommandIcons FrameIcons(const CMainFrame* frame) {
    return [frame](int commandId) {
        return frame && frame->Ribbon() ? frame->Ribbon()->Images().Image(commandId, 16) : QPixmap();
    };
}

}  // namespace

int RunViewPropertyDialog(CDesignView& view) {
    return RunObjectPropertyDialog(view.Sel(), &view, view.GetSafeHwnd(), FrameIcons(nullptr));
}

int RunFramePropertyDialog(CDesignView& view, const CMainFrame& frame) {
    return RunObjectPropertyDialog(view.Sel(), &view, view.GetSafeHwnd(), FrameIcons(&frame));
}

int RunInputValueDialog(QString& text, QString& zip, bool maxiCode) {
    CInputValueDlg dlg(ActiveWindow());
    dlg.m_strText = text;
    dlg.m_strZip = zip;
    dlg.m_bShowZip = maxiCode;
    const int result = dlg.DoModal();
    if (result != brelo::IDOK) return int(brelo::IDCANCEL);
    text = dlg.m_strText;
    zip = dlg.m_strZip;
    return int(brelo::IDOK);
}

bool RunPictureStepsDialog(int scale[3], int move[3]) {
    CImageControlSetupDlg dlg(ActiveWindow());
    for (int i = 0; i < 3; ++i) {
        dlg.m_nScale[i] = scale[i];
        dlg.m_nMove[i] = move[i];
    }
    if (dlg.DoModal() != brelo::IDOK) return false;
    for (int i = 0; i < 3; ++i) {
        scale[i] = dlg.m_nScale[i];
        move[i] = dlg.m_nMove[i];
    }
    return true;
}

void InstallPropertyDialogLinks(DbViewHooks& hooks) {
    hooks.seq_dialog = [](QWidget* owner, QString& formula) {
        CSEQDlg dlg(owner);
        if (dlg.DoModal() != brelo::IDOK) return false;
        formula = g_BreloDB.m_seq_format;
        return true;
    };
}
