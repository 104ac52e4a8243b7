// Types and records that cross the boundary to the printer communication
// libraries (BreloCommP.so, BreloComm2.so). Fixed-width fields, UTF-16
// texts as char16_t, little-endian; sizes and key offsets are checked below.
#pragma once
#include <cstddef>
#include <cstdint>

// Device handle written by the libraries' open functions; 0 means none.
using BHANDLE = std::uint32_t;

// An argument of an entry whose meaning no caller of ours fixes: "a 32-bit
// value or a pointer" in the libraries' own declarations. It is carried
// pointer-wide so that either kind reaches the library intact.
using BVAL = std::intptr_t;

// Result codes of the libraries (0 is success). -1 is never one of them:
// it is the binders' own refusal.
constexpr std::int32_t BL_OK = 0;
constexpr std::int32_t BL_REFUSED = -1;
constexpr std::int32_t BL_F_FOUNDNODEV = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t BL_F_NOTEXISTDEV = static_cast<std::int32_t>(0x80000003u);
constexpr std::int32_t BL_F_INVALIDPARAM = static_cast<std::int32_t>(0x80000004u);
constexpr std::int32_t BL_F_DEVOPENFAILED = static_cast<std::int32_t>(0x80000005u);
constexpr std::int32_t BL_F_DEVIO = static_cast<std::int32_t>(0x80000006u);
constexpr std::int32_t BL_F_INVALIDHANDLE = static_cast<std::int32_t>(0x80000008u);
constexpr std::int32_t BL_F_CARDISINSIDE = static_cast<std::int32_t>(0x80000009u);
constexpr std::int32_t BL_F_NOCARDISINSIDE = static_cast<std::int32_t>(0x8000000Au);
constexpr std::int32_t BL_F_HOPPEREMPTY = static_cast<std::int32_t>(0x8000000Bu);
constexpr std::int32_t BL_F_WAITTIMEOUT = static_cast<std::int32_t>(0x8000000Du);
constexpr std::int32_t BL_F_ERRORSTATUS = static_cast<std::int32_t>(0x8000000Fu);
constexpr std::int32_t BL_F_MAGRW = static_cast<std::int32_t>(0x80000018u);
constexpr std::int32_t BL_F_PRINT = static_cast<std::int32_t>(0x8000001Au);
constexpr std::int32_t BL_F_EMPTYRIBBON = static_cast<std::int32_t>(0x8000001Du);
constexpr std::int32_t BL_F_FIELDNOTFOUND = static_cast<std::int32_t>(0x80000025u);
constexpr std::int32_t BL_F_DEVNOTOPENED = static_cast<std::int32_t>(0x8000002Au);
constexpr std::int32_t BL_F_NOTSUPPORTYET = static_cast<std::int32_t>(0x80000041u);
constexpr std::int32_t BL_F_INSUFFICIENTBUF = static_cast<std::int32_t>(0x80000042u);
constexpr std::int32_t BL_F_CARDMOVE = static_cast<std::int32_t>(0x80000351u);
constexpr std::int32_t BL_F_MOVEPOSITION = static_cast<std::int32_t>(0x80000352u);
constexpr std::int32_t BL_F_SETENCCONFIG = static_cast<std::int32_t>(0x80000353u);
constexpr std::int32_t BL_F_ENCODING = static_cast<std::int32_t>(0x80000354u);
constexpr std::int32_t BL_F_NOTEXISTMODULE = static_cast<std::int32_t>(0x80000355u);
constexpr std::int32_t BL_F_MODULEBUSY = static_cast<std::int32_t>(0x80000359u);

// One entry of a device list.
struct BreloDeviceListEntry {
    char16_t name[192];        // a name of the device (printer name)
    char16_t idText[64];       // the device's id text
    char16_t deviceName[256];  // device name passed to the info and open entries
    std::int32_t productId;
};
static_assert(sizeof(BreloDeviceListEntry) == 1028);
static_assert(offsetof(BreloDeviceListEntry, idText) == 384);
static_assert(offsetof(BreloDeviceListEntry, deviceName) == 512);
static_assert(offsetof(BreloDeviceListEntry, productId) == 1024);

constexpr int kBreloMaxDevices = 32;
struct BreloDeviceList {
    std::int32_t count;
    BreloDeviceListEntry entries[kBreloMaxDevices];
};
static_assert(sizeof(BreloDeviceList) == 32900);
static_assert(offsetof(BreloDeviceList, entries) == 4);

struct BreloDeviceInfo {
    char16_t deviceName[128];
    char16_t status[128];  // "OFFLINE" when the printer is off line
    std::int32_t mode;
    std::int32_t productId;
    std::uint8_t reserved[912];
    char16_t icReader1[64];
    char16_t icReader2[64];
    char16_t rfReader1[64];
    char16_t rfReader2[64];
};
static_assert(sizeof(BreloDeviceInfo) == 1944);
static_assert(offsetof(BreloDeviceInfo, status) == 256);
static_assert(offsetof(BreloDeviceInfo, mode) == 512);
static_assert(offsetof(BreloDeviceInfo, productId) == 516);
static_assert(offsetof(BreloDeviceInfo, icReader1) == 1432);
static_assert(offsetof(BreloDeviceInfo, icReader2) == 1560);
static_assert(offsetof(BreloDeviceInfo, rfReader1) == 1688);
static_assert(offsetof(BreloDeviceInfo, rfReader2) == 1816);

