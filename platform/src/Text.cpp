// UTF-16 helpers: conversions from and to UTF-8 and ASCII, lengths and
// copies of fixed records, ASCII case changes and comparisons, integer
// reading, trimming, and little-endian bytes.
#include "platform/Text.h"

#include <algorithm>

namespace brelo {

std::u16string Utf8ToU16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto cont = [&](std::size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F); len = 2;
            if (cp < 0x80) cp = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); len = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        } else { cp = 0xFFFD; len = 1; }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string U16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string AsciiToU16(std::string_view s) {
    std::u16string out(s.size(), u'\0');
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<unsigned char>(s[i]);
    return out;
}

std::size_t U16Length(const char16_t* t, std::size_t cap) {
    if (!t) return 0;
    std::size_t n = 0;
    while (n < cap && t[n]) ++n;
    return n;
}

std::size_t U16CopyTo(char16_t* dest, std::size_t cap, std::u16string_view text) {
    if (!dest || cap == 0) return 0;
    std::size_t n = std::min(cap - 1, text.size());
    std::copy_n(text.data(), n, dest);
    dest[n] = 0;
    return n;
}

std::u16string U16FromFixed(const char16_t* t, std::size_t cap) {
    return std::u16string(t, U16Length(t, cap));
}

static char16_t UpperA(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
static char16_t LowerA(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string U16ToUpperAscii(std::u16string_view t) {
    std::u16string r(t);
    for (auto& c : r) c = UpperA(c);
    return r;
}
std::u16string U16ToLowerAscii(std::u16string_view t) {
    std::u16string r(t);
    for (auto& c : r) c = LowerA(c);
    return r;
}
bool U16EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperA(a[i]) != UpperA(b[i])) return false;
    return true;
}
int U16CompareNoCase(std::u16string_view a, std::u16string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = UpperA(a[i]), y = UpperA(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

long long U16ToInt(std::u16string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) { neg = t[i] == u'-'; ++i; }
    long long v = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
        if (v < 922337203685477580LL) v = v * 10 + (t[i] - u'0');
        ++i;
    }
    return neg ? -v : v;
}

int U16LeadingInt(std::u16string_view t, bool* digits) {
    constexpr long long kLimit = 1LL << 31;  // one past INT_MAX: enough for INT_MIN
    std::size_t i = 0;
    auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < t.size() && blank(t[i])) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) neg = t[i++] == u'-';
    const std::size_t first = i;
    long long v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) v = std::min(v * 10 + (t[i] - u'0'), kLimit);
    if (digits) *digits = i > first;
    if (neg) return static_cast<int>(-v);
    return static_cast<int>(std::min(v, kLimit - 1));
}

std::u16string_view U16TrimView(std::u16string_view t) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    std::size_t b = 0, e = t.size();
    while (b < e && blank(t[b])) ++b;
    while (e > b && blank(t[e - 1])) --e;
    return t.substr(b, e - b);
}

std::u16string U16Trim(std::u16string_view t) { return std::u16string(U16TrimView(t)); }

}  // namespace brelo

namespace brelo {

std::string U16ToLEBytes(std::u16string_view text) {
    std::string b(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        b[2 * i] = static_cast<char>(text[i] & 0xFF);
        b[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return b;
}

std::u16string U16FromLEBytes(std::string_view bytes) {
    std::u16string s(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return s;
}

}  // namespace brelo
