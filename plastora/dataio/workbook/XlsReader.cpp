// .xls (BIFF8) reading through libfreexl.
#include <freexl.h>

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

// The reader trusts the compound file's directory: a directory it cannot
// follow within the file, or an entry name longer than the 64 bytes an
// entry holds, makes it read far past its buffers. Such a file is refused
// here, before the reader sees it: the header, the sector allocation table
// and the directory's sector chain must lie in the file, and every entry's
// name length must fit its entry.
bool CompoundDirectorySound(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (f.size() < 512 || f.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) return false;
    const unsigned shift = std::uint8_t(f[0x1E]) | unsigned(std::uint8_t(f[0x1F])) << 8;
    if (shift != 9 && shift != 12) return false;
    const std::size_t sector = std::size_t(1) << shift;
    const std::size_t sectors = (f.size() - 512 + sector - 1) / sector;
    auto offsetOf = [&](std::uint32_t s) { return 512 + std::size_t(s) * sector; };
    auto whole = [&](std::uint32_t s) { return s < sectors && offsetOf(s) + sector <= f.size(); };
    // The allocation table's sectors: 109 in the header, the rest in a chain of extension sectors.
    const std::uint32_t fatCount = Le32(f, 0x2C);
    if (fatCount == 0 || fatCount > sectors) return false;
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Le32(f, 0x4C + 4 * i));
    std::uint32_t ext = Le32(f, 0x44);
    for (std::size_t hops = 0; fatSectors.size() < fatCount; ++hops) {
        if (hops > sectors || !whole(ext)) return false;
        for (std::size_t i = 0; i + 1 < sector / 4 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Le32(f, offsetOf(ext) + 4 * i));
        ext = Le32(f, offsetOf(ext) + sector - 4);
    }
    for (std::uint32_t s : fatSectors)
        if (!whole(s)) return false;
    auto next = [&](std::uint32_t s) {
        const std::size_t perSector = sector / 4;
        return Le32(f, offsetOf(fatSectors[s / perSector]) + 4 * (s % perSector));
    };
    // The directory chain, each of its entries.
    std::uint32_t dir = Le32(f, 0x30);
    std::size_t hops = 0;
    for (; dir != 0xFFFFFFFEu; dir = next(dir), ++hops) {
        if (hops > sectors || !whole(dir) || dir / (sector / 4) >= fatSectors.size()) return false;
        for (std::size_t e = 0; e < sector; e += 128) {
            const std::size_t at = offsetOf(dir) + e;
            const unsigned nameLength = std::uint8_t(f[at + 64]) | unsigned(std::uint8_t(f[at + 65])) << 8;
            if (nameLength > 64) return false;
        }
    }
    return hops > 0;
}

}  // namespace

XlsWorkbook::XlsWorkbook() = default;
XlsWorkbook::~XlsWorkbook() { close(); }

void XlsWorkbook::close() {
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
    if (!CompoundDirectorySound(path)) {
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
