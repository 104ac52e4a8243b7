// The main frame's side of a project's life: the new, open, save, add and
// edit commands, opening by path with the checks that the design, its data
// fields and the card table agree, saving with the backup copies, closing,
// and the new project folder.
#include "shell/MainFrame.h"

#include <QDir>
#include <QFileInfo>

#include "database/CBreloDB.h"
#include "platform/Paths.h"
#include "framework/DialogServices.h"
#include "shell/Application.h"
#include "shell/DataDialogs.h"
#include "shell/Neighbours.h"
#include "shell/RecentFiles.h"
#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"

namespace {

IDesignDocument* Doc(IDesignView* view) { return view ? view->Document() : nullptr; }

// Before an opened file replaces a modified free design: OK discards the
// design (a new one starts), Cancel keeps it and the opening goes no
// further. True when the opening may go on.
bool FreeDesignMayBeReplaced(CMainFrame& frame) {
    if (!frame.IsDesignModified()) return true;
    if (ShowInfoOkCancelBox(LookupMsgText("M0045")) != brelo::IDOK) return false;
    if (frame.DesignView()) frame.DesignView()->OnNewDesign();
    return true;
}

// Takes a project file back from its backup copy. A file without a copy (a
// project never saved since it was made) has nothing to take back: it
// stays as it was last written, and nothing failed.
bool TakeBackFromBackup(const QString& copy, const QString& file) {
    return !QFileInfo::exists(copy) || CopyFileOver(copy, file);
}

}  // namespace

void CMainFrame::OnNewProject() {
    EnterDesignWorkspace();
    RunNewProjectDialog();
}

int CMainFrame::RunNewProjectDialog() { return dialogs_->NewProject(); }

void CMainFrame::OnOpenProject() {
    EnterDesignWorkspace();
    if (!FreeDesignMayBeReplaced(*this)) return;
    brelo::FileDialogRequest req;
    req.title = GetCaptionPiece(ID_PROJECT_OPEN);
    req.initialPath = TheApp().m_last_project.isEmpty() ? QString::fromStdString(brelo::DocumentsFolder())
                                                        : TheApp().m_last_project;
    req.defaultExt = QStringLiteral("cbp");
    req.filter = QStringLiteral("cbp, cbd files (*.cbp,*.cbd)|*.cbp;*.cbd|");
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
    if (!r.ok || r.path().isEmpty()) return;
    const QString chosen = QFileInfo(r.path()).absoluteFilePath();
    if (g_BreloDB.m_open_state == 2) {
        const QString open = g_BreloDB.m_open_type == 1 ? g_BreloDB.m_cbd_path.str() : g_BreloDB.m_cbp_path.str();
        if (chosen == open) {
            ShowErrorMsgBox(LookupMsgText("M0070"));
            return;
        }
    }
    OpenProject(chosen);
}

void CMainFrame::OnSaveProject() {
    EnterDesignWorkspace();
    if (g_BreloDB.m_open_state == 2 && g_BreloDB.IsReadOnly()) {
        SaveReadOnlyProject(false);
    } else if (g_BreloDB.m_open_state == 1) {
        // A modified free design becomes a project.
        IDesignDocument* doc = Doc(design_view_.get());
        if (doc && doc->IsModified()) RunNewProjectDialog();
    } else if (g_BreloDB.m_open_state == 2) {
        SaveProject();
    }
}

