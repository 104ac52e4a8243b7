// The laser unit's parameter blocks on the virtual printer: factory values
// read from printers.ini, current ones written and read in 4-byte values.
#include "vprinter/LaserUnit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "platform/Profile.h"
#include "platform/Text.h"
#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {

namespace {

constexpr std::uint8_t kLaserUnit = 0x62;

std::vector<std::uint8_t> Bytes(const std::vector<std::int32_t>& values) {
    std::vector<std::uint8_t> out(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) std::memcpy(out.data() + i * 4, &values[i], 4);
    return out;
}

constexpr std::int32_t kPowerBlock = 110;

}  // namespace

void WriteLaserParam(Device& d, std::int32_t id, const std::uint8_t* bytes, std::size_t size) {
    std::size_t at = 0;
    if (id > kPowerBlock && id <= kPowerBlock + 16) {
        at = static_cast<std::size_t>(id - kPowerBlock) * 4;
        id = kPowerBlock;
    }
    auto& stored = d.devParam2[id];
    if (stored.size() < at + size) stored.resize(at + size);
    std::copy_n(bytes, size, stored.begin() + static_cast<std::ptrdiff_t>(at));
}

void ReadLaserParam(const Device& d, std::int32_t id, std::uint8_t* out, std::size_t size) {
    std::size_t at = 0;
    if (id > kPowerBlock && id <= kPowerBlock + 16) {
        at = static_cast<std::size_t>(id - kPowerBlock) * 4;
        id = kPowerBlock;
    }
    std::memset(out, 0, size);
    const auto it = d.devParam2.find(id);
    if (it == d.devParam2.end() || it->second.size() <= at) return;
    std::copy_n(it->second.begin() + static_cast<std::ptrdiff_t>(at), std::min(size, it->second.size() - at), out);
}

void ReadLaserUnitSettings(const std::u16string& section, const std::string& path, Device& d,
                           std::vector<std::string>& problems) {
    if (!d.HasModule(kLaserUnit)) return;
    auto text = [&](const char16_t* key) {
        return brelo::U16ToUtf8(brelo::GetPrivateProfileString(section, key, u"", path));
    };
    // A list of exactly `count` decimals, or the default.
    auto list = [&](const char16_t* key, std::vector<std::int32_t> def) {
        const std::string t = text(key);
        if (t.empty()) return def;
        std::vector<std::int32_t> v;
        std::stringstream in(t);
        std::string item;
        bool ok = true;
        while (std::getline(in, item, ',')) {
            try {
                std::size_t used = 0;
                v.push_back(static_cast<std::int32_t>(std::stol(item, &used, 10)));
                ok = ok && item.find_first_not_of(" ", used) == std::string::npos;
            } catch (...) {
                ok = false;
            }
        }
        if (!ok || v.size() != def.size()) {
            problems.push_back("printers.ini [" + brelo::U16ToUtf8(section) + "]: " + brelo::U16ToUtf8(key) + "=" +
                               t + " is not a list of " + std::to_string(def.size()) + " numbers");
            return def;
        }
        return v;
    };
    std::string serial = text(u"LaserSerial");
    if (serial.empty()) serial = "LU5-0000-0000001";
    serial.resize(16, ' ');
    std::vector<std::int32_t> serialValues(4);
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<std::uint8_t>(serial[static_cast<std::size_t>(i * 4 + k)]);
        serialValues[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(v);
    }
    const auto version = list(u"LaserSetupVersion", {2});
    const auto position = list(u"LaserPosition", {150, 0, 0, 0});
    const auto galvo = list(u"LaserGalvo", {0, 0, 10000, 10000, 10000, 10000, 0, 10000, 10000, 10000, 10000});
    const auto power = list(u"LaserPower", {600, 10, 10, 56, 44, 75, 75, 200, 200, 144, 120, 500, 500, 500, 500,
                                            500, 500});
    d.devParam2[0] = Bytes(serialValues);
    for (auto [id, values] : {std::pair{99, version}, {100, position}, {70, galvo}, {110, power}}) {
        d.devParam2[id] = Bytes(values);
        d.devParam2[id + 100] = Bytes(values);
    }
}

}  // namespace brelo::vprinter
