// The frame shared by the two printer library binders: the loaded module,
// the one open device, the last result, and the forms in which forwarders
// call the library. A forwarder is a test, one indirect call and a store;
// it allocates nothing.
#pragma once
#include <atomic>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/DynLib.h"
#include "printlib/BreloTypes.h"

namespace brelo::printlib {

// The entry kinds of the tables as flags: optional, bound without the
// pointer trace, and bringing a name of its own (the second member of a
// name bound twice does not).
constexpr bool kOptREQ = false, kOptREQ2 = false, kOptOPT = true, kOptOPTQ = true;
constexpr bool kQuietREQ = false, kQuietREQ2 = false, kQuietOPT = false, kQuietOPTQ = true;
constexpr bool kNameREQ = true, kNameREQ2 = false, kNameOPT = true, kNameOPTQ = true;

class BinderFrame {
public:
    BinderFrame(const BinderFrame&) = delete;
    BinderFrame& operator=(const BinderFrame&) = delete;

    bool IsLoaded() const { return m_hModule != nullptr; }
    bool IsOpened() const { return IsLoaded() && m_hDevice != 0; }
    // Result of the last forwarded call, or -1 after a refusal.
    std::int32_t GetLastResult() const { return m_nLastResult.load(std::memory_order_relaxed); }
    // The handle of the open device (0 when none).
    BHANDLE DeviceHandle() const { return m_hDevice; }

protected:
    BinderFrame() = default;
    ~BinderFrame() = default;

    std::int32_t Keep(std::int32_t r) {
        m_nLastResult.store(r, std::memory_order_relaxed);
        return r;
    }
    std::int32_t Refuse() { return Keep(BL_REFUSED); }

    // Standard form: refused without a device or an entry; handle first.
    template <class... P, class... A>
    std::int32_t FwdSTD(std::int32_t (*fn)(BHANDLE, P...), A&&... a) {
        if (m_hDevice == 0 || fn == nullptr) return Refuse();
        return Keep(fn(m_hDevice, std::forward<A>(a)...));
    }
    // Device lists and information: no device, no handle; a missing entry
    // answers -1 and leaves the last result as it was.
    template <class... P, class... A>
    std::int32_t FwdLIST(std::int32_t (*fn)(P...), A&&... a) {
        if (fn == nullptr) return BL_REFUSED;
        return Keep(fn(std::forward<A>(a)...));
    }
    // Opening: one device per instance; the library writes the handle.
    template <class... P, class... A>
    std::int32_t FwdOPEN(std::int32_t (*fn)(BHANDLE*, P...), A&&... a) {
        if (m_hDevice != 0 || fn == nullptr) return Refuse();
        return Keep(fn(&m_hDevice, std::forward<A>(a)...));
    }
    // Opening for printing: no test of the handle; the library writes it.
    template <class... P, class... A>
    std::int32_t FwdDCLOPEN(std::int32_t (*fn)(BHANDLE*, P...), A&&... a) {
        if (fn == nullptr) return Refuse();
        return Keep(fn(&m_hDevice, std::forward<A>(a)...));
    }
    // Closing: the handle is cleared whatever the library answered.
    std::int32_t FwdCLOSE(std::int32_t (*fn)(BHANDLE)) {
        if (m_hDevice == 0 || fn == nullptr) return Refuse();
        const std::int32_t r = fn(m_hDevice);
        m_hDevice = 0;
        return Keep(r);
    }
    // No device test and no handle (laser unit, network and bit-mode queries).
    template <class... P, class... A>
    std::int32_t FwdNOHANDLE(std::int32_t (*fn)(P...), A&&... a) {
        if (fn == nullptr) return Refuse();
        return Keep(fn(std::forward<A>(a)...));
    }
    // The handle passed without a device test (0 when none is open).
    template <class... P, class... A>
    std::int32_t FwdHANDLE(std::int32_t (*fn)(BHANDLE, P...), A&&... a) {
        if (fn == nullptr) return Refuse();
        return Keep(fn(m_hDevice, std::forward<A>(a)...));
    }
    // Standard form with a constant 0 behind the caller's one argument.
    template <class T>
    std::int32_t FwdCONST0(std::int32_t (*fn)(BHANDLE, T, std::int32_t), T a) {
        if (m_hDevice == 0 || fn == nullptr) return Refuse();
        return Keep(fn(m_hDevice, a, 0));
    }

    // Opens the library file; false when it cannot be loaded. A binder that
    // was loaded keeps its library mapped until the new handle is taken.
    bool OpenModule(std::u16string_view path);
    void CloseModule() { m_hModule.reset(); }
    void* Symbol(const char* name) const { return m_hModule ? m_hModule->Symbol(name) : nullptr; }

    std::unique_ptr<brelo::DynLib> m_hModule;  // null while not loaded
    BHANDLE m_hDevice = 0;
    char16_t m_szText[16] = {};
    std::atomic<std::int32_t> m_nLastResult{0};
};

}  // namespace brelo::printlib

// Forwarder declarations for the entry tables, one macro per form.
#define BRELO_FWD_TEMPLATE(Form, Name)                              \
    template <class... A>                                           \
    std::int32_t Name(A&&... a) {                                   \
        return Fwd##Form(m_pfn##Name, std::forward<A>(a)...);       \
    }
#define BRELO_FWD_STD(Name) BRELO_FWD_TEMPLATE(STD, Name)
#define BRELO_FWD_LIST(Name) BRELO_FWD_TEMPLATE(LIST, Name)
#define BRELO_FWD_OPEN(Name) BRELO_FWD_TEMPLATE(OPEN, Name)
#define BRELO_FWD_DCLOPEN(Name) BRELO_FWD_TEMPLATE(DCLOPEN, Name)
#define BRELO_FWD_NOHANDLE(Name) BRELO_FWD_TEMPLATE(NOHANDLE, Name)
#define BRELO_FWD_HANDLE(Name) BRELO_FWD_TEMPLATE(HANDLE, Name)
#define BRELO_FWD_CONST0(Name) BRELO_FWD_TEMPLATE(CONST0, Name)
#define BRELO_FWD_CLOSE(Name) \
    std::int32_t Name() { return FwdCLOSE(m_pfn##Name); }
// Forms written out by hand in the class (or without a forwarder).
#define BRELO_FWD_VERSION(Name)
#define BRELO_FWD_NONE(Name)

// Counting a table: 0 TABLE(BRELO_COUNT_ENTRY) is its number of entries.
#define BRELO_COUNT_ENTRY(num, exp, Name, kind, form, params) +1
#define BRELO_COUNT_NAME(num, exp, Name, kind, form, params) +(brelo::printlib::kName##kind ? 1 : 0)
#define BRELO_COUNT_OPTIONAL(num, exp, Name, kind, form, params) +(brelo::printlib::kOpt##kind ? 1 : 0)

#define BRELO_DECLARE_MEMBER(num, exp, Name, kind, form, params) std::int32_t(*m_pfn##Name) params = nullptr;
#define BRELO_DECLARE_FORWARDER(num, exp, Name, kind, form, params) BRELO_FWD_##form(Name)
