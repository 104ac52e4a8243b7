// The "Import Excel" dialog: a workbook's sheets read into the preview,
// numbers shown as the spreadsheet's General format shows them, the cell
// formats and the title swap.
#include "dataio/ImportExcel.h"

#include <QDir>
#include <QLocale>

#include <QComboBox>
#include <QFileInfo>
#include <cstdio>

#include "database/CBreloDB.h"
#include "dataio/CellFormatDlg.h"
#include "dataio/CellFormats.h"
#include "framework/DialogServices.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"

namespace {

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// "%f" with a zero fraction dropped.
QString DoubleText(double v, bool dropZeros) {
    // "%f" of the largest double has 309 digits before the point; with a sign, the point, six
    // decimals and the closing null that is 318 characters, so 400 hold any value.
    char b[400];
    std::snprintf(b, sizeof b, "%f", v);
    QString s = QString::fromLatin1(b);
    // Only a fraction of six zeros goes, together with its point: 12.000000 becomes 12, while
    // 63.280000 stays as it is.
    if (dropZeros && s.endsWith(QLatin1String(".000000"))) s.chop(7);
    return s;
}

// A .xls number as the format step reads it: as a spreadsheet shows it in
// the General format (up to 15 significant digits, 63.28 and not
// 63.280000, a serial day 32527.75 whole), so the General choice gives
// the amount and the date and time choices the exact day and time.
QString GeneralNumberText(double v) {
    // With 15 digits, 'g' turns to exponent form from 1e15 upwards and below 0.0001. Such a value
    // is written again through "%f", so 1e15 gives 1000000000000000 and not 1e+15.
    const QString g = QString::number(v, 'g', 15);
    return g.contains(u'e') ? DoubleText(v, true) : g;
}

// The controls only this window has; OnCommand handles these three itself and leaves the rest to
// the base.
enum : int { IDC_SHEET = 1634, IDC_FORMAT = 1532, IDC_TEMP_TITLE = 2114 };

// The record view, Import and Cancel.
const ImportControls kControls{1948, 1550, 1527};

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
    };
    // The bar is shorter: the Format button stands beside it.
    AddImportWindowRows(t, kControls, 24, 278, 190, {{Ctl::Button, IDC_FORMAT, u"Format", 262, 278, 50, 14}});
    return t;
}

}  // namespace

// A workbook sheet's data rows as the preview's cells: preview row r is
// sheet row r (the titles are row 0), column c is sheet column c - 1.
class CImportExcelDlg::SheetCells : public brelo::SpreadTextSource {
public:
    explicit SheetCells(const wb::Worksheet* sheet) : sheet_(sheet) {}
    // The titles take preview row 0, so data row 1 is also zero-based sheet row 1, and only the
    // column shifts: preview column 1, row 1 reads cell A2.
    QString CellText(int col, int row) const override {
        return sheet_ ? CImportExcelDlg::XlsxCellText(*sheet_, row, col - 1) : QString();
    }

private:
    // Not owned: the sheet belongs to m_book. The preview is a member of the base class and so
    // outlives the members of the derived dialog, which is why the destructor must detach this
    // source first.
    const wb::Worksheet* sheet_;
};

CImportExcelDlg::CImportExcelDlg(QWidget* parent)
    : CImportDlgBase(ImportExcelTemplate(), kControls, parent, QStringLiteral("Excel Fields"), 0,
                     QStringLiteral("CImportExcelDlg")) {
    m_waitCursorStaysAfterImport = true;
}

// The preview lets the sheet go before the workbook does.
CImportExcelDlg::~CImportExcelDlg() { m_preview.SetTextSource(nullptr, 0, 0); }

