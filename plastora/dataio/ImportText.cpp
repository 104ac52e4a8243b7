// The "Import Text" dialog: a comma-separated file decoded by its byte
// order mark, UTF-8 or the system code page, split into records and shown
// in the preview with the first record as titles.
#include "dataio/ImportText.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <memory>

#include "database/CBreloDB.h"
#include "framework/DialogServices.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"

namespace {

// The record view, Import and Cancel.
const ImportControls kControls{1958, 1554, 1531};

brelo::DialogTemplate ImportTextTemplate() {
    brelo::DialogTemplate t;
    t.id = 2138;
    t.caption = u"Import Text";
    t.cx = 580;
    t.cy = 284;
    AddImportWindowRows(t, kControls, 7, 262, 230);
    return t;
}

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool IsValidUtf8(const char* p, qsizetype n) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c == 0xE0) more = 2, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) more = 2;
        else if (c == 0xED) more = 2, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) more = 2;
        else if (c == 0xF0) more = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) more = 3;
        else if (c == 0xF4) more = 3, hi = 0x8F;
        else return false;
        if (i + more >= n) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (int k = 2; k <= more; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += more + 1;
    }
    return true;
}

// The file's text as UTF-8 and where it starts (after a byte-order mark).
// A byte-order mark says what the file is (UTF-8, UTF-16 of either byte
// order) whatever the setting; without one the file's own bytes are taken
// when they are UTF-8 and UTF-8 is set, else its text goes through the
// system code page.
void DecodeInPlace(QByteArray& bytes, bool utf8, qsizetype& start) {
    start = 0;
    const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
    if (le || be) {
        QStringDecoder decode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decode(QByteArrayView(bytes).sliced(2));
        bytes = QByteArray();  // the file's bytes go before the copy is made
        bytes = text.toUtf8();
        return;
    }
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if ((utf8 || bom) && IsValidUtf8(bytes.constData() + bom, bytes.size() - bom)) {
        start = bom;
        return;
    }
    bytes = AnsiToCString(std::string_view(bytes.constData() + bom, static_cast<size_t>(bytes.size() - bom))).toUtf8();
}

// The code point of the UTF-8 sequence at p (valid UTF-8), and its length.
char32_t CodePointAt(const unsigned char* p, int& length) {
    if (p[0] < 0x80) return length = 1, p[0];
    if (p[0] < 0xE0) return length = 2, char32_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
    if (p[0] < 0xF0) return length = 3, char32_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
    return length = 4, char32_t((p[0] & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F));
}

// [b, e) of text without the white space QString::trimmed takes off.
void Trim(const QByteArray& text, qsizetype& b, qsizetype& e) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.constData());
    while (b < e) {
        int n = 1;
        if (!QChar::isSpace(CodePointAt(s + b, n))) break;
        b += n;
    }
    while (e > b) {
        qsizetype at = e - 1;
        while (at > b && (s[at] & 0xC0) == 0x80) --at;
        int n = 1;
        if (!QChar::isSpace(CodePointAt(s + at, n))) break;
        e = at;
    }
}

// One field of a comma-separated record starting at b. A field whose first
// character (after blanks) is a double quote runs to the matching closing
// quote and may hold commas, line breaks and doubled quotes (one quote
// each); text after the closing quote up to the delimiter is kept, trimmed.
// A quote that is never closed is an ordinary character. An unquoted field
// runs to the next comma or past the line break, trimmed.
struct CsvField {
    qsizetype b = 0, e = 0;     // the value: in the text, or in the decoded buffer when `copied`
    qsizetype next = 0;         // where the next field starts
    bool lastInRecord = false;  // the record ends after this field
    bool rawEmpty = false;      // no byte at all before the delimiter
    bool copied = false;
};

// The first comma or line feed at or after b, or `size`.
qsizetype NextDelimiter(const QByteArray& text, qsizetype b, qsizetype size) {
    const char* s = text.constData();
    for (qsizetype i = b; i < size; ++i)
        if (s[i] == ',' || s[i] == '\n') return i;
    return size;
}

CsvField ScanCsvField(const QByteArray& text, qsizetype b, qsizetype size, QByteArray* decoded) {
    const char* s = text.constData();
    CsvField f;
    qsizetype q = b;
    while (q < size && (s[q] == ' ' || s[q] == '\t')) ++q;
    qsizetype close = -1;
    bool doubled = false;
    if (q < size && s[q] == '"') {
        for (qsizetype i = q + 1; i < size; ++i) {
            if (s[i] != '"') continue;
            if (i + 1 < size && s[i + 1] == '"') {
                doubled = true;
                ++i;
                continue;
            }
            close = i;
            break;
        }
    }
    const qsizetype from = close >= 0 ? close + 1 : b;
    const qsizetype d = NextDelimiter(text, from, size);
    f.lastInRecord = d >= size || s[d] == '\n';
    f.next = d < size ? d + 1 : size;
    f.rawEmpty = d == b && d < size && s[d] == ',';  // a lone line break counts as text
    if (close < 0) {
        // Unquoted: to the comma, or up to and with the line break.
        f.b = b;
        f.e = d < size && s[d] == '\n' ? d + 1 : d;
        Trim(text, f.b, f.e);
        return f;
    }
    qsizetype rb = close + 1, re = d;
    Trim(text, rb, re);
    if (!doubled && rb == re) {
        f.b = q + 1;
        f.e = close;
        return f;
    }
    if (!decoded) return f;
    f.copied = true;
    f.b = decoded->size();
    for (qsizetype i = q + 1; i < close; ++i) {
        decoded->append(s[i]);
        if (s[i] == '"') ++i;  // the second of a doubled pair
    }
    decoded->append(s + rb, re - rb);
    f.e = decoded->size();
    return f;
}

