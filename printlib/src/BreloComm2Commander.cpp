#include "printlib/BreloComm2Commander.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace {
constexpr bool kOptREQ = false, kOptREQ2 = false, kOptOPT = true;
// Whether an entry brings a name of its own (the second member of a name
// bound twice does not).
constexpr bool kNameREQ = true, kNameREQ2 = false, kNameOPT = true;
}  // namespace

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
#define BRELO_COUNT(num, exp, Name, kind, form, params) +1
#define BRELO_COUNT_NAME(num, exp, Name, kind, form, params) +(kName##kind ? 1 : 0)
#define BRELO_COUNT_KIND(num, exp, Name, kind, form, params) +(kOpt##kind ? 1 : 0)
static_assert(0 BRELO_COMM2_ENTRIES(BRELO_COUNT) == 264);
static_assert(0 BRELO_COMM2_ENTRIES(BRELO_COUNT_NAME) == 261);
static_assert(0 BRELO_COMM2_ENTRIES(BRELO_COUNT_KIND) == 4);
#undef BRELO_COUNT
#undef BRELO_COUNT_KIND
#undef BRELO_COUNT_NAME
