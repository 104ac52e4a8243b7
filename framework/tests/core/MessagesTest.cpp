/*
 * Exercises the window message layer inside one process: sends and posts between threads,
 * WM_COPYDATA blocks, timers, registered message numbers, main windows and the MessageWindow
 * class. The fixtures register a window on the thread that constructs them and record what its
 * handler receives, so a test can check what arrived and on which thread. Posted messages, and
 * sends from other threads, reach a window only while its thread pumps or is itself blocked in a
 * send. Tests whose window lives on the test thread therefore start a worker and pump until a
 * condition holds. Results shared between running threads go through atomics or are read after a
 * join.
 */
#include "framework/Messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

using namespace brelo;
using namespace std::chrono_literals;

namespace {

constexpr UINT kEcho = WM_USER + 1;      // returns wParam * 2
constexpr UINT kAsk = WM_USER + 2;       // handler sends kEcho back to the window in lParam
constexpr UINT kRecord = WM_USER + 3;    // records wParam

// A window on the calling thread that records what it got and on which thread.
struct TestWindow {
    // Filled by the handler on the window's own thread without a lock. Tests read it on that same
    // thread, so no other synchronisation is needed.
    std::vector<std::pair<UINT, WPARAM>> got;
    std::thread::id lastThread;
    HWND hwnd = nullptr;
    std::vector<unsigned char> copied;   // WM_COPYDATA block kept by the receiver
    std::uintptr_t copiedId = 0;
    // Kept just to compare addresses with the sender's buffer; the bytes themselves are checked
    // through the copy in `copied`.
    const void* receivedPointer = nullptr;

    // The handler captures `this`, so the object must stay at its address for as long as the
    // window is registered. The window belongs to the thread that runs this constructor.
    TestWindow() {
        hwnd = RegisterWindow([this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            lastThread = std::this_thread::get_id();
            got.emplace_back(msg, w);
            switch (msg) {
            case kEcho: return static_cast<LRESULT>(w * 2);
            // The added 1 shows that the reply passed through this handler and did not come
            // straight from the nested kEcho: wParam 4 gives 8 from the other window and 9 from
            // here.
            case kAsk: return SendMessage(reinterpret_cast<HWND>(l), kEcho, w) + 1;
            case WM_COPYDATA: {
                auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
                copiedId = cds->dwData;
                receivedPointer = cds->lpData;
                auto* p = static_cast<const unsigned char*>(cds->lpData);
                // assign replaces what an earlier message left, so a record with cbData 0 leaves
                // `copied` empty.
                copied.assign(p, p + cds->cbData);
                return 1;
            }
            default: return 0;
            }
        });
    }
    ~TestWindow() { UnregisterWindow(hwnd); }
};

// A worker thread owning a window and pumping its messages until stopped.
struct WorkerWindow {
    std::atomic<bool> stop{false};
    std::promise<HWND> ready;
    std::thread th;
    // Points at a local variable of the worker thread, so it is valid only while that thread is
    // still pumping.
    TestWindow* window = nullptr;

    // Returns only once the worker's window exists. `window` is set before the promise is
    // fulfilled, so both `window` and `hwnd` can be used as soon as construction is done.
    WorkerWindow() {
        auto f = ready.get_future();
        th = std::thread([this] {
            TestWindow w;
            window = &w;
            ready.set_value(w.hwnd);
            // The 20 second limit ends the thread even if `stop` is never set, so a failed test
            // cannot leave it pumping for good.
            PumpMessagesUntil([this] { return stop.load(); }, 20000);
        });
        hwnd = f.get();
    }
    // `stop` has to be set before the join, since the pump ends on it. The TestWindow is then
    // destroyed, and its window unregistered, on the thread that created it.
    ~WorkerWindow() {
        stop = true;
        th.join();
    }
    HWND hwnd = nullptr;
};

// Gives false when the condition does not hold within 10 seconds; used with ASSERT_TRUE, a message
// that never arrives becomes a test failure instead of a hang.
bool Pump(const std::function<bool()>& done) { return PumpMessagesUntil(done, 10000); }

}  // namespace

