// The virtual printer's bar-code scanner: its settings from printers.ini,
// the scan of the card in the flipper, the configured texts handed out as
// lists and as side images with one Code 128 symbol each, and its blocks.
#include "vprinter/Scanner.h"

#include <zint.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/Profile.h"
#include "platform/Text.h"

namespace brelo::vprinter::scanner {
namespace {

// Bits of the module status word. IsScanner wants the first set and the second clear.
constexpr std::uint64_t kBoardV2 = 1ull << 21;
constexpr std::uint64_t kNoScanner = 1ull << 12;
// Start values of a unit, in the order of the full configuration block. Counting from 0, places 5
// and 6 hold 1012 and 638, the size of the side images.
constexpr std::int32_t kDefaults[kConfigValues] = {300, 1, 3, 0, 0, 1012, 638, 8, 16, 2, 0, 0, 0, 1, 128, 0};
// Positions in the sixteen values of the single-value blocks 12-15.
constexpr int kGainAt = 7, kOffsetAt = 8, kSpeedAt = 9, kShadingAt = 14, kWidthAt = 5, kHeightAt = 6;

// What printers.ini gives for one device. The results map an operation to the word it answers
// with; an operation that isn't listed answers 0.
struct Settings {
    std::vector<std::string> top, bottom;
    std::string version = "BSC-100 V1.02";
    std::map<std::int32_t, std::int32_t> results;
};

// The state of one scanner module. The texts are copied at scan time, so they outlast both a new
// reading of the settings and the card's leaving.
struct Unit {
    std::vector<std::int32_t> config{std::begin(kDefaults), std::end(kDefaults)};
    std::int32_t area[4] = {0, 0, 9999, 9999};
    bool scanned = false;
    std::vector<std::string> top, bottom;  // of the last scan
};

// Settings and units are keyed by device name, so two devices with the same name would share them.
// The mutex isn't recursive: the public functions take it, the helpers in this namespace expect it
// to be held, and a function holding it must not call another that locks.
struct State {
    std::map<std::string, Settings> settings;  // by device name
    std::map<std::pair<std::string, std::uint8_t>, Unit> units;
    std::vector<Received> received;
    std::mutex mutex;  // the tests' calls come without the printer's lock
};

State& S() {
    static State s;
    return s;
}

// Creates the unit with default values on first use. Callers ask IsScanner first, so that other
// modules get no unit.
Unit& UnitOf(const Device& d, std::uint8_t module) { return S().units[{d.cfg.deviceName, module}]; }
// A device whose settings were never read gets an empty entry: no texts, no results and the
// default version.
const Settings& SettingsOf(const Device& d) { return S().settings[d.cfg.deviceName]; }

// Writes the lowest byte first whatever the host's byte order: 1012, which is 0x3F4, becomes F4 03
// 00 00.
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::int32_t Get32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// Keeps a call for ReceivedBlocks. Bytes are copied only when no paths are given, since a block of
// paths holds nothing but pointers, which say little later on.
void Record(const char* entry, std::int32_t id, const void* block, std::int32_t length, std::vector<std::string> paths = {}) {
    Received r{entry, id, length, {}, std::move(paths)};
    if (block && length > 0 && r.paths.empty()) {
        const auto* p = static_cast<const std::uint8_t*>(block);
        r.bytes.assign(p, p + length);
    }
    S().received.push_back(std::move(r));
}

// Splits at '|' and drops empty parts, so "A||B" gives A and B, and an empty text gives an empty
// list.
std::vector<std::string> SplitTexts(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size() && !text.empty()) {
        const std::size_t bar = text.find('|', from);
        std::string part = text.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (!part.empty()) out.push_back(part);
        if (bar == std::string::npos) break;
        // After a trailing bar this equals the text's size; the next round then finds an empty
        // part and no further bar, and the loop ends.
        from = bar + 1;
    }
    return out;
}

// One side of the card as a 24-bit bitmap file: white, with a Code 128
// symbol per text, one below the other.
bool WriteSide(const std::string& path, const std::vector<std::string>& texts, int width, int height) {
    // The size comes from configuration values that SetConfig stores unchecked. Clamping keeps the
    // buffer bounded, and leaves at least 40 pixels to the right of the 24 pixel margin.
    width = std::clamp(width, 64, 4096);
    height = std::clamp(height, 64, 4096);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 0xFF);
    int y = 24;
    for (const std::string& text : texts) {
        zint_symbol* z = ZBarcode_Create();
        if (!z) return false;
        z->symbology = BARCODE_CODE128;
        z->input_mode = UNICODE_MODE;
        z->height = 40;
        z->scale = 1;
        // No readable text is drawn under the bars, so the image carries the text in the symbol
        // alone.
        z->show_hrt = 0;
        z->whitespace_width = 10;
        const int err = ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(text.data()),
                                                   static_cast<int>(text.size()), 0);
        // Results below ZINT_ERROR are warnings, and the symbol is still drawn. A text that can't
        // be encoded is passed over without taking up room or failing the side.
        if (err < ZINT_ERROR && z->bitmap) {
            // A symbol that is too wide is cut off at the right edge. The copy below therefore
            // takes w pixels per row but steps through the source by its full width.
            const int w = std::min(z->bitmap_width, width - 24), h = z->bitmap_height;
            if (y + h <= height) {
                for (int row = 0; row < h; ++row)
                    std::memcpy(&rgb[(static_cast<std::size_t>(y + row) * width + 24) * 3],
                                &z->bitmap[static_cast<std::size_t>(row) * z->bitmap_width * 3],
                                static_cast<std::size_t>(w) * 3);
            }
            // The place is moved on even when the symbol didn't fit. It then lies below the bottom
            // edge, so all texts after that one are left out too.
            y += h + 24;
        }
        ZBarcode_Delete(z);
    }
    // Bitmap rows are padded to a multiple of four bytes: a width of 65 needs 195 and gets 196,
    // while 1012 needs 3036 and gets no padding.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t imageSize = stride * static_cast<std::size_t>(height);
    // The 54 bytes are the file header of 14 and the info header of 40. At the default size the
    // file comes to 54 + 3036 * 638 = 1937022 bytes.
    std::vector<std::uint8_t> file(54 + imageSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(&file[2], static_cast<std::uint32_t>(file.size()));
    Put32(&file[10], 54);
    Put32(&file[14], 40);
    Put32(&file[18], static_cast<std::uint32_t>(width));
    Put32(&file[22], static_cast<std::uint32_t>(height));
    // Planes and bits per pixel are 16-bit fields; their upper bytes stay zero from the fill.
    file[26] = 1;
    file[28] = 24;
    Put32(&file[34], static_cast<std::uint32_t>(imageSize));
    for (int row = 0; row < height; ++row) {  // bottom row first, blue-green-red
        std::uint8_t* out = &file[54 + stride * static_cast<std::size_t>(height - 1 - row)];
        const std::uint8_t* in = &rgb[static_cast<std::size_t>(row) * width * 3];
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Flushed before the state is tested, so that a write error still in the buffer is reported as
    // well.
    return static_cast<bool>(f.flush());
}

// The texts one after another, each ended by a zero, the list by an empty
// text, as UTF-16.
std::int32_t GiveList(const std::vector<std::string>& texts, void* block, std::int32_t* length) {
    // The texts "AB" and "C" give A, B, 0, C, 0, 0: six units, or 12 bytes. An empty list is a
    // single zero of 2 bytes.
    std::u16string list;
    for (const std::string& t : texts) list += brelo::Utf8ToU16(t) + u'\0';
    list += u'\0';
    const auto bytes = static_cast<std::int32_t>(list.size() * sizeof(char16_t));
    // The list is given whole or not at all. The length is read here and left as it was.
    if (!block || !length || *length < bytes) return BL_F_INSUFFICIENTBUF;
    std::memcpy(block, list.data(), static_cast<std::size_t>(bytes));
    return BL_OK;
}

// The common answer of operations that return a single word, which lets printers.ini decide the
// reported outcome.
std::int32_t GiveResultWord(const Device& d, std::int32_t operation, void* block, std::int32_t* length) {
    if (!block || !length || *length < 4) return BL_F_INSUFFICIENTBUF;
    const auto& results = SettingsOf(d).results;
    const auto it = results.find(operation);
    Put32(static_cast<std::uint8_t*>(block), static_cast<std::uint32_t>(it == results.end() ? 0 : it->second));
    *length = 4;
    return BL_OK;
}

// Size in bytes of a configuration block, with 0 for an unknown id. The 20 bytes of the image
// block are the first five values of the full one.
std::int32_t BlockSize(std::int32_t id) {
    switch (id) {
    case kImageConfig: return 20;
    case kFullConfig: return 4 * kConfigValues;
    case kGain:
    case kOffset:
    case kSpeed:
    case kShading: return 4;
    default: return 0;
    }
}

// Ids other than the three named fall through to shading, so this may be asked only once BlockSize
// has returned 4.
int SingleValueAt(std::int32_t id) {
    switch (id) {
    case kGain: return kGainAt;
    case kOffset: return kOffsetAt;
    case kSpeed: return kSpeedAt;
    default: return kShadingAt;
    }
}

}  // namespace

