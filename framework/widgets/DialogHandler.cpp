// Where the dialog services may show a real dialog.
#include "framework/DialogHandler.h"

#include <QApplication>
#include <QThread>

namespace brelo {

bool RealDialogCanShow() {
    return qApp && QThread::currentThread() == qApp->thread() &&
           QGuiApplication::platformName() != QLatin1String("offscreen");
}

}  // namespace brelo
