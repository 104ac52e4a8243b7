// The export of card records: the dialog over the record and column grids,
// the workbook written with pictures as JPEG files beside it, or a copy of
// the card database that holds only the chosen records.
#include "dataio/ExportRecords.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "core/MsgBoxes.h"
#include "core/TraceLog.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "database/ProjectUtils.h"
#include "framework/DialogServices.h"
#include "workbook/Workbook.h"

namespace {

// An exported ".jpg" holds JPEG data: a stored picture of another format
// (a PNG, a bitmap) is written again as JPEG, transparent parts on white.
// Bytes that are no picture stay as they were.
void KeepAsJpeg(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    f.close();
    // These three bytes open a JPEG file. Such a picture is left byte for byte as it is, which
    // avoids the loss of a second compression.
    if (bytes.startsWith("\xFF\xD8\xFF")) return;
    QImage image;
    if (!image.loadFromData(bytes)) return;
    // RGB32 has no transparency, so the white fill shows through wherever the source picture is
    // transparent.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    // The new picture is written beside the old one and takes its place only after a successful
    // save; if saving fails, the original file stays.
    const QString tmp = file + QStringLiteral(".part");
    if (flat.save(tmp, "JPG", 95)) {
        QFile::remove(file);
        QFile::rename(tmp, file);
    } else {
        QFile::remove(tmp);
    }
}

// A COLORREF keeps red in its lowest byte, so the hex digits read blue, green, red.
constexpr brelo::COLORREF kPink = 0xD3D6FF;       // red 255, green 214, blue 211
constexpr brelo::COLORREF kLightBlue = 0xFFECDE;  // red 222, green 236, blue 255

bool IsBlank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

namespace {

enum : int {
    IDC_TOTAL = 2105, IDC_EXTRA = 1643, IDC_FOLDER_LABEL = 2096, IDC_FOLDER = 1764, IDC_FIELDS = 1953,
    IDC_RECORDS = 1949, IDC_DETAIL = 1942, IDC_BAR = 1881, IDC_EXPORT = 1546, IDC_CLOSE = 1547,
};

brelo::DialogTemplate ExportTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2131;
    t.caption = u"Export";
    t.cx = 564;
    t.cy = 214;
    t.controls = {
        {Ctl::Static, IDC_TOTAL, u"Total Records : ", 7, 8, 130, 8},
        {Ctl::CheckBox, IDC_EXTRA, u"Extra Fields", 150, 7, 70, 10},
        {Ctl::Static, IDC_FOLDER_LABEL, u"Image Folder", 240, 8, 50, 8},
        {Ctl::Edit, IDC_FOLDER, u"", 292, 6, 150, 12},
        {Ctl::Custom, IDC_FIELDS, u"", 7, 24, 150, 162},
        {Ctl::Custom, IDC_RECORDS, u"", 162, 24, 280, 162},
        {Ctl::Custom, IDC_DETAIL, u"", 447, 24, 110, 162},
        {Ctl::Custom, IDC_BAR, u"", 7, 193, 430, 14},
        {Ctl::Button, IDC_EXPORT, u"Export", 447, 193, 52, 14},
        {Ctl::Button, IDC_CLOSE, u"Cancel", 505, 193, 52, 14},
    };
    return t;
}

}  // namespace

CExpRecordsDlg::CExpRecordsDlg(QWidget* parent) : Dialog(ExportTemplate(), parent) {
    m_progress.Message(PBM_SETBKCOLOR, 0, 0xC0C0C0);
    m_progress.Message(PBM_SETBARCOLOR, 0, kPink);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    m_progress.SetShowPercent(true);
}

// Turns a field or folder name into a single path component. The separators go first, then double
// dots: "../x" becomes ".._x" and then "__x". A blank name or a lone dot becomes "_".
QString CExpRecordsDlg::PlainName(const QString& name) {
    QString s = name.trimmed();
    s.replace(u'/', u'_').replace(u'\\', u'_');
    s.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (s.isEmpty() || s == u".") s = QStringLiteral("_");
    return s;
}

bool CExpRecordsDlg::HasBoundPicture() const {
    for (int b = 0; b < g_BreloDB.m_binding_len; ++b)
        if (g_BreloDB.m_bindings[static_cast<size_t>(b)].column_kind == 11) return true;
    return false;
}

