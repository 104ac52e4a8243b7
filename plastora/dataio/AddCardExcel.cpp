// The Add Card dialog's Excel add: the project's "<name>_Excel_add.bnd"
// names, line by line, a cell of a workbook and the grid row it fills
// ("<column digit><row>, <row name>").
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "database/CBreloDB.h"
#include "database/ProjectUtils.h"
#include "dataio/AddCardDlg.h"
#include "framework/DialogServices.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"
#include "workbook/Workbook.h"

namespace {

constexpr qsizetype kMaxLineBytes = 127;

struct CellEntry {
    int column = 0;
    int row = 0;
    QString name;
};

// "34" is column 3 (C), row 4; anything else gives a number below 1.
void ParseReference(const QString& ref, int& column, int& row) {
    column = row = 0;
    if (ref.isEmpty() || !ref[0].isDigit() || ref[0].unicode() > u'9') return;
    column = ref[0].unicode() - u'0';
    bool ok = false;
    const int r = ref.mid(1).toInt(&ok);
    row = ok ? r : 0;
}

// The entries of the binding file, read as text of the system code page.
std::vector<CellEntry> ReadEntries(const QString& path, bool& readable) {
    std::vector<CellEntry> out;
    QFile f(path);
    readable = f.open(QIODevice::ReadOnly);
    if (!readable) return out;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        line = line.left(kMaxLineBytes);
        const QString text = AnsiToCString(std::string_view(line.constData(), static_cast<size_t>(line.size())));
        CellEntry e;
        ParseReference(text.section(u',', 0, 0).trimmed(), e.column, e.row);
        e.name = text.section(u',', 1, 1).trimmed();
        out.push_back(e);
    }
    return out;
}

std::string XlsxCellText(const wb::Cell& cell) {
    switch (cell.data_type()) {
    case wb::CellType::Boolean: return cell.boolean() ? "TRUE" : "FALSE";
    case wb::CellType::Date:
    case wb::CellType::Number: return cell.formatted();
    case wb::CellType::InlineString:
    case wb::CellType::SharedString:
    case wb::CellType::FormulaString: return cell.to_string();
    default: return {};
    }
}

std::string XlsCellText(const wb::XlsCell& cell) {
    switch (cell.kind) {
    case wb::XlsKind::Int: return std::to_string(cell.integer);
    case wb::XlsKind::Double: {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%f", cell.number);
        return buf;
    }
    case wb::XlsKind::String: return cell.text;
    default: return {};
    }
}

}  // namespace

void CAddCardDlg::OnBnClickedBtnAddcardExcelAdd() {
    if (m_bBusy) return;
    BuildFieldGrid();
    CBreloDB& db = g_BreloDB;
    QString dir = db.m_project_dir.str();
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    const QString bindingFile = dir + db.m_project_name.str() + QStringLiteral("_Excel_add.bnd");
    if (!QFileInfo::exists(bindingFile)) {
        ShowErrorMsgBox(LookupMsgText("M0089"));
        return;
    }
    bool readable = false;
    const std::vector<CellEntry> entries = ReadEntries(bindingFile, readable);
    if (!readable) {
        ShowErrorMsgBox(LookupMsgText("M0089"));
        return;
    }
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Open;
    req.initialPath = FileDialogStartFolder();
    req.defaultExt = QStringLiteral("xlsx;xls");
    req.filter = QStringLiteral("Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls||");
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult chosen = brelo::ShowFileDialog(req);
    if (!chosen.ok || chosen.path().isEmpty()) return;
    const QString path = chosen.path();

    WriteTraceLog(u"CAddCardDlg::OnBnClickedBtnAddcardExcelAdd", u"OPEN EXCEL");
    const QString ext = path.section(u'.', -1).toLower();
    wb::XlsWorkbook xls;
    wb::XlsxWorkbook xlsx;
    const wb::Worksheet* sheet = nullptr;
    bool open = false;
    if (ext == QLatin1String("xls")) {
        open = xls.load(path.toUtf8().toStdString()) && xls.select_sheet(0);
        if (!open) WriteTraceLog(u"CAddCardDlg::OnBnClickedBtnAddcardExcelAdd", u"FAILED.. OPEN EXCEL_XLSX");
    } else {
        if (xlsx.load(path.toUtf8().toStdString()) && xlsx.has_view()) sheet = xlsx.active_sheet();
        open = sheet != nullptr;
        if (!open) WriteTraceLog(u"CAddCardDlg::OnBnClickedBtnAddcardExcelAdd", u"FAILED.. OPEN EXCEL_XLS");
    }
    WriteTraceLog(u"CAddCardDlg::OnBnClickedBtnAddcardExcelAdd", u"CHOOSE EXCEL SHEET");
    if (!open) return;

    for (const CellEntry& e : entries) {
        if (e.column < 1 || e.row < 1) break;
        const std::string bytes =
            sheet ? XlsxCellText(sheet->cell(static_cast<std::uint32_t>(e.column), static_cast<std::uint32_t>(e.row)))
                  : XlsCellText(xls.cell(static_cast<std::uint32_t>(e.row - 1), static_cast<std::uint32_t>(e.column - 1)));
        const QString text = Utf8ToCString(bytes);
        for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
            if (RowName(r) != e.name) continue;
            const bool none = text == QLatin1String("(null)");
            if (RowType(r) != QLatin1String("Image")) {
                m_grid.SetCol(3), m_grid.SetRow(r), m_grid.SetText(none ? QString() : text);
            } else {
                // The workbook's picture file is only read: its copy is shown.
                const QString copy = none ? QString() : Utils::ImageResize(text);
                m_grid.SetCol(3), m_grid.SetRow(r);
                if (copy.isEmpty())
                    m_grid.ClearPicture();
                else
                    m_grid.SetTypePictPicture(copy);
                SetPictureValue(r, copy);
            }
            break;
        }
    }
    if (!sheet) xls.close();
}
