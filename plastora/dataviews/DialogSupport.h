// Small pieces the card database's dialogs share: buttons that Enter does
// not press by default, a key hook ahead of a dialog's controls, and the
// frame's wait cursor for the length of a block.
#pragma once
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>
#include <functional>

#include "framework/Dialog.h"
#include "core/MsgBoxes.h"

// No push button of the dialog becomes the default one.
inline void PlainButtons(brelo::Dialog& dialog) {
    for (QPushButton* b : dialog.widget()->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// Sees every key press of the widgets it is installed on; true from the
// handler swallows the key.
class KeyHook : public QObject {
public:
    KeyHook(QObject* parent, std::function<bool(QKeyEvent*)> handle) : QObject(parent), handle_(std::move(handle)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        return e->type() == QEvent::KeyPress && handle_(static_cast<QKeyEvent*>(e));
    }

private:
    std::function<bool(QKeyEvent*)> handle_;
};

// Neither Enter nor Escape reaches the dialog or its controls: no key closes
// it or presses a button. Controls added later take the returned hook.
inline KeyHook* SwallowEnterAndEscape(brelo::Dialog& dialog) {
    auto* keys = new KeyHook(dialog.widget(), [](QKeyEvent* k) {
        return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape;
    });
    dialog.widget()->installEventFilter(keys);
    for (QWidget* w : dialog.widget()->findChildren<QWidget*>()) w->installEventFilter(keys);
    return keys;
}

