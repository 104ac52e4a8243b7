// Workbooks of card-holder data: .xlsx read on libzip (the package), pugixml
// (its small parts) and expat (shared strings and sheets, read as a stream
// into compact tables) and written on libxlsxwriter, .xls (BIFF8) read on libfreexl and written by our own
// writer into a compound file. Qt-free; texts are UTF-8.
//
// Only what the imports and the export need: sheets, titles, the active
// sheet, the used range from A1, cell kinds and values, and number formats
// applied in the 1900 date system. Every size, depth, reference and index
// read from a file is bounded before it is used; a damaged file fails with
// an error text and never yields half a workbook.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace wb {

// The largest sheet either format can address.
constexpr std::uint32_t kMaxRows = 1048576;
constexpr std::uint32_t kMaxCols = 16384;
// BIFF8 sheets stop here.
constexpr std::uint32_t kMaxXlsRows = 65536;
constexpr std::uint32_t kMaxXlsCols = 256;

enum class CellType : std::uint8_t {
    Empty,
    Boolean,
    Date,
    Error,
    InlineString,
    Number,
    SharedString,
    FormulaString,
};

// Number printed as a plain decimal, shortest form that reads back the same:
// 40982.5625 stays "40982.5625", 12 is "12", 1e20 is "100000000000000000000".
std::string PlainDecimal(double v);

// "AB12" of column 28, row 12 (both 1-based).
std::string CellReference(std::uint32_t column, std::uint32_t row);

// Serial day numbers of a workbook in the 1904 date system count from
// 1 January 1904, which is day 1462 of the 1900 system.
constexpr double kDays1904 = 1462;

// Applies an .xlsx number format code to a value, a date in the 1900 date
// system or, with `date1904`, in the 1904 system. "General" and the empty
// code give PlainDecimal-like general output; a date or time out of the
// spreadsheets' range shows "###".
std::string FormatNumber(const std::string& code, double value, bool date1904 = false);
// True when the code shows a date or a time (y, m, d, h or s outside quotes).
bool IsDateFormat(const std::string& code);
// Code of a built-in number format id; empty when the id has none.
std::string BuiltinFormat(int id);

// Serial day number (1900 system) of a date and time; false when out of range.
bool SerialFromDateTime(int y, int mo, int d, int h, int mi, double s, double& serial);
// Date and time of a serial day number in the 1900 system (serial 60 is the
// system's 29 February 1900); false outside 0 .. 2958465.99999.
struct DateTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
bool DateTimeFromSerial(double serial, DateTimeParts& out);

class XlsxWorkbook;

// One cell of an .xlsx sheet: a small view of the sheet's stored cell,
// valid while its workbook is loaded.
class Cell {
public:
    CellType data_type() const { return type_; }
    // The cell's value as text: numbers and dates as plain decimals
    // (dates as their serial day number), booleans "1"/"0", strings as they
    // stand, errors as their code ("#N/A"); empty cells give "".
    std::string to_string() const;
    double number() const { return number_; }
    bool boolean() const { return number_ != 0; }
    // A style is attached to the cell.
    bool has_format() const { return style_ >= 0; }
    // The style applies a number format other than General.
    bool has_number_format() const;
    // The number format code of the cell's style ("General" when none).
    std::string number_format() const;
    // The cell's number format applied to its value in the workbook's date
    // system.
    std::string formatted() const;
    // The value as a serial day of the 1900 date system (1,462 days more
    // than it holds in a workbook of the 1904 system).
    double serial1900() const;

private:
    friend class Worksheet;
    const XlsxWorkbook* book_ = nullptr;
    CellType type_ = CellType::Empty;
    std::int32_t style_ = -1;
    std::int32_t sst_ = -1;  // shared-string index
    double number_ = 0;
    std::string_view text_;
};

