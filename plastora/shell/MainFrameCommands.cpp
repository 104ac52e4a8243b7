// The main frame's card-database, record, printing and view commands.
#include "shell/MainFrame.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <cstring>

#include "database/CBreloDB.h"
#include "framework/DialogServices.h"
#include "shell/DataDialogs.h"
#include "core/Globals.h"
#include "shell/Neighbours.h"
#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

// Only the OK button counts as consent. Cancel, or closing the box, makes the calling command
// stop.
bool Asked(const char* key) { return ShowInfoOkCancelBox(LookupMsgText(key)) == brelo::IDOK; }

}  // namespace

// Returns whether the id belongs to this frame, not whether the command succeeded: a close that
// the user refuses at the question still gives true. False is left for ids that no case and no
// plug-in range covers.
bool CMainFrame::OnFrameCommand(int id) {
    switch (id) {
    case ID_SHOW_STATUS_BAR_AND_RULERS:
        if (status_bar_) status_bar_->show();
        ShowRulers(true);
        return true;
    case ID_CLOSE_DATABASE: OnCloseDatabase(); return true;
    case ID_CONNECT_FIELDS:
        if (DataDialogs()) DataDialogs()->RunConnectField();
        FillFilterCombos();
        return true;
    case ID_RELOAD_DATABASE: OnReloadDatabase(); return true;
    case ID_PROJECT_PASSWORD: dialogs_->SetPassword(); return true;
    case ID_PRINT_RECORDS: OnPrintRecords(); return true;
    case ID_PRINT_QUEUE: parts_->ShowPrintQueue(); return true;
    case ID_MARK_PRINTED: OnMarkRecords(1); return true;
    case ID_MARK_NOT_PRINTED: OnMarkRecords(0); return true;
    case ID_FILTER_ALL_RECORDS:
    case ID_FILTER_PRINTED:
    case ID_FILTER_NOT_PRINTED: OnRecordFilter(id); return true;
    case ID_NEXT_PRINTED: g_BreloDB.FindNextByPrintMark(1); return true;
    case ID_NEXT_NOT_PRINTED: g_BreloDB.FindNextByPrintMark(0); return true;
    case ID_DELETE_RECORDS: OnDeleteRecords(); return true;
    case ID_PRINT_HISTORY: OnPrintHistory(); return true;
    case ID_REPLACE_DESIGN: OnReplaceDesign(); return true;
    case ID_DESIGN_PRINT_SETUP:
        EnterDesignWorkspace();
        SendCommandToActiveView(ID_FILE_PRINT_SETUP);
        return true;
    case ID_DESIGN_SAVE_AS: SendCommandToActiveView(ID_FILE_SAVE_AS); return true;
    case ID_TEMPLATE_WIZARD: RunTemplateWizard(); return true;
    default:
        // The three ranges are tested one by one, so an id in a gap between them stays unhandled
        // instead of reaching OnPluginCommand, which relies on this check.
        if ((id >= ID_PLUGIN_CAPTURE_FIRST && id <= ID_PLUGIN_CAPTURE_LAST) ||
            (id >= ID_PLUGIN_CHIP_FIRST && id <= ID_PLUGIN_CHIP_LAST) ||
            (id >= ID_PLUGIN_CONTACTLESS_FIRST && id <= ID_PLUGIN_CONTACTLESS_LAST)) {
            OnPluginCommand(id);
            return true;
        }
        return false;
    }
}

void CMainFrame::OnCloseDatabase() {
    if (!Asked("M0054")) return;
    g_BreloDB.CloseDB();
    g_BreloDB.m_recordset_loaded = 0;
    // The column entries themselves stay in the list; only their value and type are emptied.
    for (TableColumnEntry& c : g_BreloDB.m_columns) {
        c.value.Clear();
        c.type = 0;
    }
    // The design may report more fields than kMaxDesignFields, so the smaller number bounds the
    // index into m_field_info. A count of zero skips the loop.
    const int fields = std::min(g_BreloDB.m_cbd_imagecnt, kMaxDesignFields);
    for (int i = 0; i < fields; ++i) {
        const std::u16string name = g_BreloDB.m_field_info[static_cast<size_t>(i)].name.str().toStdU16String();
        if (g_BreloCommander.IsLoaded()) g_BreloCommander.SetFieldValue(name.c_str(), u"");
    }
    g_BreloDB.ResetRecordView();
    SetRibbonState(2);
    for (int page : {-1, -2, -3, -4}) LoadPreviewImage(page);
}

