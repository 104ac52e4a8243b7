// Magnetic stripe encoding of a card: the track texts built from the
// design's track layout and the card record's values, written through the
// engine's printer library, read back and compared.
//
// The track texts are card-holder data: the trace log gets their lengths
// and whether read and write agree, never the texts.
#include <QString>
#include <algorithm>
#include <cstring>

#include "document/DocDevManager.h"
#include "issuing/ErrorBox.h"
#include "issuing/MagneticText.h"
#include "issuing/PrintProcess.h"
#include "issuing/ResultCodes.h"
#include "model/MagTrack.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace magtext {

std::vector<std::uint8_t> BitsToBytes(std::u16string_view bits) {
    // At least one byte, also for no bits.
    std::vector<std::uint8_t> out(std::max<std::size_t>((bits.size() + 7) / 8, 1), 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == u'1') out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    return out;
}

std::u16string BytesToHex(const std::uint8_t* bytes, std::size_t count) {
    static const char16_t* digits = u"0123456789ABCDEF";
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i) {
        s.push_back(digits[bytes[i] >> 4]);
        s.push_back(digits[bytes[i] & 15]);
    }
    return s;
}

int HexToBytes(std::u16string_view hex, int pairs, std::vector<std::uint8_t>& out) {
    auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return 0;
    };
    out.clear();
    int count = 0;
    std::size_t i = 0;
    while (i < hex.size() && count < pairs) {
        if (i + 1 >= hex.size()) {
            out.push_back(static_cast<std::uint8_t>(digit(hex[i]) << 4));  // stored, not counted
            break;
        }
        out.push_back(static_cast<std::uint8_t>(digit(hex[i]) << 4 | digit(hex[i + 1])));
        ++count;
        i += 2;
        if (i < hex.size() && hex[i] == u' ') ++i;
    }
    return count;
}

std::u16string BytesToBits(const std::uint8_t* bytes, std::size_t count) {
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i)
        for (int b = 7; b >= 0; --b) s.push_back((bytes[i] >> b) & 1 ? u'1' : u'0');
    return s;
}

bool IsAutoCoercivity(bool breloCommP, int choice, int deviceType) {
    if (choice == 3) return true;
    return !breloCommP && choice == 2 && (deviceType == 2 || deviceType == 4);
}

std::vector<std::int32_t> CoercivityValues(bool breloCommP, int choice, int deviceType, bool bitMode) {
    std::vector<std::int32_t> v;
    if (breloCommP) {
        const std::int32_t values[3] = {200, 600, 800};
        if (choice >= 0 && choice <= 2) v = {values[choice]};
        else v = {200, 600, 800};
        return v;
    }
    const bool noSuper = deviceType == 2 || deviceType == 4;
    if (IsAutoCoercivity(false, choice, deviceType) || choice < 0 || choice > 3)
        v = noSuper ? std::vector<std::int32_t>{0, 16} : std::vector<std::int32_t>{0, 16, 32};
    else
        v = {choice == 0 ? 0 : choice == 1 ? 16 : 32};
    if (bitMode)
        for (std::int32_t& x : v) x += 0x80;
    return v;
}

}  // namespace magtext

namespace {

constexpr int kTrackMax[4] = {69, 76, 37, 104};
constexpr std::uint8_t kTrackBit[4] = {8, 1, 2, 4};
constexpr int kReadCapacityP[4] = {70, 77, 38, 105};
// Tracks in the order the libraries are given them: 1, 2, 3, JIS.
constexpr int kOrder[4] = {1, 2, 3, 0};

// The trace line of a track: its length, never its text.
void TraceTrack(const char16_t* what, int track, std::size_t length) {
    WriteTraceLog(u"PrintProcess::MS_Encoding", u"%s %d = %d characters", what, track == 0 ? 4 : track,
                  static_cast<int>(length));
}

}  // namespace

