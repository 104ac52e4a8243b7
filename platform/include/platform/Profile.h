// INI profile files with the semantics of the Windows profile functions:
//   - sections and keys are found without regard to ASCII case; the first
//     occurrence of a section or key wins;
//   - blanks around section names, keys and values are dropped, and one
//     pair of matching quotes around a value is removed;
//   - lines starting with ';' are comments;
//   - a missing file, section or key gives the caller's default.
// Files are read as UTF-16LE (with its byte-order mark), UTF-8 (with or
// without mark) or, when not valid UTF-8, in the system code page (see
// CodePage.h). A write keeps the file's encoding, its line ends, its
// comments and every other line; it goes through a temp file and a rename
// under a lock, so a crash or a concurrent writer never leaves the file
// half-written or loses another writer's change.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelo {

enum class ProfileEncoding {
    Utf8,     // UTF-8 without byte-order mark (new files unless told otherwise)
    Utf8Bom,  // UTF-8 with byte-order mark
    Ansi,     // the system code page
    Utf16LE,  // UTF-16LE with byte-order mark FF FE
};

std::u16string GetPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def, const std::string& path);

// The value's leading decimal integer (sign allowed); 0 when the value does
// not start with a number; `def` when the key is missing.
int GetPrivateProfileInt(std::u16string_view section, std::u16string_view key, int def, const std::string& path);

// A file read and parsed once for many lookups: Get answers as
// GetPrivateProfileString did on the file when it was read (a missing or
// unreadable file gives every default).
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const std::string& path);
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot&) = delete;
    ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;
    std::u16string Get(std::u16string_view section, std::u16string_view key, std::u16string_view def) const;

private:
    struct File;
    std::unique_ptr<File> m_file;
};

// Sets a value, creating the file and the section when missing. A new file
// is written in `newFileEncoding`; an existing one keeps its encoding (an
// ANSI file that would lose a character becomes UTF-8 instead).
bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                               const std::string& path, ProfileEncoding newFileEncoding = ProfileEncoding::Utf8);

// Sets several values in one rewrite of the file, so that either all of
// them or none reach the disk. Nothing is written when one entry is refused.
struct ProfileEntry {
    std::u16string section, key, value;
};
bool WritePrivateProfileStrings(const std::vector<ProfileEntry>& entries, const std::string& path,
                                ProfileEncoding newFileEncoding = ProfileEncoding::Utf8);

namespace profile_check {
// The bytes WritePrivateProfileStrings gives a file that held `raw` ("" for
// a missing file); nothing when it would write nothing. `inTurn` sets the
// values one after the other, each looked up afresh in the file as the
// earlier ones left it: the reference the one-pass writer matches byte for
// byte (tests and benchmarks).
std::optional<std::string> BatchRewrite(const std::string& raw, const std::vector<ProfileEntry>& entries,
                                        ProfileEncoding newFileEncoding, bool inTurn);
}  // namespace profile_check

// Removes one key, or a whole section with its keys. True also when there
// was nothing to remove; false when the file could not be written.
bool DeletePrivateProfileKey(std::u16string_view section, std::u16string_view key, const std::string& path);
bool DeletePrivateProfileSection(std::u16string_view section, const std::string& path);

// Section names in file order (each once, as first spelled).
std::vector<std::u16string> GetPrivateProfileSectionNames(const std::string& path);

// Key/value pairs of a section in file order (trimmed and unquoted as for
// GetPrivateProfileString; comment lines left out; a line without '=' gives
// the line as key with an empty value).
std::vector<std::pair<std::u16string, std::u16string>> GetPrivateProfileSection(std::u16string_view section,
                                                                              const std::string& path);

// Encoding a file was read in; Utf8 for a missing file.
ProfileEncoding DetectProfileEncoding(const std::string& path);

}  // namespace brelo
