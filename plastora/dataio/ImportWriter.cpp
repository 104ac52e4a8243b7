// The import writer: reads the plan and the column list once, inserts each
// row through one prepared statement in one transaction and moves the
// progress bar at most once per percent.
#include "dataio/ImportWriter.h"

#include <QFileInfo>

#include "database/CBreloDB.h"

// Write sets this to 1 once its insert has succeeded; a failed import leaves it as it was.
int FieldsChangedFlag = 0;

// Fixes the number of the first new row: firstWhenEmpty for a table without records, else the
// highest index plus one, so 40 gives 41. On failure m_begun stays false, and Write then tries
// again with the default argument.
bool ImportWriter::Begin(int firstWhenEmpty) {
    m_begun = false;
    if (!g_BreloDB.OpenDB() || !g_BreloDB.SQLite_GetFieldListInTable()) return false;
    SQLiteWrapper& db = *g_BreloDB.m_card_db;
    const QString table = g_BreloDB.m_tbl_name;
    m_first = db.GetRecordCount(table) < 1 ? firstWhenEmpty : db.GetMaxIndex(table) + 1;
    db.ClearColumns();
    m_begun = true;
    return true;
}

ImportWriter::Outcome ImportWriter::Write(const ImportPlan& plan, int rows, const TextSource& text,
                                          const PictureSource& picture, const Progress& progress) {
    Outcome out;
    if (!m_begun && !Begin()) return out;
    // The numbering serves one Write. Another call goes through Begin again and counts on from the
    // rows now in the table instead of reusing m_first.
    m_begun = false;
    SQLiteWrapper& db = *g_BreloDB.m_card_db;

    // Column records once for the whole import, one per card-table column.
    db.ClearColumns();
    std::vector<SQLiteColumn*> cols;
    std::vector<int> entryOf;  // plan entry that fills each column, -1 none
    int keyCol = -1;
    const int n = g_BreloDB.ColumnCount();
    for (int i = 0; i < n; ++i) {
        const TableColumnEntry& c = g_BreloDB.m_columns[static_cast<size_t>(i)];
        const QString name = c.name;
        cols.push_back(db.AddColumnRecord(name, c.type == kTypeBlob ? QStringLiteral("BLOB") : QStringLiteral("TEXT")));
        if (name == u"INDEX_") keyCol = i;
        int entry = -1;
        // The first usable entry of a name wins. One without sources is passed over, so a later
        // entry of the same name can still fill the column.
        for (size_t e = 0; e < plan.size() && entry < 0; ++e) {
            const ImportBindItem& item = plan[e];
            if (item.name != name || item.sources.empty()) continue;
            const bool isText = item.type == kImportText || item.type == kImportLongText;
            // PRTMARK and picture settings are never taken from the source.
            if (isText && (name == u"PRTMARK" || name.contains(QLatin1String("_CONFIG")))) continue;
            entry = static_cast<int>(e);
        }
        // Pushed for unbound columns too, as fill reads cols and entryOf by the same index.
        entryOf.push_back(entry);
    }

    int lastPercent = -1;
    const auto fill = [&](int k) {
        for (size_t i = 0; i < cols.size(); ++i) {
            SQLiteColumn* col = cols[i];
            if (!col) continue;
            // The key comes from the row's position, whatever the plan binds to it: with m_first
            // 41, k = 2 gets 43.
            if (static_cast<int>(i) == keyCol) {
                col->SetSingleValue(QString::number(m_first + k));
                continue;
            }
            QString value;
            if (entryOf[i] >= 0) {
                const ImportBindItem& item = plan[static_cast<size_t>(entryOf[i])];
                if (item.sources.size() == 1) {
                    value = item.sources.front() < 0 ? QString() : text(k, item.sources.front());
                } else {
                    QStringList parts;
                    // A negative source still adds an empty part, so "A", none, "B" joins to "A
                    // B" with two spaces; trimming only touches the ends.
                    for (int s : item.sources) parts << (s < 0 ? QString() : text(k, s));
                    value = parts.join(u' ');
                }
                if (item.type == kImportText || item.type == kImportLongText) {
                    value = value.trimmed();
                } else {
                    // Only one leading apostrophe goes, and only for pictures; the rest is handed
                    // to the picture callback, whose result is stored.
                    if (value.startsWith(u'\'')) value.remove(0, 1);
                    const int source = item.sources.empty() ? -1 : item.sources.front();
                    const QString path = value.isEmpty() || !picture ? QString() : picture(k, source, value);
                    value = path;
                }
            }
            // Unbound columns are set to empty text on every row.
            col->SetSingleValue(value);
        }
        return true;
    };
    const auto step = [&](int k) {
        if (!fill(k)) return false;
        // Widened before the multiplication, since k * 100 could overflow an int. Three rows
        // report 33, 66 and 100.
        const int percent = rows > 0 ? static_cast<int>((static_cast<long long>(k) + 1) * 100 / rows) : 100;
        if (percent != lastPercent && progress) progress(percent);
        lastPercent = percent;
        return true;
    };
    bool ok = false;
    out.written = db.InsertRecordStream(g_BreloDB.m_tbl_name, rows, step, ok);
    db.ClearColumns();
    out.ok = ok;
    if (ok) {
        g_BreloDB.CloseDB();
        // With zero rows no step has reported, so the bar is brought to 100 here.
        if (progress && lastPercent != 100) progress(100);
        FieldsChangedFlag = 1;
    }
    return out;
}
