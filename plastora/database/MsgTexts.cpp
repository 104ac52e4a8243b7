// The text lookups over the project database object's message tables.
#include "database/MsgTexts.h"

#include <QFileInfo>
#include <exception>

#include "database/CBreloDB.h"
#include "platform/Paths.h"
#include "core/MsgBoxes.h"
#include "core/Utils.h"

namespace {

// Load order of the languages: Korean first, Arabic last.
constexpr int kLoadOrder[kLanguageCount] = {1, 0, 9, 2, 3, 5, 6, 7, 8, 4, 10};

constexpr int kKoreanLanguage = 1;
constexpr qsizetype kMaxManualPath = 1023;

}  // namespace

int CurrentMsgLanguage() { return g_BreloDB.m_language; }

int LoadMsgStringTables() {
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

QString LookupMsgText(const QString& key) { return g_BreloDB.MsgText(key.toStdString()); }

QString LookupMsgText(const char* key) { return g_BreloDB.MsgText(key ? key : ""); }

QString LookupResText(int number) { return g_BreloDB.ResText(number); }

QString GetUserManualPath() {
    QString pattern = CurrentMsgLanguage() == kKoreanLanguage
                          ? QStringLiteral("%s_사용자_매뉴얼.pdf")
                          : LookupResText(2282);
    // The pattern is a text of the message database: formatted by the
    // type-safe formatter, never as a C format.
    QString name = brelo::QFormat(pattern, GetProductNameText());
    name.replace(u' ', u'_');
    return (GetModuleFolder() + name).left(kMaxManualPath);
}
