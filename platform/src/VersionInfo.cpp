#include "platform/VersionInfo.h"

#include "platform/Format.h"
#include "platform/Text.h"
#include "platform/VersionBlock.h"

namespace brelo {

namespace {

// The first translation of the list whose table holds a non-empty value
// supplies it; later ones never overwrite it.
void QueryValue(const VersionBlock& block, std::u16string_view name, char16_t (&dest)[256]) {
    for (const auto& [language, codePage] : block.translations) {
        if (dest[0] != 0) break;
        std::u16string sub = Format(u"\\StringFileInfo\\%04x%04x\\%s", language, codePage, std::u16string(name));
        if (sub.size() > 50) sub.resize(50);
        std::u16string value;
        if (block.QueryString(sub, value)) U16CopyTo(dest, 256, value);
    }
}

}  // namespace

bool VersionInfo::Read() {
    VersionBlock block;
    if (!ReadVersionBlock(m_path, block)) return false;
    Clear();
    m_info.fileMajor = static_cast<std::uint16_t>(block.fileVersionMS >> 16);
    m_info.fileMinor = static_cast<std::uint16_t>(block.fileVersionMS & 0xFFFF);
    m_info.fileBuild = static_cast<std::uint16_t>(block.fileVersionLS >> 16);
    m_info.fileRevision = static_cast<std::uint16_t>(block.fileVersionLS & 0xFFFF);
    m_info.productMajor = static_cast<std::uint16_t>(block.productVersionMS >> 16);
    m_info.productMinor = static_cast<std::uint16_t>(block.productVersionMS & 0xFFFF);
    m_info.productBuild = static_cast<std::uint16_t>(block.productVersionLS >> 16);
    m_info.productRevision = static_cast<std::uint16_t>(block.productVersionLS & 0xFFFF);
    if (!block.stringTables.empty()) U16CopyTo(m_info.translation, 9, block.stringTables.front().key);

    QueryValue(block, u"Comments", m_info.Comments);
    QueryValue(block, u"CompanyName", m_info.CompanyName);
    QueryValue(block, u"FileDescription", m_info.FileDescription);
    QueryValue(block, u"FileVersion", m_info.FileVersion);
    QueryValue(block, u"InternalName", m_info.InternalName);
    QueryValue(block, u"LegalCopyright", m_info.LegalCopyright);
    QueryValue(block, u"TradeMark", m_info.TradeMark);
    QueryValue(block, u"OriginalFilename", m_info.OriginalFilename);
    QueryValue(block, u"PrivateBuild", m_info.PrivateBuild);
    QueryValue(block, u"ProductName", m_info.ProductName);
    QueryValue(block, u"ProductVersion", m_info.ProductVersion);
    QueryValue(block, u"SpecialBuild", m_info.SpecialBuild);
    return true;
}

}  // namespace brelo
