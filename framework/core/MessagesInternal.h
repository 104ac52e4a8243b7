// Links between the in-process message layer and the channel to other
// processes (WindowChannel.cpp). Not part of the public interface.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/Messages.h"

namespace brelo::detail {

// True for a handle whose process part names another process.
bool IsRemoteHandle(HWND hwnd);
// Sends to a window of another process; false when it was not delivered
// (no such process or window, timeout, lost peer, refused peer).
bool RemoteSend(HWND hwnd, UINT msg, WPARAM w, LPARAM l, std::optional<std::uint32_t> timeoutMs,
                LRESULT* result);
// Drops the window's publication (called when it is unregistered).
void ForgetPublished(HWND hwnd);
// Serves one message sent to the calling thread's windows; false when none.
bool ServeOneSentHere();
bool MessagingShutDown();
// Sends WM_COPYDATA-style data whose copy the caller owns: the receiver
// works on `cds`/`block` themselves, so the caller reads back what the
// receiver wrote. False when not delivered.
bool SendOwnCopy(HWND hwnd, UINT msg, WPARAM w, std::shared_ptr<std::vector<unsigned char>> block,
                 std::shared_ptr<COPYDATASTRUCT> cds, LRESULT* result);
bool IsLocalWindow(HWND hwnd);

}  // namespace brelo::detail
