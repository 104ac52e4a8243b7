// The spreadsheet grid control of the program's dialogs and views.
//
// Cells are addressed by the grid's own coordinates: data columns and data
// rows count from 1; column 0 is the row-header column; the column-header
// rows are -32767, -32766, ... (a grid has one by default), and row 0 is an
// alias of the first of them. Ranges whose first row is -32767 take in the
// header rows as well as the data rows; a first column of -1 (or -32767)
// takes in every column. A last row or column beyond the grid, or negative,
// means "to the end".
//
// Each cell has a type record (edit, static text, push button, drop-down
// list, check box, picture), a text, a note, colours, a font and a lock.
// The grid tells its owner window what the user does through the message
// layer: a click that makes a cell current (SSM_CLICK), a double click
// (SSM_DBLCLK), the end of a cell edit (SSM_EDITMODEOFF), a key
// (SSM_KEYDOWN), a drop-down choice (SSM_COMBOSELCHANGE) and a right click
// (SSM_RBUTTON); a press on a button cell reaches the owner as WM_COMMAND
// with notification code SSN_BUTTONCLICKED. An installed notification
// callback receives these instead of the owner.
//
// A view with a model: only the visible cells are drawn, so grids of many
// thousand rows fill and scroll quickly.
#pragma once
#include <QFont>
#include <QTableView>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/Bitmaps.h"
#include "framework/Messages.h"

namespace brelo {

using COLORREF = std::uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The grid's own colour values: the system text colour and "the grid's
// default"; colours with the high bit set are drawn as the style's default.
constexpr COLORREF SS_COLOR_WINDOWTEXT = 0x8000000B;
constexpr COLORREF SS_COLOR_DEFAULT = 0x8000FFFF;

constexpr int SS_HEADER = -32767;  // the first column-header row (and the header column in ranges)
constexpr int SS_ALLCOLS = -1;

// Notifications to the owner (wParam: the grid's control id).
enum : UINT {
    SSM_DBLCLK = 0x501,           // lParam: SS_CELLCOORD*
    SSM_EDITMODEOFF = 0x503,      // a cell edit has ended; lParam: SS_CELLCOORD*
    SSM_CLICK = 0x50A,            // lParam: SS_CELLCOORD*
    SSM_KEYDOWN = 0x50B,          // lParam: the virtual key
    SSM_RBUTTON = 0x514,          // lParam: SS_RBUTTON*
    SSM_COMBOSELCHANGE = 0x517,   // lParam: SS_CELLCOORD*
};
constexpr UINT SSN_BUTTONCLICKED = 60;  // WM_COMMAND notification code of a button cell

// Messages a drop-down cell takes through SendCellMessage.
enum : UINT { CB_GETCURSEL = 0x0147, CB_SETCURSEL = 0x014E, CB_GETCOUNT = 0x0146 };

struct SS_CELLCOORD {
    std::int32_t Col = 0;
    std::int32_t Row = 0;
};
struct SS_RBUTTON {
    std::int32_t RButtonType = 1;  // 1: a click
    std::int32_t Col = 0, Row = 0;
    std::int32_t xPos = 0, yPos = 0;  // relative to the grid window
};

// Cell type codes.
enum : std::int32_t {
    SS_TYPE_EDIT = 2,
    SS_TYPE_STATICTEXT = 5,
    SS_TYPE_BUTTON = 7,
    SS_TYPE_PICTURE = 8,
    SS_TYPE_COMBOBOX = 9,
    SS_TYPE_CHECKBOX = 10,
};

struct SS_CELLTYPE {
    std::int32_t Type = SS_TYPE_EDIT;
    std::uint32_t Style = 0;
    std::int32_t MaxLen = 1024;
    QString Text;      // button caption; drop-down items, tab-separated
    HBITMAP Picture = nullptr;
    std::array<std::int32_t, 8> Values{};
};

class SpreadModel;

// The texts of a block of data cells kept by their owner in one piece (a
// large table read from a file): the grid asks for the texts it shows
// instead of holding a record per cell. Columns and rows count from 1.
class SpreadTextSource {
public:
    virtual ~SpreadTextSource() = default;
    virtual QString CellText(int col, int row) const = 0;
    // The cell's text as the grid shows it (ShownText of the whole text);
    // a source holding long texts can give it without making the whole one.
    virtual QString CellShownText(int col, int row) const;
};

// A cell shows at most this many characters of its text: a longer one is
// cut there and ends with an ellipsis, so a cell of megabytes is laid out
// as quickly as a short one. The cell keeps its whole text.
constexpr int kShownTextLength = 500;
// `text` as a cell shows it (never cut inside a surrogate pair).
QString ShownText(const QString& text);

class TSpread : public QTableView {
public:
    explicit TSpread(QWidget* parent = nullptr);
    ~TSpread() override;

