// Barcode symbologies: the constant table of numbers, 8-byte codes and
// display names, and the lookups over it.
#pragma once
#include <cstdint>

struct BarcodeSymbology {
    int32_t number;       // kind = number / 1000: 0 linear, 1 two-dimensional
    uint64_t code;        // stored least significant byte first
    const char16_t* name; // display name
};

// 17 rows and an end row whose number is -1.
extern const BarcodeSymbology BarcodeSymbologyTable[18];

// Codes of the rows, for the drawing dispatch and the callers.
namespace BarcodeCode {
constexpr uint64_t Code39_12 = 0x434F444533393132ULL;
constexpr uint64_t Code39_13 = 0x434F444533393133ULL;
constexpr uint64_t Code39Ext_12 = 0x4333394558543132ULL;
constexpr uint64_t Code39Ext_13 = 0x4333394558543133ULL;
constexpr uint64_t Ean8 = 0x45414E3820202020ULL;
constexpr uint64_t Ean13 = 0x45414E3133202020ULL;
constexpr uint64_t Itf = 0x4954462020202020ULL;
constexpr uint64_t Ean128 = 0x45414E3128202021ULL;
constexpr uint64_t Code128A = 0x434F444531323841ULL;
constexpr uint64_t Code128B = 0x434F444531323842ULL;
constexpr uint64_t Code128C = 0x434F444531323843ULL;
constexpr uint64_t Codabar = 0x434F444041405220ULL;
constexpr uint64_t Pdf417 = 0x5044463431372020ULL;
constexpr uint64_t MicroPdf417 = 0x4D50444634313720ULL;
constexpr uint64_t DataMatrix = 0x4441544D41545258ULL;
constexpr uint64_t QrCode = 0x5152434F44452020ULL;
constexpr uint64_t MaxiCode = 0x4D415849434F4445ULL;
}  // namespace BarcodeCode

// Names compare without regard to case; the first matching row wins.
int BarcodeKindByName(const char16_t* name);
int BarcodeKindByCode(uint64_t code);
uint64_t BarcodeNumberToCode(int number);
uint64_t BarcodeNameToCode(const char16_t* name);
int BarcodeNumberByCode(uint32_t low, uint32_t high);
const char16_t* BarcodeNameByNumber(int number);
const char16_t* BarcodeCodeToName(uint64_t code);
// Symbology index of designs older than 1.0.8 (0..14) to a code; 0 when none.
uint64_t BarcodeCodeFromOldIndex(int index);
