#include "dataio/ImportExcel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <cstdio>

#include "database/CBreloDB.h"
#include "dataio/BindingFiles.h"
#include "dataio/CellFormatDlg.h"
#include "dataio/CellFormats.h"
#include "dataio/ConcatDlg.h"
#include "dataio/DialogKeys.h"
#include "framework/DialogServices.h"
#include "shell/core/MsgBoxes.h"
#include "shell/core/MsgText.h"
#include "shell/core/TraceLog.h"
#include "shell/core/Utils.h"

namespace {

constexpr brelo::COLORREF kLockedRowColor = 0xD3D6FF;
constexpr brelo::COLORREF kTitleColor = 0xFFECDE;

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// "%f" with a zero fraction dropped, as the format step reads .xls numbers.
QString DoubleText(double v, bool dropZeros) {
    char b[400];
    std::snprintf(b, sizeof b, "%f", v);
    QString s = QString::fromLatin1(b);
    if (dropZeros && s.endsWith(QLatin1String(".000000"))) s.chop(7);
    return s;
}

// Values made on Windows hold "\": both separators count alike.
QString Slashes(QString s) { return s.replace(u'\\', u'/'); }

bool Exists(const QString& p) { return !p.isEmpty() && QFileInfo(p).isFile(); }

enum : int {
    IDC_SHEET = 1634, IDC_PREVIEW = 1951, IDC_BINDING = 1953, IDC_RECORD = 1948, IDC_BAR = 1882,
    IDC_IMPORT = 1550, IDC_CANCEL = 1527, IDC_FORMAT = 1532, IDC_BIND_SAVE = 1524, IDC_BIND_LOAD = 1523,
    IDC_TEMP_TITLE = 2114,
};

brelo::DialogTemplate ImportExcelTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2136;
    t.caption = u"Import Excel";
    t.cx = 580;
    t.cy = 300;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Sheet", 7, 9, 24, 8},
        {Ctl::DropDownList, IDC_SHEET, u"", 33, 7, 140, 120},
        {Ctl::CheckBox, IDC_TEMP_TITLE, u"temp title use", 185, 8, 80, 10},
        {Ctl::Custom, IDC_PREVIEW, u"", 7, 24, 430, 130},
        {Ctl::Custom, IDC_BINDING, u"", 7, 160, 430, 110},
        {Ctl::Custom, IDC_RECORD, u"", 442, 24, 131, 246},
        {Ctl::Static, brelo::IDC_STATIC, u"Import Progress", 7, 281, 56, 8},
        {Ctl::Custom, IDC_BAR, u"", 64, 278, 190, 14},
        {Ctl::Button, IDC_FORMAT, u"Format", 262, 278, 50, 14},
        {Ctl::Button, IDC_BIND_SAVE, u"Binding Save", 316, 278, 60, 14},
        {Ctl::Button, IDC_BIND_LOAD, u"Binding Load", 380, 278, 60, 14},
        {Ctl::Button, IDC_IMPORT, u"Import", 465, 278, 52, 14},
        {Ctl::Button, IDC_CANCEL, u"Cancel", 521, 278, 52, 14},
    };
    return t;
}

// Ctrl+A in the preview goes to the dialog's rule instead of the grid's own
// select-all.
class PreviewKeys : public QObject {
public:
    explicit PreviewKeys(CImportExcelDlg* d) : m_d(d) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (m_d->OnPreviewKeyPress(k->key(), k->modifiers() & Qt::ControlModifier)) return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    CImportExcelDlg* m_d;
};

}  // namespace

bool NamesPicture(const QString& value) {
    return value.contains(QLatin1String(".bmp")) || value.contains(QLatin1String(".jpg")) ||
           value.contains(QLatin1String(".jpeg")) || value.contains(QLatin1String(".png")) ||
           (value.contains(QLatin1String(".gif")) && !value.contains(QLatin1String(".gift")));
}

CImportExcelDlg::CImportExcelDlg(QWidget* parent) : Dialog(ImportExcelTemplate(), parent) {
    m_progress.Message(PBM_SETBKCOLOR, 0, 0xC0C0C0);
    m_progress.Message(PBM_SETBARCOLOR, 0, 0xD3D6FF);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
}

CImportExcelDlg::~CImportExcelDlg() {
    if (m_keyFilter) m_preview.removeEventFilter(m_keyFilter.get());
}

