// Firmware download, version texts per module, the download lock and the
// reboot of an updated printer with its device events.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {

namespace {

constexpr std::uint32_t kMagic = 0x787A7C7Eu;
constexpr std::size_t kHeader = 20;
constexpr std::uint32_t kLargestImage = 0xFFFFF;

std::string Text(const std::u16string& section, const char16_t* key, const std::string& path) {
    return brelo::U16ToUtf8(brelo::GetPrivateProfileString(section, key, u"", path));
}

// Decimal or 0x hex; false for anything else.
bool ParseNumber(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const long v = std::strtol(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (end == nullptr || *end != 0 || text[hex ? 2 : 0] == '-') return false;
    out = v;
    return true;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Bit by bit, so the printer's check does not share the sender's table.
std::uint32_t Crc32MsbFirst(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The module a header names, 0 when its letter names none.
std::uint8_t ModuleOfHeader(const std::uint8_t* h) {
    std::uint8_t kind = 0;
    switch (h[4]) {
        case 'I': kind = 0x1; break;
        case 'G': case 'H': kind = 0x2; break;
        case 'P': kind = 0x4; break;
        case 'L': kind = 0x5; break;
        case 'F': kind = 0x6; break;
        case 'O': kind = 0x7; break;
        case 'M': kind = 0x9; break;
        default: return 0;
    }
    return static_cast<std::uint8_t>(kind << 4 | (h[6] & 0x0F));
}

std::string VersionCarried(const std::vector<std::uint8_t>& image) {
    static const std::string key = "VPVERSION=";
    const auto at = std::search(image.begin(), image.end(), key.begin(), key.end());
    if (at == image.end()) return {};
    std::string v;
    for (auto it = at + static_cast<std::ptrdiff_t>(key.size()); it != image.end() && v.size() < 31; ++it) {
        if (*it == 0 || *it == '\r' || *it == '\n') break;
        v += static_cast<char>(*it);
    }
    return v;
}

std::uint64_t Scaled(std::uint32_t ms) {
    const double scale = brelo::SleepScale();
    return static_cast<std::uint64_t>(std::llround(ms * (scale < 0 ? 0 : scale)));
}

bool IsPrinter(std::uint8_t module) { return (module & 0xF0) == 0x40; }

}  // namespace

void ReadFirmwareSettings(const std::u16string& section, const std::string& path, Device& d,
                          std::vector<std::string>& problems) {
    FirmwareState& f = d.firmware;
    auto problem = [&](const std::string& key, const std::string& text, const char* what) {
        problems.push_back("printers.ini [" + brelo::U16ToUtf8(section) + "]: " + key + "=" + text + " " + what);
    };
    auto number = [&](const char16_t* key, long def, long low, long high) {
        const std::string text = Text(section, key, path);
        if (text.empty()) return def;
        long v = 0;
        if (!ParseNumber(text, v) || v < low || v > high) {
            problem(brelo::U16ToUtf8(key), text, "is not a usable number");
            return def;
        }
        return v;
    };
    for (int m = 0x10; m <= 0x9F; ++m) {
        const std::u16string key = brelo::Format(u"Version%02X", m);
        const std::string v = Text(section, key.c_str(), path);
        if (!v.empty()) f.versions[static_cast<std::uint8_t>(m)] = v;
    }
    f.statusEx18 = static_cast<std::uint8_t>(number(u"StatusEx18", 0, 0, 255));
    f.statusEx19 = static_cast<std::uint8_t>(number(u"StatusEx19", 0, 0, 255));
    f.devParamSize = static_cast<std::int32_t>(number(u"DevParamSize", 264, 0, 264));
    f.downloadFlag = number(u"DownloadFlag", 0, 0, 1) != 0;
    f.systemPassword = Text(section, u"SystemPassword", path);
    f.applyMs = static_cast<std::uint32_t>(number(u"ApplyMs", 1500, 0, 3600000));
    f.leaveMs = static_cast<std::uint32_t>(number(u"LeaveMs", 300, 0, 3600000));
    f.rebootMs = static_cast<std::uint32_t>(number(u"RebootMs", 2000, 0, 3600000));
    f.initMs = static_cast<std::uint32_t>(number(u"InitMs", 1500, 0, 3600000));
    std::string faults = Text(section, u"FirmwareFaults", path);
    std::size_t start = 0;
    while (start <= faults.size()) {
        const std::size_t end = std::min(faults.find(';', start), faults.size());
        std::string item = faults.substr(start, end - start);
        item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
        if (item == "RejectImage") f.rejectImages = true;
        else if (item == "StayAway") f.stayAway = true;
        else if (!item.empty()) problem("FirmwareFaults", item, "is not a known firmware fault");
        start = end + 1;
    }
}

bool HasFirmwareModule(const Device& d, std::uint8_t module) {
    if (module == 0x90) return d.cfg.magEncoder != 0 && IsPrinter(d.cfg.magEncoder);
    return d.HasModule(module);
}

std::string FirmwareVersion(const Device& d, std::uint8_t module) {
    const auto it = d.firmware.versions.find(module);
    return it != d.firmware.versions.end() ? it->second : d.cfg.version;
}

std::uint64_t FirmwareStatusBits(const Device& d, std::uint8_t module) {
    if (!IsPrinter(module)) return 0;
    const FirmwareState& f = d.firmware;
    std::uint64_t s = 0;
    if (f.phase == FirmwareState::Phase::Applying) s |= 0x80u;
    if (f.rejected) s |= 0x40ull << 32;
    if (f.phase == FirmwareState::Phase::Initialising) s |= 0x400u;
    return s;
}

std::string DeviceEventFile() { return brelo::BreloRoot() + "/device-events"; }

void AnnounceDevice(const std::string& deviceName, bool arrival, std::uint64_t tick) {
    const std::string path = DeviceEventFile();
    brelo::MakeFolders(brelo::BreloRoot());
    const std::string line = std::to_string(tick) + (arrival ? " arrival " : " removal ") + deviceName + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per line, so readers never see half of one.
    [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
}

void AdvanceFirmware(Model& m) {
    const std::uint64_t now = brelo::TickCount();
    for (auto& dp : m.devices) {
        Device& d = *dp;
        FirmwareState& f = d.firmware;
        if (f.phase == FirmwareState::Phase::Applying && now >= f.applyEnd) {
            if (f.willReject) {
                f.rejected = true;
                f.phase = FirmwareState::Phase::Idle;
            } else {
                if (!f.newVersion.empty()) f.versions[f.target] = f.newVersion;
                f.phase = IsPrinter(f.target) ? FirmwareState::Phase::Leaving : FirmwareState::Phase::Idle;
            }
        }
        if (f.phase == FirmwareState::Phase::Leaving && now >= f.leaveAt) {
            d.present = false;
            // A rebooting printer is a new device: every handle to it is gone.
            for (auto it = m.handles.begin(); it != m.handles.end();)
                it = it->second.device == &d ? m.handles.erase(it) : std::next(it);
            f.phase = FirmwareState::Phase::Away;
        }
        if (f.phase == FirmwareState::Phase::Away && now >= f.returnAt) {
            d.present = true;
            f.phase = FirmwareState::Phase::Initialising;
        }
        if (f.phase == FirmwareState::Phase::Initialising && now >= f.initEnd) f.phase = FirmwareState::Phase::Idle;
    }
}

std::int32_t WriteFirmwareData(Model& m, Device& d, const std::uint8_t* data, std::int32_t length) {
    (void)m;
    if (data == nullptr || length <= 0) return BL_F_INVALIDPARAM;
    FirmwareState& f = d.firmware;
    if (f.phase != FirmwareState::Phase::Idle) return BL_F_MODULEBUSY;
    if (f.pending.empty()) f.rejected = false;
    f.pending.insert(f.pending.end(), data, data + length);
    if (f.pending.size() < kHeader) return BL_OK;
    const std::uint8_t* h = f.pending.data();
    const std::uint32_t imageLength = Le32(h + 12);
    // A header that is not one, or an image longer than any module takes,
    // is refused at once rather than waited for.
    if (Le32(h) != kMagic || imageLength > kLargestImage || f.pending.size() > kHeader + imageLength) {
        f.pending.clear();
        return BL_F_INVALIDPARAM;
    }
    if (f.pending.size() < kHeader + imageLength) return BL_OK;

    std::vector<std::uint8_t> covered(h, h + 16);
    covered.insert(covered.end(), f.pending.begin() + kHeader, f.pending.end());
    const bool crcGood = Crc32MsbFirst(covered.data(), covered.size()) == Le32(h + 16);
    const std::uint8_t target = ModuleOfHeader(h);
    const bool locked = f.statusEx18 == 12 && f.statusEx19 == 3 && !f.downloadFlag;
    f.target = target;
    f.willReject = !crcGood || target == 0 || !HasFirmwareModule(d, target) || locked || f.rejectImages;
    f.newVersion = VersionCarried(std::vector<std::uint8_t>(f.pending.begin() + kHeader, f.pending.end()));
    f.lastDownload = std::move(f.pending);
    f.pending.clear();
    ++f.completed;

    const std::uint64_t now = brelo::TickCount();
    f.phase = FirmwareState::Phase::Applying;
    f.applyEnd = now + Scaled(f.applyMs);
    if (!f.willReject && IsPrinter(target)) {
        f.leaveAt = f.applyEnd + Scaled(f.leaveMs);
        f.returnAt = f.stayAway ? FirmwareState::kNever : f.leaveAt + Scaled(f.rebootMs);
        f.initEnd = f.stayAway ? FirmwareState::kNever : f.returnAt + Scaled(f.initMs);
        AnnounceDevice(d.cfg.deviceName, false, f.leaveAt);
        if (!f.stayAway) AnnounceDevice(d.cfg.deviceName, true, f.returnAt);
    }
    return BL_OK;
}

std::vector<std::uint8_t> VirtualPrinter::LastFirmwareDownload(const std::string& deviceName) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& d : model_.devices)
        if (d->cfg.deviceName == deviceName || d->cfg.name == deviceName) return d->firmware.lastDownload;
    return {};
}

std::string VirtualPrinter::FirmwareVersionOf(const std::string& deviceName, std::uint8_t module) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& d : model_.devices)
        if (d->cfg.deviceName == deviceName || d->cfg.name == deviceName) return FirmwareVersion(*d, module);
    return {};
}

}  // namespace brelo::vprinter
