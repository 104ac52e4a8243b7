// .xls (BIFF8) reading through libfreexl.
#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Workbook.h"
#include "platform/Text.h"

namespace wb {

namespace {

std::uint32_t Le32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// The .xls reader trusts what it reads: a compound-file directory it
// cannot follow within the file, or an entry name longer than the 64 bytes
// an entry holds, makes it read far past its buffers; a stream size beyond
// the stream's sectors makes it take a buffer of that size (hundreds of MB)
// and lose it when it gives up; so does a second dimensions record of
// impossible size. Such files are refused here, before the reader sees
// them: the header, the allocation tables and the directory's sector chain
// lie in the file; every entry's name length fits its entry; the mini
// stream and the workbook stream fit their sectors; in the workbook stream
// a worksheet holds at most one dimensions record, within the format's
// 65,536 rows and 256 columns.
class CompoundCheck {
public:
    explicit CompoundCheck(std::string bytes) : f_(std::move(bytes)) {}

    // True when the file is encrypted with a password (an encrypted
    // package, or a workbook stream with a file-password record); known
    // once Sound has run.
    bool Protected() const { return protected_; }
    // Why Sound said no.
    const std::string& Why() const { return why_; }
    // The workbook stream, once Sound said yes (empty without one).
    std::string& Workbook() { return workbook_; }

    bool Sound() {
        if (f_.size() >= 4 && f_.compare(0, 4, "PK\x03\x04") == 0)
            return Bad("the file is an .xlsx workbook package, not an .xls workbook");
        if (f_.size() < 512 || f_.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0)
            return Bad("the file is not an .xls workbook (it does not begin as a compound document does)");
        const unsigned shift = Le16(f_, 0x1E), miniShift = Le16(f_, 0x20);
        if ((shift != 9 && shift != 12) || miniShift >= shift)
            return Bad("the compound document's sector sizes (2^" + std::to_string(shift) + " and 2^" +
                       std::to_string(miniShift) + " bytes) are none the format knows");
        sector_ = std::size_t(1) << shift;
        mini_ = std::size_t(1) << miniShift;
        sectors_ = (f_.size() - 512 + sector_ - 1) / sector_;
        if (!ReadFat()) return Bad("the compound document's allocation table lies outside the file");
        std::string dir;
        if (!Chain(Le32(f_, 0x30), dir) || dir.empty())
            return Bad("the compound document's directory lies outside the file");
        std::string minifat, ministream;
        std::string& workbook = workbook_;
        if (Le32(f_, 0x40) != 0 && !Chain(Le32(f_, 0x3C), minifat))
            return Bad("the compound document's small-stream allocation table lies outside the file");
        bool haveWorkbook = false, workbookIsStream = false;
        for (std::size_t at = 0; at + 128 <= dir.size(); at += 128) {
            const unsigned nameLength = Le16(dir, at + 64);
            if (nameLength > 64)
                return Bad("a directory entry of the compound document gives its name " + std::to_string(nameLength) +
                           " bytes, where an entry holds 64");
            const std::uint8_t type = std::uint8_t(dir[at + 66]);
            const std::uint32_t start = Le32(dir, at + 116), size = Le32(dir, at + 120);
            // The root holds the mini stream: its size must fit the sectors it has.
            if (type == 5 && (!Chain(start, ministream) || size > ministream.size()))
                return Bad("the compound document's small-stream container runs past the file");
            const std::string name = Ascii(dir, at, nameLength);
            // The streams of a package encrypted with a password.
            if (type == 2 && (name == "EncryptedPackage" || name == "EncryptionInfo")) protected_ = true;
            // The reader finds the workbook stream by its name, whatever
            // kind of entry it claims to be: a stream entry so named, or
            // failing one the first other entry so named, is checked.
            if (type != 5 && (!haveWorkbook || (type == 2 && !workbookIsStream)) &&
                (name == "Workbook" || name == "Book")) {
                haveWorkbook = true;
                workbookIsStream = type == 2;
                workbookStart_ = start;
                workbookSize_ = size;
            }
        }
        if (!haveWorkbook) return true;  // the reader says what it lacks
        if (workbookSize_ < Le32(f_, 0x38)) {
            if (!MiniChain(workbookStart_, minifat, ministream, workbook))
                return Bad("the workbook stream lies outside the file");
        } else if (!Chain(workbookStart_, workbook)) {
            return Bad("the workbook stream lies outside the file");
        }
        if (workbookSize_ > workbook.size())
            return Bad("the workbook stream claims " + std::to_string(workbookSize_) +
                       " bytes, where its sectors hold " + std::to_string(workbook.size()));
        workbook.resize(workbookSize_);
        return RecordsSound(workbook);
    }

private:
    bool Bad(const std::string& why) {
        why_ = why;
        workbook_.clear();
        return false;
    }