// The field grid must be built before the records are loaded, because LoadRecords takes its
// columns from the rows of that grid. For a database export the folder text is just the table name
// shown in the dialog.
void CExpRecordsDlg::InitGrids() {
    m_strImageFolder = m_nTarget == 1 ? QString(g_BreloDB.m_project_name) + QStringLiteral("_Image") : QString(g_BreloDB.m_tbl_name);
    BuildFieldGrid();
    LoadRecords();
    m_fields.SetSelectMode(false);
    m_detail.SetReadOnlyStyle();
    m_records.SetAllEditable(false);
    m_records.SetActiveCell(1, 1);
    m_records.SelectActiveRowRange();
}

// Only the field grid is rebuilt. Its rows are the same with the option on or off, just the third
// column and the colour change, so the record grid's columns still match it.
void CExpRecordsDlg::SetExtraFields(bool on) {
    m_bExtraFields = on ? 1 : 0;
    BuildFieldGrid();
}

// The rows come in a fixed order: bound columns in table order, PRTMARK, PRTINFO, then the _CONFIG
// columns of bound pictures. A bound text NAME and a bound picture PHOTO give NAME, PHOTO,
// PRTMARK, PRTINFO, PHOTO_CONFIG. The record grid, the detail grid and the workbook follow this
// order.
void CExpRecordsDlg::BuildFieldGrid() {
    SpreadList& g = m_fields;
    g.SetMaxCols(3);
    const QString third = m_nTarget == 1 ? QStringLiteral("Excel Fields") : QStringLiteral("DataBase File Fields");
    const QString heads[] = {QStringLiteral("DB Fields"), QStringLiteral("Type"), third};
    const int widths[] = {20, 10, 20};
    for (int c = 1; c <= 3; ++c) {
        g.SetRow(0), g.SetCol(c), g.SetText(heads[c - 1]);
        g.SetColWidth(c, widths[c - 1]);
    }
    struct Row {
        QString name, type, third;
        bool pink;
    };
    std::vector<Row> rows;
    const int n = g_BreloDB.ColumnCount();
    for (int i = 0; i < n; ++i) {
        const TableColumnEntry& c = g_BreloDB.m_columns[static_cast<size_t>(i)];
        const QString name = c.name;
        // PRTMARK, PRTINFO and the _CONFIG columns get their own rows further down, so taking them
        // here would list them twice.
        if (name == u"PRTINFO" || name == u"PRTMARK" || name == u"INDEX" || name == u"INDEX_" ||
            name.contains(QLatin1String("_CONFIG")))
            continue;
        bool bound = false;
        // The search stops at the first match, so a column bound by several fields still gives one
        // row here.
        for (int b = 0; b < g_BreloDB.m_binding_len && !bound; ++b)
            bound = QString(g_BreloDB.m_bindings[static_cast<size_t>(b)].column_name) == name;
        if (!bound) continue;
        // These words are more than labels: LoadRecords, ShowRecordDetail and ExportToExcel read
        // them back from the grid to decide between text and picture handling.
        const QString type = c.type == kTypeText ? QStringLiteral("String") : c.type == kTypeBlob ? QStringLiteral("Image") : QString();
        rows.push_back({name, type, name, false});
        QCoreApplication::processEvents();
    }
    // A database export is a copy of the file and so has the print columns in any case; for a
    // workbook the check box decides. When they are left out, the rows stay visible with an empty
    // third cell and a pink colour.
    const bool extra = m_nTarget == 0 || m_bExtraFields;
    rows.push_back({QStringLiteral("PRTMARK"), QStringLiteral("String"), extra ? QStringLiteral("PRTMARK") : QString(), !extra});
    rows.push_back({QStringLiteral("PRTINFO"), QStringLiteral("LString"), extra ? QStringLiteral("PRTINFO") : QString(), !extra});
    for (int b = 0; b < g_BreloDB.m_binding_len; ++b) {
        const BindingEntry& e = g_BreloDB.m_bindings[static_cast<size_t>(b)];
        if (e.column_kind != 11) continue;
        const QString cfg = QString(e.column_name) + QStringLiteral("_CONFIG");
        rows.push_back({cfg, QStringLiteral("String"), cfg, false});
    }
    g.SetMaxRows(static_cast<int>(rows.size()));
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<size_t>(r - 1)];
        g.SetRow(r);
        g.SetCol(1), g.SetText(row.name), g.SetLock(true);
        g.SetCol(2), g.SetText(row.type), g.SetLock(true);
        g.SetCol(3), g.SetText(row.third), g.SetLock(true);
        g.SetRowColor(row.pink ? kPink : 0xFFFFFF);
    }
}