void CMainFrame::OnReloadDatabase() {
    if (g_BreloDB.m_db_type != 1) {
        ShowErrorMsgBox(LookupMsgText("M0053"));
        return;
    }
    // The questions come one after another and the first refusal ends the command. They stand
    // before InitDataGrid, so at that point nothing has been changed.
    if (!Asked("M0052") || !Asked("M0051") || !Asked("M0045")) return;
    InitDataGrid();
    FrameWaitCursor wait;
    g_BreloDB.VerifyFieldInfo();
    g_BreloDB.ResetRecordView();
    if (!g_BreloDB.OpenDB()) return;
    // Records are read only when the table reports at least one field. The default SqlQuery
    // carries no print filter of its own.
    if (g_BreloDB.SQLite_GetFieldListInTable() > 0) g_BreloDB.SQLite_GetRecordSet(SqlQuery());
}

void CMainFrame::OnPrintRecords() {
    if (SelectPrinterForPrint() != 1) return;
    parts_->PrintRecords();
}

int CMainFrame::SelectPrinterForPrint() {
    return parts_->SelectPrinterForPrint(DataGrid());
}

void CMainFrame::OnMarkRecords(int mark) {
    // The question depends on the direction: mark 1 asks M0049, mark 0 asks M0048.
    if (!Asked(mark ? "M0049" : "M0048")) return;
    g_BreloDB.MarkSelectedRecords(mark);
}

void CMainFrame::OnRecordFilter(int id) {
    // The kind is the distance from ID_FILTER_ALL_RECORDS, so that id gives 0, which the page test
    // below treats as unfiltered. Renumbering the filter ids changes the kind passed to
    // PrintFilterQuery.
    const int kind = id - ID_FILTER_ALL_RECORDS;
    for (int other : {ID_FILTER_ALL_RECORDS, ID_FILTER_PRINTED, ID_FILTER_NOT_PRINTED}) {
        if (other == id) continue;
        ribbon_->SetChecked(other, false);
    }
    ribbon_->SetEnabled(id, true);
    ribbon_->SetChecked(id, true);
    g_BreloDB.VerifyFieldInfo();
    // The old rows go before the query runs, so the row count tested at the end cannot include
    // rows of the previous filter.
    if (SpreadList* grid = DataGrid()) grid->SetMaxRows(0);
    g_BreloDB.m_print_filter = kind;
    const SqlQuery query = g_BreloDB.PrintFilterQuery(kind);
    // A filter whose SQL text differs from the earlier query starts again at records 1 to 50.
    // Choosing the same filter twice keeps the current page range, as does going back to all
    // records.
    if (kind != 0 && query.sql != g_BreloDB.m_card_db->GetBeforeQuery().sql) {
        g_BreloDB.m_page_first = 1;
        g_BreloDB.m_page_last = 50;
    }
    g_BreloDB.SQLite_GetRecordSet(query);
    // No record passes the filter: the pane no longer shows the one before,
    // neither its values nor its card pictures.
    if (SpreadList* grid = DataGrid(); grid && grid->GetMaxRows() < 1) {
        g_BreloDB.ResetFieldGrid();
        for (int page = 4; page >= 1; --page) LoadPreviewImage(-page);
    }
}

void CMainFrame::OnDeleteRecords() {
    FrameWaitCursor wait;
    SpreadList* grid = DataGrid();
    // The rows the delete would take, not the cell last touched: a record
    // being printed (green) is never deleted.
    if (grid && grid->AnyRowHasBackColor(g_BreloDB.SelectedRecordRows(), 2, 0x0000FF00)) {
        ShowErrorMsgBox(LookupMsgText("M0046"));
        return;
    }
    g_BreloDB.VerifyFieldInfo();
    g_BreloDB.DeleteRecords();
    g_BreloDB.SQLite_ViewRecordSet(1);
    if (grid && grid->GetMaxRows() < 1) UpdatePreviewPage();
    g_BreloDB.ResetFieldGrid();
    // The card database is not left open after the command, just as OnAddCard closes it when it
    // ends.
    g_BreloDB.CloseDB();
}

void CMainFrame::OnPrintHistory() {
    const QString folder = g_BreloDB.m_project_dir;
    if (folder.isEmpty()) return;
    const QDate today = QDate::currentDate();
    // The month is padded to two digits: March 2025 gives Print-202503.log. This is only the
    // suggested file, and another month's log can be chosen in the dialog.
    const QString name = QString::asprintf("Print-%04d%02d.log", today.year(), today.month());
    brelo::FileDialogRequest req;
    req.initialPath = folder + QStringLiteral("PrintLog/") + name;
    req.defaultExt = QStringLiteral("*.log");
    req.filter = QStringLiteral("Log Files(*.log)|*.log|");
    req.flags = brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
    QDir::setCurrent(folder);
    if (!r.ok) return;
    // Only a print log is handed to the desktop: another chosen file could
    // be a program, which the desktop would run.
    const QFileInfo chosen(r.path());
    // The suffix is what follows the last dot, so Print.LOG passes while Print.log.exe is refused.
    // The isFile test also refuses folders and typed names that do not exist.
    if (!chosen.isFile() || chosen.suffix().compare(QLatin1String("log"), Qt::CaseInsensitive) != 0) {
        WriteTraceLog(u"CMainFrame::OnPrintHistory", u"not a print log: %s", r.path().toStdU16String());
        return;
    }
    open_with_desktop_(QUrl::fromLocalFile(chosen.absoluteFilePath()));
}

