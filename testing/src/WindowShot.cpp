// Window pictures for tests: the screen grabbed from outside and a window
// grabbed on it, the black-or-blank check, windows kept on the screen, and
// the controls that stick out of their parent.
#include "testing/WindowShot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "testing/TextFit.h"

namespace brelo::testing {

QImage ScreenFromOutside() {
    // Another process reads the X server's picture of the whole screen; this
    // one waits without running its event loop, so nothing is painted for
    // the picture that the program had not put on the screen by itself.
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!import.waitForFinished(30000) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0) {
        ADD_FAILURE() << "import -window root failed: " << import.readAllStandardError().toStdString();
        import.kill();
        import.waitForFinished(1000);
        return QImage();
    }
    QImage picture;
    picture.loadFromData(import.readAllStandardOutput(), "PNG");
    picture = picture.convertToFormat(QImage::Format_RGB32);
    // In device pixels, as the screen's own grab gives it.
    if (const QScreen* s = QGuiApplication::primaryScreen()) picture.setDevicePixelRatio(s->devicePixelRatio());
    return picture;
}

QImage ScreenFromOutsideUntil(const std::function<bool(const QImage&)>& drawn, int ceilingMs) {
    QElapsedTimer waited;
    waited.start();
    QImage picture = ScreenFromOutside();
    while (!picture.isNull() && !drawn(picture) && waited.elapsed() < ceilingMs) {
        PumpFor(100);
        picture = ScreenFromOutside();
    }
    return picture;
}

QImage GrabOnScreen(QWidget* window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (QScreen* s = window->screen()) {
            const QImage screen = ScreenFromOutside();
            if (screen.isNull()) return screen;
            const qreal ratio = s->devicePixelRatio();
            const QRect frame = window->frameGeometry().translated(-s->geometry().topLeft());
            const QRect device(QPointF(frame.topLeft() * ratio).toPoint(), QSizeF(frame.size() * ratio).toSize());
            return screen.copy(device.intersected(screen.rect()));
        }
    }
    return window->grab().toImage();
}

bool LooksBlackOrBlank(const QImage& picture) {
    if (picture.isNull() || picture.width() < 2 || picture.height() < 2) return true;
    QSet<QRgb> colours;
    qint64 dark = 0, all = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const QRgb p = picture.pixel(x, y) & 0xFFFFFF;
            colours.insert(p);
            if (qGray(p) < 40) ++dark;
            ++all;
        }
    return colours.size() <= 2 || dark * 100 > all * 85;
}

namespace {

// Where the test left the window partly off the screen though it would fit,
// it is moved inside: only a window too large for the screen is a fault here.
void KeepOnScreen(QWidget* w) {
    const QScreen* s = w->screen();
    if (!s) return;
    const QRect room = s->availableGeometry();
    const QRect frame = w->frameGeometry();
    if (room.contains(frame) || frame.width() > room.width() || frame.height() > room.height()) return;
    QPoint at = frame.topLeft();
    at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - frame.width()));
    at.setY(std::clamp(at.y(), room.top(), room.bottom() + 1 - frame.height()));
    w->move(at + (w->pos() - frame.topLeft()));
    PumpFor(100);
}

int g_controlSlack = 10;

// Controls that stick out of the widget they stand in, so the parent cuts
// them; what a scroll area shows in part is meant to.
std::vector<std::string> ControlsOutsideTheirParent(const QWidget* window) {
    std::vector<std::string> out;
    for (const QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(window) || c->isWindow() || !c->parentWidget()) continue;
        bool scrolled = false;
        for (const QWidget* a = c->parentWidget(); a && a != window; a = a->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(a)) scrolled = true;
        if (scrolled || qobject_cast<const QAbstractScrollArea*>(window)) continue;
        // Rounding of dialog units at a smaller font may take a frame's
        // last pixels; a control that loses more is cut.
        const int kSlack = g_controlSlack;
        const QRect room = c->parentWidget()->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
        if (room.contains(c->geometry())) continue;
        const QRect g = c->geometry();
        out.push_back(QStringLiteral("%1 %2 at %3,%4 %5x%6 sticks out of its parent %7 (%8x%9)")
                          .arg(QString::fromLatin1(c->metaObject()->className()), c->objectName())
                          .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                          .arg(QString::fromLatin1(c->parentWidget()->metaObject()->className()))
                          .arg(c->parentWidget()->width()).arg(c->parentWidget()->height())
                          .toStdString());
    }
    return out;
}

// Whether the user types in, picks from or clicks the widget.
bool IsInputControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

QString Placed(const QWidget* w) {
    const QRect g = w->geometry();
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    const QString text = b ? b->text() : qobject_cast<const QComboBox*>(w) ? qobject_cast<const QComboBox*>(w)->currentText()
                                                                         : QString();
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), text)
        .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// Whether two controls share more than a pixel's line: controls that meet
