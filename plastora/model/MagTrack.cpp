// The magnetic tracks of a design: their cells of fixed characters or field
// links, default lengths, cell lookup and grouping, and the serial form
// whose sizes depend on the design's version.
#include "model/MagTrack.h"

#include "model/DocServices.h"

#include <platform/Archive.h>

#include <algorithm>

namespace {

// Stored sizes by the design's version.
bool WidePositions() { return DocVersionAtLeast(14); }
bool WideChars() { return DocVersionAtLeast(9); }
// The bytes one cell takes, which has to match what the cell's Serialize writes: 6 + 8 + 2 = 16
// from version 14, 3 + 8 + 2 = 13 for versions 9 to 13, and 3 + 8 + 1 = 12 before that. A change
// to the stored fields must be made here too, because the skip check for damaged tracks divides by
// this size.
size_t CellSerialSize() { return (WidePositions() ? 6 : 3) + 8 + (WideChars() ? 2 : 1); }

// The longest track a design may hold when read.
constexpr int kMaxReadLength = 148;

}  // namespace

// ---- cells -------------------------------------------------------------------

bool _tagMagCellProperty::Serialize(brelo::Archive& ar) {
    // Both branches must handle the same fields in the same order and under the same version
    // tests, since nothing in the stream marks where a field starts. m_info is left out on purpose
    // of the format and keeps its zeros after a read.
    if (ar.IsStoring()) {
        if (WidePositions()) {
            ar.WriteU16(m_position);
            ar.WriteU16(m_groupStart);
            ar.WriteU16(m_groupLength);
        } else {
            // One byte holds positions up to 255, which covers every track length the reader
            // accepts (148 at most).
            ar.WriteU8(uint8_t(m_position));
            ar.WriteU8(uint8_t(m_groupStart));
            ar.WriteU8(uint8_t(m_groupLength));
        }
        ar.WriteI32(m_fieldIndex);
        ar.WriteI32(m_reserved);
        if (WideChars()) ar.WriteU16(m_char); else ar.WriteU8(uint8_t(m_char));
        return ar.Ok();
    }
    if (WidePositions()) {
        m_position = ar.ReadU16();
        m_groupStart = ar.ReadU16();
        m_groupLength = ar.ReadU16();
    } else {
        m_position = ar.ReadU8();
        m_groupStart = ar.ReadU8();
        m_groupLength = ar.ReadU8();
    }
    m_fieldIndex = ar.ReadI32();
    m_reserved = ar.ReadI32();
    m_char = WideChars() ? char16_t(ar.ReadU16()) : char16_t(ar.ReadU8());
    return ar.Ok();
}

// ---- tracks ------------------------------------------------------------------

int MagTrack::DefaultLength(int number) {
    switch (number) {
    case 1: return 76;
    case 2: return 37;
    case 3: return 104;
    default: return 69;
    }
}

// Every cell starts as the head of its own group, since position and group start are equal and the
// group length defaults to 1. A negative length gives no cells but stays in m_length, so IsBroken
// reports such a track.
MagTrack::MagTrack(int number, int length) : m_number(number), m_length(length) {
    m_cells.resize(std::max(length, 0));
    for (int i = 0; i < int(m_cells.size()); ++i) {
        m_cells[i].m_position = uint16_t(i);
        m_cells[i].m_groupStart = uint16_t(i);
    }
}

MagCell* MagTrack::GetCellAt(int position) {
    if (position < 0 || position >= int(m_cells.size())) return nullptr;
    return &m_cells[position];
}

// Relies on the cells being in position order: the scan remembers the latest head and stops at the
// first cell beyond the position. With a group on cells 3 to 5, position 4 gives cell 3. A
// negative position gives null, and one past the end gives the last head.
MagCell* MagTrack::FindCell(int position) {
    MagCell* head = nullptr;
    for (MagCell& c : m_cells) {
        if (c.m_position > position) break;
        if (c.IsHead()) head = &c;
    }
    return head;
}

