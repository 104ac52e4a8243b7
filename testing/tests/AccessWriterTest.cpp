// The Access fixture writer, read back with the mdbtools programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "testing/AccessWriter.h"
#include "testing/TempDir.h"

namespace brelo::testing {
namespace {

// Cuts at each newline; the newline that ends the text adds no empty line after it, so a header
// and three rows come back as four entries. Empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Bytes are asked for as hex and Null as "~", which the expected strings below rely on. `rc`
// starts at -1, so a run that never sets it counts as failed. A failure is only recorded here:
// whatever text came out is still returned, and the caller's comparison goes on with it.
std::string Export(const std::string& file, const std::string& table) {
    int rc = -1;
    std::string out = RunMdbTool("mdb-export", {"-b", "hex", "-0", "~", file, table}, &rc);
    EXPECT_EQ(rc, 0) << table;
    return out;
}

// The rows mix ordinary values with the edges: negative numbers, the largest Long and Integer,
// Null in several columns, and empty bytes and empty text beside real Nulls. The round-trip test
// spells out the exported form of every row by hand, so a change here must be made there as well.
AccessTable MixedTable() {
    return AccessTable{
        "Mixed",
        {{"Key", AccessType::Text, 5},
         {"Count", AccessType::Long},
         {"Small", AccessType::Integer},
         {"Blob", AccessType::Binary, 16},
         {"Words", AccessType::Text, 40}},
        {
            {std::string("A1"), 7, 3, AccessBytes{0x01, 0xFF, 0x10}, std::string("plain")},
            {std::string("B2"), -2, -300, kAccessNull, std::string("caf\xC3\xA9")},          // Latin-1
            {std::string("C3"), kAccessNull, kAccessNull, AccessBytes{}, std::string("\xEC\x95\x88\xEB\x85\x95")},  // Korean
            {std::string("D4"), 0, 0, AccessBytes{0x41}, std::string()},                   // empty text
            {std::string("E5"), 2147483647, 32767, kAccessNull, kAccessNull},
        }};
}

TEST(AccessWriter, TablesAndSchemaAreReadByMdbtools) {
    TempDir dir;
    const std::string file = dir.File("mixed.mdb");
    // WriteAccessFile returns an error text, empty on success. "Second" has no rows and names its
    // column only, leaving type and size at their defaults; it must be listed all the same.
    ASSERT_EQ(WriteAccessFile(file, {MixedTable(), AccessTable{"Second", {{"Name"}}, {}}}), "");

    int rc = -1;
    EXPECT_EQ(RunMdbTool("mdb-ver", {file}, &rc), "JET4\n");
    EXPECT_EQ(RunMdbTool("mdb-tables", {"-1", file}, &rc), "Mixed\nSecond\n");
    EXPECT_EQ(rc, 0);
    // The catalogue is there, marked as a system table.
    std::vector<std::string> withSystem = Lines(RunMdbTool("mdb-tables", {"-1", "-S", file}));
    EXPECT_NE(std::find(withSystem.begin(), withSystem.end(), "MSysObjects"), withSystem.end());

    std::string schema = RunMdbTool("mdb-schema", {"-T", "Mixed", file, "access"}, &rc);
    EXPECT_EQ(rc, 0);
    // Each column is looked for by itself, so other text the tool prints around the columns does
    // not matter. The three tabs between name and type do.
    for (const char* want : {"[Key]\t\t\tText (5)", "[Count]\t\t\tLong Integer", "[Small]\t\t\tInteger",
                             "[Blob]\t\t\tBinary", "[Words]\t\t\tText (40)"})
        EXPECT_NE(schema.find(want), std::string::npos) << want << "\n" << schema;
}

TEST(AccessWriter, CellValuesSurviveTheRoundTrip) {
    TempDir dir;
    const std::string file = dir.File("mixed.mdb");
    // Stops the test on failure, since there would be no sound file to export.
    ASSERT_EQ(WriteAccessFile(file, {MixedTable()}), "");
    // mdbtools shows Null as "~" here, and shows zero-length values (empty
    // text, empty bytes) the same way: it cannot tell them apart.
    EXPECT_EQ(Lines(Export(file, "Mixed")),
              (std::vector<std::string>{
                  "Key,Count,Small,Blob,Words",
                  "\"A1\",7,3,\"01FF10\",\"plain\"",
                  "\"B2\",-2,-300,~,\"caf\xC3\xA9\"",
                  "\"C3\",~,~,~,\"\xEC\x95\x88\xEB\x85\x95\"",
                  "\"D4\",0,0,\"41\",~",
                  "\"E5\",2147483647,32767,~,~",
              }));
}

TEST(AccessWriter, ManyRowsSpanSeveralPagesAndTables) {
    AccessTable big{"Big", {{"Id", AccessType::Long}, {"Text", AccessType::Text, 200}}, {}};
    AccessTable other{"Other", {{"Id", AccessType::Long}, {"Text", AccessType::Text, 20}}, {}};
    // The texts alone are 300 x 150 = 45000 characters, which even at one byte each exceeds the
    // 40960 bytes asked for below. With fewer or shorter rows the size check could fail though
    // nothing is wrong with the writer.
    for (int i = 0; i < 300; ++i)
        big.rows.push_back({i, std::string(150, static_cast<char>('a' + i % 26))});
    // A small table written after the large one: its three rows must come back alone, with none of
    // Big's among them.
    for (int i = 0; i < 3; ++i) other.rows.push_back({100 + i, "row" + std::to_string(i)});
    TempDir dir;
    const std::string file = dir.File("big.mdb");
    ASSERT_EQ(WriteAccessFile(file, {big, other}), "");
    EXPECT_GT(std::filesystem::file_size(file), 10u * 4096u);  // several data pages

    std::vector<std::string> rows = Lines(Export(file, "Big"));
    // The header and 300 rows. The loop below indexes up to rows[297], so a short export has to
    // end the test here.
    ASSERT_EQ(rows.size(), 301u);
    // Takes nine rows spread over the table, from 0 to 296. Row 37 has letter 37 % 26 = 11, so
    // rows[38] must be 37 and 150 times "l". The nine letters all differ, so a row read from the
    // wrong place shows.
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(rows[1 + i], std::to_string(i) + ",\"" + std::string(150, static_cast<char>('a' + i % 26)) + "\"");
    EXPECT_EQ(Lines(Export(file, "Other")),
              (std::vector<std::string>{"Id,Text", "100,\"row0\"", "101,\"row1\"", "102,\"row2\""}));
}

// With neither text nor bytes in the table, a row is made of numbers only. Null must still be told
// from 0 there: the second row reads "~,-1".
TEST(AccessWriter, TableWithoutVariableColumns) {
    TempDir dir;
    const std::string file = dir.File("fixed.mdb");
    ASSERT_EQ(WriteAccessFile(file, {AccessTable{"Nums",
                                                 {{"A", AccessType::Long}, {"B", AccessType::Integer}},
                                                 {{1, 2}, {kAccessNull, -1}}}}),
              "");
    EXPECT_EQ(Lines(Export(file, "Nums")), (std::vector<std::string>{"A,B", "1,2", "~,-1"}));
}

// Memo and OLE cells: Null, empty, one row, a chain over several pages.
TEST(AccessWriter, LongValuesAreReadWhole) {
    // Seed 1 gives 1, 8, 15 and so on. As 7 is odd, the pattern runs through all 256 byte values
    // before it repeats, so a piece that is lost or moved shows unless the shift is a multiple of
    // 256. Different seeds keep the blobs apart.
    auto bytes = [](std::size_t n, int seed) {
        AccessBytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed)) & 0xFF);
        return b;
    };
    // Two upper-case digits for each byte, high half first, as the export prints them: 0x1F
    // becomes "1F".
    auto hex = [](const AccessBytes& b) {
        static const char* digits = "0123456789ABCDEF";
        std::string s;
        for (std::uint8_t v : b) s += {digits[v >> 4], digits[v & 15]};
        return s;
    };
    // The longest needs at least five pages of 4096 bytes, so its parts must be joined again in
    // the right order.
    const std::vector<AccessBytes> blobs = {bytes(1, 1), bytes(4080, 2), bytes(4081, 3), bytes(20000, 4)};
    AccessTable t{"Long", {{"Id", AccessType::Long}, {"Pic", AccessType::LongBinary}, {"Note", AccessType::Memo}}, {}};
    // The memo grows along with the blob, from 300 times "a" to 1200 times "d", so both long
    // columns of one row are filled together.
    for (std::size_t i = 0; i < blobs.size(); ++i)
        t.rows.push_back({static_cast<std::int32_t>(i), blobs[i], std::string(300 * (i + 1), static_cast<char>('a' + i))});
    t.rows.push_back({9, kAccessNull, kAccessNull});
    t.rows.push_back({10, AccessBytes{}, std::string("caf\xC3\xA9 \xEC\x95\x88")});
    TempDir dir;
    const std::string file = dir.File("long.mdb");
    ASSERT_EQ(WriteAccessFile(file, {t}), "");
    std::string schema = RunMdbTool("mdb-schema", {"-T", "Long", file, "access"});
    EXPECT_NE(schema.find("[Pic]\t\t\tOLE"), std::string::npos) << schema;
    EXPECT_NE(schema.find("[Note]\t\t\tMemo"), std::string::npos) << schema;
    std::vector<std::string> rows = Lines(Export(file, "Long"));
    // The header, four blob rows and the two rows added after them make seven lines. The fixed
    // indexes 5 and 6 below depend on that count and order.
    ASSERT_EQ(rows.size(), 1 + t.rows.size());
    for (std::size_t i = 0; i < blobs.size(); ++i)
        EXPECT_EQ(rows[1 + i], std::to_string(i) + ",\"" + hex(blobs[i]) + "\",\"" +
                                   std::string(300 * (i + 1), static_cast<char>('a' + i)) + "\"")
            << "row " << i;
    EXPECT_EQ(rows[5], "9,~,~");
    // An empty OLE value is empty, not Null.
    EXPECT_EQ(rows[6], "10,\"\",\"caf\xC3\xA9 \xEC\x95\x88\"");
}

