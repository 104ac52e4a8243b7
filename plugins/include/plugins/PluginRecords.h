// The records and exports shared by the encoding plug-ins and their host.
//
// A plug-in is a shared library in the program folder's "plugin/" folder,
// loaded by full path. The host binds the exports by name (GetPluginInfo,
// StartPlugin and EndPlugin are required) and calls them in this order:
//   GetPluginInfo (with a cleared PLUGININFO), SetReaderInfo where exported,
//   StartPlugin, GetOutputInfo (when the run gave 0 and output is wanted),
//   EndPlugin, a pause of 100 ms, unload.
//
// Output forms: a plug-in that exports SetReaderInfo returns its output as
// a text through the three-value GetOutputInfo; every other plug-in returns
// PLUGINOUTPUT records through the two-value form, of which the host takes
// the first text record (its value, length and name).
//
// Host services: a plug-in carries its own copy of the platform layer, but
// its calls into it (message boxes, the shortenable sleep, the clock, the
// folders) bind to the host's copy when the host exports its symbols (built
// with brelo_plugin_host()), so boxes reach the host's installed handler.
//
// All records are little-endian and packed. The reader entry of PLUGINDATA
// holds the callback address pointer-wide (8 bytes on this build), so the
// fields after it start at byte 92; a plug-in always steps from one entry to
// the next by 72 + its length.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

// Plug-in types.
enum : std::uint32_t {
    PLUGIN_TYPE_CAPTURE = 1,        // picture capture
    PLUGIN_TYPE_CONTACT = 16,       // contact chip encoding
    PLUGIN_TYPE_CONTACTLESS = 256,  // contactless encoding
};

// Filled by GetPluginInfo into the host's cleared buffer.
struct PLUGININFO {
    char16_t name[64];          // display name, terminated, at most 63 characters
    char16_t description[256];  // terminated, at most 255 characters
    std::uint32_t type;         // PLUGIN_TYPE_*
    std::uint32_t waitFlag;     // nonzero: the host waits on its event after StartPlugin
    std::uint32_t timeout;      // of that wait in seconds, 0 for none
    std::uint8_t reserved[56];  // not written by the plug-ins
};
static_assert(sizeof(PLUGININFO) == 708);
static_assert(offsetof(PLUGININFO, description) == 128);
static_assert(offsetof(PLUGININFO, type) == 640);
static_assert(offsetof(PLUGININFO, waitFlag) == 644);
static_assert(offsetof(PLUGININFO, timeout) == 648);

// Kinds of a PLUGINFIELD and of a PLUGINOUTPUT.
enum : std::uint32_t {
    PLUGIN_KIND_TEXT = 1,     // UTF-16 text (an empty value: length 0)
    PLUGIN_KIND_INTEGER = 2,  // optional '-' and decimal digits, one byte each
    PLUGIN_KIND_RAW = 3,      // raw bytes
    PLUGIN_KIND_READER = 4,   // the reader entry: the transmit callback's address
};

// The contactless transmit callback: sends `command` to the printer's
// contactless reader for the issuing engine `deviceId` and waits for the
// answer. `responseLength` holds the room of `response` on entry and the
// number of bytes received on return. Returns 0 when the frame was
// exchanged, a result code otherwise, -1 for an unknown device id. It runs
// on the plug-in's thread.
typedef std::int32_t (*PLUGINXMITPROC)(std::uint32_t deviceId, std::int32_t mode, std::int32_t commandLength,
                                       const std::uint8_t* command, std::int32_t* responseLength,
                                       std::uint8_t* response);

#pragma pack(push, 1)
// Header of the input record handed to StartPlugin; the entries follow from
// byte 12.
struct PLUGINDATA {
    std::uint32_t deviceId;  // handed back unchanged in every callback call
    std::uint32_t size;      // total size of the record in bytes
    std::uint32_t count;     // entries, the reader entry included
};
// Header of one entry; `length` data bytes follow, the next entry 72 +
// length bytes further on. Entry 0 is the reader entry: the contactless
// reader's name, kind PLUGIN_KIND_READER, length sizeof(PLUGINXMITPROC).
struct PLUGINFIELD {
    char16_t name[32];  // at most 31 characters, zero-padded
    std::uint32_t kind;
    std::uint32_t length;
};
// Header of one output record; `length` value bytes follow, the next record
// right after them.
struct PLUGINOUTPUT {
    char16_t name[32];  // at most 31 characters, zero-padded
    std::uint32_t kind;
    std::uint32_t length;
};
// The host's copy of one output value of a run, as the issuing engine
// hands it to the card record through the plug-in manager's output slot.
struct PLUGINRESULT {
    char16_t name[32];     // output field name, terminated, at most 31 characters
    std::uint32_t kind;    // PLUGIN_KIND_TEXT
    std::uint32_t length;  // the value's characters + 1
    char16_t value[1024];  // terminated, at most 1023 characters
};
#pragma pack(pop)
static_assert(sizeof(PLUGINDATA) == 12);
static_assert(sizeof(PLUGINFIELD) == 72);
static_assert(offsetof(PLUGINFIELD, kind) == 64);
static_assert(offsetof(PLUGINFIELD, length) == 68);
static_assert(sizeof(PLUGINOUTPUT) == 72);
static_assert(offsetof(PLUGINOUTPUT, kind) == 64);
static_assert(offsetof(PLUGINOUTPUT, length) == 68);
static_assert(sizeof(PLUGINRESULT) == 2120);
static_assert(offsetof(PLUGINRESULT, kind) == 64);
static_assert(offsetof(PLUGINRESULT, length) == 68);
static_assert(offsetof(PLUGINRESULT, value) == 72);
static_assert(sizeof(PLUGINXMITPROC) == 8);
// Where the first field value entry starts, after the reader entry.
constexpr std::size_t kPluginFirstFieldOffset = sizeof(PLUGINDATA) + sizeof(PLUGINFIELD) + sizeof(PLUGINXMITPROC);
static_assert(kPluginFirstFieldOffset == 92);

// The host's event, given to StartPlugin when the host wants StartPlugin to
// return at once: the plug-in calls Signal(self) when its run has ended
// (from its own thread). The host owns the object and keeps it until
// EndPlugin has returned.
struct PLUGINEVENT {
    void (*Signal)(PLUGINEVENT* self);
};

// The exports.
typedef std::int32_t (*PFN_GetPluginInfo)(PLUGININFO* info);
typedef std::int32_t (*PFN_StartPlugin)(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size);
typedef std::int32_t (*PFN_EndPlugin)(void* buffer, std::int32_t length);
// Two-value form: the used length in bytes and the record count; the result
// is the first record, or null when there is none.
typedef PLUGINOUTPUT* (*PFN_GetOutputInfo)(std::int32_t* length, std::int32_t* count);
// Three-value form (plug-ins that export SetReaderInfo): the output text,
// its length in characters and the output name; 0, or -1 without output.
typedef std::int32_t (*PFN_GetOutputText)(const char16_t** text, std::int32_t* length, const char16_t** name);
typedef std::int32_t (*PFN_SetPluginInfo)(std::int32_t value);
typedef std::int32_t (*PFN_SetReaderInfo)(std::int32_t value);

}  // extern "C"

#define BRELO_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
