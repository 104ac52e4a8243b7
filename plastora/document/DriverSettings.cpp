// The driver's private settings: the field maps of the four private
// layouts, their conversion to and from the design's print settings, and
// the default setups made from the built-in driver images.
#include "document/DriverSettings.h"

#include <algorithm>
#include <cstring>

#include "document/DriverIdent.h"
#include "document/PrinterLookup.h"
#include "driver/PrintSystem.h"

namespace {

enum class Dir { Both, In, Out, ZeroIn };

// One settings field and its partner in a private area.
struct FieldMap {
    int settings;  // offset in PrintSettings
    int area;      // offset in the private area (-1 for ZeroIn)
    int size;      // bytes
    Dir dir;
    bool text;     // UTF-16 text field(s) of `chars` characters each
    int chars;
};

#define PS_OFF(f) static_cast<int>(offsetof(PrintSettings, f))
#define PS_SIZE(f) static_cast<int>(sizeof(PrintSettings::f))
#define D(f, o) FieldMap{PS_OFF(f), o, 4, Dir::Both, false, 0}
#define DI(f, o) FieldMap{PS_OFF(f), o, 4, Dir::In, false, 0}
#define DO(f, o) FieldMap{PS_OFF(f), o, 4, Dir::Out, false, 0}
#define Z(f) FieldMap{PS_OFF(f), -1, PS_SIZE(f), Dir::ZeroIn, false, 0}
#define T(f, o, n) FieldMap{PS_OFF(f), o, PS_SIZE(f), Dir::Both, true, n}

// Fields that every layout but oemdevM carries at the same place.
const std::vector<FieldMap>& MapN() {
    static const std::vector<FieldMap> m = {
        D(dwASMain, 12), D(dwASYellow, 16), D(dwASMagenta, 20), D(dwASCyan, 24), D(dwASBlack, 28),
        D(dwASOverlay, 32), D(dwASCorrectColor, 36), D(dwASCorrectMono, 40), D(dwASCorrectOverlay, 44),
        D(dwASBPText, 48), D(dwASBPDot, 52), D(dwASBPThreshold, 56), D(dwASBPDitherDegree, 60),
        D(dwASBPResin, 64), D(dwASErase, 72), Z(dwEdgeSize), Z(dwEjectCard), D(dwIOSupply, 152),
        D(dwIOTray, 156), Z(dwIOOutput), D(dwASWaitInRFUse, 80), D(dwASWaitInRFSide, 84),
        D(dwASWaitInRFPos, 88), D(dwASWaitInRFTime, 92), Z(dwASWaitExRFUse), Z(dwASWaitExRFSide),
        Z(dwASWaitExRFPos), Z(dwASWaitExRFTime), Z(dwASWaitExICUse), Z(dwASWaitExICSide), Z(dwASWaitExICPos),
        Z(dwSpare1), D(dwPrtUse, 160), D(dwPrtSide, 164), D(dwPrtRibbon, 4288), D(dwPrtQuality, 4296),
        D(dwPrtSpeed, 4292), D(dwPrtColorFront, 168), D(dwPrtColorBack, 172), D(dwPrtMediaFront, 184),
        D(dwPrtMediaBack, 188), T(strPrtMediaUserFront, 192, 1024), T(strPrtMediaUserBack, 2240, 1024),
        D(dwPrtHeatControl, 4304), D(dwPrtFlipFront, 176), D(dwPrtFlipBack, 180), D(dwPrtDither, 4300),
        D(dwPrtRibbonSplit, 4308), Z(dwPrtUse2), Z(dwPrtSide2), Z(dwPrtRibbon2), Z(dwPrtQuality2),
        Z(dwPrtSpeed2), Z(dwPrtColorFront2), Z(dwPrtColorBack2), Z(dwPrtMediaFront2), Z(dwPrtMediaBack2),
        Z(strPrtMediaUserFront2), Z(strPrtMediaUserBack2), Z(dwPrtHeatControl2), Z(dwPrtFlipFront2),
        Z(dwPrtFlipBack2), Z(dwPrtDither2), Z(dwPrtRibbonSplit2), D(dwLamUse, 4352), D(dwLamSide, 4356),
        D(dwLamOverlay, 4360), Z(dwLamUse2), Z(dwLamSide2), Z(dwLamOverlay2), D(dwEncUse, 4404),
        Z(dwEncModule), D(dwEncInCoer, 4412), Z(dwEncInOption), Z(dwEncInMagFlip), Z(dwEncInEncoding),
        D(dwEncInMagRepeat, 4416), T(strEncInTrack1, 4484, 1024), T(strEncInTrack2, 6532, 1024),
        T(strEncInTrack3, 8580, 1024), T(strEncInJISTrack, 10628, 100), Z(abEncInReserved),
        T(strEncInMark, 12676, 10), Z(dwSpare2), Z(dwEncExCoer), Z(dwEncExOption), Z(dwEncExMagFlip),
        Z(dwEncExEncoding), Z(dwEncExMagRepeat), Z(strEncExTrack1), Z(strEncExTrack2), Z(strEncExTrack3),
        Z(strEncExJISTrack), Z(abEncExReserved), Z(strEncExMark), D(dwASBPResinOnly, 68),
        D(dwEncInSide, 4408), DI(dwEncExSide, 4408), Z(dwSpare3), Z(dwOptSeparate),
        D(dwASFastAlignment, 76), D(dwASResolution, 112), D(dwPrtAntiAliasing, 4312), D(dwASWaitICUse, 96),
        D(dwASWaitICSide, 100), D(dwASWaitICPos, 104), D(dwASWaitICTime, 108), D(dwEncMagFlipBefore, 4420),
        D(dwEncMagFlipAfter, 4424), D(dwEncUseUserOption, 4428), D(dwEncUseHeadValue, 4432),
        D(dwEncFormat1, 4436), D(dwEncFormat2, 4440), D(dwEncFormat3, 4444), D(dwEncFormatJ, 4448),
        D(dwEncDensity1, 4452), D(dwEncDensity2, 4456), D(dwEncDensity3, 4460), D(dwEncDensityJ, 4464),
        D(dwEncOption1, 4468), D(dwEncOption2, 4472), D(dwEncOption3, 4476), D(dwEncOptionJ, 4480),
        D(dwPrtWord1, 4316),
    };
    return m;
}

const std::vector<FieldMap>& MapNOnly() {
    static const std::vector<FieldMap> m = {D(dwNWord1, 4320)};
    return m;
}

const std::vector<FieldMap>& MapTOnly() {
    static const std::vector<FieldMap> m = {
        DI(dwTWord1, 4388), DI(dwTWord2, 4384), DI(dwTWord3, 4392),
        FieldMap{PS_OFF(abTWord4), 4396, 8, Dir::In, false, 0},
        D(dwTWord5, 120), D(dwTWord6, 128), D(dwTWord7, 4320),
    };
    return m;
}

const std::vector<FieldMap>& MapP() {
    static const std::vector<FieldMap> m = {
        D(dwASMain, 12), D(dwASYellow, 16), D(dwASMagenta, 20), D(dwASCyan, 24), D(dwASBlack, 28),
        D(dwASOverlay, 32), D(dwASCorrectColor, 24872), D(dwASCorrectMono, 24876),
        D(dwASCorrectOverlay, 24880), D(dwASBPText, 36), D(dwASBPDot, 40), D(dwASBPThreshold, 44),
        D(dwASBPDitherDegree, 48), D(dwASBPResin, 52), D(dwASErase, 56), D(dwIOSupply, 108),
        D(dwIOTray, 112), D(dwIOOutput, 116), D(dwASWaitInRFUse, 60), D(dwASWaitInRFSide, 64),
        D(dwASWaitInRFPos, 68), D(dwASWaitInRFTime, 72), D(dwASWaitExRFUse, 76), D(dwASWaitExRFSide, 80),
        D(dwASWaitExRFPos, 84), D(dwASWaitExRFTime, 88), D(dwASWaitExICUse, 92), D(dwASWaitExICSide, 96),
        D(dwASWaitExICPos, 100), DI(dwSpare1, 104), D(dwPrtUse, 120), D(dwPrtSide, 124),
        DI(dwPrtRibbon, 4240), D(dwPrtQuality, 4244), DI(dwPrtSpeed, 4248), D(dwPrtColorFront, 128),
        D(dwPrtColorBack, 132), D(dwPrtMediaFront, 136), D(dwPrtMediaBack, 140),
        T(strPrtMediaUserFront, 144, 1024), T(strPrtMediaUserBack, 2192, 1024), D(dwPrtHeatControl, 4252),
        D(dwPrtFlipFront, 4256), D(dwPrtFlipBack, 4260), D(dwPrtDither, 4264), D(dwPrtRibbonSplit, 4268),
        D(dwPrtUse2, 4272), D(dwPrtSide2, 4276), DI(dwPrtRibbon2, 8392), D(dwPrtQuality2, 8396),
        DI(dwPrtSpeed2, 8400), D(dwPrtColorFront2, 4280), D(dwPrtColorBack2, 4284), D(dwPrtMediaFront2, 4288),
        D(dwPrtMediaBack2, 4292), T(strPrtMediaUserFront2, 4296, 1024), T(strPrtMediaUserBack2, 6344, 1024),
        D(dwPrtHeatControl2, 8404), D(dwPrtFlipFront2, 8408), D(dwPrtFlipBack2, 8412), D(dwPrtDither2, 8416),
        D(dwPrtRibbonSplit2, 8420), D(dwLamUse, 8424), D(dwLamSide, 8428), D(dwLamOverlay, 8432),
        D(dwLamUse2, 8436), D(dwLamSide2, 8440), D(dwLamOverlay2, 8444), D(dwEncUse, 8448),
        D(dwEncModule, 8452), D(dwEncInCoer, 8456), D(dwEncInOption, 8460), D(dwEncInMagFlip, 8464),
        D(dwEncInEncoding, 8468), D(dwEncInMagRepeat, 24884), T(strEncInTrack1, 8472, 1024),
        T(strEncInTrack2, 10520, 1024), T(strEncInTrack3, 12568, 1024), T(strEncInJISTrack, 14616, 100),
        D(dwEncExCoer, 16664), D(dwEncExOption, 16668), D(dwEncExMagFlip, 16672), D(dwEncExEncoding, 16676),
        D(dwEncExMagRepeat, 24888), T(strEncExTrack1, 16680, 1024), T(strEncExTrack2, 18728, 1024),
        T(strEncExTrack3, 20776, 1024), T(strEncExJISTrack, 22824, 100), D(dwOptSeparate, 24892),
        D(dwASFastAlignment, 24896), DO(dwASResolution, 104),
    };
    return m;
}

// oemdevM: the plain copies; the rules M2-M10 are code.
const std::vector<FieldMap>& MapM() {
    static const std::vector<FieldMap> m = {
        D(dwASMain, 12), D(dwASYellow, 16), D(dwASMagenta, 20), D(dwASCyan, 24), D(dwASBlack, 28),
        D(dwASOverlay, 32), D(dwASBPText, 44), D(dwASBPDot, 48), D(dwASBPThreshold, 52),
        D(dwASBPDitherDegree, 56), D(dwASBPResin, 8300), D(dwASErase, 68), D(dwEdgeSize, 60),
        D(dwEjectCard, 64), D(dwIOSupply, 8288), D(dwIOTray, 8292), D(dwPrtRibbon, 8296),
        D(dwPrtColorFront, 8308), D(dwPrtMediaFront, 8320), D(dwPrtMediaBack, 8324),
        T(strPrtMediaUserFront, 8336, 1024), T(strPrtMediaUserBack, 10384, 1024), D(dwPrtHeatControl, 72),
        D(dwPrtDither, 8312), T(strEncInTrack1, 96, 1024), T(strEncInTrack2, 2144, 1024),
        T(strEncInTrack3, 4192, 1024), T(strEncInJISTrack, 6240, 100),
    };
    return m;
}

#undef D
#undef DI
#undef DO
#undef Z
#undef T

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Copies texts of `chars` characters each, `size` bytes in all.
void CopyTexts(uint8_t* dst, const uint8_t* src, int size, int chars, bool whole) {
    if (whole) {
        std::memcpy(dst, src, size_t(size));
        return;
    }
    const int bytesEach = chars * 2;
    for (int at = 0; at + bytesEach <= size; at += bytesEach) {
        char16_t in[1024];
        char16_t out[1024];
        std::memcpy(in, src + at, size_t(bytesEach));
        CopyTerminatedText(out, chars, in, chars);
        std::memcpy(dst + at, out, size_t(bytesEach));
    }
}

void ApplyIn(const std::vector<FieldMap>& map, const uint8_t* area, uint8_t* settings, bool wholeTexts) {
    for (const FieldMap& f : map) {
        if (f.dir == Dir::Out) continue;
        if (f.dir == Dir::ZeroIn) {
            std::memset(settings + f.settings, 0, size_t(f.size));
        } else if (f.text) {
            CopyTexts(settings + f.settings, area + f.area, f.size, f.chars, wholeTexts);
        } else {
            std::memcpy(settings + f.settings, area + f.area, size_t(f.size));
        }
    }
}

void ApplyOut(const std::vector<FieldMap>& map, const uint8_t* settings, uint8_t* area, bool wholeTexts) {
    for (const FieldMap& f : map) {
        if (f.dir == Dir::In || f.dir == Dir::ZeroIn) continue;
        if (f.text) {
            CopyTexts(area + f.area, settings + f.settings, f.size, f.chars, wholeTexts);
        } else {
            std::memcpy(area + f.area, settings + f.settings, size_t(f.size));
        }
    }
}

uint8_t* SettingsBytes(DocDevBlock& b) { return reinterpret_cast<uint8_t*>(&b.settings); }
const uint8_t* SettingsBytes(const DocDevBlock& b) { return reinterpret_cast<const uint8_t*>(&b.settings); }

void Put16(std::vector<uint8_t>& b, int at, uint16_t v) {
    b[size_t(at)] = uint8_t(v);
    b[size_t(at) + 1] = uint8_t(v >> 8);
}

void PutName(std::vector<uint8_t>& b, const char16_t* name) {
    for (int i = 0; name[i] && i < 31; ++i) Put16(b, i * 2, uint16_t(name[i]));
}

// The public part of the built-in oemdevM template.
std::vector<uint8_t> TemplatePublicPart() {
    namespace O = DevModeOffsets;
    std::vector<uint8_t> b(kDevModePublicSize, 0);
    PutName(b, u"Dovren BRELO Card Printer");
    Put16(b, O::kSpecVersion, 0x0401);
    Put16(b, O::kDriverVersion, 0x0500);
    Put16(b, O::kSize, kDevModePublicSize);
    Put16(b, O::kDriverExtra, 12996);
    const uint32_t fields = 0x1 /*orientation*/ | 0x4 /*paper length*/ | 0x8 /*paper width*/ | 0x40 /*nup*/ |
                            0x100 /*copies*/ | 0x200 /*default source*/ | 0x400 /*print quality*/ |
                            0x800 /*color*/ | 0x2000 /*y resolution*/ | 0x4000 /*TrueType option*/ |
                            0x8000 /*collate*/ | 0x800000 /*ICM method*/ | 0x1000000 /*ICM intent*/ |
                            0x4000000 /*dither type*/;
    Put32(&b[O::kFields], fields);
    Put16(b, O::kOrientation, 2);
    Put16(b, O::kPaperSize, 257);
    Put16(b, O::kPaperLength, 870);
    Put16(b, O::kPaperWidth, 538);
    Put16(b, O::kScale, 100);
    Put16(b, O::kCopies, 1);
    Put16(b, O::kDefaultSource, 15);
    Put16(b, O::kPrintQuality, 300);
    Put16(b, O::kColor, 2);
    Put16(b, O::kDuplex, 1);
    Put16(b, O::kYResolution, 300);
    Put16(b, O::kTTOption, 2);
    Put16(b, O::kCollate, 1);
    Put32(&b[O::kNup], 1);
    Put32(&b[O::kICMMethod], 1);
    Put32(&b[O::kICMIntent], 2);
    Put32(&b[O::kMediaType], 1);
    Put32(&b[O::kDitherType], 0xFFFFFFFFu);
    return b;
}

// Zeroes every settings field from dwASMain to dwSpare6 and empties its
// texts, keeping dwEncUseUserOption.
void ClearSettingsRange(PrintSettings& s) {
    const uint32_t keep = s.dwEncUseUserOption;
    uint8_t* p = reinterpret_cast<uint8_t*>(&s);
    const size_t from = offsetof(PrintSettings, dwASMain);
    const size_t to = offsetof(PrintSettings, dwSpare6) + 4;
    std::memset(p + from, 0, to - from);
    s.dwEncUseUserOption = keep;
}

void SetDefaultValues(PrintSettings& s) {
    s.dwASBPText = 100;
    s.dwASBPDot = 100;
    s.dwASBPThreshold = 50;
    s.dwASBPDitherDegree = 100;
    s.dwASErase = 50;
    s.dwPrtUse = 1;
    s.dwPrtSide = 2;
    s.dwPrtQuality = 1;
    s.dwPrtSpeed = 1;
    s.dwPrtHeatControl = 1;
    s.dwPrtDither = 2;
    s.dwPrtQuality2 = 1;
    s.dwPrtSpeed2 = 1;
    s.dwPrtHeatControl2 = 1;
    s.dwPrtDither2 = 2;
    s.dwPrtAntiAliasing = 2;
}

}  // namespace

