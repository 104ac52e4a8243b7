// One device seen by both service programs: the status word joins
// raw-command effects with no-wait card runs, and the one card move serves
// the path ends and hopper lines of either program.
#include <gtest/gtest.h>

#include "vprinter/CardTests.h"

using namespace brelo::vprinter;

namespace {

std::unique_ptr<Device> Printer(std::vector<std::uint8_t> modules) {
    auto d = std::make_unique<Device>();
    d->cfg.deviceName = "P1";
    d->cfg.modules = std::move(modules);
    return d;
}

TEST(ServiceView, StatusJoinsBothViews) {
    Model m;
    m.devices.push_back(Printer({0x10, 0x40, 0x70}));
    Device& d = *m.devices[0];
    std::uint16_t id = 0;
    ASSERT_EQ(d.svc.Request(1, &id), BL_OK);
    const std::uint8_t lock[] = {0x60, 0x16, 0x40, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 1};
    ASSERT_EQ(d.svc.Send(d.cfg.modules, lock, 6, 0), BL_OK);
    d.manualMode = true;
    ASSERT_EQ(service::CardIn(m, d, 0x40, 0, true), BL_OK);  // fed from the hopper, runs without waiting
    const std::uint64_t word = m.StatusP(d, 0x40);
    EXPECT_TRUE(word & (1ull << 24));  // key lock from the raw command
    EXPECT_TRUE(word & (1ull << 30));  // manual mode
    EXPECT_TRUE(word & (1ull << 25));  // card at the printer's sensor
    EXPECT_TRUE(word & (1ull << 1));   // busy bit of the no-wait run
}

TEST(ServiceView, CardMoveEndsAndHopperLines) {
    struct Case {
        const char* what;
        std::uint8_t from, line, to;
        std::int32_t result;
    };
    Model m;
    m.devices.push_back(Printer({0x20, 0x40, 0x70}));
    Device& d = *m.devices[0];
    const std::vector<Case> cases = {
        {"no hopper connected for the first-connected line", 0x20, 0x00, 0x40, BL_F_HOPPEREMPTY},
        {"both ends", 0xFF, 0x00, 0xFF, BL_F_INVALIDPARAM},
        {"unknown module", 0x30, 0x00, 0x40, BL_F_NOTEXISTMODULE},
        {"in at the left end", 0xFF, 0x00, 0x40, BL_OK},
        {"in again while a card is inside", 0xFF, 0x00, 0x70, BL_F_CARDISINSIDE},
        {"out at the right end", 0x40, 0x00, 0xFF, BL_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service::CardMove2(m, d, c.from, c.line, c.to), c.result) << c.what;
    d.svc.status[0x20] = 1u << 6;  // hopper 3 only
    const std::vector<Case> lines = {
        {"a line without its hopper", 0x20, 0x10, 0x40, BL_F_INVALIDPARAM},
        {"not a line number", 0x20, 0x31, 0x40, BL_F_INVALIDPARAM},
        {"past the last line", 0x20, 0x70, 0x40, BL_F_INVALIDPARAM},
        {"the connected line", 0x20, 0x30, 0x70, BL_OK},
    };
    for (const Case& c : lines)
        EXPECT_EQ(service::CardMove2(m, d, c.from, c.line, c.to), c.result) << c.what;
    EXPECT_EQ(d.cardModule, 0x70);
}

}  // namespace
