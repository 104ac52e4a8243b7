// The load, state and forwarding rules of both binders, as one table of
// cases per binder, against the real stand-in libraries loaded by full path.
#include <dlfcn.h>

#include <functional>

#include "PrinterFixture.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"

using namespace printertest;

namespace {

bool Mapped(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) return false;
    dlclose(h);
    return true;
}

const char16_t* kPrinterP = u"BRELO-P USB 0001";
const char16_t* kPrinterK = u"BRELO-K USB 0100";

struct Case {
    const char* name;
    std::function<void(PrinterTest&)> run;
};

}  // namespace

class CommPRules : public PrinterTest, public ::testing::WithParamInterface<Case> {
public:
    // Gives the case body access to the fixture's helpers.
    using PrinterTest::Boxes;
    using PrinterTest::Called;
    using PrinterTest::Debug;
    using PrinterTest::DebugCount;
    using PrinterTest::vp;
};

TEST_P(CommPRules, Holds) { GetParam().run(*this); }

static CommPRules& T(PrinterTest& t) { return static_cast<CommPRules&>(t); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CommPRules,
    ::testing::Values(
        Case{"NeverLoaded",
             [](PrinterTest& t) {
                 CBreloCommander b;
                 EXPECT_FALSE(b.IsLoaded());
                 EXPECT_FALSE(b.IsOpened());
                 BreloDeviceList list{};
                 EXPECT_EQ(b.GetDeviceList(&list), -1);
                 EXPECT_EQ(b.GetLastResult(), 0);  // device lists leave the last result
                 EXPECT_EQ(b.LaserConnect(), -1);
                 EXPECT_EQ(b.CardMove(std::uint8_t{0x10}, std::uint8_t{0x40}, 1), -1);
                 EXPECT_EQ(b.GetLastResult(), -1);
                 EXPECT_TRUE(T(t).vp().CallLog().empty());
             }},
        Case{"MissingFile",
             [](PrinterTest&) {
                 CBreloCommander b;
                 EXPECT_FALSE(b.Load(Variant("NoSuchLibrary.so")));
                 EXPECT_FALSE(b.IsLoaded());
                 EXPECT_FALSE(b.Load(std::string("BreloCommP.so")));  // never searched on the library path
                 EXPECT_FALSE(b.IsLoaded());
             }},
        Case{"MissingOptionalEntry",
             [](PrinterTest& t) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(Variant("BreloCommP_noCardEjectAsJob.so")));
                 EXPECT_EQ(T(t).DebugCount("dll func BreloP_CardEjectAsJob NOT FOUND!!!\r\n"), 1);
                 EXPECT_EQ(T(t).DebugCount("NOT FOUND"), 1);
                 ASSERT_EQ(b.OpenDevice(0, 0), 0);
                 EXPECT_EQ(b.CardEjectAsJob(std::uint8_t{0x40}, 0, 0), -1);
                 EXPECT_EQ(b.GetLastResult(), -1);
                 EXPECT_FALSE(T(t).Called("BreloP_CardEjectAsJob"));
             }},
        Case{"MissingRequiredEntry",
             [](PrinterTest& t) {
                 const std::string path = Variant("BreloCommP_noLDrawBitmap.so");
                 CBreloCommander b;
                 EXPECT_FALSE(b.Load(path));
                 EXPECT_FALSE(b.IsLoaded());
                 EXPECT_EQ(T(t).DebugCount("dll func BreloP_LDrawBitmap NOT FOUND!!!\r\n"), 1);
                 EXPECT_FALSE(Mapped(path));  // the module was freed
                 BreloDeviceList list{};
                 EXPECT_EQ(b.GetDeviceList(&list), -1);
             }},
        Case{"EntryWithoutForwarderIsRequired",
             [](PrinterTest&) {
                 CBreloCommander b;
                 EXPECT_FALSE(b.Load(Variant("BreloCommP_noExSelectDevice.so")));
                 EXPECT_FALSE(b.IsLoaded());
             }},
        Case{"AllOptionalEntriesMissing",
             [](PrinterTest& t) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(Variant("BreloCommP_noOptional.so")));
                 EXPECT_EQ(T(t).DebugCount("NOT FOUND"), 7);
                 // The pointer trace leaves out the two quiet optional entries.
                 EXPECT_EQ(T(t).DebugCount(" pointer : "), 255);
                 EXPECT_EQ(T(t).DebugCount("dll func BreloP_GetRecentlyFinished pointer"), 0);
                 EXPECT_EQ(T(t).DebugCount("dll func BreloP_LaserCheckPort pointer"), 0);
                 EXPECT_EQ(T(t).DebugCount("dll func BreloP_CardMovePosSec pointer : 0000000000000000"), 1);
                 EXPECT_EQ(b.LaserCheckPort(), -1);
                 ASSERT_EQ(b.OpenDevice(0, 0), 0);
                 std::uint16_t id = 0;
                 EXPECT_EQ(b.GetRecentlyFinished(&id), -1);
             }},
        Case{"ServiceProfiles",
             [](PrinterTest& t) {
                 {
                     CBreloCommander quiet(BreloCommPProfile::ServiceQuiet);
                     EXPECT_FALSE(quiet.Load(Variant("BreloCommP_noCardEjectAsJob.so")));
                     EXPECT_TRUE(T(t).Debug().empty());
                     EXPECT_TRUE(quiet.Load(StandIn("BreloCommP.so")));
                     EXPECT_TRUE(T(t).Debug().empty());
                 }
                 CBreloCommander traced(BreloCommPProfile::ServiceTraced);
                 EXPECT_TRUE(traced.Load(StandIn("BreloCommP.so")));
                 EXPECT_EQ(T(t).DebugCount(" pointer : "), 257);
                 EXPECT_EQ(T(t).DebugCount("NOT FOUND"), 0);
             }},
        Case{"DoubleLoad",
             [](PrinterTest&) {
                 const std::string path = StandIn("BreloCommP.so");
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(path));
                 ASSERT_EQ(b.OpenDevice(0, 0), 0);
                 const BHANDLE h = b.DeviceHandle();
                 EXPECT_TRUE(b.Load(path));
                 EXPECT_EQ(b.DeviceHandle(), h);  // the device and last result stay
                 EXPECT_EQ(b.GetLastResult(), 0);
                 b.Unload();
                 EXPECT_FALSE(b.IsLoaded());
                 EXPECT_FALSE(Mapped(path));
             }},
        Case{"FailedReloadLeavesNothingBound",
             [](PrinterTest& t) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
                 ASSERT_EQ(b.OpenDevice(0, 0), 0);
                 EXPECT_FALSE(b.Load(Variant("NoSuchLibrary.so")));
                 EXPECT_FALSE(b.IsLoaded());
                 EXPECT_FALSE(b.IsOpened());
                 EXPECT_EQ(b.m_pfnCardMove, nullptr);
                 EXPECT_TRUE(T(t).Called("BreloP_CloseDevice"));
             }},
        Case{"OpenWhileOpen",
             [](PrinterTest& t) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
                 ASSERT_EQ(b.OpenDevice(0, 0), 0);
                 const BHANDLE h = b.DeviceHandle();
                 ASSERT_NE(h, 0u);
                 T(t).vp().ClearCallLog();
                 EXPECT_EQ(b.OpenDevice(0, 0), -1);
                 EXPECT_EQ(b.GetLastResult(), -1);
                 EXPECT_EQ(b.DeviceHandle(), h);
                 EXPECT_TRUE(T(t).vp().CallLog().empty());
                 // Opening for printing calls the library and takes its handle.
                 EXPECT_EQ(b.DCLOpenDevice(kPrinterP, 1, 2), 0);
                 EXPECT_TRUE(T(t).Called("BreloPDCL_OpenDevice"));
                 EXPECT_NE(b.DeviceHandle(), h);
             }},
        Case{"CloseWithError",
             [](PrinterTest& t) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
                 ASSERT_EQ(b.DCLOpenDevice(kPrinterP, 1, 2), 0);
                 T(t).vp().InjectResult("BreloPDCL_CloseDevice", BL_F_DEVIO);
                 EXPECT_EQ(b.DCLCloseDevice(), BL_F_DEVIO);
                 EXPECT_EQ(b.GetLastResult(), BL_F_DEVIO);
                 EXPECT_EQ(b.DeviceHandle(), 0u);
                 EXPECT_FALSE(b.IsOpened());
                 EXPECT_EQ(b.CloseDevice(), -1);  // nothing left to close
             }},
        Case{"UnloadWithOpenDevice",
             [](PrinterTest& t) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
                 ASSERT_EQ(b.DCLOpenDevice(kPrinterP, 1, 2), 0);
                 T(t).vp().ClearCallLog();
                 b.Unload();
                 EXPECT_EQ(T(t).vp().CallNames(), std::vector<std::string>{"BreloP_CloseDevice"});
                 EXPECT_FALSE(b.IsLoaded());
                 EXPECT_EQ(T(t).vp().OpenHandleCount(), 0u);
                 b.Unload();
                 EXPECT_EQ(T(t).vp().CallLog().size(), 1u);
             }},
        Case{"GetVersionSelectsTheModule",
             [](PrinterTest& t) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
                 char16_t text[32] = {};
                 std::int32_t length = 32;
                 EXPECT_EQ(b.GetVersion(text, &length, 0x40), -1);  // closed: no module selected
                 EXPECT_TRUE(T(t).vp().CallLog().empty());
                 ASSERT_EQ(b.DCLOpenDevice(kPrinterP, 1, 2), 0);
                 T(t).vp().ClearCallLog();
                 EXPECT_EQ(b.GetVersion(text, &length, 0x40), 0);
                 EXPECT_EQ(std::u16string(text), u"10300");
                 EXPECT_EQ(length, 5);
                 const auto log = T(t).vp().CallLog();
                 ASSERT_EQ(log.size(), 2u);
                 EXPECT_EQ(log[0].entry, "BreloP_ExSelectDevice");
                 EXPECT_EQ(log[0].args, "0x40");
                 EXPECT_EQ(log[1].entry, "BreloP_GetVersion");
                 // The version's result counts even when the selection failed.
                 length = 32;
                 EXPECT_EQ(b.GetVersion(text, &length, 0x33), 0);
                 EXPECT_NE(T(t).vp().CallLog()[2].result, 0);
                 T(t).vp().InjectResult("BreloP_GetVersion", BL_F_DEVIO);
                 EXPECT_EQ(b.GetVersion(text, &length, 0x40), BL_F_DEVIO);
             }},
        Case{"DoublyBoundNames",
             [](PrinterTest&) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
                 EXPECT_NE(b.m_pfnDrawImage2, nullptr);
                 EXPECT_EQ(b.m_pfnDrawImage2, b.m_pfnExDrawImage);
                 EXPECT_EQ(b.m_pfnGetRFPCSCReaderName, b.m_pfnExRFPCSC_GetReaderName);
                 EXPECT_EQ(b.m_pfnGetICReaderInfo, b.m_pfnExIC_GetICReaderInfo);
                 EXPECT_EQ(b.m_pfnGetSIMReaderInfo, b.m_pfnExIC_GetSIMReaderInfo);
                 b.Unload();
                 EXPECT_EQ(b.m_pfnDrawImage2, nullptr);
             }},
        Case{"NotOfferedYetIsALibraryError",
             [](PrinterTest&) {
                 CBreloCommander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloCommP.so")));
                 ASSERT_EQ(b.OpenDevice(0, 0), 0);
                 EXPECT_EQ(b.OpenDocument(u"/tmp/no-such-design.cbd"), BL_F_INVALIDPARAM);
                 EXPECT_EQ(b.CardFlipStay(0, 0), BL_F_NOTSUPPORTYET);
                 EXPECT_EQ(b.GetLastResult(), BL_F_NOTSUPPORTYET);
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class Comm2Rules : public CommPRules {};
TEST_P(Comm2Rules, Holds) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Comm2Rules,
    ::testing::Values(
        Case{"LoadsQuietly",
             [](PrinterTest& t) {
                 CBreloComm2Commander b;
                 EXPECT_TRUE(b.Load(StandIn("BreloComm2.so")));
                 EXPECT_TRUE(T(t).Boxes().empty());
                 EXPECT_TRUE(T(t).Debug().empty());
             }},
        Case{"MissingOptionalEntry",
             [](PrinterTest& t) {
                 CBreloComm2Commander b;
                 ASSERT_TRUE(b.Load(Variant("BreloComm2_noKioskStatus.so")));
                 EXPECT_TRUE(T(t).Boxes().empty());
                 ASSERT_EQ(b.OpenDevice2(0, 0), 0);
                 EXPECT_EQ(b.KioskStatus(0, 0, 0, 0), -1);
                 EXPECT_EQ(b.GetLastResult(), -1);
                 EXPECT_FALSE(T(t).Called("BreloKiosk_Status"));
             }},
        Case{"MissingRequiredEntriesReported",
             [](PrinterTest& t) {
                 const std::string path = Variant("BreloComm2_noSBSEnd.so");
                 CBreloComm2Commander b;
                 EXPECT_FALSE(b.Load(path));
                 EXPECT_EQ(T(t).Boxes(),
                           std::vector<std::string>{"Below is missing dll functions ...\nm_pfnSBSEnd\nm_pfnExIC_GetATR\n"});
                 EXPECT_FALSE(b.IsLoaded());
                 EXPECT_FALSE(Mapped(path));
             }},
        Case{"MissingDoublyBoundName",
             [](PrinterTest& t) {
                 CBreloComm2Commander b;
                 EXPECT_FALSE(b.Load(Variant("BreloComm2_noRFPCSCReaderName.so")));
                 EXPECT_EQ(T(t).Boxes(), std::vector<std::string>{"Below is missing dll functions ...\n"
                                                                  "m_pfnGetRFPCSCReaderName\n"
                                                                  "m_pfnExRFPCSC_GetReaderName\n"});
             }},
        Case{"MissingFile",
             [](PrinterTest& t) {
                 CBreloComm2Commander b;
                 EXPECT_FALSE(b.Load(Variant("NoSuchLibrary.so")));
                 EXPECT_FALSE(b.IsLoaded());
                 EXPECT_TRUE(T(t).Boxes().empty());
             }},
        Case{"OpenWhileOpen",
             [](PrinterTest& t) {
                 CBreloComm2Commander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloComm2.so")));
                 ASSERT_EQ(b.OpenDevice2(0, 0), 0);
                 const BHANDLE h = b.DeviceHandle();
                 EXPECT_EQ(b.OpenDevice2(0, 0), -1);
                 EXPECT_EQ(b.DeviceHandle(), h);
                 EXPECT_EQ(b.DCLOpenDevice4(kPrinterK, 1, 1, nullptr, 0, nullptr, 0), 0);
                 EXPECT_TRUE(T(t).Called("BreloDCL_OpenDevice4"));
                 EXPECT_NE(b.DeviceHandle(), h);
             }},
        Case{"DeviceListWithoutDevice",
             [](PrinterTest& t) {
                 CBreloComm2Commander idle;
                 BreloDeviceList list{};
                 EXPECT_EQ(idle.ExGetDeviceList2(&list, 11), -1);
                 EXPECT_EQ(idle.GetLastResult(), 0);
                 CBreloComm2Commander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloComm2.so")));
                 EXPECT_EQ(b.ExGetDeviceList2(&list, 11), 0);
                 EXPECT_TRUE(T(t).Called("BreloCommEx_GetDeviceList2"));
                 EXPECT_EQ(list.count, 2);
             }},
        Case{"HandleWithoutDeviceTest",
             [](PrinterTest& t) {
                 CBreloComm2Commander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloComm2.so")));
                 std::int32_t max = 0;
                 EXPECT_EQ(b.MagBitModeGetMaxSize2(210, &max), 0);
                 const auto log = T(t).vp().CallLog();
                 ASSERT_EQ(log.size(), 1u);
                 EXPECT_EQ(log[0].entry, "BreloComm_MagBitModeGetMaxSize2");
                 EXPECT_EQ(log[0].handle, 0u);
                 EXPECT_GT(max, 0);
             }},
        Case{"ConstantAdded",
             [](PrinterTest& t) {
                 CBreloComm2Commander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloComm2.so")));
                 std::int32_t id = 0;
                 EXPECT_EQ(b.ExGetLastPrnId(&id), -1);  // no device
                 ASSERT_EQ(b.OpenDevice2(0, 0), 0);
                 b.ExGetLastPrnId(&id);
                 const auto log = T(t).vp().CallLog();
                 ASSERT_FALSE(log.empty());
                 EXPECT_EQ(log.back().entry, "BreloCommEx_GetLastPrnId");
                 EXPECT_EQ(log.back().args, "&, 0");
                 EXPECT_EQ(log.back().result, BL_F_NOTSUPPORTYET);
             }},
        Case{"UnloadClosesDeviceOfPrintOpen",
             [](PrinterTest& t) {
                 CBreloComm2Commander b;
                 ASSERT_TRUE(b.Load(StandIn("BreloComm2.so")));
                 ASSERT_EQ(b.DCLOpenDevice4(kPrinterK, 1, 1, nullptr, 0, nullptr, 0), 0);
                 T(t).vp().ClearCallLog();
                 b.Unload();
                 EXPECT_EQ(T(t).vp().CallNames(), std::vector<std::string>{"BreloComm_CloseDevice"});
                 EXPECT_EQ(T(t).vp().OpenHandleCount(), 0u);
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
