// The records Lumark shares with its clients: the command record sent by
// WM_COPYDATA, the layout object inside it, and the shared block that tells
// clients where the command window is. Packed little-endian, byte-exact.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace lumark {

// Command codes.
enum : std::int32_t {
    // The numbers are part of the record format: a client puts one in RQX_REQUEST::cmd, so
    // renumbering a code breaks clients built with the old value.
    RQX_ISCONNECTED = 1, RQX_CONNECT = 2, RQX_DISCONNECT = 3, RQX_PREEMPT = 4, RQX_RELEASE = 5,
    RQX_CLEARLAYOUT = 7, RQX_SETLAYERPENS = 10, RQX_SETPEN = 11, RQX_ADDOBJECT = 12, RQX_LASER = 13,
    RQX_READPORT = 14, RQX_ROTATEALL = 15, RQX_SETORIENTATION = 16, RQX_CLEARENTLIB = 17, RQX_STOPLASER = 18,
    RQX_RELOADCONF = 19, RQX_SAVEENTLIB = 20, RQX_GETEXEVER = 21, RQX_GETPTSCALE = 22, RQX_SETPTSCALE = 23,
    RQX_QUIT = 100,
};

// Answers besides 0 and the controller's own codes.
constexpr std::int32_t kNotConnected = 40;
// AddPicture and AddTiltedPicture return this for failures in their own image work, such as
// loading, cropping, resampling or saving. A failure in a controller call comes back as the
// controller's own code instead.
constexpr std::int32_t kPictureFailed = 43;
constexpr std::int32_t kBadArgument = -1;
// The top bit is set, so the value does not fit a positive int32 and the cast turns it negative:
// 0x80000350 becomes -2147482800. Test results against 0, not for being positive.
constexpr std::int32_t BL_F_PREEMPTION = static_cast<std::int32_t>(0x80000350u);
constexpr std::int32_t BL_F_OBJINFORBIDDENAREA = static_cast<std::int32_t>(0x80000362u);
constexpr std::int32_t BL_F_CASEOPEN = static_cast<std::int32_t>(0x8000000Eu);

// Kinds of layout objects.
enum : std::int32_t { kRect = 0, kRoundRect = 1, kEllipse = 2, kLine = 3, kPicture = 4, kText = 5, kBarcode = 6 };

// Layout object record (2544 bytes): read through the accessors below by
// offset, so every field keeps its place whatever the compiler does.
constexpr std::size_t kLayoutObjectSize = 2544;
namespace obj {
// Offsets count bytes from the start of the object. From Specific (148) on, the kinds share the
// same bytes: PicSrcWidth, BarSymbology and TxtMarginLeft all sit at 148, so Kind must be known
// before any of them is read.
constexpr std::size_t Left = 20, Top = 24, Width = 28, Height = 32, Rotation = 36, Kind = 44, FrameMode = 48,
                      Thickness = 50, FrameColour = 52, Filled = 56, Tilt = 80, Specific = 148;
// picture
constexpr std::size_t PicSrcWidth = 148, PicSrcHeight = 152, PicScaleX = 156, PicScaleY = 160, PicContrast = 164,
                      PicBrightness = 166, PicAlign = 172, PicOffsetX = 176, PicOffsetY = 180, PicScaleMode = 184,
                      PicCornerPercent = 196, PicPath = 204;
// barcode
constexpr std::size_t BarSymbology = 148, BarSize = 276, BarFlags = 280, BarOption1 = 284, BarOption2 = 286,
                      BarData = 296, BarText2 = 2344;
// Field sizes in UTF-16 units, terminator included. They fill the gaps exactly: 148 + 2 * 64 = 276
// is BarSize, and 296 + 2 * 1024 = 2344 is BarText2.
constexpr std::size_t BarSymbologyUnits = 64, BarDataUnits = 1024;
// text
constexpr std::size_t TxtMarginLeft = 148, TxtMarginTop = 150, TxtMarginRight = 152, TxtMarginBottom = 154,
                      TxtAlign = 156, TxtSizeMode = 160, TxtSize = 164, TxtStyle = 172, TxtFace = 180, TxtText = 248;
// 32 units take 64 bytes, from 180 up to 244, which ends before TxtText at 248.
constexpr std::size_t TxtFaceUnits = 32;
}  // namespace obj

#pragma pack(push, 1)
// The reserved fields keep the later ones in place, and the number in each name is its own byte
// offset. A new field has to be carved out of a reserved one without moving its neighbours.
struct RQX_REQUEST {
    std::int32_t cmd;
    std::int32_t result;
    char16_t folder[260];
    std::uint32_t owner[2];
    std::uint8_t reserved536;
    std::uint8_t saveFlag;
    char16_t entityPath[260];
    std::uint8_t pictureResolutionFlag;
    // 1059 + 521 = 1580, the offset of layerResolution.
    std::uint8_t reserved1059[521];
    std::int32_t layerResolution;
    std::int32_t layerLevels[4];
    std::int32_t layerSpeeds[3];
    std::int32_t penForm;
    std::int32_t penNumber;
    std::int32_t penResolution;
    std::int32_t penLevel1;
    std::int32_t penLevel2;
    std::int32_t penSpeed;
    std::int32_t penFrequency;
    std::int32_t penPulseWidth;
    std::uint8_t penGiven;
    std::uint8_t reserved1645[3];
    std::int32_t objectPen;
    std::uint8_t reserved1652[4];
    std::uint8_t object[kLayoutObjectSize];
    std::int32_t placementMode;
    std::int32_t angle;
    std::int32_t turnSelector;
    std::int32_t turnAll;
    std::uint8_t checkArea;
    std::uint8_t reserved4217[3];
    std::int32_t pointScale;
};

