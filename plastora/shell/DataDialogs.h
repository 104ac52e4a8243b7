// The import and export dialogs of card records that the backstage's
// database page runs, under the names of the data import subsystem. The
// program hands its dialogs to the frame it makes (FrameNeighbours); a
// frame without them traces, at each action, that no dialog is available.
#pragma once
#include <QString>

class IDataDialogs {
public:
    virtual ~IDataDialogs() = default;
    // CExpRecordsDlg: SetTarget (0 a database file, 1 an Excel workbook),
    // then run modally.
    virtual int RunExportRecords(int target) = 0;
    // CImportDBDlg::SetSourcePath: 0 when the source cannot be used.
    virtual int ImportDBSetSourcePath(const QString& path) = 0;
    virtual int RunImportDB() = 0;
    // CImportExcelDlg::SetInfo opens the workbook: 0 when it cannot. The
    // dialog ends the frame's wait cursor when the user imports or cancels.
    virtual int ImportExcelSetInfo(const QString& path) = 0;
    virtual int RunImportExcel() = 0;
    // CImportTextDlg::SetFilePath, then run modally.
    virtual void ImportTextSetFilePath(const QString& path) = 0;
    virtual int RunImportText() = 0;
    // CAddCardDlg (command 1166) and CConnectFieldDlg (command 1415), run
    // modally; 0 when the subsystem does not offer them.
    virtual int RunAddCard() { return 0; }
    virtual int RunConnectField() { return 0; }
};
