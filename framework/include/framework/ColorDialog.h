// The colour chooser as a service, like the file dialogs: programs get the
// real Qt dialog, tests install a handler that answers for the user.
#pragma once
#include <QColor>
#include <functional>

class QWidget;

namespace brelo {

struct ColorDialogRequest {
    QColor initial;
    bool fullOpen = true;
    QWidget* owner = nullptr;
};

struct ColorDialogResult {
    bool ok = false;
    QColor color;
};

using ColorDialogHandler = std::function<ColorDialogResult(const ColorDialogRequest&)>;

// Through the installed handler; without one, the Qt dialog on a display
// (cancelled without a display or off the GUI thread).
ColorDialogResult ShowColorDialog(const ColorDialogRequest& request);
// Installs a handler (nullptr removes it); returns the old one.
ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler);

}  // namespace brelo
