// The type-safe formatter: typed arguments and their conversions, the
// parse of each printf-style conversion, padding, and the numbers
// formatted with a clamped width and precision.
#include "platform/Format.h"

#include <cmath>
#include <cstdio>

#include "platform/Text.h"

namespace brelo {

// Walks a printf-style format in UTF-16 and builds the result from tagged values, so a conversion
// letter that does not match its argument converts the value instead of misreading it. FormatV
// parses one specification at a time into a Spec and takes arguments from left to right, including
// those a '*' uses up. Numbers go through CFormatNumber, which leaves sign, base and precision to
// snprintf; Pad then applies the width, for text as well. A missing argument formats as 0 or as
// empty text.
FormatArg::FormatArg(std::string_view v) : kind_(Kind::Text), text_(Utf8ToU16(v)) {}

std::int64_t FormatArg::AsInt() const {
    switch (kind_) {
    case Kind::Int: return i_;
    case Kind::UInt:
    case Kind::Pointer: return static_cast<std::int64_t>(u_);
    // The fraction is dropped toward zero, so -2.7 gives -2; NaN and the infinities give 0.
    case Kind::Double: return std::isfinite(d_) ? static_cast<std::int64_t>(d_) : 0;
    case Kind::Text: return 0;
    }
    return 0;
}
std::uint64_t FormatArg::AsUInt() const {
    switch (kind_) {
    case Kind::Int: return static_cast<std::uint64_t>(i_);
    case Kind::UInt:
    case Kind::Pointer: return u_;
    // A negative double gives 0, while a negative Int wraps modulo 2^64: -1.0 becomes 0, but the
    // integer -1 becomes 18446744073709551615.
    case Kind::Double: return std::isfinite(d_) && d_ >= 0 ? static_cast<std::uint64_t>(d_) : 0;
    case Kind::Text: return 0;
    }
    return 0;
}
double FormatArg::AsDouble() const {
    switch (kind_) {
    case Kind::Int: return static_cast<double>(i_);
    case Kind::UInt:
    case Kind::Pointer: return static_cast<double>(u_);
    case Kind::Double: return d_;
    case Kind::Text: return 0;
    }
    return 0;
}
std::u16string FormatArg::AsText() const {
    switch (kind_) {
    case Kind::Text: return text_;
    case Kind::Int: return AsciiToU16(std::to_string(i_));
    case Kind::UInt: return AsciiToU16(std::to_string(u_));
    case Kind::Pointer: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", reinterpret_cast<void*>(static_cast<std::uintptr_t>(u_)));
        return AsciiToU16(buf);
    }
    case Kind::Double: {
        char buf[64];
        // %g keeps six significant digits, so 1234567.0 shown through %s reads 1.23457e+06.
        std::snprintf(buf, sizeof buf, "%g", d_);
        return AsciiToU16(buf);
    }
    }
    return {};
}

namespace {

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    // -1 means not given, which differs from 0: %.0f prints no decimals, while %f gets the C
    // default of six.
    int width = -1, precision = -1;
};

// A body at or above the width is appended whole, since a width only widens. Left alignment is
// tested before zero fill, so '-' wins over '0' as in C.
void Pad(std::u16string& out, const std::u16string& body, const Spec& sp, bool numeric) {
    int w = sp.width;
    if (w < 0 || static_cast<int>(body.size()) >= w) { out += body; return; }
    std::size_t fill = static_cast<std::size_t>(w) - body.size();
    if (sp.left) { out += body; out.append(fill, u' '); return; }
    if (sp.zero && numeric) {
        // zeros go after a sign or a 0x prefix
        std::size_t pre = 0;
        // "-42" at width 6 has pre 1 and fill 3 and becomes -00042; "0x1f" at width 8 becomes
        // 0x00001f.
        if (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) pre = 1;
        if (body.size() >= pre + 2 && body[pre] == u'0' && (body[pre + 1] == u'x' || body[pre + 1] == u'X')) pre += 2;
        out.append(body, 0, pre);
        out.append(fill, u'0');
        out.append(body, pre, std::u16string::npos);
        return;
    }
    out.append(fill, u' ');
    out += body;
}

// printf's own number conversions, with a clamped width/precision.
std::u16string CFormatNumber(char conv, const Spec& sp, const FormatArg* a) {
    // Holds a small format such as %+.*lld. Width, '-' and '0' stay out of it because Pad applies
    // them to the finished digits.
    char fmt[32];
    int k = 0;
    fmt[k++] = '%';
    if (sp.plus) fmt[k++] = '+';
    if (sp.space) fmt[k++] = ' ';
    if (sp.alt) fmt[k++] = '#';
    char buf[512];
    // The cap keeps the longest result inside buf: the largest double under %f has 309 digits
    // before the point, and a sign, the point and 100 decimals make that 411 characters.
    int prec = sp.precision > 100 ? 100 : sp.precision;
    if (conv == 'd' || conv == 'i') {
        std::snprintf(fmt + k, sizeof fmt - k, prec >= 0 ? ".*lld" : "lld");
        long long v = a ? a->AsInt() : 0;
        if (prec >= 0) std::snprintf(buf, sizeof buf, fmt, prec, v);
        else std::snprintf(buf, sizeof buf, fmt, v);
    } else if (conv == 'u' || conv == 'x' || conv == 'X' || conv == 'o') {
        // This call writes the conversion letter into fmt, so x with a precision yields .*llx; the
        // ll matches the type of v.
        std::snprintf(fmt + k, sizeof fmt - k, prec >= 0 ? ".*ll%c" : "ll%c", conv);
        unsigned long long v = a ? a->AsUInt() : 0;
        // A negative int shown as unsigned keeps its 32-bit form, like the original 32-bit program.
        if (a && a->kind() == FormatArg::Kind::Int && a->AsInt() < 0 && a->AsInt() >= INT32_MIN)
            v = static_cast<std::uint32_t>(a->AsInt());
        if (prec >= 0) std::snprintf(buf, sizeof buf, fmt, prec, v);
        else std::snprintf(buf, sizeof buf, fmt, v);
    } else {
        std::snprintf(fmt + k, sizeof fmt - k, prec >= 0 ? ".*%c" : "%c", conv);
        double v = a ? a->AsDouble() : 0.0;
        if (prec >= 0) std::snprintf(buf, sizeof buf, fmt, prec, v);
        else std::snprintf(buf, sizeof buf, fmt, v);
    }
    return AsciiToU16(buf);
}

}  // namespace

