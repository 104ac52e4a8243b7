// The Access table reader: opens the file read-only, lists its user
// tables and a table's columns with their kinds, and reads the rows one
// by one with their null, text and byte values.
#include "dobrin/AccessReader.h"

#include <sys/stat.h>

#include <glib.h>
#include <mdbtools.h>

#include <cstdlib>
#include <cstring>

#include "platform/Text.h"

namespace brelo::dobrin {
namespace {

constexpr int kOffsetMask = 0x1FFF;  // row offsets carry flags in their top bits

AccessKind KindOf(int type) {
    switch (type) {
    case MDB_TEXT:
    case MDB_MEMO: return AccessKind::Text;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return AccessKind::Integer;
    case MDB_OLE:
    case MDB_BINARY: return AccessKind::LongBinary;
    default: return AccessKind::Other;
    }
}

}  // namespace

struct AccessReader::Impl {
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    std::vector<AccessColumnInfo> columns;
    std::vector<std::vector<char>> bound;  // one bind buffer per column
    std::vector<int> lengths;
    std::vector<char> nulls;               // of the current record
    std::vector<long> longLengths;         // long values' stated lengths, -1 for none
    std::string path;
    std::uint32_t fetched = 0;  // records read in this walk
    std::string error;

    void FreeTable() {
        if (table) mdb_free_tabledef(table);
        table = nullptr;
        columns.clear();
        bound.clear();
        lengths.clear();
        nulls.clear();
        longLengths.clear();
        fetched = 0;
        error.clear();
    }

    MdbColumn* Column(int i) const { return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i)); }

    // The bound text is empty for Null and for a zero-length value alike,
    // so the Null flags come from the record itself.
    // The long values' lengths too: a value on pages that cannot be read
    // comes back shorter than its record says.
    void ReadNulls() {
        nulls.assign(columns.size(), 0);
        longLengths.assign(columns.size(), -1);
        int start = 0;
        size_t len = 0;
        if (table->cur_row == 0 || mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &len) != 0) return;
        std::vector<MdbField> fields(table->num_cols > 0 ? table->num_cols : 1);
        const int n = mdb_crack_row(table, start & kOffsetMask, len, fields.data());
        for (int i = 0; i < n; ++i) {
            const MdbField& f = fields[static_cast<size_t>(i)];
            for (size_t c = 0; c < columns.size(); ++c) {
                if (f.colnum != Column(static_cast<int>(c))->col_num) continue;
                nulls[c] = f.is_null ? 1 : 0;
                const int type = columns[c].type;
                if (!f.is_null && (type == MDB_OLE || type == MDB_MEMO) && f.siz >= 12 && f.value)
                    longLengths[c] = mdb_get_int32(f.value, 0) & 0x3FFFFFFF;
            }
        }
    }

    // At the end of a walk: whether it ended because the file did.
    void CheckWalkEnd() {
        struct stat st {};
        const long pageSize = mdb->fmt ? static_cast<long>(mdb->fmt->pg_size) : 0;
        if (pageSize > 0 && stat(path.c_str(), &st) == 0 && table->usage_map) {
            const long pages = static_cast<long>(st.st_size) / pageSize;
            for (gint32 pg = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned>(table->map_sz), 0); pg > 0;
                 pg = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned>(table->map_sz),
                                        static_cast<guint32>(pg))) {
                if (pg >= pages) {
                    error = "the file ends after " + std::to_string(pages) + " pages, before the table's data page " +
                            std::to_string(pg);
                    return;
                }
            }
        }
        if (fetched < table->num_rows)
            error = "only " + std::to_string(fetched) + " of the table's " + std::to_string(table->num_rows) +
                    " records could be read";
    }

    void LongValueCutShort(size_t c, size_t got) {
        if (!error.empty()) return;
        error = "record " + std::to_string(fetched) + ": its " + columns[c].name + " value is damaged (" +
                std::to_string(got) + " bytes read where the record states " + std::to_string(longLengths[c]) + ")";
    }
};

AccessReader::AccessReader() : d_(std::make_unique<Impl>()) {}

AccessReader::~AccessReader() { Close(); }

