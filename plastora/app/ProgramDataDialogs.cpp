// The record dialogs the program's backstage runs: the export dialog and the
// three import windows of the data import subsystem, and the offer to
// convert an older project's Access card database.
#include "app/ProgramDataDialogs.h"
#include "app/ProgramLinks.h"

#include <memory>

#include "database/CBreloDB.h"
#include "dataio/AddCardDlg.h"
#include "dataio/AddNewFieldDlg.h"
#include "dataio/ConnectFieldDlg.h"
#include "dataio/ConvertDBDlg.h"
#include "dataio/ExportRecords.h"
#include "dataio/ImportDB.h"
#include "dataio/ImportExcel.h"
#include "dataio/ImportText.h"
#include "issuing/PrintManager.h"
#include "shell/MainFrame.h"

namespace {

// The backstage hands the source first, then runs the window: each import
// window lives from its source to the end of its run.
class ProgramDataDialogs : public IDataDialogs {
public:
    int RunExportRecords(int target) override {
        CExpRecordsDlg dlg(CMainFrame::Instance());
        dlg.SetTarget(target);
        dlg.m_checkCBDInfo = [] {
            if (CMainFrame* f = CMainFrame::Instance()) f->CheckCBDInfo();
        };
        return dlg.DoModal();
    }
    int ImportDBSetSourcePath(const QString& path) override {
        db_ = std::make_unique<CImportDBDlg>(CMainFrame::Instance());
        LinkImportDialog(*db_);
        db_->SetSourcePath(path);
        return 1;
    }
    int RunImportDB() override { return Run(db_); }
    int ImportExcelSetInfo(const QString& path) override {
        excel_ = std::make_unique<CImportExcelDlg>(CMainFrame::Instance());
        LinkImportDialog(*excel_);
        const int ok = excel_->SetInfo(path);
        if (ok != 1) excel_.reset();
        return ok == 1 ? 1 : 0;
    }
    int RunImportExcel() override { return Run(excel_); }
    void ImportTextSetFilePath(const QString& path) override {
        text_ = std::make_unique<CImportTextDlg>(CMainFrame::Instance());
        LinkImportDialog(*text_);
        text_->SetFilePath(path);
    }
    int RunImportText() override { return Run(text_); }
    int RunAddCard() override { return ::RunAddCard(); }
    int RunConnectField() override { return ::RunConnectField(); }

private:
    template <class Dlg>
    static int Run(std::unique_ptr<Dlg>& dlg) {
        if (!dlg) return 0;
        const int result = dlg->DoModal();
        dlg.reset();
        return result;
    }
    std::unique_ptr<CImportDBDlg> db_;
    std::unique_ptr<CImportExcelDlg> excel_;
    std::unique_ptr<CImportTextDlg> text_;
};

}  // namespace

void ProgramDatabaseUser::ClosePrintDialogs() {
    if (g_pPrintManager) g_pPrintManager->CloseAllPrintDlgs();
}

int ProgramDatabaseUser::OfferAccessConversion() { return ::OfferAccessConversion(); }

void InstallProgramDataDialogs() {
    static ProgramDataDialogs dialogs;
    SetDataDialogs(&dialogs);
    static ProgramDatabaseUser user;
    g_BreloDB.SetUser(&user);
}
