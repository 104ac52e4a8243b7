// The barcode symbology table and its lookups by name, 8-byte code and
// number, with the older names and indexes that old designs still use.
#include "model/BarcodeTable.h"

#include <platform/Text.h>

#include <string_view>

// Converts between symbology names, codes and numbers by scanning one constant table. Three row
// finders walk it up to the end row, whose number -1 stops the loop, and return the row or null.
// The public lookups take one field from that row, or a failure value of -1, 0 or null. Old
// indexes take a longer way: the index gives a name, and the name is matched against the rows and
// their aliases.
const BarcodeSymbology BarcodeSymbologyTable[18] = {
    {0, BarcodeCode::Code39_12, u"Code39(1:2)"},
    {1, BarcodeCode::Code39_13, u"Code39(1:3)"},
    {2, BarcodeCode::Code39Ext_12, u"Code39Ext(1:2)"},
    {3, BarcodeCode::Code39Ext_13, u"Code39Ext(1:3)"},
    {4, BarcodeCode::Ean8, u"EAN8"},
    {5, BarcodeCode::Ean13, u"EAN13"},
    {6, BarcodeCode::Itf, u"ITF"},
    {7, BarcodeCode::Ean128, u"EAN128"},
    {8, BarcodeCode::Code128A, u"Code128(A)"},
    {9, BarcodeCode::Code128B, u"Code128(B)"},
    {10, BarcodeCode::Code128C, u"Code128(C)"},
    {11, BarcodeCode::Codabar, u"Codabar"},
    {1000, BarcodeCode::Pdf417, u"PDF 417"},
    {1001, BarcodeCode::MicroPdf417, u"MicroPDF 417"},
    {1002, BarcodeCode::DataMatrix, u"DataMatrix"},
    {1003, BarcodeCode::QrCode, u"QR Code"},
    {1004, BarcodeCode::MaxiCode, u"MaxiCode"},
    {-1, 0, nullptr},
};

namespace {

// Further names accepted for a row when old symbology indexes are converted.
struct Alias {
    int32_t number;
    const char16_t* name;
};
// The numbers refer to the number field of a row, not to its position in the table, and one row
// may have several aliases.
const Alias BarcodeAliasTable[] = {
    {4, u"JAN8"}, {4, u"EAN/JAN8"}, {5, u"JAN13"}, {5, u"EAN/JAN13"},
    {11, u"NW-7"}, {11, u"Code 2of7"},
};

// The position in this array is the old index, so the order must stay. Index 3 is EAN8 here, while
// the table gives EAN8 the number 4. The spelling "Maxicode" still finds its row because case is
// ignored.
const char16_t* const OldIndexNames[15] = {
    u"Code39(1:2)", u"Code39(1:3)", u"Code39(2:3)", u"EAN8", u"EAN13",
    u"ITF", u"EAN128", u"Code128(A)", u"Code128(B)", u"Code128(C)",
    u"PDF 417", u"MicroPDF 417", u"DataMatrix", u"QR Code", u"Maxicode",
};

const BarcodeSymbology* RowByName(const char16_t* name) {
    if (!name || !*name) return nullptr;
    for (const BarcodeSymbology* r = BarcodeSymbologyTable; r->number != -1; ++r)
        if (brelo::U16EqualsNoCase(r->name, name)) return r;
    return nullptr;
}

const BarcodeSymbology* RowByCode(uint64_t code) {
    if (code == 0) return nullptr;
    for (const BarcodeSymbology* r = BarcodeSymbologyTable; r->number != -1; ++r)
        if (r->code == code) return r;
    return nullptr;
}

const BarcodeSymbology* RowByNumber(int number) {
    // -1 belongs to the end row, so it cannot stand for a symbology.
    if (number == -1) return nullptr;
    for (const BarcodeSymbology* r = BarcodeSymbologyTable; r->number != -1; ++r)
        if (r->number == number) return r;
    return nullptr;
}

}  // namespace

int BarcodeKindByName(const char16_t* name) {
    const BarcodeSymbology* r = RowByName(name);
    // Integer division gives the kind: 11 / 1000 is 0 and 1003 / 1000 is 1. A failed lookup gives
    // -1, since 0 is a valid kind.
    return r ? r->number / 1000 : -1;
}

int BarcodeKindByCode(uint64_t code) {
    const BarcodeSymbology* r = RowByCode(code);
    return r ? r->number / 1000 : -1;
}

uint64_t BarcodeNumberToCode(int number) {
    const BarcodeSymbology* r = RowByNumber(number);
    return r ? r->code : 0;
}

uint64_t BarcodeNameToCode(const char16_t* name) {
    const BarcodeSymbology* r = RowByName(name);
    return r ? r->code : 0;
}

int BarcodeNumberByCode(uint32_t low, uint32_t high) {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const BarcodeSymbology* r = RowByCode((uint64_t(high) << 32) | low);
    return r ? r->number : -1;
}

const char16_t* BarcodeNameByNumber(int number) {
    const BarcodeSymbology* r = RowByNumber(number);
    return r ? r->name : nullptr;
}

const char16_t* BarcodeCodeToName(uint64_t code) {
    const BarcodeSymbology* r = RowByCode(code);
    return r ? r->name : nullptr;
}

uint64_t BarcodeCodeFromOldIndex(int index) {
    if (index < 0 || index > 14) return 0;
    const char16_t* name = OldIndexNames[index];
    for (const BarcodeSymbology* r = BarcodeSymbologyTable; r->number != -1; ++r) {
        if (brelo::U16EqualsNoCase(r->name, name)) return r->code;
        // Aliases are tried only after the row's own name.
        for (const Alias& a : BarcodeAliasTable)
            if (a.number == r->number && brelo::U16EqualsNoCase(a.name, name)) return r->code;
    }
    return 0;
}