void CopyTerminatedText(char16_t* dst, int fieldChars, const char16_t* src, int srcChars) {
    if (fieldChars <= 0) return;
    int n = 0;
    while (n < fieldChars - 1 && n < srcChars && src[n] != 0) {
        dst[n] = src[n];
        ++n;
    }
    for (int i = n; i < fieldChars; ++i) dst[i] = 0;
}

int PrivateAreaSizeOf(int modelType) {
    switch (modelType) {
        case 1: case 3: case 5: return kOemDevNSize;
        case 8: return kOemDevTSize;
        case 6: case 7: return kOemDevPSize;
        default: return kOemDevMSize;
    }
}

void DevModeToSettings_BreloN(const uint8_t* area, DocDevBlock& block) {
    ApplyIn(MapN(), area, SettingsBytes(block), false);
    ApplyIn(MapNOnly(), area, SettingsBytes(block), false);
}

void DevModeToSettings_BreloT(const uint8_t* area, DocDevBlock& block) {
    ApplyIn(MapN(), area, SettingsBytes(block), false);
    ApplyIn(MapTOnly(), area, SettingsBytes(block), false);
}

void DevModeToSettings_BreloP(const uint8_t* area, DocDevBlock& block) {
    ApplyIn(MapP(), area, SettingsBytes(block), true);
}

