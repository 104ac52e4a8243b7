// The colour dialog service: the handler tests install, and the real Qt
// colour dialog shown when none is installed.
#include "framework/ColorDialog.h"

#include <QColorDialog>

#include "framework/DialogHandler.h"

namespace brelo {

namespace {
HandlerSlot<ColorDialogResult(const ColorDialogRequest&)>& Handler() {
    static HandlerSlot<ColorDialogResult(const ColorDialogRequest&)> slot;
    return slot;
}
}  // namespace

ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler) { return Handler().Set(std::move(handler)); }

ColorDialogResult ShowColorDialog(const ColorDialogRequest& request) {
    return AskHandlerOrShow(Handler(), request, [](const ColorDialogRequest& r) {
        const QColor c = QColorDialog::getColor(r.initial, r.owner);
        return ColorDialogResult{c.isValid(), c};
    });
}

}  // namespace brelo
