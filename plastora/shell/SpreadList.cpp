// SpreadList over the spreadsheet grid: the common look of the program's
// grids, the cell cursor and one call per cell kind (static, edit, combo,
// check, button, picture) with the style values each kind needs.
#include "shell/SpreadList.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "framework/Dialog.h"
#include "core/TraceLog.h"

using namespace brelo;

namespace {

// Style values of the cell kinds.
constexpr std::uint32_t kStaticStyle = 12;
constexpr std::uint32_t kButtonStyle = 0x20;
constexpr std::uint32_t kComboStyle = 0x20000;
constexpr std::uint32_t kComboStyleFlag = 0x220000;
constexpr std::uint32_t kCheckStyle = 0x300;
constexpr std::uint32_t kPictureStyle = 0x220806;
constexpr std::uint32_t kEditStyle = 0x820080;
constexpr std::uint32_t kEditStyleMulti = 0xA20080;
constexpr int kTextBuffer = 1024;  // characters, terminator included

// Keeps at most 1023 UTF-16 units, one less than the buffer size given to edit cells, which counts
// the terminator: a text of 1500 comes back as 1023, a shorter one unchanged.
QString Cut(QString s) {
    if (s.size() > kTextBuffer - 1) s.truncate(kTextBuffer - 1);
    return s;
}

}  // namespace

SpreadList::SpreadList(QWidget* parent) : TSpread(parent) {
    // The cell font: Arial, 14 pixels of cell height, variable pitch.
    m_font = QFont(QStringLiteral("Arial"));
    // Same size as SetRangeFont works out for a height of 14: 14 * 12 / 14 = 12.
    m_font.setPixelSize(12);
    m_font.setStyleHint(QFont::SansSerif, QFont::PreferDefault);
}

// The control is replaced first. If that fails, neither the owner nor the styling is touched and
// the caller gets false.
bool SpreadList::Attach(Dialog& dialog, int id) {
    if (!dialog.ReplaceControl(id, this)) return false;
    SetOwner(dialog.GetSafeHwnd(), id);
    PreSubclassWindow();
    return true;
}

void SpreadList::PreSubclassWindow() { InitStyle(); }

// Sets the look and the behaviour that later calls build on. SetSelectMode and SetReadOnlyStyle
// change parts of it, so running this again after them would undo their effect.
void SpreadList::InitStyle() {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    for (auto [option, on] : {std::pair{15, true}, {27, false}, {35, false}, {29, false}, {34, false}, {36, false},
                              {25, true}, {12, false}, {19, false}, {22, false}, {0, true}, {32, true}, {33, true}})
        SetBool(option, on);
    SetBackColorStyle(1);
    SetScrollBarStyle(3);
    SetEnhancedCornerColors(std::vector<COLORREF>(6, 0xF5F5F5));
    // Ten entries in a fixed order: eight equal ones, then two darker. The row header list below
    // also has ten, split 2 + 6 + 2.
    std::vector<COLORREF> colHeader(8, 0xF5F5F5);
    colHeader.insert(colHeader.end(), {0xC0C0C0, 0xC0C0C0});
    SetEnhancedColumnHeaderColors(colHeader);
    std::vector<COLORREF> rowHeader{0xFFECDE, 0xFFECDE};
    rowHeader.insert(rowHeader.end(), 6, 0xF5F5F5);
    rowHeader.insert(rowHeader.end(), {0xB5B5B5, 0xC0C0C0});
    SetEnhancedRowHeaderColors(rowHeader);
    TSpread::SetSelColor(0xFFECDE, SS_COLOR_WINDOWTEXT);
    // The same mode that SetSelectMode(true) sets, so a new grid starts in select mode.
    SetOperationMode(5);
}

// Rewrites the cell type only when the cell is already an edit cell; a static, combo or picture
// cell keeps its kind and just gets the text. The base calls are qualified because this class has
// members of the same names that hide them.
void SpreadList::SetText(const QString& text, bool multiStyle) {
    SS_CELLTYPE t;
    TSpread::GetCellType(m_col, m_row, &t);
    if (t.Type == SS_TYPE_EDIT) {
        SetTypeEdit(&t, multiStyle ? kEditStyleMulti : kEditStyle, kTextBuffer, 0, 1);
        // Rows numbered below SS_HEADER, such as -32767, keep the type and font they have and
        // receive only the text.
        if (m_row >= SS_HEADER) {
            SetCellType(m_col, m_row, t);
            SetCellFont(m_col, m_row, m_font);
        }
    }
    TSpread::SetText(m_col, m_row, text);
}

