// Builds the print manager's records byte by byte: the design path, the
// field list, one record of field values, the plug-in information and the
// encoding records.
#include "issuing/ManagerRecords.h"

#include <QStringList>
#include <cstring>

namespace mgrrec {

namespace {

void PutInt(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
}

void PutUnit(std::vector<std::uint8_t>& out, char16_t c) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
}

// The text of a fixed field up to its NUL, then the NUL.
template <std::size_t N>
void PutText(std::vector<std::uint8_t>& out, const char16_t (&field)[N]) {
    for (std::size_t i = 0; i < N && field[i] != 0; ++i) PutUnit(out, field[i]);
    PutUnit(out, 0);
}

void SetInt(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> DocInfoRecord(std::u16string_view path) {
    std::vector<std::uint8_t> out;
    PutInt(out, static_cast<std::int32_t>(path.size() * 2 + 2));
    for (char16_t c : path) PutUnit(out, c);
    PutUnit(out, 0);
    return out;
}

std::vector<std::uint8_t> FieldInfoRecord(const std::vector<FieldNameEntry>& names) {
    std::vector<std::uint8_t> out;
    PutInt(out, static_cast<std::int32_t>(names.size()));
    PutInt(out, 0);
    for (const FieldNameEntry& e : names) {
        PutText(out, e.name);
        PutText(out, e.config);
    }
    PutUnit(out, 0);
    PutUnit(out, 0);
    SetInt(out, 4, static_cast<std::int32_t>(out.size() - 8));
    return out;
}

std::vector<std::uint8_t> FieldDataRecord(const std::vector<FieldValueEntry>& values) {
    std::vector<std::uint8_t> out;
    PutInt(out, static_cast<std::int32_t>(values.size()));
    PutInt(out, values.empty() ? -1 : values.front().row);
    PutInt(out, 0);
    for (const FieldValueEntry& e : values) PutText(out, e.value);
    PutUnit(out, 0);
    SetInt(out, 8, static_cast<std::int32_t>(out.size() - 12));
    return out;
}

MidPluginInfo PluginInfoRecord(std::int32_t icCount, std::int32_t rfCount, std::u16string_view icName,
                               std::u16string_view rfName) {
    MidPluginInfo r;
    std::memset(&r, 0, sizeof r);
    r.icFieldCount = icCount;
    r.rfFieldCount = rfCount;
    CopyCut(r.icPlugin, icName);
    CopyCut(r.rfPlugin, rfName);
    return r;
}

int CountListEntries(const QString& list) {
    if (list.isEmpty()) return 0;
    return static_cast<int>(list.count(u'#')) + 1;
}

std::vector<EncodingRecord> MakeEncodingRecords(const QString& list) {
    std::vector<EncodingRecord> out;
    const int n = CountListEntries(list);
    if (n == 0) return out;
    const QStringList entries = list.split(u'#');
    out.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        EncodingRecord& r = out[static_cast<std::size_t>(k)];
        std::memset(&r, 0, sizeof r);
        const QStringList parts = entries.value(k).split(u'|');
        CopyCut(r.name, parts.value(0).toStdU16String());
        CopyCut(r.type, parts.value(1).toStdU16String());
    }
    return out;
}

}  // namespace mgrrec
