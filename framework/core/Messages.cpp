// Window handles and messages over per-thread queues.
//
// Each thread that owns windows or sends across threads has a ThreadState:
// a queue of messages sent to it (served first), a queue of posted ones, a
// condition variable that wakes it when it waits inside a send or a pump,
// and a small QObject living on the thread that drains the queues from the
// thread's Qt event loop and carries its timers.
#include "framework/Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "MessagesInternal.h"
#include "platform/Text.h"

namespace brelo {
namespace {

struct ThreadState;

struct WindowEntry {
    HWND hwnd = nullptr;
    WindowProc proc;
    std::shared_ptr<ThreadState> owner;
    std::atomic<bool> alive{true};
    std::atomic<int> running{0};  // calls of the procedure in progress
};

// A cross-thread send. Its state is guarded by the sender's mutex, because
// the sender is the one waiting on it.
struct SendRecord {
    enum State { Pending, Taken, Done, Cancelled };
    std::shared_ptr<ThreadState> sender;
    State state = Pending;
    LRESULT result = 0;
};

struct Pending {
    std::shared_ptr<WindowEntry> target;  // null for an internal call
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<LRESULT()> call;        // internal call on the owner's thread
    std::shared_ptr<SendRecord> send;     // null for a posted message
    // WM_COPYDATA: the layer's own copy of the record and its block.
    std::shared_ptr<std::vector<unsigned char>> block;
    std::shared_ptr<COPYDATASTRUCT> cds;
};

class Dispatcher;

struct ThreadState {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Pending> sent;
    std::deque<Pending> posted;
    bool closed = false;
    Dispatcher* dispatcher = nullptr;  // guarded by m; null once closed
    std::atomic<bool> wakePosted{false};
    HWND mainWindow = nullptr;         // only touched by the thread itself
};

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct Registry {
    std::mutex m;
    std::unordered_map<std::uintptr_t, std::shared_ptr<WindowEntry>> windows;
    // Handles carry the process id in their upper half, so a handle handed
    // to another process (see WindowChannel.cpp) names this process's window.
    std::uintptr_t next = (static_cast<std::uintptr_t>(::getpid()) << 32) | 0x10000;
    std::vector<std::weak_ptr<ThreadState>> threads;
    std::map<std::u16string, UINT> messageNames;
    UINT nextMessage = 0xC000;
    HWND appMain = nullptr;
};

Registry& Reg() {
    static Registry* r = new Registry;  // outlives every thread's exit
    return *r;
}

std::atomic<bool> g_shutdown{false};

void DrainThread(const std::shared_ptr<ThreadState>& st);
void CloseThread(const std::shared_ptr<ThreadState>& st);

class Dispatcher : public QObject {
public:
    explicit Dispatcher(std::weak_ptr<ThreadState> st) : st_(std::move(st)) {}

