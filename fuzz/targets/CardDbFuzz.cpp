// The card database of a project opened from a damaged SQLite file through
// the project's own open path: the open (with its repair of a damaged
// file), the table check, the column list and types, and the records.
#include "ProjectFixture.h"
#include "database/SQLiteWrapper.h"

// A damaged file's repair looks up at most this many single records: enough
// to cross a few damaged pages, few enough for thousands of inputs a
// minute.
constexpr long kRepairLookups = 2000;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brelo::fuzz::PrepareProjectTarget();
    g_BreloDB.SetRepairLookupBound(kRepairLookups);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_BreloDB.CloseDB();
    const std::string path = g_BreloDB.m_db_path.utf8();
    // Each input in a file of its own: the connection the last close kept
    // stays bound to the file it read, and over that file rewritten in place
    // it would serve the last input's cached pages wherever the header's
    // change counter is the same, so the reads would not see this input.
    for (const char* extra : {"", "-journal", "-wal", "-shm"}) std::remove((path + extra).c_str());
    if (!brelo::fuzz::WriteBytes(path, data, size)) return 0;
    if (g_BreloDB.CreateDatabase(QString()) && g_BreloDB.OpenDB()) {
        const QString table = g_BreloDB.m_tbl_name;
        if (g_BreloDB.CheckTable(table)) {
            g_BreloDB.SQLite_GetFieldListInTable();
            g_BreloDB.GetColumnTypes();
            g_BreloDB.m_card_db->GetRecordCount(table);
            g_BreloDB.m_card_db->GetMaxIndex(table);
            if (g_BreloDB.m_card_db->SelectAll(table, true)) g_BreloDB.m_card_db->GetIndexList();
            g_BreloDB.SQLite_GetRecordSet(SqlQuery());
        }
    }
    g_BreloDB.CloseDB();
    brelo::fuzz::TrimProjectLeftovers({g_BreloDB.m_db_path, g_BreloDB.m_cbp_path, g_BreloDB.m_backup_db});
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    g_BreloDB.CloseDB();
    QFile::remove(g_BreloDB.m_db_path);
    if (!g_BreloDB.CreateCardTable()) return 1;
    SQLiteWrapper& db = *g_BreloDB.m_card_db;
    const QString t = g_BreloDB.m_tbl_name;
    bool ok = db.AddColumn(t, QStringLiteral("Name"), QStringLiteral("TEXT")) &&
              db.AddColumn(t, QStringLiteral("Number"), QStringLiteral("INTEGER")) &&
              db.AddColumn(t, QStringLiteral("Photo"), QStringLiteral("BLOB"));
    for (int i = 1; ok && i <= 3; ++i)
        ok = db.ExecuteSQL(SqlQuery(QStringLiteral("INSERT INTO %1 (PRTMARK, Name, Number) VALUES (?, ?, ?)").arg(QuoteIdent(t)),
                                    {QString(i == 2 ? QStringLiteral("*") : QString()),
                                     QStringLiteral("name%1 \u00e9").arg(i), std::int64_t(1000 + i)}));
    g_BreloDB.CloseDB();
    return ok && brelo::fuzz::WriteSeed(folder, "staff.db", brelo::fuzz::ReadBytes(g_BreloDB.m_db_path.utf8())) ? 0 : 1;
}