// The data lines of a table as the preview's cells: preview row r is line r.
class TableCells : public brelo::SpreadTextSource {
public:
    explicit TableCells(std::shared_ptr<const TextTable> table) : table_(std::move(table)) {}
    QString CellText(int col, int row) const override { return table_->Cell(row, col - 1); }
    QString CellShownText(int col, int row) const override { return table_->ShownCell(row, col - 1); }

private:
    std::shared_ptr<const TextTable> table_;
};

}  // namespace

QByteArrayView TextTable::Bytes(int line, int field) const {
    if (line < 0 || line >= lineCount || field < 0 || field >= headerCount) return {};
    const std::size_t at =
        (static_cast<std::size_t>(line) * static_cast<std::size_t>(headerCount) + static_cast<std::size_t>(field)) * 2;
    return QByteArrayView(text.constData() + spans[at], static_cast<qsizetype>(spans[at + 1]));
}

QString TextTable::Cell(int line, int field) const { return QString::fromUtf8(Bytes(line, field)); }

QString TextTable::ShownCell(int line, int field) const {
    const QByteArrayView bytes = Bytes(line, field);
    // A shown text's characters take at most four bytes each; one more
    // character tells that the text goes on. The cut falls between two
    // characters.
    const qsizetype limit = 4 * (brelo::kShownTextLength + 1);
    const char* s = bytes.data();
    qsizetype n = bytes.size();
    if (n > limit) {
        n = limit;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        QString head = QString::fromUtf8(s, n);
        // The text is longer than what was converted: cut it in any case.
        if (head.size() <= brelo::kShownTextLength) head.append(QChar(0x2026));
        else head = brelo::ShownText(head);
        return head;
    }
    return brelo::ShownText(QString::fromUtf8(s, n));
}

QStringList TextTable::Line(int line) const {
    QStringList out;
    for (int k = 0; k < headerCount; ++k) out << Cell(line, k);
    return out;
}

