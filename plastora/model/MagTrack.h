// Magnetic stripe contents of a card design: four tracks of character cells
// (the JIS track and ISO tracks 1-3). Cells hold a fixed character or,
// joined into a group, a link to a data field.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/CGFld.h"

namespace brelo {
class Archive;
}

struct _tagMagCellProperty {
    uint16_t m_position = 0;
    uint16_t m_groupStart = 0;
    uint16_t m_groupLength = 1;
    int32_t m_fieldIndex = -1;   // -1 = fixed character
    int32_t m_reserved = 0;
    char16_t m_char = 0;         // 0 = empty

    virtual ~_tagMagCellProperty() = default;
    // Version-gated form; see MagTrack::Serialize.
    virtual bool Serialize(brelo::Archive& ar);
    bool IsHead() const { return m_position == m_groupStart; }
};

struct _tagMagCellInfoProperty : _tagMagCellProperty {
    int32_t m_info[4] = {0, 0, 0, 0};  // not stored
};

using MagCell = _tagMagCellInfoProperty;
using MagCellList = std::vector<MagCell>;

class MagTrack {
public:
    // Track number 0 JIS, 1-3 ISO; a new track has `length` one-cell groups.
    MagTrack(int number, int length);

    static int DefaultLength(int number);  // 69, 76, 37, 104

    int GetNumber() const { return m_number; }
    int GetLength() const { return m_length; }
    int IsEnabled() const { return m_inUse; }
    void SetEnabled(int on) { m_inUse = on; }
    int GetDensity() const { return m_density; }
    int GetStandard() const { return m_standard; }
    void SetDensity(int density) { m_density = density; }
    void SetStandard(int standard) { m_standard = standard; }
    int GetFormat() const { return m_format; }
    void SetFormat(int format) { m_format = format; }
    int GetAutoFill() const { return m_autoFill; }
    void SetAutoFill(int on) { m_autoFill = on; }
    uint8_t GetFillChar() const { return m_fillChar; }
    void SetFillChar(uint8_t c) { m_fillChar = c; }
    MagCellList& GetCellList() { return m_cells; }
    const MagCellList& GetCellList() const { return m_cells; }

    MagCell* GetCellAt(int position);
    // Head of the group holding `position`; null for an empty track.
    MagCell* FindCell(int position);
    int MergeCells(int first, int last);
    void SplitCell(int position, int clear);
    void SetCellValue(int position, const char16_t* text);
    void SetChars(const char16_t* text);
    void SwapCells(MagCellList& cells);

    // The track's text: `length` characters (up to the first empty one).
    std::u16string GetText() const;
    // The text with trailing blanks removed and, on tracks 2 and 3, inner
    // blanks written as '0'.
    std::u16string GetPaddedText() const;
    static int IsValidChar(int trackIndex, char16_t c, int hex);

    // Damaged unless the length is 1..199 and the cells add up to it.
    bool IsBroken() const;
    // Reads or writes the track; false when the archive failed or the track
    // cannot be skipped (a length that does not describe the cells stored).
    bool Serialize(brelo::Archive& ar);

    int32_t m_number;
    int32_t m_inUse = 0;
    int32_t m_length;
    int32_t m_autoFill = 1;
    uint8_t m_fillChar = '0';
    uint8_t m_legacyCoercivity = 0;
    uint8_t m_legacyValue = 0;
    int32_t m_format = 0;
    int32_t m_standard = 0;
    int32_t m_density = 0;
    std::vector<CGFld> m_linkedFields;

private:
    // Text of `length` units, empty cells as 0.
    std::u16string RawText() const;
    MagCellList m_cells;
};

class MagTrackSet {
public:
    MagTrackSet() { Create(); }
    void Create();
    void Destroy();
    void Clear();  // the JIS option is kept

    MagTrack* GetTrack(int index);
    uint8_t GetCoercivity() const { return m_coercivity; }
    uint8_t GetMode() const { return m_mode; }
    void SetCoercivity(uint8_t v) { m_coercivity = v; }
    void SetMode(uint8_t v) { m_mode = v; }
    int GetJISOption() const { return m_jisOption; }
    void SetJISOption(int v) { m_jisOption = v; }
    int RepairTracks();
    bool Serialize(brelo::Archive& ar);

    std::unique_ptr<MagTrack> m_tracks[4];
    int32_t m_jisOption = 0;
    uint8_t m_coercivity = 0;
    uint8_t m_mode = 0;
};

MagTrackSet& GetMagTrackSet();
MagTrack* GetMagTrack(int index);
