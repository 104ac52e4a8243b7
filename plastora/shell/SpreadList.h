// The program's layer over the spreadsheet grid: a cell cursor that nearly
// every operation works on, the same look for every grid, and one call for
// each cell kind the dialogs use. Row 0 and -32767 address the first
// column-header row; data rows and columns count from 1.
#pragma once
#include <vector>
#include <QFont>
#include <QString>

#include "database/RecordGrid.h"
#include "framework/SpreadGrid.h"

namespace brelo {
class Dialog;
}

class SpreadList : public brelo::TSpread, public RecordGrid {
public:
    explicit SpreadList(QWidget* parent = nullptr);

    // Takes the place of the dialog's custom control `id` (its geometry and
    // id), sends its notifications to the dialog and styles itself.
    bool Attach(brelo::Dialog& dialog, int id);
    // Styling when the grid is attached to its window.
    void PreSubclassWindow();

    // Cell cursor.
    void SetRow(int row) override { m_row = row; }
    void SetCol(int col) override { m_col = col; }
    int GetRow() const override { return m_row; }
    int GetCol() const override { return m_col; }

    // Texts of the current cell (at most 1023 characters come back).
    void SetText(const QString& text, bool multiStyle = false) override;
    QString GetText() const override;
    QString GetCellText(int col, int row) const;
    QString GetValue() const;
    QString GetCellData() const;
    void SetCellData(const QString& text);
    QString GetCellNote() const;

    // Cell kinds of the current cell.
    int GetCellType() const override;
    void SetTypeStatic(const QString& text);
    void SetTypeButton(const QString& caption);
    void SetTypeComboBox(const QString& items, bool flag);
    void SetTypeCheckBox();
    void SetTypePicture(brelo::HBITMAP bitmap);
    void SetTypePictPicture(const QString& path) override;
    void SetTypePictureBytes(const QByteArray& bytes) override;
    void ClearPicture() override { SetTypePicture(nullptr); }
    int GetComboCurSel();
    void SetComboCurSel(int index);

    // Colours and fonts.
    brelo::COLORREF GetBackColor() const;
    // True when the cell of column `col` of one of these rows has that back colour.
    bool AnyRowHasBackColor(const std::vector<int>& rows, int col, brelo::COLORREF back) const;
    void SetRowColor(brelo::COLORREF back);
    void SetAllColor(brelo::COLORREF back);
    void SetSelBackColor(brelo::COLORREF colour);
    void SetRangeFont(const QString& face, int height, int headerRows);

    // Locks and options.
    void SetLock(bool lock) override;
    void SetAllEditable(bool editable);
    void SetSelectMode(bool on);
    void SetReadOnlyStyle();
    void SetOption3(bool on) { SetBool(3, !on); }
    void SetOption4(bool on) { SetBool(4, !on); }
    void SetOption8(bool on) override { SetBool(8, on); }
    void SetOption10(bool on) { SetBool(10, on); }
    void SetOption11(bool on) { SetBool(11, on); }
    void SetOption26(bool on) { SetBool(26, on); }
    void SetColFlag(int col, bool on) { SetColUserFlag(col, !on); }
    void SetRowFlag(int row, bool on) { SetRowUserFlag(row, !on); }

    // Sizes.
    int GetRowValue(int row) const override;
    int GetColValue(int col) const override;

    // Selection.
    int GetSelCount();
    bool HasSelection() { return GetSelCount() > 0; }
    bool IsAllSelected() override { return GetSelCount() == GetMaxRows(); }
    int GetNextSelRow(int row) override { return static_cast<int>(SelModeSendMessage(9, row, 0, 0)); }
    int GetActiveRow() const override;
    void SelectSingleRow(int row) override;
    void SelectActiveRow() { SelectSingleRow(GetActiveRow()); }
    void SelectActiveRowRange();
    void ShowRow(int row) override { ShowCell(-1, row, 1); }
    void ShowRowPlaced(int row) override { ShowCell(-1, row, 4); }
    void ShowRowCentered(int row) override { ShowCell(-1, row, 3); }

    // Data cells 1..cols x 1..rows shown from `source`, each as SetText
    // would have made it (an edit cell in the grid's font), without a
    // record per cell.
    void SetTextSource(std::shared_ptr<const brelo::SpreadTextSource> source, int cols, int rows);

    // Empties rows first..end of the columns from the cursor's column on,
    // freeing the pictures of their picture cells.
    void ClearRows(int firstRow, int endRow) override;

    // The grid operations the card database reaches through RecordGrid.
    int GetMaxRows() const override { return TSpread::GetMaxRows(); }
    int GetMaxCols() const override { return TSpread::GetMaxCols(); }
    void SetMaxRows(int rows) override { TSpread::SetMaxRows(rows); }
    void SetMaxCols(int cols) override { TSpread::SetMaxCols(cols); }
    void SetColHeaderRows(int rows) override { TSpread::SetColHeaderRows(rows); }
    void SetColWidth(int col, double width) override { TSpread::SetColWidth(col, width); }
    void SetRowHeight(int row, double height) override { TSpread::SetRowHeight(row, height); }
    void SetRowCellsColor(int row, int col1, int col2, std::uint32_t back) override {
        SetColorRange(col1, row, col2, row, back, brelo::SS_COLOR_WINDOWTEXT);
    }

    const QFont& CellFont() const { return m_font; }

private:
    void InitStyle();

    int m_row = brelo::SS_HEADER;
    int m_col = brelo::SS_HEADER;
    QFont m_font;
};