TEST(Messages, SameThreadSendIsDirectAndUnknownHandlesReachNothing) {
    TestWindow w;
    EXPECT_TRUE(IsWindow(w.hwnd));
    EXPECT_TRUE(IsWindowOnCurrentThread(w.hwnd));
    EXPECT_EQ(SendMessage(w.hwnd, kEcho, 21), 42);
    ASSERT_EQ(w.got.size(), 1u);

    HWND forged = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(w.hwnd) + 1);
    EXPECT_FALSE(IsWindow(forged));
    EXPECT_EQ(SendMessage(forged, kEcho, 1), 0);
    EXPECT_FALSE(PostMessage(forged, kEcho, 1));
    EXPECT_EQ(SendMessage(nullptr, kEcho, 1), 0);
    // 77 is a marker: a send that fails must leave the caller's result variable untouched.
    LRESULT r = 77;
    EXPECT_FALSE(SendMessageTimeout(forged, kEcho, 1, 0, SMTO_ABORTIFHUNG, 100, &r));
    EXPECT_EQ(r, 77);
    EXPECT_EQ(w.got.size(), 1u);
}

TEST(Messages, PostedMessagesArriveInOrderAndWmCopyDataCannotBePosted) {
    TestWindow w;
    COPYDATASTRUCT cds;
    EXPECT_FALSE(PostMessage(w.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    for (WPARAM i = 0; i < 5; ++i) ASSERT_TRUE(PostMessage(w.hwnd, kRecord, i));
    EXPECT_TRUE(w.got.empty());  // nothing runs before the thread pumps
    ASSERT_TRUE(Pump([&] { return w.got.size() == 5; }));
    for (WPARAM i = 0; i < 5; ++i) EXPECT_EQ(w.got[i].second, i);
}

TEST(Messages, UnregisteredWindowGetsNoPendingMessages) {
    // Allocated on the heap so that the record can still be read after the window itself has been
    // unregistered.
    auto* w = new TestWindow;
    HWND h = w->hwnd;
    ASSERT_TRUE(PostMessage(h, kRecord, 1));
    ASSERT_TRUE(UnregisterWindow(h));
    EXPECT_FALSE(UnregisterWindow(h));
    EXPECT_FALSE(IsWindow(h));
    PumpMessages();
    EXPECT_TRUE(w->got.empty());
    // The handle is already gone, so it is cleared to keep the destructor from unregistering it a
    // second time.
    w->hwnd = nullptr;
    delete w;
}

TEST(Messages, PostAndSendFromWorkerRunOnTheOwnersThread) {
    TestWindow w;
    auto gui = std::this_thread::get_id();
    std::atomic<LRESULT> sent{0};
    std::thread worker([&] {
        PostMessage(w.hwnd, kRecord, 7);
        sent = SendMessage(w.hwnd, kEcho, 5);
    });
    // 0 can stand for "not answered yet" because the expected reply is 5 * 2 = 10.
    ASSERT_TRUE(Pump([&] { return sent.load() != 0; }));
    worker.join();
    EXPECT_EQ(sent.load(), 10);
    EXPECT_EQ(w.lastThread, gui);
    // The send's reply can be there before the posted message has run, so the test pumps again
    // until both are recorded. It fixes no order between the two.
    ASSERT_TRUE(Pump([&] { return w.got.size() == 2; }));
    EXPECT_EQ(w.lastThread, gui);
}

TEST(Messages, SendFromWorkerWaitsWhileTheGuiThreadIsBusy) {
    TestWindow w;
    std::atomic<bool> started{false}, returned{false};
    std::atomic<LRESULT> result{0};
    std::thread worker([&] {
        started = true;
        result = SendMessage(w.hwnd, kEcho, 50);
        returned = true;
    });
    while (!started) std::this_thread::yield();
    // The GUI thread is busy and does not pump: the sender must wait.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(w.got.empty());
    // Once it runs its event loop the message is handled there.
    QElapsedTimer t;
    // The loop below runs Qt's own event processing instead of PumpMessagesUntil, so it also shows
    // that an ordinary Qt event loop serves waiting senders.
    t.start();
    while (!returned && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result.load(), 100);
    EXPECT_EQ(w.lastThread, std::this_thread::get_id());
}

TEST(Messages, NestedSendBackToAWaitingSenderIsServed) {
    // The GUI window answers a worker's send by sending to the worker's own
    // window while the worker is still blocked in its send.
    TestWindow gui;
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        TestWindow mine;
        result = SendMessage(gui.hwnd, kAsk, 4, reinterpret_cast<LPARAM>(mine.hwnd));
        // The worker never pumps by itself, so kEcho can only have run inside its blocked
        // SendMessage, and on its own thread.
        EXPECT_EQ(mine.lastThread, std::this_thread::get_id());
        done = true;
    });
    ASSERT_TRUE(Pump([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 9);  // 4 * 2 from the worker, + 1 from the GUI
}

// Each side's handler needs an answer from the other side's thread while both sends may be under
// way. This works only if a thread waiting in SendMessage goes on serving messages for its own
// windows.
TEST(Messages, TwoThreadsSendingToEachOtherAtOnceDoNotDeadlock) {
    WorkerWindow worker;
    TestWindow gui;
    std::atomic<LRESULT> fromWorker{0};
    std::atomic<bool> go{false};
    std::thread sender([&] {
        while (!go) std::this_thread::yield();
        // Sends to the GUI window and, inside its handler, back to the worker.
        fromWorker = SendMessage(gui.hwnd, kAsk, 3, reinterpret_cast<LPARAM>(worker.hwnd));
    });
    go = true;
    LRESULT fromGui = SendMessage(worker.hwnd, kAsk, 10, reinterpret_cast<LPARAM>(gui.hwnd));
    // The other thread's kAsk may have been served already during the send above, or may still be
    // waiting; pumping covers both cases.
    ASSERT_TRUE(Pump([&] { return fromWorker.load() != 0; }));
    sender.join();
    // 10 * 2 + 1 from the worker's handler; the opposite direction gives 3 * 2 + 1 = 7.
    EXPECT_EQ(fromGui, 21);
    EXPECT_EQ(fromWorker.load(), 7);
}

TEST(Messages, CopyDataReachesTheReceiverAsItsOwnCopy) {
    WorkerWindow worker;
    // Same thread and across threads: the receiver's copy does not change
    // when the sender reuses its buffer after the send returned.
    TestWindow local;
    for (HWND target : {local.hwnd, worker.hwnd}) {
        TestWindow* receiver = target == local.hwnd ? &local : worker.window;
        unsigned char buffer[220];
        for (int i = 0; i < 220; ++i) buffer[i] = static_cast<unsigned char>(i);
        COPYDATASTRUCT cds;
        cds.dwData = 8;
        cds.cbData = sizeof buffer;
        cds.lpData = buffer;
        ASSERT_EQ(SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
        std::memset(buffer, 0xEE, sizeof buffer);
        ASSERT_EQ(receiver->copied.size(), 220u);
        EXPECT_EQ(receiver->copiedId, 8u);
        // Holds for the window on this thread too: even a direct send hands the handler a copy,
        // not the sender's pointer.
        EXPECT_NE(receiver->receivedPointer, static_cast<const void*>(buffer));
        for (int i = 0; i < 220; ++i) ASSERT_EQ(receiver->copied[i], i);
    }
    // An empty record arrives with no block.
    COPYDATASTRUCT empty;
    empty.dwData = 3;
    ASSERT_EQ(SendMessage(worker.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 1);
    EXPECT_EQ(worker.window->copiedId, 3u);
    EXPECT_TRUE(worker.window->copied.empty());
}

TEST(Messages, WaitingSenderReturnsWhenTheWindowGoesAwayOrOnShutdown) {
    for (bool shutdown : {false, true}) {
        SCOPED_TRACE(shutdown ? "shutdown" : "window removed");
        auto* w = new TestWindow;  // on this thread, which does not pump below
        std::atomic<bool> returned{false};
        // Starts at -1 so that the 0 of an abandoned send can be told from a result that was never
        // written.
        std::atomic<LRESULT> r{-1};
        std::thread worker([&] {
            r = SendMessage(w->hwnd, kEcho, 5);
            returned = true;
        });
        // Gives the worker time to get into its send; this thread must not pump here, or the
        // message would be answered normally.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(returned.load());
        if (shutdown) {
            ShutdownMessaging();
        } else {
            UnregisterWindow(w->hwnd);
        }
        worker.join();
        EXPECT_EQ(r.load(), 0);
        // Needed after the shutdown round so that messaging works again for the pump below and for
        // later tests. The pump then shows that the abandoned message is not delivered afterwards.
        ResumeMessaging();
        PumpMessages();
        EXPECT_TRUE(w->got.empty());
        delete w;
    }
}

TEST(Messages, SendMessageTimeoutGivesUpOnABusyThread) {
    TestWindow w;
    std::atomic<bool> ok{true};
    LRESULT r = 5;
    std::thread worker([&] { ok = SendMessageTimeout(w.hwnd, kEcho, 1, 0, SMTO_ABORTIFHUNG, 100, &r); });
    worker.join();  // this thread never pumps meanwhile
    EXPECT_FALSE(ok.load());
    EXPECT_EQ(r, 5);
    PumpMessages();
    EXPECT_TRUE(w.got.empty());  // the abandoned message is not delivered late
    std::thread worker2([&] { ok = SendMessageTimeout(w.hwnd, kEcho, 4, 0, SMTO_NORMAL, 10000, &r); });
    // `got` is filled on this thread by the handler, before the worker has its reply, so `ok` and
    // `r` are read only after the join.
    ASSERT_TRUE(Pump([&] { return !w.got.empty(); }));
    worker2.join();
    EXPECT_TRUE(ok.load());
    EXPECT_EQ(r, 8);
}

TEST(Messages, CallOnWindowThreadRunsOnTheOwner) {
    TestWindow w;
    std::atomic<LRESULT> r{0};
    std::atomic<bool> ranForUnknown{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        r = CallOnWindowThread(w.hwnd, [&]() -> LRESULT {
            ranOn = std::this_thread::get_id();
            return 5;
        });
        // With no window there is no thread to run on, so the function must not be called at all.
        CallOnWindowThread(nullptr, [&]() -> LRESULT { ranForUnknown = true; return 1; });
    });
    ASSERT_TRUE(Pump([&] { return r.load() != 0; }));
    worker.join();
    EXPECT_EQ(r.load(), 5);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(ranForUnknown.load());
    EXPECT_EQ(CallOnWindowThread(w.hwnd, [] { return LRESULT{3}; }), 3);  // own thread: direct
}

TEST(Messages, WindowsOfAnEndedThreadAreGone) {
    HWND h = nullptr;
    // The thread ends without unregistering its window, so the handle has to become invalid
    // through the thread's end alone.
    std::thread([&] { h = RegisterWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; }); }).join();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, kEcho, 1), 0);
}