// Fills one grid column per row of the field grid, and one grid row per record: the record at
// position p stands in row p + 1. The export functions turn selected rows back into positions by
// that offset.
void CExpRecordsDlg::LoadRecords() {
    SpreadList& g = m_records;
    const int fields = m_fields.GetMaxRows();
    g.SetMaxCols(fields);
    for (int c = 1; c <= fields; ++c) {
        const QString name = m_fields.GetCellText(1, c);
        g.SetRow(0), g.SetCol(c), g.SetText(name);
        g.SetColWidth(c, name.contains(QLatin1String("_CONFIG")) ? 20 : (name == u"PRTMARK" || name == u"PRTINFO") ? 10 : 12);
    }
    // Set before the early returns, so the total is 0 when the database cannot be opened or read.
    m_nTotal = 0;
    if (!g_BreloDB.OpenDB()) return;
    SQLiteWrapper& db = *g_BreloDB.m_card_db;
    db.ClearColumns();
    if (!db.SelectAll(g_BreloDB.m_tbl_name, false)) return;
    m_nTotal = db.GetRecordCount(g_BreloDB.m_tbl_name);
    g.SetMaxRows(m_nTotal);
    for (int c = 1; c <= fields; ++c) {
        const QString name = m_fields.GetCellText(1, c);
        const QString type = m_fields.GetCellText(2, c);
        // Stays null when the table has no column of that name; the cells are then left blank.
        SQLiteColumn* col = nullptr;
        for (auto& k : db.GetColumns())
            if (k->GetName() == name) col = k.get();
        for (int p = 0; p < m_nTotal; ++p) {
            g.SetRow(p + 1), g.SetCol(c);
            // The grid shows just a word for a picture. The picture itself is loaded in
            // ShowRecordDetail, for one record at a time.
            if (type == u"Image") {
                g.SetText(QStringLiteral("Image"));
                g.SetRowColor(kPink);
            } else {
                const QString v = col ? col->GetValue(p) : QString();
                g.SetText(IsBlank(v) ? QString() : v);
            }
        }
    }
    if (m_nTotal > 0) ShowRecordDetail(1);
}

// Takes a record grid row, counted from 1, and shows that record downwards in three rows per
// field: name, value, spacer. The second field has base 3 and uses rows 4, 5 and 6.
void CExpRecordsDlg::ShowRecordDetail(int row) {
    SpreadList& g = m_detail;
    const int fields = m_fields.GetMaxRows();
    g.SetMaxCols(1);
    g.SetMaxRows(3 * fields);
    g.SetColWidth(1, 24);
    g.SetRow(0), g.SetCol(1), g.SetText(QStringLiteral("DB Fields"));
    if (!g_BreloDB.OpenDB()) return;
    SQLiteWrapper& db = *g_BreloDB.m_card_db;
    // The grid does not show the record's key, so the table is read again and INDEX_ is taken at
    // the row's position. The value is copied as text and does not depend on the column objects
    // afterwards.
    QStringList keys;
    if (db.SelectAll(g_BreloDB.m_tbl_name, false))
        for (auto& k : db.GetColumns())
            if (k->GetName() == u"INDEX_") keys << k->GetValue(row - 1);
    // With no key found the list is empty, and value(0) gives an empty string, which converts to
    // 0.
    const int key = keys.value(0).toInt();
    for (int f = 1; f <= fields; ++f) {
        const QString name = m_fields.GetCellText(1, f);
        const int base = 3 * (f - 1);
        g.SetCol(1);
        g.SetRow(base + 1), g.SetRowHeight(base + 1, 15), g.SetText(name), g.SetRowColor(kLightBlue);
        g.SetRow(base + 2);
        if (m_fields.GetCellText(2, f) == u"Image") {
            g.SetRowHeight(base + 2, 50);
            QByteArray bytes;
            // When no picture can be loaded the cell is cleared, so the picture of the record
            // shown before does not remain.
            if (db.LoadBlobBytes(g_BreloDB.m_db_path, g_BreloDB.m_tbl_name, name, key, bytes)) g.SetTypePictureBytes(bytes);
            else g.ClearPicture(), g.SetLock(true);
        } else {
            g.SetRowHeight(base + 2, 15);
            const QString v = db.GetCellText(g_BreloDB.m_tbl_name, name, key);
            g.SetText(IsBlank(v) ? QString() : v);
        }
        g.SetRow(base + 3), g.SetRowHeight(base + 3, 2), g.SetText(QString());
    }
}

