// .xls (BIFF8 in a compound file) through the reader the import uses: the
// sheet list, each sheet's size and every cell.
#include "FuzzSupport.h"
#include "workbook/Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = brelo::fuzz::ScratchPath("book.xls");
    if (!brelo::fuzz::WriteBytes(path, data, size)) return 0;
    wb::XlsWorkbook book;
    if (!book.load(path)) return 0;
    for (int s = 0; s < book.sheet_count() && s < 16; ++s) {
        if (!book.select_sheet(s)) continue;
        book.select_sheet(book.sheet_names()[std::size_t(s)]);
        const std::uint32_t rows = std::min<std::uint32_t>(book.total_rows(), 2000);
        const std::uint32_t cols = std::min<std::uint32_t>(book.total_cols(), 200);
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c) book.cell(r, c);
        book.cell(rows + 5, cols + 5);
    }
    book.close();
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    const std::string path = brelo::fuzz::ScratchPath("seed.xls");
    auto w = wb::NewXlsWriter(path, "Cards");
    const std::vector<std::vector<std::string>> rows = {
        {"NAME", "NUMBER", "PHOTO"}, {"Jane", "1001", "jane.jpg"}, {"Kim \xEB\xB8\x8C", "1002", ""}};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) w->write(std::uint32_t(r), std::uint32_t(c), rows[r][c]);
    return w->save() && brelo::fuzz::WriteSeed(folder, "cards.xls", brelo::fuzz::ReadBytes(path)) ? 0 : 1;
}
