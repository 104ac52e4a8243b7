// Fills the frame's links with the parts the rooms above it make: the
// card-data view, the preview pane, the property pane, the print manager
// and the printer choice, and finds them again from the frame.
#include "app/FrameParts.h"

#include <QLabel>
#include <QTabBar>
#include <cstring>

#include "core/TraceLog.h"
#include "database/CBreloDB.h"
#include "dataviews/DataView.h"
#include "dataviews/ModifyCardDlg.h"
#include "dataviews/PaneDlg.h"
#include "dataviews/ViewHooks.h"
#include "document/CDDoc.h"
#include "document/CDView.h"
#include "document/DocDevBlock.h"
#include "document/DocDevManager.h"
#include "document/DriverIdent.h"
#include "document/PrinterLookup.h"
#include "document/view/DesignView.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/EncodingSetupDlg.h"
#include "issuing/FramePlugins.h"
#include "issuing/PrintManager.h"
#include "issuing/PrintQueueDlg.h"
#include "issuing/SelPrinterDlg.h"
#include "properties/ObjPropertiesPane.h"
#include "properties/SetPwdDlg.h"
#include "shell/DesignSide.h"
#include "shell/MainFrame.h"
#include "shell/Menus.h"
#include "shell/NewProjectDlg.h"
#include "shell/SelPrinterDlg.h"
#include "shell/TemplateWizard.h"

namespace {

// Turns the frame's requests, which carry plain QWidget pointers, into calls on the concrete view
// and pane classes; the casts are checked, so a null or foreign widget gives null or no action.
// The data view, the preview pane and the record dialogs are built with hooks_, whose frame
// callbacks JoinDataViews sets and clears. Printing requests go through g_pPrintManager, which is
// set while the object from MakePrintManager lives. Changes to the printer set-up work on a copy
// of the design's block that is then written back whole.
CBreloDBView* AsDataView(QWidget* w) { return dynamic_cast<CBreloDBView*>(w); }
CBreloDBPaneDlg* AsPreviewPane(QWidget* w) { return dynamic_cast<CBreloDBPaneDlg*>(w); }

// The design's printer set-up block, changed by `change` and written back
// when it returns true; nothing when the design holds no whole block.
template <typename Change>
void ChangeDocDev(IDesignDocument& doc, Change change) {
    const QByteArray bytes = doc.GetDocDev();
    // Only an exact size match passes, because the copy below reads sizeof(DocDevBlock) bytes
    // whatever the array holds.
    if (bytes.size() != static_cast<int>(sizeof(DocDevBlock))) return;
    DocDevBlock block;
    std::memcpy(&block, bytes.constData(), sizeof block);
    // A false result drops the changed copy, so the document's block is not written at all.
    if (!change(block)) return;
    doc.SetDocDev(QByteArray(reinterpret_cast<const char*>(&block), sizeof block));
}

// What the property pane reads of the design document and the active
// design view; its edits go to the main window.
class DesignPaneSource : public IObjPaneDesign {
public:
    bool DocUsesSide(int side) const override {
        const CDDoc* doc = Document();
        // Side 0 counts as used even without a document; another side needs a document and a
        // nonzero GetDocInt.
        return side == 0 || (doc && doc->GetDocInt(side));
    }
    bool LayerEnabled(int side, int code) const override {
        const CDDoc* doc = Document();
        // With no design view active, layers read as enabled.
        return !doc || doc->GetLayerEnabled(side, code);
    }
    int CurrentSide() const override {
        const CDView* v = CDView::GetActiveViewOfFrame();
        return v ? v->GetCurrentSide() : 0;
    }
    bool FrameMode() const override {
        const CDView* v = CDView::GetActiveViewOfFrame();
        return v && v->GetFrameValue(v->GetCurrentSide()) != 0;
    }
    brelo::HWND Owner() const override { return brelo::GetMainWindow(); }
    const ::Selection* Selection() const override {
        const CDDoc* doc = Document();
        return doc ? &doc->Selection() : nullptr;
    }

private:
    // The document of the frame's active design view, or null.
    static const CDDoc* Document() {
        // An active view of another class gives null here, so the document queries fall back to
        // their defaults, while CurrentSide and FrameMode still answer from any CDView.
        const auto* v = dynamic_cast<const CDesignView*>(CDView::GetActiveViewOfFrame());
        return v ? &v->Doc() : nullptr;
    }
};

}  // namespace

QWidget* ProgramFrameParts::MakeDataView(QWidget* parent) { return new CBreloDBView(hooks_, parent); }

