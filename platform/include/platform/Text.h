// UTF-16 text helpers for Qt-free code. Texts are std::u16string; fixed
// records hold char16_t arrays.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace brelo {

// UTF-8 <-> UTF-16. Invalid UTF-8 sequences become U+FFFD.
std::u16string Utf8ToU16(std::string_view utf8);
std::string U16ToUtf8(std::u16string_view text);

// Plain ASCII widening (bytes above 0x7F are widened as Latin-1).
std::u16string AsciiToU16(std::string_view text);

// Length of a zero-terminated char16_t text, never reading past `capacity`.
std::size_t U16Length(const char16_t* text, std::size_t capacity);

// Copies `text` into a fixed char16_t array of `capacity` units; the copy is
// always terminated and cut to fit. Returns the number of units copied.
std::size_t U16CopyTo(char16_t* dest, std::size_t capacity, std::u16string_view text);

// Reads a fixed char16_t array (up to the first terminator or the capacity).
std::u16string U16FromFixed(const char16_t* text, std::size_t capacity);

// ASCII case folding and case-insensitive comparison (enough for INI keys,
// registry names and file extensions).
std::u16string U16ToUpperAscii(std::u16string_view text);
std::u16string U16ToLowerAscii(std::u16string_view text);
bool U16EqualsNoCase(std::u16string_view a, std::u16string_view b);
int U16CompareNoCase(std::u16string_view a, std::u16string_view b);

// Leading decimal integer (optional blanks, sign, digits); 0 when none.
long long U16ToInt(std::u16string_view text);

// The leading decimal integer of a typed or stored text, read as the C
// library's integer conversions read it: white space (blank, tab, CR, LF,
// VT, FF) skipped, an optional sign, the digits up to the first other
// character; held within the int range; 0 without digits. `digits`, when
// given, tells whether there were any.
int U16LeadingInt(std::u16string_view text, bool* digits = nullptr);

// Trimming of blanks, tabs, CR and LF at both ends (the view: a part of
// `text`, valid as long as it is).
std::u16string U16Trim(std::u16string_view text);
std::u16string_view U16TrimView(std::u16string_view text);

}  // namespace brelo

namespace brelo {

// UTF-16 texts as little-endian bytes (files and records in UTF-16LE) and
// back; an odd last byte is dropped.
std::string U16ToLEBytes(std::u16string_view text);
std::u16string U16FromLEBytes(std::string_view bytes);

}  // namespace brelo
