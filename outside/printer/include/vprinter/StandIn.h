// Helpers for the stand-in printer libraries built over the virtual printer.
#pragma once
#include <algorithm>
#include <string>
#include <utility>

#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {

// One logged call on the printer's model.
template <class F>
std::int32_t Run(const char* entry, BHANDLE h, std::string args, F&& op) {
    return VirtualPrinter::Instance().Call(entry, h, std::move(args), std::forward<F>(op));
}

// One logged call on the device behind an open handle.
template <class F>
std::int32_t OnDevice(const char* entry, BHANDLE h, std::string args, F&& op) {
    return Run(entry, h, std::move(args), [&](Model& m) -> std::int32_t {
        std::int32_t err = BL_OK;
        Device* d = m.DeviceOf(h, err);
        if (d == nullptr) return err;
        return op(m, *d);
    });
}

// Copies a text into a caller's buffer of `*length` characters (terminator
// included); the length becomes the number of characters given back.
inline std::int32_t GiveText(const std::u16string& text, std::int32_t* length, char16_t* out) {
    if (length == nullptr || out == nullptr) return BL_F_INVALIDPARAM;
    if (*length <= 0 || static_cast<std::size_t>(*length) <= text.size()) return BL_F_INSUFFICIENTBUF;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    *length = static_cast<std::int32_t>(text.size());
    return BL_OK;
}

// What every entry that the virtual printer does not offer yet answers.
inline std::int32_t NotSupported(const char* entry) {
    return Run(entry, 0, std::string(), [](Model&) { return BL_F_NOTSUPPORTYET; });
}

}  // namespace brelo::vprinter

// Weak definitions of every exported name: a library's own definition of an
// entry replaces its default at link time. Names bound twice are defined once.
#define BRELO_STANDIN_DEFAULT_REQ(exp, params) \
    extern "C" __attribute__((weak)) std::int32_t exp params { return brelo::vprinter::NotSupported(#exp); }
#define BRELO_STANDIN_DEFAULT_OPT(exp, params) BRELO_STANDIN_DEFAULT_REQ(exp, params)
#define BRELO_STANDIN_DEFAULT_OPTQ(exp, params) BRELO_STANDIN_DEFAULT_REQ(exp, params)
#define BRELO_STANDIN_DEFAULT_REQ2(exp, params)
#define BRELO_STANDIN_DEFAULT(num, exp, Name, kind, form, params) BRELO_STANDIN_DEFAULT_##kind(exp, params)
