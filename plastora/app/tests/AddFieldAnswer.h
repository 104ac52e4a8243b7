// Answers the Add New Field dialog that the next command opens: the name
// typed and OK clicked once the dialog is the active modal window.
#pragma once
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <memory>

// Sets *typed when the dialog was found and answered. The command may run
// events of its own before its dialog is up (a busy machine makes that
// likely), so the answer looks again every 10 ms, for at most 5 s.
inline void AnswerAddNewField(const QString& fieldName, bool* typed) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, fieldName, typed] {
        if (++*tries > 500) {
            poll->deleteLater();
            poll->stop();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        QLineEdit* name = nullptr;
        QPushButton* ok = nullptr;
        for (QWidget* w : modal->findChildren<QWidget*>()) {
            const QVariant id = w->property("brelo_ctl_id");
            if (id == 1781) name = qobject_cast<QLineEdit*>(w);
            if (id == 1578) ok = qobject_cast<QPushButton*>(w);
        }
        if (!name || !ok) return;
        poll->stop();
        poll->deleteLater();
        name->setText(fieldName);
        *typed = true;
        ok->click();
    });
    poll->start();
}
