// BreloCommP's drawing, print-job and print-start entries over the virtual
// printer's print jobs.
#include "printlib/BreloExports.h"
#include "vprinter/PrintJobs.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

std::int32_t BreloP_DrawImage(BHANDLE h, std::uint8_t page, std::uint8_t mode, std::int32_t x, std::int32_t y,
                              std::int32_t w, std::int32_t hgt, const char16_t* path, std::int32_t flags) {
    return Run(__func__, h, Args(page, mode, x, y, w, hgt, path, flags),
               [&](Model& m) { return jobs::DrawImage(m, h, page, x, y, w, hgt, path); });
}
std::int32_t BreloP_DrawText(BHANDLE h, std::uint8_t page, std::uint8_t mode, std::int32_t x, std::int32_t y,
                             const char16_t* font, std::int32_t size, std::uint8_t style, const char16_t* text,
                             std::int32_t flags) {
    return Run(__func__, h, Args(page, mode, x, y, font, size, style, text, flags),
               [&](Model& m) { return jobs::DrawText(m, h, page, x, y, font, size, style, text); });
}
std::int32_t BreloP_PrintDocument(BHANDLE h, std::int32_t flags, std::int32_t* jobId) {
    return Run(__func__, h, Args(flags, jobId), [&](Model& m) { return jobs::PrintDocument(m, h, flags, jobId); });
}
std::int32_t BreloP_GetMyPrnId(BHANDLE h, std::int32_t jobId, std::int32_t page, std::int32_t* id) {
    return Run(__func__, h, Args(jobId, page, id), [&](Model& m) { return jobs::MyPrnId(m, h, jobId, page, id); });
}
std::int32_t BreloP_GetMyPrnData(BHANDLE h, std::int32_t jobId, std::int32_t page, const std::uint8_t** data,
                                 std::int32_t* length) {
    return Run(__func__, h, Args(jobId, page, data, length),
               [&](Model& m) { return jobs::MyPrnData(m, h, jobId, page, data, length); });
}
std::int32_t BreloP_DeleteCurrPrintJob(BHANDLE h, std::uint8_t module) {
    return OnDevice(__func__, h, Args(module), [&](Model&, Device& d) { return jobs::DeleteCurrent(d, module); });
}
std::int32_t BreloP_UpdateCurrPrintJob(BHANDLE h, std::uint8_t module) {
    return OnDevice(__func__, h, Args(module), [&](Model&, Device& d) { return jobs::UpdateCurrent(d, module); });
}
std::int32_t BreloP_GetCurrPrintJob(BHANDLE h, std::uint8_t module, std::int32_t* id) {
    return OnDevice(__func__, h, Args(module, id), [&](Model&, Device& d) { return jobs::CurrentId(d, module, id); });
}
std::int32_t BreloP_PrintStart(BHANDLE h, std::uint8_t module, std::int32_t feed, std::int32_t flags) {
    return OnDevice(__func__, h, Args(module, feed, flags),
                    [&](Model& m, Device& d) { return jobs::PrintStart(m, d, module, feed); });
}

}  // extern "C"
