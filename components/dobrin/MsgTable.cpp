#include "MsgTable.h"

#include <sys/stat.h>

#include <glib.h>
#include <mdbtools.h>

#include <memory>
#include <vector>

#include "dobrin/Dobrin.h"
#include "platform/Text.h"

namespace brelo::dobrin {
namespace {

struct HandleCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// Column index (0-based) by name, without regard to case; -1 when missing.
int FindColumn(MdbTableDef* table, const std::u16string& name) {
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (U16EqualsNoCase(Utf8ToU16(col->name), name)) return static_cast<int>(i);
    }
    return -1;
}

// Whether column `index` of the row just fetched is Null: the bound text is
// empty for both Null and a zero-length text, so ask the row itself.
bool CellIsNull(MdbTableDef* table, int index) {
    MdbHandle* mdb = table->entry->mdb;
    int start = 0;
    size_t len = 0;
    if (table->cur_row == 0 || mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &len) != 0)
        return false;
    std::vector<MdbField> fields(table->num_cols > 0 ? table->num_cols : 1);
    int n = mdb_crack_row(table, start, len, fields.data());
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
    for (int i = 0; i < n; ++i)
        if (fields[i].colnum == col->col_num) return fields[i].is_null != 0;
    return false;
}

}  // namespace

com::HRESULT ReadTextRow(const std::string& dbPath, const char* tableName, const std::u16string& keyColumn,
                         const std::u16string& key, const std::u16string& column, const std::u16string& /*password*/,
                         MsgRow& row) {
    row = MsgRow{};
    struct stat st {};
    if (stat(dbPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return DB_E_FILENOTFOUND;

    std::unique_ptr<MdbHandle, HandleCloser> mdb(mdb_open(dbPath.c_str(), MDB_NOFLAGS));
    if (!mdb) return DB_E_BADFORMAT;
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) return DB_E_BADFORMAT;
    std::string name = tableName;
    std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table_by_name(mdb.get(), name.data(), MDB_TABLE));
    if (!table) return DB_E_TABLENOTFOUND;
    if (!mdb_read_columns(table.get())) return DB_E_TABLENOTFOUND;

    const int idCol = FindColumn(table.get(), keyColumn);
    if (idCol < 0) return DB_E_TOOFEWPARAMS;
    // A missing text column is an error only once a row asks for it: an
    // unknown key is just not found.
    const int textCol = column.empty() ? -1 : FindColumn(table.get(), column);
    const bool missingColumn = !column.empty() && textCol < 0;

    // Bound values are UTF-8 texts of at most the bind size.
    std::vector<char> idBuf(MDB_BIND_SIZE), textBuf(MDB_BIND_SIZE);
    int idLen = 0, textLen = 0;
    mdb_set_bind_size(mdb.get(), MDB_BIND_SIZE);
    if (mdb_bind_column(table.get(), idCol + 1, idBuf.data(), &idLen) < 0) return DB_E_TOOFEWPARAMS;
    if (textCol >= 0 && mdb_bind_column(table.get(), textCol + 1, textBuf.data(), &textLen) < 0)
        return DB_E_ITEMNOTFOUND;

    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        std::string id(idBuf.data(), static_cast<size_t>(idLen > 0 ? idLen : 0));
        if (!U16EqualsNoCase(Utf8ToU16(id), key)) continue;
        // A Null id equals nothing, not even an empty key.
        if (id.empty() && CellIsNull(table.get(), idCol)) continue;
        if (missingColumn) {
            row = MsgRow{};
            return DB_E_ITEMNOTFOUND;
        }
        row.found = true;
        if (textCol >= 0) {
            row.text = Utf8ToU16(std::string_view(textBuf.data(), static_cast<size_t>(textLen > 0 ? textLen : 0)));
            row.isNull = row.text.empty() && CellIsNull(table.get(), textCol);
        }
        break;
    }
    return com::S_OK;
}

}  // namespace brelo::dobrin
