// The entry points of the outside image library (libcv.so) and the records
// they take, shared by its stand-in, the picture object's binder and the
// virtual printer, so the three cannot drift apart. Every entry but
// CVUninit answers an int, 0 for success.
#pragma once
#include <cstdint>

extern "C" {

// A picture handed to the library: 24-bit blue-green-red rows, top-down,
// `stride` bytes apart. The 32-bit row pointer field cannot hold an address
// of this build: the rows come as their own argument and the field stays 0.
#pragma pack(push, 1)
struct CVImageDesc {
    std::int32_t zero;
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;
    std::int16_t zero2;
    std::int16_t bitsPerPixel;
    std::uint32_t rows32;
};
#pragma pack(pop)
static_assert(sizeof(CVImageDesc) == 24);

// The face the library found: left, top, right, bottom in pixels.
struct CVRect {
    std::int32_t left, top, right, bottom;
};
static_assert(sizeof(CVRect) == 16);

// A session for the program folder; the flags of CVAutomation: 1 finds the
// face, 2 applies the automatic effect to the rows in place.
using CVInit_t = int(void** handle, const char* programFolder);
using CVAutomation_t = int(void* handle, const CVImageDesc* desc, unsigned char* rows, int flags, CVRect* face);
using CVUninit_t = void(void* handle);

CVInit_t CVInit;
CVAutomation_t CVAutomation;
CVUninit_t CVUninit;
}
