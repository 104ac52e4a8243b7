// What the window pictures are failed for: a black or one-coloured picture,
// controls their parent cuts and controls over one another.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

// Two controls placed in one window, and how many faults the check finds.
TEST(WindowShot, ControlsOverOneAnotherAreCaught) {
    enum Kind { Button, Combo, Field, Check, Label, Group };
    struct Case {
        const char* what;
        Kind a;
        QRect ra;
        Kind b;
        QRect rb;
        bool bHidden;
        size_t faults;
    };
    const Case cases[] = {
        {"buttons side by side", Button, {10, 10, 60, 20}, Button, {80, 10, 60, 20}, false, 0},
        {"buttons overlapping", Button, {10, 10, 60, 20}, Button, {60, 10, 60, 20}, false, 1},
        {"combo boxes of two rows sharing a line", Combo, {10, 10, 80, 20}, Combo, {10, 29, 80, 20}, false, 0},
        {"combo boxes of two rows overlapping", Combo, {10, 10, 80, 24}, Combo, {10, 29, 80, 24}, false, 1},
        {"check box over a field", Check, {10, 10, 120, 14}, Field, {90, 20, 40, 16}, false, 1},
        {"a hidden field under a check box", Check, {10, 10, 120, 14}, Field, {90, 20, 40, 16}, true, 0},
        {"a label over a button", Label, {10, 10, 120, 14}, Button, {10, 10, 60, 20}, false, 0},
        {"a combo box inside a group box", Group, {5, 5, 150, 80}, Combo, {15, 30, 80, 20}, false, 0},
        {"a combo box on a group box's bottom line", Group, {5, 5, 150, 80}, Combo, {15, 66, 80, 20}, false, 1},
        {"a button clear of a group box", Group, {5, 5, 150, 80}, Button, {160, 30, 60, 20}, false, 0},
    };
    for (const Case& c : cases) {
        QWidget w;
        w.resize(300, 120);
        auto make = [&w](Kind k, const QRect& r) -> QWidget* {
            QWidget* x = nullptr;
            switch (k) {
            case Button: x = new QPushButton(QStringLiteral("OK"), &w); break;
            case Combo: x = new QComboBox(&w); break;
            case Field: x = new QLineEdit(&w); break;
            case Check: x = new QCheckBox(QStringLiteral("Retry"), &w); break;
            case Label: x = new QLabel(QStringLiteral("Error :"), &w); break;
            case Group: x = new QGroupBox(QStringLiteral("Device"), &w); break;
            }
            x->setGeometry(r);
            return x;
        };
        make(c.a, c.ra);
        make(c.b, c.rb)->setVisible(!c.bHidden);
        w.show();
        EXPECT_EQ(brelo::testing::ControlsOverOthers(&w).size(), c.faults) << c.what;
    }
}

}  // namespace
