// Configuration, call log, injected results and scheduled faults.
#include "vprinter/VirtualPrinter.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace brelo::vprinter {

namespace {

std::string Get(const std::u16string& section, const char16_t* key, const char16_t* def, const std::string& path) {
    return brelo::U16ToUtf8(brelo::GetPrivateProfileString(section, key, def, path));
}

// Decimal, or hexadecimal after 0x (a sign may lead); `def` for anything
// else. A leading zero does not make a decimal number octal.
long Number(const std::string& text, long def) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size() || text[i] == '-') return def;
    long v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data() + i, end, v, base);
    if (ec != std::errc() || ptr != end) return def;
    return negative ? -v : v;
}

std::vector<std::uint8_t> Hex(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else if (c != ' ') {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

std::optional<Fault> FaultByName(const std::string& name) {
    if (name == "CardJam") return Fault::CardJam;
    if (name == "RibbonOut") return Fault::RibbonOut;
    if (name == "EncodingFailure") return Fault::EncodingFailure;
    if (name == "DeviceVanishes") return Fault::DeviceVanishes;
    return std::nullopt;
}

std::unique_ptr<Device> ReadDevice(const std::u16string& s, const std::string& path) {
    auto d = std::make_unique<Device>();
    DeviceConfig& c = d->cfg;
    c.family = Get(s, u"Library", u"P", path) == "2" ? Family::Comm2 : Family::CommP;
    c.name = Get(s, u"Name", u"", path);
    c.id = Get(s, u"Id", u"", path);
    c.deviceName = Get(s, u"DeviceName", u"", path);
    if (c.deviceName.empty()) c.deviceName = c.name;
    c.productId = static_cast<std::int32_t>(Number(Get(s, u"ProductId", u"0", path), 0));
    c.network = Number(Get(s, u"Network", u"0", path), 0) != 0;
    c.status = Get(s, u"Status", u"", path);
    c.mode = static_cast<std::int32_t>(Number(Get(s, u"Mode", u"0", path), 0));
    for (const auto& m : Split(Get(s, u"Modules", u"", path), ','))
        c.modules.push_back(static_cast<std::uint8_t>(Number(m, 0)));
    c.magEncoder = static_cast<std::uint8_t>(Number(Get(s, u"MagEncoder", u"0", path), 0));
    c.chipStation = static_cast<std::uint8_t>(Number(Get(s, u"ChipStation", u"0", path), 0));
    const char16_t* readerKeys[4] = {u"ICReader1", u"ICReader2", u"RFReader1", u"RFReader2"};
    for (int i = 0; i < 4; ++i) c.readers[i] = Get(s, readerKeys[i], u"", path);
    c.ejectBin = Number(Get(s, u"EjectBin", u"0", path), 0) != 0;
    c.version = Get(s, u"Version", c.family == Family::CommP ? u"10300" : u"1.3.0", path);
    c.ribbon = static_cast<std::int32_t>(Number(Get(s, u"Ribbon", u"0", path), 0));
    c.orientation = static_cast<std::int16_t>(Number(Get(s, u"Orientation", u"1", path), 1));
    const std::string chip = Get(s, u"Card", u"MIFARE1K", path);
    c.chip = chip == "NONE" ? ChipKind::None : chip == "DESFIRE" ? ChipKind::Desfire : ChipKind::Mifare1K;
    c.uid = Hex(Get(s, u"CardUid", u"04A1B2C3D4E580", path));
    c.atr = Hex(Get(s, u"Atr", u"3B021450", path));
    c.badSetup = Number(Get(s, u"BadSetup", u"0", path), 0) != 0;
    for (const auto& f : Split(Get(s, u"Faults", u"", path), ';')) {
        const auto parts = Split(f, ':');
        if (parts.empty()) continue;
        if (auto kind = FaultByName(parts[0])) {
            const int skip = parts.size() > 1 ? static_cast<int>(Number(parts[1], 0)) : 0;
            const int count = parts.size() > 2 ? static_cast<int>(Number(parts[2], 1)) : 1;
            // A fault for no operations is no fault at all.
            if (count > 0) d->faults.push_back({*kind, skip, count});
        }
    }
    return d;
}

}  // namespace

VirtualPrinter& VirtualPrinter::Instance() {
    static VirtualPrinter* printer = new VirtualPrinter();  // lives for the whole process
    return *printer;
}

void VirtualPrinter::EnsureConfigured() {
    if (!configured_) ConfigureLocked(brelo::BreloRoot() + "/printers.ini");
}

void VirtualPrinter::Configure() {
    std::lock_guard<std::mutex> lock(mutex_);
    ConfigureLocked(brelo::BreloRoot() + "/printers.ini");
}

bool VirtualPrinter::Configure(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ConfigureLocked(path);
}

bool VirtualPrinter::ConfigureLocked(const std::string& path) {
    configured_ = true;
    model_ = Model();
    injected_.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const int count = brelo::GetPrivateProfileInt(u"Printers", u"Count", 0, path);
    for (int k = 1; k <= count && k <= 64; ++k)
        model_.devices.push_back(ReadDevice(brelo::Format(u"Printer%d", k), path));
    return true;
}

bool VirtualPrinter::TakeInjected(const std::string& entry, std::int32_t& result) {
    auto it = injected_.find(entry);
    if (it == injected_.end() || it->second.empty()) return false;
    result = it->second.front();
    it->second.pop_front();
    return true;
}

std::vector<CallRecord> VirtualPrinter::CallLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<CallRecord>(log_.begin(), log_.end());
}

std::vector<std::string> VirtualPrinter::CallNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const auto& c : log_) names.push_back(c.entry);
    return names;
}

void VirtualPrinter::ClearCallLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

void VirtualPrinter::InjectResult(const std::string& entry, std::int32_t code, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count; ++i) injected_[entry].push_back(code);
}

bool VirtualPrinter::ScheduleFault(const std::string& deviceName, Fault fault, int skip, int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    EnsureConfigured();
    Device* d = model_.FindDevice(deviceName);
    if (d == nullptr || count <= 0) return false;
    d->faults.push_back({fault, skip, count});
    return true;
}

bool VirtualPrinter::SetDevicePresent(const std::string& deviceName, bool present) {
    std::lock_guard<std::mutex> lock(mutex_);
    EnsureConfigured();
    Device* d = model_.FindDevice(deviceName);
    if (d == nullptr) return false;
    d->present = present;
    return true;
}

std::vector<FinishedCard> VirtualPrinter::FinishedCards() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.finished;
}

std::size_t VirtualPrinter::OpenHandleCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return model_.handles.size();
}

std::optional<Card> VirtualPrinter::CardInside(const std::string& deviceName) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& d : model_.devices)
        if (d->cfg.deviceName == deviceName || d->cfg.name == deviceName) return d->card;
    return std::nullopt;
}

std::string ArgText(const char16_t* s) { return s ? "\"" + brelo::U16ToUtf8(s) + "\"" : "null"; }
std::string ArgText(const char* s) { return s ? "\"" + std::string(s) + "\"" : "null"; }
std::string ArgText(const void* p) { return p ? "&" : "null"; }
std::string ArgText(std::uint8_t v) { return brelo::Format8("0x%02X", v); }
std::string ArgText(std::uint16_t v) { return brelo::Format8("0x%04X", v); }
std::string ArgText(std::int32_t v) { return std::to_string(v); }
std::string ArgText(std::int64_t v) { return std::to_string(v); }

}  // namespace brelo::vprinter