class Worksheet {
public:
    const std::string& title() const { return title_; }
    // The workbook hides the sheet (hidden or very hidden).
    bool hidden() const { return hidden_; }
    // Used range from A1: the last row and column holding a cell.
    std::uint32_t row_count() const { return rows_; }
    std::uint32_t column_count() const { return cols_; }
    // 1-based row and column; an empty cell outside the stored ones.
    Cell cell(std::uint32_t column, std::uint32_t row) const;

private:
    friend class XlsxWorkbook;
    // One stored cell: 16 bytes, the value inline (a number, a shared
    // string's index, or the start and length of a text in texts_).
    struct Stored {
        std::uint16_t col = 0;  // 1-based
        CellType type = CellType::Empty;
        std::int32_t style = -1;
        union {
            double number;
            struct {
                std::uint32_t at, len;
            } span;
        };
        Stored() : number(0) {}
    };
    static_assert(sizeof(Stored) == 16);
    const XlsxWorkbook* book_ = nullptr;
    std::string title_;
    std::string part_;
    bool hidden_ = false;
    std::uint32_t rows_ = 0;
    std::uint32_t cols_ = 0;
    // The cells row by row, each row's in rising column order; row r's
    // cells are cells_[row_start_[r - 1] .. row_start_[r]).
    std::vector<Stored> cells_;
    std::vector<std::uint32_t> row_start_;
    std::string texts_;  // inline strings, errors and formula results
};

class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Reads the workbook part list, shared strings, styles and every sheet.
    bool load(const std::string& path);
    // The same from bytes held in memory.
    bool load_bytes(const std::string& bytes);
    const std::string& error() const { return error_; }
    // The last load failed because a password protects the file.
    bool password_protected() const { return password_protected_; }
    // What made the last load fail for its size: the file or a part of it
    // (bytes) or a sheet's cells against the reader's limit; limit 0 when
    // the load failed for another reason.
    struct SizeLimit {
        bool bytes = true;
        std::uint64_t size = 0, limit = 0;
    };
    const SizeLimit& too_large() const { return too_large_; }

    bool has_view() const { return has_view_; }
    // Serial day numbers count from 1904 (the workbook's date1904 setting).
    bool date1904() const { return date1904_; }
    std::size_t sheet_count() const { return sheets_.size(); }
    std::vector<std::string> sheet_titles() const;
    // Null outside the range or for an unknown title.
    const Worksheet* sheet_by_index(std::size_t index) const;
    const Worksheet* sheet_by_title(const std::string& title) const;
    // The sheet the workbook opens on: the one its view names (the first
    // without a view), or the first visible sheet when that one is hidden.
    const Worksheet* active_sheet() const;
    std::size_t active_index() const { return active_; }

    // Styles (for Cell): the number format code of a cell style.
    const std::string& StyleFormat(int style) const;
    std::string_view SharedString(int index) const;

private:
    bool Fail(const std::string& why);
    struct Zip;
    bool LoadZip(Zip& zip);
    bool ReadPart(Zip& zip, const std::string& name, std::string& out, bool required);
    bool ParseWorkbook(Zip& zip);
    bool ParseSharedStrings(Zip& zip);
    bool ParseStyles(Zip& zip);
    // `cells`: the cells of the workbook stored so far.
    bool ParseSheet(Zip& zip, Worksheet& sheet, std::uint64_t& cells);

    std::string error_;
    bool password_protected_ = false;
    SizeLimit too_large_;
    void TooLarge(const std::string& why, std::uint64_t size);
    bool has_view_ = false;
    bool date1904_ = false;
    std::size_t active_ = 0;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    // Shared strings: string i is sst_text_[sst_at_[i] .. sst_at_[i + 1]).
    std::string sst_text_;
    std::vector<std::uint32_t> sst_at_;
    std::vector<std::string> style_formats_;  // per cellXfs entry
    std::string shared_part_, styles_part_;
    bool shared_missing_ = false;  // named by the relationships, absent from the package
    std::string general_ = "General";
};

// .xls (BIFF8) read through libfreexl.
enum class XlsKind : std::uint8_t { Empty, Int, Double, String };

struct XlsCell {
    XlsKind kind = XlsKind::Empty;
    std::int64_t integer = 0;
    double number = 0;
    std::string text;  // UTF-8
};