std::u16string PrintProcess::GetTrackValue(const CPrintJob& job, int trackIndex) {
    if (trackIndex < 0 || trackIndex > 3) return {};
    MagTrack* track = GetMagTrack(trackIndex);
    if (track == nullptr) return {};
    const std::size_t max = static_cast<std::size_t>(kTrackMax[trackIndex]);
    struct Pair {
        std::int32_t fieldIndex;
        std::u16string value;
    };
    std::vector<Pair> pairs;
    for (const CPrintJobField& f : job.GetFields()) {
        const QString name = f.GetName();
        for (const CGFld& d : track->m_linkedFields) {
            if (d.GetName() != name) continue;
            QString v = f.GetValue();
            if (trackIndex == 1) v = v.toUpper();
            if (trackIndex == 2 || trackIndex == 3) v.replace(u' ', u'0');
            pairs.push_back({d.m_index, v.toStdU16String()});
            break;
        }
    }
    std::u16string text = track->GetPaddedText();
    if (text.size() > max) text.resize(max);
    for (const Pair& p : pairs) {
        for (const MagCell& cell : track->GetCellList()) {
            if (!cell.IsHead() || cell.m_fieldIndex == -1) continue;
            const CGFld* field = FindFieldByIndex(cell.m_fieldIndex);
            if (field == nullptr || field->m_index != p.fieldIndex) continue;
            const std::size_t start = cell.m_groupStart, length = cell.m_groupLength;
            if (start >= max) continue;
            std::u16string v = p.value;
            v.resize(length, u' ');  // padded with blanks or cut to the cell
            // Positions before the cell that hold nothing yet are blanks.
            if (text.size() < start + length) text.resize(std::min(max, start + length), u' ');
            for (std::size_t i = 0; i < length && start + i < max; ++i) text[start + i] = v[i];
        }
    }
    // Blanks after the last character go; blanks before it are '0' on
    // tracks 2 and 3.
    while (!text.empty() && (text.back() == u' ' || text.back() == 0)) text.pop_back();
    for (char16_t& c : text) {
        if (c == 0) c = u' ';
        if (c == u' ' && (trackIndex == 2 || trackIndex == 3)) c = u'0';
    }
    return text;
}

int PrintProcess::GetTrackWide(const CPrintJob& job, char16_t* buffer, int track) {
    const std::u16string t = GetTrackValue(job, track);
    std::copy(t.begin(), t.end(), buffer);
    buffer[t.size()] = 0;
    return 1;
}

int PrintProcess::GetTrackAnsi(const CPrintJob& job, char* buffer, int track, bool bitMode) {
    const std::size_t room = static_cast<std::size_t>(kTrackMax[track]);
    std::u16string text = GetTrackValue(job, track);
    if (bitMode) {
        std::int32_t maxBits = 0;
        MagTrack* t = GetMagTrack(track);
        m_comm2.MagBitModeGetMaxSize2(t ? t->GetDensity() : 0, &maxBits);
        if (static_cast<std::int32_t>(text.size()) > maxBits) return 0;
        const std::vector<std::uint8_t> bytes = magtext::BitsToBytes(text);
        text = magtext::BytesToHex(bytes.data(), bytes.size());
    }
    const std::string ansi = brelo::U16ToAnsi(text);
    std::memcpy(buffer, ansi.data(), std::min(room, ansi.size()));
    return 1;
}

void PrintProcess::EjectCurrentCard() {
    if (UsesBreloCommP())
        m_commP.CardEject(m_modCurrent);
    else
        m_comm2.CardOut();
}

// A failed step marks its job and shows the printer's error; a card that
// was encoded goes back to the standby position.
std::int32_t PrintProcess::EndEncodingStep(CPrintJob& job, std::int32_t r) {
    if (r != 0) {
        job.SetState(JOB_ERROR);
        CheckPrinterStatus(false);
        ShowPrinterError(m_nModel, r, GetStatusWord());
        return r;
    }
    if (UsesBreloCommP())
        m_commP.CardMovePosition(m_modCurrent, 1);
    else
        m_comm2.Move(0);
    return 0;
}

std::int32_t PrintProcess::DoMSEncoding(CPrintJob& job) {
    WriteTraceLog(u"PrintProcess::DoMSEncoding", u"#### DoMSEncoding ####");
    if (m_modMagnetic == 0xFF) {
        EjectCurrentCard();
        return -1;
    }
    m_nCurRowId = job.GetRowId();
    std::int32_t r = 0;
    if (UsesBreloCommP())
        r = BreloP_MS_Encoding_QueueType(job);
    else if (m_nModel >= 1 && m_nModel <= 8)
        r = Brelo_MS_Encoding_QueueType(job);
    return EndEncodingStep(job, r);
}