    std::size_t OffsetOf(std::uint32_t s) const { return 512 + std::size_t(s) * sector_; }
    bool Whole(std::uint32_t s) const { return s < sectors_ && OffsetOf(s) + sector_ <= f_.size(); }

    // The allocation table: its sectors, 109 in the header, the rest in a
    // chain of extension sectors.
    bool ReadFat() {
        const std::uint32_t count = Le32(f_, 0x2C);
        if (count == 0 || count > sectors_) return false;
        std::vector<std::uint32_t> fatSectors;
        for (std::size_t i = 0; i < 109 && fatSectors.size() < count; ++i) fatSectors.push_back(Le32(f_, 0x4C + 4 * i));
        std::uint32_t ext = Le32(f_, 0x44);
        for (std::size_t hops = 0; fatSectors.size() < count; ++hops) {
            if (hops > sectors_ || !Whole(ext)) return false;
            for (std::size_t i = 0; i + 1 < sector_ / 4 && fatSectors.size() < count; ++i)
                fatSectors.push_back(Le32(f_, OffsetOf(ext) + 4 * i));
            ext = Le32(f_, OffsetOf(ext) + sector_ - 4);
        }
        for (std::uint32_t s : fatSectors) {
            if (!Whole(s)) return false;
            for (std::size_t i = 0; i < sector_; i += 4) fat_.push_back(Le32(f_, OffsetOf(s) + i));
        }
        return true;
    }

    // The sectors of a chain, in order; false when it leaves the file or loops.
    bool Chain(std::uint32_t s, std::string& out) const {
        out.clear();
        for (std::size_t hops = 0; s != 0xFFFFFFFEu; ++hops) {
            if (hops > sectors_ || !Whole(s) || s >= fat_.size()) return false;
            out.append(f_, OffsetOf(s), sector_);
            s = fat_[s];
        }
        return true;
    }

    bool MiniChain(std::uint32_t s, const std::string& minifat, const std::string& stream, std::string& out) const {
        out.clear();
        const std::size_t count = stream.size() / mini_;
        for (std::size_t hops = 0; s != 0xFFFFFFFEu; ++hops) {
            if (hops > count || s >= count || std::size_t(s) * 4 + 4 > minifat.size()) return false;
            out.append(stream, std::size_t(s) * mini_, mini_);
            s = Le32(minifat, std::size_t(s) * 4);
        }
        return true;
    }

    static std::string Ascii(const std::string& dir, std::size_t at, unsigned nameLength) {
        std::string name;
        for (unsigned i = 0; i + 2 < nameLength; i += 2) name += dir[at + i];
        return name;
    }

    // BIFF records: type, length, data; a worksheet runs from its BOF to its EOF.
    bool RecordsSound(const std::string& w) {
        bool inSheet = false, biff8Sheet = true;
        int dimensions = 0, sheet = 0;
        for (std::size_t at = 0; at + 4 <= w.size();) {
            const unsigned type = Le16(w, at), length = Le16(w, at + 2);
            const std::size_t data = at + 4;
            if (data + length > w.size()) break;
            if (type == 0x002F) protected_ = true;  // FILEPASS: the records after it are encrypted
            if (type == 0x0809 && length >= 4) {
                inSheet = Le16(w, data + 2) == 0x0010;
                biff8Sheet = Le16(w, data) == 0x0600;
                sheet += inSheet;
                dimensions = 0;
            } else if (type == 0x000A) {
                inSheet = false;
            } else if (type == 0x0200 && inSheet) {
                if (++dimensions > 1) return Bad("worksheet " + std::to_string(sheet) + " gives its size twice");
                // The reader takes a size from the bytes after a record cut
                // short: 14 bytes in BIFF8, 10 in the older BIFF5.
                if (length < (biff8Sheet ? 14u : 10u))
                    return Bad("worksheet " + std::to_string(sheet) + " gives its size in " + std::to_string(length) +
                               " bytes, where the record holds " + (biff8Sheet ? "14" : "10"));
                if (length < 12) {
                    at = data + length;
                    continue;
                }
                const std::uint32_t firstRow = Le32(w, data), endRow = Le32(w, data + 4);
                const unsigned firstCol = Le16(w, data + 8), endCol = Le16(w, data + 10);
                if (firstRow > endRow || endRow > 65536 || firstCol > endCol || endCol > 256)
                    return Bad("worksheet " + std::to_string(sheet) + " claims rows " + std::to_string(firstRow) +
                               " to " + std::to_string(endRow) + " and columns " + std::to_string(firstCol) + " to " +
                               std::to_string(endCol) + ", where the format holds 65536 rows and 256 columns");
            }
            at = data + length;
        }
        return true;
    }

