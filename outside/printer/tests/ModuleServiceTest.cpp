// The module services of a virtual device: preemption, raw commands and
// their effects on state bytes, status bits and the monitoring words.
#include <gtest/gtest.h>

#include "vprinter/ModuleService.h"

using namespace brelo::vprinter;

namespace {

const std::vector<std::uint8_t> kModules = {0x10, 0x40, 0x50, 0x60};

std::int32_t Send(ModuleService& s, std::vector<std::uint8_t> bytes, std::uint64_t now = 1000) {
    return s.Send(kModules, bytes.data(), static_cast<std::int32_t>(bytes.size()), now);
}

TEST(ModuleService, PreemptionHasOneHolder) {
    ModuleService s;
    std::uint16_t id = 0xFFFF, second = 0xFFFF;
    ASSERT_EQ(s.Request(0x100, &id), BL_OK);
    EXPECT_NE(id, 0xFFFF);
    EXPECT_NE(id, 0);
    EXPECT_EQ(s.Request(0x101, &second), BL_F_MODULEBUSY);
    EXPECT_EQ(second, 0xFFFF);
    EXPECT_EQ(s.Release(0x100, static_cast<std::uint16_t>(id + 1)), BL_F_INVALIDPARAM);
    EXPECT_EQ(s.Release(0x100, id), BL_OK);
    EXPECT_EQ(s.Release(0x100, id), BL_F_INVALIDPARAM);
    // Ids never reach 0xFFFF or 0, however many are granted.
    s.nextPreemptionId = 0xFFFE;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(s.Request(0x100, &id), BL_OK);
        EXPECT_NE(id, 0xFFFF);
        EXPECT_NE(id, 0);
        ASSERT_EQ(s.Release(0x100, id), BL_OK);
    }
    // Closing the holder's handle gives the preemption up.
    ASSERT_EQ(s.Request(0x100, &id), BL_OK);
    s.Closed(0x101);
    EXPECT_TRUE(s.preemption.has_value());
    s.Closed(0x100);
    EXPECT_FALSE(s.preemption.has_value());
}

TEST(ModuleService, ExtensionCommandsNeedTheHeldId) {
    ModuleService s;
    s.actionMs = 100;
    EXPECT_EQ(Send(s, {0x60, 0x12, 0x60, 0, 0, 0x28}), BL_F_INVALIDPARAM);
    EXPECT_EQ(s.StateByte(0x60, 1000), 0x20);  // the refused command failed
    std::uint16_t id = 0;
    ASSERT_EQ(s.Request(0x100, &id), BL_OK);
    const auto lo = static_cast<std::uint8_t>(id & 0xFF), hi = static_cast<std::uint8_t>(id >> 8);
    EXPECT_EQ(Send(s, {0x60, 0x12, 0x60, lo, static_cast<std::uint8_t>(hi + 1), 0x28}), BL_F_INVALIDPARAM);
    EXPECT_EQ(Send(s, {0x60, 0x12, 0x60, lo, hi, 0x28}, 1000), BL_OK);
    // Running and command running for the action time, then idle.
    EXPECT_EQ(s.StateByte(0x60, 1050), 0x12);
    EXPECT_EQ(s.StateByte(0x60, 1100), 0x00);
    EXPECT_EQ(Send(s, {0x60, 0x12, 0x65, lo, hi, 0x28}), BL_F_NOTEXISTMODULE);
    EXPECT_EQ(Send(s, {0x60, 0x12, 0x60, lo, hi}), BL_F_INVALIDPARAM);
    // A motor runs from one sub-command to the same one again.
    EXPECT_EQ(Send(s, {0x60, 0x16, 0x50, lo, hi, 0x80}, 2000), BL_OK);
    EXPECT_EQ(s.StateByte(0x50, 5000) & 0x02, 0x02);
    EXPECT_EQ(Send(s, {0x60, 0x16, 0x50, lo, hi, 0x80}, 5000), BL_OK);
    EXPECT_EQ(s.StateByte(0x50, 5100), 0x00);
    // Lock and unlock on modules without motors: the printer's key lock bit.
    EXPECT_EQ(Send(s, {0x60, 0x16, 0x10, lo, hi, 0x01}, 2000), BL_OK);
    EXPECT_TRUE(s.StatusBits(0x40, 2000) & (1ull << 24));
    EXPECT_EQ(Send(s, {0x60, 0x16, 0x10, lo, hi, 0x02}, 2000), BL_OK);
    EXPECT_FALSE(s.StatusBits(0x40, 2000) & (1ull << 24));
    // Sub-command 0 only takes the action time.
    EXPECT_EQ(Send(s, {0x60, 0x16, 0x50, lo, hi, 0x00}, 6000), BL_OK);
    EXPECT_EQ(s.StateByte(0x50, 6200), 0x00);
}

