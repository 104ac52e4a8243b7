// The design's magnetic tracks exchanged with the magnetic part of the
// printer setup block.
#include <algorithm>
#include <cstring>

#include "database/CBreloDB.h"
#include "document/DocDevManager.h"
#include "document/PrinterLookup.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"

namespace {

// The settings record's slots of track index 0 (JIS) and 1-3.
char16_t* TrackText(PrintSettings& s, int track) {
    switch (track) {
        case 1: return s.strEncInTrack1;
        case 2: return s.strEncInTrack2;
        case 3: return s.strEncInTrack3;
        default: return s.strEncInJISTrack;
    }
}
int TrackTextChars(int track) { return track == 0 ? 100 : 1024; }
uint32_t* Format(PrintSettings& s, int t) {
    return t == 1 ? &s.dwEncFormat1 : t == 2 ? &s.dwEncFormat2 : t == 3 ? &s.dwEncFormat3 : &s.dwEncFormatJ;
}
uint32_t* Density(PrintSettings& s, int t) {
    return t == 1 ? &s.dwEncDensity1 : t == 2 ? &s.dwEncDensity2 : t == 3 ? &s.dwEncDensity3 : &s.dwEncDensityJ;
}
uint32_t* Standard(PrintSettings& s, int t) {
    return t == 1 ? &s.dwEncOption1 : t == 2 ? &s.dwEncOption2 : t == 3 ? &s.dwEncOption3 : &s.dwEncOptionJ;
}

bool FirstCellFixed(MagTrack& t) {
    const MagCellList& cells = t.GetCellList();
    return !cells.empty() && cells.front().m_fieldIndex == -1;
}

bool HasFixedCharacter(MagTrack& t) {
    for (const MagCell& c : t.GetCellList())
        if (c.m_fieldIndex == -1 && c.m_char != 0 && c.m_char != u' ') return true;
    return false;
}

void SetMagneticUse(CBreloDB& db, DocDevBlock& block, bool inUse) {
    db.m_mag_encoding = inUse ? 1 : 0;
    if (IsBreloPPrinterName(block.DeviceName())) block.settings.dwIOSupply = inUse ? 15 : 0;
}

}  // namespace

int CollectTrackFields(int trackIndex) {
    MagTrack* t = GetMagTrack(trackIndex);
    if (!t) return 0;
    int added = 0;
    int previous = -2;
    for (const MagCell& c : t->GetCellList()) {
        if (c.m_fieldIndex == -1 || c.m_fieldIndex == previous) continue;
        previous = c.m_fieldIndex;
        if (CGFld* f = FindFieldByIndex(c.m_fieldIndex)) {
            t->m_linkedFields.push_back(*f);
            ++added;
        }
    }
    return added;
}

void CBreloDB::MakeMagneticData() {
    if (!g_DocDevManager) return;
    DocDevBlock block;
    g_DocDevManager->GetDocDev(&block);
    PrintSettings& s = block.settings;
    MagTrackSet& set = GetMagTrackSet();
    bool inUse = false;
    for (int i = 0; i < 4; ++i)
        if (set.GetTrack(i) && set.GetTrack(i)->IsEnabled()) inUse = true;
    const bool writeFormats = m_model_code != 2 && m_model_code != 4;
    if (inUse) {
        s.dwEncUse = 1;
        s.dwEncInCoer = set.GetCoercivity();
        s.dwEncInOption = set.GetMode();
        for (int t : {1, 2, 3, 0}) {
            MagTrack* track = set.GetTrack(t);
            if (!track || !track->IsEnabled()) continue;
            if (t != 0 || FirstCellFixed(*track)) {
                const std::u16string text = track->GetText();
                CopyTerminatedText(TrackText(s, t), TrackTextChars(t), text.c_str(), int(text.size()));
            }
            if (writeFormats) {
                *Format(s, t) = uint32_t(track->m_format);
                *Standard(s, t) = uint32_t(track->m_standard);
                *Density(s, t) = uint32_t(track->m_density);
                if (t == 0) s.dwSpare4 = uint32_t(set.m_jisOption);
            }
        }
    } else {
        s.dwEncUse = 0;
    }
    for (int t : {1, 2, 3, 0})
        if (MagTrack* track = set.GetTrack(t)) track->m_linkedFields.clear();
    for (int t : {1, 2, 3, 0}) CollectTrackFields(t);
    SetMagneticUse(*this, block, inUse);
    g_DocDevManager->SetDocDev(block);
}

