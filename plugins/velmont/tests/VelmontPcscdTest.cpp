// The UID plug-in through the test host against a real pcscd with virtual
// readers and cards.
#include <cstring>

#include "testing/Pcscd.h"
#include "testing/PluginFixture.h"

using namespace brelo::testing;

namespace {

class PcscdSuite : public PluginTest {
protected:
    static void StartService(const std::string& reader) {
        pcscd_ = new Pcscd(reader);
        if (!pcscd_->Start()) error_ = pcscd_->Error().empty() ? "not started" : pcscd_->Error();
    }
    static void TearDownTestSuite() {
        delete pcscd_;
        pcscd_ = nullptr;
        error_.clear();
    }
    void SetUp() override {
        PluginTest::SetUp();
        if (!error_.empty()) GTEST_SKIP() << error_;
    }
    void TearDown() override {
        for (int s = 0; pcscd_ && s < pcscd_->Slots(); ++s) pcscd_->RemoveCard(s);
        PluginTest::TearDown();
    }
    // One encoding step with the given Encoder setting.
    PluginHost::Step Run(const std::string& encoder) {
        host_.Unload();
        Load("Velmont.so", "Velmont.ini", "[Information]\nEncoder= " + encoder + " \n");
        return host_.Run(BuildPluginData(1, u"", HostTransmitProc(), {}), u"");
    }
    std::u16string Uid() {
        const auto records = host_.OutputRecords();
        return records.size() == 1 ? records[0].Text() : u"(" + brelo::Utf8ToU16(std::to_string(records.size())) + u")";
    }

    static inline Pcscd* pcscd_ = nullptr;
    static inline std::string error_;
    const UidCard card7_{{0x04, 0x5A, 0x6B, 0x7C, 0x8D, 0x9E, 0xAF}, 0x42, 2};
};

// The reader driver serves one reader name reliably: each suite has its own.
class VelmontWithPcscd : public PcscdSuite {
protected:
    static void SetUpTestSuite() { StartService("Reader"); }
};

class VelmontWithDualiReader : public PcscdSuite {
protected:
    static void SetUpTestSuite() { StartService("DUALi DE-ABCM"); }
};

}  // namespace

TEST_F(VelmontWithPcscd, ASevenByteUidFromTheMatchingReader) {
    ASSERT_EQ(pcscd_->SlotName(0), "Reader 00 00");
    ASSERT_TRUE(pcscd_->InsertUidCard(0, card7_)) << pcscd_->Error();
    const auto step = Run("Reader");
    EXPECT_EQ(step.start, 0);
    std::int32_t length = 0, count = 0;
    const auto records = host_.OutputRecords(&length, &count);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, u"UID");
    EXPECT_EQ(records[0].kind, PLUGIN_KIND_TEXT);
    EXPECT_EQ(records[0].value.size(), 28u);
    EXPECT_EQ(records[0].Text(), u"045A6B7C8D9EAF");
    EXPECT_EQ(length, 100);
    EXPECT_EQ(count, 1);
    // The value is followed by a terminator that its length leaves out.
    const auto* first = reinterpret_cast<PFN_GetOutputInfo>(host_.getOutputInfo)(&length, &count);
    char16_t terminator = 1;
    std::memcpy(&terminator, reinterpret_cast<const std::uint8_t*>(first) + 100, 2);
    EXPECT_EQ(terminator, 0);
    EXPECT_EQ(step.text, u"045A6B7C8D9EAF");
    EXPECT_EQ(host_.endPlugin(nullptr, 0), 0);
    EXPECT_TRUE(host_.OutputRecords().empty());
}

TEST_F(VelmontWithPcscd, EncoderTable) {
    ASSERT_TRUE(pcscd_->InsertUidCard(0, card7_)) << pcscd_->Error();
    const struct {
        const char* encoder;
        std::u16string uid;
    } cases[] = {
        {"Reader", u"045A6B7C8D9EAF"},
        {"Reader 00", u"045A6B7C8D9EAF"},
        {"Reader 00 0", u"045A6B7C8D9EAF"},
        {"Other", u"(0)"},
        {"", u"(0)"},
        {"Read", u"(0)"},
        {"reader", u"(0)"},
        {"Reader 00 %d", u"(0)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.encoder).start, 0) << c.encoder;
        EXPECT_EQ(Uid(), c.uid) << c.encoder;
    }
}

TEST_F(VelmontWithDualiReader, TheDualiFrameAndItsUidSizes) {
    ASSERT_TRUE(pcscd_->InsertUidCard(0, card7_)) << pcscd_->Error();
    Run("DUALi DE-ABCM");
    EXPECT_EQ(Uid(), u"045A6B7C");  // reply byte 3 = 42: four bytes whatever byte 9 says
    pcscd_->RemoveCard(0);
    ASSERT_TRUE(pcscd_->InsertUidCard(0, {{0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7}, 0x08, 2})) << pcscd_->Error();
    Run("DUALi DE-ABCM");
    EXPECT_EQ(Uid(), u"D1D2D3D4D5D6D7");
    pcscd_->RemoveCard(0);
    ASSERT_TRUE(pcscd_->InsertUidCard(0, {{0xD1, 0xD2, 0xD3, 0xD4}, 0xFF, 1})) << pcscd_->Error();
    Run("DUALi DE-ABCM");
    EXPECT_EQ(Uid(), u"");  // byte 3 = FF: a record without a UID
}

TEST_F(VelmontWithPcscd, NoCardNoRecord) {
    const auto step = Run("Reader");
    EXPECT_EQ(step.start, 0);
    ExpectNoOutput();
}
