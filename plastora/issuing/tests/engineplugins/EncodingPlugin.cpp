// An encoding plug-in for the engine's tests, built once per variant:
//   EP_NAME     its name (a UTF-16 literal)
//   EP_TYPE     16: contact chip, 256: contactless
//   EP_OUTPUT   1: the output "CARD_NO" = "NO-" and the first value;
//               2: that output, then "CARD_UID" = "UID-" and the first value;
//               0: "CARD_NO" with no value (the host then takes the UID)
//   EP_FAIL     StartPlugin refuses the work with 0x1234
// The run writes "name=value;..." of its input fields to the card through
// the transmit callback, from its own thread, reads it back and signals
// the host's event. The contact chip takes it by update binary at offset
// 0; the contactless chip in the data blocks of sectors 1 and 2 (after
// loading the transport key and authenticating each sector). A run whose
// read-back differs leaves its output empty.
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugins/PluginRecords.h"

namespace {

std::mutex g_mutex;
std::thread g_worker;
std::string g_written;
bool g_verified = false;
#pragma pack(push, 1)
struct Output {
    PLUGINOUTPUT head;
    char16_t value[64];
};
#pragma pack(pop)
Output g_output;
unsigned char g_outputs[2 * sizeof(Output)];  // the records one after the other

void Join() {
    if (g_worker.joinable()) g_worker.join();
}
struct AtUnload {
    ~AtUnload() { Join(); }
} g_atUnload;

// The fields' "name=value;" text: kind 1 as UTF-16, kinds 2 and 3 as bytes.
std::string FieldsText(const std::vector<std::uint8_t>& rec) {
    std::string out;
    PLUGINDATA head;
    std::memcpy(&head, rec.data(), sizeof head);
    std::size_t pos = sizeof(PLUGINDATA);
    for (std::uint32_t i = 0; i < head.count && pos + sizeof(PLUGINFIELD) <= rec.size(); ++i) {
        PLUGINFIELD f;
        std::memcpy(&f, rec.data() + pos, sizeof f);
        pos += sizeof f;
        if (pos + f.length > rec.size()) break;
        if (i > 0) {
            for (int k = 0; k < 32 && f.name[k]; ++k) out.push_back(static_cast<char>(f.name[k]));
            out.push_back('=');
            // Text, and the chip's numbers, come as UTF-16.
            if (f.kind == PLUGIN_KIND_TEXT || (EP_TYPE == 16 && f.kind == PLUGIN_KIND_INTEGER))
                for (std::uint32_t k = 0; k + 1 < f.length; k += 2) out.push_back(static_cast<char>(rec[pos + k]));
            else
                out.append(reinterpret_cast<const char*>(rec.data() + pos), f.length);
            out.push_back(';');
        }
        pos += f.length;
    }
    return out;
}

using Frame = std::vector<std::uint8_t>;

bool Send(PLUGINXMITPROC xmit, std::uint32_t id, const Frame& cmd, Frame* answer) {
    std::uint8_t resp[300] = {};
    std::int32_t length = sizeof resp;
    if (xmit(id, 0, static_cast<std::int32_t>(cmd.size()), cmd.data(), &length, resp) != 0) return false;
    if (length < 2 || resp[length - 2] != 0x90 || resp[length - 1] != 0x00) return false;
    if (answer) answer->assign(resp, resp + length - 2);
    return true;
}

bool ChipRun(PLUGINXMITPROC xmit, std::uint32_t id, const std::string& text) {
    std::string data = text.substr(0, 200);
    Frame update = {0x00, 0xD6, 0x00, 0x00, static_cast<std::uint8_t>(data.size())};
    update.insert(update.end(), data.begin(), data.end());
    if (!Send(xmit, id, update, nullptr)) return false;
    Frame back;
    if (!Send(xmit, id, {0x00, 0xB0, 0x00, 0x00, static_cast<std::uint8_t>(data.size())}, &back)) return false;
    return std::string(back.begin(), back.end()) == data;
}

bool ContactlessRun(PLUGINXMITPROC xmit, std::uint32_t id, const std::string& text) {
    if (!Send(xmit, id, {0xFF, 0x82, 0x00, 0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, nullptr)) return false;
    const int blocks[] = {4, 5, 6, 8, 9, 10};
    std::string data = text.substr(0, 96);
    data.resize(96, '\0');
    int sector = -1;
    for (int i = 0; i < 6; ++i) {
        const int b = blocks[i];
        if (b / 4 != sector) {
            sector = b / 4;
            if (!Send(xmit, id, {0xFF, 0x88, 0x00, static_cast<std::uint8_t>(b), 0x60, 0x00}, nullptr)) return false;
        }
        Frame update = {0xFF, 0xD6, 0x00, static_cast<std::uint8_t>(b), 0x10};
        update.insert(update.end(), data.begin() + i * 16, data.begin() + i * 16 + 16);
        if (!Send(xmit, id, update, nullptr)) return false;
        Frame back;
        if (!Send(xmit, id, {0xFF, 0xB0, 0x00, static_cast<std::uint8_t>(b), 0x10}, &back)) return false;
        if (std::string(back.begin(), back.end()) != data.substr(i * 16, 16)) return false;
    }
    return true;
}

}  // namespace

BRELO_PLUGIN_EXPORT std::int32_t GetPluginInfo(PLUGININFO* info) {
    if (info == nullptr) return -1;
    std::size_t i = 0;
    for (; EP_NAME[i] && i < 63; ++i) info->name[i] = EP_NAME[i];
    info->name[i] = 0;
    info->type = EP_TYPE;
    info->waitFlag = 1;
    // The tests shorten the clock a thousandfold: an hour of it (seconds of
    // real time) leaves a loaded or instrumented run room for its transmits.
    info->timeout = 3600;
    return 0;
}

BRELO_PLUGIN_EXPORT std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size) {
#ifdef EP_FAIL
    (void)event;
    (void)data;
    (void)size;
    return 0x1234;
#else
    if (data == nullptr || size < static_cast<std::int32_t>(kPluginFirstFieldOffset)) return -1;
    std::vector<std::uint8_t> rec(reinterpret_cast<const std::uint8_t*>(data),
                                  reinterpret_cast<const std::uint8_t*>(data) + size);
    PLUGINFIELD reader;
    std::memcpy(&reader, rec.data() + sizeof(PLUGINDATA), sizeof reader);
    if (reader.kind != PLUGIN_KIND_READER || reader.length != sizeof(PLUGINXMITPROC)) return -2;
    PLUGINXMITPROC xmit = nullptr;
    std::memcpy(&xmit, rec.data() + sizeof(PLUGINDATA) + sizeof(PLUGINFIELD), sizeof xmit);
    Join();
    g_worker = std::thread([event, xmit, rec] {
        const std::string text = FieldsText(rec);
        const bool ok = EP_TYPE == 16 ? ChipRun(xmit, rec[0], text) : ContactlessRun(xmit, rec[0], text);
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_written = text;
            g_verified = ok;
        }
        if (event) event->Signal(event);
    });
    return 0;