// Read from the grid, so the sheet's columns have the order the operator sees. The print columns
// drop out while the extra fields are off.
std::vector<CExpRecordsDlg::Field> CExpRecordsDlg::ExportedFields() const {
    std::vector<Field> out;
    for (int r = 1; r <= m_fields.GetMaxRows(); ++r) {
        const QString name = m_fields.GetCellText(1, r);
        if (!m_bExtraFields && (name == u"PRTMARK" || name == u"PRTINFO")) continue;
        out.push_back({name, m_fields.GetCellText(2, r)});
    }
    return out;
}

void CExpRecordsDlg::SetProgress(int percent) {
    // The bar moves at most once per percent.
    if (percent == m_lastPercent) return;
    m_lastPercent = percent;
    m_progress.SetPos(percent);
}

// Returns 1 only when the export was written. A missing selection, a refused question, a cancelled
// file dialog and a failed export give 0, and OnCommand then keeps the dialog open.
int CExpRecordsDlg::OnBnClickedExport() {
    m_pSelRows.clear();
    // The walk starts from row 0, the heading, and ends when no positive row number comes back.
    for (int r = m_records.GetNextSelRow(0); r > 0; r = m_records.GetNextSelRow(r)) m_pSelRows.push_back(r);
    if (m_pSelRows.empty() && (!m_records.HasSelection() || m_records.GetSelCount() < 1)) {
        ShowErrorMsgBox(LookupMsgText("M0064"));
        return 0;
    }
    // An empty row list that got past the test above stands for the whole table. ExportToExcel and
    // ExportToDB read it the same way.
    const int count = m_pSelRows.empty() ? m_nTotal : static_cast<int>(m_pSelRows.size());
    if (ShowInfoOkCancelBox(LookupMsgText("M0065") + u' ' + QString::number(count)) != 1) return 0;
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Save;
    req.flags = brelo::OFN_HIDEREADONLY | brelo::OFN_OVERWRITEPROMPT;
    const QString folder = FileDialogStartFolder();
    if (m_nTarget == 1) {
        req.initialPath = folder + QString(g_BreloDB.m_project_name) + QStringLiteral(".xlsx");
        req.defaultExt = QStringLiteral("xlsx;xls");
        req.filter = QStringLiteral("Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls||");
    } else {
        req.initialPath = folder + QString(g_BreloDB.m_project_name) + QStringLiteral(".db");
        req.defaultExt = QStringLiteral("db");
        req.filter = QStringLiteral("Microsoft Access(*.db)|*.db|");
    }
    const brelo::FileDialogResult res = brelo::ShowFileDialog(req);
    if (!res.ok || res.path().isEmpty()) return 0;  // cancelled: nothing to tell
    // The early returns are all above this line, so the wait cursor is ended whenever it was
    // begun.
    BeginFrameWaitCursor();
    const int ok = m_nTarget == 1 ? ExportToExcel(res.path()) : ExportToDB(res.path());
    EndFrameWaitCursor();
    // The row list is valid for one export; it is filled again from the grid at the next click.
    m_pSelRows.clear();
    if (ok) ShowInfoMsgBox(LookupMsgText("M0066"));
    return ok;
}

