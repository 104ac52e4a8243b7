// The printer setup a design carries: the public part of the printer's
// settings record (DEVMODE) followed by the program's own settings record,
// which mirrors the private settings of the family driver. The block is
// stored byte for byte in the design file, so every field, reserved ones
// included, keeps the place given here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Every field lies on its natural alignment, so the records need no
// packing; the assertions below hold the layout.
struct PrintSettings {
    // These 12 bytes put the first double word at offset 12, a multiple of 4, so no padding
    // appears before it.
    uint8_t header[12];
    uint32_t dwASMain, dwASYellow, dwASMagenta, dwASCyan, dwASBlack, dwASOverlay;
    uint32_t dwASCorrectColor, dwASCorrectMono, dwASCorrectOverlay;
    uint32_t dwASBPText, dwASBPDot, dwASBPThreshold, dwASBPDitherDegree, dwASBPResin;
    uint32_t dwASErase, dwEdgeSize, dwEjectCard, dwIOSupply, dwIOTray, dwIOOutput;
    uint32_t dwASWaitInRFUse, dwASWaitInRFSide, dwASWaitInRFPos, dwASWaitInRFTime;
    uint32_t dwASWaitExRFUse, dwASWaitExRFSide, dwASWaitExRFPos, dwASWaitExRFTime;
    uint32_t dwASWaitExICUse, dwASWaitExICSide, dwASWaitExICPos;
    uint32_t dwSpare1;
    uint32_t dwPrtUse, dwPrtSide, dwPrtRibbon, dwPrtQuality, dwPrtSpeed, dwPrtColorFront, dwPrtColorBack;
    uint32_t dwPrtMediaFront, dwPrtMediaBack;
    // 1024 two-byte characters take 2048 bytes, so this field runs from 176 to 2224, where the
    // next one starts. Changing the length would move everything after it.
    char16_t strPrtMediaUserFront[1024];
    char16_t strPrtMediaUserBack[1024];
    uint32_t dwPrtHeatControl, dwPrtFlipFront, dwPrtFlipBack, dwPrtDither, dwPrtRibbonSplit;
    // From here to dwPrtRibbonSplit2 the fields repeat the group from dwPrtUse in the same order,
    // each 4152 bytes further on: dwPrtUse at 140 is matched by dwPrtUse2 at 4292. A field added
    // to one group must not upset the other.
    uint32_t dwPrtUse2, dwPrtSide2, dwPrtRibbon2, dwPrtQuality2, dwPrtSpeed2, dwPrtColorFront2, dwPrtColorBack2;
    uint32_t dwPrtMediaFront2, dwPrtMediaBack2;
    char16_t strPrtMediaUserFront2[1024];
    char16_t strPrtMediaUserBack2[1024];
    uint32_t dwPrtHeatControl2, dwPrtFlipFront2, dwPrtFlipBack2, dwPrtDither2, dwPrtRibbonSplit2;
    uint32_t dwLamUse, dwLamSide, dwLamOverlay, dwLamUse2, dwLamSide2, dwLamOverlay2;
    uint32_t dwTWord1, dwTWord2, dwTWord3;
    // Sixteen bytes keep the following double words aligned: 8480 + 16 = 8496.
    uint8_t abTWord4[16];
    uint32_t dwEncUse, dwEncModule, dwEncInCoer, dwEncInOption, dwEncInMagFlip, dwEncInEncoding, dwEncInMagRepeat;
    char16_t strEncInTrack1[1024];
    char16_t strEncInTrack2[1024];
    char16_t strEncInTrack3[1024];
    // Shorter than the other tracks: 100 characters take 200 bytes, from 14668 to 14868.
    char16_t strEncInJISTrack[100];
    // Fills the space up to the marks: 14868 + 1684 = 16552. Reserved bytes are stored in the file
    // like the rest, so they must keep their length.
    uint8_t abEncInReserved[1684];
    // Eight texts of ten characters, 160 bytes in all, ending at 16712.
    char16_t strEncInMark[8][10];
    uint32_t dwSpare2;
    // The fields from here to abEncExReserved lie 8212 bytes after their dwEncIn counterparts;
    // dwEncExCoer is at 16716 and dwEncInCoer at 8504.
    uint32_t dwEncExCoer, dwEncExOption, dwEncExMagFlip, dwEncExEncoding, dwEncExMagRepeat;
    char16_t strEncExTrack1[1024];
    char16_t strEncExTrack2[1024];
    char16_t strEncExTrack3[1024];
    char16_t strEncExJISTrack[100];
    // Twelve bytes shorter than abEncInReserved, so the marks that follow lie 8200 bytes after
    // theirs and not 8212. One fixed distance cannot be used for both groups as a whole.
    uint8_t abEncExReserved[1672];
    char16_t strEncExMark[8][10];
    // Placed after the encoding groups, at 24912, although the names resemble earlier ones; moving
    // these fields next to their relatives would shift every offset in between.
    uint32_t dwASBPResinOnly, dwEncInSide, dwEncExSide, dwSpare3, dwOptSeparate, dwASFastAlignment;
    uint32_t dwASResolution, dwPrtAntiAliasing, dwSpare4;
    uint32_t dwASWaitICUse, dwASWaitICSide, dwASWaitICPos, dwASWaitICTime;
    uint32_t dwEncMagFlipBefore, dwEncMagFlipAfter, dwEncUseUserOption, dwEncUseHeadValue;
    uint32_t dwEncFormat1, dwEncFormat2, dwEncFormat3, dwEncFormatJ;
    uint32_t dwEncDensity1, dwEncDensity2, dwEncDensity3, dwEncDensityJ;
    uint32_t dwEncOption1, dwEncOption2, dwEncOption3, dwEncOptionJ;
    uint32_t dwPrtWord1, dwSpare5, dwSpare6, dwTWord5, dwTWord6, dwTWord7, dwNWord1;
    // Brings the record to its fixed size: 25056 + 396 = 25452. A new field carved out of this
    // tail must shorten it by the same number of bytes.
    uint8_t abReservedTail[396];
};

