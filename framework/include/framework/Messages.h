// Window handles and window messages.
//
// Every window-like object (a dialog, a hidden engine window, the main
// frame) registers a handle: an opaque number that is looked up in a table
// on every use, so a stale or forged handle reaches nothing. A handle
// belongs to the thread that registered it; its procedure only ever runs on
// that thread.
//
// - PostMessage queues the message to the owner's thread and returns.
// - SendMessage calls the procedure directly on the owner's thread; from
//   another thread it blocks until the owner has handled the message. While
//   it waits, the calling thread still serves messages sent to its own
//   windows, so two threads sending to each other cannot deadlock. The wait
//   ends early (result 0) when the window goes away, when its thread ends or
//   when ShutdownMessaging() is called.
// - WM_COPYDATA is Send-only. The layer hands the receiver its own copy of
//   the data block, alive for the duration of the call; a receiver that
//   keeps data copies it before it returns.
// - SetTimer/KillTimer deliver WM_TIMER (wParam = timer id) to the owner.
//
// Messages reach a thread when it runs a Qt event loop (the GUI thread, a
// QThread) or when it calls PumpMessages()/PumpMessagesUntil().
//
// Windows of other processes: a window published under a class name
// (PublishWindow) is found by FindWindow from any process of the same user,
// and its handle (also when passed on by other means, e.g. shared memory)
// is a valid target of SendMessage/SendMessageTimeout there. The channel
// and its wire format are described in WindowChannel.h.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace brelo {

struct HWND__;
using HWND = HWND__*;  // opaque: never dereferenced, only looked up
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

// Message numbers the programs use.
enum : UINT {
    WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
    WM_SIZE = 0x0005, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018,
    WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_COPYDATA = 0x004A,
    WM_CONTEXTMENU = 0x007B, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
    WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_MOUSEWHEEL = 0x020A,
    WM_DEVICECHANGE = 0x0219, WM_DROPFILES = 0x0233, WM_MOUSEHOVER = 0x02A1,
    WM_MOUSELEAVE = 0x02A3, WM_DRAWCLIPBOARD = 0x0308, WM_CHANGECBCHAIN = 0x030D,
    WM_USER = 0x0400, WM_APP = 0x8000,
};

// Notification codes and the parameter packing of WM_COMMAND.
enum : UINT { BN_CLICKED = 0, EN_CHANGE = 0x0300, CBN_SELCHANGE = 1, LBN_SELCHANGE = 1 };
constexpr WPARAM MakeWParam(std::uint16_t low, std::uint16_t high) {
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
constexpr std::uint16_t LoWord(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HiWord(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }

// The WM_COPYDATA record (lParam points to one).
struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;   // message id chosen by the sender
    std::uint32_t cbData = 0;    // size of the block in bytes
    void* lpData = nullptr;      // the block (may be null when cbData is 0)
};

// Flags of SendMessageTimeout.
enum : UINT { SMTO_NORMAL = 0x0, SMTO_BLOCK = 0x1, SMTO_ABORTIFHUNG = 0x2 };

// The procedure of a registered window.
using WindowProc = std::function<LRESULT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)>;

// Registers a window owned by the calling thread; returns its handle.
HWND RegisterWindow(WindowProc proc);
// Removes a window: pending messages to it are dropped, waiting senders
// return 0. From another thread while the owner is inside the procedure,
// waits until that call has returned. Returns false for an unknown handle.
bool UnregisterWindow(HWND hwnd);
// True while the handle names a registered window.
bool IsWindow(HWND hwnd);
// True when the window belongs to the calling thread.
bool IsWindowOnCurrentThread(HWND hwnd);

// Queues a message to the owner's thread. False for an unknown handle and
// for WM_COPYDATA (whose data would not outlive the call).
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Delivers a message and returns the procedure's result; 0 for an unknown
// handle or when the wait was ended (see above).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// As SendMessage with a bound on the wait (ms). Returns false (and stores
// nothing in *result) when the handle is unknown or the time ran out.
bool SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                        UINT timeoutMs, LRESULT* result);

// Runs `fn` on the thread that owns `hwnd` and returns its result, waiting
// as SendMessage does (and serving sends to the calling thread meanwhile).
// Runs directly when the window is the calling thread's own. Returns 0
// without running `fn` for an unknown handle or when the wait was ended.
// A call already running when ShutdownMessaging() ends the wait goes on
// after the caller returned: `fn` must then own what it uses.
LRESULT CallOnWindowThread(HWND hwnd, std::function<LRESULT()> fn);

// Timers: WM_TIMER with wParam = id every `elapseMs` on the owner's thread.
// Setting an existing id restarts it. Returns the id, 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
bool KillTimer(HWND hwnd, UINT_PTR id);

// A stable number (0xC000..0xFFFF) for a message name; the same name (case
// ignored) gives the same number for the life of the process. 0 for an empty
// name or when the range is used up.
UINT RegisterWindowMessage(std::u16string_view name);

// Main windows: the application's main window and, per thread, a thread's
// own main window. GetMainWindow() gives the calling thread's own main
// window, or the application's when the thread has none.
void SetAppMainWindow(HWND hwnd);
void SetThreadMainWindow(HWND hwnd);
HWND GetMainWindow();
// Sends to GetMainWindow(); 0 when there is none.
LRESULT SendToMainWindow(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Handles every message waiting for the calling thread's windows (sent
// ones first), and the thread's pending Qt events.
void PumpMessages();
// Pumps until `done()` is true or `timeoutMs` have passed; returns done().
bool PumpMessagesUntil(const std::function<bool()>& done, UINT timeoutMs);

// Publishes a window of the calling process under a class name, so other
// processes of the same user find it with FindWindow. False for an unknown
// handle, an empty name, or when the channel cannot be opened. A window is
// unpublished when it is unregistered.
bool PublishWindow(HWND hwnd, std::u16string_view className);
void UnpublishWindow(HWND hwnd);
// A published window of that class (case ignored): this process's own first,
// then one of another process of the same user that still answers. Null
// when there is none.
HWND FindWindow(std::u16string_view className);
// Closes the channel: no more sends are accepted from other processes and
// the ones being served are ended. Published windows are unpublished.
void StopWindowChannel();

// Ends every pending and future cross-thread wait at once (program exit):
// SendMessage returns 0 without delivering. ResumeMessaging() undoes it.
void ShutdownMessaging();
void ResumeMessaging();

// Base for window-like classes: owns a handle whose procedure is the
// virtual WindowProc. Create and destroy the handle on the owning thread;
// a derived destructor calls DestroyHandle() first so no message reaches a
// half-destroyed object.
class MessageWindow {
public:
    MessageWindow() = default;
    virtual ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND CreateHandle();   // registers on the calling thread (once)
    void DestroyHandle();
    HWND GetSafeHwnd() const { return hwnd_; }

    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    bool KillTimer(UINT_PTR id);

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

private:
    HWND hwnd_ = nullptr;
};

}  // namespace brelo