// The step XlsWorkbook::load runs in a child process first, as the reader
// library crashes on some damaged workbooks: a crash from here on ends the
// process as the kernel has it (no crash handler of the caller's reports
// it), then the library opens the workbook at `path` and selects every
// sheet, where it parses. FREEXL_OK, or the library's code for an open that
// failed. Only a process whose crash is an answer, not a fault, runs it.
int XlsChildStep(const std::string& path);
// The answer of a first parse that crashed or was stopped.
constexpr int kXlsChildFailed = -1000;
// How load runs that step: FREEXL_OK, one of the library's codes,
// kXlsChildFailed, or 1 when it could not be run (then load reads on).
using XlsFirstRead = int (*)(const std::string& path);
// The program's way: a child process of its own for each workbook.
int XlsFirstReadInChild(const std::string& path);

class XlsWorkbook {
public:
    XlsWorkbook();
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    bool load(const std::string& path, XlsFirstRead first = XlsFirstReadInChild);
    void close();
    bool is_open() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    // The last load failed because a password protects the file.
    bool password_protected() const { return password_protected_; }

    int sheet_count() const { return static_cast<int>(names_.size()); }
    const std::vector<std::string>& sheet_names() const { return names_; }
    // The workbook hides the sheet (hidden or very hidden).
    bool sheet_hidden(int index) const;
    // The sheet the workbook opens on: the one its window shows, or the
    // first visible sheet when that one is hidden.
    int active_sheet() const { return active_; }
    // Selects a sheet by index or name; false when there is none.
    bool select_sheet(int index);
    bool select_sheet(const std::string& name);
    int current_sheet() const { return current_; }
    std::uint32_t total_rows() const { return rows_; }
    std::uint32_t total_cols() const { return cols_; }
    // Cell of the selected sheet (0-based). A date that the reader gives as
    // text comes back as a Double holding its serial day number (of the
    // 1900 system). A formula cell gives the result the file stores: a
    // number or a date as a Double, a text or an error ("#DIV/0!") as a
    // String, a truth value as an Int 1 or 0.
    XlsCell cell(std::uint32_t row, std::uint32_t col) const;
    // The formula cells of the selected sheet whose stored result cannot be
    // read (row, column; 0-based, in order): they come back Empty.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& unread_formulas() const { return unread_; }

private:
    struct Biff;
    void ReadSheetList(std::string stream);
    const void* handle_ = nullptr;
    std::string error_;
    bool password_protected_ = false;
    std::vector<std::string> names_;
    std::vector<bool> hidden_;
    std::vector<int> sheet_at_;  // each sheet's place in the stream's sheet list; -1 unknown
    int active_ = 0;
    std::unique_ptr<Biff> biff_;
    // The selected sheet's formula results by row << 16 | column, in order.
    std::vector<std::pair<std::uint64_t, XlsCell>> formulas_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> unread_;
    int current_ = -1;
    std::uint32_t rows_ = 0;
    std::uint32_t cols_ = 0;
};

// True when the compound file at `path` is protected by a password (an
// encrypted package, or a workbook stream that is encrypted).
bool CompoundFileProtected(const std::string& path);

// One sheet of text cells, written whole. Both writers put the file next to
// the target under a temporary name and rename it over the target only once
// it is complete; on failure the target is left as it was.
class TextSheetWriter {
public:
    virtual ~TextSheetWriter() = default;
    // 0-based row and column; texts in UTF-8.
    virtual bool write(std::uint32_t row, std::uint32_t col, const std::string& text) = 0;
    // Writes and renames into place; false with error() on failure.
    virtual bool save() = 0;
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

// .xlsx on libxlsxwriter (rows must come in ascending order).
std::unique_ptr<TextSheetWriter> NewXlsxWriter(const std::string& path, const std::string& sheetName = "Sheet1");
// .xls: BIFF8 workbook stream (shared strings and LABELSST cells) in a
// compound file. At most kMaxXlsRows rows and kMaxXlsCols columns.
std::unique_ptr<TextSheetWriter> NewXlsWriter(const std::string& path, const std::string& sheetName = "Sheet1");

// Builds the BIFF8 workbook stream of one sheet of text cells (cells given
// as row, column, text). Exposed for tests.
std::string BuildBiff8Stream(const std::string& sheetName,
                             const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>& cells);

}  // namespace wb
