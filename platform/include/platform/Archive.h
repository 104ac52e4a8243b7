// Binary archive in the framework's encoding, byte-exact and little-endian:
// raw fixed-width fields, counts with their 0xFFFF escape, strings with
// their length escapes and Unicode marker, and object / class tags with
// schema numbers. Used by the design file, the clipboard and anyone else
// who stores objects in that encoding.
//
// Errors never throw: the first failure (a read past the end, a bad tag, an
// unknown class, a wrong schema, a length beyond a caller's limit) makes the
// archive failed; later reads then return zeros and later writes are
// dropped. Callers check Ok() (or a read's result) and refuse what they read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace brelo {

// Windows-1252, the code page of the byte strings: a byte widened to its
// UTF-16 unit, and a unit narrowed to its byte (-1 when the page lacks it).
char16_t Cp1252ToU16(uint8_t byte);
int U16ToCp1252(char16_t unit);

// A class as it is named in the archive's class tags.
struct ArchiveClass {
    const char* name;   // ASCII class name, as written after a new-class tag
    uint16_t schema;    // schema number; a stored schema must match it
};

class Archive {
public:
    // A storing archive that appends to its own buffer.
    Archive();
    // A loading archive over bytes the caller keeps alive.
    Archive(const void* data, std::size_t size);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // True while nothing has failed.
    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // Marks the archive failed with a reason (the first reason is kept).
    void Fail(std::string_view reason);

    // Storing: the bytes written so far.
    const std::vector<uint8_t>& Bytes() const { return m_out; }
    // Loading: read position and bytes left.
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_storing ? 0 : m_size - m_pos; }

    // Raw fixed-width fields.
    void WriteU8(uint8_t v);
    void WriteI8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
    void WriteU16(uint16_t v);
    void WriteI16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteU64(uint64_t v);
    void WriteI64(int64_t v) { WriteU64(static_cast<uint64_t>(v)); }
    void WriteF32(float v);
    void WriteF64(double v);
    void WriteBytes(const void* data, std::size_t size);

    uint8_t ReadU8();
    int8_t ReadI8() { return static_cast<int8_t>(ReadU8()); }
    uint16_t ReadU16();
    int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    uint64_t ReadU64();
    int64_t ReadI64() { return static_cast<int64_t>(ReadU64()); }
    float ReadF32();
    double ReadF64();
    // Reads exactly `size` bytes; on a short archive nothing is copied, the
    // destination is zeroed and the archive fails.
    bool ReadBytes(void* data, std::size_t size);

    // Field helpers that store or load by the archive's direction.
    template <typename T> void Field(T& v);

    // Element counts: below 0xFFFF as uint16; else 0xFFFF then uint32
    // (0xFFFFFFFF then uint64 for counts that do not fit 32 bits).
    void WriteCount(uint64_t count);
    uint64_t ReadCount();

    // Strings. UTF-16 texts are written with the Unicode marker (byte 0xFF,
    // uint16 0xFFFE), then the length in units with its escapes (byte below
    // 0xFF; 0xFF + uint16 below 0xFFFE; 0xFFFF + uint32; 0xFFFFFFFF +
    // uint64), then the UTF-16LE units. Byte strings are written without the
    // marker. Reading accepts both; byte strings are widened as Windows-1252.
    // A stored length above `maxUnits` fails the archive.
    void WriteString(std::u16string_view text);
    void WriteByteString(std::string_view text);
    std::u16string ReadString(std::size_t maxUnits = 1u << 24);

    // Object and class tags. Null is tag 0; an object already written is its
    // index; the first object of a class is preceded by the new-class tag
    // 0xFFFF, the schema (uint16), the name length (uint16) and the name; a
    // later object of a known class by 0x8000 | class index. Indexes above
    // 0x7FFE use the big tags (0x7FFF + uint32, class bit 0x80000000).
    //
    // Storing: returns true when the object is new and its body must follow.
    bool WriteObjectTag(const void* object, const ArchiveClass& cls);
    void WriteNullObject() { WriteU16(0); }

    enum class TagKind { Null, NewObject, Reference, Failed };
    struct ObjectTag {
        TagKind kind = TagKind::Failed;
        const ArchiveClass* cls = nullptr;  // NewObject: the class to create
        void* object = nullptr;             // Reference: the object read before
    };
    // Loading: reads an object tag. Only the classes in `known` may be
    // created; another name or a different schema fails the archive. After a
    // NewObject the caller creates the object and calls MapLoadedObject
    // before reading its body.
    ObjectTag ReadObjectTag(const ArchiveClass* const* known, std::size_t knownCount);
    void MapLoadedObject(void* object);

private:
    bool Need(std::size_t n);
    void Put(const void* p, std::size_t n);

    bool m_storing;
    std::vector<uint8_t> m_out;
    const uint8_t* m_in = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    std::string m_error;

    // Tag maps. Index 0 is null; classes and objects share one numbering.
    uint32_t m_mapCount = 1;
    std::unordered_map<const void*, uint32_t> m_storeMap;
    std::unordered_map<std::string, uint32_t> m_storeClasses;
    std::vector<const ArchiveClass*> m_loadClasses;  // by index; null for objects
    std::vector<void*> m_loadObjects;                // by index; null for classes
    bool m_objectPending = false;
};

template <typename T> void Archive::Field(T& v) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    if (m_storing) {
        if constexpr (sizeof(T) == 1) WriteU8(static_cast<uint8_t>(v));
        else if constexpr (sizeof(T) == 2) WriteU16(static_cast<uint16_t>(v));
        else if constexpr (sizeof(T) == 4) {
            if constexpr (std::is_floating_point_v<T>) WriteF32(v); else WriteU32(static_cast<uint32_t>(v));
        } else {
            if constexpr (std::is_floating_point_v<T>) WriteF64(v); else WriteU64(static_cast<uint64_t>(v));
        }
    } else {
        if constexpr (sizeof(T) == 1) v = static_cast<T>(ReadU8());
        else if constexpr (sizeof(T) == 2) v = static_cast<T>(ReadU16());
        else if constexpr (sizeof(T) == 4) {
            if constexpr (std::is_floating_point_v<T>) v = ReadF32(); else v = static_cast<T>(ReadU32());
        } else {
            if constexpr (std::is_floating_point_v<T>) v = ReadF64(); else v = static_cast<T>(ReadU64());
        }
    }
}

}  // namespace brelo
