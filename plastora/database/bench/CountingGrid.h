// A record grid for the benchmarks that keeps only its size and active
// row: the cost measured is the card database's, not a widget's.
#pragma once
#include "database/RecordGrid.h"

// Answers the RecordGrid calls from four integers and drops text, colours, pictures and scrolling,
// so database code can run its grid steps without cells being stored or drawn. Row limit, column
// limit and cursor row read back as last set, while most other getters return constants. The
// fields are public, so a benchmark can compare the row count with the one it expects.
class CountingGrid : public RecordGrid {
public:
    int rows = 0, cols = 0, active = 1, cursorRow = 0;
    void SetRow(int r) override { cursorRow = r; }
    void SetCol(int) override {}
    int GetRow() const override { return cursorRow; }
    int GetCol() const override { return 0; }
    void SetText(const QString&, bool) override {}
    QString GetText() const override { return {}; }
    int GetCellType() const override { return 2; }
    void SetLock(bool) override {}
    int GetMaxRows() const override { return rows; }
    int GetMaxCols() const override { return cols; }
    void SetMaxRows(int r) override { rows = r; }
    void SetMaxCols(int c) override { cols = c; }
    void SetColHeaderRows(int) override {}
    void SetColWidth(int, double) override {}
    void SetRowHeight(int, double) override {}
    int GetRowValue(int) const override { return 40; }
    int GetColValue(int) const override { return 16; }
    void SetRowCellsColor(int, int, int, std::uint32_t) override {}
    void SetOption8(bool) override {}
    void SetTypePictPicture(const QString&) override {}
    void SetTypePictureBytes(const QByteArray&) override {}
    void ClearPicture() override {}
    void ClearRows(int, int) override {}
    int GetActiveRow() const override { return active - 1; }
    // Rows below 1 are raised to 1, and GetActiveRow reports one less than the row kept here:
    // SelectSingleRow(5) gives 4, SelectSingleRow(0) gives 0.
    void SelectSingleRow(int r) override { active = r < 1 ? 1 : r; }
    bool IsAllSelected() override { return false; }
    int GetNextSelRow(int) override { return -1; }
    void ShowRow(int) override {}
    void ShowRowPlaced(int) override {}
    void ShowRowCentered(int) override {}
};

