// The binary archive: fixed fields, counts and strings with their escapes
// and code page, the object and class tags with their maps, and the first
// failure kept so later reads and writes do nothing.
#include "platform/Archive.h"

#include <cstring>

namespace brelo {

namespace {

constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint32_t kMaxMapCount = 0x3FFFFFFEu;
constexpr std::size_t kMaxClassName = 63;  // names are held in 64 bytes with their terminator

// Windows-1252 code points for the bytes 0x80-0x9F (0 where undefined;
// those bytes are kept as their Latin-1 value).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

char16_t Cp1252ToU16(uint8_t b) {
    if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0) return kCp1252High[b - 0x80];
    return b;
}

int U16ToCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    if (c < 0xA0 && kCp1252High[c - 0x80] == 0) return c;  // undefined bytes map to themselves
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return 0x80 + i;
    return -1;
}

Archive::Archive() : m_storing(true) {}

Archive::Archive(const void* data, std::size_t size)
    : m_storing(false), m_in(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

void Archive::Fail(std::string_view reason) {
    if (m_error.empty()) m_error = reason.empty() ? std::string("archive failed") : std::string(reason);
}

bool Archive::Need(std::size_t n) {
    if (!Ok()) return false;
    if (m_storing) {
        Fail("read from a storing archive");
        return false;
    }
    if (n > m_size - m_pos) {
        Fail("unexpected end of archive");
        m_pos = m_size;
        return false;
    }
    return true;
}

void Archive::Put(const void* p, std::size_t n) {
    if (!Ok()) return;
    if (!m_storing) {
        Fail("write to a loading archive");
        return;
    }
    const auto* b = static_cast<const uint8_t*>(p);
    m_out.insert(m_out.end(), b, b + n);
}

void Archive::WriteU8(uint8_t v) { Put(&v, 1); }

void Archive::WriteU16(uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Put(b, 2);
}

void Archive::WriteU32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Put(b, 4);
}

void Archive::WriteU64(uint64_t v) {
    WriteU32(uint32_t(v));
    WriteU32(uint32_t(v >> 32));
}

void Archive::WriteF32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    WriteU32(u);
}

void Archive::WriteF64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    WriteU64(u);
}

void Archive::WriteBytes(const void* data, std::size_t size) {
    if (size) Put(data, size);
}

uint8_t Archive::ReadU8() {
    if (!Need(1)) return 0;
    return m_in[m_pos++];
}

