// The identification of the family's printer drivers: the challenge with a
// random word sent through the driver's escape, the multiplier of each
// model type, and the model type of a printer by name.
#include "document/DriverIdent.h"

#include "document/PrinterLookup.h"
#include "platform/Registry.h"

namespace {

std::time_t (*g_clock)() = nullptr;

// The program's pseudo-random sequence: seeded with the time in seconds,
// values 0..32767.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed) {}
    int Next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    }
};

uint32_t DefaultMultiplierOf(int type) {
    switch (type) {
        case 4: return 0x2545F491u;
        case 5: return 0x9E3779B1u;
        case 6: return 0x85EBCA77u;
        case 8: return 0xC2B2AE3Du;
        default: return 0;
    }
}

}  // namespace

uint32_t DriverIdentMultiplier(int modelType) {
    const uint32_t def = DefaultMultiplierOf(modelType);
    if (def == 0) return 0;
    uint32_t v = 0;
    const std::u16string name = modelType == 4 ? u"Multiplier4"
                                : modelType == 5 ? u"Multiplier5"
                                : modelType == 6 ? u"Multiplier6"
                                                 : u"Multiplier8";
    return brelo::reg::GetDword(kDriverSettingsKey, name, v) ? v : def;
}

void SetDriverIdentClockForTests(std::time_t (*clock)()) { g_clock = clock; }

int ExchangeDriverIdent(brelo::printsys::HDC ic) {
    const std::time_t now = g_clock ? g_clock() : std::time(nullptr);
    Random rnd(static_cast<uint32_t>(now));
    rnd.Next();
    const uint32_t value = uint32_t(rnd.Next());
    uint8_t request[5] = {'v', uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    uint8_t answer[5] = {0, 0, 0, 0, 0};
    brelo::printsys::ExtEscape(ic, brelo::printsys::kDriverEscape, 5, request, 5, answer);
    if (answer[0] != 'v') return 0;
    const uint32_t got = uint32_t(answer[1]) | (uint32_t(answer[2]) << 8) | (uint32_t(answer[3]) << 16) |
                         (uint32_t(answer[4]) << 24);
    for (int type : {4, 5, 6, 8})
        if (got == value * DriverIdentMultiplier(type)) return type;
    return 0;
}

int GetDriverModelType(const std::u16string& deviceName) {
    const brelo::printsys::HDC ic = brelo::printsys::CreateIC(deviceName.c_str());
    if (ic == 0) return 0;
    const int type = ExchangeDriverIdent(ic);
    brelo::printsys::DeleteDC(ic);
    return type;
}

int GetPrinterModelType(const std::u16string& deviceName) {
    std::u16string name = deviceName;
    if (name.size() >= 32) {
        std::u16string full = name;
        std::u16string port;
        if (ResolvePrinterFullName(full, &port)) name = full;
    }
    return GetDriverModelType(name);
}