void DevModeToSettings_Default(const uint8_t* area, DocDevBlock& block) {
    PrintSettings& s = block.settings;
    std::memset(&s, 0, sizeof(s));  // header included
    ApplyIn(MapM(), area, SettingsBytes(block), false);
    const uint32_t manual = Get32(area + 92);
    s.dwPrtUse = manual == 2 ? 0 : 1;
    s.dwPrtSide = Get32(area + 8316) != 0 ? 2 : 0;
    const uint32_t q = Get32(area + 8304);
    s.dwPrtQuality = (q == 0 || q == 4) ? 0 : 1;
    s.dwPrtSpeed = (q == 0 || q == 2) ? 1 : 2;
    const uint32_t color = Get32(area + 8308);
    const uint32_t ribbon = Get32(area + 8296);
    s.dwPrtColorBack = color != 0 ? color : ((ribbon == 1 || ribbon == 11 || ribbon == 12) ? 1 : 0);
    s.dwPrtFlipFront = s.dwPrtFlipBack = Get32(area + 40);
    s.dwPrtRibbonSplit = Get32(area + 36) == 1 ? 1 : 0;
    const uint32_t lam = Get32(area + 8328);
    s.dwLamUse = lam != 0 ? 1 : 0;
    s.dwLamSide = lam - 1;
    s.dwEncUse = manual != 0 ? 1 : 0;
    const uint32_t track1 = Get32(area + 76);
    s.dwEncInCoer = track1 >= 3 ? 1 : 0;
    s.dwEncInOption = track1 % 3;
}

