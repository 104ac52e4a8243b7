// Example client of libWendrix.so: prints the outline of a short text, one
// point a line ("<type> <x> <y>", type d: start of a figure, n: line to,
// 3: line that closes its figure).
//   WendrixOutline <text> [face] [height]     face default "Arial", height 48
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "wendrix/Wendrix.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: WendrixOutline <text> [face] [height]\n");
        return 1;
    }
    const std::string library = brelo::ProgramFolder() + "libWendrix.so";
    void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    using Fn = decltype(&GetCoorFromSz);
    const auto outline = reinterpret_cast<Fn>(dlsym(lib, "GetCoorFromSz"));
    if (outline == nullptr) {
        std::fprintf(stderr, "GetCoorFromSz is missing from %s\n", library.c_str());
        return 1;
    }
    LOGFONTW font{};
    font.lfHeight = -(argc > 3 ? std::atoi(argv[3]) : 48);
    font.lfWeight = 400;
    brelo::U16CopyTo(font.lfFaceName, 32, brelo::Utf8ToU16(argc > 2 ? argv[2] : "Arial"));
    const std::u16string text = brelo::Utf8ToU16(argv[1]);
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t count = 0;
    outline(&font, text.c_str(), length, nullptr, nullptr, &count);  // measures
    if (count < 0) {
        std::fprintf(stderr, "the font cannot be made\n");
        return 1;
    }
    std::vector<POINT> points(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> types(static_cast<std::size_t>(count));
    outline(&font, text.c_str(), length, points.data(), types.data(), &count);
    std::printf("%d points\n", count);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t t = types[static_cast<std::size_t>(i)];
        std::printf("%c %d %d\n", t == 3 ? '3' : static_cast<char>(t), points[static_cast<std::size_t>(i)].x,
                    points[static_cast<std::size_t>(i)].y);
    }
    dlclose(lib);
    return 0;
}
