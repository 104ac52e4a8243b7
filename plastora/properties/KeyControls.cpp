// The button and edit that forward their key presses and releases to the
// nearest enclosing window with a message handle.
#include "properties/KeyControls.h"

#include <QKeyEvent>

#include "framework/Keys.h"

namespace keyforward {

brelo::HWND TargetOf(const QWidget* control) {
    for (const QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (const auto* mw = dynamic_cast<const brelo::MessageWindow*>(w); mw && mw->GetSafeHwnd())
            return mw->GetSafeHwnd();
    return nullptr;
}

bool Forward(const QWidget* control, const QKeyEvent* e) {
    const brelo::HWND target = TargetOf(control);
    if (!target) return false;
    const bool release = e->type() == QEvent::KeyRelease;
    const uint32_t vk = brelo::VirtualKeyFromQt(e->key());
    if (!vk) return false;
    // Repeat count 1; releases carry the previous-state and transition bits.
    const brelo::LPARAM lParam = release ? brelo::LPARAM(1 | (1 << 26) | (3u << 30)) : 1;
    brelo::SendMessage(target, release ? brelo::WM_KEYUP : brelo::WM_KEYDOWN, vk, lParam);
    return true;
}

}  // namespace keyforward

namespace {
bool IsKey(const QEvent* e) { return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease; }
}  // namespace

bool CIButton::event(QEvent* e) {
    const bool handled = QPushButton::event(e);
    if (IsKey(e)) keyforward::Forward(this, static_cast<QKeyEvent*>(e));
    return handled;
}

bool CIEdit::event(QEvent* e) {
    const bool handled = QLineEdit::event(e);
    if (IsKey(e)) keyforward::Forward(this, static_cast<QKeyEvent*>(e));
    return handled;
}
