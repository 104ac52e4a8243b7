// The virtual printer's model: configuration, scheduled faults, the
// emulated MIFARE chip and the call log.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/DebugOut.h"
#include "platform/Text.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

using namespace brelo::vprinter;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The fault and card tests each push a fresh device from here into their own Model. They rely on
// the ids in this list: 0x41 is absent, so a move there is refused as an unknown module. The fault
// list starts empty, so nothing fails unless a test schedules it.
std::unique_ptr<Device> Printer() {
    auto d = std::make_unique<Device>();
    d->cfg.deviceName = "P1";
    d->cfg.modules = {0x10, 0x40, 0x60, 0x62, 0x70};
    // These two stations must match the moves the fault cases make first: the magnetic write case
    // takes the card to 0x40, the chip power case to 0x60.
    d->cfg.magEncoder = 0x40;
    d->cfg.chipStation = 0x60;
    d->cfg.uid = {0x11, 0x22, 0x33, 0x44};
    d->cfg.atr = {0x3B, 0x02, 0x14, 0x50};
    return d;
}

}  // namespace

TEST(VirtualPrinterConfig, ReadsDevicesAndFaults) {
    brelo::testing::TempDir dir;
    // The spellings vary on purpose: [printer2] and its keys are in lower case, so lookup has to
    // ignore case, and MagEncoder=64 is the decimal form of the 0x40 expected below. A fault reads
    // kind:skip:count, and EncodingFailure leaves both numbers out yet is still kept.
    const std::string ini = dir.Write("printers.ini",
                                      "[Printers]\r\nCount=2\r\n"
                                      "[Printer1]\r\nName=Alpha\r\nDeviceName=Alpha USB\r\nProductId=0x1234\r\n"
                                      "Modules=0x10, 0x40,0x62\r\nMagEncoder=64\r\nCardUid=01 02 03 04\r\n"
                                      "Faults=CardJam:1:2;Bogus:0:1;EncodingFailure\r\n"
                                      "[printer2]\r\nlibrary=2\r\nname=Beta\r\nStatus=OFFLINE\r\nNetwork=1\r\n");
    auto& vp = VirtualPrinter::Instance();
    ASSERT_TRUE(vp.Configure(ini));
    vp.Call("probe", 0, "", [](Model& m) -> std::int32_t {
        // The checks below index devices[0], devices[1] and faults[0], so a wrong count has to
        // stop here. ASSERT macros return void and cannot be used in a lambda that returns a
        // value, hence ADD_FAILURE and an explicit return.
        if (m.devices.size() != 2u || m.devices[0]->faults.size() < 2) {
            ADD_FAILURE() << "devices: " << m.devices.size();
            return 0;
        }
        const DeviceConfig& a = m.devices[0]->cfg;
        // Printer1 has no Library key, so this checks the default family; library=2 selects Comm2
        // for the second printer.
        EXPECT_EQ(a.family, Family::CommP);
        EXPECT_EQ(a.deviceName, "Alpha USB");
        EXPECT_EQ(a.productId, 0x1234);
        EXPECT_EQ(a.modules, (Bytes{0x10, 0x40, 0x62}));
        EXPECT_EQ(a.magEncoder, 0x40);
        EXPECT_EQ(a.uid, (Bytes{1, 2, 3, 4}));
        EXPECT_EQ(a.version, "1.3.0");  // the three dotted numbers of either library
        EXPECT_EQ(m.devices[0]->faults.size(), 2u);  // the unknown kind is left out
        // CardJam:1:2 lets one matching operation pass and then fails the next two.
        EXPECT_EQ(m.devices[0]->faults[0].skip, 1);
        EXPECT_EQ(m.devices[0]->faults[0].count, 2);
        const DeviceConfig& b = m.devices[1]->cfg;
        EXPECT_EQ(b.family, Family::Comm2);
        EXPECT_EQ(b.deviceName, "Beta");  // the name stands in for a missing device name
        EXPECT_TRUE(b.network);
        EXPECT_EQ(b.version, "1.3.0");
        return 0;
    });

    // Without a file there are no devices, and a list says so.
    EXPECT_FALSE(vp.Configure(dir.File("missing.ini")));
    BreloDeviceList list;
    // The list is filled with junk first, so a count of 0 proves that FillList wrote it and did
    // not merely leave the memory alone.
    std::memset(&list, 0xAB, sizeof(list));
    EXPECT_EQ(vp.Call("list", 0, "", [&](Model& m) { return m.FillList(Family::CommP, &list, true, true); }), 0);
    EXPECT_EQ(list.count, 0);
}

