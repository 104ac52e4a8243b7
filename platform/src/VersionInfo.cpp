// The version information of a program file: read from its version block,
// the fixed words and the named values queried into their records.
#include "platform/VersionInfo.h"

#include "platform/Format.h"
#include "platform/Text.h"
#include "platform/VersionBlock.h"

namespace brelo {

namespace {

// Tries the block's translations in order until one yields text. An empty value leaves dest[0] at
// 0, so the next translation is asked.
void QueryBlock(const VersionBlock& block, std::u16string_view name, char16_t (&dest)[256]) {
    for (const auto& [language, codePage] : block.translations) {
        // Tested before the query, so a dest that already holds text is left as it is.
        if (dest[0] != 0) break;
        std::u16string sub = Format(u"\\StringFileInfo\\%04x%04x\\%s", language, codePage, std::u16string(name));
        // With four-digit codes the path before the name takes 25 characters (16 + 8 + 1), so the
        // cut at 50 leaves 25 for the name: OriginalFilename, 16 long, ends at 41.
        if (sub.size() > 50) sub.resize(50);
        std::u16string value;
        if (block.QueryString(sub, value)) U16CopyTo(dest, 256, value);
    }
}

}  // namespace

// While Read runs, its block is reused; otherwise the file is read again for this one value, and a
// failed read leaves dest unchanged.
void VersionInfo::QueryValue(std::u16string_view name, char16_t (&dest)[256]) {
    if (m_block != nullptr) {
        QueryBlock(*m_block, name, dest);
        return;
    }
    VersionBlock block;
    if (ReadVersionBlock(m_path, block)) QueryBlock(block, name, dest);
}

bool VersionInfo::Read() {
    VersionBlock block;
    if (!ReadVersionBlock(m_path, block)) return false;
    // Cleared after the block has been read, so a failed Read keeps the earlier record.
    Clear();
    m_block = &block;
    // The high word comes first: an MS of 0x00020005 gives major 2 and minor 5.
    m_info.fileMajor = static_cast<std::uint16_t>(block.fileVersionMS >> 16);
    m_info.fileMinor = static_cast<std::uint16_t>(block.fileVersionMS & 0xFFFF);
    m_info.fileBuild = static_cast<std::uint16_t>(block.fileVersionLS >> 16);
    m_info.fileRevision = static_cast<std::uint16_t>(block.fileVersionLS & 0xFFFF);
    m_info.productMajor = static_cast<std::uint16_t>(block.productVersionMS >> 16);
    m_info.productMinor = static_cast<std::uint16_t>(block.productVersionMS & 0xFFFF);
    m_info.productBuild = static_cast<std::uint16_t>(block.productVersionLS >> 16);
    m_info.productRevision = static_cast<std::uint16_t>(block.productVersionLS & 0xFFFF);
    // Room for eight hex digits and the terminator.
    if (!block.stringTables.empty()) U16CopyTo(m_info.translation, 9, block.stringTables.front().key);

    QueryValue(u"Comments", m_info.Comments);
    QueryValue(u"CompanyName", m_info.CompanyName);
    QueryValue(u"FileDescription", m_info.FileDescription);
    QueryValue(u"FileVersion", m_info.FileVersion);
    QueryValue(u"InternalName", m_info.InternalName);
    QueryValue(u"LegalCopyright", m_info.LegalCopyright);
    QueryValue(u"TradeMark", m_info.TradeMark);
    QueryValue(u"OriginalFilename", m_info.OriginalFilename);
    QueryValue(u"PrivateBuild", m_info.PrivateBuild);
    QueryValue(u"ProductName", m_info.ProductName);
    QueryValue(u"ProductVersion", m_info.ProductVersion);
    QueryValue(u"SpecialBuild", m_info.SpecialBuild);
    // The block is a local of this call, so the pointer to it must not outlast the queries above.
    m_block = nullptr;
    return true;
}

}  // namespace brelo
