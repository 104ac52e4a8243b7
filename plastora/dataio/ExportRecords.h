// Export of card records into a workbook (.xlsx or .xls, pictures as JPEG
// files beside the project) or into a copy of the card database holding
// only the chosen records. The rules live here over the dialog's grids.
#pragma once
#include <QString>
#include <functional>
#include <vector>

#include "framework/Dialog.h"
#include "shell/SpreadList.h"
#include "shell/TextProgressCtrl.h"

class CExpRecordsDlg : public brelo::Dialog {
public:
    explicit CExpRecordsDlg(QWidget* parent = nullptr);
    int SetTarget(int target) {
        m_nTarget = target;
        return 1;
    }
    // What the window does when it starts: picture folder or table name,
    // the field grid, the record grid with every record selected.
    void InitGrids();
    void BuildFieldGrid();
    void LoadRecords();
    void ShowRecordDetail(int row);
    void SetExtraFields(bool on);

    // The Export button: selection, confirmation, file dialog, export and
    // the closing message. 1 after a completed export, 0 otherwise.
    int OnBnClickedExport();
    int ExportToExcel(const QString& path);
    int ExportToDB(const QString& path);

    // A plain single name for a file or folder part: separators and ".."
    // cannot leave the folder the name is used in.
    static QString PlainName(const QString& name);

    int m_nTarget = 1;  // 1 workbook, 0 database copy
    int m_bExtraFields = 0;
    int m_nTotal = 0;
    std::vector<int> m_pSelRows;  // 1-based record rows; empty = all
    QString m_strImageFolder;

    SpreadList m_fields;   // 1953
    SpreadList m_records;  // 1949
    SpreadList m_detail;   // 1942
    CTextProgressCtrl m_progress;
    // The main frame's check of the design against the card table.
    std::function<void()> m_checkCBDInfo;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override {}  // Enter does not close the dialog: only Export or Cancel do
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    struct Field {
        QString name;
        QString type;
    };
    std::vector<Field> ExportedFields() const;
    bool HasBoundPicture() const;
    void SetProgress(int percent);
    int m_lastPercent = -1;
};
