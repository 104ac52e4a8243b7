// Answers the Add New Field dialog that the next command opens: the name
// typed and OK clicked once the dialog is the active modal window.
#pragma once
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

// Sets *typed when the dialog was found and answered.
inline void AnswerAddNewField(const QString& fieldName, bool* typed) {
    QTimer::singleShot(0, [fieldName, typed] {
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
        name->setText(fieldName);
        *typed = true;
        ok->click();
    });
}
