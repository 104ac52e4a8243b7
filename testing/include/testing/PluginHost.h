// A test host for the encoding plug-ins: loads a plug-in by full path,
// binds its exports, builds the input record and calls the exports in the
// host's order. The transmit callback it hands out reaches "engines" by
// device id; ContactlessStation is one on the virtual printer, through the
// real printer-library binders, with a card at the contactless station.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DynLib.h"
#include "plugins/PluginRecords.h"

class CBreloCommander;
class CBreloComm2Commander;

namespace brelo::testing {

using Bytes = std::vector<std::uint8_t>;

// One field value of the input record.
struct PluginValue {
    std::u16string name;
    std::uint32_t kind = PLUGIN_KIND_TEXT;
    Bytes data;
};
PluginValue TextValue(const std::u16string& name, const std::u16string& text);
PluginValue ByteValue(const std::u16string& name, std::uint32_t kind, const std::string& bytes);

// The input record as the host builds it: the reader entry (the callback
// address pointer-wide), then the values. Its size is the bytes filled.
Bytes BuildPluginData(std::uint32_t deviceId, const std::u16string& readerName, PLUGINXMITPROC callback,
                      const std::vector<PluginValue>& values);

// One output record, copied out of the plug-in's buffer.
struct PluginRecord {
    std::u16string name;
    std::uint32_t kind = 0;
    Bytes value;
    std::u16string Text() const;  // the value as UTF-16 text
};
// Reads `count` packed records from `first`, never past `length` bytes.
std::vector<PluginRecord> ReadPluginRecords(const PLUGINOUTPUT* first, std::int32_t length, std::int32_t count);

// The transmit callback: finds the engine registered under the device id
// (-1 for none) and returns what it returns.
using Transmitter =
    std::function<std::int32_t(std::int32_t mode, std::int32_t length, const std::uint8_t* command,
                               std::int32_t* responseLength, std::uint8_t* response)>;
std::uint32_t RegisterEngine(Transmitter transmit);
void UnregisterEngine(std::uint32_t deviceId);
PLUGINXMITPROC HostTransmitProc();

// Copies build/bin/plugin/<library> into `folder` and writes `settings`
// beside it as <settingsName> (nothing when empty), with a link to
// build/bin/plugin/additional beside it; returns the copy's path.
std::string InstallPlugin(const std::string& folder, const std::string& library, const std::string& settingsName,
                          const std::string& settings);

class PluginHost {
public:
    PluginHost() = default;
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Loads the library and binds the exports; false (Error() says why)
    // when it cannot be loaded or a required export is missing.
    bool Load(const std::string& path);
    const std::string& Error() const { return error_; }
    bool Loaded() const { return lib_.IsOpen(); }
    // EndPlugin(null, 0), the pause of 100 ms, then the unload.
    void Release();
    // Unloads without EndPlugin.
    void Unload();

    PFN_GetPluginInfo getPluginInfo = nullptr;
    PFN_StartPlugin startPlugin = nullptr;
    PFN_EndPlugin endPlugin = nullptr;
    void* getOutputInfo = nullptr;  // either form
    PFN_SetPluginInfo setPluginInfo = nullptr;
    PFN_SetReaderInfo setReaderInfo = nullptr;

    // The two-value form: the records (empty without output).
    std::vector<PluginRecord> OutputRecords(std::int32_t* length = nullptr, std::int32_t* count = nullptr,
                                            bool* gotBuffer = nullptr);

    // One encoding step in the host's order after the load: GetPluginInfo,
    // SetReaderInfo where exported, StartPlugin, the output when it gave 0;
    // EndPlugin and the unload are left to Release().
    struct Step {
        std::int32_t info = 0, start = 0;
        PLUGININFO record{};
        bool textForm = false;               // took the three-value form
        std::vector<PluginRecord> records;   // two-value form
        std::u16string text, name;           // the value the host takes
        bool hasOutput = false;
    };
    Step Run(const Bytes& data, const std::u16string& readerName);

private:
    DynLib lib_;
    std::string error_;
};

// A printer of the virtual printer, opened through the real binder of its
// library, with a fresh card at its contactless station and the reader
// powered; its transmit callback sends through BreloP_RFTransmit with the
// plug-in's mode (BreloCommP) or BreloComm_RFTransmit with -1 (BreloComm2).
class ContactlessStation {
public:
    enum class Library { CommP, Comm2 };
    ContactlessStation();
    ~ContactlessStation();

    // Opens the device by name and brings a card to the antenna; false
    // (Error() says why) when a step failed.
    bool Open(Library library, const std::u16string& deviceName);
    // The engine's device id for the input record, and its reader name.
    std::uint32_t DeviceId() const { return deviceId_; }
    const std::u16string& ReaderName() const { return readerName_; }
    // Ejects the card (it joins the virtual printer's finished cards).
    bool Eject();
    void Close();
    const std::string& Error() const { return error_; }

    // The frames the plug-in sent, with the mode it passed.
    struct Sent {
        std::int32_t mode;
        Bytes frame;
    };
    std::vector<Sent> Frames() const;
    // A frame for which `dropIf` holds fails (result 0x80000013) without
    // reaching the printer; `tamper` may change a reply before the plug-in
    // sees it. Both are called on the plug-in's thread.
    std::function<bool(const Bytes& frame)> dropIf;
    std::function<void(const Bytes& frame, Bytes& reply)> tamper;

private:
    std::int32_t Send(std::int32_t mode, std::int32_t length, const std::uint8_t* command,
                      std::int32_t* responseLength, std::uint8_t* response);

    Library library_ = Library::CommP;
    std::unique_ptr<CBreloCommander> commp_;
    std::unique_ptr<CBreloComm2Commander> comm2_;
    std::uint32_t deviceId_ = 0;
    std::u16string readerName_;
    std::string error_;
    mutable std::mutex mutex_;
    std::vector<Sent> frames_;
};

}  // namespace brelo::testing
