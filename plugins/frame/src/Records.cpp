// The input copy, the output records and the texts of the frame.
#include <algorithm>
#include <cstring>

#include "frame/PluginFrame.h"
#include "platform/Text.h"

namespace brelo::plugin {

std::u16string InputCopy::ReaderName() const { return entries.empty() ? std::u16string() : entries[0].name; }

std::u16string FieldText(const InputField& field) {
    const Bytes& d = field.data;
    std::u16string text;
    for (std::size_t i = 0; i < (d.size() + 1) / 2; ++i)
        text += static_cast<char16_t>(d[2 * i] | (2 * i + 1 < d.size() ? d[2 * i + 1] << 8 : 0));
    return text;
}

const InputField* InputCopy::FindByPrefix(std::u16string_view prefix) const {
    const InputField* found = nullptr;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const std::u16string& n = entries[i].name;
        if (n.size() >= prefix.size() && U16EqualsNoCase(std::u16string_view(n).substr(0, prefix.size()), prefix))
            found = &entries[i];
    }
    return found;
}

InputCopy ParseInput(const void* data, std::int64_t size) {
    InputCopy in;
    if (data == nullptr || size < static_cast<std::int64_t>(sizeof(PLUGINDATA))) return in;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    PLUGINDATA header;
    std::memcpy(&header, bytes, sizeof header);
    in.deviceId = header.deviceId;
    in.size = header.size;
    in.count = header.count;
    const std::uint64_t limit = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), header.size);
    std::uint64_t at = sizeof(PLUGINDATA);
    for (std::uint32_t i = 0; i < header.count; ++i) {
        if (at + sizeof(PLUGINFIELD) > limit) break;
        PLUGINFIELD field;
        std::memcpy(&field, bytes + at, sizeof field);
        const std::uint64_t dataAt = at + sizeof(PLUGINFIELD);
        if (field.length > limit - dataAt) break;
        InputField f;
        f.name = U16FromFixed(field.name, 32);
        if (f.name.size() > 31) f.name.resize(31);
        f.kind = field.kind;
        f.data.assign(bytes + dataAt, bytes + dataAt + field.length);
        if (i == 0 && field.kind == PLUGIN_KIND_READER && field.length == sizeof(PLUGINXMITPROC))
            std::memcpy(&in.callback, f.data.data(), sizeof(PLUGINXMITPROC));
        in.entries.push_back(std::move(f));
        at = dataAt + field.length;
    }
    return in;
}

void OutputBuffer::Allocate(std::size_t bytes) {
    data_.assign(bytes, 0);
    used_ = 0;
    count_ = 0;
    held_ = true;
}

void OutputBuffer::Release() {
    data_.clear();
    data_.shrink_to_fit();
    used_ = 0;
    count_ = 0;
    held_ = false;
}

void OutputBuffer::Append(std::u16string_view name, std::uint32_t kind, const std::uint8_t* value,
                          std::size_t length, std::size_t padding) {
    if (!held_) return;
    const std::size_t need = used_ + sizeof(PLUGINOUTPUT) + length + padding;
    if (need > data_.size()) data_.resize(std::max(need, data_.size() * 2), 0);
    PLUGINOUTPUT header{};
    U16CopyTo(header.name, 32, name);
    header.kind = kind;
    header.length = static_cast<std::uint32_t>(length);
    std::memcpy(data_.data() + used_, &header, sizeof header);
    if (length) std::memcpy(data_.data() + used_ + sizeof header, value, length);
    std::fill(data_.begin() + static_cast<std::ptrdiff_t>(used_ + sizeof header + length),
              data_.begin() + static_cast<std::ptrdiff_t>(need), 0);
    used_ += sizeof header + length;
    ++count_;
    // The padding is kept behind the record until the next one takes its room.
}

PLUGINOUTPUT* OutputBuffer::First(std::int32_t* length, std::int32_t* count) {
    if (length) *length = count_ ? static_cast<std::int32_t>(used_) : 0;
    if (count) *count = count_;
    return count_ ? reinterpret_cast<PLUGINOUTPUT*>(data_.data()) : nullptr;
}

std::uint32_t KindOfType(std::u16string_view type) {
    if (type.empty() || type == u"String") return PLUGIN_KIND_TEXT;
    if (type == u"Integer") return PLUGIN_KIND_INTEGER;
    return PLUGIN_KIND_RAW;
}

namespace {
std::u16string Hex(const std::uint8_t* data, std::size_t length, const char* digits) {
    std::u16string s;
    s.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        s.push_back(static_cast<char16_t>(digits[data[i] >> 4]));
        s.push_back(static_cast<char16_t>(digits[data[i] & 15]));
    }
    return s;
}
}  // namespace

std::u16string HexUpper(const std::uint8_t* data, std::size_t length) { return Hex(data, length, "0123456789ABCDEF"); }
std::u16string HexLower(const std::uint8_t* data, std::size_t length) { return Hex(data, length, "0123456789abcdef"); }

}  // namespace brelo::plugin
