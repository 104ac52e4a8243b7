// The system code page setting and the iconv conversions between UTF-16
// and it, with a replacement for each unit that does not convert.
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "platform/Text.h"

namespace brelo {

namespace {
std::mutex g_cpMutex;
std::string g_codePage;

bool Known(const std::string& name) {
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

// Runs one iconv conversion. On an invalid or unconvertible input unit,
// `onBad` appends a replacement to the output and the input skips
// `badInputStep` bytes.
std::string Convert(const char* to, const char* from, std::string_view in, std::size_t badInputStep,
                    const std::string& replacement, bool* lossless) {
    if (lossless) *lossless = true;
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (lossless) *lossless = false;
        return out;
    }
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ (not representable / invalid) or EINVAL (cut sequence).
        if (lossless) *lossless = false;
        out += replacement;
        std::size_t step = badInputStep < srcLeft ? badInputStep : srcLeft;
        src += step;
        srcLeft -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string SystemCodePage() {
    std::lock_guard<std::mutex> lock(g_cpMutex);
    if (g_codePage.empty()) {
        const char* env = std::getenv("BRELO_CODEPAGE");
        g_codePage = (env && *env && Known(env)) ? std::string(env) : std::string("WINDOWS-1252");
    }
    return g_codePage;
}

bool SetSystemCodePage(const std::string& name) {
    if (name.empty() || !Known(name)) return false;
    std::lock_guard<std::mutex> lock(g_cpMutex);
    g_codePage = name;
    return true;
}

std::u16string CodePageToU16(std::string_view bytes, const std::string& codePage) {
    return U16FromLEBytes(Convert("UTF-16LE", codePage.c_str(), bytes, 1, std::string("\xFD\xFF", 2), nullptr));
}

std::string U16ToCodePage(std::u16string_view text, const std::string& codePage, bool* lossless) {
    // A unit that cannot be encoded is skipped two bytes (one UTF-16 unit)
    // at a time; a surrogate pair thus gives two '?', as the system does.
    return Convert(codePage.c_str(), "UTF-16LE", U16ToLEBytes(text), 2, "?", lossless);
}

std::u16string AnsiToU16(std::string_view bytes) { return CodePageToU16(bytes, SystemCodePage()); }

std::string U16ToAnsi(std::u16string_view text, bool* lossless) {
    return U16ToCodePage(text, SystemCodePage(), lossless);
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

}  // namespace brelo
