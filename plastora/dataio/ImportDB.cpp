// The "Import DB" dialog: the tables of another card database read on a
// read-only connection of its own, the preview of one table with its
// pictures, and the import through the shared import rules.
#include "dataio/ImportDB.h"

#include <sqlite3.h>

#include <QComboBox>
#include <QFile>

#include "database/CBreloDB.h"
#include "database/ProjectUtils.h"
#include "database/SQLiteWrapper.h"
#include "dataio/BindingFiles.h"
#include "framework/DialogServices.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"

namespace {

enum : int { IDC_TABLE = 1635 };

// The record view, Import and Cancel.
const ImportControls kControls{1942, 1553, 1528};

// The dialog's own row ends at 7 + 14 = 21, so the shared grids start at 24. They reach down to 24
// + 246 = 270, which leaves 278 free for the progress bar and buttons.
brelo::DialogTemplate ImportDBTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2137;
    t.caption = u"Import DB";
    t.cx = 580;
    t.cy = 300;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Table Name", 7, 9, 44, 8},
        {Ctl::DropDownList, IDC_TABLE, u"", 52, 7, 140, 120},
    };
    AddImportWindowRows(t, kControls, 24, 278, 230);
    return t;
}

// A read-only connection to the source, never the card database's.
class Source {
public:
    // SQLite can hand back a handle even when the open fails, so it is closed here. The null that
    // replaces it makes Prepare return null and turns the close in the destructor into a no-op.
    explicit Source(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~Source() { sqlite3_close(m_db); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    sqlite3* db() const { return m_db; }
    // Null stands for both a failed open and SQL that does not compile. The caller owns the
    // statement and must finalize it before the Source goes out of scope, because sqlite3_close
    // refuses to close a connection with live statements.
    sqlite3_stmt* Prepare(const QString& sql) const {
        sqlite3_stmt* st = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return nullptr;
        return st;
    }

private:
    sqlite3* m_db = nullptr;
};

QString ColumnText(sqlite3_stmt* st, int i) {
    // The text is fetched before its length is asked for: the fetch may convert the value, and the
    // byte count must be that of the converted text. SQL NULL becomes a null QString.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, i)) : QString();
}

}  // namespace

CImportDBDlg::CImportDBDlg(QWidget* parent)
    : CImportDlgBase(ImportDBTemplate(), kControls, parent, QStringLiteral("DB File Fields"), 1,
                     QStringLiteral("CImportDBDlg")) {
    // Gives the binding grid its three-column form, where the source column is chosen straight in
    // column 3 and there is no Concat button.
    m_dropInMatched = true;
    m_noBindingKey = "M0056";
    m_progress.SetShowPercent(true);
}

CImportDBDlg::~CImportDBDlg() { RemoveScratch(); }

// The list is emptied before the source is opened, so a failed open leaves no names from an
// earlier read.
bool CImportDBDlg::ReadTableNames() {
    m_tables.clear();
    Source src(m_path);
    // The underscore is escaped because LIKE takes a bare one as any character: a table named
    // "sqliteX1" stays in the list, while "sqlite_sequence" is left out.
    sqlite3_stmt* st = src.Prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid;"));
    if (!st) return false;
    while (sqlite3_step(st) == SQLITE_ROW) m_tables << ColumnText(st, 0);
    sqlite3_finalize(st);
    return true;
}

// Everything is read into a local table first. The members and the grids change only after the
// last row was read without error, so each early return keeps the previous table whole.
bool CImportDBDlg::LoadTable(const QString& table) {
    Source src(m_path);
    SourceTable t;
    sqlite3_stmt* info = src.Prepare(QStringLiteral("PRAGMA table_info(%1);").arg(QuoteIdent(table)));
    if (!info) return false;
    while (sqlite3_step(info) == SQLITE_ROW) {
        t.columns << ColumnText(info, 1);
        t.types << ColumnText(info, 2).toUpper();
    }
    sqlite3_finalize(info);
    // SQLite answers table_info for an unknown table with no rows rather than an error, so an
    // empty column list is the sign of failure here.
    if (t.columns.isEmpty()) return false;
    QStringList cols;
    for (const QString& c : t.columns) cols << QuoteIdent(c);
    // The rowid takes result column 0, which moves table column c to result column c + 1. It is
    // kept for each record so that SourceBlob can find the same record again later.
    sqlite3_stmt* st = src.Prepare(QStringLiteral("SELECT rowid, %1 FROM %2;").arg(cols.join(u','), QuoteIdent(table)));
    if (!st) return false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        t.rowids.push_back(sqlite3_column_int64(st, 0));
        QStringList row;
        for (int c = 0; c < t.columns.size(); ++c) {
            const QString& type = t.types[c];
            const bool isNull = sqlite3_column_type(st, c + 1) == SQLITE_NULL;
            // Pictures are not loaded with the table: a filled BLOB shows only the marker "Image",
            // which IsPictureValue recognises and SourceBlob later turns into bytes. The
            // comparison is with the whole declared type, so types other than BLOB, TEXT and
            // INTEGER show an empty cell, as does INDEX.
            if (type == u"BLOB") row << (isNull ? QString() : QStringLiteral("Image"));
            else if ((type == u"TEXT" || type == u"INTEGER") && t.columns[c] != u"INDEX") row << ColumnText(st, c + 1);
            else row << QString();
        }
        t.rows.push_back(row);
    }
    // The loop above ends on an error as well as on the last row, and only the connection's error
    // code tells them apart. It is read before the statement is finalized, as that call can change
    // it.
    const bool ok = sqlite3_errcode(src.db()) == SQLITE_DONE || sqlite3_errcode(src.db()) == SQLITE_OK;
    sqlite3_finalize(st);
    if (!ok) return false;
    m_data = std::move(t);
    m_table = table;
    m_colCount = static_cast<int>(m_data.columns.size());
    // The count includes the title row, as the base class expects: 3 records give 4, and the loops
    // there run over m_rowCount - 1 records.
    m_rowCount = static_cast<int>(m_data.rows.size()) + 1;
    m_preview.SetMaxRows(0);
    m_preview.SetMaxCols(m_colCount);
    m_preview.SetMaxRows(m_rowCount - 1);
    for (int c = 0; c < m_colCount; ++c) {
        m_preview.SetRow(0), m_preview.SetCol(c + 1), m_preview.SetText(m_data.columns[c]);
        if (m_data.columns[c].contains(QLatin1String("_CONFIG"))) m_preview.SetColWidth(c + 1, 20);
        for (int r = 0; r < m_rowCount - 1; ++r)
            m_preview.SetRow(r + 1), m_preview.SetText(m_data.rows[static_cast<size_t>(r)][c]);
        // Other columns are at least as wide as their name and values need,
        // so no value shows cut.
        if (!m_data.columns[c].contains(QLatin1String("_CONFIG"))) {
            // Fitting to the contents can also shrink a column, so the old width is kept as a
            // minimum: 80 pixels before and 50 after goes back to 80. The Qt call counts columns
            // from 0, the grid's own calls from 1.
            const int width = m_preview.GetColWidthInPixels(c + 1);
            m_preview.resizeColumnToContents(c);
            if (m_preview.GetColWidthInPixels(c + 1) < width) m_preview.SetColWidthInPixels(c + 1, width);
        }
    }
    if (m_rowCount > 1) LoadSpread_RECORD(1);
    else EmptyRecordView();
    return true;
}

