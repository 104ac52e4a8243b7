// Module services of a virtual BreloCommP device. Every function here runs
// under the virtual printer's lock.
#include "vprinter/ModuleService.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/Clock.h"
#include "printlib/ModuleTypes.h"
#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {

namespace {

using namespace brelo::modules;

constexpr std::uint8_t kCodeTestMode = 0x1D;
constexpr std::uint8_t kCodeHeadUp = 0x10;
constexpr std::uint8_t kCodeHeadDown = 0x11;
constexpr std::uint8_t kCodeMotor = 0x16;      // extension modules: motors started and stopped by one sub-command
constexpr std::uint32_t kHeadLifted = 0x10;    // monitoring word 0

// Motors a sub-command of code 0x16 starts and stops: the flipper's
// conveyor, the laminator's conveyor, winder and PAN.
bool IsMotor(std::uint8_t target, std::uint8_t sub) {
    switch (Kind(target)) {
    case kKindFlipper: return sub == 0x02 || sub == 0x04;
    case kKindLaminator: return sub == 0x04 || sub == 0x08 || sub == 0x40 || sub == 0x80;
    default: return false;
    }
}
constexpr std::uint8_t kSubLock = 0x01, kSubUnlock = 0x02;  // code 0x16 on other modules

std::optional<std::uint64_t> ParseNumber(const std::string& text) {
    std::string t;
    for (char c : text)
        if (c != ' ') t += c;
    int base = 10;
    std::size_t i = 0;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i >= t.size()) return std::nullopt;
    std::uint64_t v = 0;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data() + i, end, v, base);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::vector<std::string> SplitOn(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (c == sep) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// "module:bits,module:bits" into a map; unusable items named in `problems`.
template <class T>
void ReadModuleBits(const std::string& key, const std::string& text, std::map<std::uint8_t, T>& out,
                    std::vector<std::string>& problems) {
    for (const auto& item : SplitOn(text, ',')) {
        const auto colon = item.find(':');
        const auto module = colon == std::string::npos ? std::nullopt : ParseNumber(item.substr(0, colon));
        const auto bits = colon == std::string::npos ? std::nullopt : ParseNumber(item.substr(colon + 1));
        if (!module || !bits || *module > 0xFF || *bits > std::numeric_limits<T>::max()) {
            problems.push_back("printers.ini " + key + "=" + item + " is not module:bits");
            continue;
        }
        out[static_cast<std::uint8_t>(*module)] = static_cast<T>(*bits);
    }
}

}  // namespace

std::string HexBytes(const std::uint8_t* bytes, std::int32_t length) {
    std::string s;
    if (bytes == nullptr) return "null";
    for (std::int32_t i = 0; i < length; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        if (!s.empty()) s += ' ';
        s += b;
    }
    return s;
}

void ModuleService::Configure(const std::string& statusText, const std::string& stateText,
                              const std::string& monitoringText, long action, long toggle,
                              std::vector<std::string>& problems) {
    ReadModuleBits("ModuleStatus", statusText, status, problems);
    ReadModuleBits("ModuleState", stateText, state, problems);
    const auto words = SplitOn(monitoringText, ',');
    for (std::size_t i = 0; i < words.size() && i < monitoring.size(); ++i) {
        const auto v = ParseNumber(words[i]);
        if (!v || *v > 0xFFFFFFFFu) {
            problems.push_back("printers.ini Monitoring=" + words[i] + " is not a 32-bit word");
            continue;
        }
        monitoring[i] = static_cast<std::uint32_t>(*v);
    }
    if (action < 0 || toggle < 0) problems.push_back("printers.ini ActionMs/ToggleMs must not be negative");
    actionMs = static_cast<std::uint32_t>(std::max(0L, action));
    toggleMs = static_cast<std::uint32_t>(std::max(0L, toggle));
}

std::uint64_t ModuleService::StatusBits(std::uint8_t module, std::uint64_t now) const {
    std::uint64_t s = 0;
    if (auto it = status.find(module); it != status.end()) s = it->second;
    if (module == kPrinterUnit) {
        if (testMode) s |= 1ull << 31;
        if (keyLocked) s |= 1ull << 24;
        // Bits 0-10 report work in progress; a raw command reads as bit 0.
        if (auto it = activity.find(module); it != activity.end() && it->second.busyUntil > now) s |= 1u;
    }
    return s;
}

std::uint8_t ModuleService::StateByte(std::uint8_t module, std::uint64_t now) const {
    std::uint8_t b = 0;
    if (auto it = state.find(module); it != state.end()) b = it->second;
    if (auto it = activity.find(module); it != activity.end()) {
        const ModuleActivity& a = it->second;
        if (a.busyUntil > now) b |= kStateActionRunning | kStateCommandRunning;
        if (!a.running.empty()) b |= kStateActionRunning;
        if (a.failed) b |= kStateCommandFail;
    }
    return b;
}

void ModuleService::Advance(std::uint64_t now) {
    auto due = [now](const PendingToggle& t) { return t.at <= now; };
    for (const auto& t : toggles)
        if (due(t)) monitoring[1] ^= 1u << t.bit;
    toggles.erase(std::remove_if(toggles.begin(), toggles.end(), due), toggles.end());
}

