// Binder of one loaded instance of BreloCommP: loads the library by full
// path, binds every entry by name, keeps the one open device and forwards
// each call with the device handle first, keeping the result.
#pragma once
#include <string>
#include <string_view>

#include "printlib/BinderFrame.h"
#include "printlib/BreloCommPEntries.h"

// What a program expects of the library: which entries may be missing and
// what the load writes to the debug output.
enum class BreloCommPProfile {
    // Plastora: seven optional entries; a pointer line per entry (the two
    // quiet optional ones left out), then a NOT FOUND line per missing one.
    Plastora,
    // Service programs: only the user-memory entries are optional; the load
    // writes nothing.
    ServiceQuiet,
    // Service programs: as ServiceQuiet, with a pointer line for every entry.
    ServiceTraced,
};

class CBreloCommander : public brelo::printlib::BinderFrame {
public:
    explicit CBreloCommander(BreloCommPProfile profile = BreloCommPProfile::Plastora) : m_profile(profile) {}
    ~CBreloCommander() { Unload(); }

    // Loads the library at the full `path` and binds every entry; true when
    // it was loaded and every required entry was found.
    bool Load(std::u16string_view path);
    bool Load(const std::string& path);
    // Closes an open device, frees the library and empties the entries.
    void Unload();

    // Selects the module, then reads its firmware version text; the result
    // is that of the version entry.
    std::int32_t GetVersion(char16_t* text, std::int32_t* length, std::uint8_t module);

    BRELO_COMMP_ENTRIES(BRELO_DECLARE_FORWARDER)

    BRELO_COMMP_ENTRIES(BRELO_DECLARE_MEMBER)

private:
    bool IsOptional(const char* name, bool optInTable) const;
    void ClearEntries();

    BreloCommPProfile m_profile;
};
