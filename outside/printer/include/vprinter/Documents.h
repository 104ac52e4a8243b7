// Design documents of the virtual printer: a design file (".cbd") opened on
// a device handle, its data fields, the values set for the next card and
// the previews of its four card sides, drawn with the design object model.
// Every function runs under the printer's lock (inside VirtualPrinter::Call).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vprinter/VirtualPrinter.h"

class QImage;

namespace brelo::vprinter::docs {

std::int32_t Open(Model& m, BHANDLE h, const char16_t* path);
std::int32_t Close(Model& m, BHANDLE h);
std::int32_t FieldCount(Model& m, BHANDLE h, std::int32_t* count);
// The name of field `index` into a buffer of `chars` characters.
std::int32_t FieldName(Model& m, BHANDLE h, std::int32_t index, char16_t* out, std::int32_t chars);
// The field's current value into a buffer of 1024 characters.
std::int32_t FieldValue(Model& m, BHANDLE h, const char16_t* name, char16_t* out);
std::int32_t SetFieldValue(Model& m, BHANDLE h, const char16_t* name, const char16_t* value);
// The unit record of the first design object bound to the field.
std::int32_t FieldLinkedUnitInfo2(Model& m, BHANDLE h, const char16_t* name, UnitInfo2* info);
// A packed DIB (40-byte header, 24-bit bottom-up rows) of page 0-3 at
// design scale, kept by the printer until the next preview or the close.
std::int32_t PreviewBitmap(Model& m, BHANDLE h, std::int32_t page, const BreloBitmapInfoHeader** out);
// Which of the design's four card sides hold a design object.
std::int32_t UsedPages(Model& m, BHANDLE h, std::array<bool, 4>* used);
// Unit records: set for the next card (geometry, turn and zoom of the
// object the record's unit id names), and read back as the object now is
// (a quarter turn shrinks the zoom that fits the picture by the frame's
// aspect). The design's own record when none was set.
std::int32_t SetUnit(Model& m, BHANDLE h, const UnitInfo2* info);
std::int32_t GetUnitDirect(Model& m, BHANDLE h, UnitInfo2* info);
// The fields' names and the values set for the card, in field order.
std::int32_t FieldValues(Model& m, BHANDLE h, std::vector<std::pair<std::u16string, std::u16string>>* out);
// Page 0-3 drawn with the values and unit records set, of the layer lists
// in `lists` (bit 0 background, 1 main, 2 overlay, 3 fluorescent). A page
// without the main lists is drawn on white and answers
// BL_F_FIELDNOTFOUND when those lists hold nothing.
std::int32_t RenderPage(Model& m, BHANDLE h, std::int32_t page, unsigned lists, QImage* out);
// The same for several sets of lists of one page from one reading of the
// design: out[k] and results[k] (RenderPage's answer) for lists[k]. Answers
// BL_OK when the design could be read, else what RenderPage would.
std::int32_t RenderPages(Model& m, BHANDLE h, std::int32_t page, const std::vector<unsigned>& lists,
                         const std::vector<QImage*>& out, const std::vector<std::int32_t*>& results);
// Pictures are drawn with the host's Qt GUI application (its fonts). A host
// without one (a plain C program, a script through a foreign-function
// interface) gets kNoRendering from every call that draws, never an abort.
bool CanRender();
constexpr std::int32_t kNoRendering = BL_F_NOTSUPPORTYET;
// Drops every open document (the printer was configured again).
void Reset();

}  // namespace brelo::vprinter::docs
