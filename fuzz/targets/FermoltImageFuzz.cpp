// Fermolt's firmware image files: the size check of the read, the marker
// search that tells which module an image is for, and the download buffer
// (header, CRC and the blocks that go out) built from an accepted image.
#include "Firmware.h"
#include "FuzzSupport.h"

using namespace fermolt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = brelo::fuzz::ScratchPath("firmware.bin");
    if (!brelo::fuzz::WriteBytes(path, data, size)) return 0;
    std::vector<std::uint8_t> image;
    if (ReadImageFile(path, image) != ImageRead::Ok) return 0;
    DetectImageKind(image);
    for (std::uint8_t type = 0x10; type <= 0x90; type += 0x10) {
        for (std::uint8_t sub : {kSubHopper, kSubController, kSubNone}) {
            if (!IsImageFor(type, sub, image)) continue;
            const std::vector<std::uint8_t> download = BuildDownload(type, sub, image);
            // The buffer goes out in blocks of at most 0x8000 bytes.
            std::uint32_t crc = 0;
            for (std::size_t at = 0; at < download.size(); at += 0x8000)
                crc = UpdateCRC32(crc, download.data() + at, std::min<std::size_t>(0x8000, download.size() - at));
        }
    }
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    bool ok = true;
    const struct {
        const char* name;
        const char* marker;
        std::uint8_t type;
    } images[] = {{"hopper.bin", "Brelo P Hopper/Stacker ver 1.20", 0x10},
                  {"laminator.bin", "Brelo P Laminator ver 2.01", 0x50},
                  {"flipper.bin", "Brelo P Flipper ver 1.07", 0x60}};
    for (const auto& i : images) {
        std::vector<std::uint8_t> image(2048);
        for (std::size_t k = 0; k < image.size(); ++k) image[k] = std::uint8_t(k * 7 + 3);
        const std::string marker = i.marker;
        std::copy(marker.begin(), marker.end(), image.begin() + 600);
        ok &= brelo::fuzz::WriteSeed(folder, i.name, std::string(image.begin(), image.end()));
        const auto download = BuildDownload(i.type, kSubNone, image);
        ok &= brelo::fuzz::WriteSeed(folder, std::string("download-") + i.name,
                                     std::string(download.begin(), download.end()));
    }
    return ok ? 0 : 1;
}
