// The receive ring's frame search and the hex text parser, by table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UlmeraCore.h"

namespace {

using ulmera::Bytes;
using ulmera::UhfRing;

// CRC-16 (poly 1021, start FFFF) bit by bit, apart from the program's table.
std::uint16_t BitCrc(const Bytes& b, std::size_t from) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = from; i < b.size(); ++i) {
        crc ^= static_cast<std::uint16_t>(b[i] << 8);
        for (int k = 0; k < 8; ++k) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

Bytes Frame(std::uint8_t code, const Bytes& payload, bool badCrc = false) {
    Bytes f{0xBB, 0x01, code, static_cast<std::uint8_t>(payload.size() >> 8), static_cast<std::uint8_t>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0x7E);
    std::uint16_t crc = BitCrc(f, 1);
    if (badCrc) crc ^= 0x8001;
    f.push_back(static_cast<std::uint8_t>(crc >> 8));
    f.push_back(static_cast<std::uint8_t>(crc));
    return f;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kA = Frame(0x22, {0x30, 0x00, 0xE2, 0x00, 0x11, 0x22});
const Bytes kB = Frame(0x46, {0x00});
const Bytes kEmpty = Frame(0xFF, {});

struct RingCase {
    const char* name;
    std::vector<Bytes> reads;  // appended one after another, frames taken after each
    std::size_t start;         // ring position to start at
    std::vector<Bytes> want;
};

class RingTable : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingTable, FindsTheSoundFrames) {
    const RingCase& c = GetParam();
    UhfRing ring;
    ring.Reset(c.start);
    std::vector<Bytes> got;
    for (const Bytes& r : c.reads) {
        ring.Append(r.data(), r.size());
        ring.Extract([&](const Bytes& f) { got.push_back(f); });
    }
    EXPECT_EQ(got, c.want);
}

Bytes Noise() { return Bytes{0x00, 0x11, 0x7E, 0x55, 0xAA, 0x42, 0x01, 0x02, 0x03}; }
Bytes FalseBb() { return Bytes{0xBB, 0x01, 0x22, 0xFF, 0xFF, 0x00, 0x7E, 0x00, 0x00}; }
Bytes WrongEnd() {
    Bytes f = kA;
    f[f.size() - 3] = 0x7D;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Ulmera, RingTable,
    ::testing::Values(
        RingCase{"one", {kA}, 0, {kA}},
        RingCase{"noiseBefore", {Cat({Noise(), kA})}, 0, {kA}},
        RingCase{"badCrcDropped", {Cat({Frame(0x22, {1, 2, 3}, true), kB})}, 0, {kB}},
        RingCase{"wrongEndSkipped", {Cat({WrongEnd(), kB})}, 0, {kB}},
        RingCase{"acrossTheEnd", {Cat({kA, kB})}, UhfRing::kSize - 7, {kA, kB}},
        RingCase{"falseBbHugeLength", {Cat({FalseBb(), kA})}, 0, {kA}},
        RingCase{"twoInOneRead", {Cat({kA, kB})}, 0, {kA, kB}},
        RingCase{"splitOverReads", {Bytes(kA.begin(), kA.begin() + 4), Bytes(kA.begin() + 4, kA.end() - 1),
                                    Bytes(kA.end() - 1, kA.end())},
                 0, {kA}},
        RingCase{"eightByteFrameAlone", {kEmpty}, 0, {kEmpty}}),
    [](const ::testing::TestParamInfo<RingCase>& i) { return std::string(i.param.name); });

TEST(UlmeraRing, DropsBytesWhenFullAndRecoversOnceRead) {
    UhfRing ring;
    const Bytes fill(UhfRing::kSize + 10, 0x00);
    EXPECT_EQ(ring.Append(fill.data(), fill.size()), UhfRing::kSize - 1);
    ring.Extract([](const Bytes&) { FAIL() << "noise is no frame"; });
    EXPECT_EQ(ring.Waiting(), 7u);  // fewer than a frame's 8 bytes stay
    std::vector<Bytes> got;
    ring.Append(kA.data(), kA.size());
    ring.Extract([&](const Bytes& f) { got.push_back(f); });
    EXPECT_EQ(got, std::vector<Bytes>{kA});
}

TEST(UlmeraRing, WaitsForTheRestOfAFrameWithAPlausibleLength) {
    UhfRing ring;
    // A preamble with length 4990 could still fit: it is waited for.
    const Bytes head{0xBB, 0x01, 0x22, 0x13, 0x7E, 0x00, 0x00, 0x00, 0x00};
    ring.Append(head.data(), head.size());
    int frames = 0;
    ring.Extract([&](const Bytes&) { ++frames; });
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(ring.Waiting(), head.size());
}

TEST(UlmeraHex, ParsesPairsSingleDigitsAndSkipsTheRest) {
    struct Case {
        std::u16string text;
        Bytes want;
    } cases[] = {
        {u"4142 43\t30\r\n", {0x41, 0x42, 0x43, 0x30}},
        {u"aBcD", {0xAB, 0xCD}},
        {u"A", {0x0A}},
        {u"1 2", {0x01, 0x02}},
        {u"zz41x4", {0x41, 0x04}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        std::uint8_t out[254] = {};
        const std::size_t n = ulmera::ParseHexText(c.text, out, sizeof out);
        EXPECT_EQ(Bytes(out, out + n), c.want);
    }
    std::u16string longText(600, u'F');
    std::uint8_t out[254];
    EXPECT_EQ(ulmera::ParseHexText(longText, out, sizeof out), 254u);
}

TEST(UlmeraHex, PairsAreUpperCaseAndBlankSeparated) {
    const std::uint8_t epc[] = {0xE2, 0x00, 0x0a};
    EXPECT_EQ(ulmera::HexPairs(epc, 3), u"E2 00 0A");
    EXPECT_EQ(ulmera::HexPairs(epc, 0), u"");
}

}  // namespace
