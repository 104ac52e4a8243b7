// BreloComm2's document entries over the virtual printer's design documents.
#include "printlib/BreloExports.h"
#include "vprinter/Documents.h"
#include "vprinter/SharedEntries.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

// Passes each document call on under the entry's own name, which __func__ supplies, and returns
// the helper's result unchanged. Opening and the preview run a docs function on the Model through
// Run; closing and the field calls go to shared functions that take the name and the handle. No
// state is kept here and no argument is checked here, so null paths, names and buffers reach the
// helpers as the caller gave them.
std::int32_t BreloComm_OpenDocument(BHANDLE h, const char16_t* path) {
    return Run(__func__, h, Args(path), [&](Model& m) { return docs::Open(m, h, path); });
}
std::int32_t BreloComm_CloseDocument(BHANDLE h) {
    return shared::CloseDocument(__func__, h);
}
std::int32_t BreloComm_GetFieldCount(BHANDLE h, std::int32_t* count) {
    return shared::FieldCount(__func__, h, count);
}
std::int32_t BreloComm_GetFieldName(BHANDLE h, std::int32_t index, char16_t* name, std::int32_t chars) {
    return shared::FieldName(__func__, h, index, name, chars);
}
std::int32_t BreloComm_GetFieldValue(BHANDLE h, const char16_t* name, char16_t* value) {
    return shared::FieldValue(__func__, h, name, value);
}
std::int32_t BreloComm_SetFieldValue(BHANDLE h, const char16_t* name, const char16_t* value) {
    return shared::SetFieldValue(__func__, h, name, value);
}
std::int32_t BreloComm_GetFieldLinkedUnitInfo2(BHANDLE h, const char16_t* name, UnitInfo2* info, std::int32_t flag) {
    return shared::FieldLinkedUnitInfo2(__func__, h, name, info, flag);
}
// Unlike the BreloCommP entry, which takes the page as one byte and goes through jobs::Preview,
// this one passes a 32-bit page straight to docs::PreviewBitmap.
std::int32_t BreloComm_GetPreviewBitmap(BHANDLE h, std::int32_t page, const BreloBitmapInfoHeader** bitmap) {
    return Run(__func__, h, Args(page, bitmap),
               [&](Model& m) { return docs::PreviewBitmap(m, h, page, bitmap); });
}

}  // extern "C"