void CBreloDB::MakeMagneticSetup() {
    if (!g_DocDevManager) return;
    DocDevBlock block;
    g_DocDevManager->GetDocDev(&block);
    PrintSettings& s = block.settings;
    MagTrackSet& set = GetMagTrackSet();
    bool inUse = false;
    if (s.dwEncUse == 1) {
        set.m_coercivity = uint8_t(s.dwEncInCoer);
        set.m_mode = uint8_t(s.dwEncInOption);
        if (m_model_code == 2 || m_model_code == 4 || m_model_code == 6) {
            const uint32_t density[4] = {210, 210, 75, 210};  // JIS, 1, 2, 3
            for (int t = 0; t < 4; ++t) {
                *Format(s, t) = t == 0 ? 3 : uint32_t(t - 1);
                *Standard(s, t) = 0;
                *Density(s, t) = density[t];
            }
        }
        const std::u16string printer = block.DeviceName();
        const bool tavi = printer.find(u"TAVI-B") != std::u16string::npos ||
                          printer.find(u"TAVI-A") != std::u16string::npos;
        for (int t : {1, 2, 3, 0}) {
            MagTrack* track = set.GetTrack(t);
            if (!track) continue;
            if (track->IsEnabled()) {
                char16_t text[1025] = {};
                CopyTerminatedText(text, TrackTextChars(t), TrackText(s, t), TrackTextChars(t));
                track->SetChars(text);
                track->m_linkedFields.clear();
                // A track of fixed characters only has no linked field but
                // is still a track to encode.
                if (CollectTrackFields(t) == 0 && !HasFixedCharacter(*track)) track->SetEnabled(0);
            }
            track->m_format = int32_t(*Format(s, t));
            track->m_standard = int32_t(*Standard(s, t));
            track->m_density = int32_t(*Density(s, t));
            if (track->IsEnabled()) inUse = true;
        }
        set.m_jisOption = tavi ? int32_t(s.dwSpare4) : 0;
        // With no track left to encode the design encodes nothing: its
        // coercivity and mode are those of a design without encoding, as
        // the next open would make them.
        if (!inUse) {
            set.m_coercivity = 0;
            set.m_mode = 0;
        }
    } else {
        set.m_coercivity = 0;
        set.m_mode = 0;
        for (int t = 0; t < 4; ++t)
            if (MagTrack* track = set.GetTrack(t)) track->SetEnabled(0);
    }
    SetMagneticUse(*this, block, inUse);
    g_DocDevManager->SetDocDev(block);
}

