// Firmware images: the marker texts that tie an image file to a module
// type, the CRC-32 and the 20-byte download header put before an image.
#include "Firmware.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <sys/stat.h>

namespace fermolt {

namespace {

// Marker texts by module type 1..9; entry i belongs to type i + 1. Input and
// output hoppers share the hopper/stacker kind.
struct Marker {
    std::string_view text;
    int kind;
};
constexpr Marker kMarkers[9] = {
    {"Brelo P Hopper/Stacker ver", 1},
    {"", 0},
    {"", 0},
    {"", 0},
    {"Brelo P Laminator ver", 3},
    {"Brelo P Flipper ver", 4},
    {"Brelo P Hopper/Stacker ver", 1},
    {"", 0},
    {"", 0},
};

}  // namespace

const std::array<std::uint32_t, 256>& MakeCRC32Table() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t UpdateCRC32(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
    const auto& table = MakeCRC32Table();
    for (std::size_t i = 0; i < length; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

std::uint8_t FirmwareHeader::LetterOf(ModuleType module, std::uint8_t subModule) {
    switch (brelo::modules::Kind(module)) {
        case brelo::modules::kKindInputHopper: return 'I';
        case brelo::modules::kKindMultiInputHopper:
            return subModule == kSubController ? 'G' : subModule == kSubHopper ? 'H' : 0;
        case brelo::modules::kKindPrinter: return 'P';
        case brelo::modules::kKindLaminator: return 'L';
        case brelo::modules::kKindFlipper: return 'F';
        case brelo::modules::kKindOutputHopper: return 'O';
        case brelo::modules::kKindInternalEncoder: return 'M';
        default: return 0;
    }
}

static void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void FirmwareHeader::Init(ModuleType module, std::uint8_t subModule, std::uint32_t imageLength) {
    std::fill(m_p, m_p + kHeaderLength, std::uint8_t{0});
    PutLe32(m_p, kFirmwareMagic);
    m_p[4] = LetterOf(module, subModule);
    m_p[6] = brelo::modules::Index(module);
    PutLe32(m_p + 12, imageLength);
}

void FirmwareHeader::ComputeCRC(std::uint32_t totalLength) {
    if (totalLength < kHeaderLength) return;
    // The CRC runs over header bytes 0-15 and then the image: its own field
    // is left out, and the value there (0) is the start value.
    std::uint32_t crc = static_cast<std::uint32_t>(m_p[16]) | static_cast<std::uint32_t>(m_p[17]) << 8 |
                        static_cast<std::uint32_t>(m_p[18]) << 16 | static_cast<std::uint32_t>(m_p[19]) << 24;
    crc = UpdateCRC32(crc, m_p, 16);
    crc = UpdateCRC32(crc, m_p + kHeaderLength, totalLength - kHeaderLength);
    PutLe32(m_p + 16, crc);
}

std::vector<std::uint8_t> BuildDownload(ModuleType module, std::uint8_t subModule,
                                        const std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t> buffer(kHeaderLength + image.size());
    std::copy(image.begin(), image.end(), buffer.begin() + kHeaderLength);
    FirmwareHeader header(buffer.data());
    header.Init(module, subModule, static_cast<std::uint32_t>(image.size()));
    header.ComputeCRC(static_cast<std::uint32_t>(buffer.size()));
    return buffer;
}

int DetectImageKind(const std::vector<std::uint8_t>& image) {
    // The first entry of the table found anywhere in the image wins.
    for (const Marker& m : kMarkers) {
        if (m.text.empty()) continue;
        const std::boyer_moore_horspool_searcher searcher(m.text.begin(), m.text.end());
        const auto* begin = reinterpret_cast<const char*>(image.data());
        const auto* end = begin + image.size();
        if (std::search(begin, end, searcher) != end) return m.kind;
    }
    return 0;
}

int ExpectedImageKind(std::uint8_t moduleType, std::uint8_t subModule) {
    const int type = moduleType >> 4;
    if (type == brelo::modules::kKindMultiInputHopper && subModule == kSubHopper) return 1;
    if (type < 1 || type > 9) return 0;
    return kMarkers[type - 1].kind;
}

bool IsImageFor(std::uint8_t moduleType, std::uint8_t subModule, const std::vector<std::uint8_t>& image) {
    return DetectImageKind(image) == ExpectedImageKind(moduleType, subModule);
}

ImageRead ReadImageFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (f == nullptr) return ImageRead::CannotOpen;
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return ImageRead::CannotOpen;
    }
    if (st.st_size > static_cast<off_t>(kMaxImageLength)) {
        std::fclose(f);
        return ImageRead::TooLarge;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
    const std::size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), f);
    // A file that grew meanwhile is cut at the size checked; one that
    // shrank is a read error.
    const bool bad = got != data.size() || std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return ImageRead::ReadError;
    out = std::move(data);
    return ImageRead::Ok;
}

}  // namespace fermolt
