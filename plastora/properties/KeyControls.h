// A push button and an edit that pass every key press and release on to
// the nearest enclosing window with a message handle (WM_KEYDOWN or
// WM_KEYUP, wParam the virtual-key code), so a dialog can run its own Tab
// and Enter handling while the focus sits in one of its controls.
#pragma once
#include <QLineEdit>
#include <QPushButton>

#include "framework/Messages.h"

class QKeyEvent;

namespace keyforward {
// The window the key messages go to: the closest ancestor that has a
// message handle; null when there is none.
brelo::HWND TargetOf(const QWidget* control);
// Sends the key event's message to the target; false when nothing was sent.
bool Forward(const QWidget* control, const QKeyEvent* e);
}  // namespace keyforward

class CIButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* e) override;
};

class CIEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* e) override;
};
