// The program folder and the table of interface languages with their
// language pack names.
#include "core/Program.h"

#include "core/CommandIds.h"

QString g_ProgramFolder;

namespace {

constexpr std::array<LanguageEntry, 11> kLanguages = {{
    {ID_LANGUAGE_ARABIC, "ARE", 10, true},
    {ID_LANGUAGE_CHINESE_SIMPLIFIED, "CHS", 2, false},
    {ID_LANGUAGE_CHINESE_TRADITIONAL, "CHT", 3, false},
    {ID_LANGUAGE_ENGLISH, "ENG", 0, false},
    {ID_LANGUAGE_SPANISH, "ESP", 5, false},
    {ID_LANGUAGE_FRENCH, "FRA", 4, false},
    {ID_LANGUAGE_JAPANESE, "JPN", 9, false},
    {ID_LANGUAGE_KOREAN, "KOR", 1, false},
    {ID_LANGUAGE_PERSIAN, "PER", 6, true},
    {ID_LANGUAGE_PORTUGUESE, "PTB", 7, false},
    {ID_LANGUAGE_RUSSIAN, "RUS", 8, false},
}};

}  // namespace

const std::array<LanguageEntry, 11>& LanguageTable() { return kLanguages; }

const LanguageEntry* FindLanguage(int id) {
    for (const auto& e : kLanguages)
        if (e.id == id) return &e;
    return nullptr;
}

QString LanguagePackName(int id) {
    const LanguageEntry* e = FindLanguage(id);
    return e ? QStringLiteral("res") + QString::fromLatin1(e->code).toLower() + QStringLiteral(".so") : QString();
}
