// The colour dialog service: the handler tests install, kept under a lock,
// and the real Qt colour dialog shown when none is installed.
#include "framework/ColorDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QThread>
#include <mutex>

namespace brelo {

namespace {
std::mutex g_lock;
ColorDialogHandler g_handler;
}  // namespace

ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler) {
    std::lock_guard<std::mutex> g(g_lock);
    ColorDialogHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

ColorDialogResult ShowColorDialog(const ColorDialogRequest& request) {
    ColorDialogHandler handler;
    {
        std::lock_guard<std::mutex> g(g_lock);
        handler = g_handler;
    }
    if (handler) return handler(request);
    if (!qApp || QThread::currentThread() != qApp->thread() ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {};
    QColor c = QColorDialog::getColor(request.initial, request.owner);
    return {c.isValid(), c};
}

}  // namespace brelo
