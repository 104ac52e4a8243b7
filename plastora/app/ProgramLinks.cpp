// Makes the links between views, dialogs and frame with the frame they
// serve: the design view's place in the frame, the record dialogs, the
// picture editor of the record pane and the record views' print dialog.
#include "app/ProgramLinks.h"

#include <QTimer>

#include "app/FrameParts.h"
#include "app/ProgramDataDialogs.h"
#include "app/RecordCaptureHooks.h"
#include "app/ShellDesignView.h"
#include "database/CBreloDB.h"
#include "dataio/ImportDialogBase.h"
#include "dataviews/ViewHooks.h"
#include "framework/DialogServices.h"
#include "issuing/PrintContDlg.h"
#include "properties/ImageEditDlg.h"
#include "properties/links/PropertyDialogLinks.h"
#include "shell/MainFrame.h"

namespace {

// The record pane's picture editor: the ten settings go to their words of
// the settings block; the dialog shows only when the printer library has
// put the record's picture into the field's object.
void InstallPictureEditorLink(DbViewHooks& hooks, CMainFrame& frame) {
    hooks.image_editor = [&frame](const QString&, const QString& field, const QString& file,
                                  const std::array<int, 10>& settings) {
        static constexpr int kWords[10] = {2, 3, 4, 5, 6, 7, 8, 9, 16, 17};
        ImageSettingsBlock block{};
        for (int i = 0; i < 10; ++i) block[size_t(kWords[i])] = settings[size_t(i)];
        CImageEditDlg dlg(&frame);
        if (dlg.Init(g_BreloDB.m_cbd_path.str(), field, file, block) != 1) return 0;
        dlg.SetRecordIndex(static_cast<int>(g_BreloDB.RowKey(g_BreloDB.m_cur_row)));
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.Open(); });
        return dlg.exec();
    };
}

// The print dialog the record views open: Print & Continue after the
// printer check of the record dialogs.
void InstallPrintDialogLinks(DbViewHooks& hooks) {
    hooks.run_print_cont = [] {
        CPrintContDlg dlg;
        dlg.DoModal();
    };
}

}  // namespace

FrameNeighbours ProgramNeighbours(CMainFrame& frame, std::unique_ptr<ProgramFrameParts> parts) {
    // What the record views and dialogs of the parts ask of the program: the
    // subsystems' own requests first, then those no single owner serves.
    DbViewHooks& hooks = parts->ViewHooks();
    InstallPropertyDialogLinks(hooks);
    InstallRecordCaptureHooks(hooks);
    InstallPictureEditorLink(hooks, frame);
    InstallPrintDialogLinks(hooks);
    FrameNeighbours n = ProgramFrameNeighbours(frame, std::move(parts));
    n.designView = ProgramDesignViews(frame);
    n.dataDialogs = MakeProgramDataDialogs(frame, hooks);
    n.databaseUser = std::make_unique<ProgramDatabaseUser>(frame);
    return n;
}

void LinkImportDialog(CImportDlgBase& dlg, CMainFrame& frame) {
    dlg.m_checkCBDInfo = [&frame] { frame.CheckCBDInfo(); };
    dlg.m_browseImageFolder = [] {
        brelo::FileDialogRequest req;
        req.kind = brelo::FileDialogKind::Folder;
        req.initialPath = g_BreloDB.m_project_dir.str();
        const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
        return r.ok ? r.path() : QString();
    };
}