namespace {

void Put32(std::uint8_t* area, std::size_t size, std::size_t at, std::int32_t v) {
    if (at + 4 > size) return;
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) area[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void Put8(std::uint8_t* area, std::size_t size, std::size_t at, std::uint8_t v) {
    if (at < size) area[at] = v;
}

// A track text as UTF-16LE in its 2048-byte slot, always terminated.
void PutText(std::uint8_t* area, std::size_t size, std::size_t at, const std::u16string& text) {
    constexpr std::size_t kSlot = 2048;
    if (at + kSlot > size) return;
    std::memset(area + at, 0, kSlot);
    const std::size_t n = std::min(text.size(), kSlot / 2 - 1);
    for (std::size_t i = 0; i < n; ++i) {
        area[at + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
        area[at + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
}

struct TrackSlots {
    std::size_t text, format, standard, density;
};

}  // namespace

void CBreloDB::FillMagneticTracks(int modelCode, std::uint8_t* area, std::size_t size) {
    if (!area) return;
    MagTrackSet& set = GetMagTrackSet();
    // A track is taken when it is in use and starts with a fixed character.
    bool taken[4] = {};
    bool any = false;
    for (int t = 0; t < 4; ++t) {
        MagTrack* track = set.GetTrack(t);
        taken[t] = track && track->IsEnabled() && FirstCellFixed(*track);
        any = any || taken[t];
    }
    auto text = [&](int t) { return set.GetTrack(t)->GetText(); };
    switch (modelCode) {
        case 4: {  // BRELO-M
            Put32(area, size, 92, any ? 1 : 0);
            const int value = (set.GetMode() + (set.GetCoercivity() == 1 ? 1 : 0)) != 0 ? 3 : 0;
            const std::size_t flags[4] = {88, 76, 80, 84};  // JIS, tracks 1-3
            const std::size_t texts[4] = {6240, 96, 2144, 4192};
            for (int t = 0; t < 4; ++t) {
                if (!taken[t]) continue;
                Put32(area, size, flags[t], value);
                PutText(area, size, texts[t], text(t));
            }
            break;
        }
        case 5:    // BRELO-N
        case 8: {  // BRELO-T
            if (any) Put32(area, size, 4404, 1);
            Put32(area, size, 4412, set.GetCoercivity());
            const TrackSlots places[4] = {{10628, 4448, 4480, 4464}, {4484, 4436, 4468, 4452},
                                         {6532, 4440, 4472, 4456}, {8580, 4444, 4476, 4460}};
            for (int t = 0; t < 4; ++t) {
                if (!taken[t]) continue;
                MagTrack* track = set.GetTrack(t);
                PutText(area, size, places[t].text, text(t));
                Put32(area, size, places[t].format, track->m_format);
                Put32(area, size, places[t].standard, track->m_standard);
                Put32(area, size, places[t].density, track->m_density);
            }
            if (modelCode == 8 && taken[0]) Put32(area, size, 12836, set.m_jisOption);
            break;
        }
        case 6: {  // BRELO-P
            if (any) Put32(area, size, 8448, 1);
            Put8(area, size, 8456, static_cast<std::uint8_t>(set.GetCoercivity()));
            Put8(area, size, 8460, static_cast<std::uint8_t>(set.GetMode()));
            const std::size_t texts[4] = {14616, 8472, 10520, 12568};
            for (int t = 0; t < 4; ++t)
                if (taken[t]) PutText(area, size, texts[t], text(t));
            break;
        }
        default: break;
    }
}

// The record dialogs' check of a value fed into an EAN-13 barcode: at most
// twelve characters (the check digit is the barcode's own).
bool CBreloDB::CheckEAN13Length(int col) {
    if (col < 0 || col >= kMaxDesignFields) return true;
    const QString name = m_columns[static_cast<size_t>(col)].name;
    int entry = 0;
    for (int f = 0; f < std::min(m_cbd_imagecnt, kMaxDesignFields); ++f)
        if (QString(m_field_info[static_cast<size_t>(f)].name) == name) entry = f;
    const DesignFieldEntry& field = m_field_info[static_cast<size_t>(entry)];
    if (field.kind != 64) return true;
    const QString value = m_columns[static_cast<size_t>(col)].value;
    for (const SideElementLists& side : ElementLists.sides) {
        for (const auto* list : {&side.main, &side.overlay, &side.fluorescent, &side.background}) {
            for (CWObj* e : *list) {
                auto* bar = e ? dynamic_cast<CGBar*>(e->GetGraphic()) : nullptr;
                if (!bar) continue;
                const RectRecord r = bar->GetRect();
                if (r.left != field.x || r.top != field.y) continue;
                if (bar->m_code == BarcodeCode::Ean13 && value.size() > 12) return false;
            }
        }
    }
    return true;
}
