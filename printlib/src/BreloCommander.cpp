// The binder of the printer library: its entry table loaded by name, the
// optional entries allowed to be missing, the version call, and the
// table's counts checked at build time.
#include "printlib/BreloCommander.h"

#include <cstring>

#include "platform/DebugOut.h"
#include "platform/Text.h"

using namespace brelo::printlib;

bool CBreloCommander::IsOptional(const char* name, bool optInTable) const {
    if (m_profile == BreloCommPProfile::Plastora) return optInTable;
    return std::strcmp(name, "BreloP_ReadUserMemory") == 0 || std::strcmp(name, "BreloP_WriteUserMemory") == 0;
}

void CBreloCommander::ClearEntries() {
#define BRELO_CLEAR(num, exp, Name, kind, form, params) m_pfn##Name = nullptr;
    BRELO_COMMP_ENTRIES(BRELO_CLEAR)
#undef BRELO_CLEAR
}

bool CBreloCommander::Load(const std::string& path) { return Load(brelo::Utf8ToU16(path)); }

bool CBreloCommander::Load(std::u16string_view path) {
    if (!OpenModule(path)) {
        // A binder that was loaded before does not keep half of its state.
        Unload();
        return false;
    }
    const bool tracePointers = m_profile != BreloCommPProfile::ServiceQuiet;
    const bool traceAll = m_profile == BreloCommPProfile::ServiceTraced;
#define BRELO_BIND(num, exp, Name, kind, form, params)                                 \
    m_pfn##Name = reinterpret_cast<decltype(m_pfn##Name)>(Symbol(#exp));               \
    if (tracePointers && (traceAll || !kQuiet##kind))                                  \
        brelo::DebugOutputF(u"dll func %s pointer : %p", #exp,                         \
                            reinterpret_cast<const void*>(m_pfn##Name));
    BRELO_COMMP_ENTRIES(BRELO_BIND)
#undef BRELO_BIND

    bool complete = true;
    const bool traceMissing = m_profile == BreloCommPProfile::Plastora;
#define BRELO_CHECK(num, exp, Name, kind, form, params)                                \
    if (m_pfn##Name == nullptr) {                                                      \
        if (traceMissing) brelo::DebugOutputF(u"dll func %s NOT FOUND!!!\r\n", #exp); \
        if (!IsOptional(#exp, kOpt##kind)) complete = false;                           \
    }
    BRELO_COMMP_ENTRIES(BRELO_CHECK)
#undef BRELO_CHECK

    if (!complete) {
        Unload();
        return false;
    }
    return true;
}

void CBreloCommander::Unload() {
    if (!IsLoaded()) return;
    if (m_hDevice != 0) CloseDevice();
    CloseModule();
    ClearEntries();
    // A device handle cannot outlive its library, even when the close
    // entry was missing.
    m_hDevice = 0;
}

std::int32_t CBreloCommander::GetVersion(char16_t* text, std::int32_t* length, std::uint8_t module) {
    if (m_hDevice == 0 || m_pfnGetVersion == nullptr) return Refuse();
    if (m_pfnExSelectDevice != nullptr) m_pfnExSelectDevice(m_hDevice, module);
    return Keep(m_pfnGetVersion(m_hDevice, text, length));
}

// The entry table holds 257 members for 253 names, seven of them optional.
static_assert(0 BRELO_COMMP_ENTRIES(BRELO_COUNT_ENTRY) == 257);
static_assert(0 BRELO_COMMP_ENTRIES(BRELO_COUNT_NAME) == 253);
static_assert(0 BRELO_COMMP_ENTRIES(BRELO_COUNT_OPTIONAL) == 7);
