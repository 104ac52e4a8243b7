// The driver and spooler stand-in: the printer queues read from
// printers.ini, the DEVMODE a family driver keeps for a new queue, the
// settings query, the private escape and the device contexts with their
// resolution and offsets.
#include "driver/PrintSystem.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace brelo::printsys {

namespace {

struct Queue {
    PrinterInfo info;
    int type = 0;
    int dpi = 300;
    int offsetX = 0;
    int offsetY = 0;
    bool connection = false;
    enum class Answer { Family, None, Wrong } answer = Answer::Family;
    std::string panels;
};

struct Context {
    std::u16string printer;
};

struct State {
    std::mutex mutex;
    bool configured = false;
    std::vector<Queue> queues;
    std::map<int, std::uint32_t> multipliers;
    std::map<HDC, Context> contexts;
    HDC nextContext = 0x1000;
    std::uint32_t lastChallenge = 0;
};

State& S() {
    static State s;
    return s;
}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// The DEVMODE a family driver of the given type keeps for a new queue: the
// public part with the queue's name, the driver core (starting with its own
// signature) and the private area of the type's layout with its header.
std::vector<std::uint8_t> MadeDevMode(const std::u16string& name, int type, int dpi, int driverExtra) {
    const int area = type == 0 ? 0 : PrivateAreaSize(type);
    const int extra = type == 0 ? std::max(0, driverExtra) : kDriverCoreSize + area;
    std::vector<std::uint8_t> b(std::size_t(kDevModePublicSize + extra), 0);
    const std::size_t n = std::min<std::size_t>(name.size(), 31);
    for (std::size_t i = 0; i < n; ++i) Put16(b, i * 2, name[i]);
    Put16(b, 64, 0x0401);   // dmSpecVersion
    Put16(b, 66, 0x0500);   // driver version
    Put16(b, 68, kDevModePublicSize);
    Put16(b, 70, std::uint16_t(extra));
    Put32(b, 72, 0x1 | 0x4 | 0x8 | 0x100 | 0x200 | 0x400 | 0x800 | 0x2000);
    Put16(b, 76, 2);    // landscape
    Put16(b, 78, 257);  // card paper
    Put16(b, 80, 870);
    Put16(b, 82, 538);
    Put16(b, 84, 100);
    Put16(b, 86, 1);
    Put16(b, 90, std::uint16_t(dpi));
    Put16(b, 92, 2);
    Put16(b, 96, std::uint16_t(dpi));
    Put32(b, 188, 1);
    if (type != 0) {
        std::memcpy(&b[kDevModePublicSize], "BRDC", 4);
        const std::size_t at = kDevModePublicSize + kDriverCoreSize;
        Put32(b, at, std::uint32_t(area));
        Put32(b, at + 4, 0x4D534654);
        Put32(b, at + 8, 1);
        // The driver's own defaults for page 1 (both sides printed, its
        // standard quality, speed, head heat and dithering, the black-panel
        // values); page 2 stays off, as on a printer with one print module.
        struct Word {
            std::size_t p, n;  // offset in the BRELO-P and the BRELO-N/T area
            std::uint32_t value;
        };
        static const Word kDefaults[] = {
            {36, 48, 100}, {40, 52, 100}, {44, 56, 50}, {48, 60, 100}, {56, 72, 50},   // black panel, erase
            {120, 160, 1}, {124, 164, 2},                                            // page 1, both sides
            {4244, 4296, 1}, {4248, 4292, 1}, {4252, 4304, 1}, {4264, 4300, 2},      // quality .. dither
        };
        if (type == 5 || type == 6 || type == 8)
            for (const Word& w : kDefaults) Put32(b, at + (type == 6 ? w.p : w.n), w.value);
        if (type == 5 || type == 8) Put32(b, at + 4312, 2);  // anti-aliasing
    }
    return b;
}

std::uint32_t ParseNumber(const std::u16string& text, std::uint32_t def) {
    std::string s = U16ToUtf8(text);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s = s.substr(2);
        base = 16;
    }
    if (s.empty()) return def;
    try {
        std::size_t used = 0;
        const unsigned long v = std::stoul(s, &used, base);
        return used == s.size() && v <= 0xFFFFFFFFul ? std::uint32_t(v) : def;
    } catch (...) {
        return def;
    }
}

