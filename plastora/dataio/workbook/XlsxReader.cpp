// .xlsx reading: the package's parts through libzip; the small parts'
// XML through pugixml, the shared strings and the sheets as a stream
// through expat, straight into their compact tables.
#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

#include "Workbook.h"

namespace wb {

namespace {

// A part larger than this is not a sheet of card-holder data.
constexpr zip_uint64_t kMaxPartSize = 512ull << 20;
// LoadZip refuses a package with more entries than this. kMaxStrings is compared with the size of
// sst_at_, which starts with one entry before any string, so exactly 16777216 strings are still
// accepted.
constexpr std::size_t kMaxEntries = 100000;
constexpr std::size_t kMaxSheets = 4096;
constexpr std::size_t kMaxStrings = 16u << 20;
// Bounds the custom number formats and the cell styles alike. StartCell refuses a style number at
// or above it, while a smaller one past the end of the style table is accepted and read through
// StyleFormat's fallback.
constexpr std::size_t kMaxStyles = 65536;
// Cells held in memory for one workbook (a 1M x 16k sheet is never dense).
constexpr std::uint64_t kMaxCells = 64ull << 20;
// ParseSheet recognises this limit by comparing the reason it gets back with this very string, so
// a reader must pass it to Stop unchanged.
const std::string kTooManyCells = "the sheets hold more than " + std::to_string(kMaxCells) + " cells";

// The whole text must be decimal digits that fit 32 bits: "", "+5", " 7", "12a" and "4294967296"
// all fail. Do not use `out` after false, since "12a" has already set it to 12.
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
        // Three letters reach at most ZZZ, 18278, so col cannot overflow before the check against
        // kMaxCols.
        if (++letters > 3) return false;
        // The letters are digits from 1 to 26 with no zero: for "AB", A gives 1, then B gives 1 *
        // 26 + 2 = 28.
        col = col * 26 + static_cast<std::uint32_t>(*s - 'A' + 1);
        ++s;
    }
    if (letters == 0 || col > kMaxCols) return false;
    // What follows the letters must be a number and nothing else, so "A" fails on its empty rest
    // and "A1:B2" on the colon.
    if (!ParseUInt(s, row)) return false;
    return row >= 1 && row <= kMaxRows;
}

// Why a small part's XML was refused: the part, what is wrong, and where.
std::string XmlWhy(const std::string& what, const pugi::xml_parse_result& r) {
    return what + " is not well-formed XML (" + r.description() + " at byte " + std::to_string(r.offset) + ")";
}

// A part of the package: its entry and its unpacked size.
struct PartInfo {
    bool found = false;
    zip_uint64_t index = 0;
    zip_uint64_t size = 0;
};

// Finds a part; "" when it is there or absent (found tells), else why it
// cannot be read.
std::string StatPart(zip_t* z, const std::string& name, PartInfo& out) {
    // On a refusal `found` stays false while `size` may be set: callers hand that size to
    // TooLarge.
    out = {};
    zip_stat_t st;
    zip_stat_init(&st);
    // Whatever makes zip_stat fail counts as absence here. The caller decides whether an absent
    // part matters.
    if (zip_stat(z, name.c_str(), 0, &st) != 0) return std::string();
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize) {
        out.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // TooLarge looks for the opening words of this reason, so the two texts must change
        // together.
        return "part too large: " + name;
    }
    out.found = true;
    out.index = st.index;
    out.size = st.size;
    return std::string();
}

// Receives the XML of a part as it is read: elements opened and closed and
// the text between them. A handler stops the read with Stop.
class XmlStream {
public:
    virtual ~XmlStream() = default;
    virtual void Start(std::string_view name, const char** atts) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view text) = 0;

    void Stop(const std::string& why) {
        // The first reason wins. An empty one is replaced, because the callbacks take an empty
        // `error` to mean that the read goes on.
        if (error.empty()) error = why.empty() ? std::string("stopped") : why;
        // XML_FALSE makes the stop final: the running XML_ParseBuffer returns an error, and
        // StreamPart then takes the reason from `error`.
        XML_StopParser(parser, XML_FALSE);
    }
    // In Start and End the element's depth (the root is 1); in Text the
    // depth of the element holding the text.
    int depth = 0;
    std::string error;
    // Set only while StreamPart runs, so Stop may be called only from within a handler.
    XML_Parser parser = nullptr;
};

// First value of an attribute in expat's name/value list; null when absent.
const char* Attr(const char** atts, const char* name) {
    // expat lays the attributes out as name, value, name, value and ends them with a null, hence
    // the step of two.
    for (; atts && atts[0]; atts += 2)
        if (std::strcmp(atts[0], name) == 0) return atts[1];
    return nullptr;
}

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** atts) {
    auto* s = static_cast<XmlStream*>(user);
    // Raised before Start and lowered after End, so both see the same depth for one element.
    ++s->depth;
    // expat may still deliver a few callbacks after XML_StopParser; this test keeps them from a
    // handler that has given up.
    if (s->error.empty()) s->Start(name, atts);
}

void XMLCALL OnEnd(void* user, const XML_Char* name) {
    auto* s = static_cast<XmlStream*>(user);
    if (s->error.empty()) s->End(name);
    --s->depth;
}

// expat may hand over one text in several pieces, at a line end, an entity or the edge of a
// buffer. Handlers therefore append and do not assign.
void XMLCALL OnText(void* user, const XML_Char* text, int len) {
    auto* s = static_cast<XmlStream*>(user);
    if (s->error.empty() && len > 0) s->Text(std::string_view(text, static_cast<size_t>(len)));
}

// Parts of a workbook declare no document type: one that does is refused,
// so no entity it declares is ever expanded.
const char* const kDoctype = "document type";
void XMLCALL OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // StreamPart knows this case by comparing the reason with kDoctype and writes the full
    // message, as the part's name is not known here.
    static_cast<XmlStream*>(user)->Stop(kDoctype);
}

