// The message box call of every layer: the installed handler under a lock,
// or the text on stderr with the default button's answer.
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

#include "platform/Text.h"

namespace brelo {

namespace {
std::mutex g_mutex;
MessageBoxHandler g_handler;
}  // namespace

int DefaultMessageBoxAnswer(std::uint32_t flags) {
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
    MessageBoxHandler h;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        h = g_handler;
    }
    MessageBoxRequest req{text, caption, flags, owner};
    if (h) return h(req);
    std::fprintf(stderr, "[%s] %s\n", U16ToUtf8(caption).c_str(), U16ToUtf8(text).c_str());
    return DefaultMessageBoxAnswer(flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MessageBoxHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

}  // namespace brelo