void ReadSettings(const std::u16string& section, const std::string& path, Device& d,
                  std::vector<std::string>& problems) {
    std::lock_guard<std::mutex> lock(S().mutex);
    auto text = [&](const char16_t* key) { return brelo::U16ToUtf8(brelo::GetPrivateProfileString(section, key, u"", path)); };
    // Starts from defaults instead of the earlier settings, so a key taken out of the file loses
    // its effect on the next reading.
    Settings s;
    s.top = SplitTexts(text(u"ScanTop"));
    s.bottom = SplitTexts(text(u"ScanBottom"));
    if (const std::string v = text(u"ScanVersion"); !v.empty()) s.version = v;
    const std::string results = text(u"ScanResults");
    std::size_t from = 0;
    while (from < results.size()) {
        std::size_t comma = results.find(',', from);
        // The last item has no comma and runs to the end; the step past it then ends the loop.
        if (comma == std::string::npos) comma = results.size();
        const std::string item = results.substr(from, comma - from);
        const std::size_t colon = item.find(':');
        char* end = nullptr;
        // Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0. In "0x10:5" the
        // number must end exactly at the colon, which gives operation 16 and word 5.
        const long op = colon == std::string::npos ? 0 : std::strtol(item.c_str(), &end, 0);
        const bool opOk = colon != std::string::npos && end == item.c_str() + colon;
        const long word = opOk ? std::strtol(item.c_str() + colon + 1, &end, 0) : 0;
        // The word must fill the rest of the item and not be empty, so "3:" and "3:5x" are
        // reported as problems while the other items still count. If an operation is listed twice,
        // the later word wins.
        if (opOk && *end == '\0' && colon + 1 < item.size()) s.results[static_cast<std::int32_t>(op)] = static_cast<std::int32_t>(word);
        else if (!item.empty())
            problems.push_back("printers.ini [" + brelo::U16ToUtf8(section) + "]: ScanResults=" + item +
                               " is not <operation>:<word>");
        from = comma + 1;
    }
    S().settings[d.cfg.deviceName] = std::move(s);
}

