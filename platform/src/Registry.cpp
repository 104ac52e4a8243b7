// The registry store in files: key paths encoded as folders, the values
// file of each key read and replaced atomically, typed values, and the
// removal of values and keys.
#include "platform/Registry.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace brelo::reg {

namespace {

// File of the values inside a key folder. '%' never starts an encoded key
// folder name on its own ("%" is stored as "%25"), so no key can clash.
constexpr const char* kValuesFile = "%values";

std::mutex g_writeMutex;

struct Value {
    std::u16string name;
    ValueType type = ValueType::String;
    std::string data;  // UTF-16LE text, 4 bytes little-endian, or raw bytes
};

// Encodes one key part as a folder name: lower case, '%' and '/' escaped.
std::string EncodePart(std::u16string_view part) {
    std::string utf8 = U16ToUtf8(U16ToLowerAscii(part));
    std::string out;
    for (char c : utf8) {
        if (c == '%') out += "%25";
        else if (c == '/') out += "%2F";
        else out += c;
    }
    return out;
}

std::optional<std::string> Folder(std::u16string_view keyPath) {
    std::string folder = RegistryRoot();
    std::size_t start = 0;
    int parts = 0;
    while (start <= keyPath.size()) {
        std::size_t bs = keyPath.find(u'\\', start);
        std::size_t end = bs == std::u16string_view::npos ? keyPath.size() : bs;
        std::u16string_view part = keyPath.substr(start, end - start);
        // A single leading or trailing backslash is tolerated; inner empty
        // parts are not.
        bool edge = (start == 0 && end == 0) || (bs == std::u16string_view::npos && part.empty() && parts > 0);
        if (!edge) {
            if (part.empty() || part == u"." || part == u".." || part.find(u'/') != std::u16string_view::npos ||
                part.find(u'\0') != std::u16string_view::npos)
                return std::nullopt;
            folder += '/';
            folder += EncodePart(part);
            ++parts;
        }
        if (bs == std::u16string_view::npos) break;
        start = bs + 1;
    }
    if (parts == 0) return std::nullopt;
    return folder;
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool Unhex(std::string_view hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int h = nib(hex[i]), l = nib(hex[i + 1]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h << 4 | l);
    }
    return true;
}

// The values file: one line per value, "<type> <hex UTF-8 name> <hex data>".
std::vector<Value> Parse(const std::string& raw) {
    std::vector<Value> values;
    std::size_t pos = 0;
    while (pos < raw.size()) {
        std::size_t nl = raw.find('\n', pos);
        if (nl == std::string::npos) nl = raw.size();
        std::string_view line(raw.data() + pos, nl - pos);
        pos = nl + 1;
        std::size_t s1 = line.find(' '), s2 = line.find(' ', s1 == std::string_view::npos ? 0 : s1 + 1);
        if (s1 == std::string_view::npos || s2 == std::string_view::npos) continue;
        Value v;
        std::string_view type = line.substr(0, s1);
        if (type == "sz") v.type = ValueType::String;
        else if (type == "dword") v.type = ValueType::Dword;
        else if (type == "binary") v.type = ValueType::Binary;
        else continue;
        std::string name;
        if (!Unhex(line.substr(s1 + 1, s2 - s1 - 1), name) || !Unhex(line.substr(s2 + 1), v.data)) continue;
        if (v.type == ValueType::Dword && v.data.size() != 4) continue;
        v.name = Utf8ToU16(name);
        values.push_back(std::move(v));
    }
    return values;
}

std::string Serialise(const std::vector<Value>& values) {
    std::string out;
    for (const auto& v : values) {
        out += v.type == ValueType::String ? "sz" : v.type == ValueType::Dword ? "dword" : "binary";
        out += ' ';
        out += Hex(U16ToUtf8(v.name));
        out += ' ';
        out += Hex(v.data);
        out += '\n';
    }
    return out;
}

std::vector<Value> Load(const std::string& folder) {
    std::string raw;
    if (!ReadFile(folder + "/" + kValuesFile, raw)) return {};
    return Parse(raw);
}

const Value* Find(const std::vector<Value>& values, std::u16string_view name) {
    for (const auto& v : values)
        if (U16EqualsNoCase(v.name, name)) return &v;
    return nullptr;
}

// Reads, changes and rewrites a key's values under the locks. `change`
// returns false when nothing is to be written.
template <typename Change>
bool Update(std::u16string_view keyPath, bool create, Change change) {
    auto folder = Folder(keyPath);
    if (!folder) return false;
    std::lock_guard<std::mutex> guard(g_writeMutex);
    struct stat st{};
    if (stat(folder->c_str(), &st) != 0) {
        if (!create) return false;
        if (!MakeFolders(*folder, 0700)) return false;
    }
    std::string file = *folder + "/" + kValuesFile;
    ReplaceLock lock(file);
    if (!lock.Locked()) return false;
    std::vector<Value> values = Load(*folder);
    if (!change(values)) return false;
    return WriteFileAtomic(file, Serialise(values), 0600);
}

bool Set(std::u16string_view keyPath, std::u16string_view name, ValueType type, std::string data) {
    return Update(keyPath, true, [&](std::vector<Value>& values) {
        for (auto& v : values) {
            if (U16EqualsNoCase(v.name, name)) {
                v.type = type;
                v.data = std::move(data);
                return true;
            }
        }
        values.push_back(Value{std::u16string(name), type, std::move(data)});
        return true;
    });
}

const Value* Get(std::u16string_view keyPath, std::u16string_view name, ValueType type, std::vector<Value>& store) {
    auto folder = Folder(keyPath);
    if (!folder) return nullptr;
    store = Load(*folder);
    const Value* v = Find(store, name);
    return v && v->type == type ? v : nullptr;
}

}  // namespace

