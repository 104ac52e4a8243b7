// Takes the default-button role from every push button of a dialog, so
// Enter presses none of them.
#include "dataio/DialogKeys.h"

#include <QDialog>
#include <QPushButton>

void NoDefaultButtons(brelo::Dialog& dialog) {
    if (!dialog.widget()) return;
    for (QPushButton* b : dialog.widget()->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}