// Looks at both the module number and the status bits. It takes no lock, so the functions that
// hold the mutex can call it.
bool IsScanner(const Model& m, const Device& d, std::uint8_t module) {
    if ((module & 0xF0) != 0x60 || module == 0x62 || !d.HasModule(module)) return false;
    const std::uint64_t status = m.StatusP(d, module);
    return (status & kBoardV2) && !(status & kNoScanner);
}

std::int32_t Scan(Model& m, Device& d, std::uint8_t module) {
    std::lock_guard<std::mutex> lock(S().mutex);
    if (!IsScanner(m, d, module)) return BL_F_NOTEXISTMODULE;
    if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
    Unit& u = UnitOf(d, module);
    const Settings& s = SettingsOf(d);
    u.scanned = true;
    // The flipper may have turned the card over, in which case its bottom texts are read as the
    // top ones and the other way round.
    u.top = d.card->flipped ? s.bottom : s.top;
    u.bottom = d.card->flipped ? s.top : s.bottom;
    return BL_OK;
}

std::int32_t Run(Model& m, Device& d, std::uint8_t module, std::uint8_t encoder, std::int32_t operation, void* block,
                 std::int32_t* length) {
    std::lock_guard<std::mutex> lock(S().mutex);
    const std::int32_t given = length ? *length : 0;
    // The block is read as two path pointers only when its size is exactly that of two pointers. A
    // block of another size is recorded as plain bytes, and the operation refuses it later.
    if (operation == kSaveImages && block && given == static_cast<std::int32_t>(2 * sizeof(void*))) {
        const auto* const* paths = static_cast<const char16_t* const*>(block);
        Record("RunEncoder", operation, nullptr, given,
               {paths[0] ? brelo::U16ToUtf8(paths[0]) : std::string(), paths[1] ? brelo::U16ToUtf8(paths[1]) : std::string()});
    } else {
        Record("RunEncoder", operation, block, given);
    }
    // Comes after recording, so refused calls show up in ReceivedBlocks too.
    if (encoder != kEncoder) return BL_F_INVALIDPARAM;
    if (!IsScanner(m, d, module)) return BL_F_NOTEXISTMODULE;
    Unit& u = UnitOf(d, module);
    switch (operation) {
    case kGetVersion: {
        if (!block || given < 2) return BL_F_INSUFFICIENTBUF;
        const std::u16string v = brelo::Utf8ToU16(SettingsOf(d).version);
        // One character is kept back for the closing zero. A buffer of 10 bytes holds 5
        // characters, so at most 4 of the version are given; a longer version is cut without an
        // error.
        const std::size_t room = static_cast<std::size_t>(given) / 2 - 1;
        const std::u16string cut = v.substr(0, room);
        // Clears the whole buffer, which supplies the closing zero and leaves no old content
        // behind the text.
        std::memset(block, 0, static_cast<std::size_t>(given));
        std::memcpy(block, cut.data(), cut.size() * sizeof(char16_t));
        return BL_OK;
    }
    case kSaveImages: {
        if (!block || given != static_cast<std::int32_t>(2 * sizeof(void*))) return BL_F_INVALIDPARAM;
        const auto* const* paths = static_cast<const char16_t* const*>(block);
        if (!paths[0] || !paths[1]) return BL_F_INVALIDPARAM;
        if (!u.scanned) return BL_F_NOCARDISINSIDE;
        const int w = u.config[kWidthAt], h = u.config[kHeightAt];
        // The top side is written first. If it fails, the bottom one isn't tried; if the bottom
        // one fails, the top file stays on disk.
        if (!WriteSide(brelo::U16ToUtf8(paths[0]), u.top, w, h) || !WriteSide(brelo::U16ToUtf8(paths[1]), u.bottom, w, h))
            return BL_F_DEVIO;
        return BL_OK;
    }
    case kReadTop:
    case kReadBottom:
        // The texts come from the last scan, so no card has to be present any more, but a scan
        // must have happened since the last reset.
        if (!u.scanned) return BL_F_NOCARDISINSIDE;
        return GiveList(operation == kReadTop ? u.top : u.bottom, block, length);
    case kSetArea:
        if (!block || given < 16) return BL_F_INVALIDPARAM;
        for (int i = 0; i < 4; ++i) u.area[i] = Get32(static_cast<const std::uint8_t*>(block) + 4 * i);
        return BL_OK;
    // Forgets the scan but keeps the configuration. The clearing is done before the buffer is
    // checked, so it holds even when the answer is BL_F_INSUFFICIENTBUF.
    case kReset:
        u.scanned = false;
        u.top.clear();
        u.bottom.clear();
        return GiveResultWord(d, operation, block, length);
    case kRestoreDefault:
        // Resets the configuration values alone; the texts of the last scan can still be read.
        u.config.assign(std::begin(kDefaults), std::end(kDefaults));
        return GiveResultWord(d, operation, block, length);
    // These change nothing in the unit and just give their configured word.
    case kSaveImageConfig:
    case kDoShading: return GiveResultWord(d, operation, block, length);
    default: return BL_F_INVALIDPARAM;
    }
}

