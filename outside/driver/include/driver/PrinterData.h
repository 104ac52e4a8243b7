// The spooler's printer-data side: the queues listed at level 2, printer
// handles, the values the family driver publishes for each queue and the
// driver's version.
//
// The values live in the registry store under
//   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\<queue>\PrinterDriverData
// ("PrinterID", "PrinterSerial", "PrinterVersion", "PrinterStatus",
// "LaminatorStatus" as bytes, "PrinterType" and "LockType" as 32-bit words,
// "ErrorMessage" as a text). The driver (or a test) writes them with one
// PublishPrinterData call; the virtual printer's state is turned into them
// by PublishDeviceState.
//
// The driver's version is the key DriverVersion=a.b.c.d of the queue's
// [Queue<k>] section in printers.ini (default 1.0.0.0).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brelo::printsys {

using PrinterHandle = std::intptr_t;

// Result codes of GetPrinterDataW.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_INVALID_LEVEL = 124;
inline constexpr std::uint32_t ERROR_MORE_DATA = 234;
// Value types.
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

inline constexpr std::uint32_t PRINTER_ACCESS_USE = 0x8;

struct PRINTER_INFO_2 {
    std::u16string pPrinterName;
    std::u16string pPortName;
    std::u16string pDriverName;
    std::uint32_t Attributes = 0;
};

struct DRIVER_INFO_6 {
    std::u16string pName;
    std::uint64_t dwlDriverVersion = 0;  // four 16-bit parts, most significant first
};

// The queues of the kind asked at level 2 (other levels: false).
bool EnumPrintersW(std::uint32_t flags, std::uint32_t level, std::vector<PRINTER_INFO_2>* out);
// Opens a queue by its exact name; false for an unknown one.
bool OpenPrinterW(const std::u16string& name, PrinterHandle* handle, std::uint32_t desiredAccess = PRINTER_ACCESS_USE);
bool ClosePrinter(PrinterHandle handle);
// Copies a published value into `data` (of `size` bytes); `*needed` gets
// its size. ERROR_MORE_DATA when it does not fit (nothing copied),
// ERROR_FILE_NOT_FOUND when it is missing.
std::uint32_t GetPrinterDataW(PrinterHandle handle, const std::u16string& valueName, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t size, std::uint32_t* needed);
// Level 6 only.
bool GetPrinterDriverW(PrinterHandle handle, std::uint32_t level, DRIVER_INFO_6* out);
std::size_t OpenPrinterCount();

// The registry key of a queue's driver data.
std::u16string PrinterDriverDataKey(const std::u16string& queue);

// What the driver publishes for one queue; a value left empty (or unset)
// is removed, so a reader finds it missing.
struct PrinterDriverData {
    std::vector<std::uint8_t> printerId;
    std::string serial;                       // 8-bit characters, no terminator
    std::string version;                      // stored with its terminator
    std::vector<std::uint8_t> status;         // the 64-byte status block
    std::optional<std::uint32_t> printerType;
    std::optional<std::uint32_t> lockType;
    std::vector<std::uint8_t> laminatorStatus;
    std::u16string errorMessage;              // empty: leaves an existing one alone
};
bool PublishPrinterData(const std::u16string& queue, const PrinterDriverData& data);

// Status block layouts of the driver's printer kinds.
enum class StatusLayout { Kind3, Kind4, Kind1 };
struct StatusFields {
    std::uint64_t statusWord = 0;
    std::uint64_t errorWord = 0;
    std::uint32_t capacity = 0;   // kind 1 keeps capacity / 10 in one byte
    std::uint32_t remaining = 0;
    std::uint8_t brandLow = 0, brandHigh = 0;
};
std::vector<std::uint8_t> MakeStatusBlock(StatusLayout layout, const StatusFields& f);

// The virtual printer's device state as the driver reports it.
struct DeviceState {
    bool jammed = false;
    std::int32_t jamStep = 2;  // error bit of the card path's step that failed (0-31)
    bool ribbonEmpty = false;
    bool cardInside = false;
    std::int32_t ribbonRemaining = 0;
    std::int32_t ribbonCapacity = 0;
    std::u16string errorMessage;  // why an encoding failed; empty: leaves an existing one alone
};
// Publishes a device's state for a queue in the kind-1 layout: a card
// inside sets the printing bit (12); a jam sets the error bit of its step
// instead (the card is stuck, not printing); an empty ribbon sets error
// bit 20 and a remaining count of 0; a ribbon that is not counted
// (capacity 0) is published with capacity 0 and the largest remaining
// count, as a printer without a ribbon counter reports it; an error
// message becomes "ErrorMessage".
bool PublishDeviceState(const std::u16string& queue, const DeviceState& state, const std::string& serial,
                        const std::string& version);

}  // namespace brelo::printsys
