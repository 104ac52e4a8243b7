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
    ProgramDataDialogs(CMainFrame& frame, const DbViewHooks& hooks) : frame_(frame), hooks_(hooks) {}
    int RunExportRecords(int target) override {
        CExpRecordsDlg dlg(&frame_);
        dlg.SetTarget(target);
        dlg.m_checkCBDInfo = [this] { frame_.CheckCBDInfo(); };
        return dlg.DoModal();
    }
    int ImportDBSetSourcePath(const QString& path) override {
        db_ = std::make_unique<CImportDBDlg>(&frame_);
        LinkImportDialog(*db_, frame_);
        db_->SetSourcePath(path);
        return 1;
    }
    int RunImportDB() override { return Run(db_); }
    int ImportExcelSetInfo(const QString& path) override {
        excel_ = std::make_unique<CImportExcelDlg>(&frame_);
        LinkImportDialog(*excel_, frame_);
        const int ok = excel_->SetInfo(path);
        if (ok != 1) excel_.reset();
        return ok == 1 ? 1 : 0;
    }
    int RunImportExcel() override { return Run(excel_); }
    void ImportTextSetFilePath(const QString& path) override {
        text_ = std::make_unique<CImportTextDlg>(&frame_);
        LinkImportDialog(*text_, frame_);
        text_->SetFilePath(path);
    }
    int RunImportText() override { return Run(text_); }
    int RunAddCard() override { return ::RunAddCard(hooks_); }
    int RunConnectField() override { return ::RunConnectField(); }

private:
    template <class Dlg>
    static int Run(std::unique_ptr<Dlg>& dlg) {
        if (!dlg) return 0;
        const int result = dlg->DoModal();
        dlg.reset();
        return result;
    }
    CMainFrame& frame_;
    const DbViewHooks& hooks_;
    std::unique_ptr<CImportDBDlg> db_;
    std::unique_ptr<CImportExcelDlg> excel_;
    std::unique_ptr<CImportTextDlg> text_;
};

}  // namespace

void ProgramDatabaseUser::ClosePrintDialogs() {
    if (g_pPrintManager) g_pPrintManager->CloseAllPrintDlgs();
}

int ProgramDatabaseUser::OfferAccessConversion() { return ::OfferAccessConversion(); }

std::unique_ptr<IDataDialogs> MakeProgramDataDialogs(CMainFrame& frame, const DbViewHooks& hooks) {
    return std::make_unique<ProgramDataDialogs>(frame, hooks);
}