    std::string f_;
    std::size_t sector_ = 512, mini_ = 64, sectors_ = 0;
    std::vector<std::uint32_t> fat_;
    std::uint32_t workbookStart_ = 0, workbookSize_ = 0;
    bool protected_ = false;
    std::string why_, workbook_;
};

// What the check found in the compound file at `path`.
struct CompoundScan {
    bool sound = false;
    bool passwordProtected = false;
    std::string why;       // when not sound
    std::string workbook;  // the workbook stream when sound
};

CompoundScan ScanCompoundFile(const std::string& path) {
    CompoundScan scan;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        scan.why = std::string("the file cannot be opened (") + std::strerror(errno) + ")";
        return scan;
    }
    CompoundCheck check(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    scan.sound = check.Sound();
    scan.passwordProtected = check.Protected();
    scan.why = check.Why();
    scan.workbook = std::move(check.Workbook());
    return scan;
}

}  // namespace

bool CompoundFileProtected(const std::string& path) { return ScanCompoundFile(path).passwordProtected; }

// ---------------------------------------------------------------- the workbook stream

namespace {

// A text of a BIFF8 record at `at` with `count` characters and its option
// byte before it: one byte a character (the low bytes of UTF-16) or two.
// CONTINUE records carry on a text that runs past its record, each with an
// option byte of its own, except where a continuation holds exactly the
// rest of the text in the width so far (as some writers store it); `pieces`
// are the record's data and its continuations. False when the text runs
// past them.
bool BiffText(const std::vector<std::string_view>& pieces, std::size_t at, std::size_t count, std::string& out) {
    std::u16string text;
    bool wide = false;
    for (std::size_t piece = 0; piece < pieces.size() && text.size() < count; ++piece, at = 0) {
        const std::string_view d = pieces[piece];
        if (at >= d.size()) return false;
        std::size_t from = at + 1;
        if (piece > 0 && d.size() == (count - text.size()) * (wide ? 2 : 1))
            from = 0;  // no option byte: the width goes on
        else wide = (std::uint8_t(d[at]) & 0x01) != 0;
        for (std::size_t i = from; text.size() < count && i + (wide ? 1 : 0) < d.size(); i += wide ? 2 : 1)
            text += wide ? static_cast<char16_t>(std::uint8_t(d[i]) | std::uint8_t(d[i + 1]) << 8)
                         : static_cast<char16_t>(std::uint8_t(d[i]));
    }
    if (text.size() < count) return false;
    out = brelo::U16ToUtf8(text);
    return true;
}

// The texts a spreadsheet shows for the error codes of a cell.
const char* ErrorText(unsigned code) {
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    case 0x2B: return "#GETTING_DATA";
    default: return nullptr;
    }
}

// One record of the stream: type, data.
struct Record {
    unsigned type = 0;
    std::string_view data;
};

// The records of the stream from `at` on, in order; false at its end.
class Records {
public:
    Records(const std::string& stream, std::size_t at) : s_(stream), at_(at) {}
    bool Next(Record& r) {
        if (at_ + 4 > s_.size()) return false;
        const unsigned length = Le16(s_, at_ + 2);
        if (at_ + 4 + length > s_.size()) return false;
        r.type = Le16(s_, at_);
        r.data = std::string_view(s_).substr(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    // The next record's type without taking it; 0 at the end.
    unsigned PeekType() const { return at_ + 4 <= s_.size() ? Le16(s_, at_) : 0; }

private:
    const std::string& s_;
    std::size_t at_;
};

std::uint16_t Le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
std::uint32_t Le32(std::string_view b, std::size_t at) { return Le16(b, at) | std::uint32_t(Le16(b, at + 2)) << 16; }

}  // namespace

// What the workbook stream tells beyond what the reader library gives: each
// sheet's state, the sheet the workbook opens on, its date system, and the
// stored results of formula cells (which the library gives as empty).
struct XlsWorkbook::Biff {
    struct Sheet {
        std::uint32_t offset = 0;  // of its BOF record in the stream
        std::uint8_t state = 0;    // 0 visible, 1 hidden, 2 very hidden
        std::uint8_t type = 0;     // 0 worksheet, 2 chart, 6 macro module
    };
    std::string stream;
    // BIFF8 (Excel 97 on); the older BIFF5 keeps its texts in a code page.
    bool biff8 = true;
    std::vector<Sheet> sheets;
    unsigned activeTab = 0;
    bool date1904 = false;
    std::vector<std::pair<unsigned, std::string>> formats;  // custom number formats: id, code
    std::vector<unsigned> xfFormats;                        // the number format id of each cell style

