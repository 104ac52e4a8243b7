// The program folder and the table of interface languages with their
// language pack names.
#include "core/Program.h"

QString g_ProgramFolder;

namespace {

constexpr std::array<LanguageEntry, 11> kLanguages = {{
    {1222, "ARE", 10, true},
    {1224, "CHS", 2, false},
    {1226, "CHT", 3, false},
    {1228, "ENG", 0, false},
    {1230, "ESP", 5, false},
    {1232, "FRA", 4, false},
    {1234, "JPN", 9, false},
    {1236, "KOR", 1, false},
    {1238, "PER", 6, true},
    {1240, "PTB", 7, false},
    {1242, "RUS", 8, false},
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
