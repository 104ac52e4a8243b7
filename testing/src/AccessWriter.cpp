// The Access fixture writer: table definitions with their column entries,
// data pages of rows, long values on pages of their own, usage maps, the
// system catalogue and the file header, page by page.
#include "testing/AccessWriter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/Text.h"

extern char** environ;

namespace brelo::testing {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kDataHeader = 14;      // data page header before the row offsets
constexpr std::size_t kColumnEntry = 25;     // column descriptor in a table definition
constexpr std::size_t kMapBitmapMin = 64;    // usage-map bitmap bytes (512 pages)
constexpr std::uint32_t kSystemFlags = 0x80000002u;

constexpr std::size_t kLongValueHeader = 12;    // a long value's field in its row
constexpr std::size_t kLongRowMax = kPage - kDataHeader - 2;  // one row alone on a page
constexpr std::uint32_t kLongValueMax = 0x00FFFFFF;  // the length shares its word with flags

using Page = std::array<std::uint8_t, kPage>;

void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}
void Append16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The header block of page 0 is stored RC4-encrypted with a fixed key.
void Rc4(const std::uint8_t* key, std::size_t keyLen, std::uint8_t* data, std::size_t len) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + key[i % keyLen]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0, b = 0;
    for (std::size_t n = 0; n < len; ++n) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        data[n] ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
    }
}

bool IsFixed(AccessType t) { return t == AccessType::Integer || t == AccessType::Long; }
bool IsLong(AccessType t) { return t == AccessType::LongBinary || t == AccessType::Memo; }

std::size_t FixedSize(AccessType t) { return t == AccessType::Integer ? 2 : 4; }

std::size_t StoredLength(const AccessColumn& c) {
    switch (c.type) {
    case AccessType::Integer: return 2;
    case AccessType::Long: return 4;
    case AccessType::Binary: return static_cast<std::size_t>(c.size);
    case AccessType::Text: return static_cast<std::size_t>(c.size) * 2;
    default: return 0;
    }
    return 0;
}

// Text is stored as UTF-16LE, or in the compressed form (FF FE followed by
// one byte per character) when every character fits a byte.
std::vector<std::uint8_t> EncodeText(const std::u16string& text) {
    std::vector<std::uint8_t> out;
    bool narrow = !text.empty();
    for (char16_t ch : text)
        if (ch == 0 || ch > 0xFF) narrow = false;
    if (narrow) {
        out = {0xFF, 0xFE};
        for (char16_t ch : text) out.push_back(static_cast<std::uint8_t>(ch));
    } else {
        for (char16_t ch : text) Append16(out, ch);
    }
    return out;
}

// Data pages: rows packed from the end of the page towards the header.
struct DataPage {
    std::vector<std::vector<std::uint8_t>> rows;
    std::size_t used = 0;
};

bool Fits(const DataPage& d, std::size_t rowSize) {
    return kDataHeader + d.used + 2 * (d.rows.size() + 1) + rowSize <= kPage && d.rows.size() < 255;
}

// Long values (memo and OLE cells) live in rows of pages of their own; the
// cell's field in its record holds the length with flags and a pointer
// (page << 8 | row). A value that fits one row takes one (flag 0x40); a
// longer one is a chain of rows, one page each, every row starting with the
// pointer to the next (0 ends the chain).
struct LongValues {
    std::uint32_t base = 0;  // page number of the first long-value page
    std::vector<DataPage> pages;

    std::uint32_t Place(std::vector<std::uint8_t> row, bool pageOfItsOwn) {
        if (pageOfItsOwn || pages.empty() || !Fits(pages.back(), row.size())) pages.emplace_back();
        DataPage& d = pages.back();
        d.used += row.size();
        d.rows.push_back(std::move(row));
        return ((base + static_cast<std::uint32_t>(pages.size() - 1)) << 8) |
               static_cast<std::uint32_t>(d.rows.size() - 1);
    }

