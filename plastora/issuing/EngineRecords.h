// The records that travel between the issuing engine, the print manager and
// the print run dialog as WM_COPYDATA blocks: fixed little-endian layouts;
// window handles as the message layer's 32-bit handle numbers.
#pragma once
#include <cstddef>
#include <cstdint>

enum : std::uint32_t {
    MID_HWNDCALLE = 0,
    MID_DOCINFO = 1,
    MID_FIELDINFO = 2,
    MID_FIELDDATA = 3,
    MID_PRINTRESULT = 4,
    MID_REQTERMINATE = 5,
    MID_GETPRINTINFO = 6,
    MID_RFDATA = 7,
    MID_ICDATA = 8,
    MID_PLUGININFO = 9,
    MID_ADDITEM = 10,
    // Engine to manager, before the card goes to the printer: answered
    // kCardNotCounted when the record cannot keep the trace of the send
    // (the card stays); any other answer lets it go.
    MID_CARDSENDING = 11,
};
inline constexpr std::intptr_t kCardNotCounted = -1;

// Result values of MID_PRINTRESULT.
enum : std::int32_t { PRINTRESULT_ERROR = 0, PRINTRESULT_SUCCESS = 1, PRINTRESULT_RESET = 2, PRINTRESULT_SENT = 3 };

#pragma pack(push, 1)
struct MidHwndCalle {
    std::int32_t pid;     // the engine's slot id
    std::uint32_t hwnd;   // the engine's window
};
struct MidPrintResult {
    std::int32_t rowId;
    std::int32_t result;
    std::int32_t slotId;
};
struct MidReqTerminate {
    std::int32_t slotId;
    std::int32_t state;
};
struct MidAddItem {
    std::int32_t rowId;
};
struct MidCardSending {
    std::int32_t rowId;
    std::int32_t slotId;
};
// Headers of the received records; their texts follow.
struct MidDocInfoHead {
    std::int32_t byteLength;
};
struct MidFieldInfoHead {
    std::int32_t count;
    std::int32_t byteLength;
};
struct MidFieldDataHead {
    std::int32_t count;
    std::int32_t rowId;
    std::int32_t byteLength;
};
struct MidPluginInfo {
    std::int32_t icFieldCount;
    std::int32_t rfFieldCount;
    char16_t icPlugin[64];
    char16_t rfPlugin[64];
};
// One entry of the sequence table.
struct SeqTableEntry {
    char16_t fieldName[256];
    char16_t format[1024];
    std::int32_t start;
    std::int32_t end;
    std::int32_t step;
    std::int32_t current;
};
#pragma pack(pop)
static_assert(sizeof(MidHwndCalle) == 8);
static_assert(sizeof(MidPrintResult) == 12);
static_assert(sizeof(MidReqTerminate) == 8);
static_assert(sizeof(MidAddItem) == 4);
static_assert(sizeof(MidFieldDataHead) == 12);
static_assert(sizeof(MidPluginInfo) == 264);
static_assert(offsetof(MidPluginInfo, rfPlugin) == 136);
static_assert(sizeof(SeqTableEntry) == 2576);
static_assert(offsetof(SeqTableEntry, start) == 2560);
static_assert(offsetof(SeqTableEntry, current) == 2572);

// Size of one contact or contactless encoding record.
inline constexpr std::size_t kEncodingRecordSize = 220;
