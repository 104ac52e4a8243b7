// What the three import dialogs (workbook, text file, other database) share:
// the rows of grids, progress bar and buttons of their windows, the
// preview, binding and record-view grids, the binding grid's rows and
// handlers, the type check, picture path resolution, the binding files, the
// concatenation button, the Import button and the row import through the
// one import writer. Each dialog fills the preview from its own source.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "dataio/ImportWriter.h"
#include "framework/Dialog.h"
#include "shell/SpreadList.h"
#include "shell/TextProgressCtrl.h"

// The ids of the controls every import window has; the record view, Import
// and Cancel have ids of each window's own.
struct ImportControls {
    int record, import, cancel;
    int preview = 1951, binding = 1953, bar = 1882, bindSave = 1524, bindLoad = 1523;
};

// Adds the rows every import window has to its template: the preview
// (430 x 130), binding (430 x 110) and record (131 x 246) grids from `top`,
// and on the row `y` "Import Progress" with its bar `barWidth` wide, the
// window's own buttons `between`, Binding Save, Binding Load, Import and
// Cancel.
void AddImportWindowRows(brelo::DialogTemplate& t, const ImportControls& ids, int top, int y, int barWidth,
                         const std::vector<brelo::ControlTemplate>& between = {});

class CImportDlgBase : public brelo::Dialog {
public:
    // `ids`: the controls AddImportWindowRows put into the template;
    // `sourceTitle`: the record view's and the binding drop-down's title
    // ("Excel Fields"); `bindingIndex`: the binding list (0 Excel, 1
    // database, 2 text); `traceName`: the class name in traces.
    CImportDlgBase(brelo::DialogTemplate t, const ImportControls& ids, QWidget* parent, QString sourceTitle,
                   int bindingIndex, QString traceName);
    ~CImportDlgBase() override;

    // Index of the preview column titled `title`, -1 when none.
    int FindColumn(const QString& title) const;
    void LoadSpread_BINDING();
    void LoadSpread_RECORD(int previewRow);
    // The record view of a source without rows: one column, 100 rows.
    void EmptyRecordView();
    virtual int CheckFieldType(const QString& type, const QString& title);
    bool HasMatchedField() const;
    // The file a picture value names ("\" and "/" alike), asking once for a
    // picture folder when it is found nowhere; empty when there is none.
    QString ResolvePicturePath(const QString& value);

    // Binding grid handlers: a title chosen in column 5 of a row, the
    // concatenation dialog's result for the current row, the Concat button
    // cell, and saving and loading the project's binding file.
    void OnBindingComboChanged(int col, int row);
    void ApplyConcatResult(const QString& expression);
    void OnConcatButton();
    void OnBindingSave();
    void OnBindingLoad();
    // Ctrl+A in the preview: the rows from the active row to the last.
    bool OnPreviewKeyPress(int key, bool ctrl);

    // Builds the plan from the binding grid; false after "M0008".
    bool BuildImportPlan(ImportPlan& plan);
    // The picture file of a preview row's value in a source column: the
    // value's file, resolved (a database source gives its stored picture).
    virtual bool IsPictureValue(const QString& value) const;
    // Shows the picture of a value in the record view's current cell.
    virtual void ShowRecordPicture(int previewRow, int column, const QString& value);
    virtual QString PictureFile(int previewRow, int column, const QString& value);
    // The whole text of a preview cell as the import takes it (the grid's
    // own reading cuts it at 1023 characters).
    virtual QString SourceText(int previewRow, int column) const;
    // Writes the given preview rows (ascending) through the import writer.
    // On a failure the rows written stay, leave the preview selection, and
    // the box says where it stopped. 1 on success.
    int ImportRows(const std::vector<int>& rows, int firstKeyWhenEmpty = 1);
    // The Import button up to the import itself: bound fields, the chosen
    // rows (m_selRows; every row when none) and the confirmation. False
    // when the import is not to run.
    bool PrepareImport();
    // The Import button: PrepareImport, the import of the chosen rows under
    // the wait cursor, the project's check and "M0009". True after success.
    bool OnBnClickedBtnImport();
    // The rows the import takes: m_selRows, or every data row when none.
    std::vector<int> ChosenRows() const;

    // The rows chosen for the import (1-based preview rows, ascending);
    // empty: every row.
    std::vector<int> m_selRows;

    SpreadList m_preview;
    SpreadList m_binding;
    SpreadList m_record;
    CTextProgressCtrl m_progress;

    int m_rowCount = 0;  // source rows including the title row
    int m_colCount = 0;
    bool m_pictureFolderAsked = false;
    QString m_stringColumns;
    QString m_path;
    QString m_firstCandidate, m_secondCandidate;
    QString m_pictureFolder;

    // Main-frame services (unset in tests that do not need them).
    std::function<void()> m_checkCBDInfo;
    std::function<QString()> m_browseImageFolder;  // empty when cancelled

protected:
    // Attaches the three grids and the progress bar, and the preview's keys.
    void AttachControls();
    void FinishInit();  // fonts, the preview focus, no default button
    // The grid notifications of the preview and the binding grid.
    bool GridNotification(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam);
    // The Import button: both buttons off while OnBnClickedBtnImport runs,
    // then on again; a completed import ends the dialog with OK.
    void RunImport();
    // The controls every import window has: the binding grid's Concat
    // button, Import (through RunImport), Cancel, Binding Save, Binding
    // Load and Escape, which is swallowed. False for any other id.
    bool OnCommand(int id, int code) override;
    // The grids' notifications; the close box cancels after OnCloseBox.
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    void OnOK() override {}  // Enter is swallowed: only Import or Cancel end the dialog
    virtual void OnCloseBox() {}

    // What each window does its own way: the import of the chosen rows
    // (1 on success), what follows a completed import, Cancel and Binding
    // Load.
    virtual int ImportFromSource() = 0;
    virtual void OnImported() {}
    virtual void OnCancelButton() { EndDialog(brelo::IDCANCEL); }
    virtual void OnBindingLoadButton() { OnBindingLoad(); }

    ImportControls m_ids;
    QString m_sourceTitle;
    int m_bindingIndex = 0;
    bool m_dropInMatched = false;               // a three-column binding grid choosing in column 3, no Concat button
    const char* m_noBindingKey = "M0010";       // the Import button's message when nothing is bound
    bool m_waitCursorStaysAfterImport = false;  // a completed import leaves the wait cursor on
    QString m_traceName;

private:
    std::unique_ptr<QObject> m_keyFilter;
};

// The backstage's check before an import: a project whose card table has
// more than two columns, else "M0059".
bool CheckImportProject();

// The project check, then the open-file dialog for an import's source; the
// chosen path, empty when either is refused or cancelled.
QString ChooseImportSource(const QString& defaultExt, const QString& initialPath, const QString& filter);

// True when a value names a picture (".bmp", ".jpg", ".jpeg", ".png", or
// ".gif" without ".gift").
bool NamesPicture(const QString& value);
