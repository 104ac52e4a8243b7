// Printer status words decoded per model family: the conditions present as
// message lines for the user, and the verdicts whether a run may go on.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace PrtUtils {

using PrinterStatusWord = std::uint64_t;

// One condition of a family: one bit, or either of two.
struct StatusRow {
    int bit;
    int bit2;  // -1: none
    const char* logName;
    const char* key;
};
struct StatusFamily {
    const char* tag;
    std::vector<StatusRow> states;
    std::uint64_t failMask;
    std::vector<StatusRow> failures;
    std::uint64_t errorMask;
    std::vector<StatusRow> errors;
};
const StatusFamily& BreloNFamily();
const StatusFamily& BreloFamily();
const StatusFamily& BreloPFamily();
const StatusFamily& BreloPXFamily();
const StatusFamily& BreloTFamily();
// The family of a model code, or null for a code outside 1..8.
const StatusFamily* FamilyOfModel(int model);

// The keys of the conditions present, in the order of their lines.
std::vector<const char*> DecodeStatusKeys(const StatusFamily& family, PrinterStatusWord status);

// Decoders: the message text of each condition present, each followed by
// "\r\n"; empty when none is present.
QString BRELON_GetErrorToString(PrinterStatusWord status);
QString BRELO_GetErrorToString(PrinterStatusWord status);
QString BRELOP_GetErrorToString(PrinterStatusWord status);
QString BRELOPX_GetErrorToString(PrinterStatusWord status);
QString BRELOT_GetErrorToString(PrinterStatusWord status);
// The decoder of a model's family; empty for a code outside 1..8.
QString DecodeStatusOfModel(int model, PrinterStatusWord status);

// Checks: -1 when the printer must not go on, else 0.
std::int32_t BRELON_IsRunBlocked(PrinterStatusWord status);
std::int32_t BRELON_IsNotReady(PrinterStatusWord status);
std::int32_t BRELO_IsRunBlocked(PrinterStatusWord status);
std::int32_t BRELO_IsNotReady(PrinterStatusWord status);
std::int32_t BRELOP_IsRunBlocked(PrinterStatusWord status);
std::int32_t BRELOP_IsNotReady(PrinterStatusWord status);
std::int32_t BRELOPX_IsNotReady(PrinterStatusWord status);
std::int32_t BRELOT_IsRunBlocked(PrinterStatusWord status);
std::int32_t BRELOT_IsNotReady(PrinterStatusWord status);
// The narrow (run blocked) or broad (not ready) check of a model's family;
// 0 for a code outside 1..8.
std::int32_t CheckStatusOfModel(int model, PrinterStatusWord status, bool narrow);

}  // namespace PrtUtils
