// Little-endian byte builder for hand-made record and stream fixtures,
// independent of the code under test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LeBytes {
    std::vector<uint8_t> b;
    LeBytes& u8(unsigned v) { b.push_back(uint8_t(v)); return *this; }
    LeBytes& u16(unsigned v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
    LeBytes& u32(uint32_t v) { u16(v & 0xFFFF); return u16(v >> 16); }
    LeBytes& i32(int32_t v) { return u32(uint32_t(v)); }
    LeBytes& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
    LeBytes& ascii(const char* s) { while (*s) u8(uint8_t(*s++)); return *this; }
    // UTF-16LE units of an ASCII text, padded with zeros to `units` when given.
    LeBytes& utf16(const std::u16string& s, std::size_t units = 0) {
        for (char16_t c : s) u16(c);
        for (std::size_t i = s.size(); i < units; ++i) u16(0);
        return *this;
    }
    LeBytes& raw(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
    std::size_t size() const { return b.size(); }
    std::string str() const { return std::string(b.begin(), b.end()); }
};

// A 24-bit bottom-up BMP file of one colour, built byte by byte.
inline std::string Bmp24(int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
    const int stride = (w * 3 + 3) & ~3;
    LeBytes b;
    b.ascii("BM").u32(uint32_t(54 + stride * h)).u32(0).u32(54);
    b.u32(40).i32(w).i32(h).u16(1).u16(24).u32(0).u32(uint32_t(stride * h)).i32(2835).i32(2835).u32(0).u32(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) b.u8(blue).u8(green).u8(red);
        b.zeros(std::size_t(stride - w * 3));
    }
    return b.str();
}
