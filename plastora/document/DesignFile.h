// The design file (".cbd"): three framed records (signature, version,
// printer setup) and then the object stream of the design in the
// framework's archive encoding: background settings and lists of the four
// card sides, the panel inversion flags, the twelve element lists, the
// field list, the magnetic section and a few design-wide flags, gated by
// the file version. The content lives in the model's program-wide state
// (element lists, field list, magnetic tracks, panel polarities); this
// layer reads and writes it and nothing else, so the virtual printer can
// read design files with the same code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/FrameRecords.h"

class Selection;

namespace brelo {
class Archive;
}

// Offsets of the frames in every design file.
inline constexpr int kVersionFrameOffset = 9;
inline constexpr int kPrinterFrameOffset = 21;
inline constexpr int kObjectStreamOffset = 25701;  // files of 1.0.30 and later

// The design-wide values that the object stream carries besides the
// model's program-wide content.
struct DesignFileExtras {
    int32_t backgroundShown[4] = {0, 0, 0, 0};  // the view's background-shown flags
    int32_t laserModule = 0;                    // read only from 1.0.22
    bool laserModuleRead = false;
    int32_t fontResolution72 = 0;               // 1: font sizes use 72 units per inch
};

enum class HeaderResult {
    Ok,
    NotDesign,  // wrong signature tag or byte
    Damaged,    // a frame cut short, or a printer frame that does not fit
};

// The frames as read.
struct DesignFileHeader {
    _tagVer version;
    std::vector<uint8_t> printerPayload;  // at most 25672 bytes
};

// Reads the signature frame alone (so the caller can refuse a foreign file
// before reading on), then the version and printer frames.
HeaderResult ReadSignatureFrame(brelo::Archive& ar);
HeaderResult ReadVersionAndPrinterFrames(brelo::Archive& ar, DesignFileHeader& header);
void WriteDesignHeader(brelo::Archive& ar, const uint8_t* block, int blockSize);

// Trace hook: called with the section names as the stream reaches them
// ("background image objects", "field", "magnetic", "Font").
using DesignTrace = std::function<void(const char16_t* section)>;

// Reads the object stream into the model's content, gated by the model's
// format version (which the caller set from the version frame). The caller
// has emptied the content first. False when the stream is damaged: the
// archive is failed and the content must be emptied again.
// `afterMagnetic` runs once the magnetic section is read, before its tracks
// are repaired.
bool ReadDesignBody(brelo::Archive& ar, DesignFileExtras& extras, const DesignTrace& trace = {},
                    const std::function<void()>& afterMagnetic = {});
// Writes the object stream at version 1.0.31. Picture laser power is
// stored scaled to 0..255 and restored afterwards.
void WriteDesignBody(brelo::Archive& ar, const DesignFileExtras& extras, const DesignTrace& trace = {});

// Laser power of pictures in the file.
int32_t LaserPowerToFile(int32_t percent);
int32_t LaserPowerFromFile(int32_t stored);

// Empties the model's design content (lists, colours, fields, tracks, flags)
// and the selection that pointed into it.
void ClearDesignContent(Selection& selection);
// The same for content no selection points into (a design read without a
// document).
void ClearDesignContent();