// Numbers in the configuration are decimal, or hexadecimal after 0x; a
// leading zero does not make a decimal number octal, and a value that is no
// number gives the key's default.
TEST(VirtualPrinterConfig, NumbersAreDecimalOrHex) {
    struct NumberCase {
        const char* text;
        std::int32_t productId;
    };
    // Read as octal, 0300 would give 192 and 08 would be no number at all. Text after the digits
    // spoils the whole value: 12ab gives the default 0, not 12, and 0x without digits does the
    // same.
    const NumberCase cases[] = {
        {"300", 300},   {"0300", 300}, {"08", 8},    {"0x0300", 0x300}, {"0X1f", 0x1F},
        {"-12", -12},   {"0", 0},      {"12ab", 0},  {"0x", 0},         {"abc", 0},
    };
    brelo::testing::TempDir dir;
    auto& vp = VirtualPrinter::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string ini = dir.Write("printers.ini", std::string("[Printers]\nCount=1\n[Printer1]\nName=A\n") +
                                                              "ProductId=" + c.text + "\nModules=010,0x40\n");
        ASSERT_TRUE(vp.Configure(ini));
        vp.Call("probe", 0, "", [&](Model& m) -> std::int32_t {
            EXPECT_EQ(m.devices.at(0)->cfg.productId, c.productId);
            // The module list follows the same number rule: 010 is module 10, where octal would
            // make it 8.
            EXPECT_EQ(m.devices.at(0)->cfg.modules, (Bytes{10, 0x40}));
            return 0;
        });
    }
}

// Values the printer cannot use are named on the debug channel, one line
// each, after the printer's lock is released; the usable rest still loads.
TEST(VirtualPrinterConfig, MalformedValuesAreReported) {
    brelo::testing::TempDir dir;
    // The malformed values stand before Mode=7, so reading Mode correctly shows that loading went
    // on past them. The two faults fail differently: CardJm is an unknown kind, while RibbonOut is
    // known but has a bad number.
    const std::string ini = dir.Write("printers.ini",
                                      "[Printers]\nCount=1\n[Printer1]\nName=A\nLibrary=3\nProductId=0x12G0\n"
                                      "Modules=0x10,zz\nCard=MIFARE4K\nCardUid=04:A1:XY\nFaults=CardJm:1;RibbonOut:a\n"
                                      "Mode=7\n");
    std::vector<std::string> lines;
    auto& vp = VirtualPrinter::Instance();
    brelo::SetDebugOutputSink([&](const std::u16string& line) {
        // A line written while the lock is held would deadlock here.
        vp.CallLog();
        lines.push_back(brelo::U16ToUtf8(line));
    });
    // Malformed values do not make Configure fail; it returned false for the missing file. EXPECT
    // rather than ASSERT matters here, because an early return would skip the reset of the sink
    // below.
    EXPECT_TRUE(vp.Configure(ini));
    // The sink captures lines by reference, so it has to be removed before the test's locals go
    // out of scope.
    brelo::SetDebugOutputSink(nullptr);
    // The comparison is exact in text, number and order. A bad list element is named alone, as in
    // Modules=zz, but a bad CardUid is quoted whole.
    const std::vector<std::string> expected = {
        "printers.ini [Printer1]: Library=3 is not P or 2",
        "printers.ini [Printer1]: ProductId=0x12G0 is not a number",
        "printers.ini [Printer1]: Modules=zz is not a number",
        "printers.ini [Printer1]: Card=MIFARE4K is not MIFARE1K, DESFIRE or NONE",
        "printers.ini [Printer1]: CardUid=04:A1:XY is not hexadecimal bytes",
        "printers.ini [Printer1]: Faults=CardJm:1 is not a known fault",
        "printers.ini [Printer1]: Faults=RibbonOut:a is not a number",
    };
    EXPECT_EQ(lines, expected);
    vp.Call("probe", 0, "", [](Model& m) -> std::int32_t {
        EXPECT_EQ(m.devices.at(0)->cfg.mode, 7);
        return 0;
    });
    // A well-formed file says nothing.
    lines.clear();
    brelo::SetDebugOutputSink([&](const std::u16string& line) { lines.push_back(brelo::U16ToUtf8(line)); });
    EXPECT_TRUE(vp.Configure(dir.Write("good.ini", "[Printers]\nCount=1\n[Printer1]\nName=A\nCardUid=01 02 03 04\n")));
    brelo::SetDebugOutputSink(nullptr);
    EXPECT_TRUE(lines.empty());
}

