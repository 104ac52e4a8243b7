// The card UID plug-in's exports: the work runs on the host's thread inside
// StartPlugin and leaves at most one output record, named "UID".
#include <mutex>

#include "VelmontReader.h"
#include "frame/PluginFrame.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Text.h"

namespace velmont {
namespace {

class Velmont {
public:
    std::int32_t GetPluginInfo(PLUGININFO* info) {
        std::lock_guard<std::mutex> lock(lock_);
        if (info == nullptr) return -1;
        name_ = u"Velmont";
        description_ = u"Mifare RF Plugin for Acquire UID(CSN).";
        brelo::U16CopyTo(info->name, 64, name_);
        brelo::U16CopyTo(info->description, 256, description_);
        info->type = PLUGIN_TYPE_CONTACTLESS;
        info->waitFlag = 0;
        info->timeout = 0;
        return 0;
    }

    std::int32_t StartPlugin(PLUGINEVENT* event) {
        std::lock_guard<std::mutex> lock(lock_);
        done_.Reset();
        // A run that reaches no card leaves no record, never an earlier card's.
        record_.Release();
        brelo::Sleep(100);
        const std::string path = brelo::plugin::LibraryFolder() + brelo::U16ToUtf8(name_) + ".ini";
        const std::u16string encoder = brelo::U16Trim(brelo::plugin::Setting(path, u"Information", u"Encoder"));
        Bytes uid;
        if (ReadCardUid(brelo::SystemPcsc(), brelo::U16ToUtf8(encoder), uid)) {
            const std::string text = brelo::U16ToLEBytes(brelo::plugin::HexUpper(uid));
            record_.Allocate(sizeof(PLUGINOUTPUT) + text.size() + 2);
            record_.Append(u"UID", PLUGIN_KIND_TEXT, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                           2);
        }
        if (event != nullptr) {
            if (event->Signal != nullptr) event->Signal(event);
        } else {
            done_.Set();
        }
        brelo::Sleep(200);
        return 0;
    }

    PLUGINOUTPUT* GetOutputInfo(std::int32_t* length, std::int32_t* count) {
        std::lock_guard<std::mutex> lock(lock_);
        return record_.First(length, count);
    }

    std::int32_t EndPlugin() {
        std::lock_guard<std::mutex> lock(lock_);
        done_.Reset();
        record_.Release();
        return 0;
    }

private:
    std::mutex lock_;  // the library's lock, held by every export
    std::u16string name_, description_;
    brelo::Event done_{true, false};
    brelo::plugin::OutputBuffer record_;
};

Velmont g_app;

}  // namespace
}  // namespace velmont

BRELO_PLUGIN_EXPORT std::int32_t GetPluginInfo(PLUGININFO* info) { return velmont::g_app.GetPluginInfo(info); }
BRELO_PLUGIN_EXPORT std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA*, std::int32_t) {
    return velmont::g_app.StartPlugin(event);
}
BRELO_PLUGIN_EXPORT std::int32_t EndPlugin(void*, std::int32_t) { return velmont::g_app.EndPlugin(); }
BRELO_PLUGIN_EXPORT PLUGINOUTPUT* GetOutputInfo(std::int32_t* length, std::int32_t* count) {
    return velmont::g_app.GetOutputInfo(length, count);
}