    // Where notifications go.
    void SetOwner(HWND owner, int controlId);
    HWND Owner() const { return owner_; }
    int ControlId() const { return controlId_; }
    using NotifyCallback = std::function<LRESULT(TSpread* grid, UINT msg, WPARAM wParam, LPARAM lParam)>;
    // Installs a callback that receives the notifications instead of the
    // owner; returns the one installed before (empty when none).
    NotifyCallback SetNotifyCallback(NotifyCallback cb);
    const NotifyCallback& GetNotifyCallback() const { return callback_; }

    // Size.
    int GetMaxRows() const;
    int GetMaxCols() const;
    void SetMaxRows(int rows);
    void SetMaxCols(int cols);
    int GetColHeaderRows() const { return headerRows_; }
    void SetColHeaderRows(int rows);
    // Widths in character units of the grid font, heights in points.
    double GetColWidth(int col) const;
    void SetColWidth(int col, double width);
    int GetColWidthInPixels(int col) const;
    void SetColWidthInPixels(int col, int pixels);
    double GetRowHeight(int row) const;
    void SetRowHeight(int row, double height);
    bool IsColHidden(int col) const;
    void SetColHidden(int col, bool hidden);

    // Cells.
    QString GetText(int col, int row) const;
    void SetText(int col, int row, const QString& text);
    QString GetValue(int col, int row) const;
    void SetValue(int col, int row, const QString& text);
    QString GetData(int col, int row) const { return GetValue(col, row); }
    void SetData(int col, int row, const QString& text) { SetValue(col, row, text); }
    QString GetCellNote(int col, int row) const;
    void SetCellNote(int col, int row, const QString& note);
    void GetCellType(int col, int row, SS_CELLTYPE* type) const;
    void SetCellType(int col, int row, const SS_CELLTYPE& type);
    // The grid's fill operations for each cell type.
    static void SetTypeEdit(SS_CELLTYPE* t, std::uint32_t style, int maxLen, int charSet, int charCase);
    static void SetTypeStaticText(SS_CELLTYPE* t, std::uint32_t style);
    static void SetTypeButton(SS_CELLTYPE* t, std::uint32_t style, const QString& caption,
                              std::array<std::int32_t, 7> values);
    static void SetTypeComboBox(SS_CELLTYPE* t, std::uint32_t style, const QString& items);
    static void SetTypeCheckBox(SS_CELLTYPE* t, std::uint32_t style, const QString& text);
    static void SetTypePicture(SS_CELLTYPE* t, std::uint32_t style, HBITMAP picture);
    // Messages to a cell's control (drop-down lists: CB_GETCURSEL, CB_SETCURSEL, CB_GETCOUNT).
    LRESULT SendCellMessage(int col, int row, UINT msg, WPARAM wParam, LPARAM lParam);

    // Look.
    void SetColor(int col, int row, COLORREF back, COLORREF fore);
    void SetColorRange(int col1, int row1, int col2, int row2, COLORREF back, COLORREF fore);
    void GetColor(int col, int row, COLORREF* back, COLORREF* fore) const;
    void SetCellFont(int col, int row, const QFont& font);
    void SetFontRange(int col1, int row1, int col2, int row2, const QFont& font);
    QFont GetCellFont(int col, int row) const;
    void SetSelColor(COLORREF back, COLORREF fore);
    COLORREF GetSelBackColor() const { return selBack_; }
    void SetBackColorStyle(int style) { backColorStyle_ = style; }
    void SetScrollBarStyle(int style);
    void SetEnhancedCornerColors(const std::vector<COLORREF>& colors) { cornerColors_ = colors; }
    void SetEnhancedColumnHeaderColors(const std::vector<COLORREF>& colors);
    void SetEnhancedRowHeaderColors(const std::vector<COLORREF>& colors);
    // Width in pixels a column needs to show the cell's text as it is shown
    // (ShownText): the text in its font and the cell's margins.
    int GetMaxTextCellSize(int col, int row) const;