// A fault scheduled in the file for no operations never fires, as with
// ScheduleFault.
TEST(VirtualPrinterConfig, FaultWithoutCountNeverFires) {
    brelo::testing::TempDir dir;
    // Skip is 0 in both entries, so only the count holds them back. The negative count matters
    // too: a mere test for non-zero would let -2 fire.
    const std::string ini = dir.Write("printers.ini", "[Printers]\nCount=1\n[Printer1]\nName=A\n"
                                                      "Modules=0x10,0x40\nFaults=CardJam:0:0;RibbonOut:0:-2\n");
    auto& vp = VirtualPrinter::Instance();
    ASSERT_TRUE(vp.Configure(ini));
    vp.Call("probe", 0, "", [](Model& m) -> std::int32_t {
        Device& d = *m.devices.at(0);
        // Feeding from 0x10 into 0x40 is the operation that both kinds act on, as the fault table
        // further down shows, so one successful move covers both entries.
        EXPECT_EQ(m.MoveCard(d, 0x10, 0x40), BL_OK);
        EXPECT_FALSE(d.jammed);
        EXPECT_FALSE(d.ribbonEmpty);
        return 0;
    });
}

TEST(VirtualPrinterLog, InjectedResultsCountDown) {
    auto& vp = VirtualPrinter::Instance();
    // The printer is one shared instance and its log outlives a test. Without clearing, calls from
    // earlier tests would upset the size and the index checked below.
    vp.ClearCallLog();
    vp.InjectResult("X", BL_F_DEVIO, 2);
    int ran = 0;
    // The comma expression counts the run and then returns 0, so ran tells whether the operation
    // was really executed.
    auto op = [&](Model&) { return ++ran, 0; };
    EXPECT_EQ(vp.Call("X", 7, "a", op), BL_F_DEVIO);
    // Injection goes by entry name: this call to Y runs normally and uses up neither of the two
    // results waiting for X.
    EXPECT_EQ(vp.Call("Y", 7, "b", op), 0);
    EXPECT_EQ(vp.Call("X", 7, "c", op), BL_F_DEVIO);
    EXPECT_EQ(vp.Call("X", 7, "d", op), 0);
    // Only the call to Y and the last call to X ran; the two injected results replaced the
    // operation instead of following it.
    EXPECT_EQ(ran, 2);
    const auto log = vp.CallLog();
    // Calls answered by injection are logged as well, so all four appear. ASSERT guards the
    // indexing of log[2], the second injected call.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].entry, "X");
    EXPECT_EQ(log[2].handle, 7u);
    EXPECT_EQ(log[2].args, "c");
    EXPECT_EQ(log[2].result, BL_F_DEVIO);
}

