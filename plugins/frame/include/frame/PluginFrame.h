// The frame the encoding plug-ins share: the private copy of the host's
// input record, the output records, the settings file next to the library,
// the UTF-16 log file, and the worker frame of the plug-ins that run their
// settings file on a thread of their own.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "plugins/PluginRecords.h"

namespace brelo::plugin {

using Bytes = std::vector<std::uint8_t>;

// One entry of the input copy.
struct InputField {
    std::u16string name;  // at most 31 characters
    std::uint32_t kind = 0;
    Bytes data;
};

// The plug-in's own copy of the host's PLUGINDATA.
struct InputCopy {
    std::uint32_t deviceId = 0, size = 0, count = 0;
    std::vector<InputField> entries;    // entry 0 is the reader entry
    PLUGINXMITPROC callback = nullptr;  // from the reader entry; null without one

    std::u16string ReaderName() const;
    // Of the entries from 1 on whose name begins with `prefix` (ASCII case
    // ignored), the last; null when none does.
    const InputField* FindByPrefix(std::u16string_view prefix) const;
};

// An entry's data read as UTF-16 text of (length + 1) / 2 characters (an
// odd last byte is the low byte of the last character).
std::u16string FieldText(const InputField& field);

// Copies the record. Only what lies within both `size` (the caller's size
// of the buffer) and the record's own total size is read, and only entries
// that lie wholly inside; the entry count is not trusted beyond that.
InputCopy ParseInput(const void* data, std::int64_t size);

// The packed PLUGINOUTPUT records of one run.
class OutputBuffer {
public:
    // A zeroed buffer of `bytes`, no records; any earlier one is released.
    void Allocate(std::size_t bytes);
    void Release();
    bool Held() const { return held_; }
    // Appends a record (the name cut to 31 characters), growing the buffer
    // as needed; `padding` zero bytes follow the value uncounted. Nothing is
    // added while no buffer is held.
    void Append(std::u16string_view name, std::uint32_t kind, const std::uint8_t* value, std::size_t length,
                std::size_t padding = 0);
    // Used length and record count (0 and 0 without records) and the first
    // record, or null when there is none.
    PLUGINOUTPUT* First(std::int32_t* length, std::int32_t* count);

private:
    Bytes data_;
    std::size_t used_ = 0;
    std::int32_t count_ = 0;
    bool held_ = false;
};

// Folder of the library this code is linked into, with its trailing '/'.
std::string LibraryFolder();

// The lines of a text file (UTF-16LE with its mark, UTF-8, else the system
// code page), without line ends, each cut to 1023 characters; false when
// the file cannot be read.
bool ReadTextLines(const std::string& path, std::vector<std::u16string>& lines);

// The "[FieldN]" sections of a settings file's lines, as section names
// ("Field3"), in the order of the file but only with rising numbers (a
// number not above the last one taken is passed over).
std::vector<std::u16string> FieldSections(const std::vector<std::u16string>& lines);

// A settings value read as into a buffer of `capacity` characters (so cut
// to capacity - 1); missing keys read as empty.
std::u16string Setting(const std::string& path, std::u16string_view section, std::u16string_view key,
                       std::size_t capacity = 64);

// Record kind of a "Type" value: empty or "String" 1, "Integer" 2, other 3.
std::uint32_t KindOfType(std::u16string_view type);

// Bytes as hexadecimal pairs without separators.
std::u16string HexUpper(const std::uint8_t* data, std::size_t length);
std::u16string HexLower(const std::uint8_t* data, std::size_t length);
inline std::u16string HexUpper(const Bytes& b) { return HexUpper(b.data(), b.size()); }
inline std::u16string HexLower(const Bytes& b) { return HexLower(b.data(), b.size()); }

// Shows a plain box through the host's handler.
void ShowBox(std::u16string_view text);

// The log file "<name>" in the user's Documents folder: UTF-16LE lines
// "<prefix>YYYY.MM.DD hh:mm:ss.mmm - <text>" ended by CR LF, a byte-order
// mark at the start of a new file. The file is made readable by its owner
// only. The text is taken as it stands, never as a format.
class PluginLog {
public:
    explicit PluginLog(std::string fileName, std::u16string prefix = u"[QUORRA] ")
        : fileName_(std::move(fileName)), prefix_(std::move(prefix)) {}
    std::string Path() const;
    void Write(std::u16string_view text);

private:
    std::mutex mutex_;
    std::string fileName_;
    std::u16string prefix_;
};

// Results of a worker plug-in's run.
enum : std::int32_t {
    kRunDone = 0,
    kRunNoSettings = -1,    // the settings file could not be opened
    kRunNotPrepared = 1,    // the card could not be prepared
    kRunSectionFailed = 2,  // at least one write or read section did not complete
};

// The frame of the plug-ins that work through their settings file on a
// worker thread. Every export takes the library's one lock, so a second
// host thread waits for a run instead of freeing its data.
class WorkerPlugin {
public:
    WorkerPlugin(std::size_t outputRoomPerSection);
    virtual ~WorkerPlugin();
    WorkerPlugin(const WorkerPlugin&) = delete;
    WorkerPlugin& operator=(const WorkerPlugin&) = delete;

