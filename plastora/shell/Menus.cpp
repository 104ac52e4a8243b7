// The popup menus of the design view and the ribbon, each a list of
// command ids captioned by their interface texts, with their submenus.
#include "shell/Menus.h"

#include <initializer_list>

#include "core/CommandIds.h"
#include "database/MsgTexts.h"

namespace {

// Zero marks a bar, so no command with id 0 can stand in a list.
constexpr int kBar = 0;  // a separator in an item list

// Appends in list order to whatever the menu already holds, so a builder can call it again after
// adding a submenu. An id without a text leaves no item, but the bars around it are still added.
void AddItems(QMenu* menu, std::initializer_list<int> ids) {
    for (int id : ids) {
        if (id == kBar)
            menu->addSeparator();
        else
            AppendResTextMenuItem(menu, id);
    }
}

// The menu has no parent yet; the caller must keep it or pass it to AddSubmenu.
QMenu* MenuOf(std::initializer_list<int> ids) {
    auto* menu = new QMenu();
    AddItems(menu, ids);
    return menu;
}

// Hands a built submenu to its parent menu, captioned with a whole text.
void AddSubmenu(QMenu* parent, const QString& caption, QMenu* sub) {
    // QMenu::addMenu does not take ownership, so the parent is set here and deletes the submenu
    // with itself. The window flags are passed again because setParent without them clears the
    // popup type, and the submenu would become a plain child widget.
    sub->setParent(parent, sub->windowFlags());
    sub->setTitle(caption);
    parent->addMenu(sub);
}

// The text is not cut at commas as an item's is, and an empty one still adds the submenu, with a
// blank title.
void AddSubmenu(QMenu* parent, int captionId, QMenu* sub) { AddSubmenu(parent, LookupResText(captionId), sub); }

}  // namespace

QAction* AppendResTextMenuItem(QMenu* menu, int id) {
    QString text = LookupResText(id);
    if (text.isEmpty()) return nullptr;
    // Sections count from 0: "a,b,c" gives "b", and "Cut" has no comma and stays whole. For "a,"
    // the piece is empty, yet the item is added, since the empty check ran on the whole text.
    if (text.contains(u',')) text = text.section(u',', 1, 1);
    QAction* action = menu->addAction(text);
    action->setData(id);
    return action;
}

// The last two ids are ordinary items here; no submenu is attached to them.
QMenu* BuildAlignMenu() {
    return MenuOf(
        {ID_BRING_TO_FRONT, ID_BRING_FORWARD, ID_SEND_BACKWARD, ID_SEND_TO_BACK, kBar, ID_ALIGN_MENU, ID_TURN_MENU});
}
QMenu* BuildAlignSubmenu() { return MenuOf({ID_BRING_TO_FRONT, ID_BRING_FORWARD, ID_SEND_BACKWARD, ID_SEND_TO_BACK}); }
QMenu* BuildDesignSubmenu2382() {
    return MenuOf({ID_ALIGN_LEFT, ID_ALIGN_RIGHT, kBar, ID_ALIGN_TOP, ID_ALIGN_BOTTOM, kBar,
                   ID_SPACE_EVENLY_HORIZONTALLY, ID_SPACE_EVENLY_VERTICALLY, kBar, ID_CENTRE_HORIZONTALLY,
                   ID_CENTRE_VERTICALLY});
}
QMenu* BuildAlignPopup1019Menu() {
    return MenuOf({ID_TURN_90, ID_TURN_270, kBar, ID_MIRROR_LEFT_RIGHT, ID_MIRROR_TOP_BOTTOM});
}
QMenu* BuildDesignSubmenu2383() { return MenuOf({ID_TURN_90, ID_TURN_270, ID_TURN_180}); }
QMenu* BuildDesignSubmenu2384() {
    return MenuOf({ID_PICTURE_FIT_WIDTH, ID_PICTURE_FIT_HEIGHT, ID_PICTURE_STRETCH, ID_PICTURE_KEEP_SCALE, kBar,
                   ID_PICTURE_SCALE_DOWN, ID_PICTURE_SCALE_UP});
}
QMenu* BuildDesignSubmenu2385() {
    return MenuOf({ID_PICTURE_TURN_90, ID_PICTURE_TURN_270, ID_PICTURE_TURN_180, kBar, ID_MIRROR_LEFT_RIGHT,
                   ID_MIRROR_TOP_BOTTOM});
}
QMenu* BuildDesignSubmenu2386() { return MenuOf({ID_ADD_FIELD, ID_UNBIND_FIELD, ID_REOPEN_FIELD_MANAGER}); }