bool AccessReader::Open(const std::string& path) {
    Close();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    d_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!d_->mdb) return false;
    d_->path = path;
    if (!mdb_read_catalog(d_->mdb, MDB_TABLE)) {
        Close();
        return false;
    }
    mdb_set_bind_size(d_->mdb, MDB_BIND_SIZE);
    return true;
}

void AccessReader::Close() {
    d_->FreeTable();
    if (d_->mdb) mdb_close(d_->mdb);
    d_->mdb = nullptr;
}

bool AccessReader::IsOpen() const { return d_->mdb != nullptr; }

std::vector<std::string> AccessReader::UserTables() const {
    std::vector<std::string> names;
    if (!d_->mdb || !d_->mdb->catalog) return names;
    for (unsigned i = 0; i < d_->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(d_->mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry)) names.emplace_back(entry->object_name);
    }
    return names;
}

bool AccessReader::OpenTable(const std::string& name) {
    d_->FreeTable();
    if (!d_->mdb) return false;
    std::string copy = name;
    d_->table = mdb_read_table_by_name(d_->mdb, copy.data(), MDB_TABLE);
    if (!d_->table) return false;
    if (!mdb_read_columns(d_->table)) {
        d_->FreeTable();
        return false;
    }
    const size_t n = d_->table->num_cols;
    d_->bound.assign(n, std::vector<char>(MDB_BIND_SIZE + 1, 0));
    d_->lengths.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        MdbColumn* col = d_->Column(static_cast<int>(i));
        d_->columns.push_back({col->name, col->col_type, KindOf(col->col_type)});
        if (mdb_bind_column(d_->table, static_cast<int>(i) + 1, d_->bound[i].data(), &d_->lengths[i]) < 0) {
            d_->FreeTable();
            return false;
        }
    }
    mdb_rewind_table(d_->table);
    return true;
}

const std::vector<AccessColumnInfo>& AccessReader::Columns() const { return d_->columns; }

int AccessReader::FindColumn(std::u16string_view name) const {
    for (size_t i = 0; i < d_->columns.size(); ++i)
        if (U16EqualsNoCase(Utf8ToU16(d_->columns[i].name), name)) return static_cast<int>(i);
    return -1;
}

std::uint32_t AccessReader::RowCount() const { return d_->table ? d_->table->num_rows : 0; }

void AccessReader::Rewind() {
    if (d_->table) mdb_rewind_table(d_->table);
    d_->fetched = 0;
    d_->error.clear();
}

bool AccessReader::Next() {
    if (!d_->table || !d_->error.empty()) return false;
    if (!mdb_fetch_row(d_->table)) {
        d_->CheckWalkEnd();
        return false;
    }
    ++d_->fetched;
    d_->ReadNulls();
    return true;
}

const std::string& AccessReader::Error() const { return d_->error; }

bool AccessReader::IsNull(int column) const {
    return column < 0 || static_cast<size_t>(column) >= d_->nulls.size() || d_->nulls[static_cast<size_t>(column)];
}

std::string AccessReader::Text(int column) const {
    if (IsNull(column)) return {};
    const size_t c = static_cast<size_t>(column);
    const int len = d_->lengths[c];
    // A long text whose pages cannot be read comes back empty.
    if (len <= 0 && c < d_->longLengths.size() && d_->longLengths[c] > 0) d_->LongValueCutShort(c, 0);
    return std::string(d_->bound[c].data(), static_cast<size_t>(len > 0 ? len : 0));
}

std::vector<std::uint8_t> AccessReader::Bytes(int column) const {
    if (IsNull(column)) return {};
    const size_t c = static_cast<size_t>(column);
    MdbColumn* col = d_->Column(column);
    if (col->col_type != MDB_OLE) {
        const int len = d_->lengths[c];
        const auto* p = reinterpret_cast<const std::uint8_t*>(d_->bound[c].data());
        return std::vector<std::uint8_t>(p, p + (len > 0 ? len : 0));
    }
    size_t size = 0;
    void* data = mdb_ole_read_full(d_->mdb, col, &size);
    std::vector<std::uint8_t> out;
    if (data) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.assign(p, p + size);
        std::free(data);
    }
    if (c < d_->longLengths.size() && d_->longLengths[c] >= 0 && out.size() != static_cast<size_t>(d_->longLengths[c]))
        d_->LongValueCutShort(c, out.size());
    return out;
}

}  // namespace brelo::dobrin
