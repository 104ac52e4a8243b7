// The message box call of every layer: the installed handler under a lock,
// or the text on stderr with the default button's answer.
#include "platform/MessageBox.h"

#include <cstdio>

#include "platform/HandlerSlot.h"
#include "platform/Text.h"

namespace brelo {

namespace {
// Routes message box requests through one process-wide slot, built on first use, so a handler can
// be set even during static initialisation. MessageBox packs its arguments into a request and
// passes the slot a fallback, which prints the text and answers from the flags alone without
// waiting for a user.
HandlerSlot<int(const MessageBoxRequest&)>& Handler() {
    static HandlerSlot<int(const MessageBoxRequest&)> slot;
    return slot;
}
}  // namespace

int DefaultMessageBoxAnswer(std::uint32_t flags) {
    // The tables are indexed by button set, 0 to 5; an unknown set counts as 0 and gives IDOK.
    // Yes/No/Cancel is 3, so with MB_DEFBUTTON2 the answer is second[3], IDNO.
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    std::uint32_t type = flags & MB_TYPEMASK;
    if (type > 5) type = 0;
    switch (flags & MB_DEFMASK) {
    case MB_DEFBUTTON2: return second[type];
    case MB_DEFBUTTON3: return third[type];
    default: return first[type];
    }
}

int MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags, void* owner) {
    const MessageBoxRequest req{text, caption, flags, owner};
    return Handler().Ask(
        [](const MessageBoxRequest& r) {
            std::fprintf(stderr, "[%s] %s\n", U16ToUtf8(r.caption).c_str(), U16ToUtf8(r.text).c_str());
            return DefaultMessageBoxAnswer(r.flags);
        },
        req);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return Handler().Set(std::move(handler)); }

}  // namespace brelo
