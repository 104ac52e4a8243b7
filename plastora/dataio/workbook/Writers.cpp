// Writing one sheet of text cells as .xlsx (libxlsxwriter) or .xls (our
// own BIFF8 stream in a compound file carried by libgsf). Both write beside
// the target and rename over it only when the file is complete.
#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "Workbook.h"

namespace wb {

namespace {

// Excel keeps at most this many characters in a cell.
constexpr std::size_t kMaxCellChars = 32767;

// The name lies in the target's own directory, so the later rename stays within one file system
// and replaces the target in a single step. With process id 412, "/data/a.xls" is built as
// "/data/a.xls.part412".
std::string TempBeside(const std::string& path) {
    return path + ".part" + std::to_string(::getpid());
}

// Last step of both writers, called only after the temporary file is closed. When the rename fails
// the temporary file is deleted, so a failed save leaves neither a changed target nor a stray
// file.
bool RenameInto(const std::string& tmp, const std::string& path, std::string& error) {
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

// UTF-8 to UTF-16 code units; false for malformed input.
bool ToUtf16(const std::string& s, std::u16string& out) {
    // On a false return `out` keeps the units decoded so far, so callers have to look at the
    // result before they use it.
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        int n;
        // The lead byte gives the length of the sequence and its first payload bits. A stray
        // continuation byte (10xxxxxx) matches none of the patterns and is refused.
        if (c < 0x80) cp = c, n = 1;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, n = 2;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, n = 3;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, n = 4;
        else return false;
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + static_cast<size_t>(n) > s.size()) return false;
        for (int k = 1; k < n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += static_cast<size_t>(n);
        // Characters above U+FFFF take two units, a surrogate pair. U+1F600 leaves 0xF600 after
        // the subtraction: 0xF600 >> 10 is 0x3D, giving 0xD83D, and the low ten bits are 0x200,
        // giving 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return true;
}

// Counts the bytes that are not continuation bytes, which is one per character: "a€" has 4 bytes
// and counts 2.
std::size_t Utf8Chars(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// ---------------------------------------------------------------- .xlsx

class XlsxWriter : public TextSheetWriter {
public:
    // A constructor failure is only recorded in error_. With sheet_ null, write returns false, and
    // save then fails with the recorded reason.
    XlsxWriter(const std::string& path, const std::string& sheet) : path_(path), tmp_(TempBeside(path)) {
        lxw_workbook_options opt{};
        // In this mode a finished row is flushed and cannot be returned to, which is why rows have
        // to arrive in ascending order.
        opt.constant_memory = LXW_TRUE;  // rows go straight to the file
        book_ = workbook_new_opt(tmp_.c_str(), &opt);
        if (book_) sheet_ = workbook_add_worksheet(book_, sheet.c_str());
        if (!book_ || !sheet_) error_ = "cannot create the workbook";
    }
    // Reached with book_ set only when save was never called. Closing frees the library's memory
    // but also writes the temporary file, so the removal has to come after it.
    ~XlsxWriter() override {
        if (book_) {
            workbook_close(book_);
            std::remove(tmp_.c_str());
        }
    }
    bool write(std::uint32_t row, std::uint32_t col, const std::string& text) override {
        if (!sheet_) return false;
        // Checked before the cast to lxw_col_t below, which is narrower than the 32-bit column and
        // would wrap a large one into the sheet.
        if (row >= kMaxRows || col >= kMaxCols) return Bad("cell outside the sheet");
        if (Utf8Chars(text) > kMaxCellChars) return Bad("text too long for a cell");
        // An empty text is a success that stores no cell; BuildBiff8Stream skips empty texts
        // likewise.
        if (text.empty()) return true;
        const lxw_error e = worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(col), text.c_str(), nullptr);
        if (e != LXW_NO_ERROR) return Bad(lxw_strerror(e));
        return true;
    }
    bool save() override {
        if (!book_) return false;
        const lxw_error e = workbook_close(book_);
        // workbook_close frees the workbook whether or not it succeeds. Clearing both pointers
        // keeps the destructor from closing it again and makes later writes return false.
        book_ = nullptr;
        sheet_ = nullptr;
        // One refused write is enough to fail the save, even if every later write went through: a
        // sheet lacking a cell never replaces the target.
        if (e != LXW_NO_ERROR || !error_.empty()) {
            if (error_.empty()) error_ = lxw_strerror(e);
            std::remove(tmp_.c_str());
            return false;
        }
        return RenameInto(tmp_, path_, error_);
    }

private:
    // Keeps the first reason, which is the one that explains the failure; later ones do not
    // overwrite it.
    bool Bad(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    std::string path_, tmp_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
};

// ---------------------------------------------------------------- BIFF8

class Bytes {
public:
    // Numbers are appended low byte first, as BIFF stores them, and bits above the width are
    // dropped: u16(0x0600) appends 00 06.
    void u8(unsigned v) { s_ += static_cast<char>(v & 0xFF); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void raw(const std::string& b) { s_ += b; }
    void chars(const std::u16string& t, size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i) u16(t[i]);
    }
    std::string& str() { return s_; }
    size_t size() const { return s_.size(); }

private:
    std::string s_;
};

// Largest data size of one BIFF8 record, not counting the 4 bytes of type and length before it.
constexpr size_t kMaxRecord = 8224;

// Does not split: the caller keeps the body within kMaxRecord. Only the shared strings can outgrow
// it, and SharedStrings cuts them itself.
void Record(Bytes& out, unsigned type, const std::string& body) {
    out.u16(type);
    out.u16(static_cast<unsigned>(body.size()));
    out.raw(body);
}

// `kind` is 0x0005 for the workbook globals and 0x0010 for a worksheet. 0x0600 marks the stream as
// BIFF8, the value the .xls reader tests for.
std::string Bof(unsigned kind) {
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    return b.str();
}

// The shared-string table, split into CONTINUE records where it exceeds a
// record; a string split between records repeats its option byte.
void SharedStrings(Bytes& out, const std::vector<std::u16string>& strings, std::uint32_t total) {
    // Each element becomes one record: the first the table itself, the rest its continuations.
    std::vector<std::string> bodies(1);
    {
        Bytes h;
        // `total` counts the cells that refer to the table, the next number its distinct strings.
        // Cells "a", "b", "a" give 3 and 2.
        h.u32(total);
        h.u32(static_cast<std::uint32_t>(strings.size()));
        bodies.back() = h.str();
    }
    for (const auto& s : strings) {
        // Header (count and option byte) and at least one character together.
        if (bodies.back().size() + 3 + (s.empty() ? 0 : 2) > kMaxRecord) bodies.emplace_back();
        Bytes h;
        h.u16(static_cast<unsigned>(s.size()));
        // Option byte 1 means two bytes per character; the text that follows is always written
        // that way.
        h.u8(1);
        bodies.back() += h.str();
        size_t done = 0;
        while (done < s.size()) {
            // In whole characters, so no character is split between records. A first string finds
            // 8 + 3 bytes used and has room for (8224 - 11) / 2 = 4106 characters. That fills 8223
            // bytes, and the odd byte left gives room 0. Each continuation then holds (8224 - 1) /
            // 2 = 4111, so a text of 32767 characters spreads over 8 records.
            size_t room = (kMaxRecord - bodies.back().size()) / 2;
            if (room == 0) {
                bodies.emplace_back(1, '\x01');
                room = (kMaxRecord - 1) / 2;
            }
            const size_t n = std::min(room, s.size() - done);
            Bytes c;
            c.chars(s, done, n);
            bodies.back() += c.str();
            done += n;
        }
    }
    Record(out, 0x00FC, bodies[0]);
    for (size_t i = 1; i < bodies.size(); ++i) Record(out, 0x003C, bodies[i]);
}

// The count takes a single byte, so the name must stay below 256 units; the strings of the shared
// table use a two-byte count instead.
std::string ShortName(const std::u16string& name) {
    Bytes b;
    b.u8(static_cast<unsigned>(name.size()));
    b.u8(1);
    b.chars(name, 0, name.size());
    return b.str();
}

}  // namespace

std::string BuildBiff8Stream(const std::string& sheetName,
                             const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>& cells) {
    std::u16string name;
    if (!ToUtf16(sheetName, name) || name.empty()) name = u"Sheet1";
    // Excel allows a sheet name at most 31 characters.
    if (name.size() > 31) name.resize(31);

    std::vector<std::u16string> strings;
    std::map<std::string, std::uint32_t> index;
    std::uint32_t maxRow = 0, maxCol = 0;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> labels;
    // Each distinct text is stored once and cells refer to it by index. Cells "a", "b", "a" give
    // strings {a, b} and label indexes 0, 1, 0.
    for (const auto& [r, c, t] : cells) {
        if (t.empty()) continue;
        auto it = index.find(t);
        if (it == index.end()) {
            std::u16string u;
            // The result is not looked at here: XlsWriter::write has already refused texts that do
            // not convert.
            ToUtf16(t, u);
            it = index.emplace(t, static_cast<std::uint32_t>(strings.size())).first;
            strings.push_back(std::move(u));
        }
        labels.emplace_back(r, c, it->second);
        // Both maxima are one past the last used index, as the sheet's size record wants them.
        // They stay 0 when no cell holds text.
        maxRow = std::max(maxRow, r + 1);
        maxCol = std::max(maxCol, c + 1);
    }

    Bytes globals;
    Record(globals, 0x0809, Bof(0x0005));
    {
        Bytes b;
        b.u16(1200);  // UTF-16 texts
        Record(globals, 0x0042, b.str());
    }
    {
        Bytes b;
        // The sixth value is the index of the sheet the workbook opens on, here the only one.
        b.u16(0), b.u16(0), b.u16(0x4000), b.u16(0x2000), b.u16(0x0038), b.u16(0), b.u16(0), b.u16(1), b.u16(0x0258);
        Record(globals, 0x003D, b.str());
    }
    {
        Bytes b;
        b.u16(0);  // 1900 date system
        Record(globals, 0x0022, b.str());
    }
    for (int f = 0; f < 5; ++f) {
        Bytes b;
        b.u16(200), b.u16(0), b.u16(0x7FFF), b.u16(400), b.u16(0), b.u8(0), b.u8(0), b.u8(0), b.u8(0);
        b.raw(ShortName(u"Arial"));
        Record(globals, 0x0031, b.str());
    }
    for (int x = 0; x < 16; ++x) {
        Bytes b;
        b.u16(0), b.u16(0), b.u16(0xFFF5), b.u8(0x20), b.u8(0), b.u8(0), b.u8(x == 0 ? 0 : 0xF4), b.u32(0), b.u32(0),
            b.u16(0x20C0);
        Record(globals, 0x00E0, b.str());
    }
    {
        Bytes b;  // the cell style every cell uses (index 15)
        b.u16(0), b.u16(0), b.u16(0x0001), b.u8(0x20), b.u8(0), b.u8(0), b.u8(0), b.u32(0), b.u32(0), b.u16(0x20C0);
        Record(globals, 0x00E0, b.str());
    }
    {
        Bytes b;
        b.u16(0x8000), b.u8(0), b.u8(0xFF);
        Record(globals, 0x0293, b.str());
    }
    // Remembers where the sheet's entry starts, as its first field, the stream offset of the
    // sheet, depends on the size of everything still to be written.
    const size_t boundAt = globals.size();
    {
        Bytes b;
        b.u32(0), b.u8(0), b.u8(0);
        b.raw(ShortName(name));
        Record(globals, 0x0085, b.str());
    }
    SharedStrings(globals, strings, static_cast<std::uint32_t>(labels.size()));
    Record(globals, 0x000A, std::string());

    // The sheet's position is known now: patch the BOUNDSHEET record.
    const std::uint32_t sheetPos = static_cast<std::uint32_t>(globals.size());
    std::string& g = globals.str();
    // The offset field follows the 4 bytes of record type and length, and is stored low byte
    // first. Anything added to the globals has to go in before sheetPos is taken, or the sheet is
    // looked for in the wrong place.
    for (int k = 0; k < 4; ++k) g[boundAt + 4 + static_cast<size_t>(k)] = static_cast<char>((sheetPos >> (8 * k)) & 0xFF);

    Bytes sheet;
    Record(sheet, 0x0809, Bof(0x0010));
    {
        Bytes b;
        // First row, end row, first column, end column and a reserved field: 14 bytes, the least
        // the .xls reader's own check accepts for this record.
        b.u32(0), b.u32(maxRow), b.u16(0), b.u16(maxCol), b.u16(0);
        Record(sheet, 0x0200, b.str());
    }
    // One ROW record per used row (readers size the sheet from them), then its cells.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> rowSpan;
    for (const auto& [r, c, s] : labels) {
        // Gathers first column and one past the last for each row, whatever order the cells came
        // in: columns 4 and then 1 give (1, 5). The map also puts the ROW records in rising order.
        auto it = rowSpan.find(r);
        if (it == rowSpan.end()) rowSpan.emplace(r, std::make_pair(c, c + 1));
        else it->second = {std::min(it->second.first, c), std::max(it->second.second, c + 1)};
    }
    for (const auto& [r, span] : rowSpan) {
        Bytes b;
        b.u16(r), b.u16(span.first), b.u16(span.second), b.u16(0x00FF), b.u16(0), b.u16(0), b.u16(0x0100), b.u16(0x0F);
        Record(sheet, 0x0208, b.str());
    }
    for (const auto& [r, c, s] : labels) {
        Bytes b;
        // Row and column are 16-bit fields; the limits XlsWriter::write enforces keep both in
        // range. The last field is the index into the shared strings.
        b.u16(r), b.u16(c), b.u16(15), b.u32(s);
        Record(sheet, 0x00FD, b.str());
    }
    {
        Bytes b;
        b.u16(0x06B6), b.u16(0), b.u16(0), b.u32(0x40), b.u16(0), b.u16(0), b.u32(0);
        Record(sheet, 0x023E, b.str());
    }
    Record(sheet, 0x000A, std::string());
    std::string out = globals.str() + sheet.str();
    // Readers expect the workbook stream in the compound file's regular
    // sectors, which hold streams of 4096 bytes and more.
    if (out.size() < 4096) out.resize(4096, '\0');
    return out;
}

namespace {

class XlsWriter : public TextSheetWriter {
public:
    XlsWriter(const std::string& path, const std::string& sheet) : path_(path), sheet_(sheet) {}
    bool write(std::uint32_t row, std::uint32_t col, const std::string& text) override {
        if (row >= kMaxXlsRows || col >= kMaxXlsCols) return Bad("cell outside an .xls sheet");
        std::u16string u;
        // Converted only to validate and measure the text. The UTF-8 original is what is kept, and
        // BuildBiff8Stream converts it again.
        if (!ToUtf16(text, u)) return Bad("text is not UTF-8");
        // Measured in UTF-16 units, which is what the string's count field holds.
        if (u.size() > kMaxCellChars) return Bad("text too long for a cell");
        cells_.emplace_back(row, col, text);
        return true;
    }
    bool save() override {
        // Any refused write blocks the save before a file is created.
        if (!error_.empty()) return false;
        const std::string stream = BuildBiff8Stream(sheet_, cells_);
        const std::string tmp = TempBeside(path_);
        GError* err = nullptr;
        GsfOutput* sink = gsf_output_stdio_new(tmp.c_str(), &err);
        if (!sink) {
            if (err) g_error_free(err);
            return Bad("cannot create " + path_);
        }
        GsfOutfile* ole = gsf_outfile_msole_new(sink);
        // The compound file holds its own reference to the sink, so this one can be dropped at
        // once, also when ole is null.
        g_object_unref(sink);
        bool ok = ole != nullptr;
        if (ok) {
            // "Workbook" is the name by which readers find the stream, the check in the .xls
            // reader included.
            GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
            ok = child && gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
            if (child) {
                // The close stands before `&& ok` so that it runs even after a failed write. The
                // stream must be closed before its container, whose own close completes the
                // compound file.
                ok = gsf_output_close(child) && ok;
                g_object_unref(child);
            }
            ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
            g_object_unref(ole);
        }
        if (!ok) {
            std::remove(tmp.c_str());
            return Bad("cannot write " + path_);
        }
        return RenameInto(tmp, path_, error_);
    }

private:
    bool Bad(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    std::string path_, sheet_;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> cells_;
};

}  // namespace

std::unique_ptr<TextSheetWriter> NewXlsxWriter(const std::string& path, const std::string& sheetName) {
    return std::make_unique<XlsxWriter>(path, sheetName);
}

std::unique_ptr<TextSheetWriter> NewXlsWriter(const std::string& path, const std::string& sheetName) {
    // libgsf has to be initialised before its types are used. The static makes that happen once,
    // on the first .xls writer, even with several threads calling.
    static const bool init = [] {
        gsf_init();
        return true;
    }();
    (void)init;
    return std::make_unique<XlsWriter>(path, sheetName);
}

}  // namespace wb