bool CMainFrame::OpenProject(const QString& path) {
    WriteTraceLog(u"CMainFrame::OpenProject", u"OPEN PROJECT");
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        ShowErrorMsgBox(LookupMsgText("M0001").isEmpty() ? path : LookupMsgText("M0001"));
        return false;
    }
    // Recent files and dropped files come here directly: a modified free
    // design is not dropped without asking.
    if (!FreeDesignMayBeReplaced(*this)) return false;
    FrameWaitCursor wait;
    EnterDesignWorkspace();
    if (IDesignDocument* doc = Doc(design_view_.get())) doc->SetRealClose(true);
    // Cancel at the save question keeps the open file as it is.
    const int saved = SaveProjectIfOpen();
    if (saved < 0) return false;
    if (saved > 0) CloseProject();
    g_BreloDB.m_open_state = 2;
    g_BreloDB.ResetProject();
    QString file = fi.absoluteFilePath();
    bool design = IsDesignPath(file);
    TheApp().m_last_project = file;
    g_BreloDB.m_project_dir = fi.absolutePath() + QStringLiteral("/");
    g_BreloDB.m_project_name = fi.completeBaseName();
    g_BreloDB.MakeProjectPaths();
    // A design whose folder holds the project file and card database of its
    // name opens as that project.
    if (design && QFileInfo(g_BreloDB.m_cbp_path.str()).isFile() && QFileInfo(g_BreloDB.m_db_path.str()).isFile()) {
        file = g_BreloDB.m_cbp_path.str();
        design = false;
    }
    if (design) g_BreloDB.m_cbd_path = file;
    // Another Plastora with this project open would overwrite its saves
    // and backups with ours, and the other way round.
    if (QString refusal; !g_BreloDB.TakeProjectLock(refusal)) {
        ShowErrorMsgBox(refusal);
        CloseProject();
        return false;
    }
    // A folder that cannot be written opens read-only, told once here.
    if (g_BreloDB.ProbeReadOnly()) ShowInfoMsgBox(g_BreloDB.ReadOnlyText());
    g_BreloDB.LoadCBP(file, !design);
    int ok;
    if (design) {
        ShowInfoMsgBox(LookupMsgText("M0116"));
        ok = OpenCBD(file);
    } else {
        ok = OpenCBP(file);
    }
    if (!ok) {
        g_BreloDB.UndoOpenMark();
        CloseProject();
        return false;
    }
    // The open rewrote the project file after backing it up: its backup
    // copy takes what the open wrote, so a project only opened never
    // differs from its backup.
    if (!design && !g_BreloDB.BackupCBPAfterOpen()) ShowErrorMsgBox(LookupMsgText("M0115"));
    EnableRibbonTab(2356, !design);  // the database tab
    OnProjectOpened();
    return true;
}

int CMainFrame::OpenCBD(const QString&) {
    WriteTraceLog(u"CMainFrame::OpenCBD", u"OPEN CBD");
    g_BreloDB.m_open_type = 1;
    return CheckCBDFile() && CheckCBDInfo() ? 1 : 0;
}

int CMainFrame::OpenCBP(const QString& path) {
    WriteTraceLog(u"CMainFrame::OpenCBP", u"OPEN CBP");
    g_BreloDB.m_open_type = 2;
    if (!data_view_) SwitchView(2);
    RecentFiles().Add(path);
    RecentFiles().Save();
    if (!CheckCBDFile() || !CheckCBDInfo()) return 0;
    AskAboutUnconfirmedCards();
    g_BreloDB.m_recordset_loaded = 0;
    if (m_iWorkspace == kDataWorkspace) ArmRecordLoadTimer();
    return 1;
}

void CMainFrame::AskAboutUnconfirmedCards() {
    // A read-only project could not record the answers: the cards are
    // asked about when it opens where it can be written.
    if (g_BreloDB.IsReadOnly()) return;
    for (const CBreloDB::SentCard& card : g_BreloDB.UnconfirmedCards()) {
        const QString record =
            card.label.isEmpty() ? QString::number(card.key) : QStringLiteral("%1 (%2)").arg(card.key).arg(card.label);
        const int answer = ShowInfoYesNoCancelBox(LookupMsgTextF("M0214", record, card.printer, card.when));
        // The rest are asked again at the next open.
        if (answer != brelo::IDYES && answer != brelo::IDNO) break;
        if (!g_BreloDB.SettleSentCard(card.key, answer == brelo::IDYES)) {
            const QString cause = g_BreloDB.m_card_db->LastErrorText();
            ShowErrorMsgBox(LookupMsgTextF("M0175", cause.isEmpty() ? LookupMsgText("M0033") : cause));
            break;
        }
    }
}

int CMainFrame::CheckCBDFile() {
    WriteTraceLog(u"CMainFrame::CheckCBDFile", u"m_cbd_path = %s", g_BreloDB.m_cbd_path.str().toStdU16String());
    if (!QFileInfo(g_BreloDB.m_cbd_path.str()).isFile()) {
        ShowErrorMsgBox(LookupMsgText("M0055"));
        return 0;
    }
    IDesignDocument* doc = Doc(design_view_.get());
    if (doc && !doc->OnOpenDocument(g_BreloDB.m_cbd_path)) return 0;
    return 1;
}