    // The globals: sheets, window, date system, formats and styles.
    void ReadGlobals() {
        Records records(stream, 0);
        Record r;
        int depth = 0;
        while (records.Next(r)) {
            const std::string_view d = r.data;
            if (r.type == 0x0809 && depth++ == 0 && d.size() >= 2) biff8 = Le16(d, 0) == 0x0600;
            if (r.type == 0x000A && --depth <= 0) break;
            if (r.type == 0x0085 && d.size() >= 6) {
                sheets.push_back(
                    {Le32(d, 0), static_cast<std::uint8_t>(std::uint8_t(d[4]) & 0x03), std::uint8_t(d[5])});
            } else if (r.type == 0x003D && d.size() >= 12) {
                activeTab = Le16(d, 10);
            } else if (r.type == 0x0022 && d.size() >= 2) {
                date1904 = Le16(d, 0) == 1;
            } else if (r.type == 0x041E && d.size() >= 5) {
                std::string code;
                if (biff8 ? BiffText({d}, 4, Le16(d, 2), code) : OldText(d, 3, std::uint8_t(d[2]), code))
                    formats.emplace_back(Le16(d, 0), code);
            } else if (r.type == 0x00E0 && d.size() >= 4) {
                xfFormats.push_back(Le16(d, 2));
            }
        }
    }