bool ReadTextTable(const QString& path, bool utf8, TextTable& table) {
    table = {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    table.text = f.readAll();
    qsizetype start = 0;
    DecodeInPlace(table.text, utf8, start);
    // NUL characters are no text: a value holding one would be cut there
    // wherever it is read as text. They are left out, and where they stood
    // (in the text without them) tells their records afterwards.
    std::vector<qsizetype> nuls;
    {
        char* d = table.text.data();
        const qsizetype n = table.text.size();
        qsizetype to = static_cast<qsizetype>(std::find(d + start, d + n, '\0') - d);
        for (qsizetype from = to; from < n; ++from) {
            if (d[from] == '\0') {
                if (nuls.empty() || nuls.back() != to) nuls.push_back(to);
                continue;
            }
            d[to++] = d[from];
        }
        table.text.truncate(to);
    }
    const QByteArray& text = table.text;
    const qsizetype size = text.size();
    if (static_cast<std::uint64_t>(size) >= 0xFFFFFFFFull) {
        table = {};
        return false;
    }
    if (start >= size) {
        table.text.clear();
        return true;
    }
    // The titles: the first record's fields before its first empty one (its
    // line break counts as text).
    {
        bool last = false;
        for (qsizetype b = start; b < size && !last;) {
            const CsvField f = ScanCsvField(text, b, size, nullptr);
            if (f.rawEmpty) break;
            ++table.headerCount;
            last = f.lastInRecord;
            b = f.next;
        }
    }
    // Each record split into that many fields; fields past the titles' count
    // are dropped, missing ones are empty.
    const int fields = table.headerCount;
    QByteArray decoded;  // fields that differ from their bytes in the file, appended after the text
    auto nul = nuls.begin();
    for (qsizetype b = start; b < size;) {
        const qsizetype recordStart = b;
        bool last = false;
        for (int k = 0; k < fields; ++k) {
            qsizetype fb = 0, fe = 0;
            if (!last) {
                const CsvField f = ScanCsvField(text, b, size, &decoded);
                if (f.copied) {
                    fb = size + f.b;
                    fe = size + f.e;
                } else {
                    fb = f.b;
                    fe = f.e;
                }
                last = f.lastInRecord;
                b = f.next;
            }
            table.spans.push_back(static_cast<std::uint32_t>(fb));
            table.spans.push_back(static_cast<std::uint32_t>(fe - fb));
        }
        while (!last && b < size) {
            const CsvField f = ScanCsvField(text, b, size, nullptr);
            last = f.lastInRecord;
            b = f.next;
        }
        // A NUL between this record's start and the next one's was in it
        // (one at the very end of the file belongs to the last record).
        if (nul != nuls.end() && *nul >= recordStart && (*nul < b || b >= size)) {
            table.nulLines.push_back(table.lineCount);
            while (nul != nuls.end() && (*nul < b || b >= size)) ++nul;
        }
        ++table.lineCount;
        if (static_cast<std::uint64_t>(size + decoded.size()) >= 0xFFFFFFFFull) {
            table = {};
            return false;
        }
    }
    if (!decoded.isEmpty()) {
        table.text.append(decoded);
        table.text.squeeze();
    }
    return true;
}

CImportTextDlg::CImportTextDlg(QWidget* parent)
    : CImportDlgBase(ImportTextTemplate(), kControls, parent, QStringLiteral("Text Fields"), 2,
                     QStringLiteral("CImportTextDlg")) {
    m_progress.SetShowPercent(true);
}

bool CImportTextDlg::LoadText() {
    auto t = std::make_shared<TextTable>();
    if (!ReadTextTable(m_path, m_utf8, *t)) return false;
    m_rowCount = t->LineCount();
    m_colCount = t->headerCount;
    m_preview.SetMaxRows(std::max(0, m_rowCount - 1));
    m_preview.SetMaxCols(m_colCount);
    for (int k = 0; k < m_colCount && m_rowCount > 0; ++k) {
        m_preview.SetRow(0);
        m_preview.SetCol(k + 1);
        m_preview.SetText(t->Cell(0, k));
    }
    // The data lines stay in the table; the preview shows them from there.
    m_preview.SetTextSource(std::make_shared<TableCells>(t), m_colCount, std::max(0, m_rowCount - 1));
    m_table = t;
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
    AttachControls();
    if (m_checkCBDInfo) m_checkCBDInfo();
    if (!LoadText()) {
        WriteTraceLog(u"CImportTextDlg::OnInitDialog", u"FAIL FileLoad");
        PostMessage(brelo::WM_CLOSE);
        return true;
    }
    InitGrids();
    FinishInit();
    const QString nul = NulMessage();
    if (!nul.isEmpty()) {
        WriteTraceLog(u"CImportTextDlg::OnInitDialog", u"NUL LEFT OUT");
        ShowInfoMsgBox(nul);
    }
    return true;
}

QString CImportTextDlg::RowList(const std::vector<int>& rows) {
    constexpr int kRuns = 12;
    QStringList runs;
    std::size_t i = 0;
    for (; i < rows.size() && runs.size() < kRuns;) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        const auto name = [](int row) { return row == 0 ? LookupMsgText("M0191") : QString::number(row); };
        runs << (i == j ? name(rows[i]) : name(rows[i]) + u'-' + QString::number(rows[j]));
        i = j + 1;
    }
    QString text = runs.join(QStringLiteral(", "));
    if (i < rows.size()) text += u' ' + LookupMsgTextF("M0192", static_cast<int>(rows.size()));
    return text;
}

QString CImportTextDlg::NulMessage() const {
    if (!m_table || m_table->nulLines.empty()) return {};
    return LookupMsgTextF("M0190", QDir::toNativeSeparators(m_path), RowList(m_table->nulLines));
}

int CImportTextDlg::ImportFromSource() {
    std::vector<int> rows;
    const int last = m_rowCount - 1;
    // The listed rows are ascending: one pass over both.
    auto listed = m_selRows.begin();
    for (int r = 1; r <= last; ++r) {
        if (!m_selRows.empty()) {
            while (listed != m_selRows.end() && *listed < r) ++listed;
            if (listed == m_selRows.end()) break;
            if (*listed != r) continue;
        }
        // Rows whose cells are all empty use no record number.
        bool blank = true;
        for (int c = 1; c <= m_colCount && blank; ++c) blank = m_table->Bytes(r, c - 1).isEmpty();
        if (!blank) rows.push_back(r);
    }
    return ImportRows(rows, 0);
}

QString CImportTextDlg::SourceText(int previewRow, int column) const {
    return m_table ? m_table->Cell(previewRow, column - 1) : CImportDlgBase::SourceText(previewRow, column);
}

int RunImportText(QWidget* parent) {
    const QString path = ChooseImportSource(QStringLiteral("csv;txt"), QString(),
                                            QStringLiteral("CSV, sTXT Files (*.csv;*.txt)|*.csv;*.txt|"));
    if (path.isEmpty()) return brelo::IDCANCEL;
    CImportTextDlg dlg(parent);
    dlg.SetFilePath(path);
    return dlg.DoModal();
}
