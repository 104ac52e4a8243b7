// The records, blocks and version texts the virtual printer hands through
// the binders, read back at their byte offsets.
#include <cstring>

#include "PrinterFixture.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"

using namespace printertest;

namespace {
template <class T>
T At(const std::uint8_t* block, int offset) {
    T v;
    std::memcpy(&v, block + offset, sizeof(T));
    return v;
}
std::u16string TextAt(const void* record, int offset, int chars) {
    return brelo::U16FromFixed(reinterpret_cast<const char16_t*>(static_cast<const std::uint8_t*>(record) + offset),
                               static_cast<std::size_t>(chars));
}
}  // namespace

class DeviceRecords : public PrinterTest {};

TEST_F(DeviceRecords, ListsAndInformation) {
    CBreloCommander b;
    ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
    BreloDeviceList list{};
    ASSERT_EQ(b.ExGetDeviceList(&list, 7), 0);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(TextAt(&list, 4 + 1028 + 512, 256), u"BRELO-P NET 0002");
    EXPECT_EQ(At<std::int32_t>(reinterpret_cast<const std::uint8_t*>(&list), 4 + 1028 + 1024), 0x1201);
    ASSERT_EQ(b.ExGetDeviceList(&list, 2), 0);  // network printers only
    EXPECT_EQ(list.count, 1);

    BreloDeviceInfo info{};
    ASSERT_EQ(b.GetDeviceInfo(&info, u"BRELO-P NET 0002", 1), 0);
    EXPECT_EQ(TextAt(&info, 256, 128), u"OFFLINE");
    EXPECT_EQ(At<std::int32_t>(reinterpret_cast<const std::uint8_t*>(&info), 516), 0x1201);
    ASSERT_EQ(b.GetDeviceInfo(&info, u"BRELO-P USB 0001", 1), 0);
    EXPECT_EQ(TextAt(&info, 1432, 64), u"Virtual IC Reader 0");
    EXPECT_EQ(TextAt(&info, 1560, 64), u"");
    EXPECT_EQ(TextAt(&info, 1688, 64), u"Virtual RF Reader 0");

    // A failed call leaves the caller's cleared record as it was.
    BreloDeviceInfo none{};
    EXPECT_EQ(b.GetDeviceInfo(&none, u"BRELO-X", 1), BL_F_NOTEXISTDEV);
    const BreloDeviceInfo zero{};
    EXPECT_EQ(std::memcmp(&none, &zero, sizeof(none)), 0);
    // BreloComm2 devices are listed by the other library only.
    EXPECT_EQ(b.GetDeviceInfo(&none, u"BRELO-K USB 0100", 1), BL_F_NOTEXISTDEV);
}