TEST(ModuleService, PrinterCommands) {
    ModuleService s;
    s.toggleMs = 50;
    // Test mode: bit 31 of the printer unit's word.
    EXPECT_EQ(Send(s, {0x40, 0x1D, 0x00}), BL_OK);
    EXPECT_TRUE(s.StatusBits(0x40, 0) & (1ull << 31));
    EXPECT_EQ(Send(s, {0x40, 0x1D, 0x00}), BL_OK);
    EXPECT_FALSE(s.StatusBits(0x40, 0) & (1ull << 31));
    // LED colour set: word 1 bit 8 at once.
    EXPECT_EQ(Send(s, {0x40, 0x70, 0x0E}), BL_OK);
    EXPECT_EQ(s.monitoring[1], 0x100u);
    // Toggles flip their word-1 bit after the toggle time; 2 and 4 share bit 2.
    struct Case {
        std::uint8_t arg;
        std::uint32_t bit;
    };
    for (const Case c : {Case{1, 0x1}, Case{2, 0x4}, Case{3, 0x2}, Case{4, 0x4}, Case{7, 0x8}}) {
        const std::uint32_t before = s.monitoring[1];
        EXPECT_EQ(Send(s, {0x40, 0x70, c.arg}, 1000), BL_OK);
        s.Advance(1049);
        EXPECT_EQ(s.monitoring[1], before) << int(c.arg);
        s.Advance(1050);
        EXPECT_EQ(s.monitoring[1], before ^ c.bit) << int(c.arg);
    }
    EXPECT_EQ(Send(s, {0x40, 0x70, 0x05}), BL_OK);
    s.Advance(100000);
    EXPECT_TRUE(s.toggles.empty());
    // Head up and down: word 0 bit 4.
    EXPECT_EQ(Send(s, {0x40, 0x10, 0x00}), BL_OK);
    EXPECT_EQ(s.monitoring[0] & 0x10, 0x10u);
    EXPECT_EQ(Send(s, {0x40, 0x11, 0x00}), BL_OK);
    EXPECT_EQ(s.monitoring[0] & 0x10, 0u);
    // Work in progress reads as bit 0 while the command's action lasts.
    s.actionMs = 100;
    EXPECT_EQ(Send(s, {0x40, 0x10, 0x00}, 1000), BL_OK);
    EXPECT_EQ(s.StatusBits(0x40, 1050) & 1u, 1u);
    EXPECT_EQ(s.StatusBits(0x40, 1100) & 1u, 0u);
    EXPECT_EQ(Send(s, {0x40, 0x10}), BL_F_INVALIDPARAM);
    EXPECT_EQ(s.Send(kModules, nullptr, 3, 0), BL_F_INVALIDPARAM);
    EXPECT_EQ(Send(s, std::vector<std::uint8_t>(129, 0x40)), BL_F_INVALIDPARAM);
}

TEST(ModuleService, ConfigurationKeys) {
    ModuleService s;
    std::vector<std::string> problems;
    s.Configure("0x20:0x3F0, 0x60:0x200000, bad, 0x60:zz", "0x60:0x04", "0xE9,0x100,0x00C80064", 40, 20, problems);
    EXPECT_EQ(s.status[0x20], 0x3F0u);
    EXPECT_EQ(s.status[0x60], 0x200000u);
    EXPECT_EQ(s.state[0x60], 0x04);
    EXPECT_EQ(s.monitoring[0], 0xE9u);
    EXPECT_EQ(s.monitoring[2], 0x00C80064u);
    EXPECT_EQ(s.actionMs, 40u);
    EXPECT_EQ(s.toggleMs, 20u);
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_EQ(s.StatusBits(0x20, 0), 0x3F0u);
    EXPECT_EQ(HexBytes(std::vector<std::uint8_t>{0x60, 0x0A}.data(), 2), "60 0A");
}

}  // namespace
