// The records the print manager sends to an issuing engine, built byte by
// byte from its field tables and the project's encoding set-up: the design
// path, the field list, one record of field values, the plug-in
// information and the 220-byte encoding records.
#pragma once
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "issuing/EngineRecords.h"

// One entry of the field name table.
struct FieldNameEntry {
    std::int32_t hasConfig = 0;
    char16_t name[32] = {};
    char16_t config[32] = {};
};
// One entry of the field value table: the record's key (-1 when empty)
// and the value text.
struct FieldValueEntry {
    std::int32_t row = -1;
    char16_t value[1024] = {};
};

// One encoding record: field name and field type text.
#pragma pack(push, 1)
struct EncodingRecord {
    char16_t name[100];
    char16_t type[10];
};
#pragma pack(pop)
static_assert(sizeof(EncodingRecord) == kEncodingRecordSize);
static_assert(offsetof(EncodingRecord, type) == 200);

namespace mgrrec {

// Copies `text` into a fixed NUL-terminated field of N units, cut to N-1.
template <std::size_t N>
void CopyCut(char16_t (&field)[N], std::u16string_view text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : u'\0';
}

// MID_DOCINFO: byte length of the path with its NUL, then the path.
std::vector<std::uint8_t> DocInfoRecord(std::u16string_view path);
// MID_FIELDINFO: count, byte length, then per entry name NUL config NUL,
// then two more NULs.
std::vector<std::uint8_t> FieldInfoRecord(const std::vector<FieldNameEntry>& names);
// MID_FIELDDATA: count, the row of entry 0, byte length, every value with
// its NUL, then one more NUL.
std::vector<std::uint8_t> FieldDataRecord(const std::vector<FieldValueEntry>& values);
// MID_PLUGININFO: the two counts and the two names (at most 63 characters).
MidPluginInfo PluginInfoRecord(std::int32_t icCount, std::int32_t rfCount, std::u16string_view icName,
                               std::u16string_view rfName);

// Entries of a '#'-separated input-field list; an empty piece between two
// '#' counts. 0 for an empty list.
int CountListEntries(const QString& list);
// One encoding record per entry of the list ("name|type|100"): name cut to
// 99 characters, type to 9. Empty for an empty list.
std::vector<EncodingRecord> MakeEncodingRecords(const QString& list);

}  // namespace mgrrec