    std::string Add(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& field) {
        field.assign(kLongValueHeader, 0);
        if (data.size() > kLongValueMax) return "long value too long";
        const auto size = static_cast<std::uint32_t>(data.size());
        if (data.empty()) {
            Put32(field.data(), 0x80000000u);  // stored in the record, no bytes
        } else if (data.size() <= kLongRowMax) {
            Put32(field.data(), size | 0x40000000u);
            Put32(field.data() + 4, Place(data, false));
        } else {
            const std::size_t chunk = kLongRowMax - 4;
            const std::size_t count = (data.size() + chunk - 1) / chunk;
            const auto first = base + static_cast<std::uint32_t>(pages.size());
            for (std::size_t k = 0; k < count; ++k) {
                std::vector<std::uint8_t> row(4, 0);
                if (k + 1 < count) Put32(row.data(), (first + static_cast<std::uint32_t>(k + 1)) << 8);
                const std::size_t from = k * chunk;
                row.insert(row.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                           data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), from + chunk)));
                Place(std::move(row), true);
            }
            Put32(field.data(), size);
            Put32(field.data() + 4, first << 8);
        }
        return {};
    }
};

struct Layout {
    std::vector<std::size_t> fixedOffset;  // per column, fixed columns only
    std::vector<int> varIndex;             // per column: own index (variable) or count before (fixed)
    std::size_t fixedArea = 0;
    int varCount = 0;
};

Layout MakeLayout(const std::vector<AccessColumn>& cols) {
    Layout l;
    for (const AccessColumn& c : cols) {
        l.varIndex.push_back(l.varCount);
        l.fixedOffset.push_back(l.fixedArea);
        if (IsFixed(c.type)) l.fixedArea += FixedSize(c.type);
        else ++l.varCount;
    }
    return l;
}

