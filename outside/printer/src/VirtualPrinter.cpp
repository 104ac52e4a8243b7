// Configuration, call log, injected results and scheduled faults.
#include "vprinter/VirtualPrinter.h"
#include "vprinter/LaserUnit.h"
#include "vprinter/Documents.h"
#include "vprinter/PrintJobs.h"
#include "vprinter/Scanner.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <cstdio>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/DebugOut.h"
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

// True when the text holds only hexadecimal digits in pairs, with blanks,
// colons or dashes between bytes.
bool IsHexBytes(const std::string& text) {
    std::size_t digits = 0;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) ++digits;
        else if (c != ' ' && c != ':' && c != '-') return false;
    }
    return digits % 2 == 0;
}

// Reads one [Printer<k>] section; every value it cannot use is named in
// `problems` and the key's default is taken instead.
class DeviceReader {
public:
    DeviceReader(const std::u16string& section, const std::string& path, std::vector<std::string>& problems)
        : section_(section), path_(path), problems_(problems) {}

    std::string Text(const char16_t* key, const char16_t* def) const { return Get(section_, key, def, path_); }
    long Num(const char16_t* key, long def) const { return NumberOf(key, Text(key, u""), def); }
    long NumberOf(const char16_t* key, const std::string& text, long def) const {
        if (text.empty()) return def;
        const long none = std::numeric_limits<long>::min();
        const long v = Number(text, none);
        if (v != none) return v;
        Problem(key, text, "is not a number");
        return def;
    }
    std::vector<std::uint8_t> Bytes(const char16_t* key, const char16_t* def) const {
        const std::string text = Text(key, def);
        if (!IsHexBytes(text)) Problem(key, text, "is not hexadecimal bytes");
        return Hex(text);
    }
    void Problem(const char16_t* key, const std::string& text, const char* what) const {
        problems_.push_back("printers.ini [" + brelo::U16ToUtf8(section_) + "]: " + brelo::U16ToUtf8(key) + "=" +
                            text + " " + what);
    }

private:
    std::u16string section_;
    const std::string& path_;
    std::vector<std::string>& problems_;
};

std::unique_ptr<Device> ReadDevice(const std::u16string& s, const std::string& path,
                                   std::vector<std::string>& problems) {
    const DeviceReader r(s, path, problems);
    auto d = std::make_unique<Device>();
    DeviceConfig& c = d->cfg;
    const std::string library = r.Text(u"Library", u"P");
    if (library != "P" && library != "2") r.Problem(u"Library", library, "is not P or 2");
    c.family = library == "2" ? Family::Comm2 : Family::CommP;
    c.name = r.Text(u"Name", u"");
    c.id = r.Text(u"Id", u"");
    c.deviceName = r.Text(u"DeviceName", u"");
    if (c.deviceName.empty()) c.deviceName = c.name;
    c.productId = static_cast<std::int32_t>(r.Num(u"ProductId", 0));
    c.network = r.Num(u"Network", 0) != 0;
    c.status = r.Text(u"Status", u"");
    c.mode = static_cast<std::int32_t>(r.Num(u"Mode", 0));
    for (const auto& m : Split(r.Text(u"Modules", u""), ','))
        c.modules.push_back(static_cast<std::uint8_t>(r.NumberOf(u"Modules", m, 0)));
    c.magEncoder = static_cast<std::uint8_t>(r.Num(u"MagEncoder", 0));
    c.chipStation = static_cast<std::uint8_t>(r.Num(u"ChipStation", 0));
    const char16_t* readerKeys[4] = {u"ICReader1", u"ICReader2", u"RFReader1", u"RFReader2"};
    for (int i = 0; i < 4; ++i) c.readers[i] = r.Text(readerKeys[i], u"");
    c.ejectBin = r.Num(u"EjectBin", 0) != 0;
    c.version = r.Text(u"Version", u"1.3.0");
    c.ribbon = static_cast<std::int32_t>(r.Num(u"Ribbon", 0));
    c.orientation = static_cast<std::int16_t>(r.Num(u"Orientation", 1));
    const std::string chip = r.Text(u"Card", u"MIFARE1K");
    if (chip != "MIFARE1K" && chip != "DESFIRE" && chip != "NONE")
        r.Problem(u"Card", chip, "is not MIFARE1K, DESFIRE or NONE");
    c.chip = chip == "NONE" ? ChipKind::None : chip == "DESFIRE" ? ChipKind::Desfire : ChipKind::Mifare1K;
    c.uid = r.Bytes(u"CardUid", u"04A1B2C3D4E580");
    c.atr = r.Bytes(u"Atr", u"3B021450");
    c.badSetup = r.Num(u"BadSetup", 0) != 0;
    c.queue = r.Text(u"Queue", u"");
    c.ribbonCapacity = static_cast<std::int32_t>(r.Num(u"RibbonCapacity", 0));
    c.ribbonRemaining = static_cast<std::int32_t>(r.Num(u"RibbonRemaining", c.ribbonCapacity));
    d->ribbonLeft = c.ribbonRemaining;
    d->svc.Configure(r.Text(u"ModuleStatus", u""), r.Text(u"ModuleState", u""), r.Text(u"Monitoring", u""),
                     r.Num(u"ActionMs", 300), r.Num(u"ToggleMs", 100), problems);
    for (const auto& f : Split(r.Text(u"Faults", u""), ';')) {
        const auto parts = Split(f, ':');
        if (parts.empty()) continue;
        const auto kind = FaultByName(parts[0]);
        if (!kind) {
            r.Problem(u"Faults", f, "is not a known fault");
            continue;
        }
        const long none = std::numeric_limits<long>::min();
        const long skip = parts.size() > 1 ? Number(parts[1], none) : 0;
        const long count = parts.size() > 2 ? Number(parts[2], none) : 1;
        if (skip == none || count == none) {
            r.Problem(u"Faults", f, "is not a number");
            continue;
        }
        // A fault for no operations is no fault at all.
        if (count > 0) d->faults.push_back({*kind, static_cast<int>(skip), static_cast<int>(count)});
    }
    c.printTimeMs = static_cast<std::uint32_t>(std::max(0L, r.Num(u"PrintTime", 2000)));
    for (const auto& f : Split(r.Text(u"PrintFaults", u""), ';')) {
        const auto parts = Split(f, ':');
        const auto kind = parts.empty() ? std::nullopt : FaultByName(parts[0]);
        const long card = parts.size() > 1 ? Number(parts[1], 0) : 0;
        if (!kind || *kind == Fault::EncodingFailure || card <= 0) {
            r.Problem(u"PrintFaults", f, "is not a print fault and a card number");
            continue;
        }
        c.printFaults[static_cast<int>(card)] = *kind;
    }
    ReadFirmwareSettings(s, path, *d, problems);
    scanner::ReadSettings(s, path, *d, problems);
    ReadLaserUnitSettings(s, path, *d, problems);
    return d;
}

}  // namespace

