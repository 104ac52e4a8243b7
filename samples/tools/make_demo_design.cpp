// Writes the demo project's design file: an empty design of the current
// format (1.0.31) with a zeroed printer set-up, written with the object
// model's own frame and archive records.
//   make_demo_design <path.cbd>
#include <cstdio>
#include <vector>

#include "model/FrameRecords.h"
#include "model/MagTrack.h"
#include "platform/Archive.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_demo_design <path.cbd>\n");
        return 2;
    }
    brelo::Archive ar;
    _tagFrameSignature sig;
    _tagFrameVersion ver;
    std::vector<uint8_t> block(kDocDevBlockSize, 0);
    _tagFramePrinter prn(block.data(), kDocDevBlockSize);
    prn.m_length = kFrameLengthBias + kDocDevBlockSize;
    if (!sig.Serialize(ar) || !ver.Serialize(ar) || !prn.Serialize(ar)) return 1;
    // Side backgrounds: shown flag 0, colour white, for the four sides.
    for (int side = 0; side < 4; ++side) {
        ar.WriteI32(0);
        ar.WriteU32(0x00FFFFFF);
    }
    for (int side = 0; side < 4; ++side) ar.WriteCount(0);   // background lists
    ar.WriteI32(0);                                          // black-panel inversion
    ar.WriteI32(0);                                          // overlay inversion
    for (int list = 0; list < 12; ++list) ar.WriteCount(0);  // element lists
    ar.WriteCount(0);                                        // field list
    MagTrackSet tracks;
    if (!tracks.Serialize(ar)) return 1;
    ar.WriteI32(0);  // laser module
    ar.WriteI32(0);  // font resolution: 96 units per inch
    for (int i = 0; i < 100; ++i) ar.WriteU32(0);
    if (!ar.Ok()) return 1;
    const auto& bytes = ar.Bytes();
    return brelo::WriteFileAtomic(argv[1], std::string(bytes.begin(), bytes.end())) ? 0 : 1;
}
