// The text import's reader of comma-separated files: UTF-8 (mark dropped)
// or, for bytes that are not UTF-8 or when asked, the system code page.
// The first input byte picks the reading mode and the code page.
#include <QString>

#include "FuzzSupport.h"
#include "dataio/ImportText.h"
#include "platform/CodePage.h"

namespace {
const char* const kCodePages[] = {"WINDOWS-1252", "CP949", "SHIFT_JIS", "GB18030", "WINDOWS-1256", "UTF-8"};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brelo::fuzz::EnsureGuiApplication();
    brelo::fuzz::AnswerMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelo::fuzz::Cursor in(data, size);
    const std::uint8_t mode = in.Byte();
    brelo::SetSystemCodePage(kCodePages[(mode >> 1) % std::size(kCodePages)]);
    const std::string path = brelo::fuzz::ScratchPath("import.csv");
    if (!brelo::fuzz::WriteBytes(path, in.Rest())) return 0;
    TextTable table;
    ReadTextTable(QString::fromStdString(path), (mode & 1) != 0, table);
    // Every line has one cell per title, and every cell lies inside the text.
    if (table.spans.size() != std::size_t(table.lineCount) * std::size_t(table.headerCount) * 2) std::abort();
    for (std::size_t i = 0; i + 1 < table.spans.size(); i += 2)
        if (std::uint64_t(table.spans[i]) + table.spans[i + 1] > std::uint64_t(table.text.size())) std::abort();
    for (int line = 0; line < table.LineCount(); ++line)
        if (table.Line(line).size() != table.headerCount) std::abort();
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    const std::u16string text = u"NAME,NUMBER,PHOTO,DEPT\r\nJane,1001,jane.jpg,Sales\r\n"
                                u"\uAE40\uBBFC\uC218,1002,,\uC601\uC5C5\r\nCaf\u00e9 Noir,1003, ,\r\n";
    bool ok = brelo::fuzz::WriteSeed(folder, "utf8.csv", std::string("\x01") + "\xEF\xBB\xBF" + brelo::U16ToCodePage(text, "UTF-8"));
    ok &= brelo::fuzz::WriteSeed(folder, "cp949.csv", std::string("\x02") + brelo::U16ToCodePage(text, "CP949"));
    ok &= brelo::fuzz::WriteSeed(folder, "cp1252.csv", std::string("\x00", 1) + brelo::U16ToCodePage(text, "WINDOWS-1252"));
    return ok ? 0 : 1;
}
