// A small program for the box test run from outside (box_answers.sh): a main
// window and a modal dialog whose buttons ask questions through the
// program's message-box service. Each answer is printed as "answer <id>";
// the buttons' places in the dialog are printed at start as
// "place <name> <x> <y>".
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>
#include <vector>

#include "framework/DialogServices.h"
#include "platform/MessageBox.h"

namespace {

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void Ask(std::uint32_t flags) {
    Print(QStringLiteral("answer %1").arg(brelo::MessageBox(u"Delete the selected field and its data?", u"Question",
                                                            flags | brelo::MB_ICONQUESTION, nullptr)));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    brelo::InstallQtDialogServices();
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Probe Main"));
    main.setCentralWidget(new QLabel(QStringLiteral("The program's main window")));
    main.setGeometry(80, 80, 700, 560);
    main.show();
    QTimer::singleShot(0, &main, [&] {
        QDialog dlg(&main);
        dlg.setWindowTitle(QStringLiteral("Probe Dialog"));
        auto* rows = new QVBoxLayout(&dlg);
        struct Button {
            const char* name;
            std::function<void()> run;
        } buttons[] = {
            {"okcancel", [] { Ask(brelo::MB_OKCANCEL); }},
            {"yesno", [] { Ask(brelo::MB_YESNO); }},
            // The box is ended by the program, not by the user, once it is up.
            {"ended", [] {
                 QTimer::singleShot(300, [] {
                     if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->hide();
                 });
                 Ask(brelo::MB_YESNO);
             }},
            {"quit", [&dlg] { dlg.done(0); }},
        };
        std::vector<QPushButton*> made;
        for (const Button& b : buttons) {
            auto* button = new QPushButton(QString::fromLatin1(b.name), &dlg);
            button->setMinimumSize(200, 40);
            rows->addWidget(button);
            QObject::connect(button, &QPushButton::clicked, &dlg, b.run);
            made.push_back(button);
        }
        dlg.resize(300, 260);
        // In device pixels, as xdotool takes them: where each button stands
        // in the dialog, from the dialog's top left corner inside its frame,
        // so the test clicks it wherever a window manager puts the dialog
        // and however late.
        QTimer::singleShot(0, &dlg, [made, &dlg] {
            for (QPushButton* b : made) {
                const QPointF c = QPointF(b->mapTo(&dlg, b->rect().center())) * b->devicePixelRatioF();
                Print(QStringLiteral("place %1 %2 %3").arg(b->text()).arg(qRound(c.x())).arg(qRound(c.y())));
            }
        });
        dlg.exec();
        app.quit();
    });
    return app.exec();
}
