// Shared utility functions of the program: folders and files, pictures,
// text conversions and the spreadsheet number format.
#pragma once
#include "platform/VersionInfo.h"
#include <QString>
#include <memory>
#include <string>
#include <string_view>

// Folder of the running program file with its trailing '/'.
QString GetModuleFolder();
// `programFile` cut after its last '/' or '\' (the separator stays); a name
// without separator comes back whole.
QString ModuleFolderOf(const QString& programFile);

// The running program's version record (all empty when it has no version
// block). The texts below read it anew on every call; each is empty when the
// block lacks the value.
brelo::VersionInfoRecord ReadVersionInfo();
QString GetProductNameText();
QString GetProductVersionText();
QString GetVersionLegalText();
QString GetSpecialBuildText();

// Last-write time of a file in local time, "%Y-%m-%d %H:%M:%S"; empty when
// the file cannot be opened for reading.
QString GetFileTimeText(const QString& path);

// Pictures larger than this on either side are scaled down.
constexpr int kMaxImageSide = 2080;
bool IsImageTooLarge(int width, int height);

namespace Utils {
// Empties the scratch folder `folder` (files only; the first failure stops
// it) and removes the folder. Reports only by trace lines.
void DeleteTempFolder(const QString& folder);

// Writes a JPEG copy (quality 95) of the picture at `path` into the scratch
// folder `folder`, scaled to at most 2080 pixels on either side, and
// returns its path; empty on any failure. The copy keeps the source's base
// name and extension with a short tag of the full source path inserted
// before the extension, so two sources of the same name never share a
// copy; a source already inside the scratch folder is re-encoded in place.
QString ImageResizeInto(const QString& path, const QString& folder);
// The name the copy of `path` gets in the scratch folder.
QString ScratchNameFor(const QString& path);

// Whether two paths name the same file: one file (hard links included)
// when both exist, else the same path with the links of its existing part
// resolved.
bool SameFile(const std::string& a, const std::string& b);
}  // namespace Utils

// Text conversions. "Ansi" texts are in the system code page
// (brelo::SystemCodePage()); wide arrays are terminated and owned by the
// caller.
using WideArray = std::unique_ptr<char16_t[]>;
QString AnsiToCString(std::string_view ansi);
std::string AnsiToByteString(std::string_view ansi);
WideArray AnsiToWideArray(std::string_view ansi);
// The text encoded in the system code page and those bytes decoded as
// UTF-8 (so characters beyond 7-bit ASCII come back as U+FFFD); null when
// the encoding gives nothing.
WideArray AnsiToUtf8RoundTrip(const QString& text);
std::string WideToUtf8String(const QString& text);
WideArray Utf8ToWideArray(const QString& text);
// Invalid UTF-8 sequences come back as U+FFFD.
WideArray Utf8StringToWideArray(std::string_view utf8);
std::string WideToUtf8Buffer(const QString& text);
QString Utf8ToCString(std::string_view utf8);

// The text stored for a spreadsheet text cell that carries a number format:
// "General", a code shorter than two characters, one with an odd number of
// quotes or one without "@" gives the cell text; otherwise the code is
// scanned: quotes toggle literal mode, "@" inserts the cell text, a
// backslash is skipped, other characters are kept only inside quotes.
std::string ExcelNumberFormatToText(std::string_view formatCode, std::string_view cellText);
