// The popup menus of the design view and the ribbon, each a list of
// command ids captioned by their interface texts, with their submenus.
#include "shell/Menus.h"

#include <initializer_list>

#include "database/MsgTexts.h"

namespace {

constexpr int kBar = 0;  // a separator in an item list

void AddItems(QMenu* menu, std::initializer_list<int> ids) {
    for (int id : ids) {
        if (id == kBar)
            menu->addSeparator();
        else
            AppendResTextMenuItem(menu, id);
    }
}

QMenu* MenuOf(std::initializer_list<int> ids) {
    auto* menu = new QMenu();
    AddItems(menu, ids);
    return menu;
}

// Hands a built submenu to its parent menu, captioned with a whole text.
void AddSubmenu(QMenu* parent, const QString& caption, QMenu* sub) {
    sub->setParent(parent, sub->windowFlags());
    sub->setTitle(caption);
    parent->addMenu(sub);
}

void AddSubmenu(QMenu* parent, int captionId, QMenu* sub) { AddSubmenu(parent, LookupResText(captionId), sub); }

}  // namespace

QAction* AppendResTextMenuItem(QMenu* menu, int id) {
    QString text = LookupResText(id);
    if (text.isEmpty()) return nullptr;
    if (text.contains(u',')) text = text.section(u',', 1, 1);
    QAction* action = menu->addAction(text);
    action->setData(id);
    return action;
}

QMenu* BuildAlignMenu() { return MenuOf({1017, 1016, 1014, 1015, kBar, 1018, 1019}); }
QMenu* BuildAlignSubmenu() { return MenuOf({1017, 1016, 1014, 1015}); }
QMenu* BuildDesignSubmenu2382() { return MenuOf({1027, 1029, kBar, 1030, 1025, kBar, 1021, 1023, kBar, 1012, 1013}); }
QMenu* BuildAlignPopup1019Menu() { return MenuOf({1283, 1282, kBar, 1286, 1288}); }
QMenu* BuildDesignSubmenu2383() { return MenuOf({1283, 1282, 1281}); }
QMenu* BuildDesignSubmenu2384() { return MenuOf({1091, 1093, 1090, 1094, kBar, 1199, 1197}); }
QMenu* BuildDesignSubmenu2385() { return MenuOf({1215, 1214, 1213, kBar, 1286, 1288}); }
QMenu* BuildDesignSubmenu2386() { return MenuOf({1146, 1145, 1148}); }

QMenu* BuildDesignContextMenu() {
    QMenu* menu = MenuOf({57635, 57634, 1099, kBar, 1461, 1450, kBar});
    AddSubmenu(menu, 2381, BuildAlignSubmenu());
    AddSubmenu(menu, 2382, BuildDesignSubmenu2382());
    AddSubmenu(menu, 2383, BuildDesignSubmenu2383());
    AddItems(menu, {1097, kBar});
    AddSubmenu(menu, 2384, BuildDesignSubmenu2384());
    AddSubmenu(menu, 2385, BuildDesignSubmenu2385());
    AddItems(menu, {1089, 1704, kBar});
    AddSubmenu(menu, 2386, BuildDesignSubmenu2386());
    AddItems(menu, {kBar, 1101, 1100});
    return menu;
}

QMenu* BuildRibbonPopup1254Menu() { return MenuOf({1253, 1255, 1256}); }
QMenu* BuildRibbonPopup1279Menu() { return MenuOf({1279, 1273}); }

QMenu* BuildObjectLineMenu() {
    QMenu* menu = MenuOf({1261, 1262, 1263, kBar});
    AddSubmenu(menu, QStringLiteral("Style"), MenuOf({1264}));
    AddSubmenu(menu, QStringLiteral("Width"), MenuOf({1265}));
    return menu;
}

QMenuBar* BuildPrinterDocumentMenu() {
    auto* bar = new QMenuBar();
    QMenu* printer = bar->addMenu(QStringLiteral("Printer"));
    AddItems(printer, {1334, 1335, 1331, 1332, 1333});
    QMenu* document = bar->addMenu(QStringLiteral("Document"));
    AddItems(document, {1082, 1080, 1079, 1081});
    return bar;
}

QMenu* BuildRecordContextMenu() { return MenuOf({1301, 1303, 1302, kBar, 1305, 1308, kBar, 1306}); }
QMenu* BuildFieldListMenu() { return MenuOf({1133, 1134}); }
QMenu* BuildMagCellSubmenu() { return MenuOf({1145}); }

QMenu* BuildMagCellMenu() {
    QMenu* menu = MenuOf({1245, 1244});
    AddSubmenu(menu, 2386, BuildMagCellSubmenu());
    return menu;
}
