// The version block: written and read in its own format, and found in the
// version section of a little-endian ELF file, 32 or 64 bit.
#include "platform/VersionBlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/Format.h"
#include "platform/Text.h"

namespace brelo {

namespace {

constexpr std::uint16_t kFormat = 1;
constexpr std::size_t kMaxBlock = 1u << 20;

struct Writer {
    std::string out;
    void U16(std::uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Text(std::u16string_view t) {
        if (t.size() > 0xFFFF) t = t.substr(0, 0xFFFF);
        U16(static_cast<std::uint16_t>(t.size()));
        out += U16ToLEBytes(t);
    }
};

struct Reader {
    std::string_view in;
    std::size_t pos = 0;
    bool ok = true;
    bool Need(std::size_t n) {
        if (!ok || in.size() - pos < n) ok = false;
        return ok;
    }
    std::uint16_t U16() {
        if (!Need(2)) return 0;
        std::uint16_t v = static_cast<std::uint16_t>(static_cast<unsigned char>(in[pos]) |
                                                     (static_cast<unsigned char>(in[pos + 1]) << 8));
        pos += 2;
        return v;
    }
    std::uint32_t U32() {
        std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    std::u16string Text() {
        std::size_t n = U16();
        if (!Need(n * 2)) return {};
        std::u16string t = U16FromLEBytes(in.substr(pos, n * 2));
        pos += n * 2;
        return t;
    }
};

std::uint64_t Get(const std::string& b, std::size_t at, int size) {
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

bool ReadAt(int fd, std::uint64_t offset, std::size_t size, std::string& out) {
    out.assign(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Finds the version section of a little-endian ELF file (32 or 64 bit).
bool FindSection(int fd, std::uint64_t fileSize, std::string& section) {
    std::string h;
    if (!ReadAt(fd, 0, 64 < fileSize ? 64 : static_cast<std::size_t>(fileSize), h) || h.size() < 52) return false;
    if (h.compare(0, 4, "\x7F" "ELF") != 0 || h[5] != 1) return false;
    const bool is64 = h[4] == 2;
    if (!is64 && h[4] != 1) return false;
    if (is64 && h.size() < 64) return false;
    std::uint64_t shoff = is64 ? Get(h, 0x28, 8) : Get(h, 0x20, 4);
    std::size_t shentsize = static_cast<std::size_t>(is64 ? Get(h, 0x3A, 2) : Get(h, 0x2E, 2));
    std::size_t shnum = static_cast<std::size_t>(is64 ? Get(h, 0x3C, 2) : Get(h, 0x30, 2));
    std::size_t shstrndx = static_cast<std::size_t>(is64 ? Get(h, 0x3E, 2) : Get(h, 0x32, 2));
    const std::size_t minEnt = is64 ? 64 : 40;
    if (shoff == 0 || shnum == 0 || shentsize < minEnt || shstrndx >= shnum) return false;
    if (shoff > fileSize || static_cast<std::uint64_t>(shnum) * shentsize > fileSize - shoff) return false;
    std::string table;
    if (!ReadAt(fd, shoff, shnum * shentsize, table)) return false;

    auto offsetOf = [&](std::size_t i) {
        return is64 ? Get(table, i * shentsize + 0x18, 8) : Get(table, i * shentsize + 0x10, 4);
    };
    auto sizeOf = [&](std::size_t i) {
        return is64 ? Get(table, i * shentsize + 0x20, 8) : Get(table, i * shentsize + 0x14, 4);
    };
    std::uint64_t namesOff = offsetOf(shstrndx), namesSize = sizeOf(shstrndx);
    if (namesOff > fileSize || namesSize > fileSize - namesOff || namesSize > kMaxBlock) return false;
    std::string names;
    if (!ReadAt(fd, namesOff, static_cast<std::size_t>(namesSize), names)) return false;
    const std::size_t wantLen = std::strlen(kVersionSectionName);
    for (std::size_t i = 0; i < shnum; ++i) {
        std::uint64_t nameAt = Get(table, i * shentsize, 4);
        if (nameAt + wantLen + 1 > names.size()) continue;
        if (names.compare(static_cast<std::size_t>(nameAt), wantLen + 1, std::string(kVersionSectionName) + '\0') != 0)
            continue;
        std::uint64_t off = offsetOf(i), size = sizeOf(i);
        if (off > fileSize || size > fileSize - off || size > kMaxBlock) return false;
        return ReadAt(fd, off, static_cast<std::size_t>(size), section);
    }
    return false;
}

}  // namespace

std::string EncodeVersionBlock(const VersionBlock& b) {
    Writer w;
    w.out = "BRVB";
    w.U16(kFormat);
    w.U16(0);
    w.U32(0);  // total size, patched below
    w.U32(b.fileVersionMS);
    w.U32(b.fileVersionLS);
    w.U32(b.productVersionMS);
    w.U32(b.productVersionLS);
    w.U16(static_cast<std::uint16_t>(b.translations.size()));
    for (const auto& [lang, cp] : b.translations) {
        w.U16(lang);
        w.U16(cp);
    }
    w.U16(static_cast<std::uint16_t>(b.stringTables.size()));
    for (const auto& t : b.stringTables) {
        w.Text(t.key);
        w.U16(static_cast<std::uint16_t>(t.values.size()));
        for (const auto& [name, value] : t.values) {
            w.Text(name);
            w.Text(value);
        }
    }
    std::uint32_t total = static_cast<std::uint32_t>(w.out.size());
    for (int i = 0; i < 4; ++i) w.out[8 + static_cast<std::size_t>(i)] = static_cast<char>((total >> (8 * i)) & 0xFF);
    return w.out;
}

bool DecodeVersionBlock(std::string_view bytes, VersionBlock& out) {
    Reader r{bytes};
    if (!r.Need(4) || bytes.substr(0, 4) != "BRVB") return false;
    r.pos = 4;
    if (r.U16() != kFormat) return false;
    r.U16();
    std::uint32_t total = r.U32();
    if (!r.ok || total > bytes.size() || total < 12) return false;
    r.in = bytes.substr(0, total);
    VersionBlock b;
    b.fileVersionMS = r.U32();
    b.fileVersionLS = r.U32();
    b.productVersionMS = r.U32();
    b.productVersionLS = r.U32();
    std::size_t nTrans = r.U16();
    for (std::size_t i = 0; i < nTrans && r.ok; ++i) {
        std::uint16_t lang = r.U16();
        std::uint16_t cp = r.U16();
        b.translations.emplace_back(lang, cp);
    }
    std::size_t nTables = r.U16();
    for (std::size_t i = 0; i < nTables && r.ok; ++i) {
        VersionStringTable t;
        t.key = r.Text();
        std::size_t nValues = r.U16();
        for (std::size_t k = 0; k < nValues && r.ok; ++k) {
            std::u16string name = r.Text();
            std::u16string value = r.Text();
            t.values.emplace_back(std::move(name), std::move(value));
        }
        b.stringTables.push_back(std::move(t));
    }
    if (!r.ok || r.pos != total) return false;
    out = std::move(b);
    return true;
}

bool VersionBlock::QueryString(std::u16string_view subBlock, std::u16string& out) const {
    constexpr std::u16string_view prefix = u"\\StringFileInfo\\";
    if (subBlock.size() < prefix.size() || !U16EqualsNoCase(subBlock.substr(0, prefix.size()), prefix)) return false;
    std::u16string_view rest = subBlock.substr(prefix.size());
    std::size_t bs = rest.find(u'\\');
    if (bs == std::u16string_view::npos) return false;
    std::u16string_view key = rest.substr(0, bs), name = rest.substr(bs + 1);
    for (const auto& t : stringTables) {
        if (!U16EqualsNoCase(t.key, key)) continue;
        for (const auto& [n, v] : t.values) {
            if (U16EqualsNoCase(n, name)) {
                out = v;
                return true;
            }
        }
        return false;
    }
    return false;
}

std::u16string VersionBlock::QueryValue(std::u16string_view name) const {
    for (const auto& [lang, cp] : translations) {
        std::u16string value;
        if (QueryString(u"\\StringFileInfo\\" + Format(u"%04x%04x", lang, cp) + u"\\" + std::u16string(name), value) &&
            !value.empty())
            return value;
    }
    return {};
}

bool ReadVersionBlock(const std::string& path, VersionBlock& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    std::string section;
    bool found = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                 FindSection(fd, static_cast<std::uint64_t>(st.st_size), section);
    close(fd);
    return found && DecodeVersionBlock(section, out);
}

}  // namespace brelo
