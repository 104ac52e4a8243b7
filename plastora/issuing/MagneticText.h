// Conversions of magnetic track texts: bit strings packed into bytes, bytes
// as hexadecimal digits and back, and the coercivity values the printer
// libraries take.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace magtext {

// Eight characters to a byte, the first into the most significant bit;
// '1' is a 1 bit, any other character a 0 bit; a last partial byte is
// padded with 0 bits. An empty text gives one zero byte.
std::vector<std::uint8_t> BitsToBytes(std::u16string_view bits);
// Two upper-case hex digits per byte, no separators.
std::u16string BytesToHex(const std::uint8_t* bytes, std::size_t count);
// Pairs of digits ('0'-'9', 'A'-'F'; any other character counts as 0), one
// blank after a pair skipped, at most `pairs` pairs. A single digit left
// at the end is stored but not counted.
int HexToBytes(std::u16string_view hex, int pairs, std::vector<std::uint8_t>& out);
// Each byte as eight '0'/'1' characters, most significant bit first.
std::u16string BytesToBits(const std::uint8_t* bytes, std::size_t count);

// The coercivity values tried, in order: one value, or every value of the
// library for the Auto choice. BreloCommP: 200, 600, 800; BreloComm2: 0,
// 16, 32 (no 32 for driver model types 2 and 4, whose choice 2 is Auto),
// with 0x80 added in bit mode.
std::vector<std::int32_t> CoercivityValues(bool breloCommP, int choice, int deviceType, bool bitMode);
// True when the choice means Auto for the library and driver model type.
bool IsAutoCoercivity(bool breloCommP, int choice, int deviceType);

}  // namespace magtext