    // A BIFF5 text: one byte a character in the workbook's code page, read
    // here when it is plain ASCII (false otherwise).
    static bool OldText(std::string_view d, std::size_t at, std::size_t count, std::string& out) {
        if (at + count > d.size()) return false;
        out.assign(d.substr(at, count));
        return std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    bool IsDateStyle(unsigned xf) const {
        if (xf >= xfFormats.size()) return false;
        const unsigned id = xfFormats[xf];
        std::string code = BuiltinFormat(static_cast<int>(id));
        for (const auto& [fid, fcode] : formats)
            if (fid == id) code = fcode;
        return !code.empty() && IsDateFormat(code);
    }

    // The stored results of the formula cells of the sheet whose BOF is at
    // `offset`, in row and column order, and the cells whose result could
    // not be read.
    void ReadFormulas(std::uint32_t offset, std::vector<std::pair<std::uint64_t, XlsCell>>& cells,
                      std::vector<std::pair<std::uint32_t, std::uint32_t>>& unread) const {
        cells.clear();
        unread.clear();
        if (offset >= stream.size()) return;
        Records records(stream, offset);
        Record r;
        int depth = 0;
        // A formula whose result is a text: the STRING record after it holds that.
        bool waiting = false;
        std::uint32_t wRow = 0, wCol = 0;
        const auto key = [](std::uint32_t row, std::uint32_t col) { return std::uint64_t(row) << 16 | col; };
        while (records.Next(r)) {
            const std::string_view d = r.data;
            if (r.type == 0x0809) ++depth;
            if (r.type == 0x000A && --depth <= 0) break;
            if (r.type == 0x0207 && waiting) {
                waiting = false;
                XlsCell cell;
                cell.kind = XlsKind::String;
                std::vector<std::string_view> pieces{d};
                Record more;
                while (records.PeekType() == 0x003C && records.Next(more)) pieces.push_back(more.data);
                std::string joined;  // BIFF5 continues a text byte for byte
                if (!biff8)
                    for (const std::string_view piece : pieces) joined.append(piece);
                const bool read =
                    d.size() >= 2 && (Le16(d, 0) == 0 || (biff8 ? BiffText(pieces, 2, Le16(d, 0), cell.text)
                                                                : OldText(joined, 2, Le16(d, 0), cell.text)));
                if (read) cells.emplace_back(key(wRow, wCol), std::move(cell));
                else unread.emplace_back(wRow, wCol);
                continue;
            }
            // Shared and array formulas and tables may stand between a
            // formula and its text; any other record ends the wait.
            if (waiting && r.type != 0x04BC && r.type != 0x0221 && r.type != 0x0236) {
                waiting = false;
                unread.emplace_back(wRow, wCol);
            }
            if (r.type != 0x0006 || d.size() < 14) continue;
            const std::uint32_t row = Le16(d, 0), col = Le16(d, 2);
            const unsigned xf = Le16(d, 4);
            XlsCell cell;
            if (Le16(d, 12) == 0xFFFF) {
                // Not a number: the first byte tells the kind of result.
                switch (std::uint8_t(d[6])) {
                case 0:
                    waiting = true;
                    wRow = row, wCol = col;
                    continue;
                case 1:
                    cell.kind = XlsKind::Int;
                    cell.integer = std::uint8_t(d[8]) != 0;
                    break;
                case 2:
                    if (const char* e = ErrorText(std::uint8_t(d[8]))) {
                        cell.kind = XlsKind::String;
                        cell.text = e;
                    } else {
                        unread.emplace_back(row, col);
                        continue;
                    }
                    break;
                case 3:
                    cell.kind = XlsKind::String;  // an empty text
                    break;
                default: unread.emplace_back(row, col); continue;
                }
            } else {
                const std::uint64_t bits = Le32(d, 6) | std::uint64_t(Le32(d, 10)) << 32;
                double v = 0;
                std::memcpy(&v, &bits, sizeof v);
                cell.kind = XlsKind::Double;
                // Dates come back as serial days of the 1900 system, as the
                // date cells the library reads do.
                cell.number = date1904 && IsDateStyle(xf) ? v + kDays1904 : v;
            }
            cells.emplace_back(key(row, col), std::move(cell));
        }
        if (waiting) unread.emplace_back(wRow, wCol);
        std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::sort(unread.begin(), unread.end());
    }
};

namespace {

// Present in a process built with a sanitizer (the fuzz and sanitizer
// builds), absent elsewhere.
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));
extern "C" void __sanitizer_set_report_fd(void*) __attribute__((weak));

// The child's crash is the answer it gives, not a fault: it dies of its
// signal and writes nothing. The crash handlers it inherits belong to the
// parent (a fuzzer's or a test harness's, a sanitizer's report and the
// callback after it) and would report the parent's input as a crash; a
// sanitizer would reopen its report file by the child's process id in the
// working folder; a core dump would land there too.
void LeaveCrashesToTheKernel() {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) ::signal(sig, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(std::intptr_t(STDERR_FILENO)));
}

// The reader library crashes on some damaged workbooks that pass the
// checks above (string records whose lengths run past their data, among
// others). A child process opens the workbook and selects every sheet
// first, where the library does its parsing; the workbook is read here only
// when the child came through. The wait is bounded (30 s, then the child is
// stopped and the file refused). The child also tells how the library's
// open went: a workbook it cannot open is refused on that answer, never
// opened here (the library loses memory on the way out of a failed open).
// The answer: FREEXL_OK, one of the library's codes, kChildFailed when the
// child died or was stopped, kNoAnswer when no child could be had.
constexpr int kNoAnswer = 1;
constexpr int kChildFailed = kXlsChildFailed;
int SurvivesReading(const std::string& path) {
    // The child holds the write end of a pipe until it ends: its end wakes
    // the wait at once, where a poll of the child's state would sleep
    // between looks. Without a pipe the wait looks every 2 ms.
    int ends[2] = {-1, -1};
    const bool piped = ::pipe2(ends, O_CLOEXEC) == 0;
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (piped) {
            ::close(ends[0]);
            ::close(ends[1]);
        }
        return kNoAnswer;  // no child to be had: read it as before
    }
    if (pid == 0) {
        const int opened = XlsChildStep(path);
        // The library's codes run from -1 to -26; the status carries them.
        if (opened != FREEXL_OK) ::_exit(opened < 0 && opened > -200 ? -opened : 255);
        ::_exit(0);  // nothing of the parent's runs again in the child
    }
    if (piped) ::close(ends[1]);
    const auto answer = [&](bool ended, int status) {
        if (piped) ::close(ends[0]);
        return ended && WIFEXITED(status) ? -WEXITSTATUS(status) : kChildFailed;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0) return answer(done == pid, status);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return answer(false, status);
        }
        if (!piped) {
            ::usleep(2000);
            continue;
        }
        // The pipe closed: the child is ending, and is waited for. A child
        // of another thread's fork may hold the pipe too: the state is
        // looked at again every 100 ms.
        pollfd end{ends[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        if (::poll(&end, 1, static_cast<int>(std::min<long long>(left, 100))) > 0) {
            const bool ended = ::waitpid(pid, &status, 0) == pid;
            return answer(ended, status);
        }
    }
}

}  // namespace

