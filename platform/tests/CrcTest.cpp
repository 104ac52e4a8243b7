/*
 * Checks the one-call Crc and the table-driven CrcTable against fixed check values and against a
 * slow bit-by-bit reference. The reference shares no table with the tested code, so an error in
 * building the table shows up as a difference. The table is also fed in pieces, with the register
 * passed from one Update to the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Crc.h"

namespace {

using brelo::CrcParams;
using brelo::CrcTable;

// Bitwise reference, one bit at a time, independent of the table.
std::uint32_t BitwiseCrc(const CrcParams& p, const std::uint8_t* d, std::size_t n) {
    // Width 32 is set apart because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t mask = p.width == 32 ? 0xFFFFFFFFu : ((1u << p.width) - 1);
    const std::uint32_t top = 1u << (p.width - 1);
    std::uint32_t crc = p.init;
    for (std::size_t i = 0; i < n; ++i) {
        // The byte enters at the top of the register: shifted by 8 for width 16, by 0 for width 8.
        // Widths below 8 would make the shift negative.
        crc ^= static_cast<std::uint32_t>(d[i]) << (p.width - 8);
        for (int b = 0; b < 8; ++b) crc = ((crc & top) ? ((crc << 1) ^ p.poly) : (crc << 1)) & mask;
    }
    return (crc ^ p.xorOut) & mask;
}

struct CheckCase {
    const char* name;
    CrcParams params;
    std::uint32_t check;
};

TEST(Crc, CheckValuesOfThePublishedParameterSets) {
    const CheckCase cases[] = {
        {"CRC-16/UMTS", brelo::kCrc16Umts, 0xFEE8},
        {"CRC-16/CCITT-FALSE", brelo::kCrc16CcittFalse, 0x29B1},
        {"CRC-32 MSB first, init 0", brelo::kCrc32Msb, 0x89A1897F},
        {"CRC-8 poly 07", CrcParams{8, 0x07, 0, 0}, 0xF4},
        {"CRC-32/BZIP2 (init and xor all ones)", CrcParams{32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF}, 0xFC891918},
    };
    const char* digits = "123456789";
    for (const auto& c : cases) {
        EXPECT_EQ(brelo::Crc(c.params, digits, 9), c.check) << c.name;
        EXPECT_EQ(CrcTable(c.params).Compute(digits, 9), c.check) << c.name;
    }
}

TEST(Crc, TableMatchesBitwiseAndUpdatesInPieces) {
    std::uint8_t data[300];
    for (int i = 0; i < 300; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (const CrcParams& p : {brelo::kCrc16Umts, brelo::kCrc16CcittFalse, brelo::kCrc32Msb}) {
        CrcTable t(p);
        EXPECT_EQ(t.Compute(data, sizeof data), BitwiseCrc(p, data, sizeof data));
        // Update works on the bare register: the caller starts it with init and applies xorOut
        // once, after the last piece.
        std::uint32_t r = t.Update(p.init, data, 100);
        r = t.Update(r, data + 100, 200);
        EXPECT_EQ(r ^ p.xorOut, t.Compute(data, sizeof data));
        EXPECT_EQ(t.Compute(data, 0), p.init ^ p.xorOut);
    }
    // Entry 1 of a table is the polynomial itself.
    EXPECT_EQ(CrcTable(brelo::kCrc16Umts).Entry(1), 0x8005u);
    // A 1 in the top byte reaches the top bit after seven shifts; the eighth drops it and leaves
    // the polynomial.
    EXPECT_EQ(CrcTable(brelo::kCrc32Msb).Entry(1), 0x04C11DB7u);
}

}  // namespace