    UINT_PTR StartTimer(const std::shared_ptr<WindowEntry>& e, UINT_PTR id, UINT ms) {
        StopTimer(e->hwnd, id);
        int qtId = startTimer(std::chrono::milliseconds(std::max<UINT>(ms, 1)));
        if (qtId == 0) return 0;
        byKey_[{e->hwnd, id}] = qtId;
        byQt_[qtId] = {e, id};
        return id;
    }
    bool StopTimer(HWND hwnd, UINT_PTR id) {
        auto it = byKey_.find({hwnd, id});
        if (it == byKey_.end()) return false;
        killTimer(it->second);
        byQt_.erase(it->second);
        byKey_.erase(it);
        return true;
    }
    void StopTimersOf(HWND hwnd) {
        for (auto it = byKey_.begin(); it != byKey_.end();) {
            if (it->first.first == hwnd) {
                killTimer(it->second);
                byQt_.erase(it->second);
                it = byKey_.erase(it);
            } else {
                ++it;
            }
        }
    }

protected:
    bool event(QEvent* ev) override {
        if (ev->type() == kWakeEvent) {
            if (auto st = st_.lock()) {
                st->wakePosted = false;
                DrainThread(st);
            }
            return true;
        }
        return QObject::event(ev);
    }
    void timerEvent(QTimerEvent* ev) override;

private:
    std::weak_ptr<ThreadState> st_;
    std::map<std::pair<HWND, UINT_PTR>, int> byKey_;
    std::map<int, std::pair<std::weak_ptr<WindowEntry>, UINT_PTR>> byQt_;
};

// Closes the thread's queues when the thread ends.
struct ThreadHolder {
    std::shared_ptr<ThreadState> st;
    ~ThreadHolder() {
        if (st) CloseThread(st);
    }
};
thread_local ThreadHolder t_holder;

std::shared_ptr<ThreadState> CurrentState() {
    if (!t_holder.st) {
        auto st = std::make_shared<ThreadState>();
        if (QCoreApplication::instance()) {
            // Makes sure the thread has a Qt event dispatcher, so timers and
            // processEvents() work on threads Qt did not start.
            QEventLoop ensureDispatcher;
        }
        st->dispatcher = new Dispatcher(st);
        t_holder.st = st;
        std::lock_guard<std::mutex> lk(Reg().m);
        auto& v = Reg().threads;
        v.erase(std::remove_if(v.begin(), v.end(), [](auto& w) { return w.expired(); }), v.end());
        v.push_back(st);
    }
    return t_holder.st;
}

std::shared_ptr<WindowEntry> Lookup(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard<std::mutex> lk(Reg().m);
    auto it = Reg().windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == Reg().windows.end() || !it->second->alive) return nullptr;
    return it->second;
}

// Asks the owner's Qt event loop to drain its queues (once per batch).
void Wake(ThreadState& st) {
    st.cv.notify_all();
    std::lock_guard<std::mutex> lk(st.m);
    if (st.dispatcher && QCoreApplication::instance() && !st.wakePosted.exchange(true))
        QCoreApplication::postEvent(st.dispatcher, new QEvent(kWakeEvent));
}

// Wakes whoever waits on another thread for the window's calls to end.
void NotifyCallsEnded(const std::shared_ptr<WindowEntry>& e) {
    if (e->running == 0 && !e->alive) {
        std::lock_guard<std::mutex> lk(Reg().m);
        for (auto& w2 : Reg().threads)
            if (auto t = w2.lock()) t->cv.notify_all();
    }
}

LRESULT Dispatch(const std::shared_ptr<WindowEntry>& e, UINT msg, WPARAM w, LPARAM l) {
    // Counted before the check: UnregisterWindow clears `alive` before it
    // waits for `running`, so either this call sees the window gone or the
    // unregistering thread sees this call and waits for it.
    ++e->running;
    if (!e->alive) {
        --e->running;
        NotifyCallsEnded(e);
        return 0;
    }
    LRESULT r = e->proc(e->hwnd, msg, w, l);
    --e->running;
    NotifyCallsEnded(e);
    return r;
}

void Finish(const std::shared_ptr<SendRecord>& rec, SendRecord::State state, LRESULT result) {
    {
        std::lock_guard<std::mutex> lk(rec->sender->m);
        rec->state = state;
        rec->result = result;
    }
    rec->sender->cv.notify_all();
}

// Serves one message sent to this thread; false when there was none.
bool ServeOneSent(const std::shared_ptr<ThreadState>& st) {
    Pending p;
    {
        std::lock_guard<std::mutex> lk(st->m);
        if (st->sent.empty()) return false;
        p = std::move(st->sent.front());
        st->sent.pop_front();
    }
    {
        std::lock_guard<std::mutex> lk(p.send->sender->m);
        if (p.send->state != SendRecord::Pending) return true;  // given up by the sender
        p.send->state = SendRecord::Taken;
    }
    LRESULT r = p.call ? p.call() : Dispatch(p.target, p.msg, p.wParam, p.lParam);
    Finish(p.send, SendRecord::Done, r);
    return true;
}

void DrainThread(const std::shared_ptr<ThreadState>& st) {
    while (ServeOneSent(st)) {
    }
    // Only what was queued when the drain began: a window that keeps posting
    // to itself must not starve the thread's other events.
    std::size_t budget;
    {
        std::lock_guard<std::mutex> lk(st->m);
        budget = st->posted.size();
    }
    while (budget-- > 0) {
        while (ServeOneSent(st)) {
        }
        Pending p;
        {
            std::lock_guard<std::mutex> lk(st->m);
            if (st->posted.empty()) break;
            p = std::move(st->posted.front());
            st->posted.pop_front();
        }
        Dispatch(p.target, p.msg, p.wParam, p.lParam);
    }
    bool more;
    {
        std::lock_guard<std::mutex> lk(st->m);
        more = !st->posted.empty() || !st->sent.empty();
    }
    if (more) Wake(*st);
}

void Dispatcher::timerEvent(QTimerEvent* ev) {
    auto it = byQt_.find(ev->timerId());
    if (it == byQt_.end()) {
        killTimer(ev->timerId());
        return;
    }
    auto e = it->second.first.lock();
    UINT_PTR id = it->second.second;
    if (!e || !e->alive) {
        HWND h = e ? e->hwnd : nullptr;
        killTimer(ev->timerId());
        if (h) byKey_.erase({h, id});
        byQt_.erase(it);
        return;
    }
    Dispatch(e, WM_TIMER, id, 0);
}

void CancelAll(std::deque<Pending>& q) {
    for (auto& p : q)
        if (p.send) Finish(p.send, SendRecord::Cancelled, 0);
    q.clear();
}

void CloseThread(const std::shared_ptr<ThreadState>& st) {
    std::deque<Pending> sent, posted;
    Dispatcher* d;
    {
        std::lock_guard<std::mutex> lk(st->m);
        st->closed = true;
        sent.swap(st->sent);
        posted.swap(st->posted);
        d = st->dispatcher;
        st->dispatcher = nullptr;
    }
    CancelAll(sent);
    posted.clear();
    {
        // The thread's windows end with it.
        std::lock_guard<std::mutex> lk(Reg().m);
        for (auto it = Reg().windows.begin(); it != Reg().windows.end();) {
            if (it->second->owner == st) {
                it->second->alive = false;
                it = Reg().windows.erase(it);
            } else {
                ++it;
            }
        }
        if (Reg().appMain && !Reg().windows.count(reinterpret_cast<std::uintptr_t>(Reg().appMain)))
            Reg().appMain = nullptr;
    }
    delete d;
}

using Clock = std::chrono::steady_clock;

// Waits for a cross-thread send to finish, serving messages sent to the
// waiting thread meanwhile. Returns true with the result when delivered.
bool WaitForSend(const std::shared_ptr<ThreadState>& me, const std::shared_ptr<SendRecord>& rec,
                 const std::shared_ptr<WindowEntry>& target, const Clock::time_point* deadline,
                 LRESULT* result) {
    for (;;) {
        bool serve = false;
        {
            std::unique_lock<std::mutex> lk(me->m);
            if (rec->state == SendRecord::Done) {
                *result = rec->result;
                return true;
            }
            if (rec->state == SendRecord::Cancelled) return false;
            bool gone = (target && !target->alive);
            bool timedOut = deadline && Clock::now() >= *deadline;
            if (g_shutdown || gone || timedOut) {
                // A call in progress keeps running; its result is dropped.
                if (rec->state == SendRecord::Pending) rec->state = SendRecord::Cancelled;
                return false;
            }
            if (!me->sent.empty()) {
                serve = true;
            } else {
                auto slice = std::chrono::milliseconds(50);
                if (deadline) {
                    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
                    slice = std::clamp(left, std::chrono::milliseconds(1), slice);
                }
                me->cv.wait_for(lk, slice);
            }
        }
        if (serve) ServeOneSent(me);
    }
}

// Delivers a send to another thread's window (or runs an internal call on
// its thread) and waits. False when it was not delivered.
bool SendAcross(const std::shared_ptr<ThreadState>& owner, Pending p, const Clock::time_point* deadline,
                LRESULT* result) {
    if (g_shutdown) return false;
    auto me = CurrentState();
    auto rec = std::make_shared<SendRecord>();
    rec->sender = me;
    p.send = rec;
    auto target = p.target;
    {
        std::lock_guard<std::mutex> lk(owner->m);
        if (owner->closed) return false;
        owner->sent.push_back(std::move(p));
    }
    Wake(*owner);
    return WaitForSend(me, rec, target, deadline, result);
}

// WM_COPYDATA: the receiver gets the layer's own copy of record and block.
void CopyData(Pending& p) {
    if (p.msg != WM_COPYDATA || p.lParam == 0) return;
    auto* src = reinterpret_cast<const COPYDATASTRUCT*>(p.lParam);
    p.cds = std::make_shared<COPYDATASTRUCT>(*src);
    if (src->lpData && src->cbData > 0) {
        p.block = std::make_shared<std::vector<unsigned char>>(src->cbData);
        std::memcpy(p.block->data(), src->lpData, src->cbData);
        p.cds->lpData = p.block->data();
    } else {
        p.cds->lpData = nullptr;
        p.cds->cbData = 0;
    }
    p.lParam = reinterpret_cast<LPARAM>(p.cds.get());
}

bool SendImpl(HWND hwnd, UINT msg, WPARAM w, LPARAM l, const Clock::time_point* deadline, LRESULT* result,
              std::shared_ptr<std::vector<unsigned char>> ownBlock = nullptr,
              std::shared_ptr<COPYDATASTRUCT> ownCds = nullptr) {
    auto e = Lookup(hwnd);
    if (!e) {
        if (!detail::IsRemoteHandle(hwnd) || g_shutdown) return false;
        std::optional<std::uint32_t> ms;
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            ms = static_cast<std::uint32_t>(std::max<long long>(left, 0));
        }
        return detail::RemoteSend(hwnd, msg, w, l, ms, result);
    }
    Pending p;
    p.target = e;
    p.msg = msg;
    p.wParam = w;
    p.lParam = l;
    if (ownCds) {
        // The caller's own copy, kept alive by the pending send.
        p.block = std::move(ownBlock);
        p.cds = std::move(ownCds);
        p.lParam = reinterpret_cast<LPARAM>(p.cds.get());
    } else {
        CopyData(p);
    }
    if (e->owner == t_holder.st) {
        *result = Dispatch(e, p.msg, p.wParam, p.lParam);
        return true;
    }
    return SendAcross(e->owner, std::move(p), deadline, result);
}

