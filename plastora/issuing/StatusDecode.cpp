// Decodes printer status words per model family: the tables of status bits
// with their message lines, and the verdict whether a run may go on.
#include "issuing/StatusDecode.h"

#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace PrtUtils {
namespace {

// Turns a 64-bit printer status word into message keys and texts, and into a verdict of -1 or 0.
// Each model family has a static table with three groups of rows: states, failures and errors, the
// last two each with a mask. DecodeStatusKeys walks these groups for the text functions, while the
// checks use the masks plus bit numbers of their own, not the rows. The functions that take a
// model code pick the family first and then do the same work. Nothing is kept between calls except
// the constant tables.
constexpr std::uint64_t Bit(int b) { return std::uint64_t{1} << b; }

// The test for bit2 >= 0 must come before the shift, because shifting by -1 is undefined. When
// both bits of a row are set, the row still fires only once.
bool Fires(const StatusRow& r, PrinterStatusWord s) {
    return (s & Bit(r.bit)) != 0 || (r.bit2 >= 0 && (s & Bit(r.bit2)) != 0);
}

// Tests the masks and not the rows, so a new row changes a verdict only if its bit is also put
// into a mask or into the list of the check concerned.
bool InGroups(const StatusFamily& f, PrinterStatusWord s) { return (s & (f.failMask | f.errorMask)) != 0; }

// Takes bit numbers from 0 to 63, not masks; an empty list gives false.
bool AnyBit(PrinterStatusWord s, std::initializer_list<int> bits) {
    for (int b : bits)
        if (s & Bit(b)) return true;
    return false;
}

// Each line gets its own line end, the last one too, so texts of several calls can be joined
// directly.
QString Decode(const StatusFamily& f, PrinterStatusWord s) {
    QString text;
    for (const char* key : DecodeStatusKeys(f, s)) text += LookupMsgText(key) + QStringLiteral("\r\n");
    return text;
}

// Turns the sense around: true, meaning blocked, becomes -1, and 0 means the printer may go on.
std::int32_t Verdict(bool blocked) { return blocked ? -1 : 0; }

}  // namespace

// Built on the first call and then shared, so the reference and the strings in the rows can be
// kept by callers.
const StatusFamily& BreloNFamily() {
    // The values follow the member order of StatusFamily: tag, states, failure mask and rows,
    // error mask and rows. Two groups swapped by mistake would still compile, as their types are
    // the same.
    static const StatusFamily f{
        "PrtUtils::BRELON_GetErrorToString",
        {{17, -1, "BNPS_S_COVEROPENED", "M0084"},
         {20, -1, "BNPS_S_CARDEMPTY", "M0085"},
         {27, -1, "BNPS_S_SWLOCKED Or BLSC_F_LOCKED", "M0081"}},
        0x02001FFF00000000ull,
        {{32, -1, "BNPS_F_CARDIN", "F0003"},
         {33, -1, "BNPS_F_CARDMOVE", "F0004"},
         {34, -1, "BNPS_F_CARDMOVEEXT", "F0004"},
         {35, -1, "BNPS_F_CARDEJECT", "F0005"},
         {36, -1, "BNPS_F_THEADLIFT", "F0006"},
         {37, -1, "BNPS_F_ICLIFT", "F0007"},
         {38, -1, "BNPS_F_RIBBONSEARCH", "F0008"},
         {39, -1, "BNPS_F_RIBBONWIND", "F0009"},
         {40, -1, "BNPS_F_MAGNETIC", "F0010"},
         {41, -1, "BNPS_F_READMAGT1", "F0011"},
         {42, -1, "BNPS_F_READMAGT2", "F0012"},
         {43, -1, "BNPS_F_READMAGT3", "F0013"},
         {44, -1, "BNPS_F_PRINT", "F0014"},
         {57, -1, "BNPS_F_INVALIDPRINTDATA", "F0015"},
         {58, -1, "BNPS_F_INVALIDPASSWORD", "F0016"},
         {62, -1, "BNPS_F_SET", "F0017"},
         {63, -1, "BNPS_F_SPOOLFULL", "F0018"}},
        0x01E1E00000000000ull,
        {{45, -1, "BNPS_E_INIT", "E0001"},
         {46, -1, "BNPS_E_CONNEXT", "E0002"},
         {47, -1, "BNPS_E_CONNLAMINATOR", "E0003"},
         {48, -1, "BNPS_E_CONNFLIPPER", "E0004"},
         {49, -1, "BNPS_E_CONNFRONTDEV", "E0040"},
         {53, -1, "BNPS_E_RIBBON0", "E0005"},
         {54, -1, "BNPS_E_NORIBBON", "E0006"},
         {55, -1, "BNPS_E_NOTHEAD", "E0007"},
         {56, -1, "BNPS_E_OVERHEAT", "E0008"}},
    };
    return f;
}

