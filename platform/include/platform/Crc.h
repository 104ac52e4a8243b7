// The one table-driven CRC routine. A parameter set names the width (8 to
// 32 bits), the polynomial, the start value and the final XOR; bits are taken
// most significant first, without reflection. The protocols of the programs
// are parameter sets of it:
//   kCrc16Umts        poly 0x8005, init 0       check 0xFEE8
//   kCrc16CcittFalse  poly 0x1021, init 0xFFFF  check 0x29B1
//   kCrc32Msb         poly 0x04C11DB7, init 0   check 0x89A1897F
// ("check" is the CRC of the nine ASCII characters "123456789").
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace brelo {

struct CrcParams {
    int width;            // 8..32
    std::uint32_t poly;   // without the top bit
    std::uint32_t init;
    std::uint32_t xorOut;
};

inline constexpr CrcParams kCrc16Umts{16, 0x8005, 0x0000, 0x0000};
inline constexpr CrcParams kCrc16CcittFalse{16, 0x1021, 0xFFFF, 0x0000};
inline constexpr CrcParams kCrc32Msb{32, 0x04C11DB7, 0x00000000, 0x00000000};

class CrcTable {
public:
    explicit CrcTable(const CrcParams& params);

    const CrcParams& Params() const { return params_; }
    std::uint32_t Entry(std::size_t i) const { return table_[i & 0xFF]; }

    // Runs `n` more bytes through a running register (no final XOR), so a
    // CRC can be taken over pieces: Update(Update(init, a), b).
    std::uint32_t Update(std::uint32_t crc, const void* data, std::size_t n) const;
    // The whole CRC of one buffer: start value, update, final XOR.
    std::uint32_t Compute(const void* data, std::size_t n) const;

private:
    CrcParams params_;
    std::uint32_t mask_;
    std::array<std::uint32_t, 256> table_{};
};

// The CRC of one buffer with a parameter set (the table of each of the three
// sets above is built once; other sets build theirs per call).
std::uint32_t Crc(const CrcParams& params, const void* data, std::size_t n);

}  // namespace brelo
