// The UID plug-in's reader choice and reply rules.
#include <gtest/gtest.h>

#include "VelmontReader.h"

using velmont::Bytes;

TEST(VelmontReader, MatchesByPrefixBlanksAndANumber) {
    const struct {
        const char* reader;
        const char* encoder;
        bool match;
    } cases[] = {
        {"Reader 1", "Reader", true},
        {"Other 0", "Reader", false},
        {"Reader 00 01", "Reader", true},
        {"Reader1", "Reader", true},
        {"Reader \t 7", "Reader", true},
        {"Reader", "Reader", false},
        {"Reader x", "Reader", false},
        {"Reader -1", "Reader", false},
        {"Reader -0", "Reader", true},
        {"Reader +3", "Reader", true},
        {"reader 1", "Reader", false},
        {"Readers 1", "Reader", false},
        {"Reader 1", "", false},
        {" 3", "", true},
        {"Virtual PCD 00 00", "Virtual PCD", true},
        {"VirtualPCD 00 00", "Virtual PCD", false},
        // The setting is compared as text, never used as a format.
        {"%s%n 1", "%s%n", true},
        {"Reader 1", "%s", false},
        {"Reader 1", "Reader %d", false},
        {"Reader 99999999999999999999", "Reader", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(velmont::ReaderMatches(c.reader, c.encoder), c.match) << c.reader << " / " << c.encoder;
}

TEST(VelmontReader, UidFromTheReply) {
    auto duali = [](std::uint8_t b0, std::uint8_t b3, std::uint8_t b9, int uidBytes) {
        Bytes r(10, 0);
        r[0] = b0;
        r[3] = b3;
        r[9] = b9;
        for (int i = 0; i < uidBytes; ++i) r.push_back(static_cast<std::uint8_t>(0xA0 + i));
        r.insert(r.end(), {0x90, 0x00});
        return r;
    };
    auto uid = [](int n) {
        Bytes u;
        for (int i = 0; i < n; ++i) u.push_back(static_cast<std::uint8_t>(0xA0 + i));
        return u;
    };
    const struct {
        const char* what;
        Bytes reply;
        bool dualiReader;
        Bytes uid;
    } cases[] = {
        {"PC/SC", {0x01, 0x02, 0x03, 0x04, 0x90, 0x00}, false, {0x01, 0x02, 0x03, 0x04}},
        {"PC/SC status only", {0x6A, 0x81}, false, {}},
        {"PC/SC one byte", {0x6A}, false, {}},
        {"DUALi 4", duali(0, 0x08, 1, 4), true, uid(4)},
        {"DUALi 7", duali(0, 0x08, 2, 7), true, uid(7)},
        {"DUALi 10", duali(0, 0x08, 3, 10), true, uid(10)},
        {"DUALi 42 says 4 whatever byte 9 says", duali(0, 0x42, 2, 7), true, uid(4)},
        {"DUALi FF: none", duali(0, 0xFF, 1, 4), true, {}},
        {"DUALi refused", duali(1, 0x08, 1, 4), true, {}},
        {"DUALi shorter than its UID", duali(0, 0x08, 2, 3), true, {}},
        {"DUALi 42 shorter than 4", Bytes{0, 0, 0, 0x42, 0, 0, 0, 0, 0, 0, 0xA0}, true, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(velmont::UidFromReply(c.reply, c.dualiReader), c.uid) << c.what;
    EXPECT_TRUE(velmont::IsDualiReader("DUALi DE-ABCM 00 00"));
    EXPECT_FALSE(velmont::IsDualiReader("DUALi DE-620 00 00"));
}
