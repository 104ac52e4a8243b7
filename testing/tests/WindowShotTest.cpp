// What the window pictures are failed for: a black or one-coloured picture,
// and controls their parent cuts.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include "testing/WindowShot.h"

namespace {

TEST(WindowShot, BlackAndBlankPicturesAreCaught) {
    QImage black(200, 100, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_TRUE(brelo::testing::LooksBlackOrBlank(black));
    QImage grey(200, 100, QImage::Format_RGB32);
    grey.fill(QColor(239, 239, 239));
    EXPECT_TRUE(brelo::testing::LooksBlackOrBlank(grey));
    // Mostly black with a little drawn in it: still a black window.
    QImage nearly = black;
    QPainter(&nearly).fillRect(10, 10, 20, 10, Qt::white);
    EXPECT_TRUE(brelo::testing::LooksBlackOrBlank(nearly));
    EXPECT_TRUE(brelo::testing::LooksBlackOrBlank(QImage()));
}

TEST(WindowShot, ADrawnWindowPasses) {
    QWidget w;
    w.resize(240, 80);
    auto* l = new QLabel(QStringLiteral("Firmware Download"), &w);
    l->setGeometry(10, 10, 200, 20);
    const QImage shot = w.grab().toImage();
    EXPECT_FALSE(brelo::testing::LooksBlackOrBlank(shot));
}

}  // namespace
