/*
 * Checks by worked byte values that module addresses split into a kind and an index nibble, that
 * status and monitoring words are put together from little-endian bytes, and that commands are
 * laid out byte by byte.
 */
#include <gtest/gtest.h>

#include "printlib/ModuleTypes.h"

using namespace brelo::modules;

TEST(ModuleTypes, AddressNibbles)
{
    EXPECT_EQ(Kind(0x62), kKindFlipper);
    EXPECT_EQ(Index(0x62), 2);
    EXPECT_EQ(Address(kKindLaminator, 1), 0x51);
    EXPECT_FALSE(IsPrinterSubUnit(kPrinterUnit));
    EXPECT_TRUE(IsPrinterSubUnit(0x41));
    EXPECT_FALSE(IsPrinterSubUnit(0x51));
}

TEST(ModuleTypes, StatusWordAndHoppers)
{
    const std::uint8_t raw[8] = {0x10, 0x02, 0, 0, 0, 0, 0, 0x80};
    ModuleStatusWord w = StatusWordFromBytes(raw, 8);
    // Byte 0 is the lowest: 0x10 and 0x02 give 0x0210, and 0x80 in byte 7 sets bit 63.
    EXPECT_EQ(w, 0x8000000000000210ull);
    EXPECT_TRUE(HopperConnected(w, 1));   // bit 4
    EXPECT_TRUE(HopperConnected(w, 6));   // bit 9
    EXPECT_FALSE(HopperConnected(w, 2));
    EXPECT_FALSE(HopperConnected(w, 7));
    // Missing bytes count as zero.
    EXPECT_EQ(StatusWordFromBytes(raw, 2), 0x0210u);
}

TEST(ModuleTypes, CommandLayouts)
{
    ModuleCommand c = ModuleCommand::Extension(0x16, 0x50, 3, -2, 7);
    c.SetPreemptionId(0xABCD);
    // The id 0xABCD is stored low byte first at offsets 3 and 4, and -2 becomes FE FF FF FF at
    // offset 6.
    const std::uint8_t want[14] = {0x60, 0x16, 0x50, 0xCD, 0xAB, 3, 0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
    ASSERT_EQ(c.length, 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(c.bytes[i], want[i]) << i;
    EXPECT_EQ(c.GetInt32(6), -2);

    ModuleCommand p = ModuleCommand::Printer(0x70, 0x0E);
    p.AppendInt32(258);
    ASSERT_EQ(p.length, 7);
    // 258 is 0x0102, so its low byte 2 comes first, right after the three-byte head.
    EXPECT_EQ(p.bytes[3], 2);
    EXPECT_EQ(p.bytes[4], 1);

    const std::uint8_t mon[6] = {1, 2, 3, 4, 0x0F, 0x01};
    EXPECT_EQ(MonitoringWord(mon, 6, 0), 0x04030201u);
    // Only bytes 4 and 5 are left for word 1, and the absent upper two count as zero.
    EXPECT_EQ(MonitoringWord(mon, 6, 1), 0x010Fu);
}
