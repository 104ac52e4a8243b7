// The UHF card plug-in's exports: SetReaderInfo finds the reader and its
// tag on the serial ports, StartPlugin writes the card's first input field
// into the tag's user memory and reads it back on the host's thread, and
// the output is the tag's EPC as text.
#include <mutex>

#include "UlmeraCore.h"
#include "frame/PluginFrame.h"
#include "platform/Text.h"

namespace ulmera {
namespace {

constexpr std::size_t kOutputRoom = 1023;

class Ulmera {
public:
    std::int32_t GetPluginInfo(PLUGININFO* info) {
        std::lock_guard<std::mutex> lock(lock_);
        if (info == nullptr) return -1;
        brelo::U16CopyTo(info->name, 64, u"Ulmera");
        brelo::U16CopyTo(info->description, 256, u"UHF Card Sample");
        info->type = PLUGIN_TYPE_CONTACTLESS;
        info->waitFlag = 0;
        info->timeout = 0;
        return 0;
    }

    std::int32_t SetReaderInfo() {
        std::lock_guard<std::mutex> lock(lock_);
        std::u16string epc;
        if (!reader_.FindTag(epc)) return -1;
        output_ = epc.substr(0, kOutputRoom);
        return 0;
    }

    std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size) {
        std::lock_guard<std::mutex> lock(lock_);
        if (data != nullptr) input_ = brelo::plugin::ParseInput(data, size);
        const std::int32_t result = RunUhfWork();
        if (event != nullptr && event->Signal != nullptr) event->Signal(event);
        return result;
    }

    std::int32_t GetOutputInfo(const char16_t** text, std::int32_t* length, const char16_t** name) {
        std::lock_guard<std::mutex> lock(lock_);
        if (outputName_.empty()) return -1;
        if (text) *text = output_.c_str();
        if (length) *length = static_cast<std::int32_t>(output_.size());
        if (name) *name = outputName_.c_str();
        return 0;
    }

    std::int32_t EndPlugin() {
        std::lock_guard<std::mutex> lock(lock_);
        output_.clear();
        reader_.ClosePort();
        return 0;
    }

private:
    // The tag access password from the settings file: eight hexadecimal
    // digits, all zero when the key is missing; false when malformed.
    static bool AccessPassword(const std::string& path, std::uint8_t password[4]) {
        const std::u16string value = brelo::U16Trim(brelo::plugin::Setting(path, u"Tag", u"AccessPassword"));
        for (int i = 0; i < 4; ++i) password[i] = 0;
        if (value.empty()) return true;
        if (value.size() != 8) return false;
        for (char16_t c : value)
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) return false;
        return ParseHexText(value, password, 4) == 4;
    }

    // The text of input entry 1 (UTF-16, an odd last byte counting as a
    // character's low byte); false when there is no entry or a character
    // cannot be stored as one byte.
    bool InputText(std::u16string& text) const {
        if (input_.entries.size() < 2) return false;
        text = brelo::plugin::FieldText(input_.entries[1]);
        for (char16_t c : text)
            if (c > 0xFF) return false;
        return true;
    }

    std::int32_t RunUhfWork() {
        const std::string path = brelo::plugin::LibraryFolder() + "Ulmera.ini";
        std::vector<std::u16string> lines;
        if (!brelo::plugin::ReadTextLines(path, lines)) {
            brelo::plugin::ShowBox(u"Failed to open ini path");
            return -1;
        }
        std::uint8_t password[4];
        if (!AccessPassword(path, password)) {
            brelo::plugin::ShowBox(u"The tag access password in the settings file is not 8 hexadecimal digits");
            return -1;
        }
        reader_.BeginRun();
        std::u16string written;
        for (const std::u16string& section : brelo::plugin::FieldSections(lines)) {
            const std::u16string io = brelo::plugin::Setting(path, section, u"I/O");
            if (io == u"Input") {
                std::u16string text;
                if (!InputText(text)) return -1;
                if (!reader_.WriteTagText(text, password)) return -1;
                written = text;
            } else if (io == u"Output") {
                outputName_ = brelo::plugin::Setting(path, section, u"Field", 32);
            }
        }
        std::u16string read;
        if (!reader_.ReadTagText(password, read)) return -1;
        return read == written ? 0 : -1;
    }

    std::mutex lock_;  // the library's lock, held by every export
    UhfReader reader_;
    brelo::plugin::InputCopy input_;
    std::u16string output_, outputName_;
};

Ulmera g_app;

}  // namespace
}  // namespace ulmera

BRELO_PLUGIN_EXPORT std::int32_t GetPluginInfo(PLUGININFO* info) { return ulmera::g_app.GetPluginInfo(info); }
BRELO_PLUGIN_EXPORT std::int32_t SetReaderInfo(std::int32_t) { return ulmera::g_app.SetReaderInfo(); }
BRELO_PLUGIN_EXPORT std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size) {
    return ulmera::g_app.StartPlugin(event, data, size);
}
BRELO_PLUGIN_EXPORT std::int32_t GetOutputInfo(const char16_t** text, std::int32_t* length, const char16_t** name) {
    return ulmera::g_app.GetOutputInfo(text, length, name);
}
BRELO_PLUGIN_EXPORT std::int32_t EndPlugin(void*, std::int32_t) { return ulmera::g_app.EndPlugin(); }