// Offsets of the DEVMODE public part that the program reads or writes.
namespace DevModeOffsets {
// Takes 64 bytes, which is why the next offset is 64. SetDeviceName clears exactly this range.
inline constexpr int kDeviceName = 0;  // 32 UTF-16 characters
inline constexpr int kSpecVersion = 64;
inline constexpr int kDriverVersion = 66;
inline constexpr int kSize = 68;
inline constexpr int kDriverExtra = 70;
// A double word, unlike its neighbours: it fills 72 to 75, so it needs Dword and SetDword.
inline constexpr int kFields = 72;
// From here to kCollate the fields are 16-bit and two bytes apart, to be used with Word and
// SetWord.
inline constexpr int kOrientation = 76;
inline constexpr int kPaperSize = 78;
inline constexpr int kPaperLength = 80;
inline constexpr int kPaperWidth = 82;
inline constexpr int kScale = 84;
inline constexpr int kCopies = 86;
inline constexpr int kDefaultSource = 88;
inline constexpr int kPrintQuality = 90;
inline constexpr int kColor = 92;
inline constexpr int kDuplex = 94;
inline constexpr int kYResolution = 96;
inline constexpr int kTTOption = 98;
inline constexpr int kCollate = 100;
// Starts at 102, on a two-byte boundary only, so the text suits 16-bit access but not a 32-bit
// one.
inline constexpr int kFormName = 102;
// The offsets from here on are for double words and lie on multiples of 4.
inline constexpr int kNup = 180;
inline constexpr int kICMMethod = 188;
inline constexpr int kICMIntent = 192;
inline constexpr int kMediaType = 196;
inline constexpr int kDitherType = 200;
}  // namespace DevModeOffsets

// Also the place where the program's own record begins in the block. Being a multiple of 4, it
// lets that record follow without padding.
inline constexpr int kDevModePublicSize = 220;
inline constexpr int kPrintSettingsSize = 25452;

// The two parts lie back to back, so a byte offset counts from the start of the public part and
// runs on into the settings: dwPrtUse, at 140 in its record, is at 360 in the block. The design
// file holds these bytes as they are, so a member added here would change the format.
struct DocDevBlock {
    uint8_t devmode[kDevModePublicSize];
    PrintSettings settings;

