// The MIFARE Classic 1K plug-in: writes card fields into data blocks and
// reads blocks or the UID back into output records, through the host's
// transmit callback, in the PC/SC-style or the DUALi reader's frames.
#include "QuorraSteps.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Text.h"

namespace quorra {

namespace {

constexpr int kBlockBytes = 16;
// Block 63 is the trailer of the last of the card's 16 sectors, so 62 is the highest block that
// can hold field data.
constexpr int kLastDataBlock = 62;

// Anything but one or two characters gives 0. An overlong number such as "123" thus becomes block
// 0, which AreaAccepted refuses, rather than a cut-off block number.
int Number(std::u16string_view piece) {
    if (piece.empty() || piece.size() > 2) return 0;
    return static_cast<int>(brelo::U16ToInt(piece));
}

// One or two characters after an end, as the last number of an area is read.
std::u16string_view Tail(std::u16string_view rest) { return rest.size() == 1 ? rest : rest.substr(0, 2); }

// The PC/SC-style reply carries its status in its last two bytes, behind any data. The length test
// comes first because the indexes would wrap on a shorter reply.
bool Ends9000(const Bytes& r) { return r.size() >= 2 && r[r.size() - 2] == 0x90 && r[r.size() - 1] == 0x00; }
// The DUALi reply carries its status in front, so its data start at byte 1.
bool DualiAccepted(const Bytes& r) { return !r.empty() && r[0] == 0x00; }

}  // namespace

// Once every "block" is gone, only the positions of dots and dashes decide the shape:
// "block4.3-block6.10" becomes "4.3-6.10" and gives S=4, s=3, E=6, e=10.
Area ParseArea(std::u16string_view text) {
    std::u16string t(text);
    // After an erase `at` stays put, since the following text has moved into its place; the bound
    // is taken anew from the shortened text on each pass.
    for (std::size_t at = 0; at + 5 <= t.size();) {
        if (brelo::U16EqualsNoCase(std::u16string_view(t).substr(at, 5), u"block")) t.erase(at, 5);
        else ++at;
    }
    const std::u16string_view v(t);
    Area a;
    const std::size_t dot = v.find(u'.');
    const std::size_t dash = v.find(u'-');
    if (dot != std::u16string_view::npos) {
        a.S = Number(v.substr(0, dot));
        const std::size_t dash2 = v.find(u'-', dot + 1);
        if (dash2 == std::u16string_view::npos) return a;
        a.s = Number(v.substr(dot + 1, dash2 - dot - 1));
        const std::size_t dot2 = v.find(u'.', dash2 + 1);
        // "4.3-6" ends here with E still 0. Its size, (0 - 4) * 16 - 3 + 0 + 1 = -66, makes
        // AreaAccepted refuse it.
        if (dot2 == std::u16string_view::npos) return a;
        a.E = Number(v.substr(dash2 + 1, dot2 - dash2 - 1));
        a.e = Number(Tail(v.substr(dot2 + 1)));
    } else if (dash == 1 || dash == 2) {
        a.S = Number(v.substr(0, dash));
        a.E = Number(Tail(v.substr(dash + 1)));
        a.e = 15;
    } else if (v.size() == 1 || v.size() == 2) {
        a.S = a.E = Number(v);
        a.e = 15;
    }
    return a;
}

// For 4.3-6.10 this is 2 * 16 - 3 + 10 + 1 = 40, the sum of 13, 16 and 11 bytes in its three
// blocks.
int AreaSize(const Area& a) { return (a.E - a.S) * kBlockBytes - a.s + a.e + 1; }

// The number of blocks comes from E - S + 1, so each trailer passed moves the end one block
// further: 6-8 plans 6, 8 and 9. AreaAccepted checks the last planned block for that reason.
std::vector<BlockPlan> PlanBlocks(const Area& a) {
    if (a.S == a.E) return {{a.S, a.s, a.e, 0, false}};
    std::vector<BlockPlan> plan;
    const int n = a.E - a.S + 1;
    int skipped = 0;
    for (int i = 0; i < n; ++i) {
        // `skipped` carries earlier steps over trailers into later blocks. For 6-8, i=1 meets
        // block 7, moves to 8 and sets it to 1; i=2 then starts from 6 + 2 + 1 = 9.
        int b = a.S + i + skipped;
        bool again = false;
        if (b % 4 == 3) {  // a sector trailer: the data go on in the next sector
            ++skipped;
            ++b;
            again = true;
        }
        // The first block takes 16 - s field bytes and each later one 16. With s=3 the offsets are
        // 0, 13 and 29.
        const std::size_t offset = i == 0 ? 0 : static_cast<std::size_t>(kBlockBytes - a.s + kBlockBytes * (i - 1));
        plan.push_back({b, i == 0 ? a.s : 0, i == n - 1 ? a.e : 15, offset, again});
    }
    return plan;
}

// A field shorter than the area passes, and WriteAreaBlock fills the rest with zeros. The order
// matters for the last check: PlanBlocks yields at least one block only when S <= E, which has
// been made sure of by then.
bool AreaAccepted(const Area& a, long long fieldLength) {
    const int size = AreaSize(a);
    if (size < 1) return false;
    if (fieldLength >= 0 && fieldLength > size) return false;
    // Within one block the end byte must lie after the start byte, so 4.5-4.5 is refused and
    // 4.5-4.6 is the shortest form.
    if (a.S == 0 || a.S > a.E || (a.S == a.E && a.s >= a.e)) return false;
    if (a.s < 0 || a.s > 15 || a.e < 0 || a.e > 15) return false;
    if (a.S < 2 || a.E > kLastDataBlock) return false;
    // A write into a sector trailer would replace the sector's keys and
    // access bits, and may lock the sector for good.
    if (fieldLength >= 0 && a.S == a.E && a.S % 4 == 3) return false;
    // Counting data blocks must not lead past the card's last data block.
    return PlanBlocks(a).back().block <= kLastDataBlock;
}

int ParseHexBytes(std::u16string_view text, std::uint8_t* out, int capacity) {
    auto value = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return 0;
    };
    int count = 0;
    std::size_t i = 0;
    while (i < text.size() && count < capacity) {
        if (i + 1 >= text.size()) {  // a last lone digit is kept but not counted
            out[count] = static_cast<std::uint8_t>(value(text[i]));
            break;
        }
        out[count++] = static_cast<std::uint8_t>((value(text[i]) << 4) | value(text[i + 1]));
        i += 2;
        // Only one blank is skipped. A second one is read as a digit of value 0, so "A0  B1" goes
        // on with the pair blank and B, stored as 0x0B.
        if (i < text.size() && text[i] == u' ') ++i;
    }
    return count;
}

