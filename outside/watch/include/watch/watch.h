// The mouse-click hook library: while a window is hooked, every mouse
// button press anywhere on the desktop posts the registered message
// "UWM_MOUSECLICK_MSG-44E531B1_14D3_11d5_A025_006067718D04" to it.
//
// Under X11 a thread watches the pointer's button state; without a display
// nothing is watched, and tests inject clicks. The library calls the host
// program's window-message layer, so the program exports its symbols.
// Every call is logged for tests.
#pragma once
#include "framework/Messages.h"

extern "C" {
// Hooks `window` (once per window); results are 1 on success, 0 otherwise.
int setMyHook(brelo::HWND window);
int clearMyHook(brelo::HWND window);

// Test entries: a click as the watcher would report it; the call log as
// lines "setMyHook", "clearMyHook", "click", and "display lost" when the
// watched display went away (copied into `buf`, terminated;
// returns the full length); clearing the log.
int watchInjectClick();
int watchCallLog(char* buf, int size);
void watchClearLog();
}

// The message name the library posts.
inline constexpr char16_t kWatchClickMessage[] = u"UWM_MOUSECLICK_MSG-44E531B1_14D3_11d5_A025_006067718D04";
