// The laser engraving unit's parameter blocks (module 0x62): each block is
// kept under its current id and its factory id (current + 100; the serial
// number block 0 has one id), 32-bit values of 4 bytes each, as the unit's
// parameter entries read and write them. Factory values come from the
// device's section of printers.ini; current values start equal to them.
//
//   LaserSerial=<16 characters>      block 0: four characters per value, most
//                                    significant byte first
//   LaserSetupVersion=<n>            block 99/199 (one value)
//   LaserPosition=<4 values>         block 100/200: field size, offset X,
//                                    offset Y, angle
//   LaserGalvo=<11 values>           block 70/170
//   LaserPower=<17 values>           block 110/210
//
// Lists are comma-separated decimals. The unit's status bits that forbid
// writing (24, 19, 17) are set through VirtualPrinter::SetModuleStatus.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brelo::vprinter {

struct Device;

// A write of the unit's parameter `id`: a write shorter than the block
// replaces its leading values; ids 111..126 set value 1..16 of the power
// block 110 one at a time. Other ids are stored as written.
void WriteLaserParam(Device& d, std::int32_t id, const std::uint8_t* bytes, std::size_t size);
// A read of `size` bytes of parameter `id` (the power values by their own
// ids as above); the rest of the buffer is zero.
void ReadLaserParam(const Device& d, std::int32_t id, std::uint8_t* out, std::size_t size);

// Fills the blocks of a device that has the laser unit.
void ReadLaserUnitSettings(const std::u16string& section, const std::string& path, Device& d,
                           std::vector<std::string>& problems);

}  // namespace brelo::vprinter
