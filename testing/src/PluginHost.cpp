// The plug-in test host: the input record with its text and byte values
// built, the output records read, the plug-in's exports called in the
// host's order, and the transmit engines found by device id.
#include "testing/PluginHost.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "testing/TempDir.h"

namespace brelo::testing {

// The text goes in as the bytes U16ToLEBytes gives, the same form that PluginRecord::Text turns
// back with U16FromLEBytes.
PluginValue TextValue(const std::u16string& name, const std::u16string& text) {
    const std::string b = U16ToLEBytes(text);
    return {name, PLUGIN_KIND_TEXT, Bytes(b.begin(), b.end())};
}

// The string only carries bytes here: it is copied by range, so zero bytes inside it are kept.
PluginValue ByteValue(const std::u16string& name, std::uint32_t kind, const std::string& bytes) {
    return {name, kind, Bytes(bytes.begin(), bytes.end())};
}

namespace {
// Each entry is a PLUGINFIELD header with its value right behind it and no padding, so after a
// value of odd length the next header starts at an odd offset. A value of length zero adds the
// header alone.
void AppendEntry(Bytes& out, const std::u16string& name, std::uint32_t kind, const std::uint8_t* data,
                 std::size_t length) {
    PLUGINFIELD f{};
    U16CopyTo(f.name, 32, name);
    f.kind = kind;
    f.length = static_cast<std::uint32_t>(length);
    const auto* h = reinterpret_cast<const std::uint8_t*>(&f);
    out.insert(out.end(), h, h + sizeof f);
    out.insert(out.end(), data, data + length);
}
}  // namespace

Bytes BuildPluginData(std::uint32_t deviceId, const std::u16string& readerName, PLUGINXMITPROC callback,
                      const std::vector<PluginValue>& values) {
    // The room for the header is kept free first, because the total size is known only once the
    // entries are appended.
    Bytes out(sizeof(PLUGINDATA), 0);
    // The value of the reader entry is the callback pointer itself, so the finished record has a
    // meaning only inside this process.
    AppendEntry(out, readerName, PLUGIN_KIND_READER, reinterpret_cast<const std::uint8_t*>(&callback),
                sizeof callback);
    for (const PluginValue& v : values) AppendEntry(out, v.name, v.kind, v.data.data(), v.data.size());
    // The size counts this header as well as the entries, and the extra one is the reader entry:
    // two values give a count of 3.
    PLUGINDATA h{deviceId, static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(values.size() + 1)};
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

std::u16string PluginRecord::Text() const {
    return U16FromLEBytes(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

// Walks the entries until count is reached or one does not fit in length, and returns those read
// up to there. A null buffer, a length of zero or less, or a count of zero or less gives an empty
// list.
std::vector<PluginRecord> ReadPluginRecords(const PLUGINOUTPUT* first, std::int32_t length, std::int32_t count) {
    std::vector<PluginRecord> out;
    if (first == nullptr || length <= 0) return out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(first);
    std::size_t at = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (at + sizeof(PLUGINOUTPUT) > static_cast<std::size_t>(length)) break;
        // The header is copied out, not read in place, because a value of odd length leaves the
        // next header unaligned.
        PLUGINOUTPUT h;
        std::memcpy(&h, bytes + at, sizeof h);
        // The check above has shown that the header fits, so this subtraction cannot wrap below
        // zero. With 20 bytes left after the header, a value of 20 is taken and one of 21 ends the
        // reading.
        if (h.length > static_cast<std::size_t>(length) - at - sizeof h) break;
        PluginRecord r;
        r.name = U16FromFixed(h.name, 32);
        r.kind = h.kind;
        r.value.assign(bytes + at + sizeof h, bytes + at + sizeof h + h.length);
        out.push_back(std::move(r));
        at += sizeof h + h.length;
    }
    return out;
}

namespace {
// Guards both the map and the id counter.
std::mutex g_enginesMutex;
std::map<std::uint32_t, Transmitter> g_engines;
// Ids start well above 0, which ContactlessStation uses to mean that it has no engine registered.
std::uint32_t g_nextId = 100;

// A plain function, since the callback type has no room for an object: the device id picks the
// engine. An id that is not registered gives -1.
std::int32_t HostTransmit(std::uint32_t deviceId, std::int32_t mode, std::int32_t length, const std::uint8_t* command,
                          std::int32_t* responseLength, std::uint8_t* response) {
    // The engine is copied under the lock and called after its release, so a slow exchange holds
    // up no other device and an engine may itself register or unregister without a deadlock.
    Transmitter t;
    {
        std::lock_guard<std::mutex> lock(g_enginesMutex);
        const auto it = g_engines.find(deviceId);
        if (it == g_engines.end()) return -1;
        t = it->second;
    }
    return t(mode, length, command, responseLength, response);
}
}  // namespace

std::uint32_t RegisterEngine(Transmitter transmit) {
    std::lock_guard<std::mutex> lock(g_enginesMutex);
    const std::uint32_t id = g_nextId++;
    g_engines[id] = std::move(transmit);
    return id;
}

// An unknown id is ignored. A call already past its lookup runs on with its own copy of the
// engine.
void UnregisterEngine(std::uint32_t deviceId) {
    std::lock_guard<std::mutex> lock(g_enginesMutex);
    g_engines.erase(deviceId);
}

PLUGINXMITPROC HostTransmitProc() { return &HostTransmit; }

// Returns the path to hand to PluginHost::Load. Copying the library throws on failure, while a
// failed link to the additional folder is passed over in silence.
std::string InstallPlugin(const std::string& folder, const std::string& library, const std::string& settingsName,
                          const std::string& settings) {
    const std::string target = folder + "/" + library;
    std::filesystem::copy_file(BinDir() + "/plugin/" + library, target,
                               std::filesystem::copy_options::overwrite_existing);
    // Libraries the plug-in links lie in additional/ beside it.
    const std::string additional = BinDir() + "/plugin/additional";
    std::error_code ec;
    // A link that is already there is kept, so several plug-ins can be installed in one folder.
    if (std::filesystem::is_directory(additional) && !std::filesystem::exists(folder + "/additional", ec))
        std::filesystem::create_directory_symlink(additional, folder + "/additional", ec);
    if (!settingsName.empty()) {
        std::ofstream out(folder + "/" + settingsName, std::ios::binary | std::ios::trunc);
        out << settings;
    }
    return target;
}

PluginHost::~PluginHost() { Unload(); }

// Closes whatever was loaded before. On failure the reason is left in error_ and no export pointer
// stays set.
bool PluginHost::Load(const std::string& path) {
    Unload();
    if (!lib_.Open(path)) {
        error_ = lib_.LastError();
        return false;
    }
    getPluginInfo = lib_.Function<PFN_GetPluginInfo>("GetPluginInfo");
    startPlugin = lib_.Function<PFN_StartPlugin>("StartPlugin");
    endPlugin = lib_.Function<PFN_EndPlugin>("EndPlugin");
    // Kept as a bare symbol because its signature depends on the plug-in: Run and OutputRecords
    // choose the type to cast it to by whether SetReaderInfo is exported.
    getOutputInfo = lib_.Symbol("GetOutputInfo");
    setPluginInfo = lib_.Function<PFN_SetPluginInfo>("SetPluginInfo");
    setReaderInfo = lib_.Function<PFN_SetReaderInfo>("SetReaderInfo");
    // The other exports may be missing; their pointers then stay null and are tested before use.
    if (!getPluginInfo || !startPlugin || !endPlugin) {
        error_ = "a required export is missing";
        Unload();
        return false;
    }
    error_.clear();
    return true;
}

// endPlugin is code of the library, so it has to run before Unload. The destructor unloads without
// calling it.
void PluginHost::Release() {
    if (!lib_.IsOpen()) return;
    endPlugin(nullptr, 0);
    Sleep(100);
    Unload();
}

// The pointers lead into the library, so they are cleared with it and the null tests elsewhere
// stay true.
void PluginHost::Unload() {
    lib_.Close();
    getPluginInfo = nullptr;
    startPlugin = nullptr;
    endPlugin = nullptr;
    getOutputInfo = nullptr;
    setPluginInfo = nullptr;
    setReaderInfo = nullptr;
}

std::vector<PluginRecord> PluginHost::OutputRecords(std::int32_t* length, std::int32_t* count, bool* gotBuffer) {
    // The odd start value shows a caller which of the two the plug-in did not write; being
    // negative, it also makes ReadPluginRecords return nothing.
    std::int32_t l = -7, c = -7;
    const PLUGINOUTPUT* first = nullptr;
    // With SetReaderInfo exported the symbol has the text signature, and calling it through this
    // type would pass the wrong arguments.
    if (getOutputInfo != nullptr && setReaderInfo == nullptr)
        first = reinterpret_cast<PFN_GetOutputInfo>(getOutputInfo)(&l, &c);
    if (length) *length = l;
    if (count) *count = c;
    if (gotBuffer) *gotBuffer = first != nullptr;
    return ReadPluginRecords(first, l, c);
}

// Needs a successful Load, as the required exports are called without a null test. The order is
// plug-in info, reader info, start, output.
PluginHost::Step PluginHost::Run(const Bytes& data, const std::u16string& readerName) {
    Step s;
    s.info = getPluginInfo(&s.record);
    if (setReaderInfo != nullptr) setReaderInfo(readerName.find(u"DE-ABCM") != std::u16string::npos ? 1 : 0);
    s.start = startPlugin(nullptr, reinterpret_cast<const PLUGINDATA*>(data.data()),
                          static_cast<std::int32_t>(data.size()));
    // A start code other than 0 ends the step before any output is asked for.
    if (s.start != 0 || getOutputInfo == nullptr) return s;
    if (setReaderInfo != nullptr) {
        s.textForm = true;
        const char16_t* text = nullptr;
        const char16_t* name = nullptr;
        std::int32_t length = 0;
        // The text is measured by its length and the name by its terminating zero. A text of
        // length 0 still counts as output.
        if (reinterpret_cast<PFN_GetOutputText>(getOutputInfo)(&text, &length, &name) == 0 && text && length >= 0) {
            s.text.assign(text, static_cast<std::size_t>(length));
            if (name) s.name = name;
            s.hasOutput = true;
        }
        return s;
    }
    s.records = OutputRecords();
    // The first text record gives the step its text and name; the others can still be read in
    // records.
    for (const PluginRecord& r : s.records) {
        if (r.kind != PLUGIN_KIND_TEXT) continue;
        s.text = r.Text();
        s.name = r.name;
        s.hasOutput = true;
        break;
    }
    return s;
}

ContactlessStation::ContactlessStation() = default;

ContactlessStation::~ContactlessStation() { Close(); }

// Brings the card to the contactless station, powers it, and only then registers the engine, so no
// plug-in can transmit to a card that is not ready. Any failure goes through fail, which keeps the
// reason and closes the device again.
bool ContactlessStation::Open(Library library, const std::u16string& deviceName) {
    Close();
    library_ = library;
    {
        // Cleared here and not in Close, so a test can still read the frames after closing.
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.clear();
    }
    std::uint8_t answer[32] = {};
    std::int32_t answerLength = sizeof answer;
    BreloDeviceInfo info{};
    auto fail = [this](const std::string& what) {
        error_ = what;
        Close();
        return false;
    };
    if (library == Library::CommP) {
        commp_ = std::make_unique<CBreloCommander>();
        if (!commp_->Load(BinDir() + "/BreloCommP.so")) return fail("BreloCommP.so did not load");
        if (commp_->GetDeviceInfo(&info, deviceName.c_str(), 1) != 0) return fail("no device information");
        if (commp_->DCLOpenDevice(deviceName.c_str(), 1, 2) != 0) return fail("the device did not open");
        // The moves run in this order, and the first one that fails keeps the later ones from
        // being tried.
        if (commp_->CardMove(std::uint8_t{0x10}, std::uint8_t{0x40}, 1) != 0 ||
            commp_->CardMove(std::uint8_t{0x40}, std::uint8_t{0x60}, 0) != 0 ||
            commp_->CardMovePosition(std::uint8_t{0x60}, 3) != 0)
            return fail("the card did not reach the contactless station");
        if (commp_->RFPowerOn2(std::uint8_t{0x60}, &answerLength, answer) != 0)
            return fail("the contactless reader did not power the card");
    } else {
        comm2_ = std::make_unique<CBreloComm2Commander>();
        if (!comm2_->Load(BinDir() + "/BreloComm2.so")) return fail("BreloComm2.so did not load");
        if (comm2_->GetDeviceInfo(&info, deviceName.c_str(), 1) != 0) return fail("no device information");
        if (comm2_->DCLOpenDevice4(deviceName.c_str(), 1, 1, nullptr, 0, nullptr, 0) != 0)
            return fail("the device did not open");
        if (comm2_->CardIn() != 0 || comm2_->Move(6) != 0) return fail("the card did not reach the contactless station");
        std::int32_t value = -1;
        if (comm2_->RFPowerOn(1, &value, &answerLength, answer) != 0)
            return fail("the contactless reader did not power the card");
    }
    readerName_ = U16FromFixed(info.rfReader1, 64);
    // The engine holds a pointer to this object, so it must be unregistered before the object
    // goes; Close does that and the destructor calls it.
    deviceId_ = RegisterEngine([this](std::int32_t mode, std::int32_t length, const std::uint8_t* command,
                                      std::int32_t* responseLength, std::uint8_t* response) {
        return Send(mode, length, command, responseLength, response);
    });
    return true;
}

std::int32_t ContactlessStation::Send(std::int32_t mode, std::int32_t length, const std::uint8_t* command,
                                      std::int32_t* responseLength, std::uint8_t* response) {
    const Bytes frame(command, command + (length > 0 ? length : 0));
    {
        // The lock covers only the list, so Frames can be read from another thread while an
        // exchange is running. The frame is recorded before dropIf is asked, so dropped frames are
        // listed too.
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back({mode, frame});
    }
    // A dropped frame never reaches the device, and the response and its length stay as they were.
    // As a signed number the result is -2147483629.
    if (dropIf && dropIf(frame)) return static_cast<std::int32_t>(0x80000013u);
    // Read before the exchange, because the same variable then carries the length of the reply.
    const std::int32_t room = *responseLength;
    // The second library gets -1 whatever mode was asked for; the recorded frame keeps the
    // caller's mode.
    const std::int32_t rc = library_ == Library::CommP
                                ? commp_->RFTransmit(mode, length, command, responseLength, response)
                                : comm2_->RFTransmit(-1, length, command, responseLength, response);
    // Only a successful reply is changed. One that tamper makes longer than the caller's buffer is
    // cut: with room for 258 bytes, a reply of 300 is returned as 258.
    if (rc == 0 && tamper) {
        Bytes reply(response, response + *responseLength);
        tamper(frame, reply);
        if (static_cast<std::int32_t>(reply.size()) > room) reply.resize(static_cast<std::size_t>(room));
        std::copy(reply.begin(), reply.end(), response);
        *responseLength = static_cast<std::int32_t>(reply.size());
    }
    return rc;
}

std::vector<ContactlessStation::Sent> ContactlessStation::Frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

// Returns false when no device is open.
bool ContactlessStation::Eject() {
    if (commp_) return commp_->CardEject(std::uint8_t{0x60}) == 0;
    if (comm2_) return comm2_->CardOut() == 0;
    return false;
}

// Also called by Open at its start and on failure, so each step copes with nothing being open. The
// engine is unregistered first, so that new transmits get -1 before the commander is destroyed.
void ContactlessStation::Close() {
    if (deviceId_ != 0) UnregisterEngine(deviceId_);
    deviceId_ = 0;
    if (commp_) commp_->DCLCloseDevice();
    if (comm2_) comm2_->DCLCloseDevice();
    commp_.reset();
    comm2_.reset();
}

}  // namespace brelo::testing
