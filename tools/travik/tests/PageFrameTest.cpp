// The test page frame: AppendLog's flag rules and the module selection.
#include <gtest/gtest.h>

#include <QComboBox>

#include "Pages.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

using namespace travik;

namespace {

struct Shown {
    std::string text;
    std::uint32_t flags;
    bool operator==(const Shown&) const = default;
};

class PageFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            shown.push_back({brelo::U16ToUtf8(r.text), r.flags});
            return brelo::IDOK;
        });
        page.Create();
    }
    void TearDown() override { brelo::SetMessageBoxHandler(nullptr); }

    CSubDlgRF page{nullptr};
    std::vector<Shown> shown;
};

}  // namespace

TEST_F(PageFrameTest, AppendLogFlags) {
    // Prompting: a new message shows only its own text.
    page.m_strMessage = "old";
    page.AppendLog(0x80000030u, "new");
    EXPECT_EQ(shown, (std::vector<Shown>{{"new", 0x30}}));
    EXPECT_TRUE(page.m_strMessage.isEmpty());

    // Not prompting: a new message clears what was collected and is dropped.
    shown.clear();
    page.m_bPrompt = 0;
    page.m_strMessage = "old";
    page.AppendLog(0x80000030u, "new");
    EXPECT_TRUE(page.m_strMessage.isEmpty());
    // Kept texts are joined by one line feed; others are dropped.
    page.AppendLog(0x01000040u, "a");
    page.AppendLog(0x00000040u, "dropped");
    page.AppendInfo("b");
    EXPECT_EQ(page.m_strMessage, "a\nb");
    EXPECT_TRUE(shown.empty());
    // Prompting again: everything collected and the new text in one box.
    page.m_bPrompt = 1;
    page.AppendLog(0x01000040u, "c");
    EXPECT_EQ(shown, (std::vector<Shown>{{"a\nb\nc", 0x40}}));
    EXPECT_TRUE(page.m_strMessage.isEmpty());
    page.AppendInfo(QString());  // a null text does nothing
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(PageFrameTest, ModuleSelection) {
    EXPECT_EQ(page.GetSelectedModule(), 0xFF);  // no combo
    page.SelectModule(0x40);                    // nothing to select in
    QComboBox combo;
    page.m_pModuleCombo = &combo;
    EXPECT_EQ(page.GetSelectedModule(), 0xFF);  // empty combo
    for (std::uint32_t data : {0x10u, 0x140u, 0x40u, 0x60u}) combo.addItem("m", QVariant::fromValue(data));
    combo.setCurrentIndex(0);
    page.SelectModule(0x40);  // the entry nearer the end
    EXPECT_EQ(combo.currentIndex(), 2);
    page.SelectModule(0x99);  // no entry: the selection stays
    EXPECT_EQ(combo.currentIndex(), 2);
    combo.setCurrentIndex(1);
    EXPECT_EQ(page.GetSelectedModule(), 0x40);  // the low byte
    page.m_pModuleCombo = nullptr;
}