// The shared block: process id, then the command window's handle.
struct LUMARK_INFO {
    std::uint32_t pid;
    std::uint32_t reserved;
    // Held as 64 bits whatever the size of a pointer; the reserved word before it puts it at
    // offset 8.
    std::uint64_t hwnd;
};
#pragma pack(pop)

// These checks stop the build when a changed type, order or packing would shift a field that
// clients address by position.
static_assert(sizeof(RQX_REQUEST) == 4224);
static_assert(offsetof(RQX_REQUEST, folder) == 8);
static_assert(offsetof(RQX_REQUEST, owner) == 528);
static_assert(offsetof(RQX_REQUEST, saveFlag) == 537);
static_assert(offsetof(RQX_REQUEST, entityPath) == 538);
static_assert(offsetof(RQX_REQUEST, pictureResolutionFlag) == 1058);
static_assert(offsetof(RQX_REQUEST, layerResolution) == 1580);
static_assert(offsetof(RQX_REQUEST, layerLevels) == 1584);
static_assert(offsetof(RQX_REQUEST, layerSpeeds) == 1600);
static_assert(offsetof(RQX_REQUEST, penForm) == 1612);
static_assert(offsetof(RQX_REQUEST, penPulseWidth) == 1640);
static_assert(offsetof(RQX_REQUEST, penGiven) == 1644);
static_assert(offsetof(RQX_REQUEST, objectPen) == 1648);
static_assert(offsetof(RQX_REQUEST, object) == 1656);
static_assert(offsetof(RQX_REQUEST, placementMode) == 4200);
static_assert(offsetof(RQX_REQUEST, angle) == 4204);
static_assert(offsetof(RQX_REQUEST, turnSelector) == 4208);
static_assert(offsetof(RQX_REQUEST, turnAll) == 4212);
static_assert(offsetof(RQX_REQUEST, checkArea) == 4216);
static_assert(offsetof(RQX_REQUEST, pointScale) == 4220);
static_assert(sizeof(LUMARK_INFO) == 16);

// Little-endian field access in a layout object.
inline std::int32_t ObjI32(const std::uint8_t* o, std::size_t off) {
    // Copying bytes avoids an unaligned or wrongly typed pointer read. The offset is not checked,
    // so off + 4 must stay within the object.
    std::int32_t v;
    std::memcpy(&v, o + off, 4);
    return v;
}
// The cast keeps the bits: a field of 0xFFFFFFFF reads as -1 through ObjI32 and as 4294967295
// here.
inline std::uint32_t ObjU32(const std::uint8_t* o, std::size_t off) { return static_cast<std::uint32_t>(ObjI32(o, off)); }
inline std::int16_t ObjI16(const std::uint8_t* o, std::size_t off) {
    // Signed, so the bytes 9C FF give -100, as a negative contrast needs.
    std::int16_t v;
    std::memcpy(&v, o + off, 2);
    return v;
}
inline std::uint16_t ObjU16(const std::uint8_t* o, std::size_t off) { return static_cast<std::uint16_t>(ObjI16(o, off)); }
inline void SetObjI32(std::uint8_t* o, std::size_t off, std::int32_t v) { std::memcpy(o + off, &v, 4); }
inline void SetObjI16(std::uint8_t* o, std::size_t off, std::int16_t v) { std::memcpy(o + off, &v, 2); }
// Reads a UTF-16 text of at most `units` units (terminator included);
// false when the field holds no terminator.
inline bool ObjText(const std::uint8_t* o, std::size_t off, std::size_t units, std::u16string& out) {
    // Cleared first, so nothing of an earlier text remains. When the result is false, out holds
    // all the units of the field and should not be used as a text.
    out.clear();
    for (std::size_t i = 0; i < units; ++i) {
        char16_t c;
        std::memcpy(&c, o + off + 2 * i, 2);
        // A terminator in the first unit gives true with an empty text. With 32 units the longest
        // accepted text has 31.
        if (c == 0) return true;
        out.push_back(c);
    }
    return false;
}
inline void SetObjText(std::uint8_t* o, std::size_t off, std::size_t units, const std::u16string& t) {
    // Zeroing the whole field supplies the terminator and wipes the rest of a longer earlier text.
    // Longer input is cut to units - 1, so 40 units put in a field of 32 keep 31; units must be at
    // least 1.
    std::memset(o + off, 0, 2 * units);
    std::memcpy(o + off, t.data(), 2 * std::min(t.size(), units - 1));
}

}  // namespace lumark
