// Runs an encoding plug-in's whole settings file against reader replies
// taken from a fuzz input, through the plug-in's own entry points: the
// input record (reader entry with the transmit callback, one design field
// "Name") and the callback that answers each frame the plug-in sends with
// the next reply of the input.
//
// Input: byte 0 bit 0 picks the DUALi reader family (else PC/SC); the
// design field's bytes up to kPartSeparator; then replies, each one length
// byte and that many bytes. Once the replies run out, the callback fails.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "frame/PluginFrame.h"
#include "platform/Clock.h"

namespace brelo::fuzz {

inline Cursor* g_replies = nullptr;

inline std::int32_t AnswerFromInput(std::uint32_t, std::int32_t, std::int32_t, const std::uint8_t*,
                                    std::int32_t* responseLength, std::uint8_t* response) {
    if (g_replies == nullptr || g_replies->Empty() || responseLength == nullptr || response == nullptr) return 1;
    const std::string_view r = g_replies->Take(g_replies->Byte());
    const std::size_t n = std::min<std::size_t>(r.size(), static_cast<std::size_t>(std::max(0, *responseLength)));
    std::memcpy(response, r.data(), n);
    *responseLength = static_cast<std::int32_t>(n);
    return 0;
}

inline std::string InputRecord(const std::u16string& reader, const std::string& field) {
    auto entry = [](const std::u16string& name, std::uint32_t kind, const std::string& data) {
        PLUGINFIELD f{};
        std::memcpy(f.name, name.data(), 2 * std::min<std::size_t>(name.size(), 31));
        f.kind = kind;
        f.length = static_cast<std::uint32_t>(data.size());
        return std::string(reinterpret_cast<const char*>(&f), sizeof f) + data;
    };
    const PLUGINXMITPROC callback = &AnswerFromInput;
    const std::string body = entry(reader, PLUGIN_KIND_READER,
                                   std::string(reinterpret_cast<const char*>(&callback), sizeof callback)) +
                             entry(u"Name", PLUGIN_KIND_TEXT, field);
    const PLUGINDATA head{7, static_cast<std::uint32_t>(sizeof(PLUGINDATA) + body.size()), 2};
    return std::string(reinterpret_cast<const char*>(&head), sizeof head) + body;
}

// Settings and log in the scratch folder, no delays.
inline void PreparePluginRuns() {
    ::setenv("HOME", ScratchFolder().c_str(), 1);
    ::setenv("BRELO_ROOT", ScratchFolder().c_str(), 1);
    SetSleepScale(0);
}

// One run of the plug-in's settings file on the input; the output read
// back as the host does.
inline void RunPlugin(plugin::WorkerPlugin& plugin, const std::uint8_t* data, std::size_t size) {
    Cursor in(data, size);
    const bool duali = (in.Byte() & 1) != 0;
    const std::string field(in.Piece(kPartSeparator));
    g_replies = &in;
    PLUGININFO info{};
    plugin.GetPluginInfo(&info);
    const std::string record = InputRecord(duali ? u"DUALi DE-ABCM 0" : u"Virtual PCD 00 00", field);
    plugin.StartPlugin(nullptr, reinterpret_cast<const PLUGINDATA*>(record.data()), static_cast<std::int32_t>(record.size()));
    std::int32_t length = 0, count = 0;
    plugin.GetOutputInfo(&length, &count);
    plugin.EndPlugin();
    g_replies = nullptr;
}

// The plug-in object of the process (as the library's one object), made
// on first use with the runs prepared.
template <class Plugin>
Plugin& PluginOfProcess() {
    static Plugin* plugin = (PreparePluginRuns(), new Plugin);
    return *plugin;
}

// A seed: reader family, field, replies.
inline std::string PluginSeed(bool duali, const std::string& field, const std::vector<std::string>& replies) {
    std::string s(1, duali ? '\x01' : '\x00');
    s += field;
    s += kPartSeparator;
    for (const std::string& r : replies) s += char(r.size()) + r;
    return s;
}

}  // namespace brelo::fuzz
