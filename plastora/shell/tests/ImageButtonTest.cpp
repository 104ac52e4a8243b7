#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "framework/Messages.h"
#include "shell/ImageButton.h"

namespace {

struct ButtonFixture : ::testing::Test {
    QTemporaryDir dir;
    QWidget parent;
    CImageButton* button = nullptr;
    void SetUp() override {
        QImage normal(20, 20, QImage::Format_ARGB32);
        normal.fill(Qt::blue);
        normal.save(dir.path() + QStringLiteral("/n.png"));
        QImage checked(20, 20, QImage::Format_ARGB32);
        checked.fill(Qt::red);
        checked.save(dir.path() + QStringLiteral("/c.png"));
        parent.resize(200, 200);
        button = new CImageButton(dir.path() + QStringLiteral("/"), QStringLiteral("n.png"), QStringLiteral("c.png"),
                                  40, 40, &parent);
        button->setGeometry(50, 50, 40, 40);
        parent.show();
    }
    void Enter() {
        QEnterEvent e(QPointF(5, 5), QPointF(55, 55), QPointF(55, 55));
        QCoreApplication::sendEvent(button, &e);
    }
    void Leave() {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(button, &e);
    }
};

TEST_F(ButtonFixture, HoverLiftsAndLeaveDrops) {
    ASSERT_TRUE(button->HasImage());
    Enter();
    EXPECT_EQ(button->pos(), QPoint(48, 48));
    Enter();  // still tracking: no second lift
    EXPECT_EQ(button->pos(), QPoint(48, 48));
    Leave();
    EXPECT_EQ(button->pos(), QPoint(50, 50));
}

TEST_F(ButtonFixture, ClickChecksAndNotifiesTheOwnersWindow) {
    int clicks = 0, rights = 0;
    brelo::WPARAM who = 0;
    brelo::HWND owner = brelo::RegisterWindow([&](brelo::HWND, brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM) {
        if (msg == CImageButton::LeftClickMessage()) { ++clicks; who = w; }
        if (msg == CImageButton::RightClickMessage()) ++rights;
        return brelo::LRESULT(0);
    });
    button->SetNotifyWindow(owner);
    Enter();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->pos(), QPoint(50, 50));  // pressed: back down
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->pos(), QPoint(48, 48));  // released inside: lifted again
    EXPECT_TRUE(button->IsChecked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(who, reinterpret_cast<brelo::WPARAM>(button));
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(rights, 1);
    button->grab();  // paints the checked picture
    EXPECT_TRUE(button->LoadedPath().endsWith(QStringLiteral("c.png")));
    brelo::UnregisterWindow(owner);
}

// A receiver that does not answer holds the button for at most its time-out.
TEST_F(ButtonFixture, AClickToAHungReceiverEndsAtItsTimeOut) {
    std::atomic<brelo::HWND> hung{nullptr};
    std::atomic<bool> stop{false};
    std::thread t([&] {
        hung = brelo::RegisterWindow([&](brelo::HWND, brelo::UINT, brelo::WPARAM, brelo::LPARAM) {
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return brelo::LRESULT(0);
        });
        brelo::PumpMessagesUntil([&] { return stop.load(); }, 10000);
    });
    while (!hung) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    button->SetNotifyWindow(hung);
    const auto start = std::chrono::steady_clock::now();
    button->PressLeft();
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    t.join();
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::milliseconds(6000));
    EXPECT_TRUE(button->IsChecked());
}

}  // namespace