void SettingsToDevMode_BreloN(const DocDevBlock& block, uint8_t* area) {
    ApplyOut(MapN(), SettingsBytes(block), area, false);
    ApplyOut(MapNOnly(), SettingsBytes(block), area, false);
}

void SettingsToDevMode_BreloT(const DocDevBlock& block, uint8_t* area) {
    ApplyOut(MapN(), SettingsBytes(block), area, false);
    ApplyOut(MapTOnly(), SettingsBytes(block), area, false);
}

void SettingsToDevMode_BreloP(const DocDevBlock& block, uint8_t* area) {
    const PrintSettings& s = block.settings;
    ApplyOut(MapP(), SettingsBytes(block), area, true);
    Put32(area + 4240, s.dwPrtRibbon == 13 ? 12 : s.dwPrtRibbon);
    Put32(area + 8392, s.dwPrtRibbon2 == 13 ? 12 : s.dwPrtRibbon2);
    Put32(area + 4248, s.dwPrtSpeed == 2 ? 2 : 1);
    Put32(area + 8400, s.dwPrtSpeed2 == 2 ? 2 : 1);
    Put32(area + 24900, 2);
    area[24904] = uint8_t(s.dwPrtWord1);
    area[24905] = uint8_t(s.dwPrtWord1 >> 8);
}

