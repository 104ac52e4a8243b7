// The bar-code scanner of the virtual printer: encoder 0x10 of a flipper
// (0x60-0x6F, the laser unit 0x62 aside) whose status word has bit 21 set
// and bit 12 clear (ModuleStatus=0x60:0x200000 fits one). A scan reads the
// card in the flipper; its sides carry the device's configured bar-code
// texts, which the scanner hands out as text lists and as side images with
// one Code 128 symbol per text. Every function runs under the printer's lock.
//
// printers.ini, per [Printer<k>]:
//   ScanTop=<text>|<text>...     bar-code texts on the card's front
//   ScanBottom=<text>|<text>...  ... and on its back (a flipped card shows
//                                its back on top)
//   ScanVersion=<text>           version text (default "BSC-100 V1.02")
//   ScanResults=16:5,17:0        result words the scanner answers to the
//                                operations 11, 16, 17 and 18 (default 0)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter::scanner {

constexpr std::uint8_t kEncoder = 0x10;

// Operations of the scanner's run entry.
enum : std::int32_t {
    kGetVersion = 10,
    kSaveImageConfig = 11,
    kSaveImages = 12,
    kReadTop = 13,
    kReadBottom = 14,
    kSetArea = 15,
    kReset = 16,
    kDoShading = 17,
    kRestoreDefault = 18,
};
// Configuration blocks: 10 the image part (dpi, mode, side, face, drop),
// 11 all sixteen values (dpi, mode, side, face, drop, width, height, gain,
// offset, speed, state, cline, sline, trigger, shading, monitoring), 12-15
// gain, offset, speed and shading alone.
enum : std::int32_t { kImageConfig = 10, kFullConfig = 11, kGain = 12, kOffset = 13, kSpeed = 14, kShading = 15 };
constexpr int kConfigValues = 16;

void ReadSettings(const std::u16string& section, const std::string& path, Device& d,
                  std::vector<std::string>& problems);
bool IsScanner(const Model& m, const Device& d, std::uint8_t module);
std::int32_t Scan(Model& m, Device& d, std::uint8_t module);
std::int32_t Run(Model& m, Device& d, std::uint8_t module, std::uint8_t encoder, std::int32_t operation, void* block,
                 std::int32_t* length);
std::int32_t GetConfig(Model& m, Device& d, std::uint8_t module, std::int32_t id, void* block, std::int32_t* length);
std::int32_t SetConfig(Model& m, Device& d, std::uint8_t module, std::int32_t id, const void* block,
                       std::int32_t length);

// Tests: the blocks the scanner was handed, in order (for the image save
// the two paths in place of the block), and its sixteen values.
struct Received {
    std::string entry;  // "RunEncoder", "GetEncConfig2", "SetEncConfig2"
    std::int32_t id = 0;
    std::int32_t length = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> paths;
};
std::vector<Received> ReceivedBlocks();
void ClearReceived();
std::vector<std::int32_t> ConfigOf(const std::string& deviceName, std::uint8_t module);
void Reset();

}  // namespace brelo::vprinter::scanner
