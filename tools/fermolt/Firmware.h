// Firmware images for the printer's modules: the test that an image file is
// meant for a module (by the marker text its kind of image carries), and the
// 20-byte download header with its CRC-32 that precedes the image on its way
// to the printer.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "printlib/ModuleTypes.h"

namespace fermolt {

using brelo::modules::ModuleType;

// Sub-module of a multi-input hopper: which of its two images is meant.
enum : std::uint8_t {
    kSubHopper = 0x10,
    kSubController = 0x20,
    kSubNone = 0xFF,  // every other module
};

// The largest image a module takes; a file of this size plus one is refused.
constexpr std::uint32_t kMaxImageLength = 0xFFFFF;
constexpr std::uint32_t kHeaderLength = 20;
constexpr std::uint32_t kFirmwareMagic = 0x787A7C7Eu;

// CRC-32 with polynomial 0x04C11DB7, most significant bit first, no
// reflection; the caller gives the start value (0 for a download) and no
// final XOR is applied. The table is built once for the process.
const std::array<std::uint32_t, 256>& MakeCRC32Table();
std::uint32_t UpdateCRC32(std::uint32_t crc, const std::uint8_t* data, std::size_t length);

// The header at the start of a download buffer of 20 + image length bytes,
// all fields little-endian: magic, module letter, 0, module index, 0, u32 0,
// image length, CRC over header bytes 0-15 and the image.
class FirmwareHeader {
public:
    explicit FirmwareHeader(std::uint8_t* at) : m_p(at) {}
    // Fills all 20 bytes; the CRC is 0 until ComputeCRC.
    void Init(ModuleType module, std::uint8_t subModule, std::uint32_t imageLength);
    // Computes the CRC over the buffer this header starts, of `totalLength`
    // bytes (20 + image length), and stores it at offset 16.
    void ComputeCRC(std::uint32_t totalLength);
    // ASCII letter of a module, 0 for kinds that take no image.
    static std::uint8_t LetterOf(ModuleType module, std::uint8_t subModule);

private:
    std::uint8_t* m_p;
};

// The header followed by the image, as it goes to the printer.
std::vector<std::uint8_t> BuildDownload(ModuleType module, std::uint8_t subModule,
                                        const std::vector<std::uint8_t>& image);

// Kind of image: 0 carries no marker, 1 hopper/stacker, 3 laminator,
// 4 flipper.
int DetectImageKind(const std::vector<std::uint8_t>& image);
// The kind a module (address with the index cleared, 0x10..0x90) expects.
int ExpectedImageKind(std::uint8_t moduleType, std::uint8_t subModule);
// True when the image is one for the module.
bool IsImageFor(std::uint8_t moduleType, std::uint8_t subModule, const std::vector<std::uint8_t>& image);

enum class ImageRead { Ok, CannotOpen, TooLarge, ReadError };
// Reads a whole image file, refusing one of 0x100000 bytes or more unread.
ImageRead ReadImageFile(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace fermolt
