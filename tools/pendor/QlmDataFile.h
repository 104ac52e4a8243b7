// Module configuration data files (".dat"): a 20-byte header (magic
// "QLT1" as the little-endian word 0x514C5431, module type, format version,
// 4, 0), the version text (12 UTF-16LE units) and the serial number text
// (16 units), then the page's values as little-endian 32-bit words; the
// laminator's body holds a 16-unit LCD title after its ninth word.
//
//   hoppers (types 1, 2, 7)  5 words                           96 bytes
//   flipper (6)              6 words                          100 bytes
//   laminator (5)            9 words, title, 16 + 30 words    328 bytes
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pendor {

inline constexpr std::uint32_t kQlmDatMagic = 0x514C5431;

struct QlmDatFile {
    std::int32_t moduleType = 0;
    std::int32_t formatVersion = 1;   // 2 for the laminator
    std::int32_t headerWord3 = 4;
    std::int32_t headerWord4 = 0;
    std::u16string versionText;       // at most 12 characters are kept
    std::u16string serialText;        // at most 16
    std::vector<std::int32_t> words;  // the body words in file order (title left out)
    std::u16string lcdTitle;          // laminator: at most 16
};

// Body words of a module type (0 for a type without a file).
int QlmDatBodyWords(int moduleType);
// Format version written for a module type.
int QlmDatFormatVersion(int moduleType);
// Bytes of a whole file of a module type.
int QlmDatFileSize(int moduleType);

// The file's bytes (missing body words are written as 0).
std::string QlmDatBytes(const QlmDatFile& file);

// Saves a file: asks before replacing one ("Same file is already
// exist.\n\nOverwrite?"), writes a temp file beside it and renames it into
// place, so a failed save shows its message and leaves the old file (or
// none). True when saved.
bool WriteQlmDatFile(const std::string& path, const QlmDatFile& file, void* owner = nullptr);

enum class QlmDatRead {
    Loaded,   // all fields read
    Ignored,  // the file cannot be opened or lacks the magic: no message
    Failed,   // a message was shown; `wordsRead` tells what was read before
};

struct QlmDatReadResult {
    QlmDatRead status = QlmDatRead::Ignored;
    bool versionRead = false;
    bool serialRead = false;
    bool titleRead = false;
    int wordsRead = 0;   // body words read in file order, title not counted
};

// Loads a file for a page of `pageModuleType`; every value read lands in
// `out` at once, so a page shows the values read before a failure.
QlmDatReadResult ReadQlmDatFile(const std::string& path, int pageModuleType, QlmDatFile& out, void* owner = nullptr);

}  // namespace pendor
