#include "app/ProgramLinks.h"

#include "app/FrameParts.h"
#include "app/ProgramDataDialogs.h"
#include "app/RecordCaptureHooks.h"
#include "shell/NewProjectDlg.h"

#include <iterator>

#include "database/CBreloDB.h"
#include "dataio/ImportDialogBase.h"
#include "document/DocFrameLinks.h"
#include "framework/DialogServices.h"
#include "shell/MainFrame.h"
#ifdef BRELO_HAVE_DESIGN_VIEW
#include <QTimer>

#include "dataviews/ViewHooks.h"
#include "document/PrinterLookup.h"
#include "document/view/DesignView.h"
#include "dataio/fields/FieldDlg.h"
#include "properties/ImageEditDlg.h"
#include "properties/MagEditDlg.h"
#include "properties/SetPwdDlg.h"
#include "app/ShellDesignView.h"
#include "shell/Neighbours.h"
#endif
#ifdef BRELO_HAVE_ISSUING
#include "issuing/EncodingSetupDlg.h"
#include "issuing/FramePluginLinks.h"
#include "issuing/LaserConfDlg.h"
#include "issuing/PrintContDlg.h"
#endif

namespace {

#ifdef BRELO_HAVE_DESIGN_VIEW
CDesignView* ActiveDesignView() { return dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame()); }

// The drawing tools in the order of the frame's tool gallery.
constexpr int kDrawTools[] = {ID_TOOL_RECTANGLE, ID_TOOL_ROUND_RECT, ID_TOOL_ELLIPSE, ID_TOOL_LINE,
                              ID_TOOL_PICTURE,   ID_TOOL_TEXT,       ID_TOOL_BARCODE, ID_TOOL_2D_BARCODE};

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

// A field command without an open project offers the New Project dialog.
void InstallNewProjectLink() {
    GetViewFrameLinks().newProjectDialog = [] {
        if (CMainFrame* frame = CMainFrame::Instance()) frame->OnNewProject();
    };
}

// The magnetic set-up dialog of command 1318 over the design's printer.
void InstallMagneticSetupLinks() {
    MagDialogLinks& m = GetMagDialogLinks();
    m.printerModel = [] { return g_BreloDB.m_model_code; };
    m.printerName = [] { return g_BreloDB.m_printer.device.str(); };
    m.isBreloPName = [](const QString& name) { return IsBreloPPrinterName(name.toStdU16String()); };
    // "Encoding": the design view's magnetic-only print.
    m.encoding = [] {
        if (CDView* view = CDView::GetActiveViewOfFrame()) view->OnCommand(ID_MAGNETIC_ONLY_PRINT);
    };
    GetViewFrameLinks().magneticSetupDialog = [] {
        CDlgMagEdit dlg(CMainFrame::Instance());
        return dlg.exec() == QDialog::Accepted;
    };
}

// The record pane's picture editor: the ten settings go to their words of
// the settings block; the dialog shows only when the printer library has
// put the record's picture into the field's object.
void InstallPictureEditorLink() {
    DbViews().image_editor = [](const QString&, const QString& field, const QString& file,
                                const std::array<int, 10>& settings) {
        static constexpr int kWords[10] = {2, 3, 4, 5, 6, 7, 8, 9, 16, 17};
        ImageSettingsBlock block{};
        for (int i = 0; i < 10; ++i) block[size_t(kWords[i])] = settings[size_t(i)];
        CImageEditDlg dlg(CMainFrame::Instance());
        if (dlg.Init(g_BreloDB.m_cbd_path.str(), field, file, block) != 1) return 0;
        dlg.SetRecordIndex(static_cast<int>(g_BreloDB.RowKey(g_BreloDB.m_cur_row)));
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.Open(); });
        return dlg.exec();
    };
}
#endif

#ifdef BRELO_HAVE_ISSUING
// The print dialogs the views and the frame open: Print & Continue after
// the printer check of the record dialogs, and on the laser printer for
// the design view's print in laser mode (its run hosted in the dialog);
// the laser set-up; the chip and contactless encoding set-ups.
void InstallPrintDialogLinks() {
    DbViews().run_print_cont = [] {
        CPrintContDlg dlg;
        dlg.DoModal();
    };
#ifdef BRELO_HAVE_DESIGN_VIEW
    ViewFrameLinks& l = GetViewFrameLinks();
    l.printAndContinue = [] {
        CPrintContDlg dlg;
        dlg.SelectLaserPrinter();
        dlg.m_bHosted = 1;
        dlg.DoModal();
    };
    l.laserSetupDialog = [] {
        CLaserConfDlg dlg(CMainFrame::Instance());
        dlg.DoModal();
    };
#endif
    SetFrameDialogHook(QStringLiteral("CContactCardDlg"), [] {
        CContactCardDlg dlg(CMainFrame::Instance());
        return dlg.DoModal();
    });
    SetFrameDialogHook(QStringLiteral("CContactlessCardDlg"), [] {
        CContactlessCardDlg dlg(CMainFrame::Instance());
        return dlg.DoModal();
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
    InstallFrameParts();
#ifdef BRELO_HAVE_DESIGN_VIEW
    InstallDesignView();
    // The ribbon's "Set Password" command.
    SetFrameDialogHook(QStringLiteral("CSetPwdDlg"), [] {
        CSetPwdDlg dlg(CMainFrame::Instance());
        return dlg.DoModal();
    });
#endif
    InstallProgramDataDialogs();
    InstallRecordCaptureHooks();
    InstallProjectDialogs();
#ifdef BRELO_HAVE_ISSUING
    InstallFramePluginLinks();
#endif
#ifdef BRELO_HAVE_DESIGN_VIEW
    InstallToolGalleryLinks();
    InstallNewProjectLink();
    InstallMagneticSetupLinks();
    InstallPictureEditorLink();
#endif
    InstallDocumentLinks();
#ifdef BRELO_HAVE_ISSUING
    InstallPrintDialogLinks();
#endif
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
