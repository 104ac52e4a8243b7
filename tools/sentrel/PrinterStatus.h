// Sentrel's reading of the card printers' status: the supported drivers,
// the values their driver publishes per queue, one record per printer and
// the panel texts the balloon paints, with the ribbon-low alarm rule.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace sentrel {

inline constexpr int kMaxPrinters = 16;
inline constexpr int kDriverRows = 65;

struct PrinterStatusRecord {
    std::int32_t online = 0;
    std::int32_t needsAttention = 0;
    std::int32_t driverIndex = 0;
    std::u16string printerName;       // up to 255 characters
    std::array<std::uint8_t, 64> printerId{};
    std::u16string serial;            // up to 63
    std::u16string firmwareVersion;   // up to 63
    std::u16string driverVersion;     // up to 63
    std::u16string line1;             // up to 31; 16 shown
    std::u16string line2;             // up to 31; 16 shown
    std::u16string line3;             // up to 255
    std::uint32_t remaining = 0;
    std::uint32_t capacity = 0;
    std::uint64_t statusWord = 0;
    std::uint64_t errorWord = 0;
    std::uint32_t printerType = 0;
    bool laminator = false;
    std::int32_t modelKind = 0;
    bool dual = false;
    std::array<std::uint32_t, 2> laminatorStatus{};
    std::uint32_t lockType = 0;
    std::uint32_t brandLow = 0, brandHigh = 0;
};

struct PrinterStatusTable {
    std::array<PrinterStatusRecord, kMaxPrinters> records{};
    std::uint32_t count = 0;
};

struct DisplayMode {
    bool off = false;
    bool popup = false;
    bool always = false;
    bool firstRun = false;
};

struct RibbonAlarmState {
    bool enabled = false;
    std::int32_t percent = 0;
    std::int32_t period = 0;
    std::int32_t maxCount = 0;
    std::int32_t printedSince = 0;
    std::uint32_t lastRemaining = 0;
    std::int32_t closedCount = 0;
    std::int32_t lastKind = 0;
    bool pictureMode = false;
    bool newAlarm = false;
};

// One row of the driver table: the driver's name and its panel name rule.
enum class VariantRule { None, Replace, Append, Whole };
struct DriverRow {
    const char16_t* driverName;   // "" matches no queue
    const char16_t* designation;  // the model designation (uncentred)
    VariantRule rule;
    const char16_t* whole[3];     // laminator, dual and single names (Whole)
};
const DriverRow& DriverTableRow(int row);
// Row of an exact driver name, -1 when none.
int FindDriverRow(const std::u16string& driverName);

// The lowest error number of w's low 32 bits under the error mask, 32 when none.
int ErrorNumber(std::uint64_t w);
// Detail text of an error number ("" for 30, 31 and 32).
std::u16string DetailText(int n);
// The digits of a version text without its dots (at most 9) as a number.
int FirmwareNumber(const std::u16string& version);
// 3 or 4 when a model word starts at position 0..9 of the name, else 1.
int KindOfPrinterName(const std::u16string& name);
// The panel name (16 characters) of a record.
std::u16string PanelName(const PrinterStatusRecord& r);
// Centres a text in a 16-character field.
std::u16string Centred16(const std::u16string& text);

// The state a read carries from one call to the next, owned by the balloon.
struct StatusReader {
    DisplayMode* mode = nullptr;
    RibbonAlarmState* alarm = nullptr;
    bool* pendingError = nullptr;
    std::u16string* pendingText = nullptr;

    void ReadPrinterStatus(PrinterStatusTable& table);
    static void BuildPanelText(PrinterStatusRecord& r);

private:
    void CheckRibbonAlarm(PrinterStatusRecord& r);
    void TakeErrorMessage(const std::u16string& queue);
};

}  // namespace sentrel
