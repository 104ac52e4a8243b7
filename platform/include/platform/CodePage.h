// Conversion between UTF-16 and the legacy 8-bit "system code page".
//
// The system code page is a setting of the process (default windows-1252,
// the code page the stored files of the programs were written in); it can
// be changed with SetSystemCodePage or the environment variable
// BRELO_CODEPAGE, read on first use. Any iconv code-page name is accepted.
#pragma once
#include <string>
#include <string_view>

namespace brelo {

// Name of the current system code page ("WINDOWS-1252" unless set).
std::string SystemCodePage();
// Sets the system code page; false (and nothing changed) when iconv does
// not know it.
bool SetSystemCodePage(const std::string& name);

// Decodes bytes of the given code page; undecodable bytes become U+FFFD.
std::u16string CodePageToU16(std::string_view bytes, const std::string& codePage);
// Encodes into the given code page; characters it lacks become '?'.
// `lossless` (optional) is set false when any character was replaced.
std::string U16ToCodePage(std::u16string_view text, const std::string& codePage, bool* lossless = nullptr);

// The same with the system code page.
std::u16string AnsiToU16(std::string_view bytes);
std::string U16ToAnsi(std::u16string_view text, bool* lossless = nullptr);

// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace brelo
