#include "shell/Menus.h"

#include <gtest/gtest.h>

#include <memory>

#include "database/CBreloDB.h"

namespace {

// Interface texts of the current language for the test, restored afterwards.
struct Texts {
    std::unordered_map<std::int32_t, QString> old = g_BreloDB.m_res_maps[0];
    int oldLanguage = g_BreloDB.m_language;
    Texts() { g_BreloDB.m_language = 0; }
    ~Texts() {
        g_BreloDB.m_res_maps[0] = old;
        g_BreloDB.m_language = oldLanguage;
    }
    void Set(int id, const QString& text) { g_BreloDB.m_res_maps[0][id] = text; }
};

// A menu as text: items as their command id, "|" for a separator,
// "[caption: ...]" for a submenu.
QString Shape(const QMenu* menu) {
    QStringList parts;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            parts << QStringLiteral("|");
        else if (a->menu())
            parts << QStringLiteral("[%1: %2]").arg(a->menu()->title(), Shape(a->menu()));
        else
            parts << QString::number(a->data().toInt());
    }
    return parts.join(u' ');
}

}  // namespace

TEST(Menus, ItemCaptionRule) {
    Texts texts;
    texts.Set(1017, QStringLiteral("Bring the selection to the front,To Front,F"));
    texts.Set(1016, QStringLiteral("Forward"));
    texts.Set(1014, QStringLiteral("Only a tooltip,"));
    QMenu menu;
    struct Case {
        int id;
        bool added;
        const char* caption;
    } cases[] = {
        {1017, true, "To Front"}, {1016, true, "Forward"}, {1014, true, ""}, {1015, false, ""},
    };
    for (const auto& c : cases) {
        QAction* a = AppendResTextMenuItem(&menu, c.id);
        EXPECT_EQ(a != nullptr, c.added) << c.id;
        if (a) {
            EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
            EXPECT_EQ(a->data().toInt(), c.id);
        }
    }
    EXPECT_EQ(menu.actions().size(), 3);
}

TEST(Menus, BuildersGiveTheirItemsInOrder) {
    Texts texts;
    for (int id = 1000; id < 2400; ++id) texts.Set(id, QStringLiteral("tip %1,Item %1").arg(id));
    texts.Set(57634, QStringLiteral("Copy"));
    texts.Set(57635, QStringLiteral("Cut"));
    for (int id = 2381; id <= 2386; ++id) texts.Set(id, QStringLiteral("Sub %1,x").arg(id));  // whole text
    texts.Set(1099, QString());  // a missing text drops only its item

    std::unique_ptr<QMenu> design(BuildDesignContextMenu());
    EXPECT_EQ(Shape(design.get()),
              QStringLiteral("57635 57634 | 1461 1450 | [Sub 2381,x: 1017 1016 1014 1015] "
                             "[Sub 2382,x: 1027 1029 | 1030 1025 | 1021 1023 | 1012 1013] "
                             "[Sub 2383,x: 1283 1282 1281] 1097 | "
                             "[Sub 2384,x: 1091 1093 1090 1094 | 1199 1197] [Sub 2385,x: 1215 1214 1213 | 1286 1288] "
                             "1089 1704 | [Sub 2386,x: 1146 1145 1148] | 1101 1100"));
    EXPECT_EQ(design->actions().first()->text(), QStringLiteral("Cut"));
    EXPECT_EQ(design->actions()[3]->text(), QStringLiteral("Item 1461"));

    struct Case {
        QMenu* (*build)();
        const char* shape;
    } cases[] = {
        {BuildAlignMenu, "1017 1016 1014 1015 | 1018 1019"},
        {BuildAlignPopup1019Menu, "1283 1282 | 1286 1288"},
        {BuildRibbonPopup1254Menu, "1253 1255 1256"},
        {BuildRibbonPopup1279Menu, "1279 1273"},
        {BuildObjectLineMenu, "1261 1262 1263 | [Style: 1264] [Width: 1265]"},
        {BuildRecordContextMenu, "1301 1303 1302 | 1305 1308 | 1306"},
        {BuildFieldListMenu, "1133 1134"},
        {BuildMagCellMenu, "1245 1244 [Sub 2386,x: 1145]"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> m(c.build());
        EXPECT_EQ(Shape(m.get()), QString::fromUtf8(c.shape));
    }

    std::unique_ptr<QMenuBar> bar(BuildPrinterDocumentMenu());
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->menu()->title(), QStringLiteral("Printer"));
    EXPECT_EQ(Shape(bar->actions()[0]->menu()), QStringLiteral("1334 1335 1331 1332 1333"));
    EXPECT_EQ(bar->actions()[1]->menu()->title(), QStringLiteral("Document"));
    EXPECT_EQ(Shape(bar->actions()[1]->menu()), QStringLiteral("1082 1080 1079 1081"));
}
