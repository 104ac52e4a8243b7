// Reading the tables of an Access database file row by row: the one reader
// of such files that the message lookup and the card database's conversion
// share. Qt-free; the file is opened read-only and never written.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brelo::dobrin {

// How a column's values are read.
enum class AccessKind : std::uint8_t {
    Text,        // text and memo: UTF-8 text
    Integer,     // byte, integer and long integer: decimal text
    LongBinary,  // long binary (OLE object) and binary: bytes
    Other,       // dates, numbers with decimals, yes/no...: the reader's text form
};

struct AccessColumnInfo {
    std::string name;  // UTF-8
    int type = 0;      // the file's column type code
    AccessKind kind = AccessKind::Other;
};

class AccessReader {
public:
    AccessReader();
    ~AccessReader();
    AccessReader(const AccessReader&) = delete;
    AccessReader& operator=(const AccessReader&) = delete;

    // False when the file is missing or is not an Access database.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;

    // The names of the user tables, system tables left out, in catalogue order.
    std::vector<std::string> UserTables() const;

    // Makes `name` (compared without regard to case) the table that Next()
    // walks; false when there is no such table or its columns cannot be read.
    bool OpenTable(const std::string& name);
    const std::vector<AccessColumnInfo>& Columns() const;
    // Column index by name without regard to case; -1 when missing.
    int FindColumn(std::u16string_view name) const;
    // The number of records the table's definition states.
    std::uint32_t RowCount() const;

    // Starts the walk again at the first record.
    void Rewind();
    // Moves to the next record; false at the end, and on a read error.
    bool Next();
    // What kept the table from being read whole (the file cut short before
    // the table's pages or records, a long value that cannot be read whole);
    // empty while nothing failed. Next() stops at the first such error.
    const std::string& Error() const;
    // The current record's cells.
    bool IsNull(int column) const;
    // Text of a Text, Integer or Other cell; empty when Null.
    std::string Text(int column) const;
    // Bytes of a LongBinary cell (the whole value); empty when Null. A value
    // that cannot be read whole sets Error().
    std::vector<std::uint8_t> Bytes(int column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace brelo::dobrin