// Writes the field names as row 0 and one row per chosen record below. Texts are collected from
// the open table first, then pictures are saved one by one and their cells receive the file path.
// Returns 1 after the workbook is saved, else 0.
int CExpRecordsDlg::ExportToExcel(const QString& path) {
    m_lastPercent = -1;
    const QFileInfo fi(path);
    const QString ext = fi.suffix().toLower();
    // Only the suffix "xls", in upper or lower case, selects the older format; any other suffix,
    // or none, is written as xlsx.
    const bool xls = ext == u"xls";
    const int toExport = m_pSelRows.empty() ? m_nTotal : static_cast<int>(m_pSelRows.size());
    // The heading takes one row, so the older format holds one record fewer than its row limit.
    // This is tested before the picture folder or the workbook is created.
    if (xls && static_cast<std::uint32_t>(toExport) + 1 > wb::kMaxXlsRows) {
        ShowErrorMsgBox(LookupMsgTextF("D0002", toExport));
        return 0;
    }
    const QString folderName = PlainName(m_strImageFolder);
    // The pictures go into a folder under the project directory, wherever the workbook itself is
    // saved. The name is appended directly, so m_project_dir has to end with a separator.
    const QString picDir = QString(g_BreloDB.m_project_dir) + folderName + u'/';
    if (HasBoundPicture()) QDir().mkpath(picDir);
    auto writer = xls ? wb::NewXlsWriter(path.toStdString()) : wb::NewXlsxWriter(path.toStdString());
    if (!writer->error().empty()) {
        WriteTraceLog(u"CExpRecordsDlg::ExportToExcel", xls ? u"FAILED.. CREATE EXCEL_XLS" : u"FAILED.. CREATE EXCEL_XLSX");
        ShowErrorMsgBox(LookupMsgText("M0099"));
        return 0;
    }
    WriteTraceLog(u"CExpRecordsDlg::ExportToExcel", u"CHOOSE EXCEL SHEET");
    const std::vector<Field> fields = ExportedFields();
    bool ok = true;
    // The write stands left of "&&", so the remaining headings are still written after a failure
    // while ok stays false.
    for (size_t c = 0; c < fields.size(); ++c) ok = writer->write(0, static_cast<std::uint32_t>(c), fields[c].name.toStdString()) && ok;
    if (!g_BreloDB.OpenDB()) return 0;
    SQLiteWrapper& db = *g_BreloDB.m_card_db;
    db.ClearColumns();
    if (!db.SelectAll(g_BreloDB.m_tbl_name, false)) return 0;
    const int n = db.GetRecordCount(g_BreloDB.m_tbl_name);
    std::vector<SQLiteColumn*> cols;
    SQLiteColumn* keyCol = nullptr;
    // cols runs parallel to fields: cols[c] belongs to fields[c], and a null entry means the table
    // has no such column and its cells stay empty.
    for (const Field& f : fields) {
        SQLiteColumn* col = nullptr;
        for (auto& k : db.GetColumns())
            if (k->GetName() == f.name) col = k.get();
        cols.push_back(col);
    }
    for (auto& k : db.GetColumns())
        if (k->GetName() == u"INDEX_") keyCol = k.get();
    // Values first: saving pictures reopens the connection and drops the records read.
    std::vector<std::pair<int, int>> chosen;  // position, key
    // next moves through the selected rows in step with the records, which needs the rows in
    // ascending order. With rows 2 and 5 selected, position 1 matches the first and position 4 the
    // second.
    size_t next = 0;
    for (int p = 0; p < n; ++p) {
        if (!m_pSelRows.empty()) {
            if (next >= m_pSelRows.size() || p + 1 != m_pSelRows[next]) continue;
            ++next;
        }
        // Without an INDEX_ column the position counted from 1 serves as the key.
        chosen.emplace_back(p, keyCol ? keyCol->GetValue(p).toInt() : p + 1);
    }
    std::vector<std::vector<QString>> texts(chosen.size(), std::vector<QString>(fields.size()));
    for (size_t k = 0; k < chosen.size(); ++k)
        for (size_t c = 0; c < fields.size(); ++c)
            if (fields[c].type == u"String" || fields[c].type == u"LString")
                texts[k][c] = cols[c] ? cols[c]->GetValue(chosen[k].first) : QString();
    // From here on the loop uses only texts and chosen; the column pointers gathered above must
    // not be used any more.
    db.ClearColumns();
    for (size_t k = 0; k < chosen.size() && ok; ++k) {
        QCoreApplication::processEvents();
        const int p = chosen[k].first;
        for (size_t c = 0; c < fields.size() && ok; ++c) {
            QString value = texts[k][c];
            if (fields[c].type != u"String" && fields[c].type != u"LString") {
                // The name holds the field, the record's place in the table and its place in this
                // export. For PHOTO, with the fifth record exported second, it is
                // PHOTO_5_00000002.jpg.
                const QString file = picDir + QStringLiteral("%1_%2_%3.jpg")
                                                  .arg(PlainName(fields[c].name))
                                                  .arg(p + 1)
                                                  .arg(static_cast<int>(k) + 1, 8, 10, QLatin1Char('0'));
                // A file left by an earlier export would otherwise pass the size test below and be
                // taken for this record's picture when nothing is saved.
                QFile::remove(file);
                // A record without a picture gets an empty cell and no file.
                const bool saved =
                    db.SaveBlobToFile(file, g_BreloDB.m_db_path, g_BreloDB.m_tbl_name, fields[c].name, chosen[k].second) &&
                    QFileInfo(file).size() > 0;
                if (!saved) QFile::remove(file);
                else KeepAsJpeg(file);
                value = saved ? file : QString();
            }
            ok = writer->write(static_cast<std::uint32_t>(k) + 1, static_cast<std::uint32_t>(c), value.toStdString());
        }
        // The product is formed in 64 bits so a large record count cannot overflow it, and the
        // divisor is at least 1. The third of 8 records gives 300 / 8 = 37.
        SetProgress(static_cast<int>((static_cast<long long>(k) + 1) * 100 / std::max(1, toExport)));
    }
    SetProgress(100);
    // After a failed write save is not called, because the test stops at ok.
    if (!ok || !writer->save()) {
        WriteTraceLog(u"CExpRecordsDlg::ExportToExcel", u"FAILED.. %s", QString::fromStdString(writer->error()));
        ShowErrorMsgBox(LookupMsgText("M0099"));
        return 0;
    }
    return 1;
}

