// A process that publishes one window for the channel tests.
//   kAdd       returns wParam + lParam
//   WM_COPYDATA reverses the block in place, returns dwData + cbData
//   kWait      pumps until kRelease arrives (nested), returns 7
//   kRelease   ends a kWait
//   kCount     returns how many messages the window has received
//   kDie       ends the process in the middle of the call
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "framework/Messages.h"

using namespace brelo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const UINT kAdd = WM_USER + 1, kWait = WM_USER + 2, kRelease = WM_USER + 3, kCount = WM_USER + 4,
               kDie = WM_USER + 5;
    bool released = false;
    long count = 0;
    HWND hwnd = RegisterWindow([&](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        ++count;
        switch (msg) {
        case kAdd: return static_cast<LRESULT>(w) + l;
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
            if (!cds) return -1;
            auto* p = static_cast<unsigned char*>(cds->lpData);
            if (p) std::reverse(p, p + cds->cbData);
            return static_cast<LRESULT>(cds->dwData + cds->cbData);
        }
        case kWait:
            released = false;
            PumpMessagesUntil([&] { return released; }, 20000);
            return released ? 7 : -7;
        case kRelease: released = true; return 1;
        case kCount: return count - 1;
        case kDie: ::_exit(3);
        case WM_CLOSE: QCoreApplication::quit(); return 0;
        }
        return 0;
    });
    const char* name = argc > 1 ? argv[1] : "CHANNELPEER";
    std::u16string cls(name, name + std::char_traits<char>::length(name));
    if (!PublishWindow(hwnd, cls)) return 2;
    std::printf("READY\n");
    std::fflush(stdout);
    int rc = app.exec();
    StopWindowChannel();
    return rc;
}
