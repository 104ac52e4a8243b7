#include "app/ProgramLinks.h"

#include <iterator>

#include "database/CBreloDB.h"
#include "dataio/ImportDialogBase.h"
#include "document/DocFrameLinks.h"
#include "framework/DialogServices.h"
#include "shell/MainFrame.h"
#ifdef BRELO_HAVE_DESIGN_VIEW
#include "document/view/DesignView.h"
#endif

namespace {

#ifdef BRELO_HAVE_DESIGN_VIEW
CDesignView* ActiveDesignView() { return dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame()); }

// The drawing tools in the order of the frame's tool gallery.
constexpr int kDrawTools[] = {1438, 1439, 1429, 1431, 1430, 1441, 1425, 1426};

// The tool gallery follows the view's current tool: its drawing tool
// checked, nothing checked for the selection tool.
void InstallToolGalleryLinks() {
    ViewFrameLinks& l = GetViewFrameLinks();
    l.updateToolButtons = [] {
        CMainFrame* frame = CMainFrame::Instance();
        CDesignView* view = ActiveDesignView();
        if (!frame || !view) return;
        const int tool = view->CurrentToolCommand();
        for (int i = 0; i < int(std::size(kDrawTools)); ++i)
            if (kDrawTools[i] == tool) return frame->UpdateToolButtons(1, i);
        frame->UpdateToolButtons(0, -1);
    };
    l.chosenToolItem = [] {
        CMainFrame* frame = CMainFrame::Instance();
        return frame ? frame->GetDrawToolCommand() : 0;
    };
    // The panes command's check mark shows the frame's side pane.
    CDesignView::SetPaneVisibleLink([] {
        CMainFrame* frame = CMainFrame::Instance();
        return !frame || frame->IsPaneVisible();
    });
}
#endif

// What the design document asks of the frame.
void InstallDocumentLinks() {
    DocFrameLinks& l = GetDocFrameLinks();
    l.openProject = [](const QString& path) {
        if (CMainFrame* frame = CMainFrame::Instance()) frame->OpenProject(path);
    };
    l.refreshTabCaptions = [](int) {
        if (CMainFrame* frame = CMainFrame::Instance()) frame->RefreshTabCaptions();
    };
}

}  // namespace

void InstallProgramLinks() {
#ifdef BRELO_HAVE_DESIGN_VIEW
    InstallToolGalleryLinks();
#endif
    InstallDocumentLinks();
}

void LinkImportDialog(CImportDlgBase& dlg) {
    dlg.m_checkCBDInfo = [] {
        if (CMainFrame* frame = CMainFrame::Instance()) frame->CheckCBDInfo();
    };
    dlg.m_browseImageFolder = [] {
        brelo::FileDialogRequest req;
        req.kind = brelo::FileDialogKind::Folder;
        req.initialPath = g_BreloDB.m_project_dir.str();
        const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
        return r.ok ? r.path() : QString();
    };
}