void CMainFrame::OnReplaceDesign() {
    if (g_BreloDB.m_cbp_path.IsEmpty()) return;
    // Only a design without data fields can be exchanged; with one field or more the command ends
    // at M0044.
    if (g_BreloDB.m_cbd_imagecnt > 0) {
        ShowErrorMsgBox(LookupMsgText("M0044"));
        return;
    }
    if (ribbon_ && ribbon_->SelectedTab() == 5) SelectRibbonTab(0);
    brelo::FileDialogRequest req;
    req.defaultExt = QStringLiteral("cbd");
    req.initialPath = QStringLiteral("*.cbd");
    req.filter = QStringLiteral("Brelo Design Files (*.cbd)|*.cbd|");
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
    if (!r.ok || r.path().isEmpty()) return;
    if (design_view_) design_view_->OnNewDesign();
    IDesignDocument* doc = design_view_ ? design_view_->Document() : nullptr;
    const QString target = g_BreloDB.m_cbd_path;
    // The chosen design must open before it takes the project design's
    // place; a design that cannot be read leaves the project's own file.
    const bool readable = !doc || doc->OnOpenDocument(r.path());
    // If the project's own design was chosen there is nothing to copy, and being readable is
    // enough. With no document open, only the copy decides.
    const bool replaced = readable && QFileInfo(r.path()).absoluteFilePath() != QFileInfo(target).absoluteFilePath()
                              ? CopyFileOver(r.path(), target)
                              : readable;
    // The document was last opened from the chosen path, so it is opened again from the project's
    // own. The reload flag is set when the chosen design could not be read, the copy failed or
    // this second opening failed.
    if (!replaced || (doc && !doc->OnOpenDocument(target))) g_BreloDB.m_reload_flag = 1;
}

void CMainFrame::OnPluginCommand(int id) {
    // Comparing with the upper ends is enough because OnFrameCommand has already checked the
    // ranges. It needs the capture ids to lie below the chip ids, and those below the contactless
    // ids.
    const int popupId = id <= ID_PLUGIN_CAPTURE_LAST ? ID_PLUGIN_CAPTURE_POPUP
                        : id <= ID_PLUGIN_CHIP_LAST  ? ID_PLUGIN_CHIP_POPUP
                                                     : ID_PLUGIN_CONTACTLESS_POPUP;
    brelo::ribbon::Control* popup = ribbon_ ? ribbon_->FindControl(popupId, brelo::ribbon::ControlType::Popup) : nullptr;
    QString name;
    // The name stays empty when there is no ribbon, no popup or no action carrying this id.
    // Capture plug-ins are selected by id alone and do not need it.
    if (popup && popup->popup)
        for (QAction* a : popup->popup->actions())
            if (a->data().toInt() == id) name = a->text().left(512);
    if (popupId == ID_PLUGIN_CAPTURE_POPUP) {
        plugins_->SelectPlugin(popup, id, 1);
    } else {
        // The name becomes a settings file name in the plug-in folder: a
        // name that could leave the folder is not taken.
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String(".."))) return;
        const bool contact = popupId == ID_PLUGIN_CHIP_POPUP;
        // These are references into g_BreloDB, so the assignments below change the project's
        // settings at once, before the set-up dialog runs.
        FixedText<1024>& plugin = contact ? g_BreloDB.m_ic_type : g_BreloDB.m_rf_type;
        FixedText<1024>& settings = contact ? g_BreloDB.m_ic_ini_path : g_BreloDB.m_rf_ini_path;
        plugin = name;
        settings = g_ProgramFolder + QStringLiteral("plugin/") + name + QStringLiteral(".ini");
        const int r = contact ? dialogs_->ContactCardSetup() : dialogs_->ContactlessCardSetup();
        if (r == brelo::IDOK) {
            // OK alone does not select the plug-in: the set-up flag, read after the dialog,
            // decides. When it is off, the plug-in is deselected and its name cleared, while the
            // settings path remains.
            const bool on = (contact ? g_BreloDB.m_ic_setup : g_BreloDB.m_rf_setup) != 0;
            plugins_->SelectPlugin(popup, id, on ? 1 : 0);
            if (!on) plugin.Clear();
        }
    }
    // A BRELO-P design carries whether the chips are encoded in its set-up.
    IDesignDocument* doc = design_view_ ? design_view_->Document() : nullptr;
    // One chip type switched on is enough to mark the design.
    if (doc) parts_->MarkChipEncoding(*doc, g_BreloDB.m_ic_setup || g_BreloDB.m_rf_setup);
}