bool ConfigureLocked(State& s, const std::string& path) {
    s.queues.clear();
    s.contexts.clear();
    s.multipliers.clear();
    for (int t : {4, 5, 6, 8}) {
        const std::u16string key = u"Multiplier" + Utf8ToU16(std::to_string(t));
        s.multipliers[t] = ParseNumber(GetPrivateProfileString(u"Driver", key, u"", path), DefaultMultiplier(t));
    }
    const int count = GetPrivateProfileInt(u"Spooler", u"Count", 0, path);
    const std::string root = BreloRoot();
    for (int k = 1; k <= count && k <= 256; ++k) {
        const std::u16string sec = u"Queue" + Utf8ToU16(std::to_string(k));
        Queue q;
        q.info.printerName = GetPrivateProfileString(sec, u"Name", u"", path);
        if (q.info.printerName.empty()) continue;
        q.info.portName = GetPrivateProfileString(sec, u"Port", u"USB001", path);
        q.info.driverName = GetPrivateProfileString(sec, u"Driver", u"Brelo Card Printer Driver", path);
        q.info.attributes = ParseNumber(GetPrivateProfileString(sec, u"Attributes", u"", path), 0);
        q.type = GetPrivateProfileInt(sec, u"Type", 0, path);
        if (q.type != 4 && q.type != 5 && q.type != 6 && q.type != 8) q.type = 0;
        q.dpi = GetPrivateProfileInt(sec, u"Dpi", 300, path);
        q.offsetX = GetPrivateProfileInt(sec, u"OffsetX", 0, path);
        q.offsetY = GetPrivateProfileInt(sec, u"OffsetY", 0, path);
        q.connection = GetPrivateProfileInt(sec, u"Connection", 0, path) != 0;
        const std::u16string answer = GetPrivateProfileString(sec, u"Answer", u"Family", path);
        if (answer == u"None") q.answer = Queue::Answer::None;
        else if (answer == u"Wrong") q.answer = Queue::Answer::Wrong;
        const std::u16string file = GetPrivateProfileString(sec, u"DevMode", u"", path);
        std::string bytes;
        if (!file.empty() && ReadFile(JoinPath(root, U16ToUtf8(file)), bytes) &&
            bytes.size() >= std::size_t(kDevModePublicSize)) {
            q.info.devMode.assign(bytes.begin(), bytes.end());
        } else {
            q.info.devMode = MadeDevMode(q.info.printerName, q.type, q.dpi,
                                         GetPrivateProfileInt(sec, u"DriverExtra", 0, path));
        }
        s.queues.push_back(std::move(q));
    }
    s.configured = true;
    return true;
}

void EnsureConfigured(State& s) {
    if (!s.configured) ConfigureLocked(s, JoinPath(BreloRoot(), "printers.ini"));
}

Queue* FindQueue(State& s, const std::u16string& name) {
    for (Queue& q : s.queues)
        if (q.info.printerName == name) return &q;
    return nullptr;
}

std::u16string NameOf(const char16_t* p) { return p ? std::u16string(p) : std::u16string(); }

}  // namespace

int PrivateAreaSize(int modelType) {
    switch (modelType) {
        case 1: case 3: case 5: return kAreaN;
        case 8: return kAreaT;
        case 6: case 7: return kAreaP;
        default: return kAreaM;
    }
}

std::uint32_t DefaultMultiplier(int modelType) {
    switch (modelType) {
        case 4: return 0x2545F491u;
        case 5: return 0x9E3779B1u;
        case 6: return 0x85EBCA77u;
        case 8: return 0xC2B2AE3Du;
        default: return 0;
    }
}

void Configure() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    ConfigureLocked(s, JoinPath(BreloRoot(), "printers.ini"));
}

bool Configure(const std::string& path) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return ConfigureLocked(s, path);
}

std::vector<PrinterInfo> EnumPrinters(std::uint32_t flags) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    EnsureConfigured(s);
    std::vector<PrinterInfo> out;
    for (const Queue& q : s.queues) {
        const bool want = q.connection ? (flags & PRINTER_ENUM_CONNECTIONS) != 0 : (flags & PRINTER_ENUM_LOCAL) != 0;
        if (want) out.push_back(q.info);
    }
    return out;
}

bool GetPrinter(const std::u16string& name, PrinterInfo* out) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    EnsureConfigured(s);
    const Queue* q = FindQueue(s, name);
    if (!q) return false;
    if (out) *out = q->info;
    return true;
}

