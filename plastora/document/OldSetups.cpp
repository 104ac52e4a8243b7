// The conversion of older printer frames into the current setup block: the
// runs of fields copied from old bytes, fixed values and text fields of
// each older settings record.
#include "document/OldSetups.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/DriverSettings.h"

namespace {

// A run of current fields [from, to) copied from consecutive old bytes.
struct Run {
    int from, to, old;
};
// A field set to a fixed value.
struct Fixed {
    int offset;
    uint32_t value;
};

struct ConverterMap {
    std::vector<Run> runs;
    std::vector<Fixed> fixed;
    std::vector<std::pair<int, int>> zeroed;  // [from, to)
    bool wholeTexts = false;
};

#define O(f) static_cast<int>(offsetof(PrintSettings, f))
#define E(f) static_cast<int>(offsetof(PrintSettings, f) + sizeof(PrintSettings::f))

// Text fields of the settings record: offset, characters per text, texts.
struct TextField {
    int offset, chars, count;
};
const TextField kTexts[] = {
    {O(strPrtMediaUserFront), 1024, 1}, {O(strPrtMediaUserBack), 1024, 1}, {O(strPrtMediaUserFront2), 1024, 1},
    {O(strPrtMediaUserBack2), 1024, 1}, {O(strEncInTrack1), 1024, 1},      {O(strEncInTrack2), 1024, 1},
    {O(strEncInTrack3), 1024, 1},       {O(strEncInJISTrack), 100, 1},     {O(strEncInMark), 10, 8},
    {O(strEncExTrack1), 1024, 1},       {O(strEncExTrack2), 1024, 1},      {O(strEncExTrack3), 1024, 1},
    {O(strEncExJISTrack), 100, 1},      {O(strEncExMark), 10, 8},
};

std::vector<Run> Tracks(int t1, int t2, int t3, int j) {
    return {{O(strEncInTrack1), E(strEncInTrack1), t1},
            {O(strEncInTrack2), E(strEncInTrack2), t2},
            {O(strEncInTrack3), E(strEncInTrack3), t3},
            {O(strEncInJISTrack), E(strEncInJISTrack), j}};
}
std::vector<Run> ExTracks(int t1, int t2, int t3, int j) {
    return {{O(strEncExTrack1), E(strEncExTrack1), t1},
            {O(strEncExTrack2), E(strEncExTrack2), t2},
            {O(strEncExTrack3), E(strEncExTrack3), t3},
            {O(strEncExJISTrack), E(strEncExJISTrack), j}};
}
void Append(std::vector<Run>& a, const std::vector<Run>& b) { a.insert(a.end(), b.begin(), b.end()); }

ConverterMap Map29() {
    ConverterMap m;
    m.runs = {{O(dwASMain), E(dwLamOverlay2), 12}, {O(dwEncUse), E(dwEncInMagRepeat), 8468}};
    Append(m.runs, Tracks(8496, 10544, 12592, 14640));
    m.runs.push_back({O(strEncInMark), E(strEncInMark), 16524});
    m.runs.push_back({O(dwSpare2), E(dwEncExMagRepeat), 16684});
    Append(m.runs, ExTracks(16708, 18756, 20804, 22852));
    m.runs.push_back({O(abEncExReserved), E(abEncExReserved), 23052});
    m.runs.push_back({O(strEncExMark), E(strEncExMark), 24724});
    m.runs.push_back({O(dwASBPResinOnly), E(dwASFastAlignment), 24884});
    m.runs.push_back({O(dwASWaitICUse), E(dwTWord7), 24920});
    m.runs.push_back({O(abReservedTail), E(abReservedTail), 25024});
    m.fixed = {{O(dwTWord1), 0}, {O(dwTWord2), 0}, {O(dwTWord3), 7}, {O(dwASResolution), 0},
               {O(dwPrtAntiAliasing), 2}, {O(dwSpare4), 0}};
    m.zeroed = {{O(abTWord4), E(abTWord4)}, {O(abEncInReserved), E(abEncInReserved)}};
    return m;
}

// Build 29 without its tail (from dwASWaitICUse on) and without the T words.
ConverterMap Map29Head() {
    ConverterMap m = Map29();
    m.runs.erase(std::remove_if(m.runs.begin(), m.runs.end(),
                                [](const Run& r) { return r.from >= O(dwASWaitICUse); }),
                 m.runs.end());
    m.fixed.erase(std::remove_if(m.fixed.begin(), m.fixed.end(),
                                 [](const Fixed& f) { return f.offset >= O(dwTWord1) && f.offset <= O(dwTWord3); }),
                  m.fixed.end());
    m.zeroed = {{O(abEncInReserved), E(abEncInReserved)}};
    return m;
}

ConverterMap Map28() {
    ConverterMap m = Map29Head();
    m.runs.push_back({O(dwASWaitICUse), E(dwSpare5), 24920});
    m.runs.push_back({O(dwTWord5), E(dwTWord5), 25008});
    return m;
}

ConverterMap Map27() {
    ConverterMap m = Map29Head();
    m.runs.push_back({O(dwASWaitICUse), E(dwPrtWord1), 24920});
    return m;
}

ConverterMap Map26() {
    ConverterMap m = Map27();
    m.fixed.push_back({O(dwSpare5), 0});
    m.fixed.push_back({O(dwTWord5), 0});
    return m;
}

ConverterMap Map24() {
    ConverterMap m = Map29Head();
    m.zeroed.clear();
    m.runs.push_back({O(abEncInReserved), E(abEncInReserved), 14840});
    m.runs.push_back({O(dwASWaitICUse), E(dwEncOptionJ), 24920});
    m.fixed.push_back({O(dwPrtWord1), 0});
    return m;
}

ConverterMap Map20(bool longLayout) {
    ConverterMap m = Map29Head();
    m.zeroed.clear();
    m.runs.push_back({O(abEncInReserved), E(abEncInReserved), 14840});
    m.fixed.clear();
    if (!longLayout) m.fixed.push_back({O(dwASResolution), 0});
    m.wholeTexts = longLayout;
    return m;
}

ConverterMap Map19(bool build18) {
    ConverterMap m;
    m.wholeTexts = true;
    m.runs = {{O(dwASMain), E(dwLamOverlay2), 12}, {O(dwEncUse), E(dwEncInEncoding), 8468}};
    if (!build18) {
        Append(m.runs, Tracks(8496, 10544, 12592, 14640));
        m.runs.push_back({O(dwEncExCoer), E(dwEncExEncoding), 16688});
        Append(m.runs, ExTracks(16708, 18756, 20804, 22852));
        m.fixed = {{O(dwOptSeparate), 0}, {O(dwASFastAlignment), 0}, {O(dwASResolution), 0}};
    } else {
        Append(m.runs, Tracks(8492, 10540, 12588, 14636));
        m.runs.push_back({O(dwEncExCoer), E(dwEncExEncoding), 16684});
        Append(m.runs, ExTracks(16700, 18748, 20796, 22844));
    }
    return m;
}

ConverterMap Map17() {
    ConverterMap m;
    m.runs = {{O(dwASMain), E(dwASOverlay), 12},
              {O(dwASBPText), E(dwPrtMediaBack), 36},
              {O(strPrtMediaUserFront), E(strPrtMediaUserFront), 164},
              {O(strPrtMediaUserBack), E(strPrtMediaUserBack), 2212},
              {O(dwPrtHeatControl), E(dwPrtMediaBack2), 4260},
              {O(strPrtMediaUserFront2), E(strPrtMediaUserFront2), 4316},
              {O(strPrtMediaUserBack2), E(strPrtMediaUserBack2), 6364},
              {O(dwPrtHeatControl2), E(dwLamOverlay2), 8412},
              {O(dwEncUse), E(dwEncInEncoding), 8456},
              {O(dwEncExCoer), E(dwEncExEncoding), 16672}};
    Append(m.runs, Tracks(8480, 10528, 12576, 14624));
    Append(m.runs, ExTracks(16688, 18736, 20784, 22832));
    return m;
}

ConverterMap Map16() {
    ConverterMap m;
    m.runs = {{O(dwASMain), E(dwASOverlay), 12},
              {O(dwASBPText), E(dwPrtMediaBack), 36},
              {O(strPrtMediaUserFront), E(strPrtMediaUserFront), 164},
              {O(strPrtMediaUserBack), E(strPrtMediaUserBack), 2212},
              {O(dwPrtHeatControl), E(dwPrtHeatControl), 4260},
              {O(dwPrtDither), E(dwPrtMediaBack2), 4280},
              {O(strPrtMediaUserFront2), E(strPrtMediaUserFront2), 4324},
              {O(strPrtMediaUserBack2), E(strPrtMediaUserBack2), 6372},
              {O(dwPrtHeatControl2), E(dwPrtHeatControl2), 8420},
              {O(dwPrtDither2), E(dwLamOverlay2), 8440},
              {O(dwEncUse), E(dwEncInEncoding), 8472},
              {O(dwEncExCoer), E(dwEncExEncoding), 16688}};
    Append(m.runs, Tracks(8496, 10544, 12592, 14640));
    Append(m.runs, ExTracks(16704, 18752, 20800, 22848));
    return m;
}

ConverterMap Map15() {
    ConverterMap m;
    m.runs = {{O(dwASMain), E(dwASOverlay), 12},
              {O(dwASBPText), E(dwASBPResin), 36},
              {O(dwPrtHeatControl), E(dwPrtHeatControl), 56},
              {O(dwPrtFlipFront), E(dwPrtFlipFront), 60},
              {O(dwPrtFlipBack), E(dwPrtFlipBack), 64},
              {O(dwPrtDither), E(dwPrtDither), 68},
              {O(dwPrtRibbonSplit), E(dwPrtRibbonSplit), 72},
              {O(dwASErase), E(dwPrtMediaBack), 76},
              {O(strPrtMediaUserFront), E(strPrtMediaUserFront), 184},
              {O(strPrtMediaUserBack), E(strPrtMediaUserBack), 2232},
              {O(dwLamUse), E(dwLamOverlay), 4280},
              {O(dwEncUse), E(dwEncInEncoding), 4292},
              {O(dwEncExCoer), E(dwEncExEncoding), 12508}};
    Append(m.runs, Tracks(4316, 6364, 8412, 10460));
    Append(m.runs, ExTracks(12524, 14572, 16620, 18668));
    return m;
}

const ConverterMap* MapOf(SetupConverter c) {
    static const ConverterMap m29 = Map29(), m28 = Map28(), m27 = Map27(), m26 = Map26(), m24 = Map24(),
                              m20s = Map20(false), m20l = Map20(true), m19 = Map19(false), m18 = Map19(true),
                              m17 = Map17(), m16 = Map16(), m15 = Map15();
    switch (c) {
        case SetupConverter::Build29: return &m29;
        case SetupConverter::Build28: return &m28;
        case SetupConverter::Build27: return &m27;
        case SetupConverter::Build26: return &m26;
        case SetupConverter::Build24: return &m24;
        case SetupConverter::Build20Short: return &m20s;
        case SetupConverter::Build20Long: return &m20l;
        case SetupConverter::Build19: return &m19;
        case SetupConverter::Build18: return &m18;
        case SetupConverter::Build17: return &m17;
        case SetupConverter::Build16: return &m16;
        case SetupConverter::Build15: return &m15;
        default: return nullptr;
    }
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void CopyRun(uint8_t* cur, const uint8_t* old, const Run& r, bool wholeTexts) {
    std::memcpy(cur + r.from, old + r.old, size_t(r.to - r.from));
    if (wholeTexts) return;
    for (const TextField& t : kTexts) {
        const int end = t.offset + t.chars * 2 * t.count;
        if (t.offset < r.from || end > r.to) continue;
        for (int i = 0; i < t.count; ++i) {
            const int at = t.offset + i * t.chars * 2;
            char16_t src[1024];
            char16_t dst[1024];
            std::memcpy(src, old + r.old + (at - r.from), size_t(t.chars) * 2);
            CopyTerminatedText(dst, t.chars, src, t.chars);
            std::memcpy(cur + at, dst, size_t(t.chars) * 2);
        }
    }
}

}  // namespace

SetupConverter ConverterFor(int build, std::size_t payloadSize) {
    if (build >= 30) return SetupConverter::Current;
    switch (build) {
        case 29: return SetupConverter::Build29;
        case 28: return SetupConverter::Build28;
        case 27: return SetupConverter::Build27;
        case 26: return SetupConverter::Build26;
        case 24: case 25: return SetupConverter::Build24;
        case 20: case 21: case 22: case 23:
            return payloadSize < 25208 ? SetupConverter::Build20Short : SetupConverter::Build20Long;
        case 19: return SetupConverter::Build19;  // both layouts share one map
        case 18: return SetupConverter::Build18;
        case 17: return SetupConverter::Build17;
        case 16: return SetupConverter::Build16;
        case 15: return payloadSize == 20936 ? SetupConverter::Build15 : SetupConverter::Build16;
        default: return SetupConverter::WholeDevMode;
    }
}

std::size_t OldRecordBytesNeeded(SetupConverter converter) {
    if (converter == SetupConverter::Current) return 0;
    if (converter == SetupConverter::WholeDevMode) return size_t(784 - kDevModePublicSize + kOemDevMSize);
    const ConverterMap* m = MapOf(converter);
    std::size_t need = 0;
    for (const Run& r : m->runs) need = std::max(need, size_t(r.old + (r.to - r.from)));
    if (converter == SetupConverter::Build16) need = std::max<std::size_t>(need, 8440);
    return need;
}

bool UpgradePrinterSetup(SetupConverter converter, const uint8_t* payload, std::size_t payloadSize,
                         DocDevBlock& block) {
    std::memset(&block, 0, sizeof(block));
    if (payloadSize > sizeof(DocDevBlock)) return false;
    if (converter == SetupConverter::Current) {
        std::memcpy(&block, payload, payloadSize);
        return true;
    }
    if (payloadSize < size_t(kDevModePublicSize) ||
        payloadSize - kDevModePublicSize < OldRecordBytesNeeded(converter))
        return false;
    std::memcpy(block.devmode, payload, kDevModePublicSize);
    const uint8_t* old = payload + kDevModePublicSize;
    if (converter == SetupConverter::WholeDevMode) {
        DevModeToSettings_Default(payload + 784, block);
        return true;
    }
    const ConverterMap* m = MapOf(converter);
    uint8_t* cur = reinterpret_cast<uint8_t*>(&block.settings);
    for (const Run& r : m->runs) CopyRun(cur, old, r, m->wholeTexts);
    for (const auto& z : m->zeroed) std::memset(cur + z.first, 0, size_t(z.second - z.first));
    for (const Fixed& f : m->fixed) std::memcpy(cur + f.offset, &f.value, 4);
    if (converter == SetupConverter::Build16) {
        PrintSettings& s = block.settings;
        auto bits = [&](int a, int b) { return (Get32(old + a) != 0 ? 1u : 0u) | (Get32(old + b) != 0 ? 2u : 0u); };
        s.dwPrtFlipFront = bits(4264, 4272);
        s.dwPrtFlipBack = bits(4268, 4276);
        s.dwPrtFlipFront2 = bits(8424, 8432);
        s.dwPrtFlipBack2 = bits(8428, 8436);
    }
    return true;
}