std::u16string FormatV(std::u16string_view f, const std::vector<FormatArg>& args) {
    std::u16string out;
    out.reserve(f.size() + 16);
    std::size_t next = 0;
    auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };
    const std::size_t n = f.size();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = f[i];
        if (c != u'%') { out.push_back(c); continue; }
        std::size_t start = i;
        if (++i >= n) { out.push_back(u'%'); break; }
        if (f[i] == u'%') { out.push_back(u'%'); continue; }
        Spec sp;
        for (; i < n; ++i) {
            char16_t g = f[i];
            if (g == u'-') sp.left = true;
            else if (g == u'+') sp.plus = true;
            else if (g == u' ') sp.space = true;
            else if (g == u'#') sp.alt = true;
            else if (g == u'0') sp.zero = true;
            else break;
        }
        // Reads a number at i and leaves dst alone when there is neither a '*' nor a digit.
        auto number = [&](int& dst) {
            if (i < n && f[i] == u'*') {
                const FormatArg* a = take();
                long long v = a ? a->AsInt() : 0;
                // A '*' width of -8 means left alignment in 8 columns; a negative '*' precision
                // becomes -1, as if none was written.
                if (v < 0 && &dst == &sp.width) { sp.left = true; v = -v; }
                dst = v < 0 ? -1 : static_cast<int>(v > 4096 ? 4096 : v);
                ++i;
                return;
            }
            if (i < n && f[i] >= u'0' && f[i] <= u'9') {
                long long v = 0;
                while (i < n && f[i] >= u'0' && f[i] <= u'9') {
                    // v stops growing before it can overflow, but the loop still consumes the
                    // digits: 99999999 stops at 999999 and is then clamped to 4096.
                    if (v < 100000) v = v * 10 + (f[i] - u'0');
                    ++i;
                }
                dst = static_cast<int>(v > 4096 ? 4096 : v);
            }
        };
        number(sp.width);
        // Zero is set first because a point without digits, as in %.f, means precision 0.
        if (i < n && f[i] == u'.') { ++i; sp.precision = 0; number(sp.precision); }
        // length modifiers
        while (i < n) {
            char16_t g = f[i];
            // Sizes are skipped because the argument carries its own type, so %hd and %lld print
            // the same.
            if (g == u'h' || g == u'l' || g == u'L' || g == u'z' || g == u'j' || g == u't' || g == u'w') { ++i; continue; }
            if (g == u'I') {
                ++i;
                // The digits belong to the modifier; left in place, the 6 of %I64d would be taken
                // for the conversion letter.
                if (i + 1 < n && ((f[i] == u'6' && f[i + 1] == u'4') || (f[i] == u'3' && f[i + 1] == u'2'))) i += 2;
                continue;
            }
            break;
        }
        // The format ended inside a specification such as "%-5", so its text is copied from the %
        // on.
        if (i >= n) { out.append(f.substr(start)); break; }
        char16_t conv = f[i];
        switch (conv) {
        case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A': {
            const FormatArg* a = take();
            Pad(out, CFormatNumber(static_cast<char>(conv), sp, a), sp, true);
            break;
        }
        case u'c': case u'C': {
            const FormatArg* a = take();
            std::u16string body;
            if (a) {
                // A zero or empty text leaves the body empty, so no NUL enters the result and only
                // padding can appear.
                if (a->kind() == FormatArg::Kind::Text) { auto t = a->AsText(); if (!t.empty()) body.push_back(t[0]); }
                else { auto v = a->AsUInt() & 0xFFFF; if (v) body.push_back(static_cast<char16_t>(v)); }
            }
            Pad(out, body, sp, false);
            break;
        }
        case u's': case u'S': {
            const FormatArg* a = take();
            std::u16string body = a ? a->AsText() : std::u16string();
            if (sp.precision >= 0 && static_cast<std::size_t>(sp.precision) < body.size()) body.resize(sp.precision);
            Pad(out, body, sp, false);
            break;
        }
        case u'p': {
            const FormatArg* a = take();
            char buf[32];
            // Two digits per pointer byte, so 255 reads 00000000000000FF in a 64-bit build.
            std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                          static_cast<unsigned long long>(a ? a->AsUInt() : 0));
            Pad(out, AsciiToU16(buf), sp, false);
            break;
        }
        case u'n':
            // The argument is still used up, so later conversions keep their own.
            take();  // never writes anywhere
            break;
        default:
            // Not a conversion: keep the text as written.
            out.append(f.substr(start, i - start + 1));
            break;
        }
    }
    return out;
}

// Widths count UTF-16 units here too, not bytes: é fills one column although UTF-8 needs two bytes
// for it.
std::string FormatV8(std::string_view format, const std::vector<FormatArg>& args) {
    return U16ToUtf8(FormatV(Utf8ToU16(format), args));
}

}  // namespace brelo