SpreadList* ProgramFrameParts::DataGrid(QWidget* view) {
    CBreloDBView* v = AsDataView(view);
    return v ? v->MainView()->Grid() : nullptr;
}

void ProgramFrameParts::InitDataGrid(QWidget* view) {
    if (CBreloDBView* v = AsDataView(view)) v->MainView()->InitGrid();
}

void ProgramFrameParts::FillFilterCombos(QWidget* view) {
    if (CBreloDBView* v = AsDataView(view)) v->MainView()->FillFilterCombos();
}

void ProgramFrameParts::SetDataCaptions(QWidget* view) {
    if (CBreloDBView* v = AsDataView(view)) v->MainView()->SetCaptions();
}

QWidget* ProgramFrameParts::MakePreviewPane(QWidget* parent) { return new CBreloDBPaneDlg(hooks_, parent); }

QLabel* ProgramFrameParts::PreviewArea(QWidget* pane) {
    CBreloDBPaneDlg* p = AsPreviewPane(pane);
    return p ? p->PreviewArea() : nullptr;
}

QTabBar* ProgramFrameParts::PreviewTabs(QWidget* pane) {
    CBreloDBPaneDlg* p = AsPreviewPane(pane);
    return p ? p->PageTabs() : nullptr;
}

void ProgramFrameParts::InitFieldGrid(QWidget* pane) {
    if (CBreloDBPaneDlg* p = AsPreviewPane(pane)) p->InitFieldGrid();
}

QWidget* ProgramFrameParts::MakePropertiesPane(QWidget* parent) {
    return new CObjPropertiesPane(std::make_unique<DesignPaneSource>(), parent);
}

void ProgramFrameParts::RefreshPropertiesPane(QWidget* pane, int mode) {
    if (auto* p = dynamic_cast<CObjPropertiesPane*>(pane)) p->Refresh(mode);
}

// What the data view and the record dialogs ask of the frame.
void ProgramFrameParts::JoinDataViews(CMainFrame* frame) {
    if (!frame) {
        // Resets the whole hook set, not just the four members assigned below, so no callback left
        // in hooks_ holds the old frame pointer.
        hooks_ = DbViewHooks{};
        return;
    }
    // The callbacks keep the bare frame pointer, so JoinDataViews(nullptr) has to run before the
    // frame is destroyed.
    hooks_.frame_command = [frame](int id) { frame->OnCommand(id); };
    hooks_.context_menu = [] { return BuildRecordContextMenu(); };
    hooks_.update_preview_page = [frame] { frame->UpdatePreviewPage(); };
    // Only a result of 1 becomes true; 2, for example, reads as false.
    hooks_.select_printer_for_print = [frame] { return frame->SelectPrinterForPrint() == 1; };
}

bool ProgramFrameParts::DatabaseCommand(int id) { return RunDatabaseCommand(hooks_, id); }

void ProgramFrameParts::EditRecordDialog() {
    CModifyCardDlg dlg(hooks_);
    dlg.DoModal();
}

// The hidden print manager window; the program's print manager is gone
// before the manager itself.
std::shared_ptr<void> ProgramFrameParts::MakePrintManager(QWidget* frame) {
    // The global stays null while the manager is built and its window created, so the printing
    // methods here do nothing until Create has returned.
    g_pPrintManager = nullptr;
    auto manager = std::make_unique<CPrintManager>();
    manager->Create(frame, 100);
    g_pPrintManager = manager.get();
    // The void pointer hides the class from the frame, so the deleter must cast back before
    // deleting. It clears the global first, so code reached from the destructor finds null instead
    // of a half-destroyed manager.
    return std::shared_ptr<void>(manager.release(), [](void* p) {
        g_pPrintManager = nullptr;
        delete static_cast<CPrintManager*>(p);
    });
}

void ProgramFrameParts::ShowPrintQueue() { ShowPrintQueueDialog(); }

bool ProgramFrameParts::PrintJobsPending() {
    if (!g_pPrintManager) return false;
    const auto dialogs = g_pPrintManager->PrintDialogs();
    if (dialogs.empty()) return false;
    // Written as soon as the dialog list is not empty, before any jobs are looked for, so the
    // trace line can appear although the answer is false.
    WriteTraceLog(u"CMainFrame::OnClose", u"HAS PRINTING DATA :(");
    // Null entries are skipped, and the first dialog with jobs settles the answer.
    for (CBreloPrintDlg* d : dialogs)
        if (d && d->HasJobs()) return true;
    return false;
}