// Loads the workbook and chooses the sheet to start on, before the window exists. OnInitDialog
// relies on the names, the count and the current sheet set here, so the dialog may run only after
// this returned 1. On 0 the user has already seen an error box.
int CImportExcelDlg::SetInfo(const QString& path) {
    WriteTraceLog(u"CImportExcelDlg::SetInfo", u"START");
    // Without a dot lastIndexOf gives -1, so the whole path is taken as the extension. Whatever is
    // not "xls" goes to the .xlsx reader, which then reports what it cannot read.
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
        // Drops the separator behind the last name, so that splitting the list gives no empty
        // extra entry for the sheet box.
        m_sheetNames.chop(1);
        // StartSheet checks its index against m_sheetCount and asks the reader m_xlsxMode names,
        // so both must be set by now.
        m_curSheet = StartSheet();
        return 1;
    }
    WriteTraceLog(u"CImportExcelDlg::SetInfo", u"FAILED..OPEN EXCEL");
    // A password is not damage: the user can remove it and import again.
    const auto& large = m_book.too_large();
    // Writes a limit or size in its own unit: a byte figure in units of 2^20 with one decimal,
    // 157286400 giving "150.0 MB", and any other count through M0179.
    const auto amount = [&](std::uint64_t n) {
        return large.bytes ? QStringLiteral("%1 MB").arg(QLocale::c().toString(double(n) / (1 << 20), 'f', 1))
                           : LookupMsgTextF("M0179", QLocale::c().toString(qulonglong(n)));
    };
    // One box at most is shown, and the order decides which: a password first, then a limit
    // exceeded (only the .xlsx reader reports one, by a limit other than zero), then the reader's
    // own error text. For a byte limit the box gives the actual size beside the limit; for a
    // count, the M0180 text takes the place of the size.
    if (m_xlsxMode ? m_book.password_protected() : m_kit.password_protected())
        ShowErrorMsgBox(LookupMsgTextF("M0177", QDir::toNativeSeparators(path)));
    else if (m_xlsxMode && large.limit)
        ShowErrorMsgBox(LookupMsgTextF("M0178", QDir::toNativeSeparators(path),
                                       large.bytes ? amount(large.size) : LookupMsgTextF("M0180", amount(large.limit)),
                                       amount(large.limit)));
    else
        // What the reader found: the part missing, the format, the damage.
        ShowErrorMsgBox(LookupMsgTextF("M0181", QDir::toNativeSeparators(path),
                                       FromUtf8(m_xlsxMode ? m_book.error() : m_kit.error())));
    return 0;
}

void CImportExcelDlg::InitGrids() {
    // The service may be unset, and calling an empty std::function throws.
    if (m_checkCBDInfo) m_checkCBDInfo();
    LoadSpread_IMPORT();
    LoadSpread_BINDING();
    m_binding.SetSelectMode(false);
    m_record.SetReadOnlyStyle();
    m_preview.SetAllEditable(false);
    m_preview.SetActiveCell(1, 1);
    m_preview.SelectActiveRowRange();
}

QString CImportExcelDlg::XlsxCellText(const wb::Worksheet& sheet, int r, int c) {
    // Row and column arrive zero-based, but the reader counts from 1 and takes the column first: r
    // = 0, c = 2 asks for cell(3, 1), which is C1.
    const wb::Cell& cell = sheet.cell(static_cast<std::uint32_t>(c + 1), static_cast<std::uint32_t>(r + 1));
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
    // An error value is shown only in a cell that has a format; RawCellText gives nothing for any
    // error, so the format step never sees error text.
    case T::Error: return cell.has_format() ? FromUtf8(cell.to_string()) : QString();
    case T::Empty: return {};
    }
    return {};
}