std::int32_t GetConfig(Model& m, Device& d, std::uint8_t module, std::int32_t id, void* block, std::int32_t* length) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // The block is passed as null because it is an output buffer with nothing worth recording in
    // it yet.
    Record("GetEncConfig2", id, nullptr, length ? *length : 0);
    if (!IsScanner(m, d, module)) return BL_F_NOTEXISTMODULE;
    const std::int32_t size = BlockSize(id);
    if (size == 0) return BL_F_INVALIDPARAM;
    if (!block || !length || *length < size) return BL_F_INSUFFICIENTBUF;
    const Unit& u = UnitOf(d, module);
    auto* out = static_cast<std::uint8_t*>(block);
    // A size of 4 marks a single value, which sits at its own place in the configuration. The
    // other blocks start at the first value, so 20 bytes give values 0 to 4.
    if (size == 4) {
        Put32(out, static_cast<std::uint32_t>(u.config[static_cast<std::size_t>(SingleValueAt(id))]));
    } else {
        for (int i = 0; i < size / 4; ++i) Put32(out + 4 * i, static_cast<std::uint32_t>(u.config[static_cast<std::size_t>(i)]));
    }
    *length = size;
    return BL_OK;
}

std::int32_t SetConfig(Model& m, Device& d, std::uint8_t module, std::int32_t id, const void* block,
                       std::int32_t length) {
    std::lock_guard<std::mutex> lock(S().mutex);
    Record("SetEncConfig2", id, block, length);
    if (!IsScanner(m, d, module)) return BL_F_NOTEXISTMODULE;
    const std::int32_t size = BlockSize(id);
    // A block longer than needed is accepted and its surplus ignored. Values are stored as given,
    // without a range check, and GetConfig returns them unchanged.
    if (size == 0 || !block || length < size) return BL_F_INVALIDPARAM;
    Unit& u = UnitOf(d, module);
    const auto* in = static_cast<const std::uint8_t*>(block);
    if (size == 4) {
        u.config[static_cast<std::size_t>(SingleValueAt(id))] = Get32(in);
    } else {
        for (int i = 0; i < size / 4; ++i) u.config[static_cast<std::size_t>(i)] = Get32(in + 4 * i);
    }
    return BL_OK;
}

// Returns a copy made under the lock, so the caller can read it while further calls are being
// recorded.
std::vector<Received> ReceivedBlocks() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().received;
}
void ClearReceived() {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().received.clear();
}

std::vector<std::int32_t> ConfigOf(const std::string& deviceName, std::uint8_t module) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // Looks up with find so that asking doesn't create a unit; a module not used yet reports the
    // defaults.
    const auto it = S().units.find({deviceName, module});
    return it == S().units.end() ? std::vector<std::int32_t>(std::begin(kDefaults), std::end(kDefaults)) : it->second.config;
}

// Clears the containers one by one because the state holds the locked mutex, which can't be
// assigned over.
void Reset() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settings.clear();
    s.units.clear();
    s.received.clear();
}

}  // namespace brelo::vprinter::scanner