// Needs the names from ReadTableNames. The table is loaded before the binding grid is built,
// because that grid's drop-downs are made from the preview's titles.
void CImportDBDlg::InitGrids() {
    if (!m_tables.isEmpty()) {
        m_curTable = 0;
        LoadTable(m_tables.front());
    }
    LoadSpread_BINDING();
    m_binding.SetSelectMode(false);
    m_record.SetReadOnlyStyle();
    m_preview.SetAllEditable(false);
    m_preview.SetActiveCell(1, 1);
    m_preview.SelectActiveRowRange();
}

bool CImportDBDlg::SelectTable(int index) {
    if (index == m_curTable || index < 0 || index >= m_tables.size()) return false;
    m_curTable = index;
    if (m_tables[index].isEmpty()) return false;
    if (!LoadTable(m_tables[index])) return false;
    // The drop-downs still list the previous table's titles at this point, so the binding grid is
    // rebuilt from the new preview.
    LoadSpread_BINDING();
    m_preview.SetActiveCell(1, 1);
    m_preview.SelectActiveRowRange();
    return true;
}

// Row and column count from 1, so preview row 3 uses rowids[2]. Each call opens its own
// connection. A value in a BLOB column that is stored as another type, such as text, gives an
// empty result like NULL does.
QByteArray CImportDBDlg::SourceBlob(int previewRow, int column) const {
    if (previewRow < 1 || previewRow > static_cast<int>(m_data.rowids.size()) || column < 1 || column > m_colCount)
        return {};
    Source src(m_path);
    sqlite3_stmt* st = src.Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?;")
                                       .arg(QuoteIdent(m_data.columns[column - 1]), QuoteIdent(m_table)));
    if (!st) return {};
    sqlite3_bind_int64(st, 1, m_data.rowids[static_cast<size_t>(previewRow - 1)]);
    QByteArray out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_BLOB)
        out = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    // SQLite's blob memory ends with the statement; the QByteArray made above holds its own copy.
    sqlite3_finalize(st);
    return out;
}