QString CImportExcelDlg::CellText(int r, int c) const {
    if (m_xlsxMode) return m_sheet ? XlsxCellText(*m_sheet, r, c) : QString();
    const wb::XlsCell cell = m_kit.cell(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
    switch (cell.kind) {
    case wb::XlsKind::Int: return QString::number(cell.integer);
    // The six decimals stay here, so 12.5 is shown as 12.500000; RawCellText gives 12.5 for the
    // same cell.
    case wb::XlsKind::Double: return DoubleText(cell.number, false);
    case wb::XlsKind::String: return FromUtf8(cell.text);
    case wb::XlsKind::Empty: return {};
    }
    return {};
}

// The value behind a cell, for the format step. Unlike CellText it ignores how the workbook
// displays the number and gives a date as its serial day, so that a newly chosen format starts
// from the value and not from text already formatted.
QString CImportExcelDlg::RawCellText(int r, int c) const {
    if (m_xlsxMode) {
        if (!m_sheet) return {};
        const wb::Cell& cell = m_sheet->cell(static_cast<std::uint32_t>(c + 1), static_cast<std::uint32_t>(r + 1));
        using T = wb::CellType;
        switch (cell.data_type()) {
        case T::Boolean: return cell.boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case T::Empty:
        case T::Error: return {};
        // A workbook counting from 1904 stores 1 January 2024 as 43830; in the 1900 system the
        // same day is 45292, 1462 days more.
        case T::Date: return FromUtf8(wb::PlainDecimal(cell.serial1900()));
        case T::Number:
            // The format step reads days in the 1900 system, whichever the
            // workbook counts in.
            return FromUtf8(wb::IsDateFormat(cell.number_format()) ? wb::PlainDecimal(cell.serial1900())
                                                                   : cell.to_string());
        default: return FromUtf8(cell.to_string());
        }
    }
    const wb::XlsCell cell = m_kit.cell(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
    switch (cell.kind) {
    case wb::XlsKind::Int: return QString::number(cell.integer);
    case wb::XlsKind::Double: return GeneralNumberText(cell.number);
    case wb::XlsKind::String: return FromUtf8(cell.text);
    case wb::XlsKind::Empty: return {};
    }
    return {};
}

int CImportExcelDlg::LoadExcel() {
    WriteTraceLog(u"CImportExcelDlg::LoadExcel", u"START");
    WriteTraceLog(u"CImportExcelDlg::LoadExcel", u"CHOOSE EXCEL SHEET");
    if (m_xlsxMode) {
        // m_curSheet counts from 1 as the sheet box shows it; both readers count from 0.
        m_sheet = m_book.sheet_by_index(static_cast<size_t>(m_curSheet - 1));
        if (!m_sheet) return 0;
        // From A1 to the last used row and column.
        m_rowCount = static_cast<int>(m_sheet->row_count());
        m_colCount = static_cast<int>(m_sheet->column_count());
    } else {
        if (!m_kit.select_sheet(m_curSheet - 1)) return 0;
        m_rowCount = static_cast<int>(m_kit.total_rows());
        m_colCount = static_cast<int>(m_kit.total_cols());
        TellUnreadFormulas();
    }
    // The row count includes the title row: five used rows give four preview rows. The max keeps
    // an empty sheet at 0 instead of -1.
    m_preview.SetMaxRows(std::max(0, m_rowCount - 1));
    m_preview.SetMaxCols(m_colCount);
    // A workbook's sheet keeps its cells: the preview shows its data rows
    // from there. The older format's reader has one current sheet, so its
    // texts are copied into the preview.
    const int copied = m_xlsxMode ? std::min(m_rowCount, 1) : m_rowCount;
    // Row 0 holds the titles, which are copied for both formats because they can be swapped later.
    // For .xlsx the loop ends there, or does not run at all on an empty sheet; for .xls it goes on
    // through the data rows.
    for (int r = 0; r < copied; ++r) {
        for (int c = 0; c < m_colCount; ++c) {
            m_preview.SetRow(r);
            m_preview.SetCol(c + 1);
            m_preview.SetText(CellText(r, c));
        }
    }
    // The source hands out texts from m_sheet on request, so the workbook must stay loaded as long
    // as the preview uses it.
    if (m_xlsxMode) m_preview.SetTextSource(std::make_shared<SheetCells>(m_sheet), m_colCount, std::max(0, m_rowCount - 1));
    return 1;
}

void CImportExcelDlg::TellUnreadFormulas() const {
    const auto& cells = m_kit.unread_formulas();
    if (cells.empty()) return;
    // A few cells by name, the rest counted.
    constexpr std::size_t kNamed = 10;
    QStringList names;
    // Each pair is turned round and made 1-based, so (4, 2) is passed on as 3, 5.
    for (std::size_t i = 0; i < cells.size() && i < kNamed; ++i)
        names << FromUtf8(wb::CellReference(cells[i].second + 1, cells[i].first + 1));
    QString list = names.join(QStringLiteral(", "));
    // With 13 cells, ten are named and M0183 receives 3 as the rest; with ten or fewer the list
    // stands alone.
    if (cells.size() > kNamed) list = LookupMsgTextF("M0183", list, QString::number(cells.size() - kNamed));
    // value() gives an empty name for a position outside the list, where indexing would be out of
    // range.
    ShowErrorMsgBox(LookupMsgTextF("M0184", list, m_sheetNames.split(u'|').value(m_curSheet - 1)));
}

int CImportExcelDlg::LoadSpread_IMPORT() {
    WriteTraceLog(u"CImportExcelDlg::LoadSpread_IMPORT", u"START");
    LoadExcel();
    m_tempTitles.clear();
    for (int c = 0; c < m_colCount; ++c) m_tempTitles << QStringLiteral("TEMP_%1").arg(c);
    // A sheet with titles but no data has one row and still gets the normal record view; only a
    // sheet without any row takes the empty one.
    if (m_rowCount < 1) {
        EmptyRecordView();
    } else {
        LoadSpread_RECORD(1);
    }
    return 1;
}







// Changes to another sheet, counted from 1, and rebuilds all three grids from it. The current
// sheet and numbers out of range are refused, so choosing the same sheet again keeps the bindings
// and converted cells.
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
        // RawCellText reads from m_sheet or from the .xls reader's current sheet, so the right one
        // is selected before the loop.
        m_sheet = m_book.sheet_by_title(sheetName.toStdString());
        if (!m_sheet) return;
    } else if (!m_kit.select_sheet(sheetName.toStdString())) {
        return;
    }
    for (const QString& entry : list.split(u'|', Qt::SkipEmptyParts)) {
        // An entry is a title, a colon and a format code. Splitting at the last colon lets a title
        // contain colons: "Time: start:3" gives the title "Time: start" and code 3.
        const int colon = entry.lastIndexOf(u':');
        if (colon < 0) continue;
        const int col = FindColumn(entry.left(colon));
        const int code = entry.mid(colon + 1).toInt();
        if (col < 0) continue;
        // The text comes from the workbook and not from the preview, so a second format replaces
        // the first instead of converting its result. Row 0 is left out because it holds the
        // titles.
        for (int r = 1; r < m_rowCount; ++r) ConvertCellFormat(r, col, code, RawCellText(r, col - 1));
    }
    LoadSpread_RECORD(1);
}

