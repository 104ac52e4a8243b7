// Result codes and their texts, and the status decoders and checks of the
// five printer families.
#include <gtest/gtest.h>

#include <QFile>
#include <fstream>
#include <set>
#include <sstream>

#include "IssuingSupport.h"
#include "issuing/ResultCodes.h"
#include "issuing/StatusDecode.h"
#include "testing/TempDir.h"

namespace {

using namespace PrtUtils;
using brelo::testing::ScopedBreloRoot;

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bTraceLog = true;
        issuingtest::KeyTexts({"M0107", "BL_F_PRINT"});
    }
    void TearDown() override {
        g_bTraceLog = false;
        g_BreloDB.m_msg_maps[0].erase("BL_F_PRINT");
    }
    ScopedBreloRoot root;
};

TEST(ResultCodes, TableRunsAndGaps) {
    // The runs of consecutive codes, each with its length.
    const std::pair<std::uint32_t, int> runs[] = {
        {0x80000000u, 76}, {0x80000051u, 7}, {0x80000150u, 2}, {0x8000015Fu, 1}, {0x800001D0u, 6},
        {0x80000200u, 16}, {0x80000220u, 3}, {0x80000300u, 13}, {0x80000350u, 16}, {0x80000380u, 3},
        {0x80100001u, 49},
    };
    std::set<std::uint32_t> expected;
    for (auto [first, n] : runs)
        for (int i = 0; i < n; ++i) expected.insert(first + i);
    ASSERT_EQ(ResultCodeTable().size(), 192u);
    std::set<std::uint32_t> got;
    std::set<std::string> names;
    for (const ResultCodeRow& r : ResultCodeTable()) {
        got.insert(r.code);
        names.insert(r.name);
        EXPECT_TRUE(std::string(r.name).rfind("BL_F_", 0) == 0 || std::string(r.name).rfind("BL_W_", 0) == 0) << r.name;
        EXPECT_STRNE(r.description, "") << r.name;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(names.size(), 192u);

    struct Named {
        std::uint32_t code;
        const char* name;
        const char* description;  // null: not checked
    };
    const Named named[] = {
        {0x80000000u, "BL_F_FOUNDNODEV", nullptr},
        {0x80000004u, "BL_F_INVALIDPARAM", "invalid parameter value."},
        {0x80000006u, "BL_F_DEVIO", "device io operation is failed. for more information, use GetLastError API."},
        {0x8000000Du, "BL_F_WAITTIMEOUT", "timeout occured while wait"},
        {0x80000018u, "BL_F_MAGRW", "magnetic read/write is failed"},
        {0x8000001Au, "BL_F_PRINT", "print failed"},
        {0x80000020u, "BL_F_ROTTOP", "rotate to top is failed."},
        {0x8000002Au, "BL_F_DEVNOTOPENED", "request access to ic/rf module without opening the printer device."},
        {0x80000035u, "BL_F_SOCKETERROR", "socket error occured. for more information, use WSAGetLastError API."},
        {0x8000003Du, "BL_F_PACKETFLAGINIT", "..."},
        {0x80000041u, "BL_F_NOTSUPPORTYET", nullptr},
        {0x80000047u, "BL_F_ICDISCONNECT", "SCardDisconenct failed. for more information, use GetLastError."},
        {0x8000004Bu, "BL_F_RFCONNECT", nullptr},
        {0x80000051u, "BL_F_RFALREADYOPENED", nullptr},
        {0x80000150u, "BL_F_RFCOMMSTATE", "."},
        {0x8000015Fu, "BL_F_RFCOMMSTATEFINISH", nullptr},
        {0x800001D0u, "BL_F_RFCOMMSTATEERROR", "."},
        {0x8000020Fu, "BL_F_FAILEDTOSET", nullptr},
        {0x80000222u, "BL_F_SERIALNORESPONSE", nullptr},
        {0x8000030Cu, "BL_F_NETPASSWDUSERERROR", nullptr},
        {0x80000351u, "BL_F_CARDMOVE", nullptr},
        {0x8000035Eu, "BL_W_HOLDINGPRINTDATA", "not an error. have print data but not printing."},
        {0x8000035Fu, "BL_F_INVALIDMODULEID", nullptr},
        {0x80000380u, "BL_W_BLANKIMAGE", "Blank (All White) Image is Drawed"},
        {0x80000382u, "BL_W_NEAREMPTYHOPPER", "hopper became near empty. please prepare it"},
        {0x80100001u, "BL_F_SCARD_F_INTERNAL_ERROR", nullptr},
        {0x8010000Cu, "BL_F_SCARD_E_NO_SMARTCARD", nullptr},
        {0x80100031u, "BL_F_SCARD_E_SERVER_TOO_BUSY", nullptr},
    };
    for (const Named& n : named) {
        const ResultCodeRow* r = FindResultCode(n.code);
        ASSERT_NE(r, nullptr) << std::hex << n.code;
        EXPECT_STREQ(r->name, n.name);
        if (n.description) {
            EXPECT_STREQ(r->description, n.description);
        }
    }
    for (std::uint32_t gap : {0u, 0xFFFFFFFFu, 0x8000004Cu, 0x80000050u, 0x80000152u, 0x8000015Eu, 0x80100000u,
                              0x80100032u, 0x81100001u})
        EXPECT_EQ(FindResultCode(gap), nullptr) << std::hex << gap;
}

TEST_F(TraceTest, TextsAndLogLines) {
    EXPECT_STREQ(GetErrorType(0x8000001A), "BL_F_PRINT");
    EXPECT_EQ(GetErrorToString(static_cast<std::int32_t>(0x8000001Au)), QStringLiteral("BL_F_PRINT"));
    // No message row for the name, an unknown code, and 0: the "M0107" text.
    EXPECT_EQ(GetErrorToString(static_cast<std::int32_t>(0x80000018u)), QStringLiteral("M0107"));
    EXPECT_EQ(GetErrorToString(-1), QStringLiteral("M0107"));
    EXPECT_EQ(GetErrorToString(0), QStringLiteral("M0107"));
    // Only the low half counts.
    EXPECT_EQ(GetErrorToString(0x123456788000001All), QStringLiteral("BL_F_PRINT"));
    EXPECT_STREQ(GetErrorType(0x8000004C), "");
    LogErrorMsg(0x80000006u, 5);
    LogErrorMsg(0x80000049u, 5);
    LogErrorMsg(0x80000043u, 7);

    const QStringList want = {
        "[PrtUtils::GetErrorType] [ERROR: 0x8000001A | BL_F_PRINT] print failed",
        "[PrtUtils::GetErrorType] [ERROR: 0x8000001A | BL_F_PRINT] print failed",
        "[PrtUtils::GetErrorToString] ERROR = 0x8000001A",
        "[PrtUtils::GetErrorToString] ERROR TYPE = BL_F_PRINT",
        "[PrtUtils::GetErrorType] [ERROR: 0x80000018 | BL_F_MAGRW] magnetic read/write is failed",
        "[PrtUtils::GetErrorToString] ERROR = 0x80000018",
        "[PrtUtils::GetErrorToString] ERROR TYPE = BL_F_MAGRW",
        "[PrtUtils::GetErrorType] [ERROR: 0xFFFFFFFF | BL_FAIL Or Unknown]",
        "[PrtUtils::GetErrorToString] ERROR = 0xFFFFFFFF",
        "[PrtUtils::GetErrorToString] ERROR TYPE =",
        "[PrtUtils::GetErrorType] [ERROR: 0x00000000 | BL_FAIL Or Unknown]",
        "[PrtUtils::GetErrorToString] ERROR = 0x00000000",
        "[PrtUtils::GetErrorToString] ERROR TYPE =",
        "[PrtUtils::GetErrorType] [ERROR: 0x8000001A | BL_F_PRINT] print failed",
        "[PrtUtils::GetErrorToString] ERROR = 0x8000001A",
        "[PrtUtils::GetErrorToString] ERROR TYPE = BL_F_PRINT",
        "[PrtUtils::GetErrorType] [ERROR: 0x8000004C | BL_FAIL Or Unknown]",
        "[PrtUtils::LogErrorMsg] ERROR = 0x80000006",
        "[PrtUtils::LogErrorMsg] GetLastError = 5",
        "[PrtUtils::LogErrorMsg] ERROR = 0x80000049",
        "[PrtUtils::LogErrorMsg] ERROR = 0x80000043",
        "[PrtUtils::LogErrorMsg] GetLastError = 7",
    };
    QStringList got = issuingtest::TraceLines();
    for (QString& l : got) l = l.trimmed();
    EXPECT_EQ(got.join(QStringLiteral("\n")).toStdString(), want.join(QStringLiteral("\n")).toStdString());
}

std::uint64_t Bits(std::initializer_list<int> bits) {
    std::uint64_t s = 0;
    for (int b : bits) s |= std::uint64_t{1} << b;
    return s;
}

std::string Joined(const std::vector<const char*>& keys) {
    std::string s;
    for (const char* k : keys) s += (s.empty() ? "" : " ") + std::string(k);
    return s;
}

TEST(StatusDecoding, KeysAndVerdictsPerFamily) {
    struct Case {
        int model;
        std::initializer_list<int> bits;
        const char* keys;
        int narrow, broad;
    };
    const Case cases[] = {
        {5, {}, "", 0, 0},
        {5, {58}, "", 0, 0},  // outside its mask: alone it is no condition
        {5, {58, 32}, "F0003 F0016", -1, -1},
        {1, {33, 34}, "F0004 F0004", -1, -1},
        {3, {17}, "M0084", 0, -1},
        {5, {27}, "M0081", -1, -1},
        {5, {49, 45}, "E0001 E0040", -1, -1},
        {2, {}, "", 0, 0},
        {2, {54}, "F0005", 0, -1},
        {4, {34, 54}, "F0005", 0, -1},
        {2, {46}, "F0014", -1, -1},
        {2, {28}, "M0084", 0, -1},
        {2, {60}, "M0081", -1, -1},
        {4, {48}, "E0001", -1, -1},
        {2, {61}, "", 0, 0},
        {6, {23}, "M0081", -1, -1},
        {6, {54}, "", 0, 0},
        {6, {54, 32}, "E0019 E0006", -1, -1},
        {6, {59}, "F00288", -1, -1},
        {6, {48}, "E00333", -1, -1},
        {6, {47, 49}, "E0034 E0034", -1, -1},
        {6, {28}, "M0086", -1, -1},
        {6, {21}, "", 0, 0},  // the laser unit's turned bit is no condition
        {7, {21}, "", 0, 0},
        {7, {24}, "M0084", -1, -1},
        {7, {19, 17}, "M0074 M0096", -1, -1},
        {7, {48, 37}, "F0036 E0024", -1, -1},
        {8, {51}, "M0084 F0024", 0, -1},
        {8, {36}, "M0106 E0007", 0, -1},
        {8, {46}, "M0085", 0, -1},
        {8, {1}, "F0003", -1, -1},
        {8, {41}, "", 0, 0},
        {8, {41, 8}, "F0014 F0023", -1, -1},
        {8, {0, 53}, "M0081 E0001 E0018", 0, -1},
    };
    for (const Case& c : cases) {
        const std::uint64_t s = Bits(c.bits);
        SCOPED_TRACE(testing::Message() << "model " << c.model << " status 0x" << std::hex << s);
        const StatusFamily* f = FamilyOfModel(c.model);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Joined(DecodeStatusKeys(*f, s)), c.keys);
        EXPECT_EQ(CheckStatusOfModel(c.model, s, true), c.narrow);
        EXPECT_EQ(CheckStatusOfModel(c.model, s, false), c.broad);
    }
    EXPECT_EQ(FamilyOfModel(0), nullptr);
    EXPECT_EQ(FamilyOfModel(9), nullptr);
    EXPECT_EQ(CheckStatusOfModel(0, ~0ull, false), 0);
}

