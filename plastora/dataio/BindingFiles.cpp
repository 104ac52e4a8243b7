// The saved column bindings of the imports: a binding list written to and
// read from its file in the project folder, the one list per import kind
// kept in memory, and their transfer to and from a binding grid.
#include "dataio/BindingFiles.h"

#include <QFile>
#include <QSaveFile>

#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

// Cuts white space at the end only and keeps leading spaces. ReadBNDFile depends on it to drop the
// '\r' that stays on a line when CRLF text is split at '\n'.
QString TrimEnd(const QString& s) {
    int n = s.size();
    while (n > 0 && s[n - 1].isSpace()) --n;
    return s.left(n);
}

}  // namespace

QString ImportBindingData::FilePath(const QString& folder, const QString& name) const {
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return dir + name + m_ext;
}

// Writes one item per line in list order, since the position of an item is what ties it to its
// grid row. An empty list still gives a file holding just the UTF-8 mark, which ReadBNDFile reads
// back as an empty list with success.
bool ImportBindingData::WriteBNDFile(const QString& folder, const QString& name) const {
    WriteTraceLog(u"ImportBindingData::WriteBNDFile", u"START");
    QSaveFile file(FilePath(folder, name));
    if (!file.open(QIODevice::WriteOnly)) {
        WriteTraceLog(u"ImportBindingData::WriteBNDFile", u"No pFile");
        return false;
    }
    QByteArray bytes("\xEF\xBB\xBF");
    if (m_items.isEmpty()) WriteTraceLog(u"ImportBindingData::WriteBNDFile", u"No Field");
    for (const QString& item : m_items) {
        // An empty item is written as the word NULL, which DataBindingImport later takes as "leave
        // this row alone".
        bytes += item.isEmpty() ? QByteArray("NULL") : item.trimmed().toUtf8();
        bytes += "\r\n";
    }
    // A short write skips commit(), and QSaveFile then drops its temporary file, so an earlier
    // binding file survives a failed save.
    return file.write(bytes) == bytes.size() && file.commit();
}

// The list is cleared before the file is opened, so a failed read also loses the bindings held in
// memory.
bool ImportBindingData::ReadBNDFile(const QString& folder, const QString& name) {
    m_items.clear();
    QFile file(FilePath(folder, name));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray all = file.readAll();
    if (all.startsWith("\xEF\xBB\xBF")) all.remove(0, 3);
    if (all.isEmpty()) return true;
    // Lines of any length are read whole.
    QList<QByteArray> lines = all.split('\n');
    // The line end after the last item leaves an empty piece behind the split: "A\r\nB\r\n" gives
    // three pieces for two items.
    if (lines.last().isEmpty()) lines.removeLast();
    for (const QByteArray& line : lines) m_items << TrimEnd(QString::fromUtf8(line));
    return true;
}

BindingMemCopyMgr::BindingMemCopyMgr()
    : m_lists{ImportBindingData(QStringLiteral(".Excel.bnd")), ImportBindingData(QStringLiteral(".DB.bnd")),
              ImportBindingData(QStringLiteral(".Text.bnd"))} {}

BindingMemCopyMgr& BindingMemCopyMgr::GetInstance() {
    static BindingMemCopyMgr mgr;
    return mgr;
}

// The pointer leads into the single manager's own array: callers share the list and must not
// delete it.
ImportBindingData* BindingMemCopyMgr::GetBindingData(int index) {
    return index >= 0 && index < 3 ? &m_lists[static_cast<size_t>(index)] : nullptr;
}

// Replaces the list with column 3 of the grid. Row r becomes item r - 1, and empty cells are kept
// so that later rows do not move up.
void BindingMemCopyMgr::DataBindingExport(SpreadList& grid, int index) {
    ImportBindingData* list = GetBindingData(index);
    if (!list) return;
    list->m_items.clear();
    const int rows = grid.GetMaxRows();
    WriteTraceLog(u"BindingMemCopyMgr::DataBindingExport", u"dataCnt = %d", rows);
    for (int r = 1; r <= rows; ++r) {
        const QString t = grid.GetCellText(3, r);
        if (t == u"PRTMARK") break;
        list->m_items << TrimEnd(t);
    }
}

bool BindingMemCopyMgr::WriteBNDFile(const QString& folder, const QString& name, SpreadList*, int index) {
    ImportBindingData* list = GetBindingData(index);
    return list && list->WriteBNDFile(folder, name);
}

bool BindingMemCopyMgr::ReadBNDFile(const QString& folder, const QString& name, SpreadList*, int index) {
    ImportBindingData* list = GetBindingData(index);
    return list && list->ReadBNDFile(folder, name);
}

void BindingMemCopyMgr::DataBindingImport(SpreadList& grid, int index) {
    ImportBindingData* list = GetBindingData(index);
    if (!list) return;
    if (list->m_items.isEmpty()) {
        ShowErrorMsgBox(LookupMsgText("M0010"));
        return;
    }
    const int rows = grid.GetMaxRows();
    WriteTraceLog(u"BindingMemCopyMgr::DataBindingImport", u"data.GetMaxRows() = %d", rows);
    for (int r = 1; r <= rows; ++r) {
        // Rows past the end of the list get an empty entry, which is not skipped below, so their
        // cells are cleared.
        const QString entry = r - 1 < list->m_items.size() ? list->m_items[r - 1] : QString();
        WriteTraceLog(u"BindingMemCopyMgr::DataBindingImport", u"ExportData = %s", entry);
        if (entry == u"NULL") continue;
        if (grid.GetCellText(3, r) == u"PRTMARK") break;
        grid.SetRow(r);
        grid.SetCol(3);
        grid.SetText(entry.trimmed());
        // The title drop-down in column 5 is left alone for the database list (index 1) and for
        // "=CON" expressions, which are built from several columns.
        if (index != 1 && !entry.contains(QLatin1String("=CON"))) {
            grid.SetCol(5);
            grid.SetText(entry.trimmed());
        }
    }
}
