// The counted ribbon: a card taken into the printer module uses one panel,
// and with none left the ribbon is empty.
#include <gtest/gtest.h>

#include "vprinter/VirtualPrinter.h"

using namespace brelo::vprinter;

TEST(VirtualPrinterRibbon, CountedRibbonRunsOut) {
    Model m;
    Device d;
    d.cfg.modules = {0x10, 0x40, 0x70};
    d.cfg.ribbonCapacity = 100;
    d.ribbonLeft = 1;
    ASSERT_EQ(m.MoveCard(d, 0x10, 0x40), BL_OK);
    EXPECT_EQ(d.ribbonLeft, 0);
    EXPECT_FALSE(d.ribbonEmpty);
    ASSERT_EQ(m.MoveCard(d, 0x40, 0x70), BL_OK);  // leaving the printer uses nothing
    EXPECT_EQ(d.ribbonLeft, 0);
    ASSERT_EQ(m.Eject(d, false), BL_OK);
    EXPECT_EQ(m.MoveCard(d, 0x10, 0x40), BL_F_EMPTYRIBBON);
    EXPECT_TRUE(d.ribbonEmpty);

    // An uncounted ribbon never runs out.
    Device u;
    u.cfg.modules = {0x10, 0x40};
    EXPECT_EQ(m.MoveCard(u, 0x10, 0x40), BL_OK);
    EXPECT_FALSE(u.ribbonEmpty);
}
