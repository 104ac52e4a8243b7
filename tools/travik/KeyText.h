// Conversions of the magnetic page's key text: plain characters, or pairs
// of hexadecimal digits, to the 16-byte key block of the encrypted tracks.
#pragma once
#include <QString>
#include <array>
#include <cstdint>

namespace travik {

using KeyBlock = std::array<std::uint8_t, 16>;

// Hexadecimal digit pairs to characters: blanks and tabs are skipped, a-f
// count as A-F, the first other character ends the text, and an unpaired
// last digit is dropped.
QString HexTextToChars(const QString& text);
// Each character's low byte as "%02X", separated by single spaces.
QString CharsToHexText(const QString& text);
// The characters' low bytes, at most 16, in a zero-filled block.
KeyBlock KeyTextToBytes(const QString& text);
// The key block of the page's key edit: plain text, or hexadecimal pairs.
KeyBlock KeyBlockOf(const QString& keyText, bool hexMode);

}  // namespace travik