int CMainFrame::CheckCBDInfo() {
    WriteTraceLog(u"CMainFrame::CheckCBDInfo", u"START");
    // The database shows M0034 itself when the fields disagree.
    if (!g_BreloDB.VerifyFieldInfo()) return 0;
    if (g_BreloDB.m_open_type != 2) return 1;
    // A card database that cannot be read is told with its cause and its
    // backup copy; the design stays open without the card records.
    if (!g_BreloDB.CardDatabaseUsableOrTold()) return 1;
    if (!QFileInfo(g_BreloDB.m_db_path.str()).isFile() && !CheckDBFile()) return 0;
    if (!g_BreloDB.OpenDB()) {
        ShowErrorMsgBox(LookupMsgText("M0033"));
        return 0;
    }
    QString first;
    if (g_BreloDB.m_card_db->GetFirstUserTable(first) && first != g_BreloDB.m_tbl_name.str() &&
        !g_BreloDB.RenameTable(first, g_BreloDB.m_tbl_name))
        ShowErrorMsgBox(LookupMsgText("M0127"));
    g_BreloDB.SQLite_ChangeFieldList();
    return 1;
}

int CMainFrame::CheckDBFile() {
    g_BreloDB.CloseDB();
    if (g_BreloDB.m_tbl_name.IsEmpty()) {
        WriteTraceLog(u"CMainFrame::CheckDBFile", u"NOT EXIST TABLE NAME");
        g_BreloDB.SetTableName();
    }
    // A project that still keeps its cards in an Access file is offered the
    // conversion; declined, the card database is not created.
    if (!QFileInfo(g_BreloDB.m_db_path.str()).isFile() &&
        QFileInfo(g_BreloDB.m_project_dir.str() + g_BreloDB.m_project_name.str() + QStringLiteral(".mdb")).isFile() &&
        !g_BreloDB.CreateDatabase(QString())) {
        ShowErrorMsgBox(LookupMsgText("M0033"));
        return 0;
    }
    const bool present = QFileInfo(g_BreloDB.m_db_path.str()).isFile() && g_BreloDB.OpenDB() &&
                         g_BreloDB.CheckTable(g_BreloDB.m_tbl_name);
    if (!present) {
        WriteTraceLog(u"CMainFrame::CheckDBFile", u"NOT EXIST TABLE");
        if (!g_BreloDB.CreateCardTable()) {
            ShowErrorMsgBox(LookupMsgText("M0026"));
            return 0;
        }
    }
    if (!g_BreloDB.OpenDB()) {
        ShowErrorMsgBox(LookupMsgText("M0033"));
        return 0;
    }
    return 1;
}

int CMainFrame::OnProjectOpened() {
    SetRibbonState(4);
    if (ribbon_ && plugin_group_) plugins_->FillRibbonMenus(*ribbon_, plugin_group_);
    if (design_view_) design_view_->ReloadSideMasks();
    IDesignDocument* doc = Doc(design_view_.get());
    const QString name = g_BreloDB.m_project_name;
    if (doc) doc->SetTitle(name + (g_BreloDB.m_open_type == 2 ? QStringLiteral(".cbp") : QStringLiteral(".cbd")));
    QString title = GetProductNameText();
    if (doc && !doc->GetTitle().isEmpty()) title = doc->GetTitle() + QStringLiteral(" - ") + title;
    setWindowTitle(title);
    return 1;
}

int CMainFrame::CheckModifiedDocument() {
    IDesignDocument* doc = Doc(design_view_.get());
    const int modified = doc && doc->IsModified() ? 1 : 0;
    WriteTraceLog(u"CMainFrame::CheckModifiedDocument", u"isModify = %d", modified);
    return modified;
}

bool CMainFrame::IsDesignModified() const {
    return g_BreloDB.m_open_state == 1 && g_BreloDB.m_cbp_name.IsEmpty() && design_view_ && design_view_->Document() &&
           design_view_->Document()->IsModified();
}

int CMainFrame::SaveProjectIfOpen() {
    if (g_BreloDB.m_open_state != 2) return 0;
    return SaveProject() ? 1 : -1;
}

