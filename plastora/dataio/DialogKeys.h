// Dialogs whose Enter key must not press a button: no push button becomes
// the default one, also not the one that has the focus.
#pragma once
#include "framework/Dialog.h"

void NoDefaultButtons(brelo::Dialog& dialog);
