// The version block reader on a whole program file: the ELF section search,
// the block's decoding and the record of the About boxes.
#include <cstring>

#include "FuzzSupport.h"
#include "platform/VersionBlock.h"
#include "platform/VersionInfo.h"

namespace {

// Stores the low `bytes` bytes of v from offset `at` on, least significant first, to match the
// little-endian mark in the ELF header: Put(f, 0x3A, 64, 2) leaves 40 00. It overwrites in place
// and never grows the string, so the room must exist before the call.
void Put(std::string& s, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A minimal 64-bit ELF file: header, the block, the section names and three
// section headers (none, names, block).
std::string ElfWith(const std::string& block) {
    // The length 11 is given because the text begins with a zero byte. Offset 0 is the empty name,
    // ".shstrtab" starts at 1 and the version section's name at 11; the name fields below hold
    // these offsets.
    const std::string names = std::string("\0.shstrtab\0", 11) + brelo::kVersionSectionName + '\0';
    std::string f(64, '\0');
    f.replace(0, 4, "\x7F" "ELF");
    f[4] = 2;  // 64-bit
    f[5] = 1;  // little-endian
    f[6] = 1;
    const std::size_t blockAt = f.size();
    f += block;
    const std::size_t namesAt = f.size();
    f += names;
    while (f.size() % 8) f += '\0';
    const std::size_t shoff = f.size();
    f += std::string(3 * 64, '\0');
    // Offset of the header table, size of one header, their number, and the index of the header
    // that describes the section names.
    Put(f, 0x28, shoff, 8);
    Put(f, 0x3A, 64, 2);
    Put(f, 0x3C, 3, 2);
    Put(f, 0x3E, 1, 2);
    Put(f, shoff + 64 + 0, 1, 4);           // ".shstrtab"
    Put(f, shoff + 64 + 4, 3, 4);           // SHT_STRTAB
    Put(f, shoff + 64 + 0x18, namesAt, 8);
    Put(f, shoff + 64 + 0x20, names.size(), 8);
    Put(f, shoff + 128 + 0, 11, 4);         // ".brelo_version"
    Put(f, shoff + 128 + 4, 1, 4);          // SHT_PROGBITS
    Put(f, shoff + 128 + 0x18, blockAt, 8);
    Put(f, shoff + 128 + 0x20, block.size(), 8);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = brelo::fuzz::ScratchPath("program");
    if (!brelo::fuzz::WriteBytes(path, data, size)) return 0;
    brelo::VersionInfo info(path);
    info.Read();
    brelo::VersionInfoRecord rec;
    info.GetInfo(rec);
    char16_t comments[256] = {};
    info.QueryValue(u"Comments", comments);
    // The block alone, as it stands in the section.
    brelo::VersionBlock block;
    // The "block" seed has no ELF header, so its contents are reached by this direct decoding and
    // not by a section search.
    if (brelo::DecodeVersionBlock(std::string_view(reinterpret_cast<const char*>(data), size), block)) {
        block.QueryValue(u"ProductName");
        std::u16string v;
        block.QueryString(u"\\StringFileInfo\\040904b0\\FileVersion", v);
    }
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    brelo::VersionBlock b;
    b.fileVersionMS = 0x00020007;
    // High half 31, low half 4096; with 2 and 7 from the line above this agrees with the
    // FileVersion text.
    b.fileVersionLS = 0x001F1000;
    b.productVersionMS = 0x00020007;
    b.translations = {{0x0412, 0x04b0}, {0x0409, 0x04b0}};
    b.stringTables = {
        {u"040904b0",
         {{u"ProductName", u"Brelo Fixture"}, {u"FileVersion", u"2, 7, 31, 4096"}, {u"Comments", u"only in English"}}},
        {u"041204b0", {{u"ProductName", u"\uBE0C\uB810\uB85C"}, {u"SpecialBuild", u""}}},
    };
    brelo::VersionBlock longValue;
    longValue.translations = {{0x0409, 0x04b0}};
    // 300 characters, more than the 256 units of the buffer the fuzz target hands to QueryValue.
    longValue.stringTables = {{u"040904b0", {{u"Comments", std::u16string(300, u'w')}}}};
    bool ok = brelo::fuzz::WriteSeed(folder, "program-two-tables", ElfWith(brelo::EncodeVersionBlock(b)));
    ok &= brelo::fuzz::WriteSeed(folder, "program-long-value", ElfWith(brelo::EncodeVersionBlock(longValue)));
    ok &= brelo::fuzz::WriteSeed(folder, "block", brelo::EncodeVersionBlock(b));
    return ok ? 0 : 1;
}