int CImportExcelDlg::SetInfo(const QString& path) {
    WriteTraceLog(u"CImportExcelDlg::SetInfo", u"START");
    const QString ext = path.mid(path.lastIndexOf(u'.') + 1).toLower();
    WriteTraceLog(u"CImportExcelDlg::SetInfo", u"strExt = %s", ext);
    m_path = path;
    m_sheetNames.clear();
    bool ok = false;
    if (ext == u"xls") {
        m_xlsxMode = false;
        m_kitOpen = m_kit.load(path.toStdString());
        if (m_kitOpen) {
            m_sheetCount = m_kit.sheet_count();
            for (const auto& n : m_kit.sheet_names()) m_sheetNames += FromUtf8(n) + u'|';
            ok = true;
        }
    } else {
        m_xlsxMode = true;
        // A workbook without a view opens on its first sheet.
        if (m_book.load(path.toStdString())) {
            m_sheetCount = static_cast<int>(m_book.sheet_count());
            for (const auto& t : m_book.sheet_titles()) m_sheetNames += FromUtf8(t) + u'|';
            ok = true;
        }
    }
    if (ok) {
        m_sheetNames.chop(1);
        return 1;
    }
    WriteTraceLog(u"CImportExcelDlg::SetInfo", u"FAILED..OPEN EXCEL");
    ShowErrorMsgBox(LookupMsgText("M0099"));
    return 0;
}

void CImportExcelDlg::InitGrids() {
    if (m_checkCBDInfo) m_checkCBDInfo();
    LoadSpread_IMPORT();
    LoadSpread_BINDING();
    m_binding.SetSelectMode(false);
    m_record.SetReadOnlyStyle();
    m_preview.SetAllEditable(false);
    m_preview.SetActiveCell(1, 1);
    m_preview.SelectActiveRowRange();
}