int MagTrack::MergeCells(int first, int last) {
    if (first < 0 || last >= int(m_cells.size()) || first > last) return 0;
    // All cells are checked before any is changed, so a refused merge leaves the track as it was.
    // Field links in the range refuse it, and so do groups that cross its edge: with a group on 2
    // to 5, merging 0 to 3 fails because 2 + 4 - 1 = 5 is beyond 3.
    for (int i = first; i <= last; ++i) {
        const MagCell& c = m_cells[i];
        if (c.m_fieldIndex != -1 || c.m_groupStart < first || c.m_groupStart + c.m_groupLength - 1 > last)
            return 0;
    }
    // Only the head's length describes the group; the other cells keep their own old length, and
    // IsBroken reads the one in the last cell.
    m_cells[first].m_groupLength = uint16_t(last - first + 1);
    for (int i = first; i <= last; ++i) m_cells[i].m_groupStart = uint16_t(first);
    return 1;
}

void MagTrack::SplitCell(int position, int clear) {
    MagCell* head = FindCell(position);
    if (!head) return;
    const int start = head->m_position;
    // A group length of 0, which Serialize gives to cells it had to reset, counts as one cell, and
    // the end is held inside the list.
    const int end = std::min<int>(start + std::max<int>(head->m_groupLength, 1), int(m_cells.size()));
    for (int i = start; i < end; ++i) {
        MagCell& c = m_cells[i];
        c.m_groupStart = c.m_position;
        c.m_groupLength = 1;
        // The field link goes in either case; `clear` decides only about the characters.
        c.m_fieldIndex = -1;
        if (clear) c.m_char = 0;
    }
}

// Works on linked groups only and stores just the first character, in the head. Null or empty text
// stores 0; fixed characters are changed through SetChars instead.
void MagTrack::SetCellValue(int position, const char16_t* text) {
    MagCell* head = FindCell(position);
    if (!head || head->m_fieldIndex == -1) return;
    head->m_char = text ? text[0] : 0;
}

void MagTrack::SetChars(const char16_t* text) {
    if (!text) return;
    // Cells beyond the end of the text keep their old characters.
    for (size_t i = 0; i < m_cells.size() && text[i]; ++i) m_cells[i].m_char = text[i];
}

void MagTrack::SwapCells(MagCellList& cells) {
    m_cells.swap(cells);
    // The length has to follow the new list, because RawText and IsBroken both compare against it.
    // The caller is left with the old cells.
    m_length = int32_t(m_cells.size());
}

std::u16string MagTrack::RawText() const {
    const int len = std::max(m_length, 0);
    std::u16string buf(len, u'\0');
    int out = 0;
    // i walks the cells and out the text; a linked group moves both by its length, so later cells
    // keep their positions. The length of -1 set for a damaged track becomes 0 and gives an empty
    // string.
    for (size_t i = 0; i < m_cells.size() && out < len;) {
        const MagCell& c = m_cells[i];
        if (c.IsHead() && c.m_fieldIndex != -1) {
            const int group = std::max<int>(c.m_groupLength, 1);
            const CGFld* f = FindFieldByIndex(c.m_fieldIndex);
            // A missing field reads as an empty value, so that the
            // characters after the group keep their places on the stripe.
            const int vlen = f ? std::clamp<int>(f->m_valueLength, 0, 1023) : 0;
            // The value is cut or padded with blanks to the group's width: "AB" in a group of four
            // gives "AB" and two blanks. A zero inside the value also becomes a blank, as it would
            // otherwise end the text in UpToNul.
            for (int k = 0; k < group && out < len; ++k)
                buf[out++] = (k < vlen && f->m_value[k]) ? f->m_value[k] : u' ';
            i += group;
        } else {
            buf[out++] = c.m_char;
            ++i;
        }
    }
    return buf;
}

// Without a zero, find gives npos and substr then returns the whole string.
static std::u16string UpToNul(const std::u16string& s) { return s.substr(0, s.find(u'\0')); }

std::u16string MagTrack::GetText() const { return UpToNul(RawText()); }

