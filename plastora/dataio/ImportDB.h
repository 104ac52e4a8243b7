// The "Import DB" dialog: a table of another card database in the preview,
// bound and imported like the other import dialogs. The source is read on
// a read-only connection of its own; texts and pictures of a preview row
// come from one source record (by rowid).
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "dataio/ImportDialogBase.h"

// One table of a source database read whole.
struct SourceTable {
    QStringList columns;
    QStringList types;             // declared types, upper case
    std::vector<qint64> rowids;    // one per record
    std::vector<QStringList> rows; // preview texts
};

class CImportDBDlg : public CImportDlgBase {
public:
    explicit CImportDBDlg(QWidget* parent = nullptr);
    ~CImportDBDlg() override;
    void SetSourcePath(const QString& path) { m_path = path; }

    // The source's table names; false when it cannot be opened.
    bool ReadTableNames();
    // Reads a table into the preview; false (grids unchanged) on failure.
    bool LoadTable(const QString& table);
    void InitGrids();
    bool SelectTable(int index);  // 0-based; false when unchanged
    // Binding Load: nothing applied (and nothing said) when the file cannot
    // be read or names a column the loaded table lacks.
    void OnBindingLoadDB();
    // The stored picture of a preview row's column, empty when none.
    QByteArray SourceBlob(int previewRow, int column) const;

    int CheckFieldType(const QString& type, const QString& title) override;
    bool IsPictureValue(const QString& value) const override { return value == u"Image"; }
    void ShowRecordPicture(int previewRow, int column, const QString& value) override;
    QString PictureFile(int previewRow, int column, const QString& value) override;

    QStringList m_tables;
    int m_curTable = -1;
    QString m_table;
    SourceTable m_data;
    QStringList m_scratch;  // picture files written by the running import

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    // The chosen rows, with the source's pictures written to scratch files
    // that go after the import; Binding Load by OnBindingLoadDB.
    int ImportFromSource() override;
    void OnBindingLoadButton() override { OnBindingLoadDB(); }

private:
    void RemoveScratch();
};

// The backstage's "Import data from ODBC": the project check ("M0059"), the
// database chosen in a file dialog, then the dialog. IDOK after an import.
int RunImportDB(QWidget* parent = nullptr);