std::u16string KeyDigits(std::u16string_view key) {
    std::u16string d;
    for (char16_t c : key)
        if (c != u' ' && c != u'\t') d.push_back(c);
    return d;
}

Quorra::Quorra() : WorkerPlugin(88) { log_.Write(u"InitInstance()"); }

Quorra::~Quorra() {
    log_.Write(u"ExitInstance()");
    // Called in this body while log_ and the overrides still exist; once the body ends, virtual
    // calls no longer reach this class.
    Shutdown();
}

// The match is case-sensitive and may lie anywhere in the name; every other name selects the
// PC/SC-style frames. The choice decides both the frames sent and where replies are checked for
// their status.
void Quorra::ChooseReader(std::u16string_view name) {
    const bool duali = name.find(u"DUALi") != std::u16string_view::npos ||
                       name.find(u"DE-ABCM") != std::u16string_view::npos;
    reader_ = duali ? Reader::Duali : Reader::PcSc;
}

bool Quorra::SectionSettings(const std::u16string& section, long long fieldLength, Area& area, Keys& keys) {
    area = ParseArea(Value(section, u"Area"));
    if (!AreaAccepted(area, fieldLength)) return false;
    const std::u16string digits = KeyDigits(Value(section, u"Key"));
    // Only the count is checked here. A character that is no upper-case hexadecimal digit still
    // passes and becomes a 0 in the key.
    if (digits.size() != 12) return false;
    std::fill(std::begin(keys.key), std::end(keys.key), 0xFF);
    ParseHexBytes(digits, keys.key, 6);
    // Only the first character counts, in either case. With an empty or different value both key
    // bytes become 0x00, and the section still goes on.
    const std::u16string ab = brelo::U16ToUpperAscii(Value(section, u"KeyAB").substr(0, 1));
    keys.type = ab == u"A" ? 0x60 : ab == u"B" ? 0x61 : 0x00;
    keys.selector = ab == u"B" ? 0x04 : 0x00;
    return true;
}

bool Quorra::Authenticate(const Keys& k, int block) {
    brelo::Sleep(500);
    Bytes r;
    const auto b = static_cast<std::uint8_t>(block);
    // This family only loads the key here and does not use `block`; the selector in each read or
    // write frame then names key A or B.
    if (reader_ == Reader::Duali) {
        Bytes load = {0xFD, 0x2F, 0x00, 0x00, 0x06};
        load.insert(load.end(), std::begin(k.key), std::end(k.key));
        return Transmit(-1, load, r) && DualiAccepted(r);
    }
    Bytes load = {0xFF, 0x82, 0x20, 0x00, 0x06};
    load.insert(load.end(), std::begin(k.key), std::end(k.key));
    if (!Transmit(1, load, r) || !Ends9000(r)) return false;
    // The closing 0x00 is the key number, the same slot the load frame filled through its fourth
    // byte.
    return Transmit(1, {0xFF, 0x88, 0x00, b, k.type, 0x00}, r) && Ends9000(r);
}

// `data` is assigned only on success, and then holds exactly 16 bytes. The reply must have room
// for them plus its status: 17 bytes for DUALi, 18 for PC/SC.
bool Quorra::ReadBlock(const Keys& k, int block, Bytes& data) {
    Bytes r;
    const auto b = static_cast<std::uint8_t>(block);
    if (reader_ == Reader::Duali) {
        if (!Transmit(1, {0xFD, 0x35, k.selector, 0x00, 0x01, b}, r) || r.size() < 17 || !DualiAccepted(r))
            return false;
        data.assign(r.begin() + 1, r.begin() + 17);
        return true;
    }
    if (!Transmit(1, {0xFF, 0xB0, 0x00, b, 0x10}, r) || r.size() < 18 || !Ends9000(r)) return false;
    data.assign(r.begin(), r.begin() + 16);
    return true;
}