int XlsChildStep(const std::string& path) {
    LeaveCrashesToTheKernel();
    const void* h = nullptr;
    const int opened = freexl_open(path.c_str(), &h);
    if (opened != FREEXL_OK) return opened;
    if (h) {
        unsigned int count = 0;
        if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK && count <= 65535) {
            for (unsigned i = 0; i < count; ++i) {
                unsigned int rows = 0;
                unsigned short cols = 0;
                if (freexl_select_active_worksheet(h, static_cast<unsigned short>(i)) == FREEXL_OK)
                    freexl_worksheet_dimensions(h, &rows, &cols);
            }
        }
        // The close is part of the trial: a process that runs the step for
        // many workbooks keeps none of them.
        freexl_close(h);
    }
    return FREEXL_OK;
}

int XlsFirstReadInChild(const std::string& path) { return SurvivesReading(path); }

XlsWorkbook::XlsWorkbook() = default;
XlsWorkbook::~XlsWorkbook() { close(); }

void XlsWorkbook::close() {
    password_protected_ = false;
    if (handle_) freexl_close(handle_);
    handle_ = nullptr;
    names_.clear();
    hidden_.clear();
    sheet_at_.clear();
    biff_.reset();
    formulas_.clear();
    unread_.clear();
    active_ = 0;
    current_ = -1;
    rows_ = cols_ = 0;
}

namespace {

// What the reader library's result codes mean to the user.
std::string OpenWhy(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "the file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY: return "there is not enough memory to read it";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return "the file does not begin as an .xls workbook's compound document does";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return "the file ends before its compound document does";
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY: return "the compound document's allocation table is damaged";
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return "the compound document's small streams are damaged";
    case FREEXL_BIFF_INVALID_BOF: return "the workbook stream does not begin as a workbook does";
    case FREEXL_BIFF_INVALID_SST: return "the workbook's table of shared texts is damaged";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "the file holds no workbook stream";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return "a text of the workbook is not in the character set it declares";
    case FREEXL_ILLEGAL_RK_VALUE: return "a number of the workbook is damaged";
    case FREEXL_CRAFTED_FILE: return "the workbook's records are damaged beyond reading";
    default: return "the workbook cannot be read (code " + std::to_string(code) + ")";
    }
}

}  // namespace

bool XlsWorkbook::load(const std::string& path, XlsFirstRead first) {
    close();
    error_.clear();
    const void* h = nullptr;
    CompoundScan scan = ScanCompoundFile(path);
    if (scan.passwordProtected) {
        password_protected_ = true;
        error_ = "protected by a password";
        return false;
    }
    if (!scan.sound) {
        error_ = scan.why;
        return false;
    }
    // FREEXL_OK, a code of the library's, or no answer (then the open here tells).
    if (const int answer = first(path); answer == kChildFailed) {
        error_ = "the workbook's records are damaged: the reader cannot get through them";
        return false;
    } else if (answer != FREEXL_OK && answer != kNoAnswer) {
        error_ = OpenWhy(answer);
        return false;
    }
    if (const int code = freexl_open(path.c_str(), &h); code != FREEXL_OK) {
        if (h) freexl_close(h);
        error_ = OpenWhy(code);
        return false;
    }
    handle_ = h;
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535) {
        close();
        error_ = "the workbook's sheet list is damaged";
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) {
            close();
            error_ = "the name of sheet " + std::to_string(i + 1) + " is damaged";
            return false;
        }
        names_.emplace_back(name);
    }
    if (names_.empty()) {
        close();
        error_ = "the workbook has no worksheets";
        return false;
    }
    ReadSheetList(std::move(scan.workbook));
    return select_sheet(0);
}

