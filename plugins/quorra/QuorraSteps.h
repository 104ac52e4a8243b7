// The MIFARE Classic 1K plug-in: the block areas and keys of its settings
// file, and the reader frames of its steps.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/PluginFrame.h"

namespace quorra {

using brelo::plugin::Bytes;

// Start block S, start byte s, end block E and end byte e of an area.
struct Area {
    int S = 0, s = 0, E = 0, e = 0;
    bool operator==(const Area&) const = default;
};

// Reads "block4", "4-06", "block4.3-block6.10" and the like; the values a
// text of another shape does not reach stay 0.
Area ParseArea(std::u16string_view text);
// Bytes the area covers in data blocks: (E - S) * 16 - s + e + 1.
int AreaSize(const Area& a);
// The checks of a section's area, in order; `fieldLength` < 0 skips the
// length check of read sections. A write area of one block that is a
// sector trailer is refused.
bool AreaAccepted(const Area& a, long long fieldLength);
// Pairs of hexadecimal digits ('0'-'9', 'A'-'F'; any other character counts
// as 0), a single blank after a pair skipped; at most `capacity` bytes.
// Returns the number of whole pairs stored.
int ParseHexBytes(std::u16string_view text, std::uint8_t* out, int capacity = 128);
// The "Key" value with blanks and tabs removed.
std::u16string KeyDigits(std::u16string_view key);

// One block of a write: the card block, its byte range and where its bytes
// start in the field.
struct BlockPlan {
    int block, first, last;
    std::size_t fieldOffset;
    bool authenticate;  // a new sector: load the key (and authenticate) first
};
// The blocks a write of the area touches, in order. A single-block area is
// its block as it stands; a longer one counts data blocks and steps over
// sector trailers, authenticating again for each new sector.
std::vector<BlockPlan> PlanBlocks(const Area& a);

class Quorra final : public brelo::plugin::WorkerPlugin {
public:
    Quorra();
    ~Quorra() override;

    enum class Reader { PcSc, Duali };

protected:
    const char16_t* DisplayName() const override { return u"Quorra_Mifare1K"; }
    const char16_t* Description() const override { return u"Mifare1K Sample"; }
    void ChooseReader(std::u16string_view readerName) override;
    bool WriteSection(const std::u16string& section) override;
    bool ReadBlockSection(const std::u16string& section) override;
    void ReadUidSection(const std::u16string& section) override;

private:
    struct Keys {
        std::uint8_t key[6];
        std::uint8_t type;      // PC/SC-style key type byte (60 A, 61 B, else 00)
        std::uint8_t selector;  // DUALi key selector (00 A, 04 B, else 00)
    };
    // The area, key and key choice of a section; false when a check fails.
    bool SectionSettings(const std::u16string& section, long long fieldLength, Area& area, Keys& keys);
    bool Authenticate(const Keys& keys, int block);
    bool ReadBlock(const Keys& keys, int block, Bytes& data);
    bool WriteBlock(const Keys& keys, int block, const Bytes& image);
    // Writes one block of the area; `same` is cleared when it read back
    // different.
    bool WriteAreaBlock(const Keys& keys, const BlockPlan& p, const Bytes& field, bool& same);

    Reader reader_ = Reader::PcSc;
    brelo::plugin::PluginLog log_{"quorra.log"};
};

}  // namespace quorra
