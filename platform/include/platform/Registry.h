// The registry store: keys and typed values kept in files under
// RegistryRoot() ($BRELO_ROOT/registry, else ~/.config/brelo/registry).
//
// A key path is backslash separated, e.g.
//   u"HKEY_CURRENT_USER\\Software\\Vantro\\BreloPlastora"
// and is found without regard to ASCII case; value names likewise. Each key
// is a folder, its values one file in it, replaced atomically (temp file +
// rename) under a lock shared by all processes, so two programs writing the
// same key never lose each other's values and a reader never sees half a
// file. A key path with an empty, "." or ".." part, or a part holding '/'
// or NUL, is refused (every call returns false / nothing), so no path can
// leave the registry root.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brelo::reg {

enum class ValueType { String, Dword, Binary };

struct ValueInfo {
    std::u16string name;  // as first written
    ValueType type;
};

bool SetString(std::u16string_view keyPath, std::u16string_view name, std::u16string_view value);
bool GetString(std::u16string_view keyPath, std::u16string_view name, std::u16string& out);

bool SetDword(std::u16string_view keyPath, std::u16string_view name, std::uint32_t value);
bool GetDword(std::u16string_view keyPath, std::u16string_view name, std::uint32_t& out);

bool SetBinary(std::u16string_view keyPath, std::u16string_view name, const std::vector<std::uint8_t>& value);
bool GetBinary(std::u16string_view keyPath, std::u16string_view name, std::vector<std::uint8_t>& out);

// A Get of a value of another type fails and leaves `out` unchanged.

// Removes one value; true when it existed and is gone.
bool DeleteValue(std::u16string_view keyPath, std::u16string_view name);
// Removes a key with its values and sub-keys; true when it existed and is gone.
bool DeleteKey(std::u16string_view keyPath);
bool KeyExists(std::u16string_view keyPath);
// Values of a key in the order they were first written.
std::vector<ValueInfo> EnumValues(std::u16string_view keyPath);

// Folder of a key under the registry root ("" for a refused key path).
std::string KeyFolder(std::u16string_view keyPath);

}  // namespace brelo::reg
