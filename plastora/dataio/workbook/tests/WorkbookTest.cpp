#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "testing/TempDir.h"
#include "workbook/Workbook.h"

using brelo::testing::TempDir;

namespace {

// Fixtures written by openpyxl and xlwt once for the whole program.
class Fixtures {
public:
    static const Fixtures& Get() {
        static Fixtures f;
        return f;
    }
    std::string File(const std::string& name) const { return dir.File(name); }
    bool ok = false;

private:
    Fixtures() {
        const std::string script = brelo::testing::SourceDir() + "/plastora/dataio/workbook/tests/make_fixtures.py";
        const std::string cmd = std::string(BRELO_PYTHON3) + " '" + script + "' '" + dir.path() + "'";
        ok = std::system(cmd.c_str()) == 0;
    }
    TempDir dir;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Python(const std::string& code, const std::string& arg) {
    TempDir d;
    const std::string script = d.Write("x.py", code);
    const std::string out = d.File("out.txt");
    const std::string cmd = std::string(BRELO_PYTHON3) + " '" + script + "' '" + arg + "' > '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return "<python failed>";
    return ReadAll(out);
}

}  // namespace

TEST(WorkbookFormat, NumbersAsPlainDecimals) {
    EXPECT_EQ(wb::PlainDecimal(40982.5625), "40982.5625");
    EXPECT_EQ(wb::PlainDecimal(12), "12");
    EXPECT_EQ(wb::PlainDecimal(0.1), "0.1");
    EXPECT_EQ(wb::PlainDecimal(-3.25), "-3.25");
    EXPECT_EQ(wb::PlainDecimal(1e20), "100000000000000000000");
}

TEST(WorkbookFormat, CodesAppliedInThe1900System) {
    struct Case {
        const char* code;
        double value;
        const char* text;
    } cases[] = {
        {"General", 40982.5625, "40982.5625"},
        {"General", 1.0 / 3, "0.3333333333"},
        {"0", 7.5, "8"},
        {"0.00", 3.14159, "3.14"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", -1234, "-1,234"},
        {"0%", 0.256, "26%"},
        {"0.0%", 0.256, "25.6%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"\"No. \"0", 7, "No. 7"},
        {"0.00;(0.00)", -2.5, "(2.50)"},
        {"mm-dd-yy", 40982, "03-14-12"},
        {"d-mmm-yy", 40982, "14-Mar-12"},
        {"mmmm d, yyyy", 40982, "March 14, 2012"},
        {"dddd", 40982, "Wednesday"},
        {"yyyy-mm-dd hh:mm:ss", 40982.5631365741, "2012-03-14 13:30:55"},
        {"h:mm AM/PM", 0.5625, "1:30 PM"},
        {"h:mm:ss", 0.0, "0:00:00"},
        {"[h]:mm:ss", 1.5625, "37:30:00"},
        {"mm:ss.0", 0.000638, "00:55.1"},
        {"yyyy-mm-dd", 60, "1900-02-29"},
        {"yyyy-mm-dd", 61, "1900-03-01"},
        {"yyyy-mm-dd", 1, "1900-01-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(wb::FormatNumber(c.code, c.value), c.text) << c.code << " " << c.value;
    EXPECT_TRUE(wb::IsDateFormat("yyyy-mm-dd"));
    EXPECT_TRUE(wb::IsDateFormat("[h]:mm"));
    EXPECT_FALSE(wb::IsDateFormat("\"day\"0.00"));
    EXPECT_FALSE(wb::IsDateFormat("#,##0"));
}

TEST(WorkbookFormat, SerialRoundTrip) {
    double s = 0;
    ASSERT_TRUE(wb::SerialFromDateTime(2012, 3, 14, 13, 30, 0, s));
    EXPECT_DOUBLE_EQ(s, 40982.5625);
    wb::DateTimeParts p;
    ASSERT_TRUE(wb::DateTimeFromSerial(40982.5631365741, p));
    EXPECT_EQ(p.year, 2012);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 14);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 30);
    EXPECT_EQ(p.second, 55);
    EXPECT_FALSE(wb::SerialFromDateTime(2011, 2, 29, 0, 0, 0, s));
    EXPECT_FALSE(wb::DateTimeFromSerial(-1, p));
    EXPECT_FALSE(wb::DateTimeFromSerial(3e6, p));
}

TEST(XlsxReader, CellTableOfTheFixture) {
    const auto& fx = Fixtures::Get();
    ASSERT_TRUE(fx.ok);
    wb::XlsxWorkbook book;
    ASSERT_TRUE(book.load(fx.File("cells.xlsx"))) << book.error();
    ASSERT_TRUE(book.has_view());
    ASSERT_EQ(book.sheet_count(), 2u);
    EXPECT_EQ(book.sheet_titles()[1], "Второй лист");
    // The second sheet is the active one.
    ASSERT_EQ(book.active_sheet(), book.sheet_by_index(1));
    EXPECT_EQ(book.sheet_by_title("Второй лист")->cell(1, 1).to_string(), "second");
    EXPECT_EQ(book.sheet_by_title("missing"), nullptr);
    EXPECT_EQ(book.sheet_by_index(2), nullptr);

    const wb::Worksheet* s = book.sheet_by_index(0);
    ASSERT_NE(s, nullptr);
    // Used range from A1: blank rows 1-2 and column A count.
    EXPECT_EQ(s->row_count(), 16u);
    EXPECT_EQ(s->column_count(), 3u);
    EXPECT_EQ(s->cell(1, 3).data_type(), wb::CellType::Empty);
    EXPECT_EQ(s->cell(2, 16).to_string(), "last");

    using T = wb::CellType;
    struct Case {
        std::uint32_t row;
        T type;
        const char* text;       // to_string
        const char* formatted;  // number format applied; null: not numeric
    } cases[] = {
        {3, T::InlineString, "Value", nullptr},
        {4, T::Number, "40982.5625", "40982.5625"},
        {5, T::Number, "1234.5", "1,234.50"},
        {6, T::Number, "0.256", "25.6%"},
        {7, T::Number, "40982.5638310185", "2012-03-14 13:30:55"},
        {8, T::Number, "40982", "03-14-12"},
        {9, T::Number, "7", "No. 7"},
        {10, T::Boolean, "1", nullptr},
        {11, T::Error, "#N/A", nullptr},
        {12, T::InlineString, "カード", nullptr},
        {13, T::Number, "0.5625", "1:30 PM"},
        {14, T::SharedString, "rich", nullptr},
        {15, T::Number, "81965.125", "81965.125"},
    };
    for (const auto& c : cases) {
        const wb::Cell& cell = s->cell(3, c.row);
        EXPECT_EQ(cell.data_type(), c.type) << "row " << c.row;
        if (c.row != 7) {
            EXPECT_EQ(cell.to_string(), c.text) << "row " << c.row;
        }
        if (c.formatted) {
            EXPECT_EQ(cell.formatted(), c.formatted) << "row " << c.row;
        }
    }
    EXPECT_EQ(s->cell(2, 14).data_type(), T::SharedString);
    EXPECT_EQ(s->cell(2, 14).to_string(), "shared");
    EXPECT_EQ(s->cell(2, 15).data_type(), T::FormulaString);
    EXPECT_EQ(s->cell(2, 15).to_string(), "general!");
    EXPECT_EQ(s->cell(2, 12).to_string(), "Ünïcödé 名前");
    EXPECT_TRUE(s->cell(3, 5).has_format());
    EXPECT_TRUE(s->cell(3, 5).has_number_format());
    EXPECT_FALSE(s->cell(3, 4).has_number_format());
}

TEST(XlsxReader, NoViewOpensOnTheFirstSheet) {
    const auto& fx = Fixtures::Get();
    ASSERT_TRUE(fx.ok);
    wb::XlsxWorkbook book;
    ASSERT_TRUE(book.load(fx.File("noview.xlsx"))) << book.error();
    EXPECT_FALSE(book.has_view());
    EXPECT_EQ(book.active_sheet(), book.sheet_by_index(0));
}

TEST(XlsxReader, DamagedFilesFailCleanly) {
    const auto& fx = Fixtures::Get();
    ASSERT_TRUE(fx.ok);
    const std::string good = ReadAll(fx.File("cells.xlsx"));
    wb::XlsxWorkbook book;
    EXPECT_FALSE(book.load("/nonexistent/x.xlsx"));
    EXPECT_FALSE(book.load_bytes(""));
    EXPECT_FALSE(book.load_bytes("PK\x03\x04 not really a zip"));
    EXPECT_FALSE(book.load_bytes(good.substr(0, good.size() / 2)));
    EXPECT_EQ(book.sheet_count(), 0u);
    EXPECT_FALSE(book.error().empty());
}

// A bounded mutation loop over the fixture: every damaged variant must load
// or fail without crashing, and a loaded one must be readable throughout.
TEST(XlsxReader, MutatedPackagesNeverCrash) {
    const auto& fx = Fixtures::Get();
    ASSERT_TRUE(fx.ok);
    // Stored (uncompressed) copy so mutations reach the XML.
    const std::string stored = Python(
        "import sys,zipfile,io\n"
        "src=zipfile.ZipFile(sys.argv[1])\n"
        "b=io.BytesIO()\n"
        "z=zipfile.ZipFile(b,'w',zipfile.ZIP_STORED)\n"
        "[z.writestr(n,src.read(n)) for n in src.namelist()]\n"
        "z.close()\n"
        "sys.stdout.buffer.write(b.getvalue())\n",
        fx.File("cells.xlsx"));
    for (const std::string& seed : {ReadAll(fx.File("cells.xlsx")), stored}) {
        std::mt19937 rng(1234);
        for (int i = 0; i < 400; ++i) {
            std::string m = seed;
            const int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % m.size();
                switch (rng() % 4) {
                case 0: m[at] = static_cast<char>(rng()); break;
                case 1: m.erase(at, 1 + rng() % 16); break;
                case 2: m.insert(at, std::string(1 + rng() % 8, "<>\"0A9/"[rng() % 7])); break;
                default: m[at] = "0123456789"[rng() % 10]; break;
                }
                if (m.empty()) m = "x";
            }
            wb::XlsxWorkbook book;
            if (!book.load_bytes(m)) continue;
            for (size_t s = 0; s < book.sheet_count(); ++s) {
                const wb::Worksheet* ws = book.sheet_by_index(s);
                for (std::uint32_t r = 1; r <= std::min<std::uint32_t>(ws->row_count(), 50); ++r)
                    for (std::uint32_t c = 1; c <= std::min<std::uint32_t>(ws->column_count(), 50); ++c) {
                        (void)ws->cell(c, r).to_string();
                        (void)ws->cell(c, r).formatted();
                    }
            }
        }
    }
}

namespace {

// A package of one sheet (and a shared-strings part when `sst` is not
// empty), zipped by Python from the parts as given.
std::string Package(const TempDir& d, const std::string& sheet, const std::string& sst) {
    d.Write("sheet1.xml", sheet);
    d.Write("sharedStrings.xml", sst);
    const std::string code =
        "import sys,os,zipfile\n"
        "d=sys.argv[1]\n"
        "ns='xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"'\n"
        "rel='http://schemas.openxmlformats.org/officeDocument/2006/relationships/'\n"
        "sst=open(os.path.join(d,'sharedStrings.xml'),'rb').read()\n"
        "with zipfile.ZipFile(os.path.join(d,'book.xlsx'),'w',zipfile.ZIP_DEFLATED) as z:\n"
        "  z.writestr('xl/workbook.xml','<workbook '+ns+'><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
        "  z.writestr('xl/_rels/workbook.xml.rels','<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
        "    '<Relationship Id=\"rId1\" Type=\"'+rel+'worksheet\" Target=\"worksheets/sheet1.xml\"/>'\n"
        "    +('<Relationship Id=\"rId2\" Type=\"'+rel+'sharedStrings\" Target=\"sharedStrings.xml\"/>' if sst else '')+'</Relationships>')\n"
        "  z.writestr('xl/worksheets/sheet1.xml',open(os.path.join(d,'sheet1.xml'),'rb').read())\n"
        "  if sst: z.writestr('xl/sharedStrings.xml',sst)\n";
    Python(code, d.path());
    return d.File("book.xlsx");
}

const char kSheetHead[] = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const char kSheetTail[] = "</sheetData></worksheet>";

}  // namespace

// Texts of string items as they stand: runs of spaces alone between other
// runs, an item's own text before or after runs, phonetic runs left out,
// inline strings of spaces.
TEST(XlsxReader, StringItemsKeepEveryCharacter) {
    TempDir d;
    const std::string sst =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><r><t>Kim</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> </t></r><r><t>Lee</t></r></si>"
        "<si><r><t>run</t></r><t>own</t></si>"
        "<si><t xml:space=\"preserve\">  two  </t><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"
        "<si><t>a &amp; b &#x540D;</t></si>"
        "</sst>";
    const std::string sheet = std::string(kSheetHead) +
                              "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                              "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
                              "<c r=\"E1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> </t></is></c></row>" +
                              kSheetTail;
    wb::XlsxWorkbook book;
    ASSERT_TRUE(book.load(Package(d, sheet, sst))) << book.error();
    const wb::Worksheet* s = book.sheet_by_index(0);
    ASSERT_NE(s, nullptr);
    const char* expect[] = {"Kim Lee", "own", "  two  ", "a & b \xE5\x90\x8D", " "};
    for (std::uint32_t c = 1; c <= 5; ++c) EXPECT_EQ(s->cell(c, 1).to_string(), expect[c - 1]) << "column " << c;
}

// Rows and cells in any order, a place written twice (the later one
// counts), rows and cells without references following the one before
// (here row 3 again, after row 2).
TEST(XlsxReader, CellsInAnyOrder) {
    TempDir d;
    const std::string sheet = std::string(kSheetHead) +
                              "<row r=\"3\"><c r=\"C3\"><v>33</v></c><c r=\"A3\"><v>31</v></c></row>"
                              "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c><v>23</v></c><c r=\"B2\"><v>22</v></c></row>"
                              "<row><c><v>41</v></c><c><v>42</v></c></row>"
                              "<row r=\"1\"><c r=\"D1\" t=\"inlineStr\"><is><t>d1</t></is></c></row>" +
                              kSheetTail;
    wb::XlsxWorkbook book;
    ASSERT_TRUE(book.load(Package(d, sheet, ""))) << book.error();
    const wb::Worksheet* s = book.sheet_by_index(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->row_count(), 3u);
    EXPECT_EQ(s->column_count(), 4u);
    const char* grid[3][4] = {{"", "", "", "d1"}, {"", "22", "23", ""}, {"41", "42", "33", ""}};
    for (std::uint32_t r = 1; r <= 3; ++r)
        for (std::uint32_t c = 1; c <= 4; ++c) EXPECT_EQ(s->cell(c, r).to_string(), grid[r - 1][c - 1]) << r << "," << c;
    EXPECT_EQ(s->cell(5, 1).data_type(), wb::CellType::Empty);
    EXPECT_EQ(s->cell(1, 4).data_type(), wb::CellType::Empty);
}

// A sheet that declares a document type (and entities with it), one cut
// short and one with a bad shared-string index fail with an error and no
// sheets.
TEST(XlsxReader, RefusedSheets) {
    const std::string row = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    const std::string cases[] = {
        "<!DOCTYPE worksheet [<!ENTITY e \"boom\">]>" + std::string(kSheetHead) + row + kSheetTail,
        std::string(kSheetHead) + row,
        std::string(kSheetHead) + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + kSheetTail,
    };
    for (const std::string& sheet : cases) {
        TempDir d;
        wb::XlsxWorkbook book;
        EXPECT_FALSE(book.load(Package(d, sheet, ""))) << sheet;
        EXPECT_FALSE(book.error().empty());
        EXPECT_EQ(book.sheet_count(), 0u);
    }
}

TEST(XlsReader, XlwtFixture) {
    const auto& fx = Fixtures::Get();
    ASSERT_TRUE(fx.ok);
    wb::XlsWorkbook book;
    ASSERT_TRUE(book.load(fx.File("cells.xls"))) << book.error();
    ASSERT_EQ(book.sheet_count(), 2);
    EXPECT_EQ(book.sheet_names()[0], "Karten");
    EXPECT_EQ(book.total_rows(), 3u);
    EXPECT_EQ(book.total_cols(), 3u);
    EXPECT_EQ(book.cell(0, 0).text, "Name");
    EXPECT_EQ(book.cell(1, 0).text, "Ärger 名前");
    const wb::XlsCell twelve = book.cell(1, 1);
    EXPECT_TRUE(twelve.kind == wb::XlsKind::Int ? twelve.integer == 12 : twelve.number == 12);
    // A date cell comes back as its serial day number.
    const wb::XlsCell date = book.cell(1, 2);
    EXPECT_EQ(date.kind, wb::XlsKind::Double);
    EXPECT_DOUBLE_EQ(date.number, 40982.5625);
    EXPECT_EQ(book.cell(2, 1).kind == wb::XlsKind::Int ? double(book.cell(2, 1).integer) : book.cell(2, 1).number,
              20120314.0);
    EXPECT_EQ(book.cell(5, 5).kind, wb::XlsKind::Empty);
    EXPECT_TRUE(book.select_sheet("Two"));
    EXPECT_FALSE(book.select_sheet("None"));
    EXPECT_FALSE(book.select_sheet(7));
    wb::XlsWorkbook bad;
    TempDir d;
    EXPECT_FALSE(bad.load(d.Write("bad.xls", std::string(2048, 'x'))));
}

// A compound file whose directory the reader cannot follow, whose entry
// names overrun their entries, or whose sheet claims more rows than the
// format holds or gives its size twice or in a record cut short is refused
// before libfreexl reads it (it would read far past its own buffers, or
// lose its memory).
TEST(XlsReader, BrokenDirectoryIsRefused) {
    const auto& fx = Fixtures::Get();
    ASSERT_TRUE(fx.ok);
    const std::string good = ReadAll(fx.File("cells.xls"));
    auto le32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(good[at])) | std::uint32_t(std::uint8_t(good[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(good[at + 2])) << 16 | std::uint32_t(std::uint8_t(good[at + 3])) << 24;
    };
    const std::size_t sector = std::size_t(1) << std::uint8_t(good[0x1E]);
    const std::size_t dir = 512 + le32(0x30) * sector;
    ASSERT_LT(dir + 128, good.size());
    std::string longName = good, secondName = good, chainOut = good, header = good.substr(0, 512);
    longName[dir + 64] = longName[dir + 65] = '\xFF';
    secondName[dir + 128 + 64] = 66;
    chainOut[0x30] = chainOut[0x31] = chainOut[0x32] = '\x7F';
    // The first worksheet's dimensions record (after its BOF) claiming rows
    // beyond the format's 65,536.
    std::string hugeSheet = good;
    const std::size_t bof = good.find(std::string("\x09\x08\x10\x00\x00\x06\x10\x00", 8));
    ASSERT_NE(bof, std::string::npos);
    const std::size_t dims = good.find(std::string("\x00\x02\x0E\x00", 4), bof);
    ASSERT_NE(dims, std::string::npos);
    hugeSheet.replace(dims + 8, 4, std::string("\x02\x00\xFF\x00", 4));
    // A second size record in that sheet (a text cell's record retyped;
    // shorter than a size record), and a size record of no bytes: the
    // reader would take the size from the records after them.
    std::string secondSize = good, emptySize = good;
    const std::size_t textCell = good.find(std::string("\xFD\x00\x0A\x00", 4), dims);
    ASSERT_NE(textCell, std::string::npos);
    secondSize.replace(textCell, 2, std::string("\x00\x02", 2));
    emptySize.replace(dims + 2, 2, std::string("\x00\x00", 2));
    // The same in a workbook stream whose directory entry claims another
    // kind than a stream: the reader takes it by its name all the same.
    std::string otherKind = emptySize;
    const std::size_t entry = good.find(std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16), dir);
    ASSERT_NE(entry, std::string::npos);
    ASSERT_EQ(good[entry + 66], '\x02');
    otherKind[entry + 66] = '\x52';
    TempDir d;
    // Each refusal says what is wrong, with the sizes it found.
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"long-name.xls", longName,
         "a directory entry of the compound document gives its name 65535 bytes, where an entry holds 64"},
        {"second-name.xls", secondName,
         "a directory entry of the compound document gives its name 66 bytes, where an entry holds 64"},
        {"chain-out.xls", chainOut, "the compound document's directory lies outside the file"},
        {"header-only.xls", header, "the compound document's allocation table lies outside the file"},
        {"huge-sheet.xls", hugeSheet,
         "worksheet 1 claims rows 0 to 16711682 and columns 0 to 3, where the format holds 65536 rows and 256 columns"},
        {"second-size.xls", secondSize, "worksheet 1 gives its size twice"},
        {"empty-size.xls", emptySize, "worksheet 1 gives its size in 0 bytes, where the record holds 14"},
        {"other-kind.xls", otherKind, "worksheet 1 gives its size in 0 bytes, where the record holds 14"},
        {"text.xls", std::string(2048, 'x'),
         "the file is not an .xls workbook (it does not begin as a compound document does)"},
        {"package.xls", ReadAll(fx.File("cells.xlsx")), "the file is an .xlsx workbook package, not an .xls workbook"},
    };
    for (const auto& c : cases) {
        wb::XlsWorkbook book;
        EXPECT_FALSE(book.load(d.Write(c.name, c.bytes))) << c.name;
        EXPECT_EQ(book.error(), c.why) << c.name;
        EXPECT_EQ(book.sheet_count(), 0) << c.name;
    }
    wb::XlsWorkbook book;
    EXPECT_TRUE(book.load(d.Write("good.xls", good))) << book.error();
}