// Some rows join two bits that share one message: bits 34 and 54 both lead to a single F0005 line.
// The lock row stands before the case row, so its message comes first although its bit is higher.
const StatusFamily& BreloFamily() {
    static const StatusFamily f{
        "PrtUtils::BRELO_GetErrorToString",
        {{60, -1, "BLSC_F_LOCKED", "M0081"}, {28, -1, "BLSC_S_CASEOPEN", "M0084"}},
        0x0FE0FFFF00000000ull,
        {{32, -1, "BLSC_F_CARDIN", "F0003"},
         {33, -1, "BLSC_F_MOVETOPRINT", "F0004"},
         {34, 54, "BLSC_F_CARDOUT Or BLSC_F_CARDBACKOUT", "F0005"},
         {35, -1, "BLSC_F_MOVETOMAG", "F0030"},
         {36, -1, "BLSC_F_MOVETOIC", "F0031"},
         {37, -1, "BLSC_F_MOVETORF", "F0032"},
         {38, -1, "BLSC_F_MOVETOROTATOR", "F0033"},
         {39, -1, "BLSC_F_MOVEFROMROTATOR", "F0034"},
         {40, 41, "BLSC_F_THUP Or BLSC_F_THDOWN", "F0006"},
         {42, 43, "BLSC_F_ICHUP Or BLSC_F_ICHDOWN", "F0007"},
         {44, 45, "BLSC_F_ROTATORTOP Or BLSC_F_ROTATORBOTTOM", "F0019"},
         {46, -1, "BLSC_F_PRINT", "F0014"},
         {47, -1, "BLSC_F_MAGRW", "F0010"},
         {53, -1, "BLSC_F_DATA", "F0029"},
         {55, -1, "BLSC_F_CARDERASE", "F0035"},
         {56, -1, "BLSC_F_INCORRECT_PW", "F0016"},
         {57, -1, "BLSC_F_MAGREADT1", "F0011"},
         {58, -1, "BLSC_F_MAGREADT2", "F0012"},
         {59, -1, "BLSC_F_MAGREADT3", "F0013"},
         {61, -1, "BLSC_F_SPOOLFULL", "F0018"},
         {62, -1, "BLSC_F_SET", "F0017"}},
        0x001F000000000000ull,
        {{48, -1, "BLSC_E_SEEKRIBBON", "E0001"},
         {49, -1, "BLSC_E_MOVERIBBON", "E0002"},
         {50, -1, "BLSC_E_NOTH", "E0003"},
         {51, -1, "BLSC_E_THOVERHEAT", "E0004"},
         {52, -1, "BLSC_E_EMPTYRIBBON", "E0005"}},
    };
    return f;
}