// `image` must be a whole block of 16 bytes, because the length bytes are fixed: 0x10 for PC/SC,
// and 0x11 for DUALi, which counts the block number as well.
bool Quorra::WriteBlock(const Keys& k, int block, const Bytes& image) {
    Bytes r;
    const auto b = static_cast<std::uint8_t>(block);
    if (reader_ == Reader::Duali) {
        Bytes f = {0xFD, 0x37, k.selector, 0x00, 0x11, b};
        f.insert(f.end(), image.begin(), image.end());
        return Transmit(1, f, r) && DualiAccepted(r);
    }
    Bytes f = {0xFF, 0xD6, 0x00, b, 0x10};
    f.insert(f.end(), image.begin(), image.end());
    return Transmit(1, f, r) && Ends9000(r);
}

bool Quorra::WriteAreaBlock(const Keys& k, const BlockPlan& p, const Bytes& field, bool& same) {
    // Starting from zeros pads the range when the field ends early: "wxy" in 4.3-4.6 writes a zero
    // to byte 6.
    Bytes image(kBlockBytes, 0);
    for (int j = p.first; j <= p.last; ++j) {
        const std::size_t at = p.fieldOffset + static_cast<std::size_t>(j - p.first);
        if (at < field.size()) image[static_cast<std::size_t>(j)] = field[at];
    }
    if (p.first > 0 || p.last < 15) {  // the block's other bytes keep what the card holds
        Bytes card;
        // The card takes whole blocks only, so the present content must be read before the write
        // replaces it.
        if (!ReadBlock(k, p.block, card)) return false;
        for (int j = 0; j < kBlockBytes; ++j)
            if (j < p.first || j > p.last) image[static_cast<std::size_t>(j)] = card[static_cast<std::size_t>(j)];
    }
    if (!WriteBlock(k, p.block, image)) return false;
    Bytes back;
    if (!ReadBlock(k, p.block, back)) return false;
    // A difference clears `same` but still returns true, so the caller writes the remaining blocks
    // and reports the failure at the end.
    if (back != image) {
        brelo::plugin::ShowBox(reader_ == Reader::Duali ? u"Data is different from Write and Read.."
                                                         : u"Data is Differs from Write and Read..");
        same = false;
    }
    return true;
}

// A failure part-way leaves the blocks already written on the card; nothing is rolled back.
bool Quorra::WriteSection(const std::u16string& section) {
    const brelo::plugin::InputField* field = Input().FindByPrefix(CurrentField());
    if (field == nullptr) return false;
    Area area;
    Keys keys;
    if (!SectionSettings(section, static_cast<long long>(field->data.size()), area, keys)) return false;
    // The plan flags only blocks reached by stepping over a trailer, so the sector of the start
    // block is authenticated here.
    if (!Authenticate(keys, area.S)) return false;
    bool same = true;
    for (const BlockPlan& p : PlanBlocks(area)) {
        if (p.authenticate && !Authenticate(keys, p.block)) return false;
        if (!WriteAreaBlock(keys, p, field->data, same)) return false;
    }
    return same;
}

bool Quorra::ReadBlockSection(const std::u16string& section) {
    Area area;
    Keys keys;
    if (!SectionSettings(section, -1, area, keys)) return false;
    Bytes data;
    if (!Authenticate(keys, area.S) || !ReadBlock(keys, area.S, data)) return false;
    Bytes value(kBlockBytes, 0);
    // The chosen bytes move to the front of a value that is always 16 bytes long: 8.2-8.5 gives
    // four bytes and twelve zeros.
    if (area.e >= area.s) std::copy(data.begin() + area.s, data.begin() + area.e + 1, value.begin());
    AppendOutput(CurrentField(), brelo::plugin::KindOfType(Value(section, u"Type", 10)), value);
    return true;
}

void Quorra::ReadUidSection(const std::u16string&) {
    Bytes r, uid;
    if (reader_ == Reader::Duali) {
        if (Transmit(1, {0xFD, 0x00, 0x00, 0x00, 0x01, 0x17}, r) && r.size() >= 10 && r[0] == 0x00) {
            // Byte 9 picks the UID length, 2 for seven bytes, 3 for ten and otherwise four; the
            // UID follows from byte 10.
            const std::size_t n = r[9] == 2 ? 7 : r[9] == 3 ? 10 : 4;
            if (r.size() >= 10 + n) uid.assign(r.begin() + 10, r.begin() + 10 + static_cast<std::ptrdiff_t>(n));
        }
    } else if (Transmit(1, {0xFF, 0xCA, 0x00, 0x00, 0x00}, r) && r.size() >= 2) {
        uid.assign(r.begin(), r.end() - 2);
    }
    // Also reached with an empty UID after a failed read, so UidOutput handles that case too.
    UidOutput(uid);
}

}  // namespace quorra
