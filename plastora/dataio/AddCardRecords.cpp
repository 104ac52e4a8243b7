// Writing a batch of new card records at once, all or none.
#include <QFileInfo>
#include <algorithm>

#include "database/CBreloDB.h"
#include "dataio/AddCardDlg.h"

namespace {

bool IsPicturePath(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("bmp") || ext == QLatin1String("jpeg") || ext == QLatin1String("png") ||
           ext == QLatin1String("jpg") || ext == QLatin1String("gif");
}

}  // namespace

bool WriteCardRecords(const std::vector<std::vector<QString>>& records) {
    CBreloDB& db = g_BreloDB;
    if (records.empty()) return true;
    if (!db.OpenDB()) return false;
    SQLiteWrapper& sql = *db.m_card_db;
    sql.ClearColumns();
    const int columns = db.ColumnCount();
    const std::int64_t firstKey = static_cast<std::int64_t>(sql.GetMaxIndex(db.m_tbl_name)) + 1;
    for (int c = 0; c < columns; ++c) {
        const TableColumnEntry& entry = db.m_columns[static_cast<size_t>(c)];
        const QString name = entry.name;
        if (name.isEmpty()) break;
        const QString type = entry.type == 4 ? QStringLiteral("INTEGER") : entry.type == 11 ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
        SQLiteColumn* col = sql.AddColumnRecord(name, type);
        if (!col) return false;
        // One working copy of a picture serves every record that names it.
        QString lastSource, lastCopy;
        for (size_t k = 0; k < records.size(); ++k) {
            QString value = static_cast<size_t>(c) < records[k].size() ? records[k][static_cast<size_t>(c)] : QString();
            if (name == QLatin1String("INDEX_")) {
                value = QString::number(firstKey + static_cast<std::int64_t>(k));
            } else if (entry.type == 11 && !value.isEmpty()) {
                if (value != lastSource) {
                    lastSource = value;
                    lastCopy = !IsPicturePath(value) ? QString() : db.User().ImageResize(value);
                }
                value = lastCopy;
            }
            col->AddValue(value);
        }
    }
    // InsertRecords writes every row in one transaction and undoes them all
    // when one fails.
    const bool ok = sql.InsertRecords(db.m_tbl_name);
    sql.ClearColumns();
    if (!ok) return false;
    if (db.m_grid) db.m_grid->SetMaxRows(db.m_grid->GetMaxRows() + static_cast<int>(records.size()));
    if (sql.IsBeforeQueryEmpty()) sql.SelectAll(db.m_tbl_name, false);
    return true;
}