// The failure mask covers bits 57 to 62, one for each failure row. The state bits 23, 24 and 28
// lie outside both masks, which is why the checks of this family name them separately.
const StatusFamily& BreloPFamily() {
    static const StatusFamily f{
        "PrtUtils::BRELOP_GetErrorToString",
        {{28, -1, "BPPS_S_CLEANWARNING", "M0086"}, {23, 24, "BPPS_S_SOFTLOCKED Or BPPS_S_KEYLOCKED", "M0081"}},
        0x7E00000000000000ull,
        {{57, -1, "BPPS_F_THEADABSENT", "F0026"},
         {58, -1, "BPPS_F_THEADOVERHEAT", "F0027"},
         {59, -1, "BPPS_F_RIBBONABSENT", "F00288"},
         {60, -1, "BPPS_F_PRINTDATA", "F0029"},
         {61, -1, "BPPS_F_INCORRECTPASSWORRD", "F0016"},
         {62, -1, "BPPS_F_CONFIG", "F0025"}},
        0x0187FFCF00000000ull,
        {{32, -1, "BPPS_E_CARDIN", "E0019"},
         {33, -1, "BPPS_E_CARDMOVE", "E0020"},
         {34, -1, "BPPS_E_CARDOUT", "E0021"},
         {35, -1, "BPPS_E_THEADLIFT", "E0022"},
         {38, -1, "BPPS_E_PRINT", "E0023"},
         {39, -1, "BPPS_E_MAGRW", "E0024"},
         {40, -1, "BPPS_E_MAGREADT1", "E0025"},
         {41, -1, "BPPS_E_MAGREADT2", "E0026"},
         {42, -1, "BPPS_E_MAGREADT3", "E0027"},
         {43, -1, "BPPS_E_CONNECTEXTHOPPER", "E0028"},
         {44, -1, "BPPS_E_CONNECTEXTSTACKER", "E0029"},
         {45, -1, "BPPS_E_CONNECTEXTENCODER", "E0030"},
         {46, -1, "BPPS_E_CONNECTEXTLAMINATOR", "E0031"},
         {47, -1, "BPPS_E_CONNECTEXTFLIPPER", "E0034"},
         {48, -1, "BPPS_E_CONNECTEXTETC", "E00333"},
         {49, -1, "BPPS_E_EXTPRESETMATCH", "E0034"},
         {50, -1, "BPPS_E_MAGMODULEIO", "E0041"},
         {53, -1, "BPPS_E_SCHEDULER", "E0035"},
         {54, -1, "BPPS_E_RIBBONEMPTY", "E0006"},
         {55, -1, "BPPS_E_RIBBONSEEK", "E0036"},
         {56, -1, "BPPS_E_RIBBONMOVE", "E0037"}},
    };
    return f;
}

// Both masks match their rows exactly here: bit 48 for the one failure, bits 32 to 37 for the six
// errors.
const StatusFamily& BreloPXFamily() {
    static const StatusFamily f{
        "PrtUtils::BRELOPX_GetErrorToString",
        {{24, -1, "BPXS_S_CASEOPEN", "M0084"},
         {19, -1, "BPXS_S_RECOVERING", "M0074"},
         {17, -1, "BPXS_M_PROCESSING", "M0096"}},
        0x0001000000000000ull,
        {{48, -1, "BPXS_F_INIT", "F0036"}},
        0x0000003F00000000ull,
        {{32, -1, "BPXS_E_CARDIN", "E0019"},
         {33, -1, "BPXS_E_CARDOUT", "E0021"},
         {34, -1, "BPXS_E_CARDFLIP", "E0038"},
         {35, -1, "BPXS_E_CARDMOVE", "E0020"},
         {36, -1, "BPXS_E_ICHLIFT", "E0039"},
         {37, -1, "BPXS_E_MAGRW", "E0024"}},
    };
    return f;
}

