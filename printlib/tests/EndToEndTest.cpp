// A virtual device driven through each binder from discovery to close.
#include <algorithm>
#include <cstring>
#include <functional>

#include "PrinterFixture.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"

using namespace printertest;

namespace {
using Bytes = std::vector<std::uint8_t>;

// EXPECT is used because the ASSERT macros of gtest only work in functions returning void, so
// after a failed call the bytes are still returned and the caller's own checks run too. The length
// goes in as the 300 bytes of room and comes out as the size of the reply.
Bytes Exchange(std::function<std::int32_t(std::int32_t, const std::uint8_t*, std::int32_t*, std::uint8_t*)> xmit,
               const Bytes& frame) {
    std::uint8_t resp[300] = {};
    std::int32_t length = 300;
    EXPECT_EQ(xmit(static_cast<std::int32_t>(frame.size()), frame.data(), &length, resp), 0);
    // A negative length would put the end before the start, so it is raised to zero and gives an
    // empty result.
    return Bytes(resp, resp + std::max(length, 0));
}
}  // namespace

// Adds nothing to PrinterTest; it only gives these tests their own suite name while SetUp and
// TearDown come from the base.
class EndToEnd : public PrinterTest {};

// Takes Printer1 of the ini through a whole card: list, open, encode the stripe and read it back,
// write and read a contactless block, eject and close. The expected values come from that ini
// section, and the call log at the end pins down the exact order of library entries.
TEST_F(EndToEnd, CommPCardCycle) {
    CBreloCommander b;
    ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));

    BreloDeviceList list{};
    ASSERT_EQ(b.GetDeviceList(&list), 0);
    ASSERT_EQ(list.count, 1);  // the network printer is listed only on request
    // The name is copied out of its fixed 256-unit field into a string, which must stay alive
    // because its c_str() is handed to both GetDeviceInfo and DCLOpenDevice.
    const std::u16string device = brelo::U16FromFixed(list.entries[0].deviceName, 256);
    EXPECT_EQ(device, u"BRELO-P USB 0001");
    EXPECT_EQ(brelo::U16FromFixed(list.entries[0].idText, 64), u"0001");
    EXPECT_EQ(list.entries[0].productId, 0x1200);

    BreloDeviceInfo info{};
    ASSERT_EQ(b.GetDeviceInfo(&info, device.c_str(), 1), 0);
    EXPECT_EQ(brelo::U16FromFixed(info.rfReader1, 64), u"Virtual RF Reader 0");

    ASSERT_EQ(b.DCLOpenDevice(device.c_str(), 1, 2), 0);
    ASSERT_TRUE(b.IsOpened());
    BreloPModuleList modules{};
    ASSERT_EQ(b.GetConnectedDevices(&modules), 0);
    // Printer1 lists its modules as 0x10,0x40,0x60,0x62,0x70, so there are five and index 1 is the
    // printer at 0x40.
    ASSERT_EQ(modules.count, 5);
    EXPECT_EQ(modules.modules[1], 0x40);

    // Feed a card from the hopper to the printer module and encode the stripe.
    ASSERT_EQ(b.CardMove(std::uint8_t{0x10}, std::uint8_t{0x40}, 1), 0);
    ASSERT_EQ(b.SetEncConfig(std::uint8_t{0x40}, 0, 600), 0);
    const std::u16string track1 = u"%B1234567890^DOE/JANE^2812?";
    const std::u16string track2 = u";1234567890=2812?";
    ASSERT_EQ(b.SetEncBuffer(std::uint8_t{0x40}, std::uint8_t{1}, 76, track1.c_str()), 0);
    ASSERT_EQ(b.SetEncBuffer(std::uint8_t{0x40}, std::uint8_t{2}, 37, track2.c_str()), 0);
    ASSERT_EQ(b.WriteEncoder(std::uint8_t{0x40}, std::uint8_t{3}, std::uint8_t{0}), 0);
    ASSERT_EQ(b.CardMoveSensor(std::uint8_t{0x40}, 0, 0, 0), 0);
    // The result is not looked at here, but the loop over the call log at the end expects 0 for
    // this entry as well.
    b.ReadEncoder(std::uint8_t{0x40}, std::uint8_t{3}, std::uint8_t{0x40});
    ASSERT_EQ(b.FetchEncoder(std::uint8_t{0x40}, std::uint8_t{3}), 0);
    // One unit more than the 76 given when the track was written. The zeroed array also ends the
    // text for the u16string built from it.
    char16_t read1[77] = {};
    std::int32_t len1 = 77;
    ASSERT_EQ(b.GetEncBuffer(std::uint8_t{0x40}, std::uint8_t{1}, &len1, read1), 0);
    EXPECT_EQ(std::u16string(read1), track1);
    char16_t read2[38] = {};
    std::int32_t len2 = 38;
    ASSERT_EQ(b.GetEncBuffer(std::uint8_t{0x40}, std::uint8_t{2}, &len2, read2), 0);
    EXPECT_EQ(std::u16string(read2), track2);

    // To the flipper's contactless antenna; talk to the MIFARE chip.
    ASSERT_EQ(b.CardMove(std::uint8_t{0x40}, std::uint8_t{0x60}, 0), 0);
    ASSERT_EQ(b.CardMovePosition(std::uint8_t{0x60}, 3), 0);
    std::uint8_t answer[32] = {};
    std::int32_t answerLength = 32;
    ASSERT_EQ(b.RFPowerOn2(std::uint8_t{0x60}, &answerLength, answer), 0);
    // The chip's seven number bytes start at offset 5 of the answer and equal the CardUid key of
    // Printer1, 04A1B2C3D4E580.
    EXPECT_EQ(Bytes(answer + 5, answer + 12), (Bytes{0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x80}));
    // Binds the leading -1 and the open commander, leaving the four parameters Exchange passes on.
    auto xmit = [&](std::int32_t n, const std::uint8_t* f, std::int32_t* rl, std::uint8_t* r) {
        return b.RFTransmit(-1, n, f, rl, r);
    };
    // The fifth byte counts what follows it: 0x06 for the six 0xFF bytes. Only the first byte of
    // the reply is compared.
    EXPECT_EQ(Exchange(xmit, {0xFD, 0x2F, 0x00, 0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})[0], 0x00);
    Bytes write = {0xFD, 0x37, 0x04, 0x00, 0x11, 0x04, 'A', 'B', 'C'};
    // The fifth byte 0x11 is 17: one byte for block 4 and 16 bytes of data. With the five bytes
    // before them that makes 22, so ABC is followed by 13 zeros.
    write.resize(22, 0);
    EXPECT_EQ(Exchange(xmit, write), (Bytes{0x00, 0x90, 0x00}));
    const Bytes readBack = Exchange(xmit, {0xFD, 0x35, 0x00, 0x00, 0x01, 0x04});
    // 19 bytes are one leading status byte, the 16 bytes of the block and the closing 0x90 0x00.
    // The size is asserted first because the iterator arithmetic below needs it.
    ASSERT_EQ(readBack.size(), 19u);
    EXPECT_EQ(Bytes(readBack.begin() + 1, readBack.begin() + 4), (Bytes{'A', 'B', 'C'}));
    EXPECT_EQ(Bytes(readBack.end() - 2, readBack.end()), (Bytes{0x90, 0x00}));
    ASSERT_EQ(b.RFPowerOff2(std::uint8_t{0x60}), 0);

    std::uint64_t printer = 0, flipper = 0;
    // The ini puts MagEncoder at 0x40 and ChipStation at 0x60, so the two features are looked for
    // in the status words of different modules.
    ASSERT_EQ(b.GetStatus(std::uint8_t{0x40}, &printer), 0);
    ASSERT_EQ(b.GetStatus(std::uint8_t{0x60}, &flipper), 0);
    EXPECT_TRUE(printer & (1u << 15));  // magnetic encoder
    EXPECT_TRUE(flipper & (1u << 11));  // chip station
    EXPECT_TRUE(flipper & (1u << 30)); // the card is at the centre sensor

    ASSERT_EQ(b.CardEject(std::uint8_t{0x60}), 0);
    ASSERT_EQ(b.DCLCloseDevice(), 0);
    EXPECT_FALSE(b.IsOpened());

    // One name for each logged call, in order: the three RFTransmit entries are the three Exchange
    // calls above. Load and IsOpened leave no entry, and a library call added to this test needs
    // its name added here.
    const std::vector<std::string> expected = {
        "BreloP_GetDeviceList",    "BreloP_GetDeviceInfo",   "BreloPDCL_OpenDevice",  "BreloP_GetConnectedDevices",
        "BreloP_CardMove",         "BreloP_SetEncConfig",    "BreloP_SetEncBuffer",   "BreloP_SetEncBuffer",
        "BreloP_WriteEncoder",     "BreloP_CardMoveSensor",  "BreloP_ReadEncoder",    "BreloP_FetchEncoder",
        "BreloP_GetEncBuffer",     "BreloP_GetEncBuffer",    "BreloP_CardMove",       "BreloP_CardMovePosition",
        "BreloP_RFPowerOn2",       "BreloP_RFTransmit",      "BreloP_RFTransmit",     "BreloP_RFTransmit",
        "BreloP_RFPowerOff2",      "BreloP_GetStatus",       "BreloP_GetStatus",      "BreloP_CardEject",
        "BreloPDCL_CloseDevice"};
    EXPECT_EQ(vp().CallNames(), expected);
    for (const auto& c : vp().CallLog()) EXPECT_EQ(c.result, 0) << c.entry;
    // Four entries come before it, so index 4 is the first CardMove, from 0x10 to 0x40.
    EXPECT_EQ(vp().CallLog()[4].args, "0x10, 0x40, 1");

    const auto cards = vp().FinishedCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].card.tracks[0], brelo::U16ToUtf8(track1));
    // Blocks are 16 bytes long, so block 4 starts at offset 64, where the A of the write frame
    // must have landed.
    EXPECT_EQ(cards[0].card.mifare.memory[4 * 16], 'A');
}

