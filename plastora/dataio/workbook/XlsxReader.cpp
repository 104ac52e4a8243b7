// .xlsx reading: the package's parts through libzip, their XML through pugixml.
#include <zip.h>

#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "Workbook.h"

namespace wb {

namespace {

// A part larger than this is not a sheet of card-holder data.
constexpr zip_uint64_t kMaxPartSize = 512ull << 20;
constexpr std::size_t kMaxEntries = 100000;
constexpr std::size_t kMaxSheets = 4096;
constexpr std::size_t kMaxStrings = 16u << 20;
constexpr std::size_t kMaxStyles = 65536;
// Cells held in memory for one workbook (a 1M x 16k sheet is never dense).
constexpr std::uint64_t kMaxCells = 64ull << 20;

bool ParseUInt(const char* s, std::uint32_t& out) {
    if (!s || !*s) return false;
    const char* e = s + std::strlen(s);
    auto r = std::from_chars(s, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// "AB12" -> column 28, row 12 (1-based); false for anything else or out of range.
bool ParseRef(const char* s, std::uint32_t& col, std::uint32_t& row) {
    if (!s) return false;
    col = 0;
    int letters = 0;
    while (*s >= 'A' && *s <= 'Z') {
        if (++letters > 3) return false;
        col = col * 26 + static_cast<std::uint32_t>(*s - 'A' + 1);
        ++s;
    }
    if (letters == 0 || col > kMaxCols) return false;
    if (!ParseUInt(s, row)) return false;
    return row >= 1 && row <= kMaxRows;
}

// Text of a string item: <t>, or the runs <r><t> of a rich string; phonetic
// runs are left out.
std::string ItemText(const pugi::xml_node& si) {
    if (pugi::xml_node t = si.child("t")) return t.text().get();
    std::string out;
    for (pugi::xml_node r = si.child("r"); r; r = r.next_sibling("r")) out += r.child("t").text().get();
    return out;
}

std::string Dir(const std::string& part) {
    const size_t p = part.rfind('/');
    return p == std::string::npos ? std::string() : part.substr(0, p + 1);
}

// Resolves a relationship target against the folder of its source part;
// ".." climbs, and nothing climbs out of the package.
bool ResolveTarget(const std::string& base, const std::string& target, std::string& out) {
    std::string path = target.size() && target[0] == '/' ? target.substr(1) : base + target;
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t e = path.find('/', i);
        if (e == std::string::npos) e = path.size();
        const std::string seg = path.substr(i, e - i);
        if (seg == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        i = e + 1;
    }
    out.clear();
    for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
    return !out.empty();
}

// Value of an ISO date ("2012-03-14" or "2012-03-14T13:30:00") as a serial.
bool IsoToSerial(const std::string& s, double& serial) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    if (std::sscanf(s.c_str(), "%d-%d-%d", &y, &mo, &d) == 3) {
        const size_t t = s.find('T');
        if (t != std::string::npos) std::sscanf(s.c_str() + t + 1, "%d:%d:%lf", &h, &mi, &sec);
        return SerialFromDateTime(y, mo, d, h, mi, sec, serial);
    }
    if (std::sscanf(s.c_str(), "%d:%d:%lf", &h, &mi, &sec) >= 2) {
        serial = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- Cell

std::string Cell::to_string() const {
    switch (type_) {
    case CellType::Empty: return std::string();
    case CellType::Boolean: return number_ != 0 ? "1" : "0";
    case CellType::Date:
    case CellType::Number: return PlainDecimal(number_);
    case CellType::SharedString: return book_ ? book_->SharedString(sst_) : std::string();
    case CellType::Error:
    case CellType::InlineString:
    case CellType::FormulaString: return text_;
    }
    return std::string();
}

bool Cell::has_number_format() const {
    if (!book_ || style_ < 0) return false;
    const std::string& f = book_->StyleFormat(style_);
    return !f.empty() && f != "General";
}

std::string Cell::number_format() const {
    if (!book_ || style_ < 0) return "General";
    const std::string& f = book_->StyleFormat(style_);
    return f.empty() ? std::string("General") : f;
}

std::string Cell::formatted() const { return FormatNumber(number_format(), number_); }

const Cell& Worksheet::cell(std::uint32_t column, std::uint32_t row) const {
    if (row < 1 || row > rows_.size()) return empty_;
    const auto& r = rows_[row - 1];
    if (column < 1 || column > r.size()) return empty_;
    return r[column - 1];
}

// ---------------------------------------------------------------- workbook

struct XlsxWorkbook::Zip {
    zip_t* z = nullptr;
    zip_source_t* src = nullptr;
    ~Zip() {
        if (z) zip_discard(z);
    }
};

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::Fail(const std::string& why) {
    error_ = why;
    sheets_.clear();
    sst_.clear();
    style_formats_.clear();
    has_view_ = false;
    active_ = 0;
    return false;
}

const std::string& XlsxWorkbook::StyleFormat(int style) const {
    if (style < 0 || static_cast<size_t>(style) >= style_formats_.size()) return general_;
    return style_formats_[static_cast<size_t>(style)];
}

const std::string& XlsxWorkbook::SharedString(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= sst_.size()) return empty_;
    return sst_[static_cast<size_t>(index)];
}

std::vector<std::string> XlsxWorkbook::sheet_titles() const {
    std::vector<std::string> out;
    for (const auto& s : sheets_) out.push_back(s->title_);
    return out;
}

const Worksheet* XlsxWorkbook::sheet_by_index(std::size_t index) const {
    return index < sheets_.size() ? sheets_[index].get() : nullptr;
}

const Worksheet* XlsxWorkbook::sheet_by_title(const std::string& title) const {
    for (const auto& s : sheets_)
        if (s->title_ == title) return s.get();
    return nullptr;
}

const Worksheet* XlsxWorkbook::active_sheet() const { return sheet_by_index(active_); }

bool XlsxWorkbook::ReadPart(Zip& zip, const std::string& name, std::string& out, bool required) {
    out.clear();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip.z, name.c_str(), 0, &st) != 0) {
        if (required) error_ = "missing part " + name;
        return !required;
    }
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize) {
        error_ = "part too large: " + name;
        return false;
    }
    zip_file_t* f = zip_fopen_index(zip.z, st.index, 0);
    if (!f) {
        error_ = "cannot open part " + name;
        return false;
    }
    out.resize(static_cast<size_t>(st.size));
    zip_uint64_t got = 0;
    while (got < st.size) {
        const zip_int64_t n = zip_fread(f, out.data() + got, st.size - got);
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    // One byte more must not come: the stored size is the true size.
    char extra;
    const bool tooLong = got == st.size && zip_fread(f, &extra, 1) > 0;
    zip_fclose(f);
    if (got != st.size || tooLong) {
        error_ = "damaged part " + name;
        return false;
    }
    return true;
}

bool XlsxWorkbook::load(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail("cannot open " + path);
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.append(buf, n);
        if (bytes.size() > kMaxPartSize) {
            std::fclose(f);
            return Fail("file too large");
        }
    }
    const bool err = std::ferror(f) != 0;
    std::fclose(f);
    if (err) return Fail("cannot read " + path);
    return load_bytes(bytes);
}

bool XlsxWorkbook::load_bytes(const std::string& bytes) {
    Fail(std::string());
    Zip zip;
    zip_error_t ze;
    zip_error_init(&ze);
    zip.src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    if (!zip.src) return Fail("not a workbook package");
    zip.z = zip_open_from_source(zip.src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!zip.z) {
        zip_source_free(zip.src);
        zip_error_fini(&ze);
        return Fail("not a workbook package");
    }
    zip_error_fini(&ze);
    if (zip_get_num_entries(zip.z, 0) < 0 || static_cast<size_t>(zip_get_num_entries(zip.z, 0)) > kMaxEntries)
        return Fail("too many parts");
    if (!ParseWorkbook(zip) || !ParseSharedStrings(zip) || !ParseStyles(zip)) return Fail(error_);
    std::uint64_t cells = 0;
    for (auto& s : sheets_) {
        if (!ParseSheet(zip, *s)) return Fail(error_);
        for (const auto& r : s->rows_) cells += r.size();
        if (cells > kMaxCells) return Fail("too many cells");
    }
    return true;
}

bool XlsxWorkbook::ParseWorkbook(Zip& zip) {
    // The main part is named by the package relationships.
    std::string rels, main = "xl/workbook.xml";
    if (!ReadPart(zip, "_rels/.rels", rels, false)) return false;
    if (!rels.empty()) {
        pugi::xml_document d;
        if (!d.load_buffer(rels.data(), rels.size())) return Fail("damaged package relationships");
        for (pugi::xml_node r = d.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship")) {
            const std::string type = r.attribute("Type").as_string();
            if (type.size() >= 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0) {
                if (!ResolveTarget("", r.attribute("Target").as_string(), main)) return Fail("bad main part name");
                break;
            }
        }
    }
    std::string text;
    if (!ReadPart(zip, main, text, true)) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return Fail("damaged workbook part");
    pugi::xml_node wbk = doc.child("workbook");
    if (!wbk) return Fail("no workbook element");

    std::string wbRels;
    const std::string relsName = Dir(main) + "_rels/" + main.substr(Dir(main).size()) + ".rels";
    if (!ReadPart(zip, relsName, wbRels, true)) return false;
    pugi::xml_document rd;
    if (!rd.load_buffer(wbRels.data(), wbRels.size())) return Fail("damaged workbook relationships");

    auto target = [&](const std::string& id, std::string& out) {
        for (pugi::xml_node r = rd.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship"))
            if (id == r.attribute("Id").as_string()) return ResolveTarget(Dir(main), r.attribute("Target").as_string(), out);
        return false;
    };
    for (pugi::xml_node r = rd.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship")) {
        const std::string type = r.attribute("Type").as_string();
        std::string part;
        if (!ResolveTarget(Dir(main), r.attribute("Target").as_string(), part)) continue;
        if (type.size() >= 14 && type.compare(type.size() - 14, 14, "/sharedStrings") == 0) shared_part_ = part;
        if (type.size() >= 7 && type.compare(type.size() - 7, 7, "/styles") == 0) styles_part_ = part;
    }

    for (pugi::xml_node s = wbk.child("sheets").child("sheet"); s; s = s.next_sibling("sheet")) {
        if (sheets_.size() >= kMaxSheets) return Fail("too many sheets");
        auto ws = std::make_unique<Worksheet>();
        ws->title_ = s.attribute("name").as_string();
        const pugi::xml_attribute rid = s.attribute("r:id");
        if (!rid || !target(rid.as_string(), ws->part_)) return Fail("sheet without a part: " + ws->title_);
        sheets_.push_back(std::move(ws));
    }
    if (sheets_.empty()) return Fail("no sheets");
    pugi::xml_node view = wbk.child("bookViews").child("workbookView");
    has_view_ = static_cast<bool>(view);
    active_ = 0;
    if (view) {
        const unsigned tab = view.attribute("activeTab").as_uint(0);
        if (tab < sheets_.size()) active_ = tab;
    }
    return true;
}

bool XlsxWorkbook::ParseSharedStrings(Zip& zip) {
    if (shared_part_.empty()) return true;
    std::string text;
    if (!ReadPart(zip, shared_part_, text, false)) return false;
    if (text.empty()) return true;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return Fail("damaged shared strings");
    for (pugi::xml_node si = doc.child("sst").child("si"); si; si = si.next_sibling("si")) {
        if (sst_.size() >= kMaxStrings) return Fail("too many shared strings");
        sst_.push_back(ItemText(si));
    }
    return true;
}

bool XlsxWorkbook::ParseStyles(Zip& zip) {
    if (styles_part_.empty()) return true;
    std::string text;
    if (!ReadPart(zip, styles_part_, text, false)) return false;
    if (text.empty()) return true;
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return Fail("damaged styles");
    pugi::xml_node ss = doc.child("styleSheet");
    std::vector<std::pair<unsigned, std::string>> custom;
    for (pugi::xml_node f = ss.child("numFmts").child("numFmt"); f; f = f.next_sibling("numFmt")) {
        if (custom.size() >= kMaxStyles) return Fail("too many number formats");
        custom.emplace_back(f.attribute("numFmtId").as_uint(), f.attribute("formatCode").as_string());
    }
    for (pugi::xml_node xf = ss.child("cellXfs").child("xf"); xf; xf = xf.next_sibling("xf")) {
        if (style_formats_.size() >= kMaxStyles) return Fail("too many cell styles");
        const unsigned id = xf.attribute("numFmtId").as_uint(0);
        std::string code = BuiltinFormat(static_cast<int>(id));
        for (const auto& [cid, ccode] : custom)
            if (cid == id) code = ccode;
        // Unknown ids (locale formats) show as General.
        style_formats_.push_back(code.empty() ? std::string("General") : code);
    }
    return true;
}

bool XlsxWorkbook::ParseSheet(Zip& zip, Worksheet& ws) {
    std::string text;
    if (!ReadPart(zip, ws.part_, text, true)) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(text.data(), text.size())) return Fail("damaged sheet " + ws.title_);
    pugi::xml_node data = doc.child("worksheet").child("sheetData");
    std::uint32_t nextRow = 1;
    std::uint32_t lastRow = 0, lastCol = 0;
    for (pugi::xml_node row = data.child("row"); row; row = row.next_sibling("row")) {
        std::uint32_t r = nextRow;
        if (pugi::xml_attribute a = row.attribute("r")) {
            if (!ParseUInt(a.value(), r) || r < 1 || r > kMaxRows) return Fail("bad row number in " + ws.title_);
        }
        nextRow = r + 1;
        std::uint32_t nextCol = 1;
        for (pugi::xml_node c = row.child("c"); c; c = c.next_sibling("c")) {
            std::uint32_t col = nextCol, cr = r;
            if (pugi::xml_attribute a = c.attribute("r")) {
                if (!ParseRef(a.value(), col, cr) || cr != r) return Fail("bad cell reference in " + ws.title_);
            } else if (col > kMaxCols) {
                return Fail("too many columns in " + ws.title_);
            }
            nextCol = col + 1;
            Cell cell;
            cell.book_ = this;
            if (pugi::xml_attribute s = c.attribute("s")) {
                std::uint32_t si;
                if (!ParseUInt(s.value(), si) || si >= kMaxStyles) return Fail("bad style index in " + ws.title_);
                cell.style_ = static_cast<std::int32_t>(si);
            }
            const std::string t = c.attribute("t").as_string();
            pugi::xml_node v = c.child("v");
            const char* vt = v.text().get();
            if (t == "s") {
                if (!v) continue;
                std::uint32_t idx;
                if (!ParseUInt(vt, idx) || idx >= sst_.size()) return Fail("bad shared string index in " + ws.title_);
                cell.type_ = CellType::SharedString;
                cell.sst_ = static_cast<std::int32_t>(idx);
            } else if (t == "inlineStr") {
                cell.type_ = CellType::InlineString;
                cell.text_ = ItemText(c.child("is"));
            } else if (t == "b") {
                if (!v) continue;
                cell.type_ = CellType::Boolean;
                cell.number_ = std::strcmp(vt, "0") != 0 ? 1 : 0;
            } else if (t == "e") {
                cell.type_ = CellType::Error;
                cell.text_ = vt;
            } else if (t == "str") {
                cell.type_ = CellType::FormulaString;
                cell.text_ = vt;
            } else if (t == "d") {
                if (!v) continue;
                cell.type_ = CellType::Date;
                if (!IsoToSerial(vt, cell.number_)) return Fail("bad date in " + ws.title_);
            } else {
                if (!v || !*vt) {
                    if (!cell.has_format()) continue;
                    // A styled cell without a value is empty but keeps its style.
                    cell.type_ = CellType::Empty;
                } else {
                    cell.type_ = CellType::Number;
                    char* end = nullptr;
                    cell.number_ = std::strtod(vt, &end);
                    if (!end || *end) return Fail("bad number in " + ws.title_);
                }
            }
            if (cell.type_ == CellType::Empty) continue;
            if (ws.rows_.size() < r) ws.rows_.resize(r);
            auto& cells = ws.rows_[r - 1];
            if (cells.size() < col) cells.resize(col);
            cells[col - 1] = std::move(cell);
            lastRow = std::max(lastRow, r);
            lastCol = std::max(lastCol, col);
        }
    }
    ws.rows_.resize(lastRow);
    ws.cols_ = lastCol;
    ws.loaded_ = true;
    return true;
}

}  // namespace wb