TEST_F(DeviceRecords, CommPBlocksAndLaser) {
    CBreloCommander b;
    ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
    EXPECT_EQ(b.LaserCheckPort(), BL_F_DEVIO);
    EXPECT_EQ(b.LaserConnect(), 0);
    EXPECT_EQ(b.LaserCheckPort(), 0);
    ASSERT_EQ(b.DCLOpenDevice(u"BRELO-P USB 0001", 1, 2), 0);

    std::vector<std::uint8_t> settings(BreloBlocks::kPrinterSettingsP, 0xEE);
    ASSERT_EQ(b.GetPrinterSettings(std::uint8_t{0x40}, settings.data()), 0);
    EXPECT_EQ(At<std::int16_t>(settings.data(), 76), 2);
    EXPECT_EQ(At<std::int32_t>(settings.data(), 5024), 3);
    EXPECT_EQ(At<std::int32_t>(settings.data(), 9176), 3);
    EXPECT_EQ(settings.back(), 0);

    std::uint8_t param[264];
    std::int32_t size = 264;
    ASSERT_EQ(b.ExGetDevParam(param, &size), 0);
    EXPECT_EQ(size, 264);
    EXPECT_TRUE(At<std::uint32_t>(param, 100) & (1u << 14));  // eject bin

    // Laser unit parameters are kept per id, never written past their size.
    const std::uint8_t position[4] = {1, 2, 3, 4};
    ASSERT_EQ(b.ExSetDevParam2(std::uint8_t{0x62}, u"", 100, position, 4), 0);
    std::uint8_t back[6] = {0, 0, 0, 0, 0x77, 0x77};
    ASSERT_EQ(b.ExGetDevParam2(std::uint8_t{0x62}, u"", 100, back, 4), 0);
    EXPECT_EQ(std::memcmp(back, position, 4), 0);
    EXPECT_EQ(back[4], 0x77);
    EXPECT_EQ(b.ExGetDevParam2(std::uint8_t{0x55}, u"", 100, back, 4), BL_F_NOTEXISTMODULE);

    // The turn at the laser unit shows in its status word.
    ASSERT_EQ(b.CardMove(std::uint8_t{0x10}, std::uint8_t{0x62}, 1), 0);
    std::uint64_t status = 0;
    ASSERT_EQ(b.GetStatus(std::uint8_t{0x62}, &status), 0);
    EXPECT_FALSE(status & (1u << 21));
    ASSERT_EQ(b.Flip(std::uint8_t{0x62}, 1, 0), 0);
    ASSERT_EQ(b.GetStatus(std::uint8_t{0x62}, &status), 0);
    EXPECT_TRUE(status & (1u << 21));
    ASSERT_EQ(b.CardEjectBin(std::uint8_t{0x62}, std::uint8_t{0x70}), 0);
    ASSERT_EQ(vp().FinishedCards().size(), 1u);
    EXPECT_TRUE(vp().FinishedCards()[0].toEjectBin);

    char16_t version[4] = {};
    std::int32_t length = 4;
    EXPECT_EQ(b.GetVersion(version, &length, 0x40), BL_F_INSUFFICIENTBUF);  // "10300" needs 6
}

TEST_F(DeviceRecords, Comm2SettingsBlocks) {
    CBreloComm2Commander b;
    ASSERT_TRUE(b.Load(StandIn("BreloComm2.so")));
    ASSERT_EQ(b.DCLOpenDevice4(u"BRELO-K USB 0100", 1, 1, nullptr, 0, nullptr, 0), 0);
    struct SizeCase {
        std::int32_t size;
        int ribbonOffset;
    };
    for (const SizeCase c : {SizeCase{13760, 5072}, SizeCase{13196, 4508}}) {
        std::vector<std::uint8_t> block(static_cast<std::size_t>(c.size), 0xEE);
        std::int32_t size = c.size;
        ASSERT_EQ(b.GetPrinterSettings2(block.data(), &size), 0);
        EXPECT_EQ(At<std::int32_t>(block.data(), c.ribbonOffset), 5);
        EXPECT_EQ(At<std::int16_t>(block.data(), 76), 1);
    }
    std::vector<std::uint8_t> block(20000, 0);
    std::int32_t odd = 20000;
    EXPECT_EQ(b.GetPrinterSettings2(block.data(), &odd), BL_F_INVALIDPARAM);
    EXPECT_EQ(b.ExDevDump(0, 0, 0, 0), BL_F_NOTSUPPORTYET);  // not offered by the stand-in
}

TEST_F(DeviceRecords, DeviceVanishesAndReturns) {
    CBreloCommander b;
    ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
    ASSERT_EQ(b.DCLOpenDevice(u"BRELO-P USB 0001", 1, 2), 0);
    std::uint64_t status = 0;
    ASSERT_TRUE(vp().ScheduleFault("BRELO-P USB 0001", brelo::vprinter::Fault::DeviceVanishes, 1));
    EXPECT_EQ(b.GetStatus(std::uint8_t{0x40}, &status), 0);  // one call still gets through
    EXPECT_EQ(b.GetStatus(std::uint8_t{0x40}, &status), BL_F_DEVIO);
    EXPECT_EQ(b.CardMove(std::uint8_t{0x10}, std::uint8_t{0x40}, 1), BL_F_DEVIO);
    BreloDeviceList list{};
    ASSERT_EQ(b.GetDeviceList(&list), 0);
    EXPECT_EQ(list.count, 0);
    // Back again: the handle the binder kept works once more.
    ASSERT_TRUE(vp().SetDevicePresent("BRELO-P USB 0001", true));
    EXPECT_EQ(b.GetStatus(std::uint8_t{0x40}, &status), 0);
    EXPECT_EQ(b.DCLCloseDevice(), 0);
    EXPECT_FALSE(vp().ScheduleFault("BRELO-X", brelo::vprinter::Fault::CardJam));
}