QMenu* BuildDesignContextMenu() {
    // The closing bar divides these items from the submenus appended next. The order of the calls
    // below is the order on screen.
    QMenu* menu = MenuOf({ID_EDIT_CUT, ID_EDIT_COPY, ID_PASTE_AT_POINT, kBar, ID_SIDE_PANES, ID_GRID, kBar});
    AddSubmenu(menu, 2381, BuildAlignSubmenu());
    AddSubmenu(menu, 2382, BuildDesignSubmenu2382());
    AddSubmenu(menu, 2383, BuildDesignSubmenu2383());
    AddItems(menu, {ID_EDIT_ELEMENT_DATA, kBar});
    AddSubmenu(menu, 2384, BuildDesignSubmenu2384());
    AddSubmenu(menu, 2385, BuildDesignSubmenu2385());
    AddItems(menu, {ID_REPLACE_PICTURE, ID_SAVE_PICTURE, kBar});
    AddSubmenu(menu, 2386, BuildDesignSubmenu2386());
    // The bar leads this list because the entry before it is a submenu, which AddSubmenu adds
    // without one.
    AddItems(menu, {kBar, ID_SET_AS_DEFAULT, ID_OBJECT_PROPERTIES});
    return menu;
}

QMenu* BuildRibbonPopup1254Menu() { return MenuOf({ID_FILL_GALLERY, ID_NO_FILL, ID_FILL_COLOR_DIALOG}); }
QMenu* BuildRibbonPopup1279Menu() { return MenuOf({ID_TEXT_COLOR, ID_TEXT_COLOR_DIALOG}); }

QMenu* BuildObjectLineMenu() {
    QMenu* menu = MenuOf({ID_LINE_GALLERY, ID_NO_LINE, ID_LINE_COLOR_DIALOG, kBar});
    // These two captions are fixed strings, so they use the QString overload and look up no
    // interface text.
    AddSubmenu(menu, QStringLiteral("Style"), MenuOf({ID_LINE_STYLE}));
    AddSubmenu(menu, QStringLiteral("Width"), MenuOf({ID_LINE_WIDTH}));
    return menu;
}

QMenuBar* BuildPrinterDocumentMenu() {
    auto* bar = new QMenuBar();
    // Given a string, addMenu creates the menu as the bar's own child, so AddSubmenu is not
    // needed.
    QMenu* printer = bar->addMenu(QStringLiteral("Printer"));
    AddItems(printer, {ID_PRINTER_PAUSE, ID_PRINTER_PAUSE_AND_RESET, ID_PRINTER_REMOVE_READY,
                       ID_PRINTER_REMOVE_NOT_PRINTING, ID_PRINTER_CLOSE_QUEUE});
    QMenu* document = bar->addMenu(QStringLiteral("Document"));
    AddItems(document, {ID_JOB_PAUSE, ID_JOB_READY, ID_JOB_CANCEL, ID_JOB_REMOVE});
    return bar;
}

QMenu* BuildRecordContextMenu() {
    return MenuOf({ID_GRID_ADD_RECORD, ID_GRID_EDIT_RECORD, ID_GRID_DELETE_RECORDS, kBar, ID_GRID_MARK_PRINTED,
                   ID_GRID_MARK_NOT_PRINTED, kBar, ID_GRID_SAVE_PREVIEWS});
}
QMenu* BuildFieldListMenu() { return MenuOf({ID_FIELD_LIST_DELETE, ID_FIELD_LIST_EDIT}); }
QMenu* BuildMagCellSubmenu() { return MenuOf({ID_UNBIND_FIELD}); }

QMenu* BuildMagCellMenu() {
    QMenu* menu = MenuOf({ID_MAG_JOIN_CELLS, ID_MAG_SPLIT_CELLS});
    // Shares caption text 2386 with the design context menu, but this submenu offers only the
    // unbind command.
    AddSubmenu(menu, 2386, BuildMagCellSubmenu());
    return menu;
}
