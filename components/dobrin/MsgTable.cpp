// Reads the one row of an Access table whose key column holds a given
// text, through the table reader.
#include "MsgTable.h"

#include <sys/stat.h>

#include "dobrin/AccessReader.h"
#include "dobrin/Dobrin.h"
#include "platform/Text.h"

namespace brelo::dobrin {

com::HRESULT ReadTextRow(const std::string& dbPath, const char* tableName, const std::u16string& keyColumn,
                         const std::u16string& key, const std::u16string& column, const std::u16string& /*password*/,
                         MsgRow& row) {
    row = MsgRow{};
    struct stat st {};
    if (stat(dbPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return DB_E_FILENOTFOUND;

    AccessReader reader;
    if (!reader.Open(dbPath)) return DB_E_BADFORMAT;
    if (!reader.OpenTable(tableName)) return DB_E_TABLENOTFOUND;

    const int idCol = reader.FindColumn(keyColumn);
    if (idCol < 0) return DB_E_TOOFEWPARAMS;
    // A missing text column is an error only once a row asks for it: an
    // unknown key is just not found.
    const int textCol = column.empty() ? -1 : reader.FindColumn(column);
    const bool missingColumn = !column.empty() && textCol < 0;

    while (reader.Next()) {
        // A Null id equals nothing, not even an empty key.
        if (reader.IsNull(idCol)) continue;
        if (!U16EqualsNoCase(Utf8ToU16(reader.Text(idCol)), key)) continue;
        if (missingColumn) {
            row = MsgRow{};
            return DB_E_ITEMNOTFOUND;
        }
        row.found = true;
        if (textCol >= 0) {
            row.isNull = reader.IsNull(textCol);
            row.text = Utf8ToU16(reader.Text(textCol));
        }
        break;
    }
    return com::S_OK;
}

}  // namespace brelo::dobrin