void CImportExcelDlg::ConvertCellFormat(int row, int col, int code, const QString& text) {
    QString out;
    // When the conversion fails, the cell keeps the text it has.
    if (!cellfmt::ConvertCellText(code, text, out)) return;
    m_preview.SetRow(row);
    m_preview.SetCol(col);
    m_preview.SetText(out);
}





// Exchanges the preview's titles with the stored ones, whatever the state of the box: the first
// click shows TEMP_0 and keeps "Name" in m_tempTitles, the second puts "Name" back. Each click
// must therefore run this exactly once.
void CImportExcelDlg::OnBnClickedChkTempTitle() {
    for (int c = 1; c <= m_colCount && c <= m_tempTitles.size(); ++c) {
        const QString own = m_preview.GetCellText(c, 0);
        m_preview.SetRow(0);
        m_preview.SetCol(c);
        m_preview.SetText(m_tempTitles[c - 1]);
        m_tempTitles[c - 1] = own;
    }
    LoadSpread_BINDING();
    // Whatever the reload put in column 3 is cleared on each row, so after a swap in either
    // direction that column starts empty.
    for (int r = 1; r <= m_binding.GetMaxRows(); ++r) m_binding.SetRow(r), m_binding.SetCol(3), m_binding.SetText(QString());
    LoadSpread_RECORD(1);
}