uint16_t Archive::ReadU16() {
    if (!Need(2)) return 0;
    uint16_t v = uint16_t(m_in[m_pos] | (m_in[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

uint32_t Archive::ReadU32() {
    if (!Need(4)) return 0;
    uint32_t v = uint32_t(m_in[m_pos]) | (uint32_t(m_in[m_pos + 1]) << 8) |
                 (uint32_t(m_in[m_pos + 2]) << 16) | (uint32_t(m_in[m_pos + 3]) << 24);
    m_pos += 4;
    return v;
}

uint64_t Archive::ReadU64() {
    if (!Need(8)) return 0;
    uint64_t lo = ReadU32();
    uint64_t hi = ReadU32();
    return lo | (hi << 32);
}

float Archive::ReadF32() {
    uint32_t u = ReadU32();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

double Archive::ReadF64() {
    uint64_t u = ReadU64();
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

bool Archive::ReadBytes(void* data, std::size_t size) {
    if (size == 0) return Ok();
    if (!Need(size)) {
        if (data) std::memset(data, 0, size);
        return false;
    }
    if (data) std::memcpy(data, m_in + m_pos, size);
    m_pos += size;
    return true;
}

void Archive::WriteCount(uint64_t count) {
    if (count < 0xFFFF) {
        WriteU16(uint16_t(count));
        return;
    }
    WriteU16(0xFFFF);
    if (count < 0xFFFFFFFFull) {
        WriteU32(uint32_t(count));
        return;
    }
    WriteU32(0xFFFFFFFFu);
    WriteU64(count);
}

uint64_t Archive::ReadCount() {
    uint16_t w = ReadU16();
    if (w != 0xFFFF) return w;
    uint32_t d = ReadU32();
    if (d != 0xFFFFFFFFu) return d;
    return ReadU64();
}

namespace {

void WriteStringLength(Archive& ar, uint64_t len) {
    if (len < 0xFF) {
        ar.WriteU8(uint8_t(len));
        return;
    }
    ar.WriteU8(0xFF);
    if (len < 0xFFFE) {
        ar.WriteU16(uint16_t(len));
        return;
    }
    ar.WriteU16(0xFFFF);
    if (len < 0xFFFFFFFFull) {
        ar.WriteU32(uint32_t(len));
        return;
    }
    ar.WriteU32(0xFFFFFFFFu);
    ar.WriteU64(len);
}

}  // namespace

void Archive::WriteString(std::u16string_view text) {
    WriteU8(0xFF);
    WriteU16(0xFFFE);
    WriteStringLength(*this, text.size());
    for (char16_t c : text) WriteU16(uint16_t(c));
}

void Archive::WriteByteString(std::string_view text) {
    WriteStringLength(*this, text.size());
    WriteBytes(text.data(), text.size());
}

std::u16string Archive::ReadString(std::size_t maxUnits) {
    bool wide = false;
    uint64_t len = ReadU8();
    if (len == 0xFF) {
        uint16_t w = ReadU16();
        if (w == 0xFFFE) {
            wide = true;
            len = ReadU8();
            if (len == 0xFF) w = ReadU16();
        }
        if (len == 0xFF) {
            len = w;
            if (w == 0xFFFF) {
                uint32_t d = ReadU32();
                len = d;
                if (d == 0xFFFFFFFFu) len = ReadU64();
            }
        }
    }
    if (!Ok()) return {};
    if (len > maxUnits) {
        Fail("string longer than allowed");
        return {};
    }
    const uint64_t bytes = wide ? len * 2 : len;
    if (bytes > Remaining()) {
        Fail("unexpected end of archive");
        m_pos = m_size;
        return {};
    }
    std::u16string out;
    out.resize(static_cast<std::size_t>(len));
    const uint8_t* p = m_in + m_pos;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = wide ? char16_t(p[2 * i] | (p[2 * i + 1] << 8)) : Cp1252ToU16(p[i]);
    m_pos += static_cast<std::size_t>(bytes);
    return out;
}

bool Archive::WriteObjectTag(const void* object, const ArchiveClass& cls) {
    if (!object) {
        WriteU16(kNullTag);
        return false;
    }
    auto seen = m_storeMap.find(object);
    if (seen != m_storeMap.end()) {
        if (seen->second < kBigObjectTag) {
            WriteU16(uint16_t(seen->second));
        } else {
            WriteU16(kBigObjectTag);
            WriteU32(seen->second);
        }
        return false;
    }
    if (m_mapCount >= kMaxMapCount) {
        Fail("too many objects in archive");
        return false;
    }
    auto known = m_storeClasses.find(cls.name);
    if (known != m_storeClasses.end()) {
        if (known->second < kBigObjectTag) {
            WriteU16(uint16_t(kClassTag | known->second));
        } else {
            WriteU16(kBigObjectTag);
            WriteU32(kBigClassTag | known->second);
        }
    } else {
        const std::size_t n = std::strlen(cls.name);
        WriteU16(kNewClassTag);
        WriteU16(cls.schema);
        WriteU16(uint16_t(n));
        WriteBytes(cls.name, n);
        m_storeClasses[cls.name] = m_mapCount++;
    }
    m_storeMap[object] = m_mapCount++;
    return Ok();
}

Archive::ObjectTag Archive::ReadObjectTag(const ArchiveClass* const* known, std::size_t knownCount) {
    ObjectTag tag;
    if (m_objectPending) {
        Fail("object tag read before the previous object was mapped");
        return tag;
    }
    const uint16_t w = ReadU16();
    if (!Ok()) return tag;
    uint32_t obTag;
    if (w == kBigObjectTag) {
        obTag = ReadU32();
        if (!Ok()) return tag;
    } else {
        obTag = (uint32_t(w & kClassTag) << 16) | (w & ~kClassTag);
    }
    if (w == kNullTag) {
        tag.kind = TagKind::Null;
        return tag;
    }
    const ArchiveClass* cls = nullptr;
    if (w == kNewClassTag) {
        const uint16_t schema = ReadU16();
        const uint16_t len = ReadU16();
        if (!Ok()) return tag;
        if (len == 0 || len > kMaxClassName) {
            Fail("bad class name in archive");
            return tag;
        }
        std::string name(len, '\0');
        if (!ReadBytes(name.data(), len)) return tag;
        for (std::size_t i = 0; i < knownCount && !cls; ++i)
            if (known[i] && name == known[i]->name) cls = known[i];
        if (!cls) {
            Fail("unknown class in archive: " + name);
            return tag;
        }
        if (schema != cls->schema) {
            Fail("unexpected schema of class " + name);
            return tag;
        }
        if (m_mapCount >= kMaxMapCount) {
            Fail("too many objects in archive");
            return tag;
        }
        m_loadClasses.resize(m_mapCount + 1, nullptr);
        m_loadObjects.resize(m_mapCount + 1, nullptr);
        m_loadClasses[m_mapCount++] = cls;
    } else if (obTag & kBigClassTag) {
        const uint32_t index = obTag & ~kBigClassTag;
        if (index == 0 || index >= m_loadClasses.size() || !m_loadClasses[index]) {
            Fail("bad class index in archive");
            return tag;
        }
        cls = m_loadClasses[index];
        bool allowed = false;
        for (std::size_t i = 0; i < knownCount && !allowed; ++i) allowed = known[i] == cls;
        if (!allowed) {
            Fail(std::string("class not expected here: ") + cls->name);
            return tag;
        }
    } else {
        if (obTag == 0 || obTag >= m_loadObjects.size() || !m_loadObjects[obTag]) {
            Fail("bad object index in archive");
            return tag;
        }
        tag.kind = TagKind::Reference;
        tag.object = m_loadObjects[obTag];
        return tag;
    }
    tag.kind = TagKind::NewObject;
    tag.cls = cls;
    m_objectPending = true;
    return tag;
}

void Archive::MapLoadedObject(void* object) {
    if (!m_objectPending) {
        Fail("object mapped without a tag");
        return;
    }
    m_objectPending = false;
    m_loadClasses.resize(m_mapCount + 1, nullptr);
    m_loadObjects.resize(m_mapCount + 1, nullptr);
    m_loadObjects[m_mapCount++] = object;
}

}  // namespace brelo