// Judges by the declared type, where the base class looks at the first record's value. TEXT fits
// "String" and BLOB fits "Image"; an INTEGER column has an empty kind and so fits no field.
int CImportDBDlg::CheckFieldType(const QString& type, const QString& title) {
    const int i = static_cast<int>(m_data.columns.indexOf(title));
    if (i >= 0) {
        const QString& t = m_data.types[i];
        const QString kind = t == u"TEXT" ? QStringLiteral("String") : t == u"BLOB" ? QStringLiteral("Image") : QString();
        return kind == type ? 1 : 0;
    }
    // The title is no column of its own here. A text field is still refused when it is part of a
    // settings column's name, as "PHOTO" is of "PHOTO_CONFIG".
    if (type == u"String")
        for (const QString& c : m_data.columns)
            if (c.contains(QLatin1String("_CONFIG")) && c.contains(title)) return 0;
    return 1;
}

// Writes into the record grid's current cell, which LoadSpread_RECORD sets before the call. The
// value is just the marker, so the picture is read from the source by row and column.
void CImportDBDlg::ShowRecordPicture(int previewRow, int column, const QString& value) {
    (void)value;
    const QByteArray bytes = SourceBlob(previewRow, column);
    if (bytes.isEmpty()) {
        m_record.SetText(QString());
        m_record.SetLock(true);
    } else {
        m_record.SetTypePictureBytes(bytes);
    }
}

QString CImportDBDlg::PictureFile(int previewRow, int column, const QString& value) {
    (void)value;
    const QByteArray bytes = SourceBlob(previewRow, column);
    if (bytes.isEmpty()) return {};
    // The number is the count of files written so far: import_db_temp_0.jpg, then
    // import_db_temp_1.jpg. Names stay distinct within one import because the list only grows
    // until RemoveScratch.
    const QString path = GetImageTmpFolder() + QStringLiteral("import_db_temp_%1.jpg").arg(m_scratch.size());
    QFile f(path);
    // Listed before it is opened, so that a file left half written by a failed write is removed
    // with the others.
    m_scratch << path;
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

void CImportDBDlg::OnBindingLoadDB() {
    auto& mgr = BindingMemCopyMgr::GetInstance();
    ImportBindingData* list = mgr.GetBindingData(1);
    if (!list || !list->ReadBNDFile(g_BreloDB.m_project_dir, g_BreloDB.m_project_name)) return;
    // A binding naming a column this table lacks is not applied.
    for (const QString& e : list->m_items)
        if (!e.isEmpty() && e != u"NULL" && !e.contains(QLatin1String("=CON")) && FindColumn(e) < 0) return;
    // Reached only when every entry passed the check, so a saved binding is applied whole or not
    // at all. Slot 1 is the index the constructor gives the base class.
    mgr.DataBindingImport(m_binding, 1);
}

void CImportDBDlg::RemoveScratch() {
    for (const QString& p : m_scratch) QFile::remove(p);
    m_scratch.clear();
}

// ImportRows calls back into PictureFile for each picture it needs, and the writer reads those
// files while it runs. They can therefore go only after it has returned.
int CImportDBDlg::ImportFromSource() {
    const int ok = ImportRows(ChosenRows(), 1);
    // Scratch pictures go after a failed import too.
    RemoveScratch();
    return ok;
}

// The order matters: the grids must be attached before they are filled, and the table names must
// be known before the drop-down and InitGrids use them. Entry 0 of the list is the table InitGrids
// loads.
bool CImportDBDlg::OnInitDialog() {
    WriteTraceLog(u"CImportDBDlg::OnInitDialog", u"START");
    AttachControls();
    if (m_checkCBDInfo) m_checkCBDInfo();
    ReadTableNames();
    if (auto* list = Item<QComboBox>(IDC_TABLE)) {
        list->clear();
        list->addItems(m_tables);
        if (!m_tables.isEmpty()) list->setCurrentIndex(0);
    }
    InitGrids();
    FinishInit();
    return true;
}

bool CImportDBDlg::OnCommand(int id, int code) {
    switch (id) {
    case IDC_TABLE:
        // The drop-down was filled from m_tables in order, so its index is used directly;
        // SelectTable turns down -1 for no selection.
        if (code == brelo::CBN_SELCHANGE)
            if (const auto* list = Item<QComboBox>(IDC_TABLE)) SelectTable(list->currentIndex());
        return true;
    default: return CImportDlgBase::OnCommand(id, code);
    }
}

int RunImportDB(QWidget* parent) {
    const QString path = ChooseImportSource(QStringLiteral("db"), QStringLiteral("*.db"),
                                            QStringLiteral("Microsoft Access(*.db)|*.db|"));
    // An empty path means either a refused project check or a cancelled file dialog; both end as a
    // cancel.
    if (path.isEmpty()) return brelo::IDCANCEL;
    CImportDBDlg dlg(parent);
    // Set before DoModal, since OnInitDialog already reads the source through this path.
    dlg.SetSourcePath(path);
    return dlg.DoModal();
}
