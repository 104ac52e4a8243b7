// .xls (BIFF8) reading through libfreexl.
#include <freexl.h>

#include <cstdio>

#include "Workbook.h"

namespace wb {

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