    // The device name (at most 32 characters, cut at its terminator).
    std::u16string DeviceName() const;
    void SetDeviceName(const std::u16string& name);
    int16_t Orientation() const;
    void SetOrientation(int16_t value);
    // The offset is in bytes from the start of the block and is not checked; offset + 1 must stay
    // below 25672, and offset + 3 for a double word.
    uint16_t Word(int offset) const;
    void SetWord(int offset, uint16_t value);
    uint32_t Dword(int offset) const;
    void SetDword(int offset, uint32_t value);
    // Views the whole block as bytes, both parts included, which is what lets the accessors reach
    // past the public array into the settings.
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};
// The sum of all fields without padding. A field added, removed or resized without adjusting the
// tail stops the build here.
static_assert(sizeof(PrintSettings) == kPrintSettingsSize);
// 220 + 25452, the size of the setup block that the design file's printer frame carries.
static_assert(sizeof(DocDevBlock) == 25672);
// The offset checks below complement the size check: two fields swapped or one moved can leave the
// total unchanged, yet existing files would then be read into the wrong fields. They stand mostly
// at the borders of groups, so a failure points to the group that shifted.
static_assert(offsetof(PrintSettings, dwASMain) == 12);
static_assert(offsetof(PrintSettings, dwASBPThreshold) == 56);
static_assert(offsetof(PrintSettings, dwIOSupply) == 80);
static_assert(offsetof(PrintSettings, dwSpare1) == 136);
static_assert(offsetof(PrintSettings, dwPrtUse) == 140);
static_assert(offsetof(PrintSettings, dwPrtMediaBack) == 172);
static_assert(offsetof(PrintSettings, strPrtMediaUserFront) == 176);
static_assert(offsetof(PrintSettings, strPrtMediaUserBack) == 2224);
static_assert(offsetof(PrintSettings, dwPrtHeatControl) == 4272);
static_assert(offsetof(PrintSettings, dwPrtRibbonSplit) == 4288);
static_assert(offsetof(PrintSettings, dwPrtUse2) == 4292);
static_assert(offsetof(PrintSettings, strPrtMediaUserFront2) == 4328);
static_assert(offsetof(PrintSettings, strPrtMediaUserBack2) == 6376);
static_assert(offsetof(PrintSettings, dwPrtHeatControl2) == 8424);
static_assert(offsetof(PrintSettings, dwPrtRibbonSplit2) == 8440);
static_assert(offsetof(PrintSettings, dwLamUse) == 8444);
static_assert(offsetof(PrintSettings, dwLamOverlay2) == 8464);
static_assert(offsetof(PrintSettings, dwTWord1) == 8468);
static_assert(offsetof(PrintSettings, abTWord4) == 8480);
static_assert(offsetof(PrintSettings, dwEncUse) == 8496);
static_assert(offsetof(PrintSettings, dwEncInMagRepeat) == 8520);
static_assert(offsetof(PrintSettings, strEncInTrack1) == 8524);
static_assert(offsetof(PrintSettings, strEncInTrack2) == 10572);
static_assert(offsetof(PrintSettings, strEncInTrack3) == 12620);
static_assert(offsetof(PrintSettings, strEncInJISTrack) == 14668);
static_assert(offsetof(PrintSettings, abEncInReserved) == 14868);
static_assert(offsetof(PrintSettings, strEncInMark) == 16552);
static_assert(offsetof(PrintSettings, dwSpare2) == 16712);
static_assert(offsetof(PrintSettings, dwEncExCoer) == 16716);
static_assert(offsetof(PrintSettings, strEncExTrack1) == 16736);
static_assert(offsetof(PrintSettings, strEncExJISTrack) == 22880);
static_assert(offsetof(PrintSettings, abEncExReserved) == 23080);
static_assert(offsetof(PrintSettings, strEncExMark) == 24752);
static_assert(offsetof(PrintSettings, dwASBPResinOnly) == 24912);
static_assert(offsetof(PrintSettings, dwASFastAlignment) == 24932);
static_assert(offsetof(PrintSettings, dwASResolution) == 24936);
static_assert(offsetof(PrintSettings, dwSpare4) == 24944);
static_assert(offsetof(PrintSettings, dwASWaitICUse) == 24948);
static_assert(offsetof(PrintSettings, dwEncFormat1) == 24980);
static_assert(offsetof(PrintSettings, dwEncDensity1) == 24996);
static_assert(offsetof(PrintSettings, dwEncOption1) == 25012);
static_assert(offsetof(PrintSettings, dwPrtWord1) == 25028);
static_assert(offsetof(PrintSettings, dwTWord5) == 25040);
static_assert(offsetof(PrintSettings, dwNWord1) == 25052);
static_assert(offsetof(PrintSettings, abReservedTail) == 25056);
static_assert(offsetof(DocDevBlock, settings) == 220);

// Copies a terminated text of at most `fieldChars` characters (terminator
// included) into a text field: cut and terminated when longer, the rest of
// the field zero-filled. The source is read only up to its terminator or
// `srcChars` characters, whichever comes first.
void CopyTerminatedText(char16_t* dst, int fieldChars, const char16_t* src, int srcChars);
