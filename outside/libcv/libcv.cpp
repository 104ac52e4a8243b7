// Stand-in for the outside image library: face finding and an automatic
// colour effect on 24-bit pixel rows.
//
// Face rule: a pixel is skin-toned when R > 95, G > 40, B > 20, R > G, R > B,
// R - min(G, B) > 15 and |R - G| > 15. The face is the bounding box of the
// skin-toned pixels of the longest run of skin rows (rows holding at least
// 2 % of the width in skin pixels), when that box covers at least 1 % of the
// picture; otherwise no face is found and the rectangle is left empty.
// BRELO_LIBCV_FACE="l,t,r,b" makes every search return that rectangle
// ("none" makes every search find nothing), for tests.
//
// Automatic effect: each colour channel is stretched so that its darkest
// value becomes 0 and its brightest 255 (automatic levels); a channel with
// a single value is left as it is.
//
// Rows are top-down, blue-green-red, `stride` bytes apart. The 32-bit row
// pointer of the image description cannot hold an address of this build;
// the rows come as their own argument. BRELO_LIBCV_LOG names a file that
// receives one line per call.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "libcv/LibCvApi.h"

namespace {

struct Session {
    std::string folder;
};

void Log(const std::string& line) {
    const char* path = std::getenv("BRELO_LIBCV_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

bool Skin(const unsigned char* p) {
    const int b = p[0], g = p[1], r = p[2];
    return r > 95 && g > 40 && b > 20 && r > g && r > b && r - std::min(g, b) > 15 && std::abs(r - g) > 15;
}

void FindFace(const CVImageDesc& d, const unsigned char* rows, CVRect& face) {
    face = {0, 0, 0, 0};
    if (const char* fixed = std::getenv("BRELO_LIBCV_FACE")) {
        CVRect r{};
        if (std::sscanf(fixed, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4) face = r;
        return;
    }
    const int minRow = std::max(1, d.width / 50);
    int bestStart = -1, bestLen = 0, runStart = -1;
    for (int y = 0; y <= d.height; ++y) {
        int count = 0;
        if (y < d.height) {
            const unsigned char* row = rows + size_t(y) * d.stride;
            for (int x = 0; x < d.width; ++x) count += Skin(row + 3 * x);
        }
        if (count >= minRow && y < d.height) {
            if (runStart < 0) runStart = y;
        } else if (runStart >= 0) {
            if (y - runStart > bestLen) { bestLen = y - runStart; bestStart = runStart; }
            runStart = -1;
        }
    }
    if (bestStart < 0) return;
    int left = d.width, right = -1;
    long long skin = 0;
    for (int y = bestStart; y < bestStart + bestLen; ++y) {
        const unsigned char* row = rows + size_t(y) * d.stride;
        for (int x = 0; x < d.width; ++x)
            if (Skin(row + 3 * x)) { left = std::min(left, x); right = std::max(right, x); ++skin; }
    }
    const long long area = (long long)(right - left + 1) * bestLen;
    if (right < left || area * 100 < (long long)d.width * d.height) return;
    face = {left, bestStart, right + 1, bestStart + bestLen};
}

void AutoLevels(const CVImageDesc& d, unsigned char* rows) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int y = 0; y < d.height; ++y) {
        const unsigned char* row = rows + size_t(y) * d.stride;
        for (int x = 0; x < d.width; ++x)
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min<int>(lo[c], row[3 * x + c]);
                hi[c] = std::max<int>(hi[c], row[3 * x + c]);
            }
    }
    for (int y = 0; y < d.height; ++y) {
        unsigned char* row = rows + size_t(y) * d.stride;
        for (int x = 0; x < d.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (hi[c] > lo[c]) row[3 * x + c] = uint8_t((row[3 * x + c] - lo[c]) * 255 / (hi[c] - lo[c]));
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int CVInit(void** handle, const char* programFolder) {
    if (!handle) return -1;
    auto* s = new (std::nothrow) Session;
    if (!s) return -2;
    s->folder = programFolder ? programFolder : "";
    *handle = s;
    Log("CVInit " + s->folder);
    return 0;
}

__attribute__((visibility("default"))) int CVAutomation(void* handle, const CVImageDesc* desc, unsigned char* rows,
                                                        int flags, CVRect* face) {
    if (!handle || !desc || !rows) return -1;
    const CVImageDesc& d = *desc;
    if (d.width <= 0 || d.height <= 0 || d.bitsPerPixel != 24 || d.stride < d.width * 3) return -3;
    Log("CVAutomation " + std::to_string(d.width) + "x" + std::to_string(d.height) + " flags " +
        std::to_string(flags));
    if (flags & 1) {
        if (!face) return -1;
        FindFace(d, rows, *face);
    }
    if (flags & 2) AutoLevels(d, rows);
    return 0;
}

__attribute__((visibility("default"))) void CVUninit(void* handle) {
    delete static_cast<Session*>(handle);
    Log("CVUninit");
}

}  // extern "C"
