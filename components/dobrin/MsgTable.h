// Reading one row of a table of an Access database, found by a text key.
#pragma once
#include <string>

#include "dobrin/Com.h"

namespace brelo::dobrin {

struct MsgRow {
    bool found = false;    // a row with the key exists
    bool isNull = false;   // the requested cell is Null
    std::u16string text;   // the cell's text as stored (empty when Null)
};

// Opens `dbPath` read-only, finds the first row of `table` whose column
// `keyColumn` equals `key` (compared without regard to ASCII case, as the
// database engine does) and reads its column `column` (empty: the row's
// existence only). The engine needs no password to read; `password` is the
// one the shipped files carry and is kept for engines that check it.
// Returns S_OK (with `row.found` telling whether the key exists) or the
// engine's error: no file, not a database, no table, no key column, or
// no text column for the row found.
com::HRESULT ReadTextRow(const std::string& dbPath, const char* table, const std::u16string& keyColumn,
                         const std::u16string& key, const std::u16string& column, const std::u16string& password,
                         MsgRow& row);

}  // namespace brelo::dobrin
