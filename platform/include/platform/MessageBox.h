// Message boxes for every layer, including the Qt-free ones.
//
// A box is shown by the handler installed by the running program: the
// framework installs one that shows a real dialog on the GUI thread, tests
// install a scripted responder. Without a handler the text goes to stderr
// and the default button is the answer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace brelo {

// Button sets and icons (the values of the Windows flags, so callers can
// keep the numbers the programs were written with).
enum : std::uint32_t {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
    MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000,
    MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0, MB_DEFMASK = 0xF00,
};
// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
    std::u16string text;
    std::u16string caption;
    std::uint32_t flags = MB_OK;
    void* owner = nullptr;  // owner window, nullptr for none
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a box and returns the button pressed. Thread-safe; the handler
// decides on which thread the box appears.
int MessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t flags,
               void* owner = nullptr);

// Installs the handler (nullptr restores the default); returns the old one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The answer of the default button of a flag set (used without a handler).
int DefaultMessageBoxAnswer(std::uint32_t flags);

}  // namespace brelo
