// Travik's own names and texts for modules, their state byte and their
// status words (they differ in places from the diagnostics program's).
#pragma once
#include <cstdint>
#include <string>

namespace travik {

// A decoded bit: its text (empty: nothing to show) and severity level
// (0 plain, 1 activity, 2 error, 3 severe).
struct BitText {
    std::u16string text;
    int level = 0;
    bool operator==(const BitText&) const = default;
};

// "Printer [40]", "Laser [62]", ...; empty for a type without a name.
std::u16string FormatModuleName(std::uint8_t address);
// Bit 0-7 of a module state byte.
BitText DecodeStateBit(std::uint8_t state, int bit);
// Bit 0-63 of a module's status word, by the module's own table.
BitText DecodeStatusBits(std::uint8_t address, std::uint64_t status, int bit);
// Letter and index: 0x40 "P0", 0x31 "31".
std::u16string GetModuleLetterName(std::uint8_t address);
// Label of a module in the card move page's lists: "P  [40]", "MI [20]".
std::u16string ModuleComboLabel(std::uint8_t address);

}  // namespace travik