std::int32_t PrintProcess::BreloP_MS_Encoding_QueueType(CPrintJob& job) {
    const std::u16string tag = u"PrintProcess::BreloP_MS_Encoding_QueueType";
    MagTrackSet& set = GetMagTrackSet();
    bool inUse[4];
    std::uint8_t mask = 0;
    bool ballys = false;
    for (int t = 0; t < 4; ++t) {
        MagTrack* track = set.GetTrack(t);
        inUse[t] = track && track->IsEnabled();
        if (inUse[t]) {
            mask |= kTrackBit[t];
            if (track->GetStandard() == 1) ballys = true;
        }
    }
    std::int32_t r = 0;
    if (m_modCurrent != m_modMagnetic) {
        r = m_commP.CardMove(m_modCurrent, m_modMagnetic, 0);
        if (r == 0) m_modCurrent = m_modMagnetic;
    }
    const bool bitMode = set.GetMode() != 0;
    const std::uint8_t writeMode = static_cast<std::uint8_t>((bitMode ? 0x80 : 0) | (ballys ? 4 : 0));
    const std::uint8_t readMode = static_cast<std::uint8_t>((bitMode ? 0x80 : 0) | (g_DeviceType == 7 ? 0x40 : 0));
    std::u16string written[4];
    for (int t : kOrder) {
        if (!inUse[t] || r != 0) continue;
        char16_t buffer[105] = {};
        GetTrackWide(job, buffer, t);
        written[t] = buffer;
        if (written[t].empty()) {
            inUse[t] = false;
            mask = static_cast<std::uint8_t>(mask & ~kTrackBit[t]);
        }
    }
    if (r != 0) return BL_F_MAGRW;
    const std::uint8_t module = m_modCurrent;
    const int choice = set.GetCoercivity();
    const bool automatic = magtext::IsAutoCoercivity(true, choice, g_DeviceType);
    std::u16string read[4];
    for (const std::int32_t core : magtext::CoercivityValues(true, choice, g_DeviceType, bitMode)) {
        r = m_commP.SetEncConfig(module, 0, core);
        WriteTraceLog(tag, u"bTrack1 = %d, bTrack2 = %d, bTrack3 = %d, bTrack4 = %d", int(inUse[1]), int(inUse[2]),
                      int(inUse[3]), int(inUse[0]));
        for (int t : kOrder) {
            if (!inUse[t] || r != 0) continue;
            r = m_commP.SetEncBuffer(module, kTrackBit[t], kTrackMax[t], written[t].c_str());
            TraceTrack(u"Set", t, written[t].size());
        }
        if (r == 0) r = m_commP.WriteEncoder(module, mask, writeMode);
        if (r != 0) {
            WriteTraceLog(tag, u"Magnetic Write Fail || Core = %d", core);
            if (automatic) continue;
            return r;
        }
        for (;;) {
            r = -1;
            for (int i = 0; i < 5 && r != 0; ++i) {
                brelo::Sleep(1000);
                r = m_commP.CardMoveSensor(module, 0, 0, 0);
            }
            m_commP.ReadEncoder(module, mask, readMode);
            r = m_commP.FetchEncoder(module, mask);
            for (int t : kOrder) {
                if (!inUse[t] || r != 0) continue;
                char16_t buffer[106] = {};
                std::int32_t length = kReadCapacityP[t];
                r = m_commP.GetEncBuffer(module, kTrackBit[t], &length, buffer);
                read[t] = buffer;
                TraceTrack(u"Get", t, read[t].size());
            }
            if (r == 0)
                for (int t = 0; t < 4; ++t)
                    if (inUse[t] && read[t] != written[t]) r = BL_F_MAGRW;
            if (r == 0) break;
            WriteTraceLog(tag, u"Magnetic Read Fail || Core = %d", core);
            if (automatic) break;
            if (ShowErrorRetryCancelBox(LookupMsgText("M0117")) != brelo::IDRETRY) return r;
            const std::int32_t moved = m_commP.CardMovePosition(module, 1);
            if (moved != 0) ShowErrorMsgBox(PrtUtils::GetErrorToString(moved));
        }
        if (r == 0) break;
    }
    if (r == 0) {
        WriteTraceLog(tag, u"==================== ENCODING RESULT ====================");
        for (int i = 0; i < 4; ++i) {
            const int t = kOrder[i];
            WriteTraceLog(tag, u"[%d] Read : %d, Write : %d, %s", i, static_cast<int>(read[t].size()),
                          static_cast<int>(written[t].size()), read[t] == written[t] ? u"equal" : u"different");
        }
    }
    return r;
}