TEST(VirtualPrinterFaults, FireOnTheOperationsTheyAffect) {
    // A case runs in two halves on the same model: op provokes the fault and returns the code to
    // compare with expected, then after checks the state that the failure left behind.
    struct FaultCase {
        const char* name;
        Fault fault;
        std::function<std::int32_t(Model&, Device&)> op;
        std::int32_t expected;
        std::function<void(Model&, Device&)> after;
    };
    const std::vector<FaultCase> cases = {
        {"jam while feeding", Fault::CardJam, [](Model& m, Device& d) { return m.MoveCard(d, 0x10, 0x40); },
         BL_F_CARDMOVE,
         [](Model& m, Device& d) {
             EXPECT_TRUE(m.StatusP(d, 0x40) & (1ull << 33));  // failed to move card
             // The fault was scheduled for one operation and is already used up, so this second
             // failure comes from the jam itself.
             EXPECT_EQ(m.MoveCard(d, 0x40, 0x60), BL_F_CARDMOVE);  // stays jammed
             EXPECT_EQ(m.Eject(d, true), BL_OK);                   // until it is taken out
             EXPECT_EQ(m.MoveCard(d, 0x10, 0x40), BL_OK);
         }},
        {"ribbon out", Fault::RibbonOut, [](Model& m, Device& d) { return m.MoveCard(d, 0x10, 0x40); },
         BL_F_EMPTYRIBBON,
         [](Model& m, Device& d) { EXPECT_TRUE(m.StatusP(d, 0x40) & (1ull << 54)); }},  // ribbon is empty
        {"magnetic write", Fault::EncodingFailure,
         [](Model& m, Device& d) {
             // This move succeeds although a fault is pending, because moving a card does not
             // consume an EncodingFailure; it waits for the write.
             EXPECT_EQ(m.MoveCard(d, 0x10, 0x40), BL_OK);
             EXPECT_EQ(m.SetTrack(d, 1, "1234", 37), BL_OK);
             return m.WriteTracks(d, 2);
         },
         BL_F_MAGRW,
         [](Model& m, Device& d) {
             EXPECT_EQ(d.card->tracks[1], "");  // nothing was written
             // The text given to SetTrack survives the failed write, so repeating WriteTracks is
             // enough and the track need not be set again.
             EXPECT_EQ(m.WriteTracks(d, 2), BL_OK);
             EXPECT_EQ(d.card->tracks[1], "1234");
         }},
        {"chip power", Fault::EncodingFailure,
         [](Model& m, Device& d) {
             EXPECT_EQ(m.MoveCard(d, 0x10, 0x60), BL_OK);
             std::uint8_t atr[64];
             std::int32_t n = 64;
             return m.ChipPowerOn(d, &n, atr);
         },
         BL_F_ENCODING, [](Model&, Device& d) { EXPECT_FALSE(d.icPowered); }},
        {"device vanishes", Fault::DeviceVanishes,
         [](Model& m, Device&) {
             BHANDLE h = 0;
             // Opening succeeds with the fault pending. It fires when the handle is first
             // resolved: DeviceOf returns null and leaves the reason in err, which becomes the
             // result of the case.
             EXPECT_EQ(m.OpenByName(Family::CommP, &h, u"P1"), BL_OK);
             std::int32_t err = 0;
             EXPECT_EQ(m.DeviceOf(h, err), nullptr);
             return err;
         },
         BL_F_DEVIO,
         [](Model& m, Device&) {
             BreloDeviceList list{};
             EXPECT_EQ(m.FillList(Family::CommP, &list, true, true), BL_OK);
             EXPECT_EQ(list.count, 0);
             BHANDLE h = 0;
             EXPECT_EQ(m.OpenByName(Family::CommP, &h, u"P1"), BL_F_NOTEXISTDEV);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case keeps a jam, an empty ribbon or a vanished device from leaking
        // into the next one.
        Model m;
        m.devices.push_back(Printer());
        Device& d = *m.devices[0];
        // Skip 0 and count 1: the first matching operation fails, and later ones succeed unless
        // the failure left a lasting state.
        d.faults.push_back({c.fault, 0, 1});
        EXPECT_EQ(c.op(m, d), c.expected);
        c.after(m, d);
    }
}

TEST(VirtualPrinterFaults, SkipAndCount) {
    Device d;
    d.faults.push_back({Fault::CardJam, 2, 2});
    std::vector<bool> fired;
    // Fire changes the schedule with each matching call. With skip 2 and count 2, calls 1 and 2
    // pass, 3 and 4 fire, and 5 and 6 pass again.
    for (int i = 0; i < 6; ++i) fired.push_back(d.Fire(Fault::CardJam));
    EXPECT_EQ(fired, (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_FALSE(d.Fire(Fault::RibbonOut));
}

TEST(VirtualPrinterCards, TrackLimitsAndStatusBits) {
    Model m;
    m.devices.push_back(Printer());
    Device& d = *m.devices[0];
    EXPECT_EQ(m.SetTrack(d, 0, std::string(76, 'A'), 76), BL_OK);
    EXPECT_EQ(m.SetTrack(d, 0, std::string(77, 'A'), 77), BL_F_INVALIDPARAM);  // track 1 holds 76
    // The last argument is the caller's own limit on the text: 70 characters against 69 is one too
    // many.
    EXPECT_EQ(m.SetTrack(d, 3, std::string(70, 'A'), 69), BL_F_INVALIDPARAM);
    EXPECT_EQ(m.SetTrack(d, 4, "", 10), BL_F_INVALIDPARAM);
    // Only a move from the feeding end brings in a new card; from 0x40 there has to be one inside
    // already.
    EXPECT_EQ(m.MoveCard(d, 0x40, 0x60), BL_F_NOCARDISINSIDE);
    EXPECT_EQ(m.MoveCard(d, 0x10, 0x41), BL_F_NOTEXISTMODULE);
    EXPECT_EQ(m.MoveCard(d, 0x10, 0x62), BL_OK);
    // The whole word is compared, so no other bit may be set. The same card at 0x62 shows up as a
    // different bit for each module asked.
    EXPECT_EQ(m.StatusP(d, 0x40), 1ull << 15);
    EXPECT_EQ(m.StatusP(d, 0x60), 1ull << 11);
    EXPECT_EQ(m.StatusP(d, 0x62), 1ull << 31);  // the laser unit's card-in sensor
    // The UID answer carries the UID from byte 5 on.
    EXPECT_EQ(m.MovePosition(d, 0x62, 3), BL_OK);
    std::uint8_t answer[12];
    // The length goes in as the buffer's capacity, and 11 is one byte short of what is needed. It
    // is set again before the second call because the pointer lets the callee change it.
    std::int32_t n = 11;
    EXPECT_EQ(m.RfPowerOn(d, &n, answer), BL_F_INSUFFICIENTBUF);
    n = 12;
    ASSERT_EQ(m.RfPowerOn(d, &n, answer), BL_OK);
    EXPECT_EQ(Bytes(answer + 5, answer + 9), (Bytes{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(m.Eject(d, false), BL_OK);
    EXPECT_EQ(m.Eject(d, false), BL_F_NOCARDISINSIDE);
    // The first eject adds the card to the finished ones; the refused second eject adds nothing.
    ASSERT_EQ(m.finished.size(), 1u);
}

TEST(VirtualPrinterMifare, ReaderFrames) {
    Card card;
    card.chip = ChipKind::Mifare1K;
    card.uid = {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x80};
    // Format takes the UID for block 0, so the UID has to be set before this call.
    card.mifare.Format(card.uid);
    ContactlessSession s;
    const Bytes ok = {0x90, 0x00};
    Bytes block4(16, 0);
    block4.insert(block4.end(), ok.begin(), ok.end());
    Bytes data(16, 0x5A);
    struct Step {
        const char* what;
        Bytes frame;
        Bytes reply;
    };
    // Five header bytes, the last of them the length 0x10, then the 16 data bytes.
    Bytes write5 = {0xFF, 0xD6, 0x00, 0x05, 0x10};
    write5.insert(write5.end(), data.begin(), data.end());
    Bytes read5 = data;
    read5.insert(read5.end(), ok.begin(), ok.end());
    // Block 7 is the last of sector 1 and holds its keys. The 16 bytes are the new key A, four
    // access bytes and key B, which keeps its value, so that key B can still open the sector
    // afterwards.
    Bytes newKeys = {0xFF, 0xD6, 0x00, 0x07, 0x10, 1, 2, 3, 4, 5, 6, 0xFF, 0x07, 0x80, 0x69, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The steps share one card and one session, so their order is part of the test: the loaded key
    // and the authenticated sector carry over. Authenticating block 4 opens blocks 4 to 7, since 4
    // / 4 = 1, while block 8 belongs to sector 2 and stays closed.
    const std::vector<Step> steps = {
        {"uid", {0xFF, 0xCA, 0x00, 0x00, 0x00}, {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x80, 0x90, 0x00}},
        {"read before authenticating", {0xFF, 0xB0, 0x00, 0x04, 0x10}, {0x69, 0x82}},
        {"authenticate without a key", {0xFF, 0x88, 0x00, 0x04, 0x60, 0x00}, {0x63, 0x00}},
        {"load key", {0xFF, 0x82, 0x20, 0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, ok},
        {"authenticate key A", {0xFF, 0x88, 0x00, 0x04, 0x60, 0x00}, ok},
        {"read block 4", {0xFF, 0xB0, 0x00, 0x04, 0x10}, block4},
        {"write block 5", write5, ok},
        {"read block 5", {0xFF, 0xB0, 0x00, 0x05, 0x10}, read5},
        {"other sector not authenticated", {0xFF, 0xB0, 0x00, 0x08, 0x10}, {0x69, 0x82}},
        {"block 0 is read-only", {0xFF, 0x88, 0x00, 0x00, 0x60, 0x00}, ok},
        {"write block 0", Bytes{0xFF, 0xD6, 0x00, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x69, 0x86}},
        {"authenticate sector 1", {0xFF, 0x88, 0x00, 0x07, 0x61, 0x00}, ok},
        {"new key A", newKeys, ok},
        {"old key no longer opens it", {0xFF, 0x88, 0x00, 0x04, 0x60, 0x00}, {0x63, 0x00}},
        {"key B still does", {0xFF, 0x88, 0x00, 0x04, 0x61, 0x00}, ok},
        {"reader UID frame", {0xFD, 0x00, 0x00, 0x00, 0x01, 0x17},
         {0, 0, 0, 0x08, 0, 0, 0, 0, 0, 2, 0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0x80, 0x90, 0x00}},
        {"reader load key", {0xFD, 0x2F, 0x00, 0x00, 0x06, 1, 2, 3, 4, 5, 6}, {0x00, 0x90, 0x00}},
        {"reader read with key A", {0xFD, 0x35, 0x00, 0x00, 0x01, 0x05}, {0x00, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A,
                                                                          0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A,
                                                                          0x5A, 0x5A, 0x5A, 0x90, 0x00}},
        {"reader read with key B fails", {0xFD, 0x35, 0x04, 0x00, 0x01, 0x05}, {0x01, 0x63, 0x00}},
        {"unknown command", {0xFF, 0x00, 0x00, 0x00, 0x00}, {0x6D, 0x00}},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        EXPECT_EQ(s.Transmit(card, st.frame.data(), st.frame.size()), st.reply);
    }
    // Block 0 keeps the UID and its check byte is only for 4-byte UIDs.
    EXPECT_EQ(card.mifare.memory[0], 0x04);
    // This is the seventh and last UID byte. Had the refused write of zeros to block 0 gone
    // through, it would read 0.
    EXPECT_EQ(card.mifare.memory[6], 0x80);
}

TEST(VirtualPrinterDesfire, ReaderFrames) {
    Card card;
    card.chip = ChipKind::Desfire;
    card.uid = {0x04, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    card.desfire.Format();
    ContactlessSession s;
    const Bytes ok = {0x00, 0x00, 0x90, 0x00};
    // The caller passes len, which has to be two more than the command's size: 0x07 for 5 bytes,
    // 0x0B for 9 and 0x0E for 12.
    auto frame = [](std::uint8_t len, Bytes cmd) {
        Bytes f = {0xFE, 0x3A, 0xFE, 0xFE, len, 0x02, 0x00, static_cast<std::uint8_t>(cmd.size())};
        f.insert(f.end(), cmd.begin(), cmd.end());
        return f;
    };
    const Bytes findCard = {0xFE, 0x4C, 0xFE, 0xFE, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00};
    Bytes auth = {0xFE, 0x3A, 0xFE, 0xFE, 0x12, 0x01};
    // Zeros pad the frame to 24 bytes: 6 header bytes and the 18 announced by 0x12.
    auth.resize(24, 0);
    const Bytes select = frame(0x07, {0x5A, 0x00, 0x00, 0x01, 0x00});
    // File 2 is created with its size in three bytes, low byte first: 50 00 00 is 80 bytes.
    const Bytes create = frame(0x0B, {0xCD, 0x02, 0x00, 0xEE, 0xEE, 0x50, 0x00, 0x00, 0x00});
    const Bytes read = frame(0x0B, {0xBD, 0x02, 0x04, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00});
    Bytes write = frame(0x0E, {0x3D, 0x02, 0x04, 0x00, 0x00, 0x03, 0x00, 0x00, 'X', 'Y', 'Z', 0x00});
    // Offset 0x4E is 78, and 78 + 3 = 81 passes the 80-byte end by one.
    const Bytes readPast = frame(0x0B, {0xBD, 0x02, 0x4E, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00});
    Bytes uidAnswer(9, 0);
    uidAnswer[8] = 7;
    uidAnswer.insert(uidAnswer.end(), card.uid.begin(), card.uid.end());
    uidAnswer.insert(uidAnswer.end(), {0x90, 0x00});
    struct Step {
        const char* what;
        Bytes frame;
        Bytes reply;
    };
    // For the wrapped commands the second reply byte carries the chip's own status, while the
    // closing 90 00 stays the same even on a refusal. Order matters here too: authentication needs
    // a selected application, and creating the file needs authentication.
    const std::vector<Step> steps = {
        {"find card", findCard, uidAnswer},
        {"authenticate before selecting", auth, {0x00, 0xAE, 0x90, 0x00}},
        {"select application 00 00 01", select, ok},
        {"write to a missing file", write, {0x00, 0xF0, 0x90, 0x00}},
        {"create before authenticating", create, {0x00, 0xAE, 0x90, 0x00}},
        {"authenticate", auth, ok},
        {"create the file", create, ok},
        {"create it again", create, {0x00, 0xDE, 0x90, 0x00}},
        {"write", write, ok},
        {"read back", read, {0x00, 0x00, 'X', 'Y', 'Z', 0x90, 0x00}},
        {"read past the end", readPast, {0x00, 0xBE, 0x90, 0x00}},
        {"select another application", frame(0x07, {0x5A, 0x00, 0x00, 0x02, 0x00}), {0x00, 0xA0, 0x90, 0x00}},
        {"MIFARE frames are not understood", {0xFF, 0xB0, 0x00, 0x04, 0x10}, {0x6D, 0x00}},
        {"the UID still is", {0xFF, 0xCA, 0x00, 0x00, 0x00},
         {0x04, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x90, 0x00}},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        EXPECT_EQ(s.Transmit(card, st.frame.data(), st.frame.size()), st.reply);
    }
    // The refused second create and the read past the end left the file at its 80 bytes.
    EXPECT_EQ(card.desfire.apps[1][2].size(), 80u);
}
