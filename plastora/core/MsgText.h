// Message and interface texts of the current language, loaded once from the
// message database BRELO.db in the program folder.
#pragma once
#include <QString>
#include <functional>
#include <string>

#include "platform/FormatQt.h"

// Where the texts come from: the project database object, which holds the
// tables, installs itself here when it is linked (the core links no room
// above it). Without a source every text is empty and nothing loads.
struct MsgTextSource {
    std::function<int()> load;
    std::function<QString(const std::string& key)> msg;
    std::function<QString(int number)> res;
    std::function<int()> language;  // index of the current language
};
void InstallMsgTextSource(MsgTextSource source);

// Index of the current language (0 English, 1 Korean, ...); 0 without a source.
int CurrentMsgLanguage();

// Loads both tables for every language; 1 when they are in memory, 0 when
// BRELO.db is missing, a table could not be read or memory ran out.
int LoadMsgStringTables();

// Message text of a key ("M0123") in the current language, "\r\n" escapes
// turned into line breaks; empty for an unknown key.
QString LookupMsgText(const QString& key);
QString LookupMsgText(const char* key);

// Interface text of a number in the current language; empty when unknown.
QString LookupResText(int number);

// The same text used as a format for `args`, through the type-safe formatter
// (a text from the database is never a C printf format).
template <typename A, typename... Args>
QString LookupResText(int number, const A& first, const Args&... args) {
    return brelo::QFormat(LookupResText(number), first, args...);
}

// A message text used as a format.
template <typename A, typename... Args>
QString LookupMsgTextF(const char* key, const A& first, const Args&... args) {
    return brelo::QFormat(LookupMsgText(key), first, args...);
}
