// The card database's message boxes: the texts of message ids and texts of
// its own in the core's error and information boxes.
#pragma once
#include <QString>

// Shows the message of `id` in an error box (or an information box).
void ShowDbMessage(const char* id, bool info = false);
// Shows a text of its own (an exception's, a composed one) the same way.
void ShowDbText(const QString& text, bool info = false);
// An information box with OK and Cancel; true for OK.
bool AskDbOkCancel(const QString& text);
