// A language pack: the library "res<code>.so" beside the program. It names
// its language and its layout direction; the texts themselves come from the
// message database in the pack's column.
#pragma once
#include <cstdint>

extern "C" {
struct BreloLanguagePack {
    std::uint32_t size;  // sizeof(BreloLanguagePack)
    char code[4];        // "ENG", NUL-terminated
    std::int32_t column;  // message-table column
    std::int32_t right_to_left;
    char16_t name[32];   // the language's own name
};
// The one export of every pack.
typedef const BreloLanguagePack* (*BreloLanguagePackInfoFn)();
}