// One row in the Jet 4 layout: column count, fixed area, variable data, the
// variable-column offsets from the back (end of data first), their count and
// the null mask (bit set = value present).
std::string EncodeRow(const AccessTable& t, const Layout& l, const std::vector<AccessValue>& row,
                      LongValues& longValues, std::vector<std::uint8_t>& out) {
    const std::size_t n = t.columns.size();
    if (row.size() != n) return "row of table " + t.name + " has " + std::to_string(row.size()) +
                                " values for " + std::to_string(n) + " columns";
    out.clear();
    Append16(out, static_cast<std::uint32_t>(n));
    out.resize(2 + l.fixedArea, 0);
    std::vector<std::uint8_t> mask((n + 7) / 8, 0);
    std::vector<std::size_t> varStart;
    for (std::size_t i = 0; i < n; ++i) {
        const AccessColumn& c = t.columns[i];
        const AccessValue& v = row[i];
        const bool isNull = std::holds_alternative<std::monostate>(v);
        if (!isNull) mask[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        if (IsFixed(c.type)) {
            if (isNull) continue;
            const std::int32_t* num = std::get_if<std::int32_t>(&v);
            if (!num) return "column " + c.name + " takes a number";
            std::uint8_t* p = out.data() + 2 + l.fixedOffset[i];
            if (c.type == AccessType::Integer) {
                if (*num < -32768 || *num > 32767) return "value out of range for column " + c.name;
                Put16(p, static_cast<std::uint16_t>(*num));
            } else {
                Put32(p, static_cast<std::uint32_t>(*num));
            }
            continue;
        }
        varStart.push_back(out.size());
        if (isNull) continue;
        if (c.type == AccessType::Text) {
            const std::string* s = std::get_if<std::string>(&v);
            if (!s) return "column " + c.name + " takes text";
            std::u16string u = Utf8ToU16(*s);
            if (u.size() > static_cast<std::size_t>(c.size)) return "text too long for column " + c.name;
            std::vector<std::uint8_t> enc = EncodeText(u);
            out.insert(out.end(), enc.begin(), enc.end());
        } else if (c.type == AccessType::Binary) {
            const AccessBytes* b = std::get_if<AccessBytes>(&v);
            if (!b) return "column " + c.name + " takes bytes";
            if (b->size() > static_cast<std::size_t>(c.size)) return "data too long for column " + c.name;
            out.insert(out.end(), b->begin(), b->end());
        } else if (c.type == AccessType::Memo) {
            const std::string* s = std::get_if<std::string>(&v);
            if (!s) return "column " + c.name + " takes text";
            std::vector<std::uint8_t> field;
            if (std::string err = longValues.Add(EncodeText(Utf8ToU16(*s)), field); !err.empty())
                return err + " in column " + c.name;
            out.insert(out.end(), field.begin(), field.end());
        } else if (c.type == AccessType::LongBinary) {
            const AccessBytes* b = std::get_if<AccessBytes>(&v);
            if (!b) return "column " + c.name + " takes bytes";
            std::vector<std::uint8_t> field;
            if (std::string err = longValues.Add(*b, field); !err.empty()) return err + " in column " + c.name;
            out.insert(out.end(), field.begin(), field.end());
        } else {
            return "column " + c.name + " takes only Null";
        }
    }
    if (l.varCount > 0) {
        Append16(out, static_cast<std::uint32_t>(out.size()));  // end of variable data
        for (std::size_t k = varStart.size(); k-- > 0;) Append16(out, static_cast<std::uint32_t>(varStart[k]));
        Append16(out, static_cast<std::uint32_t>(l.varCount));
    }
    out.insert(out.end(), mask.begin(), mask.end());
    return {};
}

std::string CheckTable(const AccessTable& t) {
    if (t.name.empty() || Utf8ToU16(t.name).size() > 64) return "bad table name '" + t.name + "'";
    if (t.columns.empty() || t.columns.size() > 255) return "table " + t.name + " needs 1 to 255 columns";
    for (const AccessColumn& c : t.columns) {
        if (c.name.empty() || Utf8ToU16(c.name).size() > 64) return "bad column name in " + t.name;
        if (c.type != AccessType::Integer && c.type != AccessType::Long && c.type != AccessType::Binary &&
            c.type != AccessType::Text && !IsLong(c.type))
            return "column " + c.name + " has a type this writer does not write";
        if (!IsFixed(c.type) && !IsLong(c.type) && (c.size < 1 || c.size > 255))
            return "column " + c.name + " size must be 1 to 255";
    }
    return {};
}

// Table definition page: header, column descriptors, column names, and the
// end marker of the (empty) long-value map list.
std::string BuildDefinition(const AccessTable& t, bool system, std::uint32_t rowCount,
                            std::uint32_t usedMap, std::uint32_t freeMap, Page& pg) {
    pg.fill(0);
    const Layout l = MakeLayout(t.columns);
    const std::size_t n = t.columns.size();
    pg[0] = 0x02;
    pg[1] = 0x01;
    Put32(&pg[0x10], rowCount);
    Put32(&pg[0x18], 1);
    pg[0x28] = system ? 0x53 : 0x4E;
    Put16(&pg[0x29], static_cast<std::uint32_t>(n));  // highest column count
    Put16(&pg[0x2B], static_cast<std::uint32_t>(l.varCount));
    Put16(&pg[0x2D], static_cast<std::uint32_t>(n));
    Put32(&pg[0x2F], 0);  // indexes
    Put32(&pg[0x33], 0);  // real indexes
    Put32(&pg[0x37], usedMap);
    Put32(&pg[0x3B], freeMap);
    std::size_t at = 0x3F;
    for (std::size_t i = 0; i < n; ++i) {
        const AccessColumn& c = t.columns[i];
        std::uint8_t* e = &pg[at];
        e[0] = static_cast<std::uint8_t>(c.type);
        Put16(e + 5, static_cast<std::uint32_t>(i));
        Put16(e + 7, static_cast<std::uint32_t>(l.varIndex[i]));
        Put16(e + 9, static_cast<std::uint32_t>(i));
        Put16(e + 11, 0x0409);  // general sort order
        e[15] = IsFixed(c.type) ? 0x03 : 0x02;  // fixed length, may be null
        e[16] = c.type == AccessType::Text || c.type == AccessType::Memo ? 0x01 : 0x00;  // text may be compressed
        if (IsFixed(c.type)) Put16(e + 21, static_cast<std::uint32_t>(l.fixedOffset[i]));
        Put16(e + 23, static_cast<std::uint32_t>(StoredLength(c)));
        at += kColumnEntry;
    }
    for (const AccessColumn& c : t.columns) {
        std::u16string name = Utf8ToU16(c.name);
        if (at + 2 + name.size() * 2 + 2 > kPage) return "definition of " + t.name + " does not fit a page";
        Put16(&pg[at], static_cast<std::uint32_t>(name.size() * 2));
        at += 2;
        for (char16_t ch : name) {
            Put16(&pg[at], ch);
            at += 2;
        }
    }
    Put16(&pg[at], 0xFFFF);
    at += 2;
    Put32(&pg[0x08], static_cast<std::uint32_t>(at));
    Put16(&pg[0x02], static_cast<std::uint32_t>(kPage - 8 - at));
    return {};
}


std::string PackRows(const AccessTable& t, LongValues& longValues, std::vector<DataPage>& pages) {
    const Layout l = MakeLayout(t.columns);
    std::vector<std::uint8_t> row;
    for (const auto& values : t.rows) {
        if (std::string err = EncodeRow(t, l, values, longValues, row); !err.empty()) return err;
        if (row.size() + 2 > kPage - kDataHeader) return "a row of " + t.name + " does not fit a page";
        if (pages.empty() || !Fits(pages.back(), row.size()))
            pages.emplace_back();
        pages.back().used += row.size();
        pages.back().rows.push_back(row);
    }
    return {};
}

void WriteDataPage(const DataPage& d, std::uint32_t owner, Page& pg) {
    pg.fill(0);
    pg[0] = 0x01;
    pg[1] = 0x01;
    Put32(&pg[4], owner);
    Put16(&pg[0x0C], static_cast<std::uint32_t>(d.rows.size()));
    std::size_t end = kPage;
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        const auto& r = d.rows[i];
        end -= r.size();
        std::memcpy(&pg[end], r.data(), r.size());
        Put16(&pg[kDataHeader + 2 * i], static_cast<std::uint32_t>(end));
    }
    Put16(&pg[2], static_cast<std::uint32_t>(end - kDataHeader - 2 * d.rows.size()));
}