// Runs `fn` on the window's thread (directly when that is this thread).
LRESULT RunOnOwner(const std::shared_ptr<WindowEntry>& e, std::function<LRESULT()> fn) {
    if (e->owner == t_holder.st) return fn();
    Pending p;
    p.call = std::move(fn);
    LRESULT r = 0;
    if (!SendAcross(e->owner, std::move(p), nullptr, &r)) return 0;
    return r;
}

}  // namespace

HWND RegisterWindow(WindowProc proc) {
    if (!proc) return nullptr;
    auto st = CurrentState();
    auto e = std::make_shared<WindowEntry>();
    e->proc = std::move(proc);
    e->owner = st;
    std::lock_guard<std::mutex> lk(Reg().m);
    std::uintptr_t id = Reg().next;
    Reg().next += 2;
    e->hwnd = reinterpret_cast<HWND>(id);
    Reg().windows[id] = e;
    return e->hwnd;
}

bool UnregisterWindow(HWND hwnd) {
    std::shared_ptr<WindowEntry> e;
    {
        std::lock_guard<std::mutex> lk(Reg().m);
        auto it = Reg().windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (!hwnd || it == Reg().windows.end()) return false;
        e = it->second;
        e->alive = false;
        Reg().windows.erase(it);
        if (Reg().appMain == hwnd) Reg().appMain = nullptr;
    }
    detail::ForgetPublished(hwnd);
    // Drop what waits for it; waiting senders return 0.
    std::deque<Pending> dropped;
    {
        std::lock_guard<std::mutex> lk(e->owner->m);
        for (auto* q : {&e->owner->sent, &e->owner->posted}) {
            for (auto it = q->begin(); it != q->end();) {
                if (it->target == e) {
                    dropped.push_back(std::move(*it));
                    it = q->erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    CancelAll(dropped);
    auto me = t_holder.st;
    if (e->owner == me) {
        if (me->dispatcher) me->dispatcher->StopTimersOf(hwnd);
        if (me->mainWindow == hwnd) me->mainWindow = nullptr;
        return true;
    }
    // Another thread: wait until the owner has left the procedure.
    me = CurrentState();
    while (e->running > 0 && !g_shutdown) {
        if (ServeOneSent(me)) continue;
        std::unique_lock<std::mutex> lk(me->m);
        if (me->sent.empty()) me->cv.wait_for(lk, std::chrono::milliseconds(20));
    }
    return true;
}

bool IsWindow(HWND hwnd) { return Lookup(hwnd) != nullptr; }

bool IsWindowOnCurrentThread(HWND hwnd) {
    auto e = Lookup(hwnd);
    return e && e->owner == t_holder.st;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) return false;
    auto e = Lookup(hwnd);
    if (!e) return false;
    {
        std::lock_guard<std::mutex> lk(e->owner->m);
        if (e->owner->closed) return false;
        Pending p;
        p.target = e;
        p.msg = msg;
        p.wParam = wParam;
        p.lParam = lParam;
        e->owner->posted.push_back(std::move(p));
    }
    Wake(*e->owner);
    return true;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    if (!SendImpl(hwnd, msg, wParam, lParam, nullptr, &r)) return 0;
    return r;
}

bool SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT /*flags*/, UINT timeoutMs,
                        LRESULT* result) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    LRESULT r = 0;
    if (!SendImpl(hwnd, msg, wParam, lParam, &deadline, &r)) return false;
    if (result) *result = r;
    return true;
}

LRESULT CallOnWindowThread(HWND hwnd, std::function<LRESULT()> fn) {
    auto e = Lookup(hwnd);
    if (!e || !fn) return 0;
    return RunOnOwner(e, std::move(fn));
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    auto e = Lookup(hwnd);
    if (!e || id == 0) return 0;
    return static_cast<UINT_PTR>(RunOnOwner(e, [e, id, elapseMs]() -> LRESULT {
        auto st = t_holder.st;
        if (!st || !st->dispatcher || !e->alive) return 0;
        return static_cast<LRESULT>(st->dispatcher->StartTimer(e, id, elapseMs));
    }));
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    auto e = Lookup(hwnd);
    if (!e) return false;
    return RunOnOwner(e, [hwnd, id]() -> LRESULT {
               auto st = t_holder.st;
               return st && st->dispatcher && st->dispatcher->StopTimer(hwnd, id);
           }) != 0;
}

UINT RegisterWindowMessage(std::u16string_view name) {
    if (name.empty()) return 0;
    std::u16string key = U16ToUpperAscii(name);
    std::lock_guard<std::mutex> lk(Reg().m);
    auto it = Reg().messageNames.find(key);
    if (it != Reg().messageNames.end()) return it->second;
    if (Reg().nextMessage > 0xFFFF) return 0;
    UINT id = Reg().nextMessage++;
    Reg().messageNames[key] = id;
    return id;
}

void SetAppMainWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lk(Reg().m);
    Reg().appMain = hwnd;
}