std::string KeyFolder(std::u16string_view keyPath) { return Folder(keyPath).value_or(std::string()); }

bool SetString(std::u16string_view keyPath, std::u16string_view name, std::u16string_view value) {
    return Set(keyPath, name, ValueType::String, U16ToLEBytes(value));
}

bool GetString(std::u16string_view keyPath, std::u16string_view name, std::u16string& out) {
    std::vector<Value> store;
    const Value* v = Get(keyPath, name, ValueType::String, store);
    if (!v) return false;
    out = U16FromLEBytes(v->data);
    return true;
}

bool SetDword(std::u16string_view keyPath, std::u16string_view name, std::uint32_t value) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) data[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return Set(keyPath, name, ValueType::Dword, std::move(data));
}

bool GetDword(std::u16string_view keyPath, std::u16string_view name, std::uint32_t& out) {
    std::vector<Value> store;
    const Value* v = Get(keyPath, name, ValueType::Dword, store);
    if (!v) return false;
    std::uint32_t x = 0;
    for (int i = 3; i >= 0; --i) x = (x << 8) | static_cast<unsigned char>(v->data[static_cast<std::size_t>(i)]);
    out = x;
    return true;
}

bool SetBinary(std::u16string_view keyPath, std::u16string_view name, const std::vector<std::uint8_t>& value) {
    return Set(keyPath, name, ValueType::Binary, std::string(value.begin(), value.end()));
}

bool GetBinary(std::u16string_view keyPath, std::u16string_view name, std::vector<std::uint8_t>& out) {
    std::vector<Value> store;
    const Value* v = Get(keyPath, name, ValueType::Binary, store);
    if (!v) return false;
    out.assign(v->data.begin(), v->data.end());
    return true;
}

bool DeleteValue(std::u16string_view keyPath, std::u16string_view name) {
    return Update(keyPath, false, [&](std::vector<Value>& values) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (U16EqualsNoCase(it->name, name)) {
                values.erase(it);
                return true;
            }
        }
        return false;
    });
}

bool DeleteKey(std::u16string_view keyPath) {
    auto folder = Folder(keyPath);
    if (!folder) return false;
    std::lock_guard<std::mutex> guard(g_writeMutex);
    std::error_code ec;
    if (!std::filesystem::is_directory(*folder, ec)) return false;
    std::filesystem::remove_all(*folder, ec);
    return !ec;
}

bool KeyExists(std::u16string_view keyPath) {
    auto folder = Folder(keyPath);
    if (!folder) return false;
    std::error_code ec;
    return std::filesystem::is_directory(*folder, ec);
}

std::vector<ValueInfo> EnumValues(std::u16string_view keyPath) {
    std::vector<ValueInfo> out;
    auto folder = Folder(keyPath);
    if (!folder) return out;
    for (const auto& v : Load(*folder)) out.push_back(ValueInfo{v.name, v.type});
    return out;
}

}  // namespace brelo::reg
