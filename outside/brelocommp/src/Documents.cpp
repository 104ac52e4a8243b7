// BreloCommP's document entries over the virtual printer's design documents.
#include "printlib/BreloExports.h"
#include "vprinter/Documents.h"
#include "vprinter/PrintJobs.h"
#include "vprinter/SharedEntries.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

// Passes document calls to the docs, jobs and shared helpers and returns their results. Opening
// has two steps: docs::Open runs first, and only after BL_OK does jobs::DesignOpened learn of the
// design, so a failed open does not reach the job side. Closing and the field calls go straight to
// the shared functions.
std::int32_t BreloP_OpenDocument(BHANDLE h, const char16_t* path) {
    return Run(__func__, h, Args(path), [&](Model& m) {
        const std::int32_t r = docs::Open(m, h, path);
        if (r == BL_OK) jobs::DesignOpened(m, h);
        return r;
    });
}
std::int32_t BreloP_CloseDocument(BHANDLE h) {
    return shared::CloseDocument(__func__, h);
}
std::int32_t BreloP_GetFieldCount(BHANDLE h, std::int32_t* count) {
    return shared::FieldCount(__func__, h, count);
}
std::int32_t BreloP_GetFieldName(BHANDLE h, std::int32_t index, char16_t* name, std::int32_t chars) {
    return shared::FieldName(__func__, h, index, name, chars);
}
std::int32_t BreloP_GetFieldValue(BHANDLE h, const char16_t* name, char16_t* value) {
    return shared::FieldValue(__func__, h, name, value);
}
std::int32_t BreloP_SetFieldValue(BHANDLE h, const char16_t* name, const char16_t* value) {
    return shared::SetFieldValue(__func__, h, name, value);
}
std::int32_t BreloP_GetFieldLinkedUnitInfo2(BHANDLE h, const char16_t* name, UnitInfo2* info, std::int32_t flag) {
    return shared::FieldLinkedUnitInfo2(__func__, h, name, info, flag);
}
// The preview comes from jobs::Preview and not from the docs helper, and the page is one byte, so
// an int such as 256 arrives as 0.
std::int32_t BreloP_GetPreviewBitmap(BHANDLE h, std::uint8_t page, const BreloBitmapInfoHeader** bitmap) {
    return Run(__func__, h, Args(page, bitmap),
               [&](Model& m) { return jobs::Preview(m, h, page, bitmap); });
}

}  // extern "C"