TEST(StatusDecoding, MasksAgreeWithTheirRowsAndEveryKeyHasAText) {
    // The decoders' lines carry message texts followed by "\r\n".
    issuingtest::KeyTexts({"F0003", "F0016"});
    EXPECT_EQ(BRELON_GetErrorToString(Bits({58, 32})), QStringLiteral("F0003\r\nF0016\r\n"));
    EXPECT_EQ(BRELOT_GetErrorToString(0), QString());

    const char* src = std::getenv("BRELO_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::ifstream tsv(std::string(src) + "/resources/messages/msgstring.tsv");
    ASSERT_TRUE(tsv.good());
    std::set<std::string> keys;
    for (std::string line; std::getline(tsv, line);)
        if (!line.empty() && line[0] != '#' && line.find('\t') != std::string::npos) keys.insert(line.substr(0, line.find('\t')));
    for (const StatusFamily* f : {&BreloNFamily(), &BreloFamily(), &BreloPFamily(), &BreloPXFamily(), &BreloTFamily()})
        for (const auto* rows : {&f->states, &f->failures, &f->errors})
            for (const StatusRow& r : *rows) EXPECT_TRUE(keys.count(r.key)) << f->tag << " " << r.key;
    for (const char* k : {"M0102", "M0107", "M0125", "M0126", "M0073", "F0001"}) EXPECT_TRUE(keys.count(k)) << k;
}

}  // namespace
