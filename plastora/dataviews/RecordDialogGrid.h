// The grid of the record dialogs (edit card, add card): one row a field,
// with its name, type, value and a button column, then the fixed rows.
#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "framework/Dialog.h"
#include "framework/Messages.h"

class QKeyEvent;
class SpreadList;

namespace recordgrid {

// The fixed rows' names (printed-card marks and the settings columns).
bool IsFixedName(const QString& name);

// Four columns: Name, Type, Value and the button column, of these widths.
void SetColumns(SpreadList& grid, const double (&widths)[4]);

// Tab in the grid walks to the next cell (the next row after the last
// column); onValueCell(row) is told when it lands in the value column.
// Enter presses the dialog's focused button and never closes the dialog.
// True when the key was taken.
bool HandleKey(brelo::Dialog& dialog, SpreadList& grid, QKeyEvent* key, const std::function<void(int row)>& onValueCell);

// The grid's clicks and end of editing, and the close box held back while
// the dialog is busy; no value for the messages the dialog passes on.
struct Clicks {
    std::function<void(int col, int row)> click;
    std::function<void(int col, int row)> dblClick;
};
std::optional<brelo::LRESULT> OnMessage(SpreadList& grid, brelo::UINT msg, brelo::LPARAM lParam, bool busy,
                                        const Clicks& clicks);

}  // namespace recordgrid
