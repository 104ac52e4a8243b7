/*
 * Clicks keys on an edit and a button inside a plain container and checks that the dialog around
 * them receives each key as a down and an up message with its virtual key code. KeyDialog stores
 * those messages in order, and the test compares them case by case. It also checks that the edit
 * still takes typed text.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "framework/Keys.h"
#include "properties/KeyControls.h"

namespace {

// A dialog window that records the key messages its controls forward.
struct KeyDialog : QWidget, brelo::MessageWindow {
    struct Key { brelo::UINT msg; brelo::WPARAM vk; };
    std::vector<Key> keys;
    KeyDialog() { CreateHandle(); }
    ~KeyDialog() override { DestroyHandle(); }
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM) override {
        // Other messages are dropped, so they cannot disturb the count.
        if (msg == brelo::WM_KEYDOWN || msg == brelo::WM_KEYUP) keys.push_back({msg, w});
        return 0;
    }
};

TEST(KeyControls, KeysReachTheEnclosingDialogAsVirtualKeys) {
    KeyDialog dlg;
    auto* box = new QWidget(&dlg);  // a plain container in between
    auto* edit = new CIEdit(box);
    auto* button = new CIButton(QStringLiteral("Apply"), box);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(edit);
    layout->addWidget(button);
    dlg.show();
    struct Case { QWidget* control; Qt::Key key; brelo::WPARAM vk; };
    const Case cases[] = {
        {edit, Qt::Key_Tab, brelo::VK_TAB}, {edit, Qt::Key_Return, brelo::VK_RETURN},
        {edit, Qt::Key_A, 'A'}, {button, Qt::Key_Escape, brelo::VK_ESCAPE}, {button, Qt::Key_Tab, brelo::VK_TAB},
    };
    for (const Case& c : cases) {
        // Messages left from the previous case would break the count of two.
        dlg.keys.clear();
        QTest::keyClick(c.control, c.key);
        // Ends the test on a wrong count, since keys[0] and keys[1] are read next.
        ASSERT_EQ(dlg.keys.size(), 2u) << c.vk;
        EXPECT_EQ(dlg.keys[0].msg, brelo::WM_KEYDOWN);
        EXPECT_EQ(dlg.keys[0].vk, c.vk);
        EXPECT_EQ(dlg.keys[1].msg, brelo::WM_KEYUP);
        EXPECT_EQ(dlg.keys[1].vk, c.vk);
    }
    // The edit keeps its own behaviour.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    // Without a window to receive them the keys go nowhere.
    CIEdit lone;
    EXPECT_EQ(keyforward::TargetOf(&lone), nullptr);
}

}  // namespace
