// A plug-in for the plug-in manager's tests, built once per variant:
//   TP_NAME        its name (a UTF-16 literal)
//   TP_TYPE        its plug-in type
//   TP_WAIT, TP_TIMEOUT   wait flag and time-out in seconds
//   TP_SIGNAL_MS   signals the host's event from its own thread after that
//                  many milliseconds (left out: never signals)
//   TP_NO_END      leaves out the EndPlugin export
//   TP_CAPTURE_AT  a capture plug-in: EndPlugin writes the picture path of
//                  $BRELO_TESTPLUGIN_PICTURE at byte 84 or 1008
//   TP_OUTPUT      2: GetOutputInfo's two-value form with a number record
//                  before the text record "Out" = "VALUE-2"; 3: SetReaderInfo
//                  and the three-value form giving "Out3" = "VALUE-3"
// Each call appends a line to $BRELO_TESTPLUGIN_LOG when it is set.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "plugins/PluginRecords.h"

namespace {

std::mutex g_mutex;
std::thread g_signaller;

void Log(const std::string& line) {
    const char* path = std::getenv("BRELO_TESTPLUGIN_LOG");
    if (path == nullptr || *path == 0) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string Name() {
    std::string out;
    for (const char16_t* p = TP_NAME; *p; ++p) out.push_back(static_cast<char>(*p));
    return out;
}

void JoinSignaller() {
    if (g_signaller.joinable()) g_signaller.join();
}

struct AtUnload {
    ~AtUnload() { JoinSignaller(); }
} g_atUnload;

#if defined(TP_OUTPUT) && TP_OUTPUT == 2
#pragma pack(push, 1)
struct Outputs {
    PLUGINOUTPUT number;
    char numberValue[3];
    PLUGINOUTPUT text;
    char16_t textValue[7];
};
#pragma pack(pop)
Outputs g_outputs;
#endif

}  // namespace

BRELO_PLUGIN_EXPORT std::int32_t GetPluginInfo(PLUGININFO* info) {
    if (info == nullptr) return -1;
    std::size_t i = 0;
    for (; TP_NAME[i] && i < 63; ++i) info->name[i] = TP_NAME[i];
    info->name[i] = 0;
    info->type = TP_TYPE;
    info->waitFlag = TP_WAIT;
    info->timeout = TP_TIMEOUT;
    return 0;
}

BRELO_PLUGIN_EXPORT std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size) {
    Log(Name() + " start event=" + (event ? "1" : "0") + " size=" + std::to_string(size) +
        " device=" + std::to_string(data ? data->deviceId : 0));
    JoinSignaller();
#ifdef TP_SIGNAL_MS
    if (event != nullptr)
        g_signaller = std::thread([event] {
            std::this_thread::sleep_for(std::chrono::milliseconds(TP_SIGNAL_MS));
            Log(Name() + " signal");
            event->Signal(event);
        });
#else
    (void)event;
#endif
    return 0;
}

#ifndef TP_NO_END
BRELO_PLUGIN_EXPORT std::int32_t EndPlugin(void* buffer, std::int32_t length) {
    JoinSignaller();
    Log(Name() + " end length=" + std::to_string(length));
#ifdef TP_CAPTURE_AT
    const char* picture = std::getenv("BRELO_TESTPLUGIN_PICTURE");
    if (buffer != nullptr && picture != nullptr) {
        auto* b = static_cast<std::uint8_t*>(buffer);
        const std::size_t n = std::strlen(picture);
        const std::size_t at = TP_CAPTURE_AT;
        if (at + 2 * (n + 1) <= static_cast<std::size_t>(length)) {
            for (std::size_t i = 0; i < n; ++i) {
                const char16_t c = static_cast<unsigned char>(picture[i]);
                std::memcpy(b + at + 2 * i, &c, 2);
            }
            const std::int32_t bytes = static_cast<std::int32_t>(2 * (n + 1));
            const std::int32_t total = bytes + 84;
            if (at == 84) {
                std::memcpy(b + 80, &bytes, 4);
                std::memcpy(b + 4, &total, 4);
            }
        }
    }
#else
    (void)buffer;
#endif
    return 0;
}
#endif

#if defined(TP_OUTPUT) && TP_OUTPUT == 2
BRELO_PLUGIN_EXPORT PLUGINOUTPUT* GetOutputInfo(std::int32_t* length, std::int32_t* count) {
    g_outputs = Outputs{};
    std::memcpy(g_outputs.number.name, u"Num", 8);
    g_outputs.number.kind = PLUGIN_KIND_INTEGER;
    g_outputs.number.length = 3;
    std::memcpy(g_outputs.numberValue, "123", 3);
    std::memcpy(g_outputs.text.name, u"Out", 8);
    g_outputs.text.kind = PLUGIN_KIND_TEXT;
    g_outputs.text.length = 14;
    std::memcpy(g_outputs.textValue, u"VALUE-2", 14);
    *length = sizeof g_outputs;
    *count = 2;
    return &g_outputs.number;
}
#endif

#if defined(TP_OUTPUT) && TP_OUTPUT == 3
BRELO_PLUGIN_EXPORT std::int32_t SetReaderInfo(std::int32_t value) {
    Log(Name() + " reader=" + std::to_string(value));
    return 0;
}
BRELO_PLUGIN_EXPORT std::int32_t GetOutputInfo(const char16_t** text, std::int32_t* length, const char16_t** name) {
    *text = u"VALUE-3";
    *length = 7;
    *name = u"Out3";
    return 0;
}
#endif
