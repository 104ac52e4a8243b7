// A minimal writer of Access (Jet 4) database files for test fixtures.
//
// It writes tables of text, binary, integer, memo and long binary (OLE)
// columns with their rows, the long values on pages of their own, the
// system catalogue (MSysObjects) that readers use to find the tables, the
// usage maps of every table and a Jet 4 header. No indexes and no
// relationships: just enough for a reader that scans rows.
// What it writes is checked with the mdbtools command-line programs, so tests
// of our readers trust this writer rather than the reader under test.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace brelo::testing {

enum class AccessType : std::uint8_t {
    Integer = 0x03,  // 16-bit signed
    Long = 0x04,     // 32-bit signed
    Binary = 0x09,   // up to 255 bytes
    Text = 0x0A,     // up to 255 characters
    LongBinary = 0x0B,  // OLE object: bytes of any length below 16 MB
    Memo = 0x0C,        // long text
};

struct AccessColumn {
    std::string name;
    AccessType type = AccessType::Text;
    int size = 255;  // characters (Text) or bytes (Binary); ignored otherwise
};

// A cell: Null, a number (Integer/Long), UTF-8 text (Text, Memo) or bytes
// (Binary, LongBinary).
using AccessBytes = std::vector<std::uint8_t>;
using AccessValue = std::variant<std::monostate, std::int32_t, std::string, AccessBytes>;
inline const AccessValue kAccessNull{};

struct AccessTable {
    std::string name;
    std::vector<AccessColumn> columns;
    std::vector<std::vector<AccessValue>> rows;
};

// Writes `tables` to `path` as a Jet 4 file (4096-byte pages). Returns an
// empty text on success, otherwise what was wrong (nothing usable is left
// at `path` then).
std::string WriteAccessFile(const std::string& path, const std::vector<AccessTable>& tables);

// Runs an mdbtools program (for example "mdb-export") with `args`, without a
// shell, and returns its standard output; `exitCode` gets its exit status
// (-1 when it could not be run).
std::string RunMdbTool(const std::string& tool, const std::vector<std::string>& args,
                       int* exitCode = nullptr);

}  // namespace brelo::testing
