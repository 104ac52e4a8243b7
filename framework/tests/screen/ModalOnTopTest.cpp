// On a real X server with no window manager: a window shown while a message
// box is up does not cover the box, and the box is drawn (not left black).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "framework/DialogServices.h"
#include "testing/WindowShot.h"

namespace {

void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Share of the pixels of `area` on the screen that have exactly `colour`.
double ShareOf(const QRect& area, QRgb colour) {
    const QImage shot = brelo::testing::ScreenFromOutside().copy(area);
    int same = 0, all = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2, ++all)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++same;
    return all ? double(same) / all : 1.0;
}

TEST(ModalOnTop, AWindowShownLaterStaysBelowTheBox) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    brelo::InstallQtDialogServices();
    QWidget later;
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    later.setPalette(red);
    later.setAutoFillBackground(true);
    later.setGeometry(QGuiApplication::primaryScreen()->geometry());

    QRect boxArea;
    double redOnBox = 1.0, blackOnBox = 1.0;
    QTimer::singleShot(300, [&] {
        // The box is up: now another window comes, as a main window shown
        // from the box's own event loop does.
        later.show();
        Wait(600);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            boxArea = box->frameGeometry();
            redOnBox = ShareOf(boxArea, qRgb(255, 0, 0));
            blackOnBox = ShareOf(boxArea, qRgb(0, 0, 0));
            box->accept();
        }
    });
    brelo::MessageBoxRequest req;
    req.caption = u"Check";
    req.text = u"A box above every other window of the program.";
    brelo::ShowQtMessageBox(req);
    ASSERT_TRUE(boxArea.isValid());
    EXPECT_LT(redOnBox, 0.2) << "the later window covers the box";
    EXPECT_LT(blackOnBox, 0.2) << "the box is black";
}

// A window made before the main window and shown after it (a dialog made
// at start-up) comes up above the main window, not hidden under it.
TEST(ModalOnTop, AWindowMadeEarlierAndShownLaterComesToTheTop) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    brelo::KeepModalWindowsOnTop();
    auto coloured = [](QWidget& w, QColor c) {
        QPalette p;
        p.setColor(QPalette::Window, c);
        w.setPalette(p);
        w.setAutoFillBackground(true);
    };
    QWidget early;
    coloured(early, Qt::blue);
    early.setGeometry(200, 200, 300, 200);
    early.show();
    Wait(300);
    early.hide();
    QWidget main;
    coloured(main, Qt::red);
    main.setGeometry(QGuiApplication::primaryScreen()->geometry());
    main.show();
    Wait(400);
    early.show();
    Wait(600);
    EXPECT_GT(ShareOf(early.geometry(), qRgb(0, 0, 255)), 0.9) << "the window stays under the main window";
}

}  // namespace