std::u16string MagTrack::GetPaddedText() const {
    std::u16string buf = RawText();
    bool trailing = true;
    for (int i = int(buf.size()) - 2; i >= 0; --i) {
        if (buf[i] == u' ') {
            if (trailing) buf[i] = 0;
            else if (m_number == 2 || m_number == 3) buf[i] = u'0';
        } else {
            trailing = false;
        }
    }
    return UpToNul(buf);
}

// The hex test comes first and ignores the track; it takes upper-case digits only. Otherwise the
// start and end sentinels of the ISO tracks are refused, '%' and '?' on track 1, ';' and '?' on
// tracks 2 and 3, because they frame the data on the stripe.
int MagTrack::IsValidChar(int trackIndex, char16_t c, int hex) {
    if (hex) return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    switch (trackIndex) {
    case 0: return c != 0x7F;
    case 1:
        if (c == u'%' || c == u'?' || c == u'\\') return 0;
        return (c >= 0x20 && c <= 0x5F) || c == 0xA5;
    case 2:
    case 3:
        if (c == u';' || c == u'?') return 0;
        return std::u16string_view(u"0123456789:;<=>?").find(c) != std::u16string_view::npos;
    default: return 0;
    }
}

bool MagTrack::IsBroken() const {
    if (m_length < 1 || m_length > 199 || m_cells.empty()) return true;
    const MagCell& last = m_cells.back();
    // Looks at the last cell alone: on a 37-cell track it is at position 36 with length 1, and 36
    // + 1 matches.
    return last.m_position + last.m_groupLength != m_length;
}

bool MagTrack::Serialize(brelo::Archive& ar) {
    const bool modern = DocVersionAtLeast(15);
    if (ar.IsStoring()) {
        ar.WriteI32(m_inUse);
        ar.WriteI32(int32_t(m_cells.size()));
        ar.WriteI32(m_autoFill);
        ar.WriteU8(m_fillChar);
        // Two values share one byte: coercivity 1 and value 2 give 1 * 3 + 2 = 5, and reading gets
        // them back from 5 > 2 and 5 % 3 = 2. This holds only while the value stays within 0 to 2.
        if (!modern) ar.WriteU8(uint8_t(m_legacyCoercivity * 3 + m_legacyValue));
        for (MagCell& c : m_cells) c.Serialize(ar);
        return ar.Ok();
    }
    m_inUse = ar.ReadI32();
    const int32_t length = ar.ReadI32();
    m_autoFill = ar.ReadI32();
    m_fillChar = ar.ReadU8();
    if (!modern) {
        const uint8_t b = ar.ReadU8();
        m_legacyCoercivity = b > 2;
        m_legacyValue = b % 3;
    }
    if (!ar.Ok()) return false;
    if (length < 1 || length > kMaxReadLength) {
        // A damaged track: its cells are skipped so that the following
        // sections still read; a length that cannot describe stored cells
        // leaves nothing to skip to.
        if (length < 0 || size_t(length) > ar.Remaining() / CellSerialSize()) {
            ar.Fail("magnetic track length cannot be skipped");
            return false;
        }
        MagCell skip;
        for (int i = 0; i < length; ++i) skip.Serialize(ar);
        // The -1 marks the track as damaged while the read still succeeds; MagTrackSet::Serialize
        // looks for it once all four tracks are read.
        m_length = -1;
        m_cells.clear();
        return ar.Ok();
    }
    // Reads into a local list, so a failing archive leaves the track's old cells in place.
    MagCellList cells(length);
    for (MagCell& c : cells) c.Serialize(ar);
    if (!ar.Ok()) return false;
    int lastHead = 0;
    for (int i = 0; i < length; ++i) {
        MagCell& c = cells[i];
        // A cell whose stored position differs from its index is reset to an empty head of group
        // length 0. If that is the last cell, IsBroken reports the track.
        if (c.m_position != i) {
            c.m_position = c.m_groupStart = uint16_t(i);
            c.m_groupLength = 0;
            c.m_fieldIndex = -1;
            c.m_reserved = 0;
            c.m_char = 0;
        }
        // A member must point to the nearest head before it. If cell 5 names group start 2 while
        // the last head is 4, it becomes a head itself.
        if (c.IsHead()) lastHead = i;
        else if (c.m_groupStart != lastHead) { c.m_groupStart = c.m_position; lastHead = i; }
        if (c.m_fieldIndex < -1) c.m_fieldIndex = -1;
        if (c.m_reserved != 0) c.m_reserved = 0;
    }
    m_cells.swap(cells);
    m_length = length;
    return true;
}