// Modules of one printer in chain order; the low byte of an entry is the
// module address (type in the high nibble: 0x1x input hopper, 0x4x printer,
// 0x5x laminator, 0x6x flipper with 0x62 the laser unit, 0x7x output hopper).
struct BreloPModuleList {
    std::int32_t count;
    std::uint16_t modules[32];
};
static_assert(sizeof(BreloPModuleList) == 68);

#pragma pack(push, 1)
struct BreloPJobInfo {
    std::int32_t jobId;
    std::uint8_t reserved[5];
    std::int32_t remaining;  // jobs still to print
};
#pragma pack(pop)
static_assert(sizeof(BreloPJobInfo) == 13);
static_assert(offsetof(BreloPJobInfo, remaining) == 9);

struct BreloPJobEvent {
    std::int32_t jobId;
    std::int32_t result;  // 0 when the card was printed, else a result code
    std::int32_t module;
};
using BreloPJobCallback = std::int32_t (*)(BreloPJobEvent*);

// Unit information of one object of the open design.
struct UnitInfo2 {
    std::int32_t request;  // callers set 2 before asking the library to fill it
    std::int32_t unitId;   // -1: no laid-out object
    std::int32_t kind;     // 16 picture, 32 text, 64 barcode
    std::uint8_t side;     // card side or module number
    std::uint8_t pad13[3];
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::int32_t rotation;
    std::uint8_t reserved36[8];
    std::int32_t ownBackground;
    std::uint32_t ownBackColor;
    std::uint8_t reserved52[4];
    std::uint32_t flags;
    std::int32_t zoomX;  // per 10000
    std::int32_t zoomY;
    std::int16_t contrast;
    std::int16_t brightness;
    std::uint8_t reserved72[4];
    std::uint16_t arrangement;
    std::uint8_t reserved78[2];
    std::int32_t offsetX;
    std::int32_t offsetY;
    std::uint8_t zoomMethod;
    std::uint8_t reserved89[7];
    std::int32_t autoPortrait;
    std::int32_t autoEffect;
    std::uint8_t reserved104[220];
};
static_assert(sizeof(UnitInfo2) == 324);
static_assert(offsetof(UnitInfo2, side) == 12);
static_assert(offsetof(UnitInfo2, x) == 16);
static_assert(offsetof(UnitInfo2, rotation) == 32);
static_assert(offsetof(UnitInfo2, ownBackground) == 44);
static_assert(offsetof(UnitInfo2, ownBackColor) == 48);
static_assert(offsetof(UnitInfo2, flags) == 56);
static_assert(offsetof(UnitInfo2, zoomX) == 60);
static_assert(offsetof(UnitInfo2, zoomY) == 64);
static_assert(offsetof(UnitInfo2, contrast) == 68);
static_assert(offsetof(UnitInfo2, brightness) == 70);
static_assert(offsetof(UnitInfo2, arrangement) == 76);
static_assert(offsetof(UnitInfo2, offsetX) == 80);
static_assert(offsetof(UnitInfo2, offsetY) == 84);
static_assert(offsetof(UnitInfo2, zoomMethod) == 88);
static_assert(offsetof(UnitInfo2, autoPortrait) == 96);
static_assert(offsetof(UnitInfo2, autoEffect) == 100);

// Header of the packed device-independent bitmaps the libraries hand out
// (24-bit rows follow, no colour table).
struct BreloBitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BreloBitmapInfoHeader) == 40);

// Sizes and field offsets of the settings and parameter blocks.
namespace BreloBlocks {
constexpr int kPrinterSettingsP = 25720;      // BreloCommP printer settings
constexpr int kOrientation = 76;              // int16, every settings block
constexpr int kRibbonP = 5024;                // int32
constexpr int kSecondRibbonP = 5056;          // int32
constexpr int kRibbon1P = 9176;               // int32
constexpr int kPrinterSettings2 = 13216;      // BreloComm2, first form
constexpr int kRibbon2 = 9080;                // int32 in the 13216-byte block
constexpr int kPrinterSettings2Large = 13760; // BreloComm2, second form
constexpr int kRibbon2Large = 5072;
constexpr int kPrinterSettings2Small = 13196;
constexpr int kRibbon2Small = 4508;
constexpr int kDevParam = 264;                // device parameter block
constexpr int kDevParamFlags = 100;           // uint32; bit 14: eject bin present
constexpr std::uint32_t kDevParamEjectBin = 1u << 14;
constexpr std::uint32_t kDevParamDownload = 1u << 19;  // firmware download allowed
constexpr int kVersionTextP = 32;             // characters
constexpr int kVersionText2 = 64;
}  // namespace BreloBlocks