TEST(Messages, TimersDeliverWmTimerUntilKilled) {
    TestWindow w;
    auto ticks = [&](WPARAM id) {
        return std::count_if(w.got.begin(), w.got.end(),
                             [&](auto& m) { return m.first == WM_TIMER && m.second == id; });
    };
    // Timer id 0 is refused, and the return value 0 reports it; a successful call returns the id
    // it was given.
    EXPECT_EQ(SetTimer(w.hwnd, 0, 10), 0u);
    EXPECT_EQ(SetTimer(w.hwnd, 8193, 5), 8193u);
    ASSERT_TRUE(Pump([&] { return ticks(8193) >= 3; }));
    EXPECT_TRUE(KillTimer(w.hwnd, 8193));
    EXPECT_FALSE(KillTimer(w.hwnd, 8193));
    auto before = ticks(8193);
    // The condition is never true, so this pumps for the full 60 ms, many times the 5 ms period; a
    // timer still running would add ticks.
    PumpMessagesUntil([] { return false; }, 60);
    EXPECT_EQ(ticks(8193), before);

    // Set from another thread: the timer still ticks on the owner's thread.
    std::atomic<UINT_PTR> id{0};
    std::thread worker([&] { id = SetTimer(w.hwnd, 8194, 5); });
    // Pumps while the worker is in SetTimer, so the call can finish even if it needs the window's
    // own thread.
    ASSERT_TRUE(Pump([&] { return id.load() != 0; }));
    worker.join();
    EXPECT_EQ(id.load(), 8194u);
    ASSERT_TRUE(Pump([&] { return ticks(8194) >= 1; }));
    EXPECT_EQ(w.lastThread, std::this_thread::get_id());
    // A removed window's timers stop with it.
    UnregisterWindow(w.hwnd);
    auto after = ticks(8194);
    PumpMessagesUntil([] { return false; }, 40);
    EXPECT_EQ(ticks(8194), after);
}