std::int32_t ModuleService::Send(const std::vector<std::uint8_t>& modules, const std::uint8_t* bytes,
                                 std::int32_t length, std::uint64_t now) {
    if (bytes == nullptr || length < 1 || length > static_cast<std::int32_t>(kCommandMax)) return BL_F_INVALIDPARAM;
    const auto has = [&](std::uint8_t m) { return std::find(modules.begin(), modules.end(), m) != modules.end(); };
    if (bytes[0] == kClassExtension) {
        if (length < 6) return BL_F_INVALIDPARAM;
        const std::uint8_t target = bytes[2];
        if (!has(target)) return BL_F_NOTEXISTMODULE;
        ModuleActivity& a = activity[target];
        const std::uint16_t id = static_cast<std::uint16_t>(bytes[3] | (bytes[4] << 8));
        // An extension command runs only under the preemption its sender holds.
        if (!preemption || id != *preemption) {
            a.failed = true;
            return BL_F_INVALIDPARAM;
        }
        a.failed = false;
        a.busyUntil = now + actionMs;
        const std::uint8_t sub = bytes[5];
        if (bytes[1] == kCodeMotor && IsMotor(target, sub)) {
            if (!a.running.erase(sub)) a.running.insert(sub);
        } else if (bytes[1] == kCodeMotor && (sub == kSubLock || sub == kSubUnlock)) {
            keyLocked = sub == kSubLock;
        }
        return BL_OK;
    }
    if (bytes[0] == kClassPrinter) {
        if (length < 3) return BL_F_INVALIDPARAM;
        if (!has(kPrinterUnit)) return BL_F_NOTEXISTMODULE;
        activity[kPrinterUnit].busyUntil = now + actionMs;
        const std::uint8_t code = bytes[1], arg = bytes[2];
        if (code == kCodeTestMode && arg == 0) {
            testMode = !testMode;
        } else if (code == kCodeHeadUp) {
            monitoring[0] |= kHeadLifted;
        } else if (code == kCodeHeadDown) {
            monitoring[0] &= ~kHeadLifted;
        } else if (code == kCodeToggle && arg == kToggleLedColour) {
            monitoring[1] |= kMonitorLedSet;
        } else if (code == kCodeToggle) {
            const int bit = ToggleBitOf(arg);
            if (bit >= 0) toggles.push_back({bit, now + toggleMs});
        }
        return BL_OK;
    }
    return BL_OK;  // other classes: accepted without an effect here
}

std::int32_t ModuleService::Request(BHANDLE h, std::uint16_t* id) {
    if (id == nullptr) return BL_F_INVALIDPARAM;
    if (preemption) return BL_F_MODULEBUSY;
    std::uint16_t next = nextPreemptionId++;
    if (next == 0 || next == 0xFFFF) next = nextPreemptionId = 0x0101;
    preemption = next;
    preemptionHolder = h;
    *id = next;
    return BL_OK;
}

std::int32_t ModuleService::Release(BHANDLE, std::uint16_t id) {
    if (!preemption || *preemption != id) return BL_F_INVALIDPARAM;
    preemption.reset();
    preemptionHolder = 0;
    return BL_OK;
}

void ModuleService::Closed(BHANDLE h) {
    if (preemption && preemptionHolder == h) {
        preemption.reset();
        preemptionHolder = 0;
    }
}

// Test API.
namespace {
template <class F>
bool WithDevice(Model& m, const std::string& name, F&& f) {
    Device* d = m.FindDevice(name);
    if (d == nullptr) return false;
    f(*d);
    return true;
}
}  // namespace

bool VirtualPrinter::SetModuleStatus(const std::string& deviceName, std::uint8_t module, std::uint64_t bits) {
    std::lock_guard<std::mutex> lock(mutex_);
    EnsureConfigured();
    return WithDevice(model_, deviceName, [&](Device& d) { d.svc.status[module] = bits; });
}

bool VirtualPrinter::SetModuleState(const std::string& deviceName, std::uint8_t module, std::uint8_t bits) {
    std::lock_guard<std::mutex> lock(mutex_);
    EnsureConfigured();
    return WithDevice(model_, deviceName, [&](Device& d) { d.svc.state[module] = bits; });
}

bool VirtualPrinter::SetMonitoringWord(const std::string& deviceName, int index, std::uint32_t value) {
    if (index < 0 || index >= 32) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    EnsureConfigured();
    return WithDevice(model_, deviceName, [&](Device& d) { d.svc.monitoring[static_cast<std::size_t>(index)] = value; });
}

bool VirtualPrinter::SetActionTime(const std::string& deviceName, std::uint32_t actionMs, std::uint32_t toggleMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    EnsureConfigured();
    return WithDevice(model_, deviceName, [&](Device& d) {
        d.svc.actionMs = actionMs;
        d.svc.toggleMs = toggleMs;
    });
}

std::optional<ModuleService> VirtualPrinter::ModuleServiceOf(const std::string& deviceName) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& d : model_.devices)
        if (d->cfg.deviceName == deviceName || d->cfg.name == deviceName) return d->svc;
    return std::nullopt;
}

}  // namespace brelo::vprinter
