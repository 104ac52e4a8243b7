// The project database object's message tables behind the core's text
// lookups.
#include "database/MsgTexts.h"

#include <QFileInfo>
#include <exception>

#include "database/CBreloDB.h"
#include "platform/Paths.h"
#include "core/MsgBoxes.h"
#include "core/MsgText.h"

namespace {

// Load order of the languages: Korean first, Arabic last.
constexpr int kLoadOrder[kLanguageCount] = {1, 0, 9, 2, 3, 5, 6, 7, 8, 4, 10};

int LoadTables() {
    g_BreloDB.CloseMsgDB();
    const QString path = QString::fromStdString(brelo::ProgramFolder()) + QStringLiteral("BRELO.db");
    if (!QFileInfo(path).isFile()) return 0;
    try {
        if (!g_BreloDB.OpenMsgDB(path)) return 0;
        for (const char* table : {"MsgString", "ResourceString"}) {
            for (int lang : kLoadOrder) {
                if (!g_BreloDB.m_msg_db->LoadStringTable(QString::fromLatin1(table), lang)) return 0;
            }
        }
        g_BreloDB.CloseMsgDB();
        return 1;
    } catch (const std::exception& e) {
        // Out of memory while filling the maps: the start-up cannot go on
        // with tables that may lack texts; what was loaded stays in memory.
        ShowErrorMsgBox(QString::fromLocal8Bit(e.what()));
        g_BreloDB.CloseMsgDB();
        return 0;
    }
}

}  // namespace

void InstallDatabaseMsgTexts() {
    MsgTextSource s;
    s.load = &LoadTables;
    s.msg = [](const std::string& key) { return g_BreloDB.MsgText(key); };
    s.res = [](int number) { return g_BreloDB.ResText(number); };
    s.language = [] { return g_BreloDB.m_language; };
    InstallMsgTextSource(std::move(s));
}