TEST(Messages, RegisteredMessageNamesGiveStableNumbers) {
    UINT a = RegisterWindowMessage(u"WM_ON_TNB_LCLICKED_{D190C85B-217C-4a91-8684-0C523559C67D}");
    UINT b = RegisterWindowMessage(u"WM_ON_TNB_RCLICKED_{0BBF61D0-8379-4470-B30A-C11854B9938C}");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    // Names are compared without regard to case, so the lower-case spelling must give the same
    // number.
    EXPECT_EQ(RegisterWindowMessage(u"wm_on_tnb_lclicked_{d190c85b-217c-4a91-8684-0c523559c67d}"), a);
    UINT fromThread = 0;
    std::thread([&] { fromThread = RegisterWindowMessage(u"WM_ON_TNB_RCLICKED_{0BBF61D0-8379-4470-B30A-C11854B9938C}"); }).join();
    EXPECT_EQ(fromThread, b);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST(Messages, MainWindowOfTheCallingThread) {
    TestWindow app, own;
    SetAppMainWindow(app.hwnd);
    EXPECT_EQ(GetMainWindow(), app.hwnd);
    EXPECT_EQ(SendToMainWindow(kEcho, 2), 4);
    std::atomic<HWND> seen{nullptr}, seenOwn{nullptr};
    std::thread([&] {
        seen = GetMainWindow();
        // Overrides the application's main window for this thread alone; `own` was created on the
        // test thread, so the window need not belong to the thread that names it.
        SetThreadMainWindow(own.hwnd);
        seenOwn = GetMainWindow();
    }).join();
    EXPECT_EQ(seen.load(), app.hwnd);
    EXPECT_EQ(seenOwn.load(), own.hwnd);
    UnregisterWindow(app.hwnd);
    // Once its window is unregistered, the main window reads as null and not as a stale handle,
    // and sending to it gives 0.
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(SendToMainWindow(kEcho, 2), 0);
}

TEST(Messages, MessageWindowClassRoutesToItsProcedure) {
    struct Frame : MessageWindow {
        int begins = 0;
        LRESULT WindowProc(UINT msg, WPARAM, LPARAM) override {
            if (msg == 0x1637) ++begins;
            if (msg == 0x1638) --begins;
            return 0;
        }
        // The handle is destroyed here, while the object is still a Frame; in the base destructor
        // a message would no longer reach this WindowProc.
        ~Frame() override { DestroyHandle(); }
    };
    auto* f = new Frame;
    HWND h = f->CreateHandle();
    // A second call returns the existing handle and makes no new window.
    EXPECT_EQ(f->CreateHandle(), h);
    f->SendMessage(0x1637);
    f->SendMessage(0x1637);
    f->SendMessage(0x1638);
    // Two increments and one decrement leave 1; the posted message then brings it to 0, but only
    // once the thread pumps.
    EXPECT_EQ(f->begins, 1);
    EXPECT_TRUE(f->PostMessage(0x1638));
    ASSERT_TRUE(Pump([&] { return f->begins == 0; }));
    delete f;
    EXPECT_FALSE(IsWindow(h));
}
