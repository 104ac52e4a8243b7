// Fills the frame's links with the parts the rooms above it make: the
// card-data view, the preview pane, the property pane, the print manager
// and the printer choice, and finds them again from the frame.
#include "app/FrameParts.h"

#include <QLabel>
#include <QTabBar>
#include <cstring>

#include "database/CBreloDB.h"
#include "dataviews/DataView.h"
#include "dataviews/ModifyCardDlg.h"
#include "dataviews/PaneDlg.h"
#include "dataviews/ViewHooks.h"
#include "document/DocDevBlock.h"
#include "document/DocDevManager.h"
#include "document/DriverIdent.h"
#include "document/PrinterLookup.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintManager.h"
#include "issuing/SelPrinterDlg.h"
#include "properties/ObjPropertiesPane.h"
#include "shell/DesignSide.h"
#include "shell/MainFrame.h"
#include "shell/Menus.h"
#include "shell/Neighbours.h"
#include "shell/SelPrinterDlg.h"
#include "core/TraceLog.h"

namespace {

CBreloDBView* AsDataView(QWidget* w) { return dynamic_cast<CBreloDBView*>(w); }
CBreloDBPaneDlg* AsPreviewPane(QWidget* w) { return dynamic_cast<CBreloDBPaneDlg*>(w); }

// The design's printer set-up block, changed by `change` and written back
// when it returns true; nothing when the design holds no whole block.
template <typename Change>
void ChangeDocDev(IDesignDocument& doc, Change change) {
    const QByteArray bytes = doc.GetDocDev();
    if (bytes.size() != static_cast<int>(sizeof(DocDevBlock))) return;
    DocDevBlock block;
    std::memcpy(&block, bytes.constData(), sizeof block);
    if (!change(block)) return;
    doc.SetDocDev(QByteArray(reinterpret_cast<const char*>(&block), sizeof block));
}

void InstallDataViewLinks(FrameLinks& l) {
    l.makeDataView = [](QWidget* parent) -> QWidget* { return new CBreloDBView(parent); };
    l.dataGrid = [](QWidget* view) -> SpreadList* {
        CBreloDBView* v = AsDataView(view);
        return v ? v->MainView()->Grid() : nullptr;
    };
    l.initDataGrid = [](QWidget* view) {
        if (CBreloDBView* v = AsDataView(view)) v->MainView()->InitGrid();
    };
    l.fillFilterCombos = [](QWidget* view) {
        if (CBreloDBView* v = AsDataView(view)) v->MainView()->FillFilterCombos();
    };
    l.setDataCaptions = [](QWidget* view) {
        if (CBreloDBView* v = AsDataView(view)) v->MainView()->SetCaptions();
    };
    l.makePreviewPane = [](QWidget* parent) -> QWidget* { return new CBreloDBPaneDlg(parent); };
    l.previewArea = [](QWidget* pane) -> QLabel* {
        CBreloDBPaneDlg* p = AsPreviewPane(pane);
        return p ? p->PreviewArea() : nullptr;
    };
    l.previewTabs = [](QWidget* pane) -> QTabBar* {
        CBreloDBPaneDlg* p = AsPreviewPane(pane);
        return p ? p->PageTabs() : nullptr;
    };
    l.initFieldGrid = [](QWidget* pane) {
        if (CBreloDBPaneDlg* p = AsPreviewPane(pane)) p->InitFieldGrid();
    };
    // What the data view and the record dialogs ask of the frame.
    l.joinDataViews = [](CMainFrame* frame) {
        if (!frame) {
            DbViews() = DbViewHooks{};
            return;
        }
        DbViews().frame_command = [frame](int id) { frame->OnCommand(id); };
        DbViews().context_menu = [] { return BuildRecordContextMenu(); };
        DbViews().update_preview_page = [frame] { frame->UpdatePreviewPage(); };
        DbViews().select_printer_for_print = [frame] { return frame->SelectPrinterForPrint() == 1; };
    };
    l.databaseCommand = [](int id) { return RunDatabaseCommand(id); };
    l.editRecordDialog = [] {
        CModifyCardDlg dlg;
        dlg.DoModal();
    };
}

void InstallPropertyPaneLinks(FrameLinks& l) {
    l.makePropertiesPane = [](QWidget* parent) -> QWidget* { return new CObjPropertiesPane(parent); };
    l.refreshPropertiesPane = [](QWidget* pane, int mode) {
        if (auto* p = dynamic_cast<CObjPropertiesPane*>(pane)) p->Refresh(mode);
    };
}

void InstallPrintLinks(FrameLinks& l) {
    // The hidden print manager window; the program's print manager is gone
    // before the manager itself.
    l.makePrintManager = [](QWidget* frame) -> std::shared_ptr<void> {
        g_pPrintManager = nullptr;
        auto manager = std::make_unique<CPrintManager>();
        manager->Create(frame, 100);
        g_pPrintManager = manager.get();
        return std::shared_ptr<void>(manager.release(), [](void* p) {
            g_pPrintManager = nullptr;
            delete static_cast<CPrintManager*>(p);
        });
    };
    l.printJobsPending = [] {
        if (!g_pPrintManager) return false;
        const auto dialogs = g_pPrintManager->PrintDialogs();
        if (dialogs.empty()) return false;
        WriteTraceLog(u"CMainFrame::OnClose", u"HAS PRINTING DATA :(");
        for (CBreloPrintDlg* d : dialogs)
            if (d && d->HasJobs()) return true;
        return false;
    };
    l.printRecords = [] {
        if (g_pPrintManager) g_pPrintManager->PrintProcess();
    };
    l.updatePrintDialogs = [] {
        if (g_pPrintManager) g_pPrintManager->UpdatePrintDlgSetting();
    };
    // One dialog object: its check reads both device lists once and keeps
    // the rows and printers the dialog then offers.
    l.selectPrinterForPrint = [](RecordGrid* grid) {
        issuing::CSelPrinterDlg dlg;
        const int r = dlg.InitCheck(grid);
        if (!PrinterCheckAllowsDialog(r, issuing::CSelPrinterDlg::SettingsPath().toStdString())) return 2;
        return dlg.DoModal() == brelo::IDOK ? 1 : 2;
    };
}

void InstallPrinterLinks(FrameLinks& l) {
    // Which library serves the design follows the driver of its printer set-up.
    l.driverModelType = [] { return GetDriverModelType(g_DeviceName); };
    l.cardPrinters = [] {
        std::vector<brelo::printsys::PrinterInfo> printers = PrtUtils::EnumLocalPrinters();
        for (auto& p : PrtUtils::EnumConnectedPrinters()) printers.push_back(std::move(p));
        QStringList names;
        for (const auto& p : printers)
            if (GetDriverModelType(p.printerName) != 0) names.push_back(QString::fromStdU16String(p.printerName));
        return names;
    };
    l.printerAvailable = [](const QString& name) { return PrtUtils::TestPrinterAttributes(name.toStdU16String()); };
    l.bindDesignPrinter = [](IDesignDocument& doc, const QString& printer) {
        g_DeviceName = printer.toStdU16String();
        ChangeDocDev(doc, [](DocDevBlock& block) {
            block.SetDeviceName(g_DeviceName);  // cut to the block's 32 characters
            return true;
        });
    };
    l.markChipEncoding = [](IDesignDocument& doc, bool chips) {
        ChangeDocDev(doc, [chips](DocDevBlock& block) {
            if (!IsBreloPPrinterName(block.DeviceName())) return false;
            block.SetDword(300, chips ? 15u : 0u);
            return true;
        });
    };
}

}  // namespace

void InstallFrameParts() {
    FrameLinks& l = GetFrameLinks();
    InstallDataViewLinks(l);
    InstallPropertyPaneLinks(l);
    InstallPrintLinks(l);
    InstallPrinterLinks(l);
}

CBreloDBView* FrameDataView(const CMainFrame& frame) { return AsDataView(frame.DataView()); }
CObjPropertiesPane* FramePropertiesPane(const CMainFrame& frame) {
    return dynamic_cast<CObjPropertiesPane*>(frame.PropertiesPaneWindow());
}
CBreloDBPaneDlg* FramePreviewPane(const CMainFrame& frame) { return AsPreviewPane(frame.PreviewFieldsDialog()); }