// A BreloComm2 printer opened for printing, with a card fed in and moved to
// `position`.
static void CardAt(CBreloComm2Commander& b, std::int32_t position) {
    ASSERT_TRUE(b.Load(StandIn("BreloComm2.so")));
    ASSERT_EQ(b.DCLOpenDevice4(u"BRELO-K USB 0100", 1, 1, nullptr, 0, nullptr, 0), 0);
    ASSERT_EQ(b.CardIn(), 0);
    ASSERT_EQ(b.Move(position), 0);
}

TEST_F(DeviceRecords, Comm2TrackSlotsFilledToTheirLength) {
    // The engine builds each track in a zero-filled slot exactly as long as
    // the track's maximum, so a full track carries no terminator. Whatever
    // follows the slot must neither be read as track text nor logged.
    CBreloComm2Commander b;
    ASSERT_NO_FATAL_FAILURE(CardAt(b, 1));
    struct Slots {
        char t1[76];
        char g1[4];
        char t2[37];
        char g2[4];
        char t3[104];
        char g3[4];
        char t4[69];
        char g4[4];
    } s;
    std::memset(&s, 0, sizeof(s));
    std::memset(s.t1, 'A', sizeof(s.t1));
    std::memset(s.t2, '1', sizeof(s.t2));
    std::memset(s.t3, '3', sizeof(s.t3));
    std::memset(s.t4, 'J', sizeof(s.t4));
    for (char* g : {s.g1, s.g2, s.g3, s.g4}) std::memcpy(g, "#@!", 4);
    vp().ClearCallLog();
    ASSERT_EQ(b.MagSetAllBufferEx(1, s.t1, 76, 1, s.t2, 37, 1, s.t3, 104, 1, s.t4, 69), 0);
    ASSERT_EQ(vp().CallLog().size(), 1u);
    EXPECT_EQ(vp().CallLog()[0].args.find('#'), std::string::npos) << vp().CallLog()[0].args;
    ASSERT_EQ(b.MagWriteAction2(15, 0, 210, 75, 210), 0);
    ASSERT_EQ(b.CardOut(), 0);
    const auto cards = vp().FinishedCards();
    ASSERT_EQ(cards.size(), 1u);
    const std::string expected[4] = {std::string(76, 'A'), std::string(37, '1'), std::string(104, '3'),
                                     std::string(69, 'J')};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cards[0].card.tracks[i], expected[i]) << "track " << i + 1;
}

TEST_F(DeviceRecords, Comm2ContactlessPowerOnRetriedFromItsOwnPosition) {
    // A failed power-on at the antenna is tried once more after the card
    // was moved to the retry position; the field comes on from there.
    CBreloComm2Commander b;
    ASSERT_NO_FATAL_FAILURE(CardAt(b, 6));
    ASSERT_TRUE(vp().ScheduleFault("BRELO-K USB 0100", brelo::vprinter::Fault::EncodingFailure));
    struct Attempt {
        std::int32_t position;
        std::int32_t result;
    };
    for (const Attempt a : {Attempt{6, BL_F_ENCODING}, Attempt{7, 0}}) {
        ASSERT_EQ(b.Move(a.position), 0);
        std::int32_t value = -1, length = 32;
        std::uint8_t answer[32] = {};
        EXPECT_EQ(b.RFPowerOn(1, &value, &length, answer), a.result) << "position " << a.position;
    }
    std::uint8_t resp[16] = {};
    std::int32_t respLength = 16;
    const std::uint8_t getUid[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};
    EXPECT_EQ(b.RFTransmit(-1, 5, getUid, &respLength, resp), 0);
    EXPECT_EQ(respLength, 9);
    // Anywhere else the field stays off.
    ASSERT_EQ(b.RFPowerOff(1), 0);
    ASSERT_EQ(b.Move(1), 0);
    std::int32_t value = -1, length = 32;
    std::uint8_t answer[32] = {};
    EXPECT_EQ(b.RFPowerOn(1, &value, &length, answer), BL_F_MOVEPOSITION);
}
