// The version information of a program file as the programs show it in
// their titles and About boxes: the fixed file and product version words,
// the key of the first string table and twelve standard values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace brelo {

struct VersionBlock;

struct VersionInfoRecord {
    std::uint16_t fileMajor = 0, fileMinor = 0, fileBuild = 0, fileRevision = 0;
    std::uint16_t productMajor = 0, productMinor = 0, productBuild = 0, productRevision = 0;
    char16_t translation[9] = {};
    char16_t Comments[256] = {};
    char16_t CompanyName[256] = {};
    char16_t FileDescription[256] = {};
    char16_t FileVersion[256] = {};
    char16_t InternalName[256] = {};
    char16_t LegalCopyright[256] = {};
    char16_t TradeMark[256] = {};
    char16_t OriginalFilename[256] = {};
    char16_t PrivateBuild[256] = {};
    char16_t ProductName[256] = {};
    char16_t ProductVersion[256] = {};
    char16_t SpecialBuild[256] = {};
};

class VersionInfo {
public:
    explicit VersionInfo(std::string path = {}) : m_path(std::move(path)) {}

    void SetPath(const std::string& path) { m_path = path; }
    const std::string& Path() const { return m_path; }

    // Zeroes the record.
    void Clear() { m_info = VersionInfoRecord{}; }

    // Reads the version block of the file. False when the file has none or
    // cannot be read; the record is then left as it was.
    bool Read();

    // Fills one value field by name ("Comments"): the tables of the
    // translation list are asked in list order and the first non-empty
    // value supplies it; a field that already holds a text keeps it, and
    // nothing changes when the file has no translation list. Read uses it
    // for the twelve values of the record; called on its own, it reads the
    // file's block for the query.
    void QueryValue(std::u16string_view name, char16_t (&dest)[256]);

    void GetInfo(VersionInfoRecord& out) const { out = m_info; }
    const VersionInfoRecord& Info() const { return m_info; }

private:
    std::string m_path;
    VersionInfoRecord m_info;
    const VersionBlock* m_block = nullptr;  // the scratch copy while Read runs
};

}  // namespace brelo