void SpreadList::SetTextSource(std::shared_ptr<const brelo::SpreadTextSource> source, int cols, int rows) {
    SS_CELLTYPE t;
    // These values must match the ones SetText uses without multiStyle, or cells shown from the
    // source would differ from cells filled one by one.
    SetTypeEdit(&t, kEditStyle, kTextBuffer, 0, 1);
    TSpread::SetTextSource(std::move(source), cols, rows, t, m_font);
}

QString SpreadList::GetText() const { return Cut(TSpread::GetText(m_col, m_row)); }
QString SpreadList::GetCellText(int col, int row) const { return Cut(TSpread::GetText(col, row)); }
QString SpreadList::GetValue() const { return Cut(TSpread::GetValue(m_col, m_row)); }
QString SpreadList::GetCellData() const { return Cut(TSpread::GetData(m_col, m_row)); }
void SpreadList::SetCellData(const QString& text) { TSpread::SetData(m_col, m_row, text); }
QString SpreadList::GetCellNote() const { return Cut(TSpread::GetCellNote(m_col, m_row)); }

int SpreadList::GetCellType() const {
    SS_CELLTYPE t;
    TSpread::GetCellType(m_col, m_row, &t);
    return t.Type;
}

// Like the other SetType calls, this reads the current cell's type record, lets the base fill in
// the new kind and stores it back at the cursor. Set the row and column first.
void SpreadList::SetTypeStatic(const QString& text) {
    SS_CELLTYPE t;
    TSpread::GetCellType(m_col, m_row, &t);
    SetTypeStaticText(&t, kStaticStyle);
    SetCellType(m_col, m_row, t);
    TSpread::SetText(m_col, m_row, text);
}

void SpreadList::SetTypeButton(const QString& caption) {
    SS_CELLTYPE t;
    TSpread::GetCellType(m_col, m_row, &t);
    TSpread::SetTypeButton(&t, kButtonStyle, caption, {0, 0, 0, 0, 0, 1, 0});
    SetCellType(m_col, m_row, t);
}

void SpreadList::SetTypeComboBox(const QString& items, bool flag) {
    SS_CELLTYPE t;
    TSpread::GetCellType(m_col, m_row, &t);
    TSpread::SetTypeComboBox(&t, flag ? kComboStyleFlag : kComboStyle, items);
    SetCellType(m_col, m_row, t);
}

void SpreadList::SetTypeCheckBox() {
    SS_CELLTYPE t;
    TSpread::GetCellType(m_col, m_row, &t);
    TSpread::SetTypeCheckBox(&t, kCheckStyle, QString());
    SetCellType(m_col, m_row, t);
}

// ClearRows deletes the bitmap it finds in a picture cell, so a bitmap handed in here belongs to
// the cell: don't delete it elsewhere or put one handle into two cells. Null gives a picture cell
// without a picture.
void SpreadList::SetTypePicture(HBITMAP bitmap) {
    SS_CELLTYPE t;
    TSpread::GetCellType(m_col, m_row, &t);
    TSpread::SetTypePicture(&t, kPictureStyle, bitmap);
    SetCellType(m_col, m_row, t);
}

void SpreadList::SetTypePictPicture(const QString& path) {
    HBITMAP bitmap = LoadBitmapFile(path);
    if (!bitmap) {
        // The log tells a missing file (ENOENT) from one that exists but can't be loaded (EINVAL).
        // In both cases the cell still becomes a picture cell, with a null bitmap.
        int error = QFile::exists(path) ? EINVAL : ENOENT;
        WriteTraceLog(u"SpreadList::SetTypePictPicture", u"LoadPicture ERROR = %d", error);
    }
    SetTypePicture(bitmap);
}

void SpreadList::SetTypePictureBytes(const QByteArray& bytes) {
    QImage image;
    // Bytes that don't decode end as a null bitmap, which is logged and still stored, so a picture
    // shown earlier doesn't stay in the cell.
    HBITMAP bitmap = image.loadFromData(bytes) ? CreateBitmapHandle(image) : nullptr;
    if (!bitmap) WriteTraceLog(u"SpreadList::SetTypePictureBytes", u"LoadPicture ERROR = %d", EINVAL);
    SetTypePicture(bitmap);
}

int SpreadList::GetComboCurSel() { return static_cast<int>(SendCellMessage(m_col, m_row, CB_GETCURSEL, 0, 0)); }
void SpreadList::SetComboCurSel(int index) {
    // The index is widened with its sign, so -1 arrives as the all-ones WPARAM value.
    SendCellMessage(m_col, m_row, CB_SETCURSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(index)), 0);
}

COLORREF SpreadList::GetBackColor() const {
    COLORREF back = 0, fore = 0;
    GetColor(m_col, m_row, &back, &fore);
    return back;
}