void SettingsToDevMode_Default(const DocDevBlock& block, uint8_t* area) {
    const PrintSettings& s = block.settings;
    ApplyOut(MapM(), SettingsBytes(block), area, false);
    Put32(area + 92, s.dwPrtUse == 0 ? 2 : 0);
    Put32(area + 8316, s.dwPrtSide != 0 ? 1 : 0);
    uint32_t q = 0;
    if (s.dwPrtQuality != 0) q = s.dwPrtSpeed == 2 ? 5 : 2;
    else if (s.dwPrtSpeed == 2) q = 4;
    Put32(area + 8304, q);
    Put32(area + 40, s.dwPrtFlipFront);
    Put32(area + 36, s.dwPrtRibbonSplit);
    Put32(area + 8328, s.dwLamUse != 0 ? s.dwLamSide + 1 : 0);
    Put32(area + 8332, 0);
    const uint32_t code = s.dwEncInOption + (s.dwEncInCoer == 2 ? 3 : 0);
    for (int at : {76, 80, 84, 88}) Put32(area + at, code);
}

void DrvDevMode::LocatePrivateArea() {
    publicPart = devmode.empty() ? nullptr : devmode.data();
    const int n = PrivateAreaSizeOf(modelType);
    // The area lies in the last N bytes; a record without room for the
    // public part and the area has none.
    if (devmode.size() >= size_t(kDevModePublicSize + n)) privateArea = devmode.data() + devmode.size() - size_t(n);
    else privateArea = nullptr;
}

