// Printer lookup: the family's printers in the spooler and in the device
// lists of the two printer libraries, the printer model code, and the
// DEVMODE / DEVNAMES handles of a printer for the print set-up. Free
// functions without state; the library reads go through the program-wide
// binders (g_BreloCommander, g_BreloComm2Commander).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/DriverSettings.h"
#include "driver/PrintSystem.h"
#include "printlib/BreloTypes.h"

namespace PrtUtils {

// Printer model codes; they select the library, the engine's steps and the
// status decoder everywhere in the program.
enum ModelCode : std::int32_t {
    kModelNone = 0,
    kModelBreloJ = 1,
    kModelBreloK = 2,
    kModelBreloL = 3,
    kModelBreloM = 4,
    kModelBreloN = 5,
    kModelBreloP = 6,
    kModelBreloPX = 7,
    kModelBreloT = 8,
};
// "BRELO-J" .. "BRELO-T" by code; empty for another code.
std::u16string ModelNameText(std::int32_t model);
// True for the two models driven through BreloCommP (6, 7).
bool IsBreloCommPModel(std::int32_t model);

// Product ids of the model lines as the printers report them (bits 4 and
// up; the low four bits are a revision). The BRELO-P line covers the laser
// printers too.
namespace ProductLine {
inline constexpr std::int32_t kBreloJ = 0x010;
inline constexpr std::int32_t kBreloL = 0x020;
inline constexpr std::int32_t kBreloN = 0x050;
inline constexpr std::int32_t kBreloM = 0x02E;  // and 0x02F
inline constexpr std::int32_t kBreloK = 0x030;  // and 0x031
inline constexpr std::int32_t kBreloT = 0x080;
inline constexpr std::int32_t kBreloP = 0x120;
}  // namespace ProductLine
// The model code of a product id and device name (0 for an unknown id).
std::int32_t ModelFromProductId(std::int32_t productId, const std::u16string& deviceName);

// A DEVNAMES block: wDriverOffset, wDeviceOffset, wOutputOffset, wDefault,
// then the three names (offsets in UTF-16 units from the block's start).
struct DevNamesHandle {
    std::vector<std::uint8_t> bytes;
};

// Spooler queues of the family drivers and others, in spooler order.
std::vector<brelo::printsys::PrinterInfo> EnumLocalPrinters();
std::vector<brelo::printsys::PrinterInfo> EnumConnectedPrinters();

// The identified printer with the best score: +1 queue not direct (bit 0x80
// clear), +1 shared or a connection, +2 attribute word exactly 4; the first
// of the best wins. Name and port are cut to 63 characters.
bool FindDefaultCardPrinter(std::u16string* name, std::u16string* port);
// The first local printer, then connection, of exactly that name.
bool FindPrinterByName(std::u16string& name, std::u16string* port);
// Completes a printer name cut short (a DEVMODE holds 32 characters): the
// shortest local printer, then connection, whose name begins with `name`
// (without regard to case) and whose driver is a family driver. True with
// `name` and `*port` replaced; false with both unchanged.
bool ResolvePrinterFullName(std::u16string& name, std::u16string* port);
// The DEVMODE (public part and driver bytes) and DEVNAMES of a printer.
// A name over 32 characters ("M0125") or an unknown printer ("M0126")
// shows an error box; a port that differs from a non-empty `port` fails
// silently.
bool GetPrinterDevice(const std::u16string& name, DevNamesHandle* names, DevModeHandle* devMode,
                      const std::u16string& port);
// The spooler record of a printer; false when it cannot be opened.
bool LoadPrinterInfo2(const std::u16string& name, brelo::printsys::PrinterInfo* out);
// True when the printer exists and its queue is not direct (bit 0x80 clear).
bool TestPrinterAttributes(const std::u16string& name);
// True when the printer's port (after its first "IP_", when it has one)
// equals the address and the attribute test passes.
bool MatchPrinterIpPort(const std::u16string& name, const std::u16string& address);

// Model code and queue mode of a library device name; false (outputs
// untouched) when the product id names no model.
bool GetPrinterModel(const std::u16string& deviceName, std::int32_t out[2]);
// The same for a printer name, through the library's device list.
bool FindPrinterModel(const std::u16string& printerName, std::int32_t out[2]);
// BreloComm2's list first, then BreloCommP's devices that it lacks: the
// out list is `second` followed by the new entries of `first` (at most 32).
BreloDeviceList& MergeDeviceLists(BreloDeviceList& out, BreloDeviceList first, BreloDeviceList second);
// The devices of both program-wide library bindings, merged as above
// (BreloCommP's entries first); returns what BreloCommP's list read gave.
std::int32_t ReadDeviceLists(BreloDeviceList& out);
// Counts the printer modules (high nibble 4) of the chosen BRELO-P device:
// `*dual` = 1 with more than one. The filter's second "_" field picks the
// device by its id text; an empty filter takes the first BRELO-P device.
bool CheckConnectedModules(std::int32_t* dual, const std::u16string& filter);

// True when "BRELO-P" occurs in the name (case-sensitive).
bool IsBreloPPrinterName(const std::u16string& name);
// True when the name, without a parenthesised suffix and the blank before
// it, names a printer whose driver model type is 8.
bool IsBreloTSizePrinter(const std::u16string& name);
// True when "h" or "H" occurs in the name.
bool IsHighDpiPrinterName(const std::u16string& name);

}  // namespace PrtUtils

// The document's printer setup calls these by their plain names.
using PrtUtils::IsBreloPPrinterName;
using PrtUtils::IsBreloTSizePrinter;
using PrtUtils::IsHighDpiPrinterName;
using PrtUtils::ResolvePrinterFullName;
