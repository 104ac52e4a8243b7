// Class clsDobrin, its class factory and the library's entry points.
#include <dlfcn.h>

#include <atomic>
#include <new>
#include <string>

#include "MsgTable.h"
#include "dobrin/Dobrin.h"
#include "platform/Format.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace brelo::dobrin {
namespace {

using com::HRESULT;

std::atomic<long> g_objects{0};  // live instances and factories
std::atomic<long> g_locks{0};    // LockServer count

constexpr char16_t kDefaultPassword[] = u"qzv";

struct LanguageColumn {
    const char16_t* code;
    const char16_t* column;
};
constexpr LanguageColumn kLanguages[] = {
    {u"KOR", u"msgstr_kor"}, {u"ENG", u"msgstr_eng"}, {u"JPY", u"msgstr_jpy"},
    {u"CHS", u"msgstr_chs"}, {u"CHT", u"msgstr_cht"}, {u"ESP", u"msgstr_esp"},
    {u"POR", u"msgstr_por"}, {u"PER", u"msgstr_per"}, {u"RUS", u"msgstr_rus"},
};

// Trims spaces (only spaces) at both ends.
std::u16string TrimSpaces(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return std::u16string(s.substr(b, e - b));
}

// At most `max` units of a zero-terminated text.
std::u16string Prefix(const char16_t* text, size_t max) {
    std::u16string out;
    for (size_t i = 0; i < max && text[i] != 0; ++i) out.push_back(text[i]);
    return out;
}

// Path of this library file, and its folder.
std::string OwnFile() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFile), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

