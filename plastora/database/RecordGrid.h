// What the card database does with a grid (the record grid of the database
// view, the field grid of the preview pane): the grid layer of the shell
// implements it, tests may use a plain model of their own. The operations
// work on the grid's cell cursor (SetRow/SetCol) as the grid layer does;
// rows are 1-based data rows, row 0 and -32767 the first header row, -32766
// the second; column 0 is the row-header column.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

class RecordGrid {
public:
    virtual ~RecordGrid() = default;

    virtual void SetRow(int row) = 0;
    virtual void SetCol(int col) = 0;
    virtual int GetRow() const = 0;
    virtual int GetCol() const = 0;
    virtual void SetText(const QString& text, bool multiStyle = false) = 0;
    virtual QString GetText() const = 0;
    virtual int GetCellType() const = 0;  // 2 edit, 8 picture
    virtual void SetLock(bool lock) = 0;

    virtual int GetMaxRows() const = 0;
    virtual int GetMaxCols() const = 0;
    virtual void SetMaxRows(int rows) = 0;
    virtual void SetMaxCols(int cols) = 0;
    virtual void SetColHeaderRows(int rows) = 0;
    virtual void SetColWidth(int col, double width) = 0;
    virtual void SetRowHeight(int row, double height) = 0;
    virtual int GetRowValue(int row) const = 0;
    virtual int GetColValue(int col) const = 0;

    // Back colour (0x00BBGGRR) of the cells col1..col2 of one row.
    virtual void SetRowCellsColor(int row, int col1, int col2, std::uint32_t back) = 0;
    virtual void SetOption8(bool on) = 0;

    // Pictures of the current cell: from a file, from the bytes of a
    // picture file, or none (the previous picture is freed).
    virtual void SetTypePictPicture(const QString& path) = 0;
    virtual void SetTypePictureBytes(const QByteArray& bytes) = 0;
    virtual void ClearPicture() = 0;

    // Empties rows first..end from the cursor's column on.
    virtual void ClearRows(int firstRow, int endRow) = 0;

    virtual int GetActiveRow() const = 0;
    virtual void SelectSingleRow(int row) = 0;
    virtual bool IsAllSelected() = 0;
    virtual int GetNextSelRow(int row) = 0;
    virtual void ShowRow(int row) = 0;
    virtual void ShowRowPlaced(int row) = 0;
    // Scrolls the row to the middle of the view (as far as the grid scrolls).
    virtual void ShowRowCentered(int row) = 0;
};