int CMainFrame::SaveReadOnlyProject(bool closing) {
    IDesignDocument* doc = Doc(design_view_.get());
    if (!doc || !doc->IsModified()) return 1;
    const QString where = QDir::toNativeSeparators(g_BreloDB.m_project_dir.str());
    const QString cause = g_BreloDB.ReadOnlyCause();
    if (!closing) {
        if (ShowInfoOkCancelBox(LookupMsgTextF("M0217", where, cause)) == brelo::IDOK)
            SendCommandToActiveView(ID_FILE_SAVE_AS);
        return 1;
    }
    const int answer = ShowInfoYesNoCancelBox(LookupMsgTextF("M0219", where, cause));
    if (answer == brelo::IDCANCEL) return 0;
    if (answer == brelo::IDYES) {
        SendCommandToActiveView(ID_FILE_SAVE_AS);
        // A copy not made (the dialog cancelled, the write failed) keeps the work open.
        return doc->IsModified() ? 0 : 1;
    }
    doc->SetModifiedFlag(false);
    return 1;
}

int CMainFrame::SaveProject() {
    WriteTraceLog(u"CMainFrame::SaveProject", u"SAVE PROJECT");
    if (g_BreloDB.IsReadOnly()) return SaveReadOnlyProject(true);
    FrameWaitCursor wait;
    IDesignDocument* doc = Doc(design_view_.get());
    const bool modified = CheckModifiedDocument() != 0;
    if (g_BreloDB.m_open_type == 1) {
        WriteTraceLog(u"CMainFrame::SaveProject", u"IT'S CBD");
        if (!g_BreloDB.IsCBDChanged() && !modified) return 1;
        const int answer = ShowInfoYesNoCancelBox(LookupMsgText("M0161"));
        if (answer == brelo::IDCANCEL) return 0;
        if (answer == brelo::IDYES) {
            if (doc && !doc->OnSaveDocument(g_BreloDB.m_cbd_path)) return 0;
            if (!g_BreloDB.BackupCBD()) ShowErrorMsgBox(LookupMsgText("M0115"));
            return 1;
        }
        if (doc) doc->SetModifiedFlag(false);
        if (g_BreloDB.RestoreCBD()) {
            const int side = design_view_ ? design_view_->CurrentSide() : 0;
            if (doc) doc->OnOpenDocument(g_BreloDB.m_cbd_path);
            if (design_view_) design_view_->ShowSide(side);
        } else {
            ShowErrorMsgBox(LookupMsgText("M0124"));
        }
        return 1;
    }
    WriteTraceLog(u"CMainFrame::SaveProject", u"IT'S CBP");
    g_BreloDB.RefreshRecordPage();
    const bool changed = g_BreloDB.IsCBDChanged() || g_BreloDB.IsCBPChanged() || g_BreloDB.IsDBChanged();
    if (!changed && !modified) return 1;
    const int answer = ShowInfoYesNoCancelBox(LookupMsgText("M0160"));
    if (answer == brelo::IDCANCEL) return 0;
    if (answer == brelo::IDYES) return SaveCBP();
    // No takes back the design and the project file. The card database
    // keeps its records and print marks: taking back its copy would forget
    // the cards printed since the last save.
    if (doc) doc->SetModifiedFlag(false);
    g_BreloDB.CloseDB();
    const bool designBack = TakeBackFromBackup(g_BreloDB.m_backup_cbd, g_BreloDB.m_cbd_path);
    const bool projectBack = TakeBackFromBackup(g_BreloDB.m_backup_cbp, g_BreloDB.m_cbp_path);
    if (!designBack || !projectBack) ShowErrorMsgBox(LookupMsgText("M0124"));
    // The view shows what the design file now holds, on the same side.
    if (designBack && doc) {
        const int side = design_view_ ? design_view_->CurrentSide() : 0;
        doc->OnOpenDocument(g_BreloDB.m_cbd_path);
        if (design_view_) design_view_->ShowSide(side);
    }
    g_BreloDB.m_backup_flag = 1;
    if (!g_BreloDB.SaveCBP()) {
        g_BreloDB.m_backup_flag = 0;
        ShowErrorMsgBox(g_BreloDB.CBPWriteErrorText());
        return 0;
    }
    // What is kept is the new last save: the project counts as unchanged
    // until the next change.
    if (!g_BreloDB.BackupProject()) ShowErrorMsgBox(LookupMsgText("M0115"));
    return 1;
}