#endif
}

BRELO_PLUGIN_EXPORT std::int32_t EndPlugin(void*, std::int32_t) {
    Join();
    return 0;
}

BRELO_PLUGIN_EXPORT PLUGINOUTPUT* GetOutputInfo(std::int32_t* length, std::int32_t* count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_output = Output{};
    std::memcpy(g_output.head.name, u"CARD_NO", 16);
    g_output.head.kind = PLUGIN_KIND_TEXT;
    std::u16string value;
    if (EP_OUTPUT >= 1 && g_verified) {
        // "NO-" and the first field's value.
        const std::size_t eq = g_written.find('='), end = g_written.find(';');
        const std::string first = eq == std::string::npos ? "" : g_written.substr(eq + 1, end - eq - 1);
        value = u"NO-";
        for (char c : first) value.push_back(static_cast<unsigned char>(c));
    }
    value.resize(std::min<std::size_t>(value.size(), 63));
    std::copy(value.begin(), value.end(), g_output.value);
    g_output.head.length = static_cast<std::uint32_t>(value.size() * 2);
    *length = static_cast<std::int32_t>(sizeof(PLUGINOUTPUT) + g_output.head.length);
    *count = 1;
    if (EP_OUTPUT != 2) return &g_output.head;
    std::memcpy(g_outputs, &g_output, static_cast<std::size_t>(*length));
    Output second{};
    std::memcpy(second.head.name, u"CARD_UID", 18);
    second.head.kind = PLUGIN_KIND_TEXT;
    std::u16string uid = u"UID-" + value.substr(std::min<std::size_t>(value.size(), 3));
    std::copy(uid.begin(), uid.end(), second.value);
    second.head.length = static_cast<std::uint32_t>(uid.size() * 2);
    std::memcpy(g_outputs + *length, &second, sizeof(PLUGINOUTPUT) + second.head.length);
    *length += static_cast<std::int32_t>(sizeof(PLUGINOUTPUT) + second.head.length);
    *count = 2;
    return reinterpret_cast<PLUGINOUTPUT*>(g_outputs);
}
