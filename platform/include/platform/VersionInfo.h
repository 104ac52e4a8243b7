// The version information of a program file as the programs show it in
// their titles and About boxes: the fixed file and product version words,
// the key of the first string table and twelve standard values.
#pragma once
#include <cstdint>
#include <string>

namespace brelo {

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

    void GetInfo(VersionInfoRecord& out) const { out = m_info; }
    const VersionInfoRecord& Info() const { return m_info; }

private:
    std::string m_path;
    VersionInfoRecord m_info;
};

}  // namespace brelo