std::int32_t DocumentProperties(const char16_t* deviceName, void* out, const void* in, std::uint32_t mode) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    EnsureConfigured(s);
    const Queue* q = FindQueue(s, NameOf(deviceName));
    if (!q) return -1;
    const std::vector<std::uint8_t>& stored = q->info.devMode;
    if ((mode & DM_OUT_BUFFER) == 0) return std::int32_t(stored.size());
    if (!out) return -1;
    std::vector<std::uint8_t> result = stored;
    if ((mode & DM_IN_BUFFER) && in) {
        const auto* p = static_cast<const std::uint8_t*>(in);
        const std::size_t inSize = std::size_t(Get16(p + 68)) + Get16(p + 70);
        // The public members come from the input, the name stays the queue's.
        std::memcpy(result.data() + 64, p + 64, kDevModePublicSize - 64);
        Put16(result, 68, kDevModePublicSize);
        Put16(result, 70, std::uint16_t(stored.size() - kDevModePublicSize));
        if (inSize == stored.size())
            std::memcpy(result.data() + kDevModePublicSize, p + kDevModePublicSize, stored.size() - kDevModePublicSize);
    }
    std::memcpy(out, result.data(), result.size());
    return 1;
}

bool SetPrinterDevMode(const std::u16string& name, const std::vector<std::uint8_t>& devMode) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    EnsureConfigured(s);
    Queue* q = FindQueue(s, name);
    if (!q || devMode.size() < std::size_t(kDevModePublicSize)) return false;
    q->info.devMode = devMode;
    return true;
}

HDC CreateIC(const char16_t* deviceName) { return CreateDC(deviceName, nullptr); }

HDC CreateDC(const char16_t* deviceName, const void*) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    EnsureConfigured(s);
    const Queue* q = FindQueue(s, NameOf(deviceName));
    if (!q) return 0;
    const HDC dc = s.nextContext++;
    s.contexts[dc] = Context{q->info.printerName};
    return dc;
}

bool DeleteDC(HDC dc) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.contexts.erase(dc) == 1;
}

int GetDeviceCaps(HDC dc, int index) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.contexts.find(dc);
    if (it == s.contexts.end()) return 0;
    const Queue* q = FindQueue(s, it->second.printer);
    if (!q) return 0;
    switch (index) {
        case LOGPIXELSX: case LOGPIXELSY: return q->dpi;
        case PHYSICALOFFSETX: return q->offsetX;
        case PHYSICALOFFSETY: return q->offsetY;
        case PHYSICALWIDTH: return q->dpi * 1012 / 300 + 2 * q->offsetX;
        case PHYSICALHEIGHT: return q->dpi * 636 / 300 + 2 * q->offsetY;
        default: return 0;
    }
}

int ExtEscape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.contexts.find(dc);
    if (it == s.contexts.end()) return -1;
    Queue* q = FindQueue(s, it->second.printer);
    if (!q || escape != kDriverEscape || q->type == 0 || !in || inSize < 1) return -1;
    const auto* req = static_cast<const std::uint8_t*>(in);
    if (inSize == 1) {
        q->panels.push_back(char(req[0]));
        return 1;
    }
    if (inSize < 5 || req[0] != 'v' || !out || outSize < 5) return -1;
    if (q->answer == Queue::Answer::None) return 0;
    const std::uint32_t value = std::uint32_t(req[1]) | (std::uint32_t(req[2]) << 8) |
                                (std::uint32_t(req[3]) << 16) | (std::uint32_t(req[4]) << 24);
    s.lastChallenge = value;
    const std::uint32_t answer = value * s.multipliers[q->type];
    auto* a = static_cast<std::uint8_t*>(out);
    a[0] = q->answer == Queue::Answer::Wrong ? 'x' : 'v';
    for (int i = 0; i < 4; ++i) a[1 + i] = std::uint8_t(answer >> (8 * i));
    return 5;
}

std::string RecordedPanels(const std::u16string& name) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Queue* q = FindQueue(s, name);
    return q ? q->panels : std::string();
}

void ClearRecordedPanels() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (Queue& q : s.queues) q.panels.clear();
}

std::uint32_t LastIdentChallenge() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lastChallenge;
}

std::size_t OpenContextCount() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.contexts.size();
}

}  // namespace brelo::printsys