TEST(Writers, XlsxAndXlsReadBackByOutsideReaders) {
    TempDir d;
    const std::vector<std::vector<std::string>> rows = {
        {"NAME", "PHOTO"}, {"Łukasz 名前", "/p/a_1_00000001.jpg"}, {"", "x"}, {std::string(9000, 'z'), "tail"}};
    for (const char* ext : {"xlsx", "xls"}) {
        const std::string path = d.File(std::string("out.") + ext);
        auto w = std::string(ext) == "xlsx" ? wb::NewXlsxWriter(path) : wb::NewXlsWriter(path);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) ASSERT_TRUE(w->write(r, c, rows[r][c]));
        ASSERT_TRUE(w->save()) << w->error();
        const std::string code = std::string(ext) == "xlsx"  // NOLINT
            ? "import sys,openpyxl\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
              "for r in ws.iter_rows(values_only=True): print('|'.join('' if v is None else v for v in r))\n"
            : "import sys,xlrd\nws=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
              "for r in range(ws.nrows): print('|'.join(ws.cell_value(r,c) for c in range(ws.ncols)))\n";
        std::string expect;
        for (const auto& r : rows) expect += r[0] + "|" + r[1] + "\n";
        EXPECT_EQ(Python(code, path), expect) << ext;
    }
    // libfreexl reads the writer's .xls back (it reads strings that fit in
    // two records, some 4,100 characters).
    const std::string small = d.File("small.xls");
    auto w = wb::NewXlsWriter(small);
    ASSERT_TRUE(w->write(0, 0, "NAME") && w->write(1, 0, "Łukasz 名前") && w->write(2, 1, std::string(4000, 'y')));
    ASSERT_TRUE(w->save());
    wb::XlsWorkbook back;
    ASSERT_TRUE(back.load(small)) << back.error();
    EXPECT_EQ(back.total_rows(), 3u);
    EXPECT_EQ(back.cell(1, 0).text, "Łukasz 名前");
    EXPECT_EQ(back.cell(2, 1).text.size(), 4000u);
}