VirtualPrinter& VirtualPrinter::Instance() {
    static VirtualPrinter* printer = new VirtualPrinter();  // lives for the whole process
    return *printer;
}

bool VirtualPrinter::EnsureConfigured() {
    if (configured_) return false;
    ConfigureLocked(brelo::BreloRoot() + "/printers.ini");
    return true;
}

void VirtualPrinter::Report(const std::vector<std::string>& problems) {
    for (const auto& p : problems) brelo::DebugOutput(brelo::Utf8ToU16(p));
}

void VirtualPrinter::Configure() {
    FlushCardPictures();
    std::vector<std::string> problems;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ConfigureLocked(brelo::BreloRoot() + "/printers.ini");
        problems = problems_;
    }
    Report(problems);
}

bool VirtualPrinter::Configure(const std::string& path) {
    FlushCardPictures();
    std::vector<std::string> problems;
    bool read = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        read = ConfigureLocked(path);
        problems = problems_;
    }
    Report(problems);
    return read;
}

bool VirtualPrinter::ConfigureLocked(const std::string& path) {
    configured_ = true;
    model_ = Model();
    docs::Reset();
    jobs::Reset();
    scanner::Reset();
    injected_.clear();
    problems_.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const int count = brelo::GetPrivateProfileInt(u"Printers", u"Count", 0, path);
    for (int k = 1; k <= count && k <= 64; ++k)
        model_.devices.push_back(ReadDevice(brelo::Format(u"Printer%d", k), path, problems_));
    const std::string output = Get(u"Printers", u"Output", u"", path);
    if (!output.empty()) {
        const std::filesystem::path out(output);
        model_.outputFolder = out.is_absolute() ? output : (std::filesystem::path(path).parent_path() / out).string();
    }
    PublishDriverData(model_);
    return true;
}

bool VirtualPrinter::TakeInjected(const std::string& entry, std::int32_t& result) {
    auto it = injected_.find(entry);
    if (it == injected_.end() || it->second.empty()) return false;
    const std::optional<std::int32_t> next = it->second.front();
    it->second.pop_front();
    if (!next) return false;  // a skipped call runs as usual
    result = *next;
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

void VirtualPrinter::RecordLibraryEvent(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (library_events_.size() < 10000) library_events_.push_back(event);
}

std::vector<std::string> VirtualPrinter::LibraryEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return library_events_;
}

void VirtualPrinter::ClearLibraryEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    library_events_.clear();
}

void VirtualPrinter::ClearCallLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

void VirtualPrinter::InjectResult(const std::string& entry, std::int32_t code, int count, int skip) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& queue = injected_[entry];
    // Skips already queued still come first; new ones follow them.
    for (int i = 0; i < skip; ++i) queue.push_back(std::nullopt);
    for (int i = 0; i < count; ++i) queue.push_back(code);
}

bool VirtualPrinter::ScheduleFault(const std::string& deviceName, Fault fault, int skip, int count) {
    std::vector<std::string> problems;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (EnsureConfigured()) problems = problems_;
        Device* d = model_.FindDevice(deviceName);
        if (d != nullptr && count > 0) {
            d->faults.push_back({fault, skip, count});
            done = true;
        }
    }
    Report(problems);
    return done;
}

bool VirtualPrinter::SetDevicePresent(const std::string& deviceName, bool present) {
    std::vector<std::string> problems;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (EnsureConfigured()) problems = problems_;
        if (Device* d = model_.FindDevice(deviceName)) {
            if (d->present != present) AnnounceDevice(d->cfg.deviceName, present, brelo::TickCount());
            d->present = present;
            done = true;
        }
    }
    Report(problems);
    return done;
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