// In this family the masks also reach into the low 32 bits, while those of the other four start at
// bit 32. A bit number therefore means something only together with its family. The failure rows
// are not in rising bit order, and the order written here is the order of the user's lines.
const StatusFamily& BreloTFamily() {
    static const StatusFamily f{
        "PrtUtils::BRELOT_GetErrorToString",
        {{51, -1, "BTPS_S_COVEROPEN", "M0084"},
         {46, -1, "BTPS_S_HOPEMPTY", "M0085"},
         {36, -1, "BTPS_S_CARDBINFULL", "M0106"},
         {52, 53, "BTPS_S_HWLOCKED Or BTPS_S_SWLOCKED", "M0081"}},
        0x001A00001E406D7Eull,
        {{1, -1, "BTPS_F_CARDIN", "F0003"},
         {2, -1, "BTPS_F_CARDMOVE", "F0004"},
         {3, -1, "BTPS_F_CARDTRANSFER", "F0004"},
         {4, -1, "BTPS_F_CARDOUT", "F0005"},
         {22, -1, "BTPS_F_ICHLIFT", "F0007"},
         {10, -1, "BTPS_F_RIBSEARCH", "F0008"},
         {11, -1, "BTPS_F_RIBWIND", "F0009"},
         {25, -1, "BTPS_F_MAGRW", "F0010"},
         {26, -1, "BTPS_F_MAGT1", "F0011"},
         {27, -1, "BTPS_F_MAGT2", "F0012"},
         {28, -1, "BTPS_F_MAGT3", "F0013"},
         {8, -1, "BTPS_F_PRINT", "F0014"},
         {49, -1, "BTPS_F_SPOOLFULL", "F0018"},
         {5, -1, "BTPS_F_CARDFLIP", "F0019"},
         {6, -1, "BTPS_F_FLIPFEED", "F0020"},
         {13, -1, "BTPS_F_FILMSEARCH", "F0021"},
         {14, -1, "BTPS_F_FILMWIND", "F0022"},
         {41, -1, "BTPS_F_RETBEND", "F0023"},
         {51, -1, "BTPS_F_PWSET", "F0024"},
         {52, -1, "BTPS_F_CFGSET", "F0025"}},
        0x0021003F411D0001ull,
        {{0, -1, "BTPS_E_INIT", "E0001"},
         {16, -1, "BTPS_E_PHEADLIFT", "E0022"},
         {30, -1, "BTPS_E_CONNEXT", "E0002"},
         {33, -1, "BTPS_E_RIBBON0", "E0005"},
         {32, -1, "BTPS_E_NORIBBON", "E0006"},
         {36, -1, "BTPS_E_NOPHEAD", "E0007"},
         {20, -1, "BTPS_E_PHEADOVERHEAT", "E0008"},
         {18, -1, "BTPS_E_RETHEATEROVERHEAT", "E0009"},
         {19, -1, "BTPS_E_RETBENDOVERHEAT", "E0010"},
         {24, -1, "BTPS_E_SOLENOID", "E0011"},
         {34, -1, "BTPS_E_NOFILM", "E0012"},
         {35, -1, "BTPS_E_FILM0", "E0013"},
         {37, -1, "BTPS_E_NORETHEATER", "E0014"},
         {38, -1, "BTPS_E_NORETBEND", "E0015"},
         {40, -1, "BTPS_E_RETHEATER", "E0016"},
         {48, -1, "BTPS_E_RECVPRINTDATA", "E0017"},
         {53, -1, "BTPS_E_CONNLCD", "E0018"}},
    };
    return f;
}

// Several model codes share a table. CheckStatusOfModel repeats this grouping in a switch of its
// own, so a new model code has to be added in both places.
const StatusFamily* FamilyOfModel(int model) {
    switch (model) {
        case 1: case 3: case 5: return &BreloNFamily();
        case 2: case 4: return &BreloFamily();
        case 6: return &BreloPFamily();
        case 7: return &BreloPXFamily();
        case 8: return &BreloTFamily();
        default: return nullptr;
    }
}

// Returns keys in table order: states, failures, then errors. For BreloPFamily with bits 28 and 57
// set, the result is M0086, F0026. Repeated keys are kept: bits 33 and 34 of BreloNFamily give
// F0004 twice. The pointers refer to the table's own strings, so the vector does not own them.
std::vector<const char*> DecodeStatusKeys(const StatusFamily& f, PrinterStatusWord s) {
    std::vector<const char*> keys;
    const std::u16string tag = QString::fromLatin1(f.tag).toStdU16String();
    auto take = [&](const std::vector<StatusRow>& rows) {
        for (const StatusRow& r : rows) {
            if (!Fires(r, s)) continue;
            // The trace gets the name of the condition and the caller its message key, so rows
            // that share a key can still be told apart in the log.
            WriteTraceLog(tag, u"STATE => %s", r.logName);
            keys.push_back(r.key);
        }
    };
    // States have no mask and are looked through on every call.
    take(f.states);
    // The mask opens the whole group: once one of its bits is set, every row of the group is
    // tested, also rows whose bit is not in the mask. With none of them set the group gives no
    // line.
    if (s & f.failMask) take(f.failures);
    if (s & f.errorMask) take(f.errors);
    return keys;
}