std::string OwnFolder() {
    std::string path = OwnFile();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Reference counting and interface lookup shared by the library's objects:
// `Itf` and IUnknown are the interfaces found, both as the one object.
template <typename Itf>
class ComObject : public Itf {
public:
    explicit ComObject(const com::Guid& iid) : iid_(iid) { ++g_objects; }
    virtual ~ComObject() { --g_objects; }

    HRESULT QueryInterface(const com::Guid& iid, void** out) override {
        if (!out) return com::E_POINTER;
        if (iid == com::IID_IUnknown || iid == iid_) {
            *out = static_cast<Itf*>(this);
            AddRef();
            return com::S_OK;
        }
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    const com::Guid iid_;
    std::atomic<std::uint32_t> refs_{1};
};

class ClsDobrin final : public ComObject<IclsDobrin> {
public:
    ClsDobrin() : ComObject(IID_IclsDobrin) {
        std::u16string value;
        if (reg::GetString(kConfigKey, u"AppPath", value)) appPath_ = value;
        value.clear();
        if (!reg::GetString(kConfigKey, u"Langugae_Type", value)) value.clear();
        language_ = TrimSpaces(value);
        if (language_.size() != 3) language_ = u"ENG";
        password_ = kDefaultPassword;
        if (reg::GetString(kOwnKey, u"DatabasePassword", value)) password_ = value;
    }

    HRESULT GetMsgString(const char16_t* szStringID, char16_t* szGetBuffer, std::int32_t nBufSize,
                         std::int32_t* pResult) override {
        return Lookup(language_, JoinDb(appPath_), szStringID, szGetBuffer, nBufSize, pResult);
    }

    HRESULT GetMsgString2(const char16_t* szLangCode, const char16_t* szStringID, char16_t* szGetBuffer,
                          std::int32_t nBufSize, std::int32_t* pResult) override {
        if (!szLangCode) return Fail(pResult, com::E_POINTER);
        return Lookup(TrimSpaces(Prefix(szLangCode, 3)), JoinDb(OwnFolder()), szStringID, szGetBuffer, nBufSize,
                      pResult);
    }

private:
    // "<folder>/BRELO.mdb"; an empty folder means the root folder.
    static std::string JoinDb(const std::u16string& folder) { return JoinDb(U16ToUtf8(folder)); }
    static std::string JoinDb(const std::string& folder) {
        std::string f = folder;
        while (!f.empty() && f.back() == '/') f.pop_back();
        return f + "/BRELO.mdb";
    }

    static HRESULT Fail(std::int32_t* pResult, HRESULT hr) {
        if (pResult) *pResult = 0;
        return hr;
    }

    HRESULT Lookup(const std::u16string& language, const std::string& dbPath, const char16_t* szStringID,
                   char16_t* szGetBuffer, std::int32_t nBufSize, std::int32_t* pResult) {
        if (!pResult || !szStringID || (!szGetBuffer && nBufSize > 0)) return Fail(pResult, com::E_POINTER);
        const std::u16string key = TrimSpaces(Prefix(szStringID, 5));
        const std::u16string code = U16ToUpperAscii(language);
        std::u16string column;
        for (const LanguageColumn& l : kLanguages)
            if (code == l.code) column = l.column;

        MsgRow row;
        HRESULT hr = ReadTextRow(dbPath, "MsgString", u"msg_ID", key, column, password_, row);
        if (com::Failed(hr)) return Fail(pResult, hr);

        std::u16string text;
        if (row.found && !column.empty()) text = row.isNull ? std::u16string(u" ") : TrimSpaces(row.text);
        if (nBufSize > 0) U16CopyTo(szGetBuffer, static_cast<size_t>(nBufSize), text);
        *pResult = row.found ? 1 : 0;
        return com::S_OK;
    }

    std::u16string appPath_;
    std::u16string language_;
    std::u16string password_;
};

class Factory final : public ComObject<com::IClassFactory> {
public:
    Factory() : ComObject(com::IID_IClassFactory) {}

    HRESULT CreateInstance(com::IUnknown* outer, const com::Guid& iid, void** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        if (outer) return com::CLASS_E_NOAGGREGATION;
        auto* obj = new (std::nothrow) ClsDobrin();
        if (!obj) return com::E_OUTOFMEMORY;
        HRESULT hr = obj->QueryInterface(iid, out);
        obj->Release();
        return hr;
    }
    HRESULT LockServer(bool lock) override {
        if (lock) ++g_locks;
        else --g_locks;
        return com::S_OK;
    }
};

std::u16string GuidText(const com::Guid& g) {
    return Format(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3, g.data4[0],
                  g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
}

const std::u16string kClassesKey = u"HKEY_CURRENT_USER\\Software\\Classes";

}  // namespace
}  // namespace brelo::dobrin

using namespace brelo;
using namespace brelo::dobrin;

extern "C" __attribute__((visibility("default"))) com::HRESULT DllGetClassObject(const com::Guid* clsid,
                                                                                 const com::Guid* iid, void** out) {
    if (!clsid || !iid || !out) return com::E_POINTER;
    *out = nullptr;
    if (!(*clsid == CLSID_clsDobrin)) return com::CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) Factory();
    if (!factory) return com::E_OUTOFMEMORY;
    com::HRESULT hr = factory->QueryInterface(*iid, out);
    factory->Release();
    return hr;
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow() {
    return g_objects == 0 && g_locks == 0 ? com::S_OK : com::S_FALSE;
}

// Registers the class: CLSID\{...}\InprocServer32 names this library file,
// and the ProgID leads to the CLSID.
extern "C" __attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    const std::u16string clsid = GuidText(CLSID_clsDobrin);
    const std::u16string classKey = kClassesKey + u"\\CLSID\\" + clsid;
    const std::u16string progKey = kClassesKey + u"\\" + kProgId;
    const std::string file = OwnFile();
    bool ok = !file.empty() && reg::SetString(classKey, u"", kProgId) &&
              reg::SetString(classKey + u"\\InprocServer32", u"", Utf8ToU16(file)) &&
              reg::SetString(classKey + u"\\InprocServer32", u"ThreadingModel", u"Apartment") &&
              reg::SetString(classKey + u"\\ProgID", u"", kProgId) && reg::SetString(progKey, u"", kProgId) &&
              reg::SetString(progKey + u"\\CLSID", u"", clsid);
    return ok ? com::S_OK : com::SELFREG_E_CLASS;
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    const std::u16string clsid = GuidText(CLSID_clsDobrin);
    reg::DeleteKey(kClassesKey + u"\\CLSID\\" + clsid);
    reg::DeleteKey(kClassesKey + u"\\" + kProgId);
    return com::S_OK;
}