QString CImportExcelDlg::CellText(int r, int c) const {
    if (m_xlsxMode) {
        if (!m_sheet) return {};
        const wb::Cell& cell = m_sheet->cell(static_cast<std::uint32_t>(c + 1), static_cast<std::uint32_t>(r + 1));
        using T = wb::CellType;
        switch (cell.data_type()) {
        case T::Boolean: return cell.boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case T::Date:
        case T::Number:
            return FromUtf8(cell.has_number_format() ? cell.formatted() : cell.to_string());
        case T::InlineString:
        case T::SharedString: return FromUtf8(cell.to_string());
        case T::FormulaString:
            return cell.has_number_format()
                       ? FromUtf8(ExcelNumberFormatToText(cell.number_format(), cell.to_string()))
                       : FromUtf8(cell.to_string());
        case T::Error: return cell.has_format() ? FromUtf8(cell.to_string()) : QString();
        case T::Empty: return {};
        }
        return {};
    }
    const wb::XlsCell cell = m_kit.cell(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
    switch (cell.kind) {
    case wb::XlsKind::Int: return QString::number(cell.integer);
    case wb::XlsKind::Double: return DoubleText(cell.number, false);
    case wb::XlsKind::String: return FromUtf8(cell.text);
    case wb::XlsKind::Empty: return {};
    }
    return {};
}

QString CImportExcelDlg::RawCellText(int r, int c) const {
    if (m_xlsxMode) {
        if (!m_sheet) return {};
        const wb::Cell& cell = m_sheet->cell(static_cast<std::uint32_t>(c + 1), static_cast<std::uint32_t>(r + 1));
        using T = wb::CellType;
        switch (cell.data_type()) {
        case T::Boolean: return cell.boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case T::Empty:
        case T::Error: return {};
        default: return FromUtf8(cell.to_string());
        }
    }
    const wb::XlsCell cell = m_kit.cell(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
    switch (cell.kind) {
    case wb::XlsKind::Int: return QString::number(cell.integer);
    case wb::XlsKind::Double: return DoubleText(cell.number, true);
    case wb::XlsKind::String: return FromUtf8(cell.text);
    case wb::XlsKind::Empty: return {};
    }
    return {};
}

int CImportExcelDlg::LoadExcel() {
    WriteTraceLog(u"CImportExcelDlg::LoadExcel", u"START");
    WriteTraceLog(u"CImportExcelDlg::LoadExcel", u"CHOOSE EXCEL SHEET");
    if (m_xlsxMode) {
        m_sheet = m_book.sheet_by_index(static_cast<size_t>(m_curSheet - 1));
        if (!m_sheet) return 0;
        // From A1 to the last used row and column.
        m_rowCount = static_cast<int>(m_sheet->row_count());
        m_colCount = static_cast<int>(m_sheet->column_count());
    } else {
        if (!m_kit.select_sheet(m_curSheet - 1)) return 0;
        m_rowCount = static_cast<int>(m_kit.total_rows());
        m_colCount = static_cast<int>(m_kit.total_cols());
    }
    m_preview.SetMaxRows(std::max(0, m_rowCount - 1));
    m_preview.SetMaxCols(m_colCount);
    for (int r = 0; r < m_rowCount; ++r) {
        for (int c = 0; c < m_colCount; ++c) {
            m_preview.SetRow(r);
            m_preview.SetCol(c + 1);
            m_preview.SetText(CellText(r, c));
        }
    }
    return 1;
}

int CImportExcelDlg::LoadSpread_IMPORT() {
    WriteTraceLog(u"CImportExcelDlg::LoadSpread_IMPORT", u"START");
    LoadExcel();
    m_tempTitles.clear();
    for (int c = 0; c < m_colCount; ++c) m_tempTitles << QStringLiteral("TEMP_%1").arg(c);
    if (m_rowCount < 1) {
        m_record.SetMaxCols(1);
        m_record.SetMaxRows(100);
        m_record.SetColWidth(1, 24);
        m_record.SetRow(0);
        m_record.SetCol(1);
        m_record.SetText(QStringLiteral("Excel Fields"));
    } else {
        LoadSpread_RECORD(1);
    }
    return 1;
}

int CImportExcelDlg::FindExcelColumn(const QString& title) const {
    for (int c = 1; c <= m_colCount; ++c)
        if (m_preview.GetCellText(c, 0) == title) return c;
    return -1;
}

void CImportExcelDlg::LoadSpread_BINDING() {
    SpreadList& g = m_binding;
    g.SetMaxCols(5);
    const char* const titles[] = {"DB Fields", "Type", "Matched Fields", "Function", "Excel Fields"};
    const int widths[] = {20, 10, 20, 7, 20};
    for (int c = 1; c <= 5; ++c) {
        g.SetRow(0);
        g.SetCol(c);
        g.SetText(QString::fromLatin1(titles[c - 1]));
        g.SetColWidth(c, widths[c - 1]);
    }
    // Drop-down of the sheet's titles, and the string-column list.
    QStringList drop, strings;
    for (int c = 1; c <= m_colCount; ++c) {
        const QString t = m_preview.GetCellText(c, 0);
        if (t.isEmpty() || t == u"PRTINFO" || t == u"PRTMARK" || t.contains(QLatin1String("_CONFIG"))) continue;
        drop << t;
        if (m_rowCount - 1 > 1 && NamesPicture(m_preview.GetCellText(c, 1).toLower())) continue;
        strings << t + QStringLiteral(":String");
    }
    m_stringColumns = strings.join(u'#');

    struct Row {
        QString name, type;
        bool locked;
    };
    std::vector<Row> rows;
    const int ncols = std::min(g_BreloDB.m_dao_fieldcnt, kMaxDesignFields);
    auto boundTo = [](const QString& column, int* kind) {
        for (int b = 0; b < g_BreloDB.m_binding_len; ++b) {
            const BindingEntry& e = g_BreloDB.m_bindings[static_cast<size_t>(b)];
            if (QString(e.column_name) == column) {
                if (kind) *kind = e.kind;
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < ncols; ++i) {
        const TableColumnEntry& c = g_BreloDB.m_columns[static_cast<size_t>(i)];
        const QString name = c.name;
        if (name == u"PRTINFO" || name == u"PRTMARK" || name == u"INDEX" || name == u"INDEX_" ||
            name.contains(QLatin1String("_CONFIG")) || !boundTo(name, nullptr))
            continue;
        rows.push_back({name, c.type == kTypeBlob ? QStringLiteral("Image") : QStringLiteral("String"), false});
    }
    rows.push_back({QStringLiteral("PRTMARK"), QStringLiteral("String"), true});
    rows.push_back({QStringLiteral("PRTINFO"), QStringLiteral("LString"), true});
    for (int b = 0; b < g_BreloDB.m_binding_len; ++b) {
        const BindingEntry& e = g_BreloDB.m_bindings[static_cast<size_t>(b)];
        if (e.kind == 11) rows.push_back({QString(e.column_name) + QStringLiteral("_CONFIG"), QStringLiteral("String"), true});
    }
    // Matched titles survive a rebuild (a sheet change keeps them).
    QStringList matched;
    for (int r = 1; r <= g.GetMaxRows(); ++r) matched << g.GetCellText(3, r);
    g.SetMaxRows(static_cast<int>(rows.size()));
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<size_t>(r - 1)];
        g.SetRow(r);
        g.SetRowHeight(r, 15);
        g.SetCol(1), g.SetText(row.name), g.SetLock(true);
        g.SetCol(2), g.SetText(row.type), g.SetLock(true);
        g.SetCol(3), g.SetText(r - 1 < matched.size() ? matched[r - 1] : QString()), g.SetLock(true);
        if (row.locked) {
            g.SetRowColor(kLockedRowColor);
            for (int c = 4; c <= 5; ++c) g.SetCol(c), g.SetLock(true);
            continue;
        }
        if (row.type == u"String") g.SetCol(4), g.SetTypeButton(QStringLiteral("Concat"));
        g.SetCol(5), g.SetTypeComboBox(drop.join(u'\t'), false);
    }
}

void CImportExcelDlg::LoadSpread_RECORD(int previewRow) {
    SpreadList& g = m_record;
    g.SetMaxCols(1);
    g.SetMaxRows(3 * m_colCount);
    g.SetColWidth(1, 24);
    g.SetRow(0), g.SetCol(1), g.SetText(QStringLiteral("Excel Fields"));
    for (int c = 1; c <= m_colCount; ++c) {
        const int base = 3 * (c - 1);
        g.SetCol(1);
        g.SetRow(base + 1), g.SetRowHeight(base + 1, 15), g.SetText(m_preview.GetCellText(c, 0));
        g.SetRowColor(kTitleColor);
        const QString v = m_preview.GetCellText(c, previewRow);
        g.SetRow(base + 2);
        if (NamesPicture(v)) {
            g.SetRowHeight(base + 2, 50);
            const QString path = ResolvePicturePath(v);
            if (path.isEmpty()) g.SetText(QString());
            else g.SetTypePictPicture(path);
        } else {
            g.SetRowHeight(base + 2, 15);
            g.SetText(v);
        }
        g.SetRow(base + 3), g.SetRowHeight(base + 3, 2), g.SetText(QString());
    }
}

QString CImportExcelDlg::ResolvePicturePath(const QString& value) {
    const QString v = Slashes(value);
    // Beside the project file, with every "../" removed.
    const QString cbp = Slashes(g_BreloDB.m_cbp_path);
    QString stripped = v;
    stripped.remove(QStringLiteral("../"));
    m_firstCandidate = cbp.left(cbp.lastIndexOf(u'/')) + u'/' + stripped;
    // Relative to the workbook's folder.
    QString folder = Slashes(m_path).left(Slashes(m_path).lastIndexOf(u'/'));
    QString rest = v;
    while (rest.startsWith(QLatin1String("../")) && rest.size() >= 4) {
        rest.remove(0, 3);
        folder = folder.left(std::max<qsizetype>(0, folder.lastIndexOf(u'/')));
    }
    while (rest.startsWith(QLatin1String("./")) && rest.size() >= 3) rest.remove(0, 2);
    m_secondCandidate = folder + u'/' + rest;
    if (!m_pictureFolderAsked && !Exists(v) && !Exists(m_firstCandidate) && !Exists(m_secondCandidate)) {
        m_pictureFolderAsked = true;
        if (ShowInfoOkCancelBox(LookupMsgText("M0128")) == 1 && m_browseImageFolder) {
            const QString chosen = m_browseImageFolder();
            // A cancelled browser leaves no folder: values stay as they are.
            if (!chosen.isEmpty()) m_pictureFolder = Slashes(chosen) + u'/';
        }
    }
    if (m_pictureFolderAsked && !m_pictureFolder.isEmpty()) return m_pictureFolder + v;
    if (Exists(v)) return v;
    if (Exists(m_firstCandidate)) return m_firstCandidate;
    return m_secondCandidate;
}

int CImportExcelDlg::CheckFieldType(const QString& type, const QString& title) {
    if (m_rowCount - 1 < 1) {
        ShowErrorMsgBox(LookupMsgText("M0007"));
        return 0;
    }
    for (int c = 1; c <= m_colCount; ++c) {
        const QString t = m_preview.GetCellText(c, 0);
        if (t != title || t.contains(QLatin1String("=CON"))) continue;
        const QString v = m_preview.GetCellText(c, 1).toLower();
        if (v.isEmpty()) return 1;
        const QString kind = NamesPicture(v) ? QStringLiteral("Image") : QStringLiteral("String");
        return kind == type ? 1 : 0;
    }
    if (type == u"String") {
        for (int c = 1; c <= m_colCount; ++c) {
            const QString t = m_preview.GetCellText(c, 0);
            if (t.contains(QLatin1String("_CONFIG")) && t.contains(title)) return 0;
        }
    }
    return 1;
}

bool CImportExcelDlg::HasMatchedField() const {
    for (int r = 1; r <= m_binding.GetMaxRows(); ++r)
        if (!m_binding.GetCellText(3, r).isEmpty()) return true;
    return false;
}

bool CImportExcelDlg::SelectSheet(int sheet) {
    if (sheet == m_curSheet || sheet < 1 || sheet > m_sheetCount) return false;
    m_curSheet = sheet;
    m_preview.SetMaxRows(0);
    m_preview.SetMaxCols(0);
    LoadSpread_IMPORT();
    LoadSpread_BINDING();
    m_preview.SetActiveCell(1, 1);
    m_preview.SelectActiveRowRange();
    LoadSpread_RECORD(1);
    return true;
}

void CImportExcelDlg::SetFormatList(int count, const QString& list) {
    if (count == 0 || m_sheetNames.isEmpty()) return;
    const QString sheetName = m_sheetNames.split(u'|').value(m_curSheet - 1);
    WriteTraceLog(u"CImportExcelDlg::SetFormatList", u"CHOOSE EXCEL SHEET = %s", sheetName);
    if (m_xlsxMode) {
        m_sheet = m_book.sheet_by_title(sheetName.toStdString());
        if (!m_sheet) return;
    } else if (!m_kit.select_sheet(sheetName.toStdString())) {
        return;
    }
    for (const QString& entry : list.split(u'|', Qt::SkipEmptyParts)) {
        const int colon = entry.lastIndexOf(u':');
        if (colon < 0) continue;
        const int col = FindExcelColumn(entry.left(colon));
        const int code = entry.mid(colon + 1).toInt();
        if (col < 0) continue;
        for (int r = 1; r < m_rowCount; ++r) ConvertCellFormat(r, col, code, RawCellText(r, col - 1));
    }
    LoadSpread_RECORD(1);
}

void CImportExcelDlg::ConvertCellFormat(int row, int col, int code, const QString& text) {
    QString out;
    if (!cellfmt::ConvertCellText(code, text, out)) return;
    m_preview.SetRow(row);
    m_preview.SetCol(col);
    m_preview.SetText(out);
}

bool CImportExcelDlg::BuildImportPlan(ImportPlan& plan) {
    WriteTraceLog(u"CImportExcelDlg::ImportFromExcel", u"#### SATRT IMPORT !!! ####");
    plan.clear();
    auto typeCode = [](const QString& t) {
        return t == u"String" ? kImportText : t == u"Image" ? kImportPicture : t == u"LString" ? kImportLongText : 0;
    };
    for (int r = 1; r <= m_binding.GetMaxRows(); ++r) {
        const QString name = m_binding.GetCellText(1, r);
        const QString type = m_binding.GetCellText(2, r);
        const QString matched = m_binding.GetCellText(3, r);
        ImportBindItem item;
        item.name = name;
        item.type = typeCode(type);
        if (matched.isEmpty()) {
            if (name == u"PRTMARK" || name == u"PRTINFO") {
                const int c = FindExcelColumn(name);
                if (c >= 0) item.sources.push_back(c);
            } else if (name.contains(QLatin1String("_CONFIG"))) {
                continue;
            }
        } else if (!matched.contains(QLatin1String("=CON"))) {
            if (!CheckFieldType(type, matched)) {
                ShowErrorMsgBox(LookupMsgText("M0008"));
                return false;
            }
            const int c = FindExcelColumn(matched);
            if (c >= 0) item.sources.push_back(c);
        } else {
            // Every piece of the concatenation, whatever their number.
            const QString args = matched.mid(matched.indexOf(u'(') + 1);
            for (QString part : args.split(u',')) {
                part = part.trimmed();
                if (part.contains(u')')) part.chop(1);
                item.sources.push_back(FindExcelColumn(part));
            }
        }
        plan.push_back(item);
        if (type == u"Image") {
            ImportBindItem cfg;
            cfg.name = name + QStringLiteral("_CONFIG");
            cfg.type = kImportText;
            const int c = FindExcelColumn(matched + QStringLiteral("_CONFIG"));
            if (c >= 0) cfg.sources.push_back(c);
            plan.push_back(cfg);
        }
    }
    return true;
}

int CImportExcelDlg::ImportFromExcel() {
    ImportPlan plan;
    if (!BuildImportPlan(plan)) return 0;
    ImportWriter writer;
    if (!writer.Begin()) return 0;
    const int before = g_BreloDB.m_card_db->GetRecordCount(g_BreloDB.m_tbl_name);
    std::vector<int> rows = m_selRows;
    if (rows.empty())
        for (int r = 1; r < m_rowCount; ++r) rows.push_back(r);
    // Whole cell texts: the grid's own reading cuts them at 1023 characters.
    const auto text = [&](int k, int col) { return m_preview.TSpread::GetText(col, rows[static_cast<size_t>(k)]); };
    const auto picture = [&](const QString& value) {
        const QString path = ResolvePicturePath(value);
        if (!Exists(path)) return QString();
        return g_BreloDB.m_image_resize ? g_BreloDB.m_image_resize(path) : path;
    };
    const auto progress = [&](int percent) { m_progress.SetPos(percent); };
    const ImportWriter::Outcome out = writer.Write(plan, static_cast<int>(rows.size()), text, picture, progress);
    if (out.ok) return 1;
    // The rows written stay; they leave the selection so a second import
    // adds only the rest. The box counts what the table really gained.
    const int added = g_BreloDB.OpenDB() ? g_BreloDB.m_card_db->GetRecordCount(g_BreloDB.m_tbl_name) - before : out.written;
    g_BreloDB.CloseDB();
    const int stopRow = out.written < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(out.written)] : -1;
    std::vector<int> rest(rows.begin() + std::min<size_t>(static_cast<size_t>(out.written), rows.size()), rows.end());
    m_preview.SelModeSendMessage(1, 0, 0, 0);
    for (int r : rest) m_preview.SelModeSendMessage(6, 1, r, r);
    ShowErrorMsgBox(LookupMsgTextF("D0001", stopRow, added));
    return 0;
}

bool CImportExcelDlg::OnBnClickedBtnImport() {
    if (!HasMatchedField()) {
        ShowErrorMsgBox(LookupMsgText("M0010"));
        return false;
    }
    m_selRows.clear();
    for (int r = m_preview.GetNextSelRow(0); r > 0; r = m_preview.GetNextSelRow(r)) m_selRows.push_back(r);
    int count = static_cast<int>(m_selRows.size());
    if (m_selRows.empty()) {
        if (!m_preview.HasSelection() || m_preview.GetSelCount() < 1) {
            ShowErrorMsgBox(LookupMsgText("M0064"));
            return false;
        }
        count = m_rowCount - 1;
    }
    if (ShowErrorOkCancelBox(LookupMsgText("M0069") + u' ' + QString::number(count)) != 1) {
        m_selRows.clear();
        return false;
    }
    BeginFrameWaitCursor();
    const int ok = ImportFromExcel();
    m_selRows.clear();
    if (ok) {
        if (m_checkCBDInfo) m_checkCBDInfo();
        ShowInfoMsgBox(LookupMsgText("M0009"));
        if (!m_xlsxMode) m_kit.close();
        m_kitOpen = false;
        return true;
    }
    EndFrameWaitCursor();
    return false;
}

void CImportExcelDlg::OnBindingComboChanged(int col, int row) {
    m_binding.SetCol(col);
    m_binding.SetRow(row);
    const QString title = m_binding.GetText();
    m_binding.SetCol(3);
    if (title == u" ") {
        m_binding.SetText(QString());
        return;
    }
    if (CheckFieldType(m_binding.GetCellText(2, row), title)) {
        m_binding.SetText(title);
        return;
    }
    ShowErrorMsgBox(LookupMsgText("M0008"));
    m_binding.SetCol(col);
    m_binding.SetComboCurSel(-1);
}

void CImportExcelDlg::ApplyConcatResult(const QString& expression) {
    const int row = m_binding.GetRow();
    if (expression.isEmpty() || row < 1 || m_binding.GetCellText(2, row) == u"Image") return;
    m_binding.SetCol(3);
    m_binding.SetText(expression);
}

void CImportExcelDlg::OnBnClickedChkTempTitle() {
    for (int c = 1; c <= m_colCount && c <= m_tempTitles.size(); ++c) {
        const QString own = m_preview.GetCellText(c, 0);
        m_preview.SetRow(0);
        m_preview.SetCol(c);
        m_preview.SetText(m_tempTitles[c - 1]);
        m_tempTitles[c - 1] = own;
    }
    LoadSpread_BINDING();
    for (int r = 1; r <= m_binding.GetMaxRows(); ++r) m_binding.SetRow(r), m_binding.SetCol(3), m_binding.SetText(QString());
    LoadSpread_RECORD(1);
}

void CImportExcelDlg::OnBindingSave() {
    WriteTraceLog(u"CImportExcelDlg::OnBnClickedBtnBindingFormatSave", u"START");
    if (!HasMatchedField()) {
        ShowErrorMsgBox(LookupMsgText("M0010"));
        return;
    }
    auto& mgr = BindingMemCopyMgr::GetInstance();
    mgr.DataBindingExport(m_binding, 0);
    mgr.WriteBNDFile(g_BreloDB.m_project_dir, g_BreloDB.m_project_name, &m_binding, 0);
}

void CImportExcelDlg::OnBindingLoad() {
    auto& mgr = BindingMemCopyMgr::GetInstance();
    if (!mgr.ReadBNDFile(g_BreloDB.m_project_dir, g_BreloDB.m_project_name, &m_binding, 0)) {
        WriteTraceLog(u"CImportExcelDlg::OnBnClickedBtnBindingFormatImport", u"FAIL BINDING");
        ShowErrorMsgBox(LookupMsgText("M0090"));
        return;
    }
    mgr.DataBindingImport(m_binding, 0);
}

bool CImportExcelDlg::OnInitDialog() {
    m_preview.Attach(*this, IDC_PREVIEW);
    m_binding.Attach(*this, IDC_BINDING);
    m_record.Attach(*this, IDC_RECORD);
    ReplaceControl(IDC_BAR, &m_progress);
    if (auto* sheets = Item<QComboBox>(IDC_SHEET)) {
        sheets->clear();
        sheets->addItems(m_sheetNames.split(u'|'));
        sheets->setCurrentIndex(0);
    }
    m_curSheet = 1;
    InitGrids();
    for (SpreadList* g : {&m_preview, &m_binding, &m_record}) g->SetRangeFont(QStringLiteral("Arial"), 12, 1);
    m_keyFilter = std::make_unique<PreviewKeys>(this);
    m_preview.installEventFilter(m_keyFilter.get());
    m_preview.setFocus();
    NoDefaultButtons(*this);
    return true;
}

bool CImportExcelDlg::OnPreviewKeyPress(int key, bool ctrl) {
    if (!ctrl || key != Qt::Key_A) return false;
    m_preview.SelectActiveRowRange();
    return true;
}

void CImportExcelDlg::OnCbnSelchangeSheet() {
    const auto* sheets = Item<QComboBox>(IDC_SHEET);
    if (!sheets) return;
    SelectSheet(sheets->currentIndex() + 1);
}

void CImportExcelDlg::OnConcatButton() {
    g_BreloDB.m_concat_expr.clear();
    CConcatDlg dlg(widget());
    dlg.SetFieldList(m_stringColumns);
    if (dlg.DoModal() != brelo::IDOK) return;
    QString& result = g_BreloDB.m_concat_expr;
    if (result.isEmpty()) return;
    int col = 0, row = 0;
    m_binding.GetActiveCell(&col, &row);
    m_binding.SetRow(row);
    if (m_binding.GetCellText(2, m_binding.GetRow()) == u"Image") {
        result.clear();
        return;
    }
    ApplyConcatResult(result);
}

void CImportExcelDlg::OnBnClickedBtnFormat() {
    QStringList titles;
    for (int c = 1; c <= m_colCount; ++c) {
        const QString t = m_preview.GetCellText(c, 0);
        if (!t.isEmpty() && !t.contains(QLatin1String("_CONFIG"))) titles << t;
    }
    CCellFormatDlg dlg(widget());
    dlg.SetFieldList(static_cast<int>(titles.size()), titles.join(u'|'));
    if (dlg.DoModal() == brelo::IDOK) SetFormatList(dlg.m_resultCount, dlg.m_resultList);
}

void CImportExcelDlg::OnBnClickedBtnCancel() {
    if (m_kitOpen) m_kit.close();
    m_kitOpen = false;
    EndFrameWaitCursor();
    EndDialog(brelo::IDCANCEL);
}

bool CImportExcelDlg::OnCommand(int id, int code) {
    switch (id) {
    case IDC_SHEET:
        if (code == brelo::CBN_SELCHANGE) OnCbnSelchangeSheet();
        return true;
    case IDC_BINDING:
        if (code == static_cast<int>(brelo::SSN_BUTTONCLICKED)) OnConcatButton();
        return true;
    case IDC_IMPORT: {
        if (code != brelo::BN_CLICKED) return true;
        EnableDlgItem(IDC_IMPORT, false);
        EnableDlgItem(IDC_CANCEL, false);
        const bool ok = OnBnClickedBtnImport();
        EnableDlgItem(IDC_IMPORT, true);
        EnableDlgItem(IDC_CANCEL, true);
        if (ok) EndDialog(brelo::IDOK);
        return true;
    }
    case IDC_CANCEL: OnBnClickedBtnCancel(); return true;
    case IDC_FORMAT: OnBnClickedBtnFormat(); return true;
    case IDC_BIND_SAVE: OnBindingSave(); return true;
    case IDC_BIND_LOAD: OnBindingLoad(); return true;
    case IDC_TEMP_TITLE: OnBnClickedChkTempTitle(); return true;
    case brelo::IDCANCEL: return true;  // Escape is swallowed
    default: return false;
    }
}

brelo::LRESULT CImportExcelDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    const int id = static_cast<int>(wParam);
    switch (msg) {
    case brelo::SSM_CLICK:
        if (id == IDC_PREVIEW && lParam) {
            const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam);
            if (cell->Row > 0) LoadSpread_RECORD(cell->Row);
        }
        return 0;
    case brelo::SSM_KEYDOWN:
        if (id == IDC_PREVIEW && (lParam == 0x26 || lParam == 0x28)) {
            int col = 0, row = 0;
            m_preview.GetActiveCell(&col, &row);
            if (row > 0) LoadSpread_RECORD(row);
        }
        return 0;
    case brelo::SSM_COMBOSELCHANGE:
        if (id == IDC_BINDING && lParam) {
            const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam);
            OnBindingComboChanged(cell->Col, cell->Row);
        }
        return 0;
    case brelo::WM_CLOSE:
        // The close box: the workbook is closed, the wait cursor left alone.
        if (m_kitOpen) m_kit.close();
        m_kitOpen = false;
        EndDialog(brelo::IDCANCEL);
        return 0;
    default:
        return Dialog::WindowProc(msg, wParam, lParam);
    }
}

int RunImportExcel(QWidget* parent) {
    if (QString(g_BreloDB.m_project_name).isEmpty() || g_BreloDB.m_dao_fieldcnt <= 2) {
        ShowErrorMsgBox(LookupMsgText("M0059"));
        return brelo::IDCANCEL;
    }
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Open;
    req.defaultExt = QStringLiteral("xlsx;xls");
    req.initialPath = QStringLiteral("*.xlsx;*.xls");
    req.filter = QStringLiteral("Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls||");
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult res = brelo::ShowFileDialog(req);
    if (!res.ok || res.path().isEmpty()) return brelo::IDCANCEL;
    BeginFrameWaitCursor();
    CImportExcelDlg dlg(parent);
    if (dlg.SetInfo(res.path()) != 1) {
        EndFrameWaitCursor();
        return brelo::IDCANCEL;
    }
    return dlg.DoModal();
}
