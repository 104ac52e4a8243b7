/*
 * Saves a widget's picture as a PNG, creating the folder first; without a folder or widget,
 * nothing happens.
 */
#include "Helpers.h"

#include <QDir>
#include <QPixmap>

void KeepScreenshot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("BRELO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w->grab().save(QString::fromLocal8Bit(dir) + u'/' + QLatin1String(name) + QStringLiteral(".png"));
}
