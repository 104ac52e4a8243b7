// The INI profile reader: a file in any of its encodings (UTF-16LE with its
// mark, UTF-8 with or without one, the system code page), read by section
// and key, and rewritten with a changed value.
#include <cstdio>

#include "FuzzSupport.h"
#include "platform/Profile.h"

// Runs the input file through the readers first and the writers last, so the section list and the
// lookups see the input's own content before the file is changed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = brelo::fuzz::ScratchPath("profile.ini");
    if (!brelo::fuzz::WriteBytes(path, data, size)) return 0;
    brelo::DetectProfileEncoding(path);
    const auto sections = brelo::GetPrivateProfileSectionNames(path);
    // Looks at the first eight sections at most, however many the file has. Each key found by
    // listing is looked up again by name, as text and as a number, even where its value is not
    // numeric.
    for (std::size_t i = 0; i < sections.size() && i < 8; ++i) {
        for (const auto& [key, value] : brelo::GetPrivateProfileSection(sections[i], path)) {
            brelo::GetPrivateProfileString(sections[i], key, u"-", path);
            brelo::GetPrivateProfileInt(sections[i], key, -1, path);
        }
    }
    // These names are asked for whether or not the input has them, so the defaults (an empty text
    // and 7) come into play too.
    brelo::GetPrivateProfileString(u"Field1", u"Area", u"", path);
    brelo::GetPrivateProfileInt(u"Setting", u"Port", 7, path);
    // A write keeps every other line and the file's encoding.
    brelo::WritePrivateProfileString(sections.empty() ? u"Added" : sections.front(), u"FuzzKey", u"value 1", path);
    // The section list was taken before the write, so this picks the same section as the write
    // did: the first one listed, or "Added" if there was none.
    brelo::GetPrivateProfileString(sections.empty() ? u"Added" : sections.front(), u"FuzzKey", u"", path);
    brelo::DeletePrivateProfileKey(u"Setting", u"Port", path);
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    namespace b = brelo;
    const std::string work = brelo::fuzz::ScratchPath("seed.ini");
    bool ok = true;
    const struct {
        const char* name;
        b::ProfileEncoding encoding;
    } kinds[] = {{"utf16le.ini", b::ProfileEncoding::Utf16LE},
                 {"ansi.ini", b::ProfileEncoding::Ansi},
                 {"utf8bom.ini", b::ProfileEncoding::Utf8Bom}};
    for (const auto& k : kinds) {
        // Each encoding starts without a file, so nothing written in the previous round is carried
        // over. On a first run there may be nothing to remove, and the result is ignored.
        std::remove(work.c_str());
        // The values include quotes, a slash in a key and one character outside ASCII. That
        // character, U+00E9, is stored as E9 00 in UTF-16LE and as C3 A9 in UTF-8.
        ok &= b::WritePrivateProfileStrings({{u"Setting", u"Port", u"3"},
                                             {u"Setting", u"Name", u"\"Card Printer\""},
                                             {u"Field1", u"Area", u"block4.3-block6.10"},
                                             {u"Field1", u"Key", u"FF FF FF FF FF FF"},
                                             {u"Field1", u"Title", u"Caf\u00e9"},
                                             {u"Field2", u"I/O", u"Output"}},
                                            work, k.encoding);
        const std::string bytes = brelo::fuzz::ReadBytes(work);
        // An empty read counts as a failure and writes no seed, but the loop still goes on to the
        // other encodings.
        ok &= !bytes.empty() && brelo::fuzz::WriteSeed(folder, k.name, bytes);
    }
    return ok ? 0 : 1;
}