// in dialog units may share one after rounding.
bool Overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.width() > 1 && both.height() > 1;
}

}  // namespace

std::vector<std::string> ControlsOverOthers(const QWidget* window) {
    std::vector<std::string> out;
    std::vector<const QWidget*> parents{window};
    for (const QWidget* c : window->findChildren<QWidget*>())
        if (c->isVisibleTo(window) && !c->isWindow()) parents.push_back(c);
    for (const QWidget* p : parents) {
        std::vector<const QWidget*> controls, groups;
        for (QObject* o : p->children()) {
            auto* c = qobject_cast<const QWidget*>(o);
            if (!c || c->isWindow() || !c->isVisibleTo(window)) continue;
            if (IsInputControl(c)) controls.push_back(c);
            else if (qobject_cast<const QGroupBox*>(c)) groups.push_back(c);
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (Overlap(controls[i]->geometry(), controls[j]->geometry()))
                    out.push_back((Placed(controls[i]) + QStringLiteral(" covers ") + Placed(controls[j])).toStdString());
            for (const QWidget* g : groups) {
                const QRect c = controls[i]->geometry();
                const QRect outer = g->geometry();
                const int top = qobject_cast<const QGroupBox*>(g)->title().isEmpty() ? 0 : g->fontMetrics().height() / 2;
                const QRect inner = outer.adjusted(2, top + 2, -2, -2);
                if (c.intersects(outer) && !inner.contains(c))
                    out.push_back((Placed(controls[i]) + QStringLiteral(" lies on the frame of group box \"") +
                                   qobject_cast<const QGroupBox*>(g)->title() + QStringLiteral("\""))
                                      .toStdString());
            }
        }
    }
    return out;
}

namespace {

void Check(QWidget* w, const QString& name, QImage* out, int settleMs = 500) {
    w->raise();
    w->activateWindow();
    PumpFor(settleMs);
    KeepOnScreen(w);
    // A window that closed itself meanwhile is not in the picture.
    EXPECT_TRUE(w->isVisible()) << name.toStdString() << " closed before it was taken";
    // On a busy machine the X server may show the window some time after
    // it was shown: until it is drawn the screen has it black or blank.
    QImage shot = GrabOnScreen(w);
    QElapsedTimer waited;
    waited.start();
    const bool onDisplay = QGuiApplication::platformName() == QLatin1String("xcb");
    while (onDisplay && LooksBlackOrBlank(shot) && w->isVisible() && waited.elapsed() < kScreenWaitCeilingMs) {
        PumpFor(100);
        shot = GrabOnScreen(w);
    }
    const QString path = ScreenArtifactsDir() + QLatin1Char('/') + name;
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    EXPECT_FALSE(LooksBlackOrBlank(shot)) << name.toStdString() << " is black or blank";
    if (const QScreen* s = w->screen()) {
        const QRect room = s->availableGeometry();
        const QRect frame = w->frameGeometry();
        EXPECT_TRUE(room.contains(frame))
            << name.toStdString() << ": window " << frame.width() << "x" << frame.height() << " at " << frame.x()
            << "," << frame.y() << " on a screen of " << room.width() << "x" << room.height();
    }
    for (const std::string& cut : ClippedTexts(w)) ADD_FAILURE() << name.toStdString() << ": " << cut;
    for (const std::string& cut : ControlsOutsideTheirParent(w)) ADD_FAILURE() << name.toStdString() << ": " << cut;
    for (const std::string& over : ControlsOverOthers(w)) ADD_FAILURE() << name.toStdString() << ": " << over;
    if (out) *out = shot;
}

}  // namespace

int SetControlSlack(int px) { return std::exchange(g_controlSlack, px); }

QImage ExpectCleanWindow(QWidget* window, const QString& name, int settleMs) {
    if (!window->isVisible()) window->show();
    QImage shot;
    Check(window, name, &shot, settleMs);
    return shot;
}

void ExpectCleanModal(const std::function<void()>& open, const QString& name) {
    bool seen = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (waited.elapsed() > kScreenWaitCeilingMs) poll.stop();
            return;
        }
        poll.stop();
        seen = true;
        QPointer<QWidget> guard(modal);
        Check(modal, name, nullptr);
        if (!guard) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The answer that changes nothing: No, Cancel, else the only one.
            QAbstractButton* answer = box->button(QMessageBox::No);
            if (!answer) answer = box->button(QMessageBox::Cancel);
            if (!answer) answer = box->escapeButton();
            if (!answer && !box->buttons().isEmpty()) answer = box->buttons().first();
            if (answer) answer->click();
            else box->reject();
        } else if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    });
    poll.start();
    open();
    // A window may also open a moment later, from an event `open` posted.
    while (!seen && poll.isActive()) PumpFor(50);
    poll.stop();
    EXPECT_TRUE(seen) << name.toStdString() << ": no modal window opened";
}

}  // namespace brelo::testing