std::int32_t PrintProcess::Brelo_MS_Encoding_QueueType(CPrintJob& job) {
    const std::u16string tag = u"PrintProcess::Brelo_MS_Encoding_QueueType";
    MagTrackSet& set = GetMagTrackSet();
    bool inUse[4];
    std::int32_t mask = 0;
    for (int t = 0; t < 4; ++t) {
        MagTrack* track = set.GetTrack(t);
        inUse[t] = track && track->IsEnabled();
        if (inUse[t]) mask |= kTrackBit[t];
    }
    std::int32_t r = 0;
    if (m_modCurrent != m_modMagnetic) {
        r = m_comm2.Move(1);
        if (r == 0) m_modCurrent = m_modMagnetic;
    }
    const bool bitMode = set.GetMode() != 0;
    // Slots of tracks 1, 2, 3 and the JIS track (8-bit in the system code
    // page, 69 bytes).
    std::array<std::vector<char>, 4> slot;
    for (int t = 0; t < 4; ++t) slot[t].assign(static_cast<std::size_t>(kTrackMax[t]), 0);
    std::vector<std::uint8_t> bits[4];
    for (int t : kOrder) {
        if (!inUse[t] || r != 0) continue;
        const bool bitTrack = bitMode && t != 0;
        if (GetTrackAnsi(job, slot[t].data(), t, bitTrack) == 0) {
            inUse[t] = false;
            continue;
        }
        if (bitTrack) bits[t] = magtext::BitsToBytes(GetTrackValue(job, t));
    }
    const bool empty = std::all_of(slot.begin(), slot.end(), [](const std::vector<char>& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c == 0; });
    });
    if (empty) return BL_F_MAGRW;
    auto length = [](const std::vector<char>& s) { return ::strnlen(s.data(), s.size()); };
    for (int t : kOrder) TraceTrack(u"Set", t, length(slot[t]));
    if (r == 0)
        r = m_comm2.MagSetAllBufferEx(inUse[1], slot[1].data(), 76, inUse[2], slot[2].data(), 37, inUse[3],
                                      slot[3].data(), 104, inUse[0], slot[0].data(), 69);
    if (r != 0) return BL_F_MAGRW;
    MagTrack* t1 = set.GetTrack(1);
    MagTrack* t2 = set.GetTrack(2);
    MagTrack* t3 = set.GetTrack(3);
    const int choice = set.GetCoercivity();
    const bool automatic = magtext::IsAutoCoercivity(false, choice, g_DeviceType);
    std::array<std::vector<char>, 4> back;
    for (const std::int32_t core : magtext::CoercivityValues(false, choice, g_DeviceType, bitMode)) {
        r = m_comm2.MagWriteAction2(mask, core, t1 ? t1->GetDensity() : 0, t2 ? t2->GetDensity() : 0,
                                    t3 ? t3->GetDensity() : 0);
        if (r != 0) {
            WriteTraceLog(tag, u"Magnetic Write Fail || Core = %d", core);
            if (automatic) continue;
            return r;
        }
        for (;;) {
            r = -1;
            for (int i = 0; i < 5 && r != 0; ++i) {
                brelo::Sleep(1000);
                r = m_comm2.Move(1);
            }
            m_comm2.MagReadAction2(mask, bitMode ? 0x80 : 0);
            for (int t = 0; t < 4; ++t) back[t].assign(static_cast<std::size_t>(kTrackMax[t]), 0);
            std::int32_t l1 = 76, l2 = 37, l3 = 104, l4 = 69;
            r = m_comm2.MagGetAllBufferEx(inUse[1], back[1].data(), &l1, inUse[2], back[2].data(), &l2, inUse[3],
                                          back[3].data(), &l3, inUse[0], back[0].data(), &l4);
            for (int t : kOrder) TraceTrack(u"Get", t, length(back[t]));
            if (r == 0) {
                for (int t = 0; t < 4; ++t) {
                    if (!inUse[t]) continue;
                    if (bitMode && t != 0) {
                        std::vector<std::uint8_t> got;
                        const std::u16string hex = brelo::AnsiToU16(std::string_view(back[t].data(), length(back[t])));
                        magtext::HexToBytes(hex, static_cast<int>(bits[t].size()), got);
                        if (got != bits[t]) r = BL_F_MAGRW;
                    } else if (back[t] != slot[t]) {
                        r = BL_F_MAGRW;
                    }
                }
            }
            if (r == 0) break;
            WriteTraceLog(tag, u"Magnetic Read Fail || Core = %d", core);
            if (automatic) break;
            if (ShowErrorRetryCancelBox(LookupMsgText("M0117")) != brelo::IDRETRY) return r;
            const std::int32_t moved = m_comm2.Move(1);
            if (moved != 0) ShowErrorMsgBox(PrtUtils::GetErrorToString(moved));
        }
        if (r == 0) break;
    }
    if (r == 0) {
        WriteTraceLog(tag, u"==================== ENCODING RESULT ====================");
        for (int i = 0; i < 4; ++i) {
            const int t = kOrder[i];
            WriteTraceLog(tag, u"[%d] Read : %d, Write : %d, %s", i, static_cast<int>(length(back[t])),
                          static_cast<int>(length(slot[t])), back[t] == slot[t] ? u"equal" : u"different");
        }
    }
    return r;
}