// Copies the whole card database and then deletes the records that were not chosen from the copy.
// With an empty row list the copy is kept complete. Returns 1 once the target is in place, else 0.
int CExpRecordsDlg::ExportToDB(const QString& path) {
    m_lastPercent = -1;
    // Canonical paths resolve links, so the open card database is recognised as the target under
    // another path too. A target that does not exist yet has no canonical path; its folder is
    // resolved instead and the file name appended.
    const QString own = QFileInfo(g_BreloDB.m_db_path).canonicalFilePath();
    const QFileInfo target(path);
    const QString targetResolved = target.exists() ? target.canonicalFilePath()
                                                   : QFileInfo(target.absolutePath()).canonicalFilePath() + u'/' + target.fileName();
    if (!own.isEmpty() && targetResolved == own) {
        ShowErrorMsgBox(LookupMsgText("M0060"));
        return 0;
    }
    // The keys of the chosen rows, in the order the records are read.
    std::vector<std::int64_t> keep;
    if (!g_BreloDB.OpenDB()) return 0;
    SQLiteWrapper& db = *g_BreloDB.m_card_db;
    if (!m_pSelRows.empty()) {
        db.ClearColumns();
        if (!db.SelectAll(g_BreloDB.m_tbl_name, false)) return 0;
        SQLiteColumn* keyCol = nullptr;
        for (auto& k : db.GetColumns())
            if (k->GetName() == u"INDEX_") keyCol = k.get();
        // Without the key column the chosen rows cannot be named in the copy, so nothing is
        // exported.
        if (!keyCol) return 0;
        // Grid row r shows the record at position r - 1.
        for (int r : m_pSelRows) keep.push_back(keyCol->GetValue(r - 1).toLongLong());
    }
    db.ClearColumns();
    // The connection is closed before the file is copied; keep already holds the keys needed
    // later.
    g_BreloDB.CloseDB();

    // The copy is made and trimmed under a temporary name beside the target
    // and renamed over it only when complete.
    const QString tmp = path + QStringLiteral(".part%1").arg(::getpid());
    // QFile::copy refuses to overwrite, so a leftover of that name has to go first.
    QFile::remove(tmp);
    if (!QFile::copy(g_BreloDB.m_db_path, tmp)) {
        ShowErrorMsgBox(LookupMsgText("M0099"));
        return 0;
    }
    bool ok = true;
    if (!m_pSelRows.empty()) {
        sqlite3* h = nullptr;
        ok = sqlite3_open_v2(tmp.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        // Does nothing once ok is false, so after a failure the later statements are skipped and
        // ok stays false.
        auto exec = [&](const QString& sql) { return ok && sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; };
        // A temporary table lives outside the copied file and does not end up in the export. Its
        // primary key, with the OR IGNORE below, accepts a key that occurs twice without an error.
        ok = exec(QStringLiteral("BEGIN;")) && exec(QStringLiteral("CREATE TEMP TABLE keep_rows (k INTEGER PRIMARY KEY);"));
        sqlite3_stmt* st = nullptr;
        ok = ok && sqlite3_prepare_v2(h, "INSERT OR IGNORE INTO keep_rows VALUES (?);", -1, &st, nullptr) == SQLITE_OK;
        for (size_t i = 0; i < keep.size() && ok; ++i) {
            sqlite3_bind_int64(st, 1, keep[i]);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
            // This part counts up to 90 and leaves the rest for the deletion and the vacuum: the
            // fifth of 10 keys gives 45.
            SetProgress(static_cast<int>((i + 1) * 90 / keep.size()));
        }
        // Finalizing a null statement does nothing, so this also holds when the prepare failed.
        // The statement has to be finished before its table is dropped.
        sqlite3_finalize(st);
        // Left-out records go in one transaction; the vacuum then rewrites the
        // file so none of them stays behind in free pages.
        ok = exec(QStringLiteral("DELETE FROM %1 WHERE INDEX_ NOT IN (SELECT k FROM keep_rows);").arg(QuoteIdent(g_BreloDB.m_tbl_name))) &&
             exec(QStringLiteral("COMMIT;")) && exec(QStringLiteral("DROP TABLE keep_rows;")) && exec(QStringLiteral("VACUUM;"));
        // The message belongs to the connection and has to be read before the close.
        if (!ok && h) WriteTraceLog(u"CExpRecordsDlg::ExportToDB", u"SQLITE ERROR = %s", QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_close(h);
    }
    SetProgress(100);
    if (ok) {
        // On POSIX systems rename replaces an existing target in one step, whereas QFile::rename
        // would refuse. Until then an older export at that path is untouched.
        ok = std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) == 0;
    }
    if (!ok) {
        QFile::remove(tmp);
        ShowErrorMsgBox(LookupMsgText("M0099"));
        return 0;
    }
    return 1;
}

// The grids are attached before InitGrids fills them, and the folder and total texts are set after
// it, since it determines both values.
bool CExpRecordsDlg::OnInitDialog() {
    m_fields.Attach(*this, IDC_FIELDS);
    m_records.Attach(*this, IDC_RECORDS);
    m_detail.Attach(*this, IDC_DETAIL);
    ReplaceControl(IDC_BAR, &m_progress);
    const bool excel = m_nTarget == 1;
    SetWindowText(excel ? QStringLiteral("Export to Excel") : QStringLiteral("Export to DB"));
    SetDlgItemText(IDC_FOLDER_LABEL, excel ? QStringLiteral("Image Folder") : QStringLiteral("Table Name"));
    ShowDlgItem(IDC_EXTRA, excel);
    // An optional hook; it runs before InitGrids, so the grids are built from whatever it leaves
    // in the project data.
    if (m_checkCBDInfo) m_checkCBDInfo();
    InitGrids();
    SetDlgItemText(IDC_FOLDER, m_strImageFolder);
    // For a database export the box shows the table name and cannot be edited.
    EnableDlgItem(IDC_FOLDER, excel);
    SetDlgItemText(IDC_TOTAL, QStringLiteral("Total Records : %1").arg(m_nTotal));
    for (SpreadList* g : {&m_fields, &m_records, &m_detail}) g->SetRangeFont(QStringLiteral("Arial"), 12, 1);
    return true;
}

bool CExpRecordsDlg::OnCommand(int id, int code) {
    (void)code;
    switch (id) {
    case IDC_EXTRA:
        SetExtraFields(IsDlgButtonChecked(IDC_EXTRA) == brelo::BST_CHECKED);
        return true;
    case IDC_EXPORT: {
        // The folder box is read at the last moment, so the export uses what the operator has
        // typed. In a database export it holds the table name and is not read.
        if (m_nTarget == 1) m_strImageFolder = GetDlgItemText(IDC_FOLDER);
        // The workbook export processes events while it runs, so a click on either button could
        // otherwise start a second export or end the dialog in the middle of the first.
        EnableDlgItem(IDC_EXPORT, false);
        EnableDlgItem(IDC_CLOSE, false);
        const int ok = OnBnClickedExport();
        EnableDlgItem(IDC_EXPORT, true);
        EnableDlgItem(IDC_CLOSE, true);
        // After a failure or a cancelled file dialog the dialog stays, with its selection, for
        // another try.
        if (ok) EndDialog(brelo::IDOK);
        return true;
    }
    case IDC_CLOSE:
        EndDialog(brelo::IDCANCEL);
        return true;
    default:
        return false;
    }
}

brelo::LRESULT CExpRecordsDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == brelo::SSM_CLICK && static_cast<int>(wParam) == IDC_RECORDS && lParam) {
        const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam);
        // Row 0 is the heading and has no record, so a click there changes nothing.
        if (cell->Row > 0) ShowRecordDetail(cell->Row);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}
