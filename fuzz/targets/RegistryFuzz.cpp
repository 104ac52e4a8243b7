// The registry store's values file of one key, read by every typed getter,
// listed, and rewritten by a setter (which keeps the other values).
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/Registry.h"

namespace {
constexpr char16_t kKey[] = u"HKEY_CURRENT_USER\\Software\\Vantro\\BreloPlastora\\Settings";

// Stores one value on the first call, before the path is worked out, and keeps the path for the
// rest of the process. Later calls just return it and do not write "Seed" again.
// LLVMFuzzerInitialize sets BRELO_ROOT before the first call, which matters because the path is
// never worked out anew.
std::string ValuesFile() {
    static const std::string file = [] {
        brelo::reg::SetString(kKey, u"Seed", u"1");
        return brelo::reg::KeyFolder(kKey) + "/%values";
    }();
    return file;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("BRELO_ROOT", brelo::fuzz::ScratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Replaces the whole values file, so changes made by the setters in an earlier run do not
    // reach this one.
    if (!brelo::fuzz::WriteBytes(ValuesFile(), data, size)) return 0;
    for (const auto& v : brelo::reg::EnumValues(kKey)) {
        std::u16string s;
        std::uint32_t d = 0;
        std::vector<std::uint8_t> b;
        // Each listed value is read with the getter of its own type.
        switch (v.type) {
            case brelo::reg::ValueType::String: brelo::reg::GetString(kKey, v.name, s); break;
            case brelo::reg::ValueType::Dword: brelo::reg::GetDword(kKey, v.name, d); break;
            case brelo::reg::ValueType::Binary: brelo::reg::GetBinary(kKey, v.name, b); break;
        }
    }
    std::u16string s;
    std::uint32_t d = 0;
    // These two names are read whatever the input holds, so the value may be absent or of another
    // type.
    brelo::reg::GetString(kKey, u"LastProject", s);
    brelo::reg::GetDword(kKey, u"Language", d);
    brelo::reg::SetDword(kKey, u"Language", 1042);
    brelo::reg::DeleteValue(kKey, u"LastProject");
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    // Called here so that BRELO_ROOT is set before the store is used; it ignores its arguments, so
    // null will do.
    LLVMFuzzerInitialize(nullptr, nullptr);
    const std::string file = ValuesFile();
    brelo::reg::SetString(kKey, u"LastProject", u"/home/user/Documents/Plastora/Card \u00c9t\u00e9/Card.cbp");
    brelo::reg::SetDword(kKey, u"Language", 1033);
    brelo::reg::SetBinary(kKey, u"Placement", {0x2C, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    // The file now holds "Seed" from ValuesFile as well as the three values above: two strings, a
    // number and a binary value. Deleting "Placement" and "Seed" leaves "LastProject" and
    // "Language" for the second seed.
    bool ok = brelo::fuzz::WriteSeed(folder, "values-three-kinds", brelo::fuzz::ReadBytes(file));
    brelo::reg::DeleteValue(kKey, u"Placement");
    brelo::reg::DeleteValue(kKey, u"Seed");
    ok &= brelo::fuzz::WriteSeed(folder, "values-two", brelo::fuzz::ReadBytes(file));
    return ok ? 0 : 1;
}