// Reads a part through `stream` in pieces, never holding it whole. "" on
// success, else the reason (`damaged` names the part when it is not
// well-formed).
std::string StreamPart(zip_t* z, const std::string& name, const PartInfo& part, XmlStream& stream,
                       const std::string& damaged) {
    zip_file_t* f = zip_fopen_index(z, part.index, 0);
    if (!f) return "the part " + name + " cannot be unpacked";
    XML_Parser p = XML_ParserCreate(nullptr);
    if (!p) {
        zip_fclose(f);
        return "out of memory";
    }
    // The stream is bound to this parser and reset before any callback can run. Only the base
    // class is reset: what a derived reader has gathered stays, so each reader here serves one
    // part.
    stream.parser = p;
    stream.depth = 0;
    stream.error.clear();
    XML_SetUserData(p, &stream);
    XML_SetElementHandler(p, OnStart, OnEnd);
    XML_SetCharacterDataHandler(p, OnText);
    XML_SetStartDoctypeDeclHandler(p, OnDoctype);
    constexpr int kPiece = 1 << 16;
    zip_uint64_t got = 0;
    std::string why;
    for (;;) {
        // The bytes are unpacked straight into expat's own buffer, which saves a copy. The buffer
        // must be asked for again before each piece.
        void* buf = XML_GetBuffer(p, kPiece);
        if (!buf) {
            why = "out of memory";
            break;
        }
        // A part of 100000 bytes may come as 65536, then 34464, then 0. The read of 0 is accepted
        // only once `got` equals the stated size.
        const zip_int64_t n = zip_fread(f, buf, kPiece);
        // The stored size is the true size: no more and no less comes.
        if (n < 0 || got + static_cast<zip_uint64_t>(std::max<zip_int64_t>(n, 0)) > part.size ||
            (n == 0 && got != part.size)) {
            why = "the part " + name + " is damaged: it does not unpack to its stated size";
            break;
        }
        got += static_cast<zip_uint64_t>(n);
        // The empty last piece is parsed too, with the final flag set: that is how expat notices a
        // document that ends with elements still open.
        if (XML_ParseBuffer(p, static_cast<int>(n), n == 0 ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            // An empty `error` means that expat itself refused the XML. Otherwise a handler
            // stopped the read, and its reason is passed on as it stands, except for the two fixed
            // words tested here.
            if (stream.error == kDoctype)
                why = "the part " + name + " declares a document type, which workbook parts never do";
            else if (stream.error.empty() || stream.error == "stopped")
                why = damaged + " is not well-formed XML (" + XML_ErrorString(XML_GetErrorCode(p)) + " at line " +
                      std::to_string(XML_GetCurrentLineNumber(p)) + ")";
            else why = stream.error;
            break;
        }
        if (n == 0) break;
    }
    // Cleared before the parser is freed, so the stream keeps no pointer to it.
    stream.parser = nullptr;
    XML_ParserFree(p);
    zip_fclose(f);
    return why;
}

// Text of the pugixml kind: text that is whitespace alone counts as none
// (as a value <v> has always been read).
std::string_view ValueText(const std::string& s) {
    // One character that is not white space is enough to return the whole text, with the spaces
    // around it.
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return s;
    return std::string_view();
}

// Collects the text of a string item (<si> of the shared strings, <is> of
// an inline string) as it streams by: its own <t>, or without one the <t>
// of each of its runs <r>, phonetic runs (<rPh>) left out. Every character
// of a text counts, spaces alone included.
class ItemCollector {
public:
    // The text is appended to `out`, which already holds the texts of earlier items. start_ marks
    // where this item begins, so dropping its runs cannot touch the others. `out` must live until
    // the item ends.
    void Begin(std::string* out, int depth) {
        out_ = out;
        start_ = out->size();
        base_ = depth;
        own_ = run_ = runText_ = false;
        textDepth_ = 0;
    }
    // Depths are counted from the item: its own <t> and its <r> lie one below, a run's <t> two
    // below. Runs "Ab" and "c" with a <rPh> between them give "Abc", because the <t> of the <rPh>
    // comes while run_ is false. If an own <t> "x" follows, the result is "x" alone.
    void Start(std::string_view name, int depth) {
        if (!out_ || own_) return;
        if (depth == base_ + 1 && name == "t") {
            // The item's own text alone counts, even after runs.
            out_->resize(start_);
            // From here on Start ignores every further element of the item, so a second <t> or a
            // later run adds nothing.
            own_ = true;
            textDepth_ = depth;
        } else if (depth == base_ + 1 && name == "r") {
            run_ = true;
            runText_ = false;
        } else if (depth == base_ + 2 && run_ && !runText_ && name == "t") {
            // Only the first <t> of a run counts; runText_ is cleared when the next run opens.
            runText_ = true;
            textDepth_ = depth;
        }
    }
    void End(std::string_view name, int depth) {
        // The depth alone closes the text, since only the element that opened it can end at that
        // depth.
        if (depth == textDepth_) textDepth_ = 0;
        if (depth == base_ + 1 && name == "r") run_ = false;
        // The item is over and active() turns false. A caller that must act at the end of an item
        // has to do so before calling End.
        if (depth == base_) out_ = nullptr;
    }
    void Text(std::string_view text, int depth) {
        // A textDepth_ of 0 means that no text is open. Text inside an element nested in <t> lies
        // deeper and is left out.
        if (out_ && textDepth_ && depth == textDepth_) out_->append(text);
    }
    bool active() const { return out_ != nullptr; }

private:
    std::string* out_ = nullptr;
    std::size_t start_ = 0;
    int base_ = 0, textDepth_ = 0;
    bool own_ = false, run_ = false, runText_ = false;
};

// Keeps the final slash, so a name can be joined directly: "xl/workbook.xml" gives "xl/", and a
// part at the top of the package gives "".
std::string Dir(const std::string& part) {
    const size_t p = part.rfind('/');
    return p == std::string::npos ? std::string() : part.substr(0, p + 1);
}

// Resolves a relationship target against the folder of its source part;
// ".." climbs, and nothing climbs out of the package.
bool ResolveTarget(const std::string& base, const std::string& target, std::string& out) {
    // A target with a leading slash counts from the top of the package and ignores the base. From
    // "xl/", the target "../docs/a.xml" gives "docs/a.xml", while "../../a.xml" is refused at its
    // second "..".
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
    // A path that cancels itself out, such as ".." from "xl/", names no part and is refused.
    return !out.empty();
}

// Value of an ISO date ("2012-03-14" or "2012-03-14T13:30:00") as a serial;
// `day` tells whether it names a day (a time alone does not).
bool IsoToSerial(const std::string& s, double& serial, bool& day) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    day = false;
    if (std::sscanf(s.c_str(), "%d-%d-%d", &y, &mo, &d) == 3) {
        day = true;
        const size_t t = s.find('T');
        // Without a time the hour, minute and second stay 0. "T13:30" fills the first two and
        // leaves the seconds at 0.
        if (t != std::string::npos) std::sscanf(s.c_str() + t + 1, "%d:%d:%lf", &h, &mi, &sec);
        return SerialFromDateTime(y, mo, d, h, mi, sec, serial);
    }
    // A time alone needs at least hours and minutes and becomes a fraction of a day: "13:30:00"
    // gives 48600 / 86400 = 0.5625. `day` stays false, which tells EndCell not to shift it between
    // date systems.
    if (std::sscanf(s.c_str(), "%d:%d:%lf", &h, &mi, &sec) >= 2) {
        serial = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
        return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- Cell

std::string CellReference(std::uint32_t column, std::uint32_t row) {
    // The inverse of the letters in ParseRef. One is taken off at each step because there is no
    // zero digit: 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1 gives "A", so "AB".
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters + std::to_string(row);
}

// Dates come out as their serial number, not as a calendar date; formatted() is the way to the
// displayed form. Shared strings are looked up in the workbook at each call, so the workbook must
// still be there.
std::string Cell::to_string() const {
    switch (type_) {
    case CellType::Empty: return std::string();
    case CellType::Boolean: return number_ != 0 ? "1" : "0";
    case CellType::Date:
    case CellType::Number: return PlainDecimal(number_);
    case CellType::SharedString: return book_ ? std::string(book_->SharedString(sst_)) : std::string();
    case CellType::Error:
    case CellType::InlineString:
    case CellType::FormulaString: return std::string(text_);
    }
    return std::string();
}

// A cell without a style, an empty format and "General" all count as having none.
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

// Works from number_ alone, which Worksheet::cell fills only for booleans, numbers and dates. Text
// and error cells are to be read with to_string().
std::string Cell::formatted() const { return FormatNumber(number_format(), number_, book_ && book_->date1904()); }

// Lets callers compare dates across workbooks: a number counted from 1904 is moved to the 1900
// count by the same constant that EndCell takes off ISO dates.
double Cell::serial1900() const { return book_ && book_->date1904() ? number_ + kDays1904 : number_; }

Cell Worksheet::cell(std::uint32_t column, std::uint32_t row) const {
    Cell out;
    // Rows and columns count from 1. A place outside the sheet and a place with nothing stored
    // both give a default Cell, not an error.
    if (row < 1 || row > rows_ || column < 1 || column > cols_) return out;
    // row_start_ has one entry more than there are rows, so row_start_[row] exists for the last
    // row too. An empty row has b == e.
    const std::uint32_t b = row_start_[row - 1], e = row_start_[row];
    // Dense rows hold column c at b + c - 1; else the row is searched.
    std::uint32_t at = b + column - 1;
    // With b = 10, e = 13 and columns 1, 2 and 5 stored, column 2 is found at once at index 11.
    // Column 5 is guessed at 14, past the end, and the search finds it at 12.
    if (at >= e || cells_[at].col != column) {
        // The search needs each row's cells sorted by column with no column twice, which is the
        // order Finish leaves.
        const auto it = std::lower_bound(cells_.begin() + b, cells_.begin() + e, column,
                                         [](const Stored& s, std::uint32_t c) { return s.col < c; });
        if (it == cells_.begin() + e || it->col != column) return out;
        at = static_cast<std::uint32_t>(it - cells_.begin());
    }
    const Stored& s = cells_[at];
    // The cell keeps a pointer to the workbook, so it must not be used once the workbook is gone.
    out.book_ = book_;
    out.type_ = s.type;
    out.style_ = s.style;
    switch (s.type) {
    // For a shared string span.at is the index of the string; for the text types below it is an
    // offset into texts_.
    case CellType::SharedString: out.sst_ = static_cast<std::int32_t>(s.span.at); break;
    case CellType::Error:
    case CellType::InlineString:
    case CellType::FormulaString: out.text_ = std::string_view(texts_).substr(s.span.at, s.span.len); break;
    default: out.number_ = s.number; break;
    }
    return out;
}

// ---------------------------------------------------------------- workbook

struct XlsxWorkbook::Zip {
    zip_t* z = nullptr;
    // An archive opened from a source owns that source, so the destructor leaves it alone.
    // load_bytes frees it only when the opening fails.
    zip_source_t* src = nullptr;
    ~Zip() {
        // zip_discard closes the archive without trying to write anything back.
        if (z) zip_discard(z);
    }
};

XlsxWorkbook::XlsxWorkbook() = default;
XlsxWorkbook::~XlsxWorkbook() = default;

// Both the reset before a load and the end of a failed one. It returns false so that callers can
// return its result. password_protected_ and too_large_ are left alone, so they still tell the
// cause after a failure.
bool XlsxWorkbook::Fail(const std::string& why) {
    // LoadZip passes error_ itself as `why`, so it must be stored before anything here could clear
    // error_.
    error_ = why;
    sheets_.clear();
    sst_text_.clear();
    sst_at_.clear();
    style_formats_.clear();
    has_view_ = false;
    date1904_ = false;
    active_ = 0;
    return false;
}

const std::string& XlsxWorkbook::StyleFormat(int style) const {
    // A style that the table does not hold gets general_, so every number has an answer. The
    // returned reference points into the workbook and does not outlast the next load.
    if (style < 0 || static_cast<size_t>(style) >= style_formats_.size()) return general_;
    return style_formats_[static_cast<size_t>(style)];
}

std::string_view XlsxWorkbook::SharedString(int index) const {
    // sst_at_ holds one offset more than there are strings. For "ab", "" and "cde" it is 0, 2, 2,
    // 5: string 1 is empty, string 2 runs from 2 to 5, and index 3 is out of range.
    if (index < 0 || static_cast<size_t>(index) + 1 >= sst_at_.size()) return std::string_view();
    const std::uint32_t b = sst_at_[static_cast<size_t>(index)], e = sst_at_[static_cast<size_t>(index) + 1];
    return std::string_view(sst_text_).substr(b, e - b);
}

std::vector<std::string> XlsxWorkbook::sheet_titles() const {
    std::vector<std::string> out;
    for (const auto& s : sheets_) out.push_back(s->title_);
    return out;
}

const Worksheet* XlsxWorkbook::sheet_by_index(std::size_t index) const {
    return index < sheets_.size() ? sheets_[index].get() : nullptr;
}

void XlsxWorkbook::TooLarge(const std::string& why, std::uint64_t size) {
    // The first field is true where the limit is a size in bytes; ParseSheet sets it to false for
    // the limit on the number of cells.
    if (why.rfind("part too large", 0) == 0) too_large_ = {true, size, kMaxPartSize};
}

const Worksheet* XlsxWorkbook::sheet_by_title(const std::string& title) const {
    // Titles are compared exactly, case included, and the first match is returned.
    for (const auto& s : sheets_)
        if (s->title_ == title) return s.get();
    return nullptr;
}

// Null when nothing is loaded, since active_ is then 0 and there are no sheets.
const Worksheet* XlsxWorkbook::active_sheet() const { return sheet_by_index(active_); }

// On false error_ is set, but the tables keep what they hold: a caller that gives up must still go
// through Fail, as LoadZip does. An absent part that is not required gives true with an empty
// `out`, so callers test for that.
bool XlsxWorkbook::ReadPart(Zip& zip, const std::string& name, std::string& out, bool required) {
    out.clear();
    PartInfo part;
    if (const std::string why = StatPart(zip.z, name, part); !why.empty()) {
        TooLarge(why, part.size);
        error_ = why;
        return false;
    }
    if (!part.found) {
        if (required) error_ = "the part " + name + " is missing";
        return !required;
    }
    zip_file_t* f = zip_fopen_index(zip.z, part.index, 0);
    if (!f) {
        error_ = "the part " + name + " cannot be unpacked";
        return false;
    }
    // StatPart has already held the size to kMaxPartSize, which bounds this allocation.
    out.resize(static_cast<size_t>(part.size));
    zip_uint64_t got = 0;
    while (got < part.size) {
        const zip_int64_t n = zip_fread(f, out.data() + got, part.size - got);
        // An early end or a read error just leaves the loop; the comparison of `got` with the
        // stated size below turns either into a failure.
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    // One byte more must not come: the stored size is the true size.
    char extra;
    const bool tooLong = got == part.size && zip_fread(f, &extra, 1) > 0;
    zip_fclose(f);
    if (got != part.size || tooLong) {
        error_ = "the part " + name + " is damaged: it does not unpack to its stated size";
        return false;
    }
    return true;
}

bool XlsxWorkbook::load(const std::string& path) {
    // Clears what an earlier load left, so that a failure at any later step cannot show old
    // sheets.
    Fail(std::string());
    password_protected_ = false;
    too_large_ = {};
    // The package is read from the file as its parts are needed.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Fail(std::string("the file cannot be opened (") + std::strerror(errno) + ")");
    // A package saved with a password is an encrypted package inside a
    // compound file, not a zip.
    char magic[8] = {};
    // A file shorter than eight bytes is not taken for a compound file; it goes on and zip_open
    // judges it.
    const bool compound = std::fread(magic, 1, sizeof magic, f) == sizeof magic &&
                          std::memcmp(magic, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0;
    if (compound && CompoundFileProtected(path)) {
        std::fclose(f);
        // Must be set apart from the reason: Fail does not touch it, so callers can ask for a
        // password without comparing texts.
        password_protected_ = true;
        return Fail("protected by a password");
    }
    if (compound) {
        std::fclose(f);
        return Fail("the file is a compound document (the container of .xls workbooks), not an .xlsx package");
    }
    const bool sized = std::fseek(f, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(f) : -1;
    std::fclose(f);
    if (size < 0) return Fail("the file cannot be read");
    if (static_cast<zip_uint64_t>(size) > kMaxPartSize) {
        too_large_ = {true, static_cast<std::uint64_t>(size), kMaxPartSize};
        return Fail("the file is larger than " + std::to_string(kMaxPartSize >> 20) + " MB");
    }
    Zip zip;
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the entries' own headers with the central directory and
    // refuse the archive when they disagree.
    zip.z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip.z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        const std::string detail = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        // A failure to open or read the file is told apart from contents that are no valid zip.
        return Fail(code == ZIP_ER_OPEN || code == ZIP_ER_READ ? "the file cannot be read (" + detail + ")"
                                                               : "the file is not an .xlsx package (" + detail + ")");
    }
    return LoadZip(zip);
}

bool XlsxWorkbook::load_bytes(const std::string& bytes) {
    Fail(std::string());
    Zip zip;
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer. It is not copied either, so `bytes` must outlive
    // `zip`, which it does, as both are used only within this call.
    zip.src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    if (!zip.src) return Fail("the file is not an .xlsx package");
    zip.z = zip_open_from_source(zip.src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!zip.z) {
        zip_source_free(zip.src);
        const std::string detail = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return Fail("the file is not an .xlsx package (" + detail + ")");
    }
    zip_error_fini(&ze);
    return LoadZip(zip);
}

bool XlsxWorkbook::LoadZip(Zip& zip) {
    if (zip_get_num_entries(zip.z, 0) < 0 || static_cast<size_t>(zip_get_num_entries(zip.z, 0)) > kMaxEntries)
        return Fail("the package has more than " + std::to_string(kMaxEntries) + " parts");
    // The order matters: ParseWorkbook finds the parts that the next two read, and the sheets need
    // the date system and the string count to check their cells. Fail is called again because
    // ReadPart sets only error_ and clears nothing.
    if (!ParseWorkbook(zip) || !ParseSharedStrings(zip) || !ParseStyles(zip)) return Fail(error_);
    // One count runs through all sheets, so kMaxCells limits the workbook and not each sheet.
    std::uint64_t cells = 0;
    for (auto& s : sheets_)
        if (!ParseSheet(zip, *s, cells)) return Fail(error_);
    return true;
}

bool XlsxWorkbook::ParseWorkbook(Zip& zip) {
    // The main part is named by the package relationships.
    std::string rels, main = "xl/workbook.xml";
    // Without this part the usual name "xl/workbook.xml" stands.
    if (!ReadPart(zip, "_rels/.rels", rels, false)) return false;
    if (!rels.empty()) {
        pugi::xml_document d;
        if (const auto r = d.load_buffer(rels.data(), rels.size()); !r) return Fail(XmlWhy("the part _rels/.rels", r));
        for (pugi::xml_node r = d.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship")) {
            const std::string type = r.attribute("Type").as_string();
            // Only the end of the type is compared, because the address before it differs between
            // the two flavours of the format. The first match decides.
            if (type.size() >= 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0) {
                if (!ResolveTarget("", r.attribute("Target").as_string(), main))
                    return Fail("the package names its workbook part outside the package");
                break;
            }
        }
    }
    std::string text;
    if (!ReadPart(zip, main, text, true)) return false;
    pugi::xml_document doc;
    if (const auto r = doc.load_buffer(text.data(), text.size()); !r) return Fail(XmlWhy("the part " + main, r));
    pugi::xml_node wbk = doc.child("workbook");
    if (!wbk) return Fail("the part " + main + " holds no workbook");

    std::string wbRels;
    // The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" has
    // "xl/_rels/workbook.xml.rels".
    const std::string relsName = Dir(main) + "_rels/" + main.substr(Dir(main).size()) + ".rels";
    if (!ReadPart(zip, relsName, wbRels, true)) return false;
    pugi::xml_document rd;
    if (const auto r = rd.load_buffer(wbRels.data(), wbRels.size()); !r) return Fail(XmlWhy("the part " + relsName, r));

    // Gives the part behind a relationship id. It is false for an unknown id as well as for a
    // target that leaves the package, and the sheet loop refuses both alike.
    auto target = [&](const std::string& id, std::string& out) {
        for (pugi::xml_node r = rd.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship"))
            if (id == r.attribute("Id").as_string()) return ResolveTarget(Dir(main), r.attribute("Target").as_string(), out);
        return false;
    };
    for (pugi::xml_node r = rd.child("Relationships").child("Relationship"); r; r = r.next_sibling("Relationship")) {
        const std::string type = r.attribute("Type").as_string();
        std::string part;
        // A relationship that cannot be resolved is passed over here, because it may be one this
        // reader has no use for. A sheet that needs it still fails below.
        if (!ResolveTarget(Dir(main), r.attribute("Target").as_string(), part)) continue;
        if (type.size() >= 14 && type.compare(type.size() - 14, 14, "/sharedStrings") == 0) shared_part_ = part;
        if (type.size() >= 7 && type.compare(type.size() - 7, 7, "/styles") == 0) styles_part_ = part;
    }

    for (pugi::xml_node s = wbk.child("sheets").child("sheet"); s; s = s.next_sibling("sheet")) {
        if (sheets_.size() >= kMaxSheets)
            return Fail("the workbook has more than " + std::to_string(kMaxSheets) + " sheets");
        auto ws = std::make_unique<Worksheet>();
        // Sheets point back to this object, so it has to stay at its address while they are in
        // use.
        ws->book_ = this;
        ws->title_ = s.attribute("name").as_string();
        const std::string state = s.attribute("state").as_string();
        ws->hidden_ = state == "hidden" || state == "veryHidden";
        const pugi::xml_attribute rid = s.attribute("r:id");
        if (!rid || !target(rid.as_string(), ws->part_))
            return Fail("the sheet " + ws->title_ + " names no part of the package");
        sheets_.push_back(std::move(ws));
    }
    if (sheets_.empty()) return Fail("the workbook has no sheets");
    // Serial day numbers count from 1904 when the workbook says so.
    const pugi::xml_attribute d1904 = wbk.child("workbookPr").attribute("date1904");
    date1904_ = d1904.as_bool(false);
    pugi::xml_node view = wbk.child("bookViews").child("workbookView");
    has_view_ = static_cast<bool>(view);
    active_ = 0;
    if (view) {
        const unsigned tab = view.attribute("activeTab").as_uint(0);
        // activeTab counts from 0. One beyond the last sheet is ignored and the first sheet stays
        // active.
        if (tab < sheets_.size()) active_ = tab;
    }
    // The user sees a hidden sheet nowhere: the first visible one stands in.
    if (sheets_[active_]->hidden_)
        for (std::size_t i = 0; i < sheets_.size(); ++i)
            if (!sheets_[i]->hidden_) {
                // If every sheet is hidden the loop finds none, and active_ stays as the workbook
                // gave it.
                active_ = i;
                break;
            }
    return true;
}

bool XlsxWorkbook::ParseSharedStrings(Zip& zip) {
    // The leading 0 is the start of the first string and must be there even without a shared
    // strings part: SharedStringWhy takes one off the size to get the count.
    sst_at_.assign(1, 0);
    shared_missing_ = false;
    if (shared_part_.empty()) return true;
    PartInfo part;
    if (const std::string why = StatPart(zip.z, shared_part_, part); !why.empty()) return TooLarge(why, part.size), Fail(why);
    // A missing part matters only to a cell that names one of its strings.
    shared_missing_ = !part.found;
    if (!part.found || part.size == 0) return true;

    // <sst><si>..</si>..</sst>: each item's text goes straight to the one
    // text of all strings.
    class Reader : public XmlStream {
    public:
        explicit Reader(XlsxWorkbook& book) : book_(book) {}
        void Start(std::string_view name, const char**) override {
            if (depth == 1) {
                root_ = name == "sst";
            } else if (depth == 2 && root_ && name == "si") {
                // The size counts the leading 0 as well, so this stops the read at string
                // kMaxStrings + 1.
                if (book_.sst_at_.size() > kMaxStrings)
                    return Stop("the shared strings part has more than " + std::to_string(kMaxStrings) + " strings");
                item_.Begin(&book_.sst_text_, depth);
            } else {
                // Also reached by other elements below the root; outside an item the collector
                // ignores them.
                item_.Start(name, depth);
            }
        }
        void End(std::string_view name) override {
            // The end of this string is the start of the next. It must be recorded before
            // item_.End, which makes the item inactive. A string without text still gets its
            // entry, or every later index would shift. With parts held to 512 MB the offset fits
            // 32 bits.
            if (depth == 2 && item_.active()) book_.sst_at_.push_back(static_cast<std::uint32_t>(book_.sst_text_.size()));
            item_.End(name, depth);
        }
        void Text(std::string_view text) override { item_.Text(text, depth); }

    private:
        XlsxWorkbook& book_;
        ItemCollector item_;
        bool root_ = false;
    } reader(*this);
    // The texts are never longer than the part that holds them, nor are
    // there more items than a shortest item ("<si/>") fits: reserved once,
    // the tables never move while they fill.
    sst_text_.reserve(static_cast<size_t>(part.size));
    // "<si/>" is 5 bytes long, so a part of 1000 bytes has room for at most 200 items; the 1 added
    // is for the leading 0.
    sst_at_.reserve(static_cast<size_t>(std::min<zip_uint64_t>(part.size / 5, kMaxStrings)) + 1);
    const std::string why = StreamPart(zip.z, shared_part_, part, reader, "the shared strings part " + shared_part_);
    if (!why.empty()) return Fail(why);
    return true;
}

bool XlsxWorkbook::ParseStyles(Zip& zip) {
    if (styles_part_.empty()) return true;
    std::string text;
    if (!ReadPart(zip, styles_part_, text, false)) return false;
    if (text.empty()) return true;
    pugi::xml_document doc;
    if (const auto r = doc.load_buffer(text.data(), text.size()); !r)
        return Fail(XmlWhy("the styles part " + styles_part_, r));
    pugi::xml_node ss = doc.child("styleSheet");
    // Pairs of format id and code, searched for each cell style. Ids may come in any order and may
    // repeat.
    std::vector<std::pair<unsigned, std::string>> custom;
    for (pugi::xml_node f = ss.child("numFmts").child("numFmt"); f; f = f.next_sibling("numFmt")) {
        if (custom.size() >= kMaxStyles)
            return Fail("the styles part has more than " + std::to_string(kMaxStyles) + " number formats");
        custom.emplace_back(f.attribute("numFmtId").as_uint(), f.attribute("formatCode").as_string());
    }
    // A cell's style number is the position of its <xf>, so each one must add exactly one entry,
    // unknown formats included.
    for (pugi::xml_node xf = ss.child("cellXfs").child("xf"); xf; xf = xf.next_sibling("xf")) {
        if (style_formats_.size() >= kMaxStyles)
            return Fail("the styles part has more than " + std::to_string(kMaxStyles) + " cell styles");
        const unsigned id = xf.attribute("numFmtId").as_uint(0);
        // The built-in code comes first and a custom format with the same id replaces it. If the
        // part defines an id twice, the later definition wins.
        std::string code = BuiltinFormat(static_cast<int>(id));
        for (const auto& [cid, ccode] : custom)
            if (cid == id) code = ccode;
        // Unknown ids (locale formats) show as General.
        style_formats_.push_back(code.empty() ? std::string("General") : code);
    }
    return true;
}

bool XlsxWorkbook::ParseSheet(Zip& zip, Worksheet& ws, std::uint64_t& cellsSoFar) {
    PartInfo part;
    if (const std::string why = StatPart(zip.z, ws.part_, part); !why.empty()) return TooLarge(why, part.size), Fail(why);
    // Unlike the shared strings and the styles, a missing sheet part fails the whole load.
    if (!part.found) return Fail("the part " + ws.part_ + " of the sheet " + ws.title_ + " is missing");

    // <worksheet><sheetData><row><c><v/> | <is/></c></row></sheetData>: each
    // cell is checked and stored as it streams by; only the first sheetData
    // counts, and in a cell its first <v> and its first <is>.
    class Reader : public XmlStream {
    public:
        Reader(XlsxWorkbook& book, Worksheet& ws, std::uint64_t& cells) : book_(book), ws_(ws), total_(cells) {}

        // The depth picks the case and the flags tell whether the elements above are the right
        // ones, so a <c> outside a row of the first sheetData is ignored.
        void Start(std::string_view name, const char** atts) override {
            if (depth == 1) {
                root_ = name == "worksheet";
            } else if (depth == 2) {
                if (root_ && !seenData_ && name == "sheetData") inData_ = seenData_ = true;
            } else if (depth == 3) {
                if (inData_ && name == "row") StartRow(atts);
            } else if (depth == 4) {
                if (inRow_ && name == "c") StartCell(atts);
            } else if (inCell_ && depth == 5 && name == "v" && !seenV_) {
                seenV_ = inV_ = true;
            } else if (inCell_ && depth == 5 && name == "is" && !seenIs_) {
                seenIs_ = true;
                // The <is> of a cell of another type is passed over, so its text does not end up
                // in texts_.
                if (type_ == "inlineStr") {
                    Room();
                    itemAt_ = ws_.texts_.size();
                    item_.Begin(&ws_.texts_, depth);
                }
            } else {
                item_.Start(name, depth);
            }
        }
        void End(std::string_view name) override {
            // The collector goes first: an inline string must be complete before EndCell measures
            // how far texts_ has grown.
            item_.End(name, depth);
            if (depth == 5 && inV_ && name == "v") inV_ = false;
            if (depth == 4 && inCell_) EndCell();
            if (depth == 3) inRow_ = false;
            if (depth == 2) inData_ = false;
        }
        void Text(std::string_view text) override {
            if (inV_ && depth == 5) v_.append(text);
            else item_.Text(text, depth);
        }
        zip_uint64_t partSize = 0;

    private:
        void StartRow(const char** atts) {
            std::uint32_t r = nextRow_;
            if (const char* a = Attr(atts, "r")) {
                // An unreadable number becomes 0, which the range check below refuses. A row
                // without a number takes the one after the previous row: after row 3 it is row 4.
                if (!ParseUInt(a, r)) r = 0;
            }
            if (r < 1 || r > kMaxRows)
                return Stop("the sheet " + ws_.title_ + " has a row numbered \"" +
                            std::string(Attr(atts, "r") ? Attr(atts, "r") : "") + "\", where rows run from 1 to " +
                            std::to_string(kMaxRows));
            nextRow_ = r + 1;
            nextCol_ = 1;
            row_ = r;
            inRow_ = true;
            // A repeated row number counts as disorder too, since its cells may lie before or on
            // top of those already read. Finish then sorts.
            if (!runs_.empty() && runs_.back().first >= r) ordered_ = false;
            // Added for rows without cells as well; such a row has the same first index as the run
            // after it.
            runs_.emplace_back(r, static_cast<std::uint32_t>(ws_.cells_.size()));
            lastColInRow_ = 0;
        }
        void StartCell(const char** atts) {
            std::uint32_t col = nextCol_, cr = row_;
            if (const char* a = Attr(atts, "r")) {
                // The reference must lie in the row that holds it: "B7" inside row 6 is refused.
                if (!ParseRef(a, col, cr) || cr != row_)
                    return Stop("the sheet " + ws_.title_ + " has a cell \"" + a + "\" that is no cell of its row " +
                                std::to_string(row_));
            } else if (col > kMaxCols) {
                return Stop("row " + std::to_string(row_) + " of the sheet " + ws_.title_ + " has more than " +
                            std::to_string(kMaxCols) + " columns");
            }
            // A cell without a reference takes the column after the previous one, so after "D2" it
            // is column 5.
            nextCol_ = col + 1;
            col_ = col;
            // -1 stands for no style and makes number_format() answer "General".
            style_ = -1;
            if (const char* a = Attr(atts, "s")) {
                std::uint32_t si;
                if (!ParseUInt(a, si) || si >= kMaxStyles)
                    return Stop("cell " + CellReference(col, cr) + " of the sheet " + ws_.title_ +
                                " has a bad style number \"" + a + "\"");
                style_ = static_cast<std::int32_t>(si);
            }
            const char* t = Attr(atts, "t");
            type_ = t ? t : "";
            v_.clear();
            inCell_ = true;
            seenV_ = inV_ = seenIs_ = false;
            itemAt_ = ws_.texts_.size();
        }
        // The cell as it was read before: kept, or left out when it holds
        // nothing (a styled cell without a value included).
        void EndCell() {
            inCell_ = inV_ = false;
            const bool blank = ValueText(v_).empty();
            const char* vt = blank ? "" : v_.c_str();
            Worksheet::Stored cell;
            // The column is stored in 16 bits; kMaxCols must not grow beyond what they hold.
            cell.col = static_cast<std::uint16_t>(col_);
            cell.style = style_;
            if (type_ == "s") {
                // Without a <v> the cell is left out. With an empty one it goes on and is refused,
                // as "" is no index.
                if (!seenV_) return;
                std::uint32_t idx;
                // The same bound as in XlsxWorkbook::SharedString, so an index stored here finds
                // its string later.
                if (!ParseUInt(vt, idx) || static_cast<size_t>(idx) + 1 >= book_.sst_at_.size())
                    return Stop(SharedStringWhy(vt));
                cell.type = CellType::SharedString;
                cell.span = {idx, 0};
            } else if (type_ == "inlineStr") {
                // An inline string without an <is> is kept as an empty text, unlike a number
                // without a value.
                if (!seenIs_) itemAt_ = ws_.texts_.size();
                cell.type = CellType::InlineString;
                cell.span = {static_cast<std::uint32_t>(itemAt_), static_cast<std::uint32_t>(ws_.texts_.size() - itemAt_)};
            } else if (type_ == "b") {
                if (!seenV_) return;
                cell.type = CellType::Boolean;
                cell.number = std::strcmp(vt, "0") != 0 ? 1 : 0;
            } else if (type_ == "e" || type_ == "str") {
                cell.type = type_ == "e" ? CellType::Error : CellType::FormulaString;
                // Kept even when the text is empty, as a formula may well yield "". The text is
                // copied because v_ is used again for the next cell.
                cell.span = {Keep(vt), static_cast<std::uint32_t>(std::strlen(vt))};
            } else if (type_ == "d") {
                if (!seenV_) return;
                cell.type = CellType::Date;
                bool day = false;
                if (!IsoToSerial(vt, cell.number, day)) return Stop(Here() + " holds a bad date \"" + vt + "\"");
                // Kept in the workbook's own date system, as its numbers are;
                // a time alone is the same in both.
                if (book_.date1904_ && day) cell.number -= kDays1904;
            } else {
                // This is where cells that carry only a style drop out, along with those whose <v>
                // is blank.
                if (!seenV_ || !*vt) return;
                cell.type = CellType::Number;
                char* end = nullptr;
                cell.number = std::strtod(vt, &end);
                // strtod must use up the whole text, so "12abc" is refused and not read as 12.
                if (!end || *end) return Stop(Here() + " holds a bad number \"" + vt + "\"");
            }
            // Counted only here, after the early returns, so cells left out do not use up the
            // limit.
            if (++total_ > kMaxCells) return Stop(kTooManyCells);
            // A column that does not grow within its row, a repeat included, makes Finish sort.
            if (col_ <= lastColInRow_) ordered_ = false;
            lastColInRow_ = col_;
            ws_.cells_.push_back(cell);
            // The sheet's extent comes from stored cells alone, so empty rows at the end do not
            // enlarge it.
            lastRow_ = std::max(lastRow_, row_);
            lastCol_ = std::max(lastCol_, col_);
        }
        // The cell being read, as a reason names it.
        std::string Here() const { return "cell " + CellReference(col_, row_) + " of the sheet " + ws_.title_; }
        std::string SharedStringWhy(const char* v) const {
            // Cannot fall below zero, because ParseSharedStrings puts the leading 0 in before any
            // sheet is read.
            const std::size_t count = book_.sst_at_.size() - 1;
            if (book_.shared_missing_)
                return Here() + " names a shared string, and the shared strings part " + book_.shared_part_ +
                       " is missing";
            if (count == 0) return Here() + " names a shared string, and the workbook has no shared strings";
            return Here() + " names shared string \"" + v + "\", where the workbook has " + std::to_string(count) +
                   " (0 to " + std::to_string(count - 1) + ")";
        }
        // Returns the offset at which the text starts. An empty text gets the current end and
        // reserves nothing.
        std::uint32_t Keep(std::string_view text) {
            const std::size_t at = ws_.texts_.size();
            if (text.empty()) return static_cast<std::uint32_t>(at);
            Room();
            ws_.texts_.append(text);
            return static_cast<std::uint32_t>(at);
        }
        // The sheet's texts are never longer than its part: room for them
        // is reserved with the first one, so the text never moves as it grows.
        void Room() {
            // Reserving on first use costs a sheet that holds only numbers nothing.
            if (reserved_) return;
            reserved_ = true;
            ws_.texts_.reserve(static_cast<size_t>(partSize));
        }

    public:
        // Puts the cells in row and column order (a later cell of the same
        // place wins, as it always did) and makes the row table.
        void Finish() {
            // To be called once, after the whole part was read without an error: until then rows_,
            // cols_ and row_start_ do not describe the cells.
            auto& cells = ws_.cells_;
            if (!ordered_) {
                struct Place {
                    std::uint32_t row, col, index;
                };
                // Only small keys are sorted; the cells are then copied once, in their final
                // order.
                std::vector<Place> places;
                places.reserve(cells.size());
                for (size_t k = 0; k < runs_.size(); ++k) {
                    // A run ends where the next one begins, and the last one at the end of the
                    // cells.
                    const std::uint32_t end = k + 1 < runs_.size() ? runs_[k + 1].second : static_cast<std::uint32_t>(cells.size());
                    for (std::uint32_t i = runs_[k].second; i < end; ++i) places.push_back({runs_[k].first, cells[i].col, i});
                }
                // Stability keeps cells of one place in the order they were read, which puts the
                // latest last. B2 = 1, A2 = 2, B2 = 3 sorts to A2 = 2, B2 = 1, B2 = 3, and the
                // loop below drops B2 = 1.
                std::stable_sort(places.begin(), places.end(),
                                 [](const Place& a, const Place& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
                std::vector<Worksheet::Stored> sorted;
                sorted.reserve(places.size());
                runs_.clear();
                for (size_t k = 0; k < places.size(); ++k) {
                    if (k + 1 < places.size() && places[k + 1].row == places[k].row && places[k + 1].col == places[k].col)
                        continue;
                    // The runs are built anew, since the old ones hold indexes into the unsorted
                    // cells.
                    if (runs_.empty() || runs_.back().first != places[k].row)
                        runs_.emplace_back(places[k].row, static_cast<std::uint32_t>(sorted.size()));
                    sorted.push_back(cells[places[k].index]);
                }
                cells.swap(sorted);
            }
            ws_.rows_ = lastRow_;
            ws_.cols_ = lastCol_;
            ws_.row_start_.assign(static_cast<size_t>(lastRow_) + 1, 0);
            // Two cells in row 2 and one in row 4 give the runs (2, 0) and (4, 2) and the table 0,
            // 0, 2, 2, 3. Rows 1 and 3 are empty because their start equals the next one. The last
            // entry is the number of cells and closes the last row.
            std::uint32_t next = 1;
            for (const auto& [row, first] : runs_) {
                // Runs past the last stored cell are empty rows and have no place in the table.
                if (row > lastRow_) break;
                while (next <= row) ws_.row_start_[next++ - 1] = first;
            }
            while (next <= lastRow_ + 1) ws_.row_start_[next++ - 1] = static_cast<std::uint32_t>(cells.size());
        }

    private:

        XlsxWorkbook& book_;
        Worksheet& ws_;
        // Refers to the count LoadZip keeps, so it carries on from sheet to sheet.
        std::uint64_t& total_;
        ItemCollector item_;
        // The "in" flags hold while an element is open; the "seen" flags stay set, so that a
        // second one is ignored.
        bool root_ = false, seenData_ = false, inData_ = false, inRow_ = false, inCell_ = false;
        bool seenV_ = false, inV_ = false, seenIs_ = false;
        bool ordered_ = true, reserved_ = false;
        std::uint32_t nextRow_ = 1, row_ = 0, nextCol_ = 1, col_ = 0, lastColInRow_ = 0;
        std::uint32_t lastRow_ = 0, lastCol_ = 0;
        std::int32_t style_ = -1;
        std::string type_, v_;
        // Offset in texts_ where the current cell's inline text begins; its length is what texts_
        // has grown by since.
        std::size_t itemAt_ = 0;
        // Each <row> met: its number and its first cell.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs_;
    } reader(*this, ws, cellsSoFar);
    // Must be set before the part is streamed, as Room reserves by it.
    reader.partSize = part.size;
    // A stored cell takes at least 10 bytes of the part ("<c t='e'/>"); a
    // sheet's cells usually take twice that.
    ws.cells_.reserve(static_cast<size_t>(std::min<zip_uint64_t>(part.size / 20, kMaxCells)));
    const std::string why = StreamPart(zip.z, ws.part_, part, reader, "the sheet " + ws.title_ + " (" + ws.part_ + ")");
    // The read stops at the first cell too many, so the true number is unknown and one above the
    // limit is reported.
    if (why == kTooManyCells) too_large_ = {false, kMaxCells + 1, kMaxCells};
    // Fail clears sheets_, which destroys `ws`, so neither it nor the reader may be used
    // afterwards. LoadZip leaves its loop at once for the same reason.
    if (!why.empty()) return Fail(why);
    reader.Finish();
    return true;
}

}  // namespace wb