void XlsWorkbook::ReadSheetList(std::string stream) {
    biff_ = std::make_unique<Biff>();
    biff_->stream = std::move(stream);
    biff_->ReadGlobals();
    const auto& all = biff_->sheets;
    // The library lists the sheets the stream lists, or its worksheets
    // alone: the count tells which.
    std::vector<int> worksheets;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].type == 0) worksheets.push_back(static_cast<int>(i));
    sheet_at_.assign(names_.size(), -1);
    if (all.size() == names_.size()) {
        for (std::size_t i = 0; i < all.size(); ++i) sheet_at_[i] = static_cast<int>(i);
    } else if (worksheets.size() == names_.size()) {
        sheet_at_.assign(worksheets.begin(), worksheets.end());
    }
    hidden_.assign(names_.size(), false);
    active_ = 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (sheet_at_[i] < 0) continue;
        hidden_[i] = all[static_cast<std::size_t>(sheet_at_[i])].state != 0;
        if (static_cast<unsigned>(sheet_at_[i]) == biff_->activeTab) active_ = static_cast<int>(i);
    }
    // The user sees a hidden sheet nowhere: the first visible one stands in.
    if (hidden_[static_cast<std::size_t>(active_)]) {
        const auto visible = std::find(hidden_.begin(), hidden_.end(), false);
        if (visible != hidden_.end()) active_ = static_cast<int>(visible - hidden_.begin());
    }
}

bool XlsWorkbook::sheet_hidden(int index) const {
    return index >= 0 && index < sheet_count() && hidden_[static_cast<std::size_t>(index)];
}

bool XlsWorkbook::select_sheet(int index) {
    if (!handle_ || index < 0 || index >= sheet_count()) return false;
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK) return false;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK) return false;
    formulas_.clear();
    unread_.clear();
    if (biff_ && sheet_at_[static_cast<std::size_t>(index)] >= 0)
        biff_->ReadFormulas(biff_->sheets[static_cast<std::size_t>(sheet_at_[static_cast<std::size_t>(index)])].offset,
                            formulas_, unread_);
    current_ = index;
    rows_ = rows > kMaxXlsRows ? kMaxXlsRows : rows;
    cols_ = cols > kMaxXlsCols ? kMaxXlsCols : cols;
    return true;
}

bool XlsWorkbook::select_sheet(const std::string& name) {
    for (int i = 0; i < sheet_count(); ++i)
        if (names_[static_cast<size_t>(i)] == name) return select_sheet(i);
    return false;
}

XlsCell XlsWorkbook::cell(std::uint32_t row, std::uint32_t col) const {
    XlsCell out;
    if (!handle_ || row >= rows_ || col >= cols_) return out;
    FreeXL_CellValue v;
    if (freexl_get_cell_value(handle_, row, static_cast<unsigned short>(col), &v) != FREEXL_OK) return out;
    if (v.type == FREEXL_CELL_NULL) {
        // The library keeps no formula's result: the one the file stores.
        const std::uint64_t key = std::uint64_t(row) << 16 | col;
        const auto it = std::lower_bound(formulas_.begin(), formulas_.end(), key,
                                         [](const auto& f, std::uint64_t k) { return f.first < k; });
        if (it != formulas_.end() && it->first == key) return it->second;
        return out;
    }
    switch (v.type) {
    case FREEXL_CELL_INT:
        out.kind = XlsKind::Int;
        out.integer = v.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        out.kind = XlsKind::Double;
        out.number = v.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        out.kind = XlsKind::String;
        out.text = v.value.text_value ? v.value.text_value : "";
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        // The reader turns date-formatted numbers into texts; the workbook
        // held a serial day number, and that is what comes back.
        const char* t = v.value.text_value ? v.value.text_value : "";
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        double serial = 0;
        bool ok = false;
        if (v.type == FREEXL_CELL_TIME) {
            ok = std::sscanf(t, "%d:%d:%d", &h, &mi, &s) == 3;
            serial = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
        } else {
            ok = std::sscanf(t, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3 &&
                 SerialFromDateTime(y, mo, d, h, mi, s, serial);
        }
        if (ok) {
            out.kind = XlsKind::Double;
            out.number = serial;
        } else {
            out.kind = XlsKind::String;
            out.text = t;
        }
        break;
    }
    default:
        break;
    }
    return out;
}

}  // namespace wb