// Turns the reader's zero-based active sheet into the dialog's count from 1: index 2 of three
// sheets gives 3. An index outside the workbook falls back to the first sheet.
int CImportExcelDlg::StartSheet() const {
    const int index = m_xlsxMode ? static_cast<int>(m_book.active_index()) : m_kit.active_sheet();
    return index >= 0 && index < m_sheetCount ? index + 1 : 1;
}

bool CImportExcelDlg::SheetHidden(int sheet) const {
    if (m_xlsxMode) {
        const wb::Worksheet* ws = m_book.sheet_by_index(static_cast<size_t>(sheet - 1));
        // A sheet that cannot be fetched counts as visible.
        return ws && ws->hidden();
    }
    return m_kit.sheet_hidden(sheet - 1);
}

bool CImportExcelDlg::OnInitDialog() {
    AttachControls();
    // The window opens on the sheet SetInfo chose, the one the workbook's
    // user sees; hidden sheets are listed as such.
    if (auto* sheets = Item<QComboBox>(IDC_SHEET)) {
        sheets->clear();
        const QStringList names = m_sheetNames.split(u'|');
        // Hidden sheets keep their place in the list, since OnCbnSelchangeSheet takes the box
        // index plus 1 as the sheet number; leaving one out would shift all that follow.
        for (int i = 0; i < names.size(); ++i)
            sheets->addItem(SheetHidden(i + 1) ? LookupMsgTextF("M0182", names[i]) : names[i]);
        sheets->setCurrentIndex(m_curSheet - 1);
    }
    InitGrids();
    FinishInit();
    return true;
}


void CImportExcelDlg::OnCbnSelchangeSheet() {
    const auto* sheets = Item<QComboBox>(IDC_SHEET);
    if (!sheets) return;
    // With nothing selected the index is -1, which becomes sheet 0 and is refused by SelectSheet.
    SelectSheet(sheets->currentIndex() + 1);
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

// Unlike the close box, this also ends the wait cursor that RunImportExcel began.
void CImportExcelDlg::OnBnClickedBtnCancel() {
    if (m_kitOpen) m_kit.close();
    // Cleared so that a later close path does not close the reader a second time.
    m_kitOpen = false;
    EndFrameWaitCursor();
    EndDialog(brelo::IDCANCEL);
}

int CImportExcelDlg::ImportFromExcel() { return ImportRows(ChosenRows()); }

void CImportExcelDlg::OnImported() {
    if (!m_xlsxMode) m_kit.close();
    m_kitOpen = false;
}

bool CImportExcelDlg::OnCommand(int id, int code) {
    switch (id) {
    case IDC_SHEET:
        // Other notifications of the sheet box are swallowed: they count as handled but reload
        // nothing.
        if (code == brelo::CBN_SELCHANGE) OnCbnSelchangeSheet();
        return true;
    case IDC_FORMAT: OnBnClickedBtnFormat(); return true;
    case IDC_TEMP_TITLE: OnBnClickedChkTempTitle(); return true;
    default: return CImportDlgBase::OnCommand(id, code);
    }
}

void CImportExcelDlg::OnCloseBox() {
    // The close box: the workbook is closed, the wait cursor left alone.
    if (m_kitOpen) m_kit.close();
    m_kitOpen = false;
}

// Runs the whole import: choose the file, load it, show the dialog. Gives the dialog's result, or
// IDCANCEL when no file was chosen or it could not be loaded.
int RunImportExcel(QWidget* parent) {
    const QString path = ChooseImportSource(QStringLiteral("xlsx;xls"), QStringLiteral("*.xlsx;*.xls"),
                                            QStringLiteral("Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls||"));
    if (path.isEmpty()) return brelo::IDCANCEL;
    BeginFrameWaitCursor();
    CImportExcelDlg dlg(parent);
    if (dlg.SetInfo(path) != 1) {
        // The dialog never opens on this path, so none of its handlers could end the wait cursor
        // begun above.
        EndFrameWaitCursor();
        return brelo::IDCANCEL;
    }
    return dlg.DoModal();
}
