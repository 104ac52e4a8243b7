// Message and interface texts of the current language: the project database
// object's message tables, loaded once from the message database BRELO.db in
// the program folder.
#pragma once
#include <QString>

#include "platform/FormatQt.h"

// Index of the current language (0 English, 1 Korean, ...).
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

// Path of the user manual in the program folder: resource text 2282 (the
// Korean name when the language is Korean) formatted with the product name,
// blanks turned into '_'; at most 1023 characters.
QString GetUserManualPath();