// Reads the colours straight from the given cells and leaves the cell cursor alone. Stops at the
// first match; an empty row list gives false.
bool SpreadList::AnyRowHasBackColor(const std::vector<int>& rows, int col, COLORREF back) const {
    for (int row : rows) {
        COLORREF b = 0, fore = 0;
        GetColor(col, row, &b, &fore);
        if (b == back) return true;
    }
    return false;
}

void SpreadList::SetRowColor(COLORREF back) {
    // Starts at SS_HEADER rather than column 1, so the row's header cell takes the colour too.
    SetColorRange(SS_HEADER, m_row, GetMaxCols(), m_row, back, SS_COLOR_WINDOWTEXT);
}

void SpreadList::SetAllColor(COLORREF back) {
    SetColorRange(SS_HEADER, SS_HEADER, GetMaxCols(), GetMaxRows(), back, SS_COLOR_WINDOWTEXT);
}

void SpreadList::SetSelBackColor(COLORREF colour) { TSpread::SetSelColor(colour, SS_COLOR_WINDOWTEXT); }

void SpreadList::SetRangeFont(const QString& face, int height, int headerRows) {
    QFont f = m_font;
    f.setFamily(face);
    // Scales a cell height to a font pixel size by the constructor's 14 to 12 ratio: 20 gives
    // 17.14, rounded to 17. The result is at least 1, since QFont takes no pixel size of 0. A
    // height of 0 or less keeps the size of the grid's font.
    if (height > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(height * 12.0 / 14.0))));
    if (headerRows < 1) return;
    // The last row is the header row number counted up from -32768: 1 header row gives -32767, the
    // first column-header row, and 2 give -32766.
    SetFontRange(SS_ALLCOLS, SS_HEADER, -2, headerRows - 32768, f);
}

void SpreadList::SetLock(bool lock) { TSpread::SetLock(m_col, m_row, lock); }

void SpreadList::SetAllEditable(bool editable) {
    // Editable is the opposite of locked, hence the negation. The range takes in the headers as
    // well as the data cells.
    SetLockRange(SS_HEADER, SS_HEADER, GetMaxCols(), GetMaxRows(), !editable);
}

void SpreadList::SetSelectMode(bool on) { SetOperationMode(on ? 5 : 0); }

void SpreadList::SetReadOnlyStyle() {
    // Replaces the mode InitStyle set. A later SetSelectMode call would replace this one in turn.
    SetOperationMode(1);
    TSpread::SetSelColor(SS_COLOR_DEFAULT, SS_COLOR_WINDOWTEXT);
    SetBool(26, false);
}

// Drops the fraction instead of rounding: a height of 15.9 gives 15.
int SpreadList::GetRowValue(int row) const { return static_cast<int>(std::trunc(GetRowHeight(row))); }
int SpreadList::GetColValue(int col) const { return static_cast<int>(std::trunc(GetColWidth(col))); }

int SpreadList::GetSelCount() { return static_cast<int>(SelModeSendMessage(4, 0, 0, 0)); }

int SpreadList::GetActiveRow() const {
    int col = 0, row = 0;
    GetActiveCell(&col, &row);
    // One lower than the row the grid reports: active row 5 gives 4. If the call leaves the row at
    // 0, the result is -1.
    return row - 1;
}

void SpreadList::SelectSingleRow(int row) {
    SelModeSendMessage(1, 0, 0, 0);
    // The cell cursor moves along with the selection, so cell calls that follow work on this row.
    m_row = row;
    SetActiveCell(-1, row);
    SelModeSendMessage(6, 1, row, row);
}

void SpreadList::SelectActiveRowRange() { SelModeSendMessage(6, 1, GetActiveRow(), GetMaxRows()); }

void SpreadList::ClearRows(int firstRow, int endRow) {
    // Every picture of the cleared range is freed: the end row is cleared
    // too, so its pictures would otherwise be lost.
    int firstCol = std::max(0, m_col);
    int lastRow = std::min(endRow, GetMaxRows());
    // Pictures must be freed before ClearRange, while the cells still hold their handles. The loop
    // is clamped to existing data rows: rows 0 to 50 in a grid of 20 visit 1 to 20.
    for (int r = std::max(1, firstRow); r <= lastRow; ++r) {
        for (int c = firstCol; c < GetMaxCols() + 1; ++c) {
            SS_CELLTYPE t;
            TSpread::GetCellType(c, r, &t);
            if (t.Type != SS_TYPE_PICTURE) continue;
            if (t.Picture) DeleteBitmapHandle(t.Picture);
            // The cell gets a null picture right after the delete, so the grid is not left holding
            // a handle that is gone.
            TSpread::SetTypePicture(&t, kPictureStyle, nullptr);
            SetCellType(c, r, t);
        }
    }
    ClearRange(m_col, firstRow, GetMaxCols(), endRow);
}