void SetThreadMainWindow(HWND hwnd) { CurrentState()->mainWindow = hwnd; }

HWND GetMainWindow() {
    if (auto st = t_holder.st; st && st->mainWindow && IsWindow(st->mainWindow)) return st->mainWindow;
    std::lock_guard<std::mutex> lk(Reg().m);
    return Reg().appMain;
}

LRESULT SendToMainWindow(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND h = GetMainWindow();
    return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

void PumpMessages() {
    auto st = CurrentState();
    DrainThread(st);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool PumpMessagesUntil(const std::function<bool()>& done, UINT timeoutMs) {
    auto st = CurrentState();
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        PumpMessages();
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::unique_lock<std::mutex> lk(st->m);
        if (st->sent.empty() && st->posted.empty()) st->cv.wait_for(lk, std::chrono::milliseconds(5));
    }
}

void ShutdownMessaging() {
    g_shutdown = true;
    std::lock_guard<std::mutex> lk(Reg().m);
    for (auto& w : Reg().threads)
        if (auto t = w.lock()) t->cv.notify_all();
}

void ResumeMessaging() { g_shutdown = false; }

namespace detail {
bool ServeOneSentHere() {
    auto st = t_holder.st;
    return st && ServeOneSent(st);
}
bool MessagingShutDown() { return g_shutdown; }
bool SendOwnCopy(HWND hwnd, UINT msg, WPARAM w, std::shared_ptr<std::vector<unsigned char>> block,
                 std::shared_ptr<COPYDATASTRUCT> cds, LRESULT* result) {
    LRESULT r = 0;
    bool ok;
    if (cds) ok = SendImpl(hwnd, msg, w, 0, nullptr, &r, std::move(block), std::move(cds));
    else ok = false;
    if (ok) *result = r;
    return ok;
}
bool IsLocalWindow(HWND hwnd) { return Lookup(hwnd) != nullptr; }
}  // namespace detail

MessageWindow::~MessageWindow() { DestroyHandle(); }

HWND MessageWindow::CreateHandle() {
    if (!hwnd_)
        hwnd_ = RegisterWindow([this](HWND, UINT m, WPARAM w, LPARAM l) { return WindowProc(m, w, l); });
    return hwnd_;
}

void MessageWindow::DestroyHandle() {
    if (hwnd_) {
        HWND h = hwnd_;
        hwnd_ = nullptr;
        UnregisterWindow(h);
    }
}

LRESULT MessageWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return brelo::SendMessage(hwnd_, msg, wParam, lParam);
}
bool MessageWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return brelo::PostMessage(hwnd_, msg, wParam, lParam);
}
UINT_PTR MessageWindow::SetTimer(UINT_PTR id, UINT elapseMs) { return brelo::SetTimer(hwnd_, id, elapseMs); }
bool MessageWindow::KillTimer(UINT_PTR id) { return brelo::KillTimer(hwnd_, id); }

}  // namespace brelo