void ProgramFrameParts::PrintRecords() {
    if (g_pPrintManager) g_pPrintManager->PrintProcess();
}

void ProgramFrameParts::UpdatePrintDialogs() {
    if (g_pPrintManager) g_pPrintManager->UpdatePrintDlgSetting();
}

// One dialog object: its check reads both device lists once and keeps the
// rows and printers the dialog then offers.
int ProgramFrameParts::SelectPrinterForPrint(RecordGrid* grid) {
    issuing::CSelPrinterDlg dlg;
    const int r = dlg.InitCheck(grid);
    // A refused check and a cancelled dialog both give 2; callers see 1 only after OK.
    if (!PrinterCheckAllowsDialog(r, issuing::CSelPrinterDlg::SettingsPath().toStdString())) return 2;
    return dlg.DoModal() == brelo::IDOK ? 1 : 2;
}

// Which library serves the design follows the driver of its printer set-up.
int ProgramFrameParts::DriverModelType() { return GetDriverModelType(g_DeviceName); }

QStringList ProgramFrameParts::CardPrinters() {
    std::vector<brelo::printsys::PrinterInfo> printers = PrtUtils::EnumLocalPrinters();
    for (auto& p : PrtUtils::EnumConnectedPrinters()) printers.push_back(std::move(p));
    QStringList names;
    // Local printers come before connected ones, and a name whose driver model type is 0 is left
    // out.
    for (const auto& p : printers)
        if (GetDriverModelType(p.printerName) != 0) names.push_back(QString::fromStdU16String(p.printerName));
    return names;
}

bool ProgramFrameParts::PrinterAvailable(const QString& name) {
    return PrtUtils::TestPrinterAttributes(name.toStdU16String());
}

void ProgramFrameParts::BindDesignPrinter(IDesignDocument& doc, const QString& printer) {
    // Set before the block is touched, since the change below reads it, and set even when the
    // design has no whole block. The global keeps the full name: with 40 characters, it holds 40
    // and the block at most 32.
    g_DeviceName = printer.toStdU16String();
    ChangeDocDev(doc, [](DocDevBlock& block) {
        block.SetDeviceName(g_DeviceName);  // cut to the block's 32 characters
        return true;
    });
}

void ProgramFrameParts::MarkChipEncoding(IDesignDocument& doc, bool chips) {
    ChangeDocDev(doc, [chips](DocDevBlock& block) {
        // The name comes from the block, not from g_DeviceName, so a new printer must be bound
        // before its chip encoding is marked.
        if (!IsBreloPPrinterName(block.DeviceName())) return false;
        // Writing 0 when chips is false undoes an earlier mark of 15.
        block.SetDword(300, chips ? 15u : 0u);
        return true;
    });
}

int ProgramFrameDialogs::TemplateWizard() {
    CTemplateDlg dlg(&frame_, &frame_);
    return dlg.DoModal();
}

int ProgramFrameDialogs::NewProject() {
    CNewProjectDlg dlg(&frame_, &frame_);
    return dlg.DoModal();
}

// The ribbon's "Set Password" command.
int ProgramFrameDialogs::SetPassword() {
    CSetPwdDlg dlg(&frame_);
    return dlg.DoModal();
}

int ProgramFrameDialogs::ContactCardSetup() {
    CContactCardDlg dlg(&frame_);
    return dlg.DoModal();
}

int ProgramFrameDialogs::ContactlessCardSetup() {
    CContactlessCardDlg dlg(&frame_);
    return dlg.DoModal();
}

FrameNeighbours ProgramFrameNeighbours(CMainFrame& frame, std::unique_ptr<ProgramFrameParts> parts) {
    FrameNeighbours n;
    // Only the pointer moves, so the reference to the parts' hooks that ProgramNeighbours takes
    // before this call stays valid. It fills designView, dataDialogs and databaseUser after the
    // return.
    n.parts = std::move(parts);
    n.dialogs = std::make_unique<ProgramFrameDialogs>(frame);
    n.plugins = std::make_unique<PluginManagerPopups>();
    return n;
}

CBreloDBView* FrameDataView(const CMainFrame& frame) { return AsDataView(frame.DataView()); }
CObjPropertiesPane* FramePropertiesPane(const CMainFrame& frame) {
    return dynamic_cast<CObjPropertiesPane*>(frame.PropertiesPaneWindow());
}
CBreloDBPaneDlg* FramePreviewPane(const CMainFrame& frame) { return AsPreviewPane(frame.PreviewFieldsDialog()); }
