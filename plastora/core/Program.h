// The running program's folder and its interface languages, for every room.
#pragma once
#include <QString>
#include <array>

// The program folder with its trailing separator (set by the frame at its
// start from the running program's path).
extern QString g_ProgramFolder;

// One entry of the language table: its command id, code, column of the
// message tables and direction.
struct LanguageEntry {
    int id;
    const char* code;
    int column;
    bool rtl;
};
const std::array<LanguageEntry, 11>& LanguageTable();
const LanguageEntry* FindLanguage(int id);
// The language pack file of a language ("reseng.so"), empty outside the table.
QString LanguagePackName(int id);
