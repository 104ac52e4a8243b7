#include "dataio/ImportText.h"

#include <QFile>
#include <QStringDecoder>

#include "database/CBreloDB.h"
#include "framework/DialogServices.h"
#include "shell/core/MsgBoxes.h"
#include "shell/core/MsgText.h"
#include "shell/core/TraceLog.h"
#include "shell/core/Utils.h"

namespace {

enum : int {
    IDC_BINDING = 1953, IDC_RECORD = 1958, IDC_PREVIEW = 1951, IDC_BAR = 1882, IDC_IMPORT = 1554,
    IDC_CANCEL = 1531, IDC_BIND_SAVE = 1524, IDC_BIND_LOAD = 1523,
};

brelo::DialogTemplate ImportTextTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2138;
    t.caption = u"Import Text";
    t.cx = 580;
    t.cy = 284;
    t.controls = {
        {Ctl::Custom, IDC_PREVIEW, u"", 7, 7, 430, 130},
        {Ctl::Custom, IDC_BINDING, u"", 7, 143, 430, 110},
        {Ctl::Custom, IDC_RECORD, u"", 442, 7, 131, 246},
        {Ctl::Static, brelo::IDC_STATIC, u"Import Progress", 7, 265, 56, 8},
        {Ctl::Custom, IDC_BAR, u"", 64, 262, 230, 14},
        {Ctl::Button, IDC_BIND_SAVE, u"Binding Save", 316, 262, 60, 14},
        {Ctl::Button, IDC_BIND_LOAD, u"Binding Load", 380, 262, 60, 14},
        {Ctl::Button, IDC_IMPORT, u"Import", 465, 262, 52, 14},
        {Ctl::Button, IDC_CANCEL, u"Cancel", 521, 262, 52, 14},
    };
    return t;
}

QString Decode(const QByteArray& bytes, bool utf8) {
    if (utf8) {
        QByteArray b = bytes;
        if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = dec.decode(b);
        if (!dec.hasError()) return s;
        return AnsiToCString(std::string_view(b.constData(), static_cast<size_t>(b.size())));
    }
    return AnsiToCString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace

bool ReadTextTable(const QString& path, bool utf8, TextTable& table) {
    table = {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString text = Decode(f.readAll(), utf8);
    // Lines with their breaks; lines of any length are read whole.
    QStringList raw;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype nl = text.indexOf(u'\n', start);
        const qsizetype end = nl < 0 ? text.size() : nl + 1;
        raw << text.mid(start, end - start);
        start = end;
    }
    if (raw.isEmpty()) return true;
    for (const QString& field : raw.front().split(u',')) {
        if (field.isEmpty()) break;
        ++table.headerCount;
    }
    for (const QString& line : raw) {
        const QStringList fields = line.split(u',');
        QStringList row;
        for (int k = 0; k < table.headerCount; ++k) row << (k < fields.size() ? fields[k].trimmed() : QString());
        table.lines.push_back(row);
    }
    return true;
}

CImportTextDlg::CImportTextDlg(QWidget* parent)
    : CImportDlgBase(ImportTextTemplate(), parent, QStringLiteral("Text Fields"), 2, QStringLiteral("CImportTextDlg")) {
    m_progress.SetShowPercent(true);
}

bool CImportTextDlg::LoadText() {
    TextTable t;
    if (!ReadTextTable(m_path, m_utf8, t)) return false;
    m_rowCount = static_cast<int>(t.lines.size());
    m_colCount = t.headerCount;
    m_preview.SetMaxRows(std::max(0, m_rowCount - 1));
    m_preview.SetMaxCols(m_colCount);
    for (int n = 0; n < m_rowCount; ++n)
        for (int k = 0; k < m_colCount; ++k) {
            m_preview.SetRow(n);
            m_preview.SetCol(k + 1);
            m_preview.SetText(t.lines[static_cast<size_t>(n)][k]);
        }
    for (int k = 1; k <= m_colCount; ++k) m_preview.SetColWidth(k, 15);
    return true;
}

void CImportTextDlg::InitGrids() {
    if (m_rowCount <= 1) EmptyRecordView();
    else LoadSpread_RECORD(1);
    LoadSpread_BINDING();
    m_binding.SetSelectMode(false);
    m_record.SetReadOnlyStyle();
    m_preview.SetAllEditable(false);
    m_preview.SetActiveCell(1, 1);
    m_preview.SelectActiveRowRange();
}

bool CImportTextDlg::OnInitDialog() {
    WriteTraceLog(u"CImportTextDlg::OnInitDialog", u"START");
    AttachControls(IDC_PREVIEW, IDC_BINDING, IDC_RECORD, IDC_BAR);
    if (m_checkCBDInfo) m_checkCBDInfo();
    if (!LoadText()) {
        WriteTraceLog(u"CImportTextDlg::OnInitDialog", u"FAIL FileLoad");
        PostMessage(brelo::WM_CLOSE);
        return true;
    }
    InitGrids();
    FinishInit();
    return true;
}

int CImportTextDlg::ImportFromText() {
    std::vector<int> rows;
    const int last = m_rowCount - 1;
    for (int r = 1; r <= last; ++r) {
        if (!m_selRows.empty() && std::find(m_selRows.begin(), m_selRows.end(), r) == m_selRows.end()) continue;
        // Rows whose cells are all empty use no record number.
        bool blank = true;
        for (int c = 1; c <= m_colCount && blank; ++c) blank = m_preview.GetCellText(c, r).isEmpty();
        if (!blank) rows.push_back(r);
    }
    return ImportRows(rows, 0);
}

bool CImportTextDlg::OnBnClickedBtnImport() {
    if (!PrepareImport()) return false;
    BeginFrameWaitCursor();
    const int ok = ImportFromText();
    m_selRows.clear();
    EndFrameWaitCursor();
    if (!ok) return false;
    if (m_checkCBDInfo) m_checkCBDInfo();
    ShowInfoMsgBox(LookupMsgText("M0009"));
    return true;
}

bool CImportTextDlg::OnCommand(int id, int code) {
    switch (id) {
    case IDC_BINDING:
        if (code == static_cast<int>(brelo::SSN_BUTTONCLICKED)) OnConcatButton();
        return true;
    case IDC_IMPORT: {
        if (code == brelo::BN_CLICKED) RunImport(IDC_IMPORT, IDC_CANCEL, [this] { return OnBnClickedBtnImport(); });
        return true;
    }
    case IDC_CANCEL: EndDialog(brelo::IDCANCEL); return true;
    case IDC_BIND_SAVE: OnBindingSave(); return true;
    case IDC_BIND_LOAD: OnBindingLoad(); return true;
    case brelo::IDCANCEL: return true;  // Escape is swallowed
    default: return false;
    }
}

brelo::LRESULT CImportTextDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (GridNotification(msg, wParam, lParam)) return 0;
    if (msg == brelo::WM_CLOSE) {
        EndDialog(brelo::IDCANCEL);
        return 0;
    }
    return CImportDlgBase::WindowProc(msg, wParam, lParam);
}

int RunImportText(QWidget* parent) {
    if (!CheckImportProject()) return brelo::IDCANCEL;
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Open;
    req.defaultExt = QStringLiteral("csv;txt");
    req.filter = QStringLiteral("CSV, sTXT Files (*.csv;*.txt)|*.csv;*.txt|");
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult res = brelo::ShowFileDialog(req);
    if (!res.ok || res.path().isEmpty()) return brelo::IDCANCEL;
    CImportTextDlg dlg(parent);
    dlg.SetFilePath(res.path());
    return dlg.DoModal();
}
