// What screenshot tests share: letting the event loop run a while or until
// a condition holds, the folder the pictures are kept in and the measures that tell a drawn
// window from a black or blank one.
#pragma once
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>
#include <QThread>
#include <functional>

namespace brelo::testing {

// The ceiling of a wait for what a test needs on the screen (a window
// shown, placed and drawn, a box up, a menu open): generous, since a busy
// machine may take seconds; each wait ends as soon as its condition holds.
inline constexpr int kScreenWaitCeilingMs = 30000;

// Runs the event loop for `ms` milliseconds.
inline void PumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Runs the event loop until `done` holds, at most `ceilingMs`; whether it held.
inline bool PumpUntil(const std::function<bool()>& done, int ceilingMs = kScreenWaitCeilingMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done()) return true;
        if (t.elapsed() >= ceilingMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The folder the pictures are kept in: $BRELO_ARTIFACT_DIR, else
// $BRELO_BIN_DIR/../artifacts (build/artifacts); with a scale factor set,
// its sub-folder "scale<factor>" so both sets stay side by side.
inline QString ScreenArtifactsDir() {
    QString dir = QString::fromLocal8Bit(qgetenv("BRELO_ARTIFACT_DIR"));
    if (dir.isEmpty()) dir = QString::fromLocal8Bit(qgetenv("BRELO_BIN_DIR")) + QStringLiteral("/../artifacts");
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    if (!scale.isEmpty()) dir += QStringLiteral("/scale") + QString::fromLatin1(scale);
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// The colours of every other pixel of `r` (a blank window has one or two).
inline int DistinctColours(const QImage& img, const QRect& r) {
    QSet<QRgb> colours;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) colours.insert(img.pixel(x, y) & 0xFFFFFF);
    return int(colours.size());
}

// The pixels of `r` darker than `grey` (0..255).
inline long DarkPixels(const QImage& img, const QRect& r, int grey = 90) {
    long n = 0;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < grey) ++n;
    return n;
}

}  // namespace brelo::testing
