// The binder of the older printer library: its entry table loaded by name
// from the library, cleared on unload, with the table's counts checked at
// build time.
#include "printlib/BreloComm2Commander.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"

using namespace brelo::printlib;

void CBreloComm2Commander::ClearEntries() {
#define BRELO_CLEAR(num, exp, Name, kind, form, params) m_pfn##Name = nullptr;
    BRELO_COMM2_ENTRIES(BRELO_CLEAR)
#undef BRELO_CLEAR
}

bool CBreloComm2Commander::Load(const std::string& path) { return Load(brelo::Utf8ToU16(path)); }

bool CBreloComm2Commander::Load(std::u16string_view path) {
    if (!OpenModule(path)) {
        Unload();
        return false;
    }
#define BRELO_BIND(num, exp, Name, kind, form, params) \
    m_pfn##Name = reinterpret_cast<decltype(m_pfn##Name)>(Symbol(#exp));
    BRELO_COMM2_ENTRIES(BRELO_BIND)
#undef BRELO_BIND

    // Every missing required member is named, in member order; both members
    // of a name bound twice are named when that name is missing.
    std::u16string report;
#define BRELO_REPORT(num, exp, Name, kind, form, params) \
    if (m_pfn##Name == nullptr && !kOpt##kind) report += u"m_pfn" #Name u"\n";
    BRELO_COMM2_ENTRIES(BRELO_REPORT)
#undef BRELO_REPORT

    if (!report.empty()) {
        brelo::MessageBox(u"Below is missing dll functions ...\n" + report, u"", brelo::MB_OK);
        Unload();
        return false;
    }
    return true;
}

void CBreloComm2Commander::Unload() {
    if (!IsLoaded()) return;
    if (m_hDevice != 0) CloseDevice();
    CloseModule();
    ClearEntries();
    m_hDevice = 0;
}

// The entry table holds 264 members for 261 names, four of them optional.
static_assert(0 BRELO_COMM2_ENTRIES(BRELO_COUNT_ENTRY) == 264);
static_assert(0 BRELO_COMM2_ENTRIES(BRELO_COUNT_NAME) == 261);
static_assert(0 BRELO_COMM2_ENTRIES(BRELO_COUNT_OPTIONAL) == 4);
