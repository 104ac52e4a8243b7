// BreloComm2's printing, back-side and unit entries over the virtual
// printer. A print waits until the card before it has left; ExDoPrint
// returns once the card printed is delivered or has failed.
#include "printlib/BreloExports.h"
#include "vprinter/CardPrinting.h"
#include "vprinter/Documents.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

std::int32_t BreloDCL_Print(BHANDLE h, std::int32_t flag) {
    printing::WaitIdle(h);
    return Run(__func__, h, Args(flag), [&](Model& m) { return printing::Start(m, h, flag == 2 ? 1 : 0, nullptr); });
}
std::int32_t BreloComm_ExDoPrint(BHANDLE h) {
    printing::WaitIdle(h);
    return OnDevice(__func__, h, "", [&](Model&, Device& d) { return d.lastPrintResult; });
}
std::int32_t BreloComm_IsBackEnable(BHANDLE h, std::int32_t* flag) {
    return Run(__func__, h, Args(flag), [&](Model& m) {
        if (flag == nullptr) return BL_F_INVALIDPARAM;
        std::array<bool, 4> used{};
        const std::int32_t r = docs::UsedPages(m, h, &used);
        if (r == BL_OK) *flag = used[1] ? 1 : 0;
        return r;
    });
}
std::int32_t BreloComm_SetUnitInfo2(BHANDLE h, const UnitInfo2* info) {
    return Run(__func__, h, Args(info), [&](Model& m) { return docs::SetUnit(m, h, info); });
}
std::int32_t BreloComm_GetUnitInfo2Direct(BHANDLE h, UnitInfo2* info) {
    return Run(__func__, h, Args(info), [&](Model& m) { return docs::GetUnitDirect(m, h, info); });
}

}  // extern "C"
