/*
 * Tests the message box helpers and the counted wait cursor without showing a real box or frame. A
 * scripted handler records every box request and returns a preset answer; a fake main window
 * passes the begin and end messages to the frame's cursor handlers. Both install themselves on
 * construction and withdraw on destruction, so they must live as long as the calls under test. The
 * cursor depth is shared by the whole process, so each test has to bring it back to 0 for the next
 * one.
 */
#include "core/MsgBoxes.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/Messages.h"
#include "platform/MessageBox.h"

namespace {

// The handler captures `this`, so the object must stay where it was built. A copy would also put
// the old handler back when destroyed, while the original is still in use. `answer` is read at
// each call and can be changed between boxes.
struct ScriptedBoxes {
    std::vector<brelo::MessageBoxRequest> seen;
    int answer = brelo::IDOK;
    brelo::MessageBoxHandler old;
    ScriptedBoxes() {
        old = brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            seen.push_back(r);
            return answer;
        });
    }
    ~ScriptedBoxes() { brelo::SetMessageBoxHandler(old); }
};

}  // namespace

// The two helpers without a result are wrapped in lambdas returning 0 so that they fit the table's
// function pointer. An expected answer of 0 marks them, and their return value is not compared.
TEST(MsgBoxes, SixKindsWithCaptionIconButtonsAndAnswer) {
    ScriptedBoxes boxes;
    struct Case {
        int (*show)(const QString&);
        const char16_t* caption;
        std::uint32_t buttons, icon;
        int answer;
    } cases[] = {
        {[](const QString& t) { ShowErrorMsgBox(t); return 0; }, u"ERROR", brelo::MB_OK, brelo::MB_ICONWARNING, 0},
        {ShowErrorOkCancelBox, u"ERROR", brelo::MB_OKCANCEL, brelo::MB_ICONWARNING, brelo::IDCANCEL},
        {ShowErrorRetryCancelBox, u"ERROR", brelo::MB_RETRYCANCEL, brelo::MB_ICONWARNING, brelo::IDRETRY},
        {[](const QString& t) { ShowInfoMsgBox(t); return 0; }, u"INFO", brelo::MB_OK, brelo::MB_ICONINFORMATION, 0},
        {ShowInfoOkCancelBox, u"INFO", brelo::MB_OKCANCEL, brelo::MB_ICONINFORMATION, brelo::IDOK},
        {ShowInfoYesNoCancelBox, u"INFO", brelo::MB_YESNOCANCEL, brelo::MB_ICONQUESTION, brelo::IDNO},
    };
    for (const auto& c : cases) {
        boxes.seen.clear();
        boxes.answer = c.answer ? c.answer : brelo::IDOK;
        int got = c.show(QStringLiteral("Line one\r\n100% done %s"));
        ASSERT_EQ(boxes.seen.size(), 1u);
        const auto& r = boxes.seen[0];
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.text, u"Line one\r\n100% done %s");  // shown as given, never a format
        // The flags word combines button set, icon and options; each mask isolates one group so
        // that the other bits cannot disturb the comparison.
        EXPECT_EQ(r.flags & brelo::MB_TYPEMASK, c.buttons);
        EXPECT_EQ(r.flags & brelo::MB_ICONMASK, c.icon);
        EXPECT_TRUE(r.flags & brelo::MB_SETFOREGROUND);
        EXPECT_EQ(r.owner, nullptr);
        if (c.answer) {
            EXPECT_EQ(got, c.answer);
        }
    }
}

namespace {

// A frame whose handlers are the counted wait cursor.
struct FakeFrame {
    brelo::HWND hwnd = nullptr;
    FakeFrame() {
        hwnd = brelo::RegisterWindow([](brelo::HWND, brelo::UINT msg, brelo::WPARAM, brelo::LPARAM) -> brelo::LRESULT {
            if (msg == UWM_BEGINWAITCURSOR) OnFrameBeginWaitCursor();
            if (msg == UWM_ENDWAITCURSOR) OnFrameEndWaitCursor();
            return 0;
        });
        // The begin and end helpers find their target through the main window, so without this
        // line the handlers above would never run.
        brelo::SetAppMainWindow(hwnd);
    }
    ~FakeFrame() {
        // Withdrawn as main window before it is unregistered, so that the main window never names
        // a handle that is already gone.
        brelo::SetAppMainWindow(nullptr);
        brelo::UnregisterWindow(hwnd);
    }
};

// overrideCursor() is null when no override is set, hence the pointer test before the shape.
bool WaitCursorShown() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

}  // namespace

// The depth runs 2, 1, 0, and the cursor must stay up at 1: only the last end takes it away.
TEST(WaitCursor, NestedBeginsNeedAsManyEnds) {
    FakeFrame frame;
    EndFrameWaitCursor();  // an end without a begin changes nothing
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
    EXPECT_FALSE(WaitCursorShown());

    BeginFrameWaitCursor();
    BeginFrameWaitCursor();
    EXPECT_EQ(FrameWaitCursorDepth(), 2);
    EXPECT_TRUE(WaitCursorShown());
    EndFrameWaitCursor();
    EXPECT_EQ(FrameWaitCursorDepth(), 1);
    EXPECT_TRUE(WaitCursorShown());
    EndFrameWaitCursor();
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
    EXPECT_FALSE(WaitCursorShown());
}

// Leaves the lambda once with one guard alive and once with two. The depth must be back at 0 after
// either return, which shows that the destructors do the ending.
TEST(WaitCursor, ScopeEndsOnEveryWayOut) {
    FakeFrame frame;
    auto leaveEarly = [](bool early) {
        const FrameWaitCursor wait;
        EXPECT_EQ(FrameWaitCursorDepth(), 1);
        if (early) return 1;
        const FrameWaitCursor nested;
        EXPECT_EQ(FrameWaitCursorDepth(), 2);
        return 2;
    };
    for (bool early : {true, false}) {
        leaveEarly(early);
        EXPECT_EQ(FrameWaitCursorDepth(), 0) << early;
        EXPECT_FALSE(WaitCursorShown()) << early;
    }
}

// The worker's begin returns only after the frame's thread has handled the message. This thread
// must therefore pump messages before it joins; joining first would leave both threads waiting for
// each other.
TEST(WaitCursor, BeginFromWorkerWaitsForTheFrame) {
    FakeFrame frame;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        BeginFrameWaitCursor();
        returned = true;
    });
    // The worker's send is handled here, on the frame's thread.
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return returned.load(); }, 10000));
    worker.join();
    EXPECT_EQ(FrameWaitCursorDepth(), 1);
    EndFrameWaitCursor();
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
}

// Deliberately builds no FakeFrame: with no window to receive the messages, the depth must stay at
// 0.
TEST(WaitCursor, NoMainWindowDoesNothing) {
    BeginFrameWaitCursor();
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
    EndFrameWaitCursor();
}
