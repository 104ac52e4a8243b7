// Popup menus captioned from interface texts. Every builder returns a new
// menu that the caller owns (submenus belong to their menu). An item's
// command id is its action's data().
#pragma once
#include <QMenu>
#include <QMenuBar>

// Appends an item with command id `id` captioned by interface text `id`:
// the second comma-separated piece of a text with commas, else the whole
// text. An empty or missing text appends nothing. Returns the item or null.
QAction* AppendResTextMenuItem(QMenu* menu, int id);

QMenu* BuildAlignMenu();
QMenu* BuildAlignSubmenu();
QMenu* BuildDesignSubmenu2382();
QMenu* BuildAlignPopup1019Menu();
QMenu* BuildDesignSubmenu2383();
QMenu* BuildDesignSubmenu2384();
QMenu* BuildDesignSubmenu2385();
QMenu* BuildDesignSubmenu2386();
QMenu* BuildDesignContextMenu();
QMenu* BuildRibbonPopup1254Menu();
QMenu* BuildRibbonPopup1279Menu();
QMenu* BuildObjectLineMenu();
QMenuBar* BuildPrinterDocumentMenu();
QMenu* BuildRecordContextMenu();
QMenu* BuildFieldListMenu();
QMenu* BuildMagCellSubmenu();
QMenu* BuildMagCellMenu();
