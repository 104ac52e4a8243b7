// The symbologies Lumark hands to the controller, and the rules it sizes
// them by.
#pragma once
#include <cstdint>
#include <string>

namespace lumark {

enum class Sym { Code39x2, Code39x3, Code128A, Code128B, Code128C, Ean13, Ean8, Itf, Codabar, Pdf417, QrCode, DataMatrix, Maxicode };

// The symbology of a name (letter case ignored) and its controller type.
bool LookupSymbology(const std::u16string& name, Sym& sym, int& type);
// The data as the symbology takes it (filtering, padding, check digit,
// start and stop characters; flags as in the barcode record).
std::u16string PrepareBarcodeData(Sym sym, const std::u16string& data, std::uint32_t flags);
// Modules across a linear symbol of the prepared data.
int BarcodeModules(Sym sym, const std::u16string& prepared, std::uint32_t flags);
// The natural length in pixels at 300 dots per inch for a size in points.
double BarcodeNaturalLength(Sym sym, const std::u16string& prepared, int size);
// Rows and width in modules of a two-dimensional symbol; false when the
// encoder yields none.
bool MeasureMatrixSymbol(Sym sym, const std::u16string& data, int option1, int option2, int& rows, int& width);

}  // namespace lumark