TEST(Writers, FailureLeavesTheTargetAlone) {
    TempDir d;
    const std::string path = d.Write("keep.xls", "old");
    auto w = wb::NewXlsWriter(path);
    EXPECT_FALSE(w->write(wb::kMaxXlsRows, 0, "too far"));
    EXPECT_FALSE(w->save());
    EXPECT_EQ(ReadAll(path), "old");
    auto x = wb::NewXlsxWriter(d.File("nofolder/x.xlsx"));
    EXPECT_FALSE(x->save());
}

// Fraction and scientific formats as the spreadsheet programs show them, through a
// workbook that openpyxl writes: the expected texts are worked out by
// Python's own closest fraction (Fraction.limit_denominator) and the
// placeholders' padding rules, not by the code under test.
TEST(XlsxReader, FractionFormatsShowTheClosestFraction) {
    TempDir dir;
    const std::string book = dir.File("fractions.xlsx");
    const std::string expected = Python(R"PY(
import sys, math, openpyxl
from decimal import Decimal, ROUND_HALF_UP
from fractions import Fraction
codes = ['# ?/?', '# ??/??', '?/?', '# ?/8', '0 ?/4', '# ???/???', '##0.0E+0', '0.00E+00']
values = [0.3333, 0.5, 1.25, 3.14159, 2.0, 0.0, -1.75, 0.99, 12.0625, 0.001]
values += [12345.0, 0.00123, 999.96, -123456.0]
def pad_left(n, places):
    s = str(n); out = ''
    for c in places[:max(0, len(places) - len(s))]:
        out += '0' if c == '0' else (' ' if c == '?' else '')
    return out + s
def pad_right(n, places):
    s = str(n)
    return s + ''.join(' ' for c in places[len(s):] if c in '?0')
def scientific(code, v):
    mant, exp = code.split('E+')
    ip, dp = mant.split('.')
    places, decimals = len(ip), len(dp)
    if v == 0:
        return '%.*f' % (decimals, 0) + 'E+' + '0' * len(exp)
    e = math.floor(math.log10(abs(v)))
    step = (e // places) * places if places > 1 else e
    while True:
        m = Decimal(repr(v)) / (Decimal(10) ** step)
        m = m.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
        if abs(m) < Decimal(10) ** places:
            break
        step += places
    return '%s%s%s%0*d' % (m, 'E', '-' if step < 0 else '+', len(exp), abs(step))
def show(code, v):
    if 'E+' in code:
        return scientific(code, v)
    whole_places, frac = code.split(' ') if ' ' in code else ('', code)
    num_places, den = frac.split('/')
    a = abs(v)
    whole = math.floor(a) if whole_places else 0
    rest = a - whole
    if den.isdigit():
        d = int(den); n = math.floor(rest * d + 0.5)  # halves away from zero, as the spreadsheets round
    else:
        f = Fraction(rest).limit_denominator(10 ** len(den) - 1); n, d = f.numerator, f.denominator
    if whole_places and n >= d:
        whole += n // d; n %= d
    sign = '-' if v < 0 and (whole or n) else ''
    if not whole_places:
        return sign + pad_left(n, num_places) + '/' + pad_right(d, den)
    if n == 0:
        return sign + pad_left(whole, whole_places) + ' ' + ' ' * (len(num_places) + 1 + len(den))
    w = pad_left(whole, whole_places) if whole else ''.join('0' if c == '0' else ' ' for c in whole_places if c != '#')
    return sign + w + ' ' + pad_left(n, num_places) + '/' + pad_right(d, den)
wb = openpyxl.Workbook(); ws = wb.active
lines = []
for r, code in enumerate(codes, 1):
    for c, v in enumerate(values, 1):
        cell = ws.cell(row=r, column=c, value=v); cell.number_format = code
        lines.append('%d\t%d\t%s\t%r\t%s' % (r, c, code, v, show(code, v)))
wb.save(sys.argv[1])
print('\n'.join(lines))
)PY", book);
    wb::XlsxWorkbook workbook;
    ASSERT_TRUE(workbook.load(book)) << workbook.error() << expected;
    const wb::Worksheet* sheet = workbook.sheet_by_index(0);
    ASSERT_NE(sheet, nullptr);
    std::istringstream lines(expected);
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::istringstream parts(line);
        for (std::string p; std::getline(parts, p, '\t');) f.push_back(p);
        ASSERT_GE(f.size(), 4u) << line;
        const std::string want = f.size() > 4 ? f[4] : std::string();
        const wb::Cell& cell = sheet->cell(static_cast<std::uint32_t>(std::stoi(f[1])), static_cast<std::uint32_t>(std::stoi(f[0])));
        EXPECT_EQ("[" + cell.formatted() + "]", "[" + want + "]") << f[2] << " " << f[3];
        ++checked;
    }
    EXPECT_EQ(checked, 8 * 14);
}
