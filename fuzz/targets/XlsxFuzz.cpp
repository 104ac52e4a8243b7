// The workbook reader of .xlsx files: the zip container, the workbook part
// list, shared strings, styles and the sheets' XML, then every cell as the
// import shows it (value, number format, formatted text).
#include "FuzzSupport.h"
#include "workbook/Workbook.h"

// Reads the input straight from memory and walks what the workbook offers. Results are dropped:
// the calls are made for the code they run, and a file the reader refuses ends the input early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wb::XlsxWorkbook book;
    if (!book.load_bytes(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    book.sheet_titles();
    book.active_sheet();
    for (std::size_t i = 0; i < book.sheet_count(); ++i) {
        const wb::Worksheet* sheet = book.sheet_by_index(i);
        if (!sheet) continue;
        book.sheet_by_title(sheet->title());
        // The counts come from the input, so they are capped: at most 2000 * 200 = 400000 cells
        // are visited in a sheet.
        const std::uint32_t rows = std::min<std::uint32_t>(sheet->row_count(), 2000);
        const std::uint32_t cols = std::min<std::uint32_t>(sheet->column_count(), 200);
        for (std::uint32_t r = 1; r <= rows; ++r) {
            for (std::uint32_t c = 1; c <= cols; ++c) {
                // Rows and columns count from 1 here and the column comes first, whereas the
                // writer below takes row, then column, from 0.
                const wb::Cell& cell = sheet->cell(c, r);
                cell.to_string();
                if (cell.has_number_format()) {
                    cell.number_format();
                    cell.formatted();
                }
            }
        }
        // Row 0 and column 0 lie just outside the range that counts from 1.
        sheet->cell(0, 0).to_string();
    }
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    const std::string path = brelo::fuzz::ScratchPath("seed.xlsx");
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> rows;
    } books[] = {
        {"cards.xlsx", {{"NAME", "NUMBER", "PHOTO"}, {"Jane", "1001", "jane.jpg"}, {"Kim \xEB\xB8\x8C", "1002", ""}}},
        {"one-cell.xlsx", {{"x"}}},
    };
    bool ok = true;
    for (const auto& b : books) {
        auto w = wb::NewXlsxWriter(path, "Cards");
        for (std::size_t r = 0; r < b.rows.size(); ++r)
            for (std::size_t c = 0; c < b.rows[r].size(); ++c) w->write(std::uint32_t(r), std::uint32_t(c), b.rows[r][c]);
        // Both books use one scratch path, so each is read back before the next is written. A
        // failed save skips its seed, but &= lets the loop go on.
        ok &= w->save() && brelo::fuzz::WriteSeed(folder, b.name, brelo::fuzz::ReadBytes(path));
    }
    return ok ? 0 : 1;
}
