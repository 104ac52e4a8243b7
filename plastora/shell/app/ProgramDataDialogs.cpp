// The record dialogs the program's backstage runs: the export dialog of the
// data import subsystem; the import windows that are not built yet trace
// that they are missing.
#include "app/ProgramDataDialogs.h"

#include "dataio/ExportRecords.h"
#include "shell/MainFrame.h"
#include "shell/core/TraceLog.h"

namespace {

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
    int ImportDBSetSourcePath(const QString&) override { return Missing(u"CImportDBDlg"); }
    int RunImportDB() override { return Missing(u"CImportDBDlg"); }
    int ImportExcelSetInfo(const QString&) override { return Missing(u"CImportExcelDlg"); }
    int RunImportExcel() override { return Missing(u"CImportExcelDlg"); }
    void ImportTextSetFilePath(const QString&) override {}
    int RunImportText() override { return Missing(u"CImportTextDlg"); }

private:
    static int Missing(std::u16string_view name) {
        WriteTraceLog(u"ProgramDataDialogs", u"%s is not available in this build", std::u16string(name));
        return 0;
    }
};

}  // namespace

void InstallProgramDataDialogs() {
    static ProgramDataDialogs dialogs;
    SetDataDialogs(&dialogs);
}