// ---- the set -----------------------------------------------------------------

void MagTrackSet::Create() {
    for (int i = 0; i < 4; ++i) m_tracks[i] = std::make_unique<MagTrack>(i, MagTrack::DefaultLength(i));
    m_coercivity = 0;
    m_mode = 0;
}

void MagTrackSet::Destroy() {
    for (auto& t : m_tracks) t.reset();
}

// Replaces all four track objects, so pointers taken earlier from GetTrack no longer hold.
void MagTrackSet::Clear() {
    Destroy();
    Create();
}

MagTrack* MagTrackSet::GetTrack(int index) {
    return (index >= 0 && index < 4) ? m_tracks[index].get() : nullptr;
}

int MagTrackSet::RepairTracks() {
    int repaired = 0;
    for (int index : {1, 2, 3, 0}) {
        MagTrack* t = m_tracks[index].get();
        if (!t || !t->IsEnabled() || !t->IsBroken()) continue;
        // Must be read before the next line, which destroys the track t points to. Only this flag
        // carries over; cells, length and fill settings return to their defaults.
        const int inUse = t->m_inUse;
        m_tracks[index] = std::make_unique<MagTrack>(index, MagTrack::DefaultLength(index));
        m_tracks[index]->m_inUse = inUse;
        ++repaired;
    }
    return repaired;
}

bool MagTrackSet::Serialize(brelo::Archive& ar) {
    const bool modern = DocVersionAtLeast(15);
    if (ar.IsStoring()) {
        // Older designs still get these two bytes, as zeros, so the layout stays the same; their
        // coercivity is stored in each track instead.
        ar.WriteU8(modern ? m_coercivity : 0);
        ar.WriteU8(modern ? m_mode : 0);
        for (auto& t : m_tracks) {
            if (t) t->Serialize(ar);
        }
        return ar.Ok();
    }
    const uint8_t coercivity = ar.ReadU8();
    const uint8_t mode = ar.ReadU8();
    std::unique_ptr<MagTrack> read[4];
    for (int i = 0; i < 4; ++i) {
        read[i] = std::make_unique<MagTrack>(i, MagTrack::DefaultLength(i));
        if (!ar.Ok() || !read[i]->Serialize(ar)) return false;  // the set keeps its tracks
    }
    for (int i = 0; i < 4; ++i) m_tracks[i] = std::move(read[i]);
    if (modern) {
        m_coercivity = coercivity;
        m_mode = mode;
    } else {
        m_mode = 0;
    }
    bool damaged = false;
    for (auto& t : m_tracks) damaged = damaged || t->GetLength() == -1;
    // One damaged track resets the whole set. The result is still true, because the archive stands
    // after the tracks and the next section can be read.
    if (damaged) {
        Clear();
        return true;
    }
    // Older designs hold coercivity per track, the set only one value. The enabled tracks decide:
    // all high gives 1, all low or none enabled gives 0, and a mixture clears the set.
    if (!modern) {
        bool high = false, low = false;
        for (auto& t : m_tracks) {
            if (!t->IsEnabled()) continue;
            (t->m_legacyCoercivity ? high : low) = true;
        }
        if (high && low) {
            Clear();
            m_coercivity = 0;
        } else {
            m_coercivity = high ? 1 : 0;
        }
    }
    return true;
}

MagTrackSet& GetMagTrackSet() {
    // Built on the first call and shared by all callers.
    static MagTrackSet set;
    return set;
}

MagTrack* GetMagTrack(int index) { return GetMagTrackSet().GetTrack(index); }
