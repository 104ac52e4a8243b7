// The printer driver and spooler of the family printers, as the program
// sees them: the printer queues with their ports, driver names, attributes
// and stored printer settings records (DEVMODE: the 220-byte public part
// followed by the driver's extra bytes), the settings query and output, the
// driver's private escape (identification and panel announcements) and
// device contexts with their resolution and physical offsets.
//
// Configured from $BRELO_ROOT/printers.ini, beside the virtual printer's
// own sections:
//   [Spooler]   Count=<n>
//   [Queue<k>]  (k = 1..n)
//     Name=                   printer (queue) name
//     Port=                   port name (default "USB001")
//     Driver=                 driver name (default "Brelo Card Printer Driver")
//     Type=0|4|5|6|8          driver model type; 0: not a family driver
//     Attributes=<number>     attribute word (decimal or 0x hex)
//     Connection=0|1          a network connection instead of a local queue
//     Dpi=300|600             LOGPIXELSX/Y of its device contexts
//     OffsetX=, OffsetY=      PHYSICALOFFSETX/Y in device pixels
//     Answer=Family|None|Wrong   how the driver answers the identification
//                             (Wrong: a first byte other than 'v')
//     DevMode=<file>          stored DEVMODE bytes (relative to $BRELO_ROOT);
//                             default: made for the driver model type
//     DriverExtra=<n>         extra bytes of a made DEVMODE of type 0
//   [Driver]    Multiplier4=, Multiplier5=, Multiplier6=, Multiplier8=
//                             the identification multipliers the driver
//                             answers with (decimal or 0x hex)
//
// Every call is safe from any thread; tests inspect the escapes recorded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace brelo::printsys {

inline constexpr int kDevModePublicSize = 220;
inline constexpr int kDriverCoreSize = 564;
inline constexpr int kDriverEscape = 0x27000000;

// Private area sizes of the driver's four layouts.
inline constexpr int kAreaN = 12976;
inline constexpr int kAreaT = 12976;
inline constexpr int kAreaP = 24936;
inline constexpr int kAreaM = 12432;
// The layout area size of a driver model type (or model code).
int PrivateAreaSize(int modelType);

// Default identification multipliers of the family's drivers.
std::uint32_t DefaultMultiplier(int modelType);

// DocumentProperties modes.
inline constexpr std::uint32_t DM_OUT_BUFFER = 2;
inline constexpr std::uint32_t DM_IN_BUFFER = 8;

// GetDeviceCaps indexes.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

// Printer attribute bits.
inline constexpr std::uint32_t PRINTER_ATTRIBUTE_DEFAULT = 0x4;
inline constexpr std::uint32_t PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x400;

struct PrinterInfo {
    std::u16string printerName;
    std::u16string portName;
    std::u16string driverName;
    std::uint32_t attributes = 0;
    std::vector<std::uint8_t> devMode;  // public part + driver extra
};

enum EnumFlags : std::uint32_t { PRINTER_ENUM_LOCAL = 2, PRINTER_ENUM_CONNECTIONS = 4 };

// Reads $BRELO_ROOT/printers.ini again; queues, device contexts and the
// recorded escapes are dropped.
void Configure();
bool Configure(const std::string& path);

// The queues of the kind asked (local, connections or both).
std::vector<PrinterInfo> EnumPrinters(std::uint32_t flags);
// One queue by its exact name; false when there is none.
bool GetPrinter(const std::u16string& name, PrinterInfo* out);

// With mode 0: the DEVMODE size of the printer, or -1 for an unknown name.
// With DM_OUT_BUFFER: copies the printer's DEVMODE (merged with `in` when
// DM_IN_BUFFER is set too: its public part and, when its sizes match, its
// driver bytes) into `out`, which must hold the size; returns 1, -1 on an
// unknown name or a missing buffer.
std::int32_t DocumentProperties(const char16_t* deviceName, void* out, const void* in, std::uint32_t mode);
// Replaces a printer's stored DEVMODE (tests, and a set-up written back).
bool SetPrinterDevMode(const std::u16string& name, const std::vector<std::uint8_t>& devMode);

// Device and information contexts; 0 when the printer is unknown.
using HDC = std::intptr_t;
HDC CreateIC(const char16_t* deviceName);
HDC CreateDC(const char16_t* deviceName, const void* devMode);
bool DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
// The driver's escapes: 0x27000000 with a 5-byte "v" request answers the
// identification; with a 1-byte input records a panel announcement. Returns
// the bytes answered (0 when the driver does not answer), -1 for a bad
// context or an escape the driver does not know.
int ExtEscape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out);

// Test view: the panel letters announced on a printer, in order.
std::string RecordedPanels(const std::u16string& name);
void ClearRecordedPanels();
// The random word of the last identification request the driver answered.
std::uint32_t LastIdentChallenge();
std::size_t OpenContextCount();

}  // namespace brelo::printsys
