// The version block of a program file: fixed file and product version
// numbers, a translation list (language, code page) and string tables of
// named values (ProductName, FileVersion, ...), keyed by eight hexadecimal
// digits of language and code page ("040904b0").
//
// The block is put into every program and library at build time by the
// CMake function brelo_embed_version (cmake/BreloVersion.cmake), in the ELF
// section ".brelo_version"; ReadVersionBlock finds it in any such file.
//
// Encoding (little-endian): "BRVB", u16 format (1), u16 0, u32 total size,
// u32 file version MS, LS, product version MS, LS, u16 translation count and
// that many (u16 language, u16 code page), u16 table count, then per table
// its key, u16 value count and per value name and text; every text is a u16
// unit count followed by its UTF-16LE units.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelo {

struct VersionStringTable {
    std::u16string key;  // e.g. u"040904b0"
    std::vector<std::pair<std::u16string, std::u16string>> values;
};

struct VersionBlock {
    std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
    std::uint32_t productVersionMS = 0, productVersionLS = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
    std::vector<VersionStringTable> stringTables;

    // A value by its sub-block path, "\\StringFileInfo\\<key>\\<name>"
    // (key and name compared without regard to ASCII case). False when the
    // table or the value is missing.
    bool QueryString(std::u16string_view subBlock, std::u16string& out) const;

    // A standard value ("ProductName") as the programs read it: the tables
    // of the translation list are asked in list order and the first
    // non-empty value wins; empty when none has it.
    std::u16string QueryValue(std::u16string_view name) const;
};

// Name of the ELF section that holds the block.
inline constexpr const char* kVersionSectionName = ".brelo_version";

std::string EncodeVersionBlock(const VersionBlock& block);
// False for bytes that are not one well-formed block.
bool DecodeVersionBlock(std::string_view bytes, VersionBlock& out);

// Reads the block of the program or library file at `path`. False when the
// file cannot be read, is not an ELF file or has no well-formed block.
bool ReadVersionBlock(const std::string& path, VersionBlock& out);

}  // namespace brelo
