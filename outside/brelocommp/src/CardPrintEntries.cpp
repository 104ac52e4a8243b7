// BreloCommP's printing of the open design, its finished jobs, job events
// and unit entries over the virtual printer. A print waits until the card
// before it has left and returns with the new card's job id; the job event
// comes on a thread of the library when the card is delivered or failed.
#include "printlib/BreloExports.h"
#include "vprinter/CardPrinting.h"
#include "vprinter/Documents.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

std::int32_t BreloPDCL_Print2(BHANDLE h, std::int32_t flag, std::int32_t* jobId) {
    printing::WaitIdle(h);
    return Run(__func__, h, Args(flag, jobId), [&](Model& m) {
        if (jobId == nullptr) return BL_F_INVALIDPARAM;
        return printing::Start(m, h, 1, jobId);
    });
}
std::int32_t BreloP_GetRecentlyFinished(BHANDLE h, std::uint16_t* id) {
    return OnDevice(__func__, h, Args(id), [&](Model&, Device& d) {
        if (id == nullptr) return BL_F_INVALIDPARAM;
        *id = d.lastFinishedJob;
        return BL_OK;
    });
}
std::int32_t BreloP_SetJobCallback(BHANDLE h, BreloPJobCallback callback) {
    return OnDevice(__func__, h, Args(reinterpret_cast<void*>(callback)), [&](Model&, Device& d) {
        d.jobCallback = reinterpret_cast<void*>(callback);
        return BL_OK;
    });
}
std::int32_t BreloP_GetJobInfo(BHANDLE h, BreloPJobInfo* info) {
    return Run(__func__, h, Args(info), [&](Model& m) { return printing::JobInfo(m, h, info); });
}
std::int32_t BreloP_SetUnitInfo2(BHANDLE h, const UnitInfo2* info) {
    return Run(__func__, h, Args(info), [&](Model& m) { return docs::SetUnit(m, h, info); });
}
std::int32_t BreloP_GetUnitInfo2Direct(BHANDLE h, UnitInfo2* info) {
    return Run(__func__, h, Args(info), [&](Model& m) { return docs::GetUnitDirect(m, h, info); });
}

}  // extern "C"