// Characters outside one byte are stored two bytes each.
std::string KoreanText(int n) {
    // Each character is three bytes in UTF-8, so 255 of them make a string of 765 bytes, stored as
    // 510. Nine such cells come to 4590 bytes, more than a page of 4096, while each one has no
    // more characters than its column allows.
    std::string s;
    for (int i = 0; i < n; ++i) s += "\xEC\x95\x88";
    return s;
}

TEST(AccessWriter, RefusesWhatItCannotWrite) {
    struct Case {
        const char* what;
        std::vector<AccessTable> tables;
    };
    // Each entry is meant to break one rule, mostly by a small step: four characters in a Text of
    // 3, three bytes in a Binary of 2, 40000 where an Integer ends at 32767. The bad column size
    // has no rows, so the definition alone must be refused. "T" and "t" count as the same table
    // name.
    const std::vector<Case> cases = {
        {"value count", {AccessTable{"T", {{"A"}, {"B"}}, {{std::string("x")}}}}},
        {"text too long", {AccessTable{"T", {{"A", AccessType::Text, 3}}, {{std::string("abcd")}}}}},
        {"text in a number column", {AccessTable{"T", {{"A", AccessType::Long}}, {{std::string("1")}}}}},
        {"number in a text column", {AccessTable{"T", {{"A"}}, {{5}}}}},
        {"integer out of range", {AccessTable{"T", {{"A", AccessType::Integer}}, {{40000}}}}},
        {"binary too long", {AccessTable{"T", {{"A", AccessType::Binary, 2}}, {{AccessBytes{1, 2, 3}}}}}},
        {"column size", {AccessTable{"T", {{"A", AccessType::Text, 300}}, {}}}},
        {"no columns", {AccessTable{"T", {}, {}}}},
        {"duplicate table", {AccessTable{"T", {{"A"}}, {}}, AccessTable{"t", {{"A"}}, {}}}},
        {"row larger than a page",
         {AccessTable{"T",
                      {{"A", AccessType::Text, 255}, {"B", AccessType::Text, 255}, {"C", AccessType::Text, 255},
                       {"D", AccessType::Text, 255}, {"E", AccessType::Text, 255}, {"F", AccessType::Text, 255},
                       {"G", AccessType::Text, 255}, {"H", AccessType::Text, 255}, {"I", AccessType::Text, 255}},
                      {std::vector<AccessValue>(9, KoreanText(255))}}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // All cases share one path, and a refused write must leave nothing there. A file left by
        // one case can make later ones fail too, so look at the first case reported.
        const std::string file = dir.File("bad.mdb");
        std::string err = WriteAccessFile(file, c.tables);
        EXPECT_FALSE(err.empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
    }
}

}  // namespace
}  // namespace brelo::testing
