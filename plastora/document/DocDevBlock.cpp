// Access to the fields of the design's printer setup block: the device
// name, words and double words at their fixed offsets, the orientation.
#include "document/DocDevBlock.h"

#include <cstring>

// Reads and writes the setup block by byte offset, putting words and double words together from
// single bytes, low byte first, so that alignment and the host's byte order do not matter.
// Orientation goes through the word accessors, and the device name is handled as 32 two-byte
// characters.
std::u16string DocDevBlock::DeviceName() const {
    std::u16string name;
    for (int i = 0; i < 32; ++i) {
        const char16_t c = char16_t(devmode[i * 2] | (devmode[i * 2 + 1] << 8));
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

void DocDevBlock::SetDeviceName(const std::u16string& name) {
    std::memset(devmode, 0, 64);
    // Stops at 31 characters so that the zeroed last pair stays as terminator; a longer name is
    // cut.
    for (std::size_t i = 0; i < name.size() && i < 31; ++i) {
        devmode[i * 2] = uint8_t(name[i]);
        devmode[i * 2 + 1] = uint8_t(name[i] >> 8);
    }
}

uint16_t DocDevBlock::Word(int offset) const { return uint16_t(Bytes()[offset] | (Bytes()[offset + 1] << 8)); }

void DocDevBlock::SetWord(int offset, uint16_t value) {
    Bytes()[offset] = uint8_t(value);
    Bytes()[offset + 1] = uint8_t(value >> 8);
}

uint32_t DocDevBlock::Dword(int offset) const {
    const uint8_t* p = Bytes() + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void DocDevBlock::SetDword(int offset, uint32_t value) {
    // Writes the low byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) Bytes()[offset + i] = uint8_t(value >> (8 * i));
}

int16_t DocDevBlock::Orientation() const { return int16_t(Word(DevModeOffsets::kOrientation)); }
void DocDevBlock::SetOrientation(int16_t value) { SetWord(DevModeOffsets::kOrientation, uint16_t(value)); }
