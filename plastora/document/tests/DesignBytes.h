// Hand-made design file bytes, built from the file layout alone and
// independent of the code under test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Le {
    std::vector<uint8_t> b;
    Le& u8(unsigned v) { b.push_back(uint8_t(v)); return *this; }
    Le& u16(unsigned v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
    Le& u32(uint32_t v) { u16(v & 0xFFFF); return u16(v >> 16); }
    Le& i32(int32_t v) { return u32(uint32_t(v)); }
    Le& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
    Le& ascii(const char* s) { while (*s) u8(uint8_t(*s++)); return *this; }
    Le& utf16(const std::u16string& s, std::size_t units) {
        for (char16_t c : s) u16(c);
        for (std::size_t i = s.size(); i < units; ++i) u16(0);
        return *this;
    }
    Le& raw(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    std::size_t size() const { return b.size(); }
    std::string str() const { return std::string(b.begin(), b.end()); }
};

// The three frames; `payload` is the printer frame's payload.
inline Le DesignFrames(int build, const std::vector<uint8_t>& payload, int major = 1, int minor = 0) {
    Le f;
    f.ascii("CBD").u8(0).i32(13).u8(0);
    f.ascii("VER").u8(0).i32(16).u8(major).u8(minor).u16(build);
    f.ascii("PRN").u8(0).i32(int32_t(payload.size()) + 12).raw(payload);
    return f;
}

// A 25672-byte setup block naming a printer, with a few settings set.
inline std::vector<uint8_t> SetupBlock(const std::u16string& printer, uint32_t ribbon = 0) {
    Le b;
    b.utf16(printer, 32);          // device name
    b.u16(0x0401).u16(0x0500).u16(220).u16(0).u32(0);
    b.u16(2);                      // orientation @76
    b.zeros(220 - b.size());
    b.zeros(140);                  // settings up to dwPrtUse
    b.u32(1).u32(2).u32(ribbon);   // dwPrtUse, dwPrtSide, dwPrtRibbon
    b.zeros(25672 - b.size());
    return b.b;
}

// A rectangle's graphic form at build 31 (signature "RE").
inline Le RectForm(int side, int layer, int x, int y, int w, int h, int laserPower) {
    Le g;
    g.i32(0x5245).u8(side).u8(layer).i32(x).i32(y).i32(w).i32(h).i32(0);
    g.u16(0).u16(1).u32(0x000000).i32(1).u32(0x0000FF).u8(0).u8(0).u8(0);
    g.i32(laserPower).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    for (int i = 0; i < 13; ++i) g.i32(0);
    g.u32(0).zeros(99 * 4);
    return g;
}

// A field in its 2120-byte form.
inline Le FieldForm(int index, const std::u16string& name, const std::u16string& value) {
    Le f;
    f.i32(index).utf16(name, 32).i32(int32_t(value.size())).utf16(value, 1024);
    return f;
}

// One magnetic track of fixed characters (build 15 and later forms).
inline Le TrackForm(int inUse, const std::u16string& chars, int length) {
    Le t;
    t.i32(inUse).i32(length).i32(1).u8('0');
    for (int i = 0; i < length; ++i) {
        const char16_t c = i < int(chars.size()) ? chars[i] : 0;
        t.u16(i).u16(i).u16(1).i32(-1).i32(0).u16(c);
    }
    return t;
}