void WriteHeader(Page& pg) {
    pg.fill(0);
    pg[1] = 0x01;
    std::memcpy(&pg[4], "Standard Jet DB", 16);
    Put32(&pg[0x14], 1);  // Jet 4
    Put16(&pg[0x3C], 1252);   // code page
    Put16(&pg[0x6E], 0x0409);  // sort order
    // Database key 0 (at 0x3E): pages are not encrypted.
    static const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    Rc4(key, sizeof key, &pg[0x18], 128);
}

}  // namespace

std::string WriteAccessFile(const std::string& path, const std::vector<AccessTable>& tables) {
    for (const AccessTable& t : tables) {
        if (std::string err = CheckTable(t); !err.empty()) return err;
        for (const AccessTable& o : tables)
            if (&o != &t && U16EqualsNoCase(Utf8ToU16(o.name), Utf8ToU16(t.name)))
                return "table " + t.name + " given twice";
    }

    // The catalogue: one row per table, itself included.
    AccessTable catalog{"MSysObjects",
                        {{"Id", AccessType::Long},
                         {"ParentId", AccessType::Long},
                         {"Name", AccessType::Text, 255},
                         {"Type", AccessType::Integer},
                         {"Flags", AccessType::Long},
                         {"LvProp", AccessType::LongBinary}},
                        {}};
    std::vector<const AccessTable*> all{&catalog};
    for (const AccessTable& t : tables) all.push_back(&t);

    // Page numbers: 0 header, 1 usage maps, then each table's definition
    // followed by its data pages. The catalogue's definition is page 2.
    // The long values go after every table's pages; the records pointing at
    // them are as long whatever the pointers, so a draft gives the layout.
    std::vector<std::vector<DataPage>> data(all.size());
    LongValues longValues;
    auto packTables = [&]() -> std::string {
        longValues.pages.clear();
        for (std::size_t k = 1; k < all.size(); ++k) {
            data[k].clear();
            if (std::string err = PackRows(*all[k], longValues, data[k]); !err.empty()) return err;
        }
        return {};
    };
    if (std::string err = packTables(); !err.empty()) return err;
    // The catalogue's own rows hold the page numbers, whose row count does
    // not depend on them; pack a draft to know its page count.
    std::vector<std::uint32_t> defPage(all.size());
    auto assign = [&](std::size_t catalogPages) {
        std::uint32_t next = 2;
        for (std::size_t k = 0; k < all.size(); ++k) {
            defPage[k] = next;
            next += 1 + static_cast<std::uint32_t>(k == 0 ? catalogPages : data[k].size());
        }
        return next;
    };
    auto fillCatalog = [&]() {
        catalog.rows.clear();
        for (std::size_t k = 0; k < all.size(); ++k) {
            const bool sys = k == 0;
            catalog.rows.push_back({static_cast<std::int32_t>(defPage[k]),
                                    static_cast<std::int32_t>(sys ? 0x0F000000 : 0x0F000001),
                                    all[k]->name, static_cast<std::int32_t>(1),
                                    static_cast<std::int32_t>(sys ? kSystemFlags : 0u), kAccessNull});
        }
    };
    assign(1);
    fillCatalog();
    LongValues none;  // the catalogue's long column is always Null
    if (std::string err = PackRows(catalog, none, data[0]); !err.empty()) return err;
    const std::size_t catalogPages = data[0].size();
    const std::uint32_t tablePages = assign(catalogPages);
    fillCatalog();
    data[0].clear();
    if (std::string err = PackRows(catalog, none, data[0]); !err.empty()) return err;
    if (data[0].size() != catalogPages) return "catalogue layout did not settle";
    longValues.base = tablePages;
    if (std::string err = packTables(); !err.empty()) return err;
    const std::uint32_t pageCount = tablePages + static_cast<std::uint32_t>(longValues.pages.size());

    // Usage maps (page 1): per table one map of its data pages and one empty
    // free-space map, each a bitmap from page 0.
    const std::size_t bitmap = std::max<std::size_t>(kMapBitmapMin, (pageCount + 7) / 8);
    DataPage maps;
    std::vector<std::uint32_t> usedMap(all.size()), freeMap(all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        std::vector<std::uint8_t> used(5 + bitmap, 0), spare(5 + bitmap, 0);
        for (std::size_t p = 0; p < data[k].size(); ++p) {
            std::size_t page = defPage[k] + 1 + p;
            used[5 + page / 8] |= static_cast<std::uint8_t>(1u << (page % 8));
        }
        usedMap[k] = (1u << 8) | static_cast<std::uint32_t>(maps.rows.size());
        maps.rows.push_back(used);
        freeMap[k] = (1u << 8) | static_cast<std::uint32_t>(maps.rows.size());
        maps.rows.push_back(spare);
        maps.used += 2 * (5 + bitmap);
    }
    if (kDataHeader + maps.used + 2 * maps.rows.size() > kPage || maps.rows.size() > 255)
        return "too many tables or pages for one usage-map page";

    std::vector<Page> pages(pageCount);
    WriteHeader(pages[0]);
    WriteDataPage(maps, 0, pages[1]);
    for (std::size_t k = 0; k < all.size(); ++k) {
        std::uint32_t rows = static_cast<std::uint32_t>(all[k]->rows.size());
        if (std::string err = BuildDefinition(*all[k], k == 0, rows, usedMap[k], freeMap[k], pages[defPage[k]]);
            !err.empty())
            return err;
        for (std::size_t p = 0; p < data[k].size(); ++p)
            WriteDataPage(data[k][p], defPage[k], pages[defPage[k] + 1 + p]);
    }
    // Long-value pages are data pages owned by no table, marked "LVAL".
    for (std::size_t p = 0; p < longValues.pages.size(); ++p) {
        WriteDataPage(longValues.pages[p], 0, pages[tablePages + p]);
        std::memcpy(&pages[tablePages + p][4], "LVAL", 4);
    }

    std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + path;
        for (const Page& pg : pages) out.write(reinterpret_cast<const char*>(pg.data()), kPage);
        if (!out.flush()) {
            std::remove(tmp.c_str());
            return "cannot write " + path;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return "cannot write " + path;
    }
    return {};
}

std::string RunMdbTool(const std::string& tool, const std::vector<std::string>& args, int* exitCode) {
    if (exitCode) *exitCode = -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    std::vector<std::string> argvStore{tool};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, tool.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[4096];
        ssize_t got;
        while ((got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (rc != 0) return {};
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

}  // namespace brelo::testing