// The same kind of cycle through the second binder, on Printer3 of the ini: settings, stripe,
// contact chip, contactless chip and card out. Here the results are checked call by call, and the
// test ends by making sure that no handle stays open.
TEST_F(EndToEnd, Comm2CardCycle) {
    CBreloComm2Commander b;
    ASSERT_TRUE(b.Load(StandIn("BreloComm2.so")));
    BreloDeviceList list{};
    ASSERT_EQ(b.ExGetDeviceList2(&list, 11), 0);
    // The ini has two sections with Library=2, Printer3 and Printer4; entry 0 is the one opened.
    ASSERT_EQ(list.count, 2);
    const std::u16string device = brelo::U16FromFixed(list.entries[0].deviceName, 256);
    ASSERT_EQ(b.DCLOpenDevice4(device.c_str(), 1, 1, nullptr, 0, nullptr, 0), 0);

    std::uint8_t settings[BreloBlocks::kPrinterSettings2] = {};
    ASSERT_EQ(b.GetPrinterSettings(settings), 0);
    std::int32_t ribbon = 0;
    // The settings are a plain byte array, so the value is copied out instead of being read
    // through a cast pointer that might be misaligned. 5 is the Ribbon key of Printer3.
    std::memcpy(&ribbon, settings + BreloBlocks::kRibbon2, 4);
    EXPECT_EQ(ribbon, 5);
    char16_t version[64] = {};
    std::int32_t vlen = 64;
    ASSERT_EQ(b.ExGetVersion(version, &vlen), 0);
    EXPECT_EQ(std::u16string(version), u"1.4.12");

    ASSERT_EQ(b.CardIn(), 0);
    ASSERT_EQ(b.Move(1), 0);
    const char t1[] = "%B99^X^1?";
    const char t2[] = ";99=1?";
    // The first two groups carry the flag 1 and a text, the last two the flag 0 and an empty text.
    // MagGetAllBufferEx below follows the same pattern with the same four sizes.
    ASSERT_EQ(b.MagSetAllBufferEx(1, t1, 76, 1, t2, 37, 0, "", 104, 0, "", 69), 0);
    ASSERT_EQ(b.MagWriteAction2(3, 0, 210, 75, 210), 0);
    b.MagReadAction2(3, 0);
    char r1[76] = {}, r2[37] = {}, r3[104] = {}, r4[69] = {};
    std::int32_t l1 = 76, l2 = 37, l3 = 104, l4 = 69;
    ASSERT_EQ(b.MagGetAllBufferEx(1, r1, &l1, 1, r2, &l2, 0, r3, &l3, 0, r4, &l4), 0);
    // The string is built from the returned length, because the buffers have no spare place for a
    // terminator.
    EXPECT_EQ(std::string(r1, static_cast<std::size_t>(l1)), t1);
    EXPECT_EQ(std::string(r2, static_cast<std::size_t>(l2)), t2);

    // The contact chip: head down, power, one exchange.
    ASSERT_EQ(b.Move(2), 0);
    ASSERT_EQ(b.ICHContact(), 0);
    std::uint8_t atr[64] = {};
    std::int32_t atrLength = 64;
    ASSERT_EQ(b.ICPowerOn(1, &atrLength, atr), 0);
    EXPECT_EQ(Bytes(atr, atr + atrLength), (Bytes{0x3B, 0x02, 0x14, 0x50}));
    auto chip = [&](std::int32_t n, const std::uint8_t* f, std::int32_t* rl, std::uint8_t* r) {
        return b.ICTransmit(1, n, f, rl, r);
    };
    // 0x02 counts the two bytes 0x3F 0x00 after it, and 0x90 0x00 is the ISO 7816 status for
    // success.
    EXPECT_EQ(Exchange(chip, {0x00, 0xA4, 0x04, 0x00, 0x02, 0x3F, 0x00}), (Bytes{0x90, 0x00}));
    // Undone in the reverse order of the start: power off first, then the contacts, and only then
    // does the card move on.
    ASSERT_EQ(b.ICPowerOff(1), 0);
    ASSERT_EQ(b.ICHDiscontact(), 0);

    ASSERT_EQ(b.Move(6), 0);
    std::int32_t value = -1, alen = 32;
    std::uint8_t answer[32] = {};
    ASSERT_EQ(b.RFPowerOn(1, &value, &alen, answer), 0);
    auto xmit = [&](std::int32_t n, const std::uint8_t* f, std::int32_t* rl, std::uint8_t* r) {
        return b.RFTransmit(-1, n, f, rl, r);
    };
    // The PC/SC command for reading the card's number: seven number bytes, then 0x90 0x00. The
    // Printer3 section has no CardUid key, so the number does not come from its ini entry.
    EXPECT_EQ(Exchange(xmit, {0xFF, 0xCA, 0x00, 0x00, 0x00}),
              (Bytes{0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x80, 0x90, 0x00}));
    ASSERT_EQ(b.RFPowerOff(1), 0);
    std::uint64_t status[2] = {0, 0};
    ASSERT_EQ(b.GetStatus(status), 0);
    EXPECT_EQ(status[0] & 1u, 1u);
    ASSERT_EQ(b.CardOut(), 0);
    ASSERT_EQ(b.DCLCloseDevice(), 0);
    EXPECT_EQ(vp().FinishedCards().size(), 1u);
    EXPECT_EQ(vp().OpenHandleCount(), 0u);
}
