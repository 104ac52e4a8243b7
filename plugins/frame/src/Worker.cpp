// The worker frame: the exports' state, the run on the worker thread and
// the scan of the settings file.
#include <algorithm>

#include "frame/PluginFrame.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace brelo::plugin {

WorkerPlugin::WorkerPlugin(std::size_t outputRoomPerSection) : room_(outputRoomPerSection) {}

WorkerPlugin::~WorkerPlugin() { Shutdown(); }

void WorkerPlugin::Shutdown() {
    std::lock_guard<std::mutex> lock(lock_);
    stop_.Set();
    JoinWorker();
}

void WorkerPlugin::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

std::int32_t WorkerPlugin::GetPluginInfo(PLUGININFO* info) {
    std::lock_guard<std::mutex> lock(lock_);
    if (info == nullptr) return -1;
    name_ = DisplayName();
    description_ = Description();
    U16CopyTo(info->name, 64, name_);
    U16CopyTo(info->description, 256, description_);
    info->type = PLUGIN_TYPE_CONTACTLESS;
    info->waitFlag = 0;
    info->timeout = 0;
    return 0;
}

std::int32_t WorkerPlugin::StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size) {
    std::lock_guard<std::mutex> lock(lock_);
    // A run the host let go on (with its own event) ends before its data go.
    JoinWorker();
    hostEvent_ = event;
    settingsPath_ = LibraryFolder() + U16ToUtf8(name_) + ".ini";
    input_ = ParseInput(data, size);
    output_.Release();
    ChooseReader(input_.ReaderName());
    done_.Reset();
    stop_.Reset();
    result_ = 0;
    worker_ = std::thread([this] {
        const std::int32_t r = RunPluginWork();
        result_ = r;
        if (hostEvent_ != nullptr) {
            if (hostEvent_->Signal != nullptr) hostEvent_->Signal(hostEvent_);
        } else {
            done_.Set();
        }
    });
    if (event != nullptr) return 0;
    while (!done_.Wait(500)) {
    }
    Sleep(100);
    JoinWorker();
    input_ = InputCopy();
    return result_;
}

std::int32_t WorkerPlugin::EndPlugin() {
    std::lock_guard<std::mutex> lock(lock_);
    stop_.Set();
    JoinWorker();
    output_.Release();
    input_ = InputCopy();
    done_.Reset();
    return 0;
}

PLUGINOUTPUT* WorkerPlugin::GetOutputInfo(std::int32_t* length, std::int32_t* count) {
    std::lock_guard<std::mutex> lock(lock_);
    JoinWorker();  // the output is complete only when the run has ended
    return output_.First(length, count);
}

std::int32_t WorkerPlugin::SetPluginInfo(std::int32_t value) {
    std::lock_guard<std::mutex> lock(lock_);
    infoValue_ = value;
    return 0;
}

bool WorkerPlugin::Transmit(std::int32_t mode, const Bytes& frame, Bytes& reply) {
    reply.clear();
    if (input_.callback == nullptr) return false;
    std::uint8_t buffer[300] = {};
    std::int32_t length = sizeof buffer;
    const std::int32_t rc = input_.callback(input_.deviceId, mode, static_cast<std::int32_t>(frame.size()),
                                            frame.data(), &length, buffer);
    if (rc != 0) return false;
    length = std::clamp<std::int32_t>(length, 0, sizeof buffer);
    reply.assign(buffer, buffer + length);
    return true;
}

void WorkerPlugin::UidOutput(const Bytes& uid) {
    if (uid.empty()) {
        DiscardOutput();
        return;
    }
    const std::string text = U16ToLEBytes(HexUpper(uid));
    AppendOutput(field_, PLUGIN_KIND_TEXT, Bytes(text.begin(), text.end()));
}

std::int32_t WorkerPlugin::RunPluginWork() {
    std::vector<std::u16string> lines;
    if (!ReadTextLines(settingsPath_, lines)) {
        ShowBox(u"Failed to open ini path");
        return kRunNoSettings;
    }
    const auto outputs = std::count_if(lines.begin(), lines.end(), [](const std::u16string& l) {
        return l.compare(0, 10, u"I/O=Output") == 0;
    });
    output_.Allocate(room_ * static_cast<std::size_t>(outputs) + 64);

    const std::int32_t prepared = Prepare();
    if (prepared != 0) return prepared;

    bool failed = false;
    for (const std::u16string& section : FieldSections(lines)) {
        const std::u16string io = Value(section, u"I/O");
        field_ = Value(section, u"Field");
        if (field_.size() > 31) field_.resize(31);
        if (io == u"Output") {
            if (Value(section, u"Func") == u"ReadBlock") failed |= !ReadBlockSection(section);
            else ReadUidSection(section);
        } else {
            failed |= !WriteSection(section);
        }
    }
    return failed ? kRunSectionFailed : kRunDone;
}

}  // namespace brelo::plugin