bool DrvDevMode::ToSettings(DocDevBlock& block) const {
    if (!publicPart || !privateArea) return false;
    std::memcpy(block.devmode, publicPart, kDevModePublicSize);
    switch (modelType) {
        case 1: case 3: case 5: DevModeToSettings_BreloN(privateArea, block); break;
        case 6: case 7: DevModeToSettings_BreloP(privateArea, block); break;
        case 8: DevModeToSettings_BreloT(privateArea, block); break;
        default: DevModeToSettings_Default(privateArea, block); break;
    }
    return true;
}

bool DrvDevMode::FromSettings(const DocDevBlock& block) {
    if (!publicPart || !privateArea) return false;
    std::memcpy(publicPart, block.devmode, kDevModePublicSize);
    switch (modelType) {
        case 1: case 3: case 5: SettingsToDevMode_BreloN(block, privateArea); break;
        case 6: case 7: SettingsToDevMode_BreloP(block, privateArea); break;
        case 8: SettingsToDevMode_BreloT(block, privateArea); break;
        default: SettingsToDevMode_Default(block, privateArea); break;
    }
    return true;
}

int DrvDevMode::WriteToHandle(DevModeHandle& handle) const {
    if (!publicPart || !privateArea) return 0;
    const size_t n = size_t(PrivateAreaSizeOf(modelType));
    if (handle.bytes.size() < size_t(kDevModePublicSize)) return 0;
    // The destination is measured with the handle's own sizes, before the
    // public part (which carries this record's sizes) is written over it.
    const uint8_t* h = handle.bytes.data();
    const size_t len = size_t(h[68] | (h[69] << 8)) + size_t(h[70] | (h[71] << 8));
    if (len > handle.bytes.size() || len < size_t(kDevModePublicSize) + n) return 0;
    std::memcpy(handle.bytes.data(), publicPart, kDevModePublicSize);
    std::memcpy(handle.bytes.data() + len - n, privateArea, n);
    return 1;
}