QString BRELON_GetErrorToString(PrinterStatusWord s) { return Decode(BreloNFamily(), s); }
QString BRELO_GetErrorToString(PrinterStatusWord s) { return Decode(BreloFamily(), s); }
QString BRELOP_GetErrorToString(PrinterStatusWord s) { return Decode(BreloPFamily(), s); }
QString BRELOPX_GetErrorToString(PrinterStatusWord s) { return Decode(BreloPXFamily(), s); }
QString BRELOT_GetErrorToString(PrinterStatusWord s) { return Decode(BreloTFamily(), s); }

// An empty result has two meanings, an unknown model or no condition present; FamilyOfModel tells
// them apart.
QString DecodeStatusOfModel(int model, PrinterStatusWord s) {
    const StatusFamily* f = FamilyOfModel(model);
    return f ? Decode(*f, s) : QString();
}

// Narrower than BRELON_IsNotReady by bits 17 and 20. With only bit 20 set, this gives 0 and the
// broad check gives -1.
std::int32_t BRELON_IsRunBlocked(PrinterStatusWord s) {
    return Verdict(InGroups(BreloNFamily(), s) || AnyBit(s, {27}));
}
std::int32_t BRELON_IsNotReady(PrinterStatusWord s) {
    return Verdict(InGroups(BreloNFamily(), s) || AnyBit(s, {17, 20, 27}));
}
// Goes by its own short list instead of the masks, so a failure such as bit 32 alone gives 0 here
// and -1 in BRELO_IsNotReady.
std::int32_t BRELO_IsRunBlocked(PrinterStatusWord s) { return Verdict(AnyBit(s, {46, 48, 49, 52, 60})); }
std::int32_t BRELO_IsNotReady(PrinterStatusWord s) {
    return Verdict(InGroups(BreloFamily(), s) || AnyBit(s, {28, 60}));
}
// Besides both masks, all three state bits of the family block, the warning in bit 28 among them.
std::int32_t BRELOP_IsRunBlocked(PrinterStatusWord s) {
    return Verdict(InGroups(BreloPFamily(), s) || AnyBit(s, {28, 23, 24}));
}
// Narrow and broad are the same for this family; a change to the run check changes both.
std::int32_t BRELOP_IsNotReady(PrinterStatusWord s) { return BRELOP_IsRunBlocked(s); }
std::int32_t BRELOPX_IsNotReady(PrinterStatusWord s) {
    return Verdict(InGroups(BreloPXFamily(), s) || AnyBit(s, {24, 19, 17}));
}
// Looks at five failure bits only. An error such as bit 0 alone passes here but gives -1 in
// BRELOT_IsNotReady.
std::int32_t BRELOT_IsRunBlocked(PrinterStatusWord s) { return Verdict(AnyBit(s, {1, 2, 3, 5, 8})); }
// Of the state bits only 46 has to be added, since 36, 51, 52 and 53 already lie in one of the two
// masks.
std::int32_t BRELOT_IsNotReady(PrinterStatusWord s) {
    return Verdict(InGroups(BreloTFamily(), s) || AnyBit(s, {46}));
}

// Model 7 has a single check, so narrow makes no difference there. An unknown model gives 0, the
// same answer as a printer that may go on, so a caller has to rule out such codes beforehand if
// that matters.
std::int32_t CheckStatusOfModel(int model, PrinterStatusWord s, bool narrow) {
    switch (model) {
        case 1: case 3: case 5: return narrow ? BRELON_IsRunBlocked(s) : BRELON_IsNotReady(s);
        case 2: case 4: return narrow ? BRELO_IsRunBlocked(s) : BRELO_IsNotReady(s);
        case 6: return narrow ? BRELOP_IsRunBlocked(s) : BRELOP_IsNotReady(s);
        case 7: return BRELOPX_IsNotReady(s);
        case 8: return narrow ? BRELOT_IsRunBlocked(s) : BRELOT_IsNotReady(s);
        default: return 0;
    }
}

}  // namespace PrtUtils