    // Locks and settings.
    void SetLock(int col, int row, bool lock);
    void SetLockRange(int col1, int row1, int col2, int row2, bool lock);
    bool GetLock(int col, int row) const;
    void SetBool(int option, bool value);
    bool GetBool(int option) const;
    // 0 normal editing, 1 read only (single row selection), 5 row selection
    // of several rows.
    void SetOperationMode(int mode);
    int GetOperationMode() const { return mode_; }
    void SetColUserFlag(int col, bool value) { colFlags_[col] = value; }
    bool GetColUserFlag(int col) const;
    void SetRowUserFlag(int row, bool value) { rowFlags_[row] = value; }
    bool GetRowUserFlag(int row) const;
    // True while a cell editor is open.
    bool IsEditModeOn() const;
    // Closes an open editor (its text is kept) and drops a pending click.
    void DropCellAction();

    // Selection and the active cell.
    // Requests: 1 clear; 4 count of selected rows; 6 (select, first row,
    // last row) select or deselect rows; 9 (row) next selected row after it,
    // -1 when none.
    long SelModeSendMessage(int request, long a, long b, long c);
    std::vector<std::pair<int, int>> GetSelectBlocks() const;  // first and last row of each block
    void GetActiveCell(int* col, int* row) const;
    void SetActiveCell(int col, int row);
    // Scrolls the cell into view: placement 1 only as far as needed, 2 to
    // the top, 3 to the centre, 4 to the top left.
    void ShowCell(int col, int row, int placement);

    // Clears texts, notes and types of a range (they become edit cells).
    void ClearRange(int col1, int row1, int col2, int row2);

    // Data cells 1..cols x 1..rows without a record of their own take their
    // text from `source` and every other property from `cell` (as if the
    // text had been set into a copy of `cell`); a record made for one of
    // them later starts as that copy. Clearing cells, or a smaller grid,
    // takes them out of the source's block. Null: no source.
    void SetTextSource(std::shared_ptr<const SpreadTextSource> source, int cols, int rows, const SS_CELLTYPE& type,
                       const QFont& font);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // Tells an accessibility client of the first cell of what was selected
    // and deselected, found from the ranges: a selection of whole rows of a
    // huge sheet is a few ranges, while the list of its cells is not.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // Visits the cells of a range setting (lock, colour, font); see the source.
    template <typename Fn>
    void ForCellsOfRange(int col1, int row1, int col2, int row2, bool whole, Fn fn);
    friend class SpreadModel;
    friend class SpreadDelegate;
    LRESULT Notify(UINT msg, WPARAM wParam, LPARAM lParam);
    void NotifyCell(UINT msg, int col, int row);
    void ApplyMode();
    double CharWidth() const;

    SpreadModel* model_ = nullptr;
    HWND owner_ = nullptr;
    int controlId_ = 0;
    NotifyCallback callback_;
    int headerRows_ = 1;
    int mode_ = 0;
    COLORREF selBack_ = SS_COLOR_DEFAULT;
    COLORREF selFore_ = SS_COLOR_WINDOWTEXT;
    int backColorStyle_ = 0;
    std::vector<COLORREF> cornerColors_, colHeaderColors_, rowHeaderColors_;
    std::map<int, bool> options_;
    std::map<int, bool> colFlags_, rowFlags_;
    bool dropClick_ = false;
    // Selected rows as merged intervals, kept until the selection changes.
    const std::vector<std::pair<int, int>>& SelectedRows() const;
    mutable std::vector<std::pair<int, int>> selRows_;
    mutable bool selDirty_ = true;
};

}  // namespace brelo
