// The message lookup component: message texts by id and language from the
// MsgString table of BRELO.mdb, served as class clsDobrin of Dobrin.so.
#pragma once
#include "dobrin/Com.h"

namespace brelo::dobrin {

// {6C1D9A52-3B7E-4F0A-9D41-2E8B5C7A1F03}
inline constexpr com::Guid CLSID_clsDobrin{0x6C1D9A52, 0x3B7E, 0x4F0A, {0x9D, 0x41, 0x2E, 0x8B, 0x5C, 0x7A, 0x1F, 0x03}};
// {6C1D9A53-3B7E-4F0A-9D41-2E8B5C7A1F03}
inline constexpr com::Guid IID_IclsDobrin{0x6C1D9A53, 0x3B7E, 0x4F0A, {0x9D, 0x41, 0x2E, 0x8B, 0x5C, 0x7A, 0x1F, 0x03}};

inline constexpr char16_t kProgId[] = u"Dobrin.clsDobrin";

// The per-user settings key shared with the card software.
inline constexpr char16_t kConfigKey[] = u"HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\BreloDB\\Config";
// The component's own settings: DatabasePassword (default "qzv").
inline constexpr char16_t kOwnKey[] = u"HKEY_CURRENT_USER\\Software\\Vantro\\Dobrin";

// Errors of the database engine, in the engine's numbering.
constexpr com::HRESULT DB_E_FILENOTFOUND = static_cast<com::HRESULT>(0x800A0BD0u);   // could not find file
constexpr com::HRESULT DB_E_TOOFEWPARAMS = static_cast<com::HRESULT>(0x800A0BF5u);   // unknown column in the query
constexpr com::HRESULT DB_E_TABLENOTFOUND = static_cast<com::HRESULT>(0x800A0C06u);  // no such table
constexpr com::HRESULT DB_E_ITEMNOTFOUND = static_cast<com::HRESULT>(0x800A0CC1u);   // no such field
constexpr com::HRESULT DB_E_BADFORMAT = static_cast<com::HRESULT>(0x800A0D0Fu);      // not a database

struct IclsDobrin : com::IUnknown {
    // Looks up the message `szStringID` (its first five characters, trimmed)
    // in the stored language. *pResult is 1 when the message exists, else 0.
    // The text goes to szGetBuffer, which holds nBufSize UTF-16 units: at
    // most nBufSize - 1 characters are copied and a terminating zero always
    // follows. On failure the buffer is left untouched and *pResult is 0.
    virtual com::HRESULT GetMsgString(const char16_t* szStringID, char16_t* szGetBuffer, std::int32_t nBufSize,
                                      std::int32_t* pResult) = 0;
    // As GetMsgString with the language `szLangCode` (first three characters)
    // and BRELO.mdb from the component's own folder.
    virtual com::HRESULT GetMsgString2(const char16_t* szLangCode, const char16_t* szStringID,
                                       char16_t* szGetBuffer, std::int32_t nBufSize, std::int32_t* pResult) = 0;

protected:
    ~IclsDobrin() = default;
};

}  // namespace brelo::dobrin