    std::int32_t GetPluginInfo(PLUGININFO* info);
    std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size);
    std::int32_t EndPlugin();
    PLUGINOUTPUT* GetOutputInfo(std::int32_t* length, std::int32_t* count);
    std::int32_t SetPluginInfo(std::int32_t value);

protected:
    // What the plug-in reports in its information record.
    virtual const char16_t* DisplayName() const = 0;
    virtual const char16_t* Description() const = 0;
    // Chooses the frames from the reader entry's name (called before the run).
    virtual void ChooseReader(std::u16string_view readerName) = 0;
    // Run once before the sections; nonzero ends the run with that result.
    virtual std::int32_t Prepare() { return 0; }
    // The section steps; false when the section did not complete.
    virtual bool WriteSection(const std::u16string& section) = 0;
    virtual bool ReadBlockSection(const std::u16string& section) = 0;
    // A UID section; it never fails the run (an empty UID discards the
    // output instead).
    virtual void ReadUidSection(const std::u16string& section) = 0;

    // Ends the worker; the derived destructor calls it before its members go.
    void Shutdown();

    // Sends one frame through the host's callback with a room of 300 bytes;
    // false when the callback failed. `reply` holds the bytes received.
    bool Transmit(std::int32_t mode, const Bytes& frame, Bytes& reply);
    std::u16string Value(const std::u16string& section, std::u16string_view key, std::size_t capacity = 64) const {
        return Setting(settingsPath_, section, key, capacity);
    }
    const std::string& SettingsPath() const { return settingsPath_; }
    const InputCopy& Input() const { return input_; }
    // The current section's "Field" value, at most 31 characters.
    const std::u16string& CurrentField() const { return field_; }
    void AppendOutput(std::u16string_view name, std::uint32_t kind, const Bytes& value) {
        output_.Append(name, kind, value.data(), value.size());
    }
    // Drops the run's output: no records now and none added later.
    void DiscardOutput() { output_.Release(); }
    // A UID section's result: a text record named after the section's
    // "Field", or, with no UID, the run's output dropped.
    void UidOutput(const Bytes& uid);

private:
    std::int32_t RunPluginWork();
    void JoinWorker();

    std::mutex lock_;  // the library's lock, held by every export
    std::size_t room_;
    std::u16string name_, description_;  // as last reported
    std::int32_t infoValue_ = 0;
    PLUGINEVENT* hostEvent_ = nullptr;
    brelo::Event done_{true, false};
    brelo::Event stop_{true, false};
    std::thread worker_;
    std::int32_t result_ = 0;
    InputCopy input_;
    OutputBuffer output_;
    std::string settingsPath_;
    std::u16string field_;
};

}  // namespace brelo::plugin

// Defines the five exports of a worker plug-in over `app` (an object of a
// class derived from WorkerPlugin).
#define BRELO_WORKER_PLUGIN_EXPORTS(app)                                                                  \
    BRELO_PLUGIN_EXPORT std::int32_t GetPluginInfo(PLUGININFO* info) { return (app).GetPluginInfo(info); } \
    BRELO_PLUGIN_EXPORT std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data,            \
                                                 std::int32_t size) {                                   \
        return (app).StartPlugin(event, data, size);                                                    \
    }                                                                                                   \
    BRELO_PLUGIN_EXPORT std::int32_t EndPlugin(void*, std::int32_t) { return (app).EndPlugin(); }        \
    BRELO_PLUGIN_EXPORT PLUGINOUTPUT* GetOutputInfo(std::int32_t* length, std::int32_t* count) {        \
        return (app).GetOutputInfo(length, count);                                                      \
    }                                                                                                   \
    BRELO_PLUGIN_EXPORT std::int32_t SetPluginInfo(std::int32_t value) { return (app).SetPluginInfo(value); }
