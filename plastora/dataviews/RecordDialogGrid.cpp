// The record dialogs' shared grid: its columns, the fixed rows by name,
// and the keys and cell messages that move through it and edit values.
#include "dataviews/RecordDialogGrid.h"

#include <QKeyEvent>
#include <QPushButton>

#include "shell/SpreadList.h"

namespace recordgrid {

bool IsFixedName(const QString& name) {
    return name == QLatin1String("PRTMARK") || name == QLatin1String("PRTINFO") || name.contains(QLatin1String("_CONFIG"));
}

void SetColumns(SpreadList& grid, const double (&widths)[4]) {
    grid.SetMaxCols(4);
    grid.SetMaxRows(0);
    grid.SetMaxRows(100);
    const char* heads[4] = {"Name", "Type", "Value", "   "};
    for (int c = 1; c <= 4; ++c) {
        grid.SetColWidth(c, widths[c - 1]);
        grid.SetCol(c), grid.SetRow(0), grid.SetText(QString::fromLatin1(heads[c - 1]));
    }
}

bool HandleKey(brelo::Dialog& dialog, SpreadList& grid, QKeyEvent* key, const std::function<void(int row)>& onValueCell) {
    QWidget* focus = dialog.widget()->focusWidget();
    if (key->key() == Qt::Key_Tab && (focus == &grid || grid.isAncestorOf(focus))) {
        int col = 0, row = 0;
        grid.GetActiveCell(&col, &row);
        if (col < 4)
            ++col;
        else if (row < grid.GetMaxRows())
            ++row;
        grid.SetActiveCell(col, row);
        if (col == 3) onValueCell(row);
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // In the grid Enter stays with the grid.
        if (auto* b = qobject_cast<QPushButton*>(focus); b && b->parentWidget() == dialog.widget()) {
            b->click();
            return true;
        }
    }
    return false;
}

std::optional<brelo::LRESULT> OnMessage(SpreadList& grid, brelo::UINT msg, brelo::LPARAM lParam, bool busy,
                                        const Clicks& clicks) {
    const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam);
    switch (msg) {
    case brelo::SSM_CLICK:
        if (cell && clicks.click) clicks.click(cell->Col, cell->Row);
        return 0;
    case brelo::SSM_DBLCLK:
        if (cell && clicks.dblClick) clicks.dblClick(cell->Col, cell->Row);
        return 0;
    case brelo::SSM_EDITMODEOFF: grid.SetSelectMode(false); return 0;
    case brelo::WM_CLOSE:
        if (busy) return 0;  // the close box waits for a running capture
        return std::nullopt;
    default: return std::nullopt;
    }
}

}  // namespace recordgrid