int CMainFrame::SaveCBP() {
    WriteTraceLog(u"CMainFrame::SaveCBP", u"SAVE CBP");
    g_BreloDB.VerifyFieldInfo();
    // A design that could not be written stays modified and open; its
    // backup copy keeps the last design that was saved.
    if (IDesignDocument* doc = Doc(design_view_.get()); doc && !doc->OnSaveDocument(g_BreloDB.m_cbd_path)) return 0;
    g_BreloDB.m_backup_flag = 1;
    // A project file that could not be written is a save that did not
    // happen: the file keeps the settings of the last save and says the
    // project was not closed properly, and the backups stay as they were.
    if (!g_BreloDB.SaveCBP()) {
        g_BreloDB.m_backup_flag = 0;
        ShowErrorMsgBox(g_BreloDB.CBPWriteErrorText());
        return 0;
    }
    if (!g_BreloDB.BackupProject()) ShowErrorMsgBox(LookupMsgText("M0115"));
    return 1;
}

int CMainFrame::SetProjectModeDesignOnly() {
    g_BreloDB.m_open_state = 1;
    g_BreloDB.ResetProject();
    return 1;
}

int CMainFrame::CloseProject() {
    SetProjectModeDesignOnly();
    g_BreloDB.CloseDB();
    if (IDesignDocument* doc = Doc(design_view_.get())) {
        // The frame stays: the closed project leaves a fresh design behind.
        doc->SetRealClose(false);
        doc->OnCloseDocument();
        doc->SetTitle(QString());
    }
    UpdateTitle();
    return 1;
}

void CMainFrame::EnableRibbonTab(int tabId, bool enable) {
    if (ribbon_) ribbon_->SetTabEnabled(tabId, enable);
}

QString CMainFrame::CheckNewProjectFolder(const QString& name, const QString& location) {
    if (name.isEmpty()) {
        ShowErrorMsgBox(LookupMsgText("M0031"));
        return {};
    }
    // The name check refuses separators, dots and the other marks, so a name
    // never leaves the location.
    if (name.contains(QLatin1Char(' ')) || !CBreloDB::IsReservedFieldName(name)) {
        ShowInfoMsgBox(LookupMsgText("M0030"));
        return {};
    }
    if (location.isEmpty()) {
        ShowErrorMsgBox(LookupMsgText("M0029"));
        return {};
    }
    QString folder = location;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    folder += name + QLatin1Char('/');
    if (QFileInfo::exists(folder)) {
        ShowInfoMsgBox(LookupMsgText("M0028"));
        return {};
    }
    return folder;
}

int CMainFrame::CreateProjectFolder(const QString& name, const QString& location) {
    g_BreloDB.ResetProject();
    const QString folder = CheckNewProjectFolder(name, location);
    if (folder.isEmpty()) return 0;
    g_BreloDB.m_project_name = name;
    g_BreloDB.m_project_dir = folder;
    g_BreloDB.MakeProjectPaths();
    return QDir().mkpath(folder + QStringLiteral("Backup")) && QDir().mkpath(folder + QStringLiteral("ImageTmp")) ? 1
                                                                                                              : 0;
}

void CMainFrame::OnAddCard() {
    if (!DataDialogs()) {
        WriteTraceLog(u"CMainFrame::OnAddCard", u"no add-record dialog");
        return;
    }
    // Whatever the dialog returns (records may have been added before it
    // was closed), the grid shows the last record it wrote and the card
    // database is closed. The dialog itself selects that row alone.
    DataDialogs()->RunAddCard();
    g_BreloDB.VerifyFieldInfo();
    if (SpreadList* grid = DataGrid()) {
        grid->viewport()->repaint();
        if (const int row = grid->GetNextSelRow(0); row > 0) g_BreloDB.LoadRecordPage(row);
    }
    g_BreloDB.CloseDB();
}

void CMainFrame::OnEditCard() {
    SpreadList* grid = DataGrid();
    if (!grid) return;
    std::vector<int> rows;
    for (int row = grid->GetNextSelRow(0); row > 0 && rows.size() < 2; row = grid->GetNextSelRow(row))
        rows.push_back(row);
    // Nothing selected: the record of the grid's active cell, the one the
    // record view shows (GetActiveRow gives one less).
    if (rows.empty() && grid->GetActiveRow() + 1 > 0) rows.push_back(grid->GetActiveRow() + 1);
    if (rows.size() > 1) {
        ShowErrorMsgBox(LookupMsgText("M0047"));
        return;
    }
    if (rows.empty()) return;
    g_BreloDB.m_cur_row = rows.front();
    parts_->EditRecordDialog();
}