int LoadPrinterDevMode(DrvDevMode** out, std::u16string& printerName) {
    if (!out) return 0;
    *out = nullptr;
    int32_t size = brelo::printsys::DocumentProperties(printerName.c_str(), nullptr, nullptr, 0);
    if (size < 1) {
        std::u16string full = printerName;
        std::u16string port;
        if (ResolvePrinterFullName(full, &port)) printerName = full;
        size = brelo::printsys::DocumentProperties(printerName.c_str(), nullptr, nullptr, 0);
        if (size < 1) return 0;
    }
    auto* r = new DrvDevMode;
    r->devmode.assign(size_t(size), 0);
    r->size = size + 16;
    r->modelType = GetPrinterModelType(printerName);
    if (brelo::printsys::DocumentProperties(printerName.c_str(), r->devmode.data(), nullptr,
                                            brelo::printsys::DM_OUT_BUFFER) < 0) {
        delete r;
        return 0;
    }
    r->LocatePrivateArea();
    *out = r;
    return 1;
}

int DevModeFromHandle(DrvDevMode** out, const DevModeHandle& handle) {
    if (!out) return 0;
    *out = nullptr;
    const std::vector<uint8_t>& b = handle.bytes;
    if (b.size() < size_t(kDevModePublicSize)) return 0;
    const size_t len = size_t(b[68] | (b[69] << 8)) + size_t(b[70] | (b[71] << 8));
    if (len < size_t(kDevModePublicSize) || len > b.size()) return 0;
    auto* r = new DrvDevMode;
    r->devmode.assign(b.begin(), b.begin() + std::ptrdiff_t(len));
    r->size = int32_t(len) + 16;
    DocDevBlock name{};
    std::memcpy(name.devmode, b.data(), kDevModePublicSize);
    r->modelType = GetPrinterModelType(name.DeviceName());
    r->LocatePrivateArea();
    *out = r;
    return 1;
}

void FreeDrvDevMode(DrvDevMode** record) {
    if (!record) return;
    delete *record;
    *record = nullptr;
}

std::vector<uint8_t> BuiltInTemplateImage() {
    std::vector<uint8_t> b = TemplatePublicPart();
    b.resize(13216, 0);
    return b;
}

std::vector<uint8_t> BuiltInBreloNImage() {
    std::vector<uint8_t> b = TemplatePublicPart();
    std::fill(b.begin(), b.begin() + 64, 0);
    PutName(b, u"Vantro BRELO-N Card Printer");
    Put16(b, DevModeOffsets::kDriverExtra, uint16_t(13760 - kDevModePublicSize));
    b.resize(13760, 0);
    const char16_t* marks[8] = {u"|1", u"|2", u"|3", u"|J", u"|", u"|", u"|", u"|"};
    const int at = 784 + 12676;
    for (int i = 0; i < 8; ++i)
        for (int c = 0; marks[i][c]; ++c) Put16(b, at + i * 20 + c * 2, uint16_t(marks[i][c]));
    return b;
}

std::vector<uint8_t> BuiltInBreloPImage() {
    std::vector<uint8_t> b = TemplatePublicPart();
    std::fill(b.begin(), b.begin() + 64, 0);
    PutName(b, u"Vantro BRELO-P Card Printer");
    Put16(b, DevModeOffsets::kDriverExtra, uint16_t(25720 - kDevModePublicSize));
    b.resize(25720, 0);
    return b;
}

void SetDefaultPrinterSetup_BreloN(DocDevBlock& block) {
    const std::vector<uint8_t> image = BuiltInBreloNImage();
    const int16_t orientation = block.Orientation();
    std::memcpy(block.devmode, image.data(), kDevModePublicSize);
    block.SetOrientation(orientation);
    DevModeToSettings_BreloN(image.data() + 784, block);
    PrintSettings& s = block.settings;
    ClearSettingsRange(s);
    SetDefaultValues(s);
    s.dwPrtUse2 = 0;
    s.dwPrtSide2 = 0;
    s.dwPrtRibbon2 = 4;
    s.dwEncInOption = 1;
    s.dwEncExOption = 1;
    // Fields after dwSpare6 through dwTWord7 are cleared too.
    s.dwTWord5 = s.dwTWord6 = s.dwTWord7 = 0;
}

void SetDefaultPrinterSetup_BreloP(DocDevBlock& block) {
    const std::vector<uint8_t> image = BuiltInBreloPImage();
    DevModeToSettings_BreloP(image.data() + 784, block);
    PrintSettings& s = block.settings;
    ClearSettingsRange(s);
    SetDefaultValues(s);
    s.dwPrtUse2 = 1;
    s.dwPrtSide2 = 2;
    s.dwPrtRibbon2 = 0;
    s.dwEncInOption = 0;
    s.dwEncExOption = 0;
}
