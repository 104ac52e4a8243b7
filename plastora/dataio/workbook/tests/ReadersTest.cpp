// The readers against workbooks of outside writers: formula results of
// .xls files as Gnumeric stores them (read back by xlrd as the answer),
// hidden sheets and the sheet a workbook opens on, the 1904 date system,
// the reasons of refusals; and the number formats against values a
// separate Python program computes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "testing/TempDir.h"
#include "workbook/Workbook.h"

using brelo::testing::TempDir;

namespace {

bool HaveSsconvert() { return std::system("command -v ssconvert > /dev/null 2>&1") == 0; }

// make_reader_fixtures.py run once for the whole program.
class ReaderFixtures {
public:
    static const ReaderFixtures& Get() {
        static ReaderFixtures f;
        return f;
    }
    std::string File(const std::string& name) const { return dir.File(name); }
    bool ok = false;

private:
    ReaderFixtures() {
        const std::string script =
            brelo::testing::SourceDir() + "/plastora/dataio/workbook/tests/make_reader_fixtures.py";
        ok = std::system((std::string(BRELO_PYTHON3) + " '" + script + "' '" + dir.path() + "'").c_str()) == 0;
    }
    TempDir dir;
};

std::vector<std::vector<std::string>> ReadTsv(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
        if (!line.empty() && line.back() == '\t') fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

std::string RunPython(const std::string& code) {
    TempDir d;
    const std::string script = d.Write("x.py", code);
    const std::string out = d.File("out.txt");
    if (std::system((std::string(BRELO_PYTHON3) + " '" + script + "' > '" + out + "'").c_str()) != 0)
        return "<python failed>";
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void CheckAgainstXlrd(const std::string& path, const std::string& answer);

#define REQUIRE_SSCONVERT()                                                                         \
    if (!HaveSsconvert())                                                                           \
    GTEST_SKIP() << "Gnumeric's ssconvert is not installed (scripts/install-deps.sh installs it): " \
                    "no writer here stores formula results in .xls files"

}  // namespace

// Every cell of the sheet Data of the Gnumeric workbook as xlrd reads it:
// formula cells give their stored results (text, number, date serial,
// truth value, error, empty text, a text of 4,000 characters), as the value
// cells beside them do; the same workbook in the older BIFF5 format too.
TEST(XlsFormulas, ResultsAsTheFileStoresThem) {
    REQUIRE_SSCONVERT();
    const auto& fx = ReaderFixtures::Get();
    ASSERT_TRUE(fx.ok);
    for (const char* name : {"formulas.xls", "formulas5.xls"}) {
        SCOPED_TRACE(name);
        CheckAgainstXlrd(fx.File(name), fx.File("formulas.tsv"));
    }
}

namespace {

void CheckAgainstXlrd(const std::string& path, const std::string& answer) {
    wb::XlsWorkbook book;
    ASSERT_TRUE(book.load(path)) << book.error();
    ASSERT_TRUE(book.select_sheet("Data"));
    EXPECT_TRUE(book.unread_formulas().empty());
    const auto cells = ReadTsv(answer);
    ASSERT_EQ(cells.size(), 30u);
    int formulas = 0;
    for (const auto& f : cells) {
        ASSERT_EQ(f.size(), 4u);
        const std::uint32_t row = std::stoul(f[0]), col = std::stoul(f[1]);
        const std::string& kind = f[2];
        const wb::XlsCell cell = book.cell(row, col);
        SCOPED_TRACE(wb::CellReference(col + 1, row + 1) + " " + kind + " " + f[3].substr(0, 20));
        formulas += row >= 1 && col >= 3;
        if (kind == "text" || kind == "error") {
            EXPECT_EQ(cell.kind, wb::XlsKind::String);
            EXPECT_EQ(cell.text, f[3]);
        } else if (kind == "bool") {
            EXPECT_EQ(cell.kind, wb::XlsKind::Int);
            EXPECT_EQ(cell.integer, std::stoll(f[3]));
        } else if (kind == "number") {
            ASSERT_NE(cell.kind, wb::XlsKind::Empty);
            EXPECT_EQ(cell.kind == wb::XlsKind::Int ? double(cell.integer) : cell.number,
                      std::strtod(f[3].c_str(), nullptr));
        } else {
            ADD_FAILURE() << "unexpected kind";
        }
    }
    EXPECT_EQ(formulas, 14);
    // The 4,000-character text whole.
    EXPECT_EQ(book.cell(1, 9).text.size(), 4000u);
}

}  // namespace

// A text result that runs on into a CONTINUE record (10,000 characters),
// and a text result whose record is gone: that cell comes back empty and
// is listed as unread.
TEST(XlsFormulas, LongTextsAndUnreadResults) {
    REQUIRE_SSCONVERT();
    const auto& fx = ReaderFixtures::Get();
    ASSERT_TRUE(fx.ok);
    wb::XlsWorkbook book;
    ASSERT_TRUE(book.load(fx.File("long.xls"))) << book.error();
    std::string ab;
    for (int i = 0; i < 5000; ++i) ab += "ab";
    EXPECT_EQ(book.cell(1, 0).text, ab);
    EXPECT_TRUE(book.unread_formulas().empty());

    wb::XlsWorkbook unread;
    ASSERT_TRUE(unread.load(fx.File("unread.xls"))) << unread.error();
    ASSERT_TRUE(unread.select_sheet("Data"));
    using Place = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(unread.unread_formulas(), (std::vector<Place>{{1, 3}}));
    EXPECT_EQ(unread.cell(1, 3).kind, wb::XlsKind::Empty);
    EXPECT_EQ(unread.cell(2, 3).text, "Bob Lee");
    // Another sheet has its own list.
    ASSERT_TRUE(unread.select_sheet("Other"));
    EXPECT_TRUE(unread.unread_formulas().empty());
}

// Damaged copies of the Gnumeric workbook (bytes changed in its workbook
// stream: record types, lengths, formula results, the sheet list): every
// one loads or is refused, and a loaded one reads throughout.
TEST(XlsFormulas, DamagedWorkbooksNeverCrash) {
    REQUIRE_SSCONVERT();
    const auto& fx = ReaderFixtures::Get();
    ASSERT_TRUE(fx.ok);
    std::ifstream in(fx.File("formulas.xls"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string seed = bytes.str();
    // From the workbook stream's first record (its globals) to the end of
    // the file: the header is left whole so that the changes reach the
    // records.
    const std::size_t from = seed.find(std::string("\x09\x08\x10\x00\x00\x06", 6));
    ASSERT_NE(from, std::string::npos);
    TempDir d;
    std::mt19937 rng(4321);
    int loaded = 0;
    for (int i = 0; i < 150; ++i) {
        std::string m = seed;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = from + rng() % (m.size() - from);
            m[at] = rng() % 3 == 0 ? '\xFF' : static_cast<char>(rng());
        }
        wb::XlsWorkbook book;
        if (!book.load(d.Write("m.xls", m))) {
            EXPECT_FALSE(book.error().empty());
            continue;
        }
        ++loaded;
        for (int s = 0; s < book.sheet_count(); ++s) {
            if (!book.select_sheet(s)) continue;
            for (std::uint32_t r = 0; r < std::min<std::uint32_t>(book.total_rows(), 50); ++r)
                for (std::uint32_t c = 0; c < std::min<std::uint32_t>(book.total_cols(), 50); ++c)
                    (void)book.cell(r, c);
        }
    }
    EXPECT_GT(loaded, 0);
}

// Sheets hidden as xlrd sees them, and the sheet the workbook opens on (its
// window's tab, the second); with the view on a hidden sheet, or no view
// over a hidden first sheet, the first visible sheet.
TEST(WorkbookSheets, HiddenSheetsAndTheSheetAWorkbookOpensOn) {
    const auto& fx = ReaderFixtures::Get();
    ASSERT_TRUE(fx.ok);
    {
        wb::XlsxWorkbook book;
        ASSERT_TRUE(book.load(fx.File("formulas.xlsx"))) << book.error();
        ASSERT_EQ(book.sheet_count(), 3u);
        EXPECT_TRUE(book.sheet_by_index(0)->hidden());
        EXPECT_FALSE(book.sheet_by_index(1)->hidden());
        EXPECT_EQ(book.active_index(), 1u);
    }
    for (const char* name : {"active_hidden.xlsx", "noview_hidden.xlsx"}) {
        wb::XlsxWorkbook book;
        ASSERT_TRUE(book.load(fx.File(name))) << book.error();
        EXPECT_TRUE(book.sheet_by_index(0)->hidden()) << name;
        EXPECT_EQ(book.active_index(), 1u) << name;
        EXPECT_EQ(book.active_sheet()->cell(1, 1).to_string(), "Second") << name;
    }
    if (!HaveSsconvert()) GTEST_SKIP() << "Gnumeric's ssconvert is not installed: no .xls of hidden sheets";
    wb::XlsWorkbook xls;
    ASSERT_TRUE(xls.load(fx.File("formulas.xls"))) << xls.error();
    const auto sheets = ReadTsv(fx.File("sheets.tsv"));
    ASSERT_EQ(static_cast<std::size_t>(xls.sheet_count()), sheets.size());
    for (int i = 0; i < xls.sheet_count(); ++i) {
        EXPECT_EQ(xls.sheet_names()[static_cast<std::size_t>(i)], sheets[static_cast<std::size_t>(i)][0]);
        EXPECT_EQ(xls.sheet_hidden(i), sheets[static_cast<std::size_t>(i)][1] == "1") << i;
    }
    EXPECT_EQ(xls.active_sheet(), 1);
    EXPECT_FALSE(xls.sheet_hidden(7));
}

// The 1904 date system: 2001-02-03 stays that day in the .xlsx (a number
// cell, a formula's cached result, an ISO date cell) and in Gnumeric's .xls
// of it (a date cell and a formula's result); times do not move.
TEST(WorkbookDates, The1904System) {
    const auto& fx = ReaderFixtures::Get();
    ASSERT_TRUE(fx.ok);
    wb::XlsxWorkbook book;
    ASSERT_TRUE(book.load(fx.File("d1904.xlsx"))) << book.error();
    EXPECT_TRUE(book.date1904());
    const wb::Worksheet* s = book.sheet_by_index(0);
    EXPECT_EQ(s->cell(2, 2).formatted(), "2001-02-03");
    EXPECT_DOUBLE_EQ(s->cell(2, 2).number(), 35463);  // as stored: days from 1904
    EXPECT_DOUBLE_EQ(s->cell(2, 2).serial1900(), 36925);
    EXPECT_EQ(s->cell(4, 2).formatted(), "13:30");
    wb::XlsxWorkbook iso;
    ASSERT_TRUE(iso.load(fx.File("iso1904.xlsx"))) << iso.error();
    ASSERT_EQ(iso.sheet_by_index(0)->cell(2, 2).data_type(), wb::CellType::Date);
    EXPECT_EQ(iso.sheet_by_index(0)->cell(2, 2).formatted(), "2001-02-03 13:30");
    EXPECT_DOUBLE_EQ(iso.sheet_by_index(0)->cell(2, 2).serial1900(), 36925.5625);
    ASSERT_EQ(iso.sheet_by_index(0)->cell(3, 2).data_type(), wb::CellType::Date);
    EXPECT_EQ(iso.sheet_by_index(0)->cell(3, 2).formatted(), "13:30");
    // A workbook of the 1900 system is read as before.
    wb::XlsxWorkbook plain;
    ASSERT_TRUE(plain.load(fx.File("formulas.xlsx"))) << plain.error();
    EXPECT_FALSE(plain.date1904());
    EXPECT_EQ(plain.sheet_by_index(1)->cell(3, 2).formatted(), "2001-02-03");

    if (!HaveSsconvert()) GTEST_SKIP() << "Gnumeric's ssconvert is not installed: no .xls in the 1904 system";
    wb::XlsWorkbook xls;
    ASSERT_TRUE(xls.load(fx.File("d1904.xls"))) << xls.error();
    EXPECT_DOUBLE_EQ(xls.cell(1, 1).number, 36925);  // serial days of the 1900 system
    EXPECT_DOUBLE_EQ(xls.cell(1, 2).number, 36926);  // the formula's day after
}

// Every refusal says why: the part that is missing, what is wrong and where.
TEST(WorkbookRefusals, SayWhy) {
    const auto& fx = ReaderFixtures::Get();
    ASSERT_TRUE(fx.ok);
    {
        wb::XlsxWorkbook book;
        EXPECT_FALSE(book.load(fx.File("nosst.xlsx")));
        EXPECT_EQ(book.error(),
                  "cell A1 of the sheet Sheet1 names a shared string, and the shared strings part xl/sharedStrings.xml "
                  "is missing");
        EXPECT_EQ(book.sheet_count(), 0u);
    }
    TempDir d;
    // Packages made by Python's zipfile from the good workbook, each with one
    // part taken out or changed.
    const std::string script = d.Write("damage.py", R"PY(
import sys, zipfile
src, out = sys.argv[1], sys.argv[2]
good = zipfile.ZipFile(src)
def variant(name, drop=None, change=None):
    with zipfile.ZipFile(out + '/' + name, 'w') as z:
        for item in good.infolist():
            if item.filename == drop:
                continue
            data = good.read(item.filename)
            if change and item.filename == change[0]:
                data = data.replace(change[1], change[2])
            z.writestr(item.filename, data)
variant('noworkbook.xlsx', drop='xl/workbook.xml')
variant('nosheet.xlsx', drop='xl/worksheets/sheet2.xml')
variant('badnumber.xlsx', change=('xl/worksheets/sheet2.xml', b'<v>12</v>', b'<v>1x2</v>'))
variant('badxml.xlsx', change=('xl/styles.xml', b'</styleSheet>', b''))
)PY");
    ASSERT_EQ(std::system((std::string(BRELO_PYTHON3) + " '" + script + "' '" + fx.File("formulas.xlsx") + "' '" +
                           d.path() + "'")
                              .c_str()),
              0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"noworkbook.xlsx", "the part xl/workbook.xml is missing"},
        {"nosheet.xlsx", "the part xl/worksheets/sheet2.xml of the sheet Data is missing"},
        {"badnumber.xlsx", "cell B2 of the sheet Data holds a bad number \"1x2\""},
        {"badxml.xlsx", "the styles part xl/styles.xml is not well-formed XML"},
    };
    for (const auto& c : cases) {
        wb::XlsxWorkbook book;
        EXPECT_FALSE(book.load(d.File(c.name))) << c.name;
        EXPECT_EQ(book.error().substr(0, std::string(c.why).size()), c.why) << c.name << ": " << book.error();
    }
    // An .xls workbook named .xlsx.
    if (HaveSsconvert()) {
        wb::XlsxWorkbook book;
        std::ifstream in(fx.File("formulas.xls"), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_FALSE(book.load(d.Write("old.xlsx", bytes.str())));
        EXPECT_EQ(book.error(),
                  "the file is a compound document (the container of .xls workbooks), not an .xlsx package");
    }
}

// Number formats as a spreadsheet shows them, the expected texts computed
// by Python (datetime for days, decimal for digits): dates out of the
// spreadsheets' range show the overflow mark "###"; text sections do not
// take numbers; no digits appear beyond the 15 a double holds.
TEST(WorkbookFormat, AsTheSpreadsheetsShowThem) {
    const std::string expected = RunPython(R"PY(
import datetime, decimal
D = decimal.Decimal
def date(v, fmt, system1904=False):
    day = v + (1462 if system1904 else 0)
    if v < 0 or not 0 <= day < 2958466:
        return '###'
    return (datetime.datetime(1899, 12, 30) + datetime.timedelta(days=day)).strftime(fmt)
def fixed(v, places, group):
    q = D('%.15g' % abs(v)).quantize(D(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP)
    text = ('{:,.%df}' if group else '{:.%df}') % places
    return ('-' if v < 0 else '') + text.format(q)
cases = [
    ('yyyy-mm-dd', 1e308, date(1e308, '%Y-%m-%d')),
    ('yyyy-mm-dd', -1, date(-1, '%Y-%m-%d')),
    ('yyyy-mm-dd', 2958466, date(2958466, '%Y-%m-%d')),
    ('yyyy-mm-dd', 2958465, date(2958465, '%Y-%m-%d')),
    ('h:mm', -0.5, '###'),
    ('[$-409]mmmm yyyy;@', -45000, date(-45000, '%B %Y')),
    ('[$-409]mmmm yyyy;@', 45000, date(45000, '%B %Y')),
    ('"text"@', 5, '5'),
    ('"text"@', 1234.5, '1234.5'),
    ('0;@', -5, '-5'),
    ('#,##0', 123456789012345678, fixed(123456789012345678, 0, True)),
    ('#,##0', -1234567890123456789, fixed(-1234567890123456789, 0, True)),
    ('0.00', 12345678901234.56, fixed(12345678901234.56, 2, False)),
    ('#,##0.00', 99.995, fixed(99.995, 2, True)),
    ('0.000', 0.0005, fixed(0.0005, 3, False)),
    ('0', 2.5, fixed(2.5, 0, False)),
]
for code, value, text in cases:
    print('%s\t%r\t%s' % (code, value, text))
)PY");
    std::stringstream lines(expected);
    int n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
        const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
        ASSERT_NE(b, std::string::npos) << expected;
        const std::string code = line.substr(0, a), text = line.substr(b + 1);
        const double value = std::strtod(line.substr(a + 1, b - a - 1).c_str(), nullptr);
        EXPECT_EQ(wb::FormatNumber(code, value), text) << code << " " << value;
    }
    EXPECT_EQ(n, 16);
    // The 1904 system moves the days, not the times.
    EXPECT_EQ(wb::FormatNumber("yyyy-mm-dd", 35463, true), "2001-02-03");
    EXPECT_EQ(wb::FormatNumber("dddd", 35463, true), "Saturday");
    EXPECT_EQ(wb::FormatNumber("[h]:mm", 1.5, true), "36:00");
    EXPECT_EQ(wb::FormatNumber("yyyy-mm-dd", -1, true), "###");
}
