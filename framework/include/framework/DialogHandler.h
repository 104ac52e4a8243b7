// The rule of the dialog services (colours, print set-up): the handler a
// test or the program installed answers first; without one the real dialog
// answers where it can be shown, and the request is cancelled where it
// cannot.
#pragma once
#include "platform/HandlerSlot.h"

namespace brelo {

// True where a real dialog can be shown: on the GUI thread of a widget
// program with a display (not the offscreen platform).
bool RealDialogCanShow();

// The installed handler's answer; else `show`'s where a real dialog can be
// shown; else a cancelled result (`Result{}`).
template <typename Result, typename Request, typename Show>
Result AskHandlerOrShow(const HandlerSlot<Result(const Request&)>& handler, const Request& request, Show show) {
    return handler.Ask([&show](const Request& r) { return RealDialogCanShow() ? show(r) : Result{}; }, request);
}

}  // namespace brelo
