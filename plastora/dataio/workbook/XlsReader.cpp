// .xls (BIFF8) reading through libfreexl.
#include <freexl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Workbook.h"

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

    bool Sound() {
        if (f_.size() < 512 || f_.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) return false;
        const unsigned shift = Le16(f_, 0x1E), miniShift = Le16(f_, 0x20);
        if ((shift != 9 && shift != 12) || miniShift >= shift) return false;
        sector_ = std::size_t(1) << shift;
        mini_ = std::size_t(1) << miniShift;
        sectors_ = (f_.size() - 512 + sector_ - 1) / sector_;
        if (!ReadFat()) return false;
        std::string dir;
        if (!Chain(Le32(f_, 0x30), dir) || dir.empty()) return false;
        std::string minifat, ministream, workbook;
        if (Le32(f_, 0x40) != 0 && !Chain(Le32(f_, 0x3C), minifat)) return false;
        bool haveWorkbook = false;
        for (std::size_t at = 0; at + 128 <= dir.size(); at += 128) {
            const unsigned nameLength = Le16(dir, at + 64);
            if (nameLength > 64) return false;
            const std::uint8_t type = std::uint8_t(dir[at + 66]);
            const std::uint32_t start = Le32(dir, at + 116), size = Le32(dir, at + 120);
            // The root holds the mini stream: its size must fit the sectors it has.
            if (type == 5 && (!Chain(start, ministream) || size > ministream.size())) return false;
            const std::string name = Ascii(dir, at, nameLength);
            // The streams of a package encrypted with a password.
            if (type == 2 && (name == "EncryptedPackage" || name == "EncryptionInfo")) protected_ = true;
            if (type == 2 && !haveWorkbook && (name == "Workbook" || name == "Book")) {
                haveWorkbook = true;
                workbookStart_ = start;
                workbookSize_ = size;
            }
        }
        if (!haveWorkbook) return true;  // the reader says what it lacks
        if (workbookSize_ < Le32(f_, 0x38)) {
            if (!MiniChain(workbookStart_, minifat, ministream, workbook)) return false;
        } else if (!Chain(workbookStart_, workbook)) {
            return false;
        }
        if (workbookSize_ > workbook.size()) return false;
        return RecordsSound(workbook.substr(0, workbookSize_));
    }

private:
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
        bool inSheet = false;
        int dimensions = 0;
        for (std::size_t at = 0; at + 4 <= w.size();) {
            const unsigned type = Le16(w, at), length = Le16(w, at + 2);
            const std::size_t data = at + 4;
            if (data + length > w.size()) break;
            if (type == 0x002F) protected_ = true;  // FILEPASS: the records after it are encrypted
            if (type == 0x0809 && length >= 4) {
                inSheet = Le16(w, data + 2) == 0x0010;
                dimensions = 0;
            } else if (type == 0x000A) {
                inSheet = false;
            } else if (type == 0x0200 && inSheet && length >= 12) {
                const std::uint32_t firstRow = Le32(w, data), endRow = Le32(w, data + 4);
                const unsigned firstCol = Le16(w, data + 8), endCol = Le16(w, data + 10);
                if (++dimensions > 1 || firstRow > endRow || endRow > 65536 || firstCol > endCol || endCol > 256)
                    return false;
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
};

// Whether the compound file at `path` is sound, and whether a password
// protects it.
bool CompoundFileSound(const std::string& path, bool& passwordProtected) {
    std::ifstream in(path, std::ios::binary);
    CompoundCheck check(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    const bool sound = check.Sound();
    passwordProtected = check.Protected();
    return sound;
}

}  // namespace

bool CompoundFileProtected(const std::string& path) {
    bool passwordProtected = false;
    CompoundFileSound(path, passwordProtected);
    return passwordProtected;
}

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
// stopped and the file refused).
bool SurvivesReading(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid < 0) return true;  // no child to be had: read it as before
    if (pid == 0) {
        LeaveCrashesToTheKernel();
        const void* h = nullptr;
        if (freexl_open(path.c_str(), &h) == FREEXL_OK && h) {
            unsigned int count = 0;
            if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK && count <= 65535) {
                for (unsigned i = 0; i < count; ++i) {
                    unsigned int rows = 0;
                    unsigned short cols = 0;
                    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(i)) == FREEXL_OK)
                        freexl_worksheet_dimensions(h, &rows, &cols);
                }
            }
        }
        ::_exit(0);  // nothing of the parent's runs again in the child
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        ::usleep(2000);
    }
}

}  // namespace

XlsWorkbook::XlsWorkbook() = default;
XlsWorkbook::~XlsWorkbook() { close(); }

void XlsWorkbook::close() {
    password_protected_ = false;
    if (handle_) freexl_close(handle_);
    handle_ = nullptr;
    names_.clear();
    current_ = -1;
    rows_ = cols_ = 0;
}

bool XlsWorkbook::load(const std::string& path) {
    close();
    error_.clear();
    const void* h = nullptr;
    bool passwordProtected = false;
    const bool sound = CompoundFileSound(path, passwordProtected);
    if (passwordProtected) {
        password_protected_ = true;
        error_ = "protected by a password";
        return false;
    }
    if (!sound || !SurvivesReading(path)) {
        error_ = "damaged workbook";
        return false;
    }
    if (freexl_open(path.c_str(), &h) != FREEXL_OK) {
        if (h) freexl_close(h);
        error_ = "cannot read the workbook";
        return false;
    }
    handle_ = h;
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535) {
        close();
        error_ = "damaged workbook";
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) {
            close();
            error_ = "damaged sheet list";
            return false;
        }
        names_.emplace_back(name);
    }
    if (names_.empty()) {
        close();
        error_ = "no sheets";
        return false;
    }
    return select_sheet(0);
}

bool XlsWorkbook::select_sheet(int index) {
    if (!handle_ || index < 0 || index >= sheet_count()) return false;
    if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK) return false;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK) return false;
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
