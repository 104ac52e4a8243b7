// Reading the leading integer of a typed text, as the property pages and
// small dialogs of the design read their edits.
#pragma once
#include <QString>

// Skips leading blanks, takes an optional sign and the decimal digits that
// follow; 0 without digits; held within the int range.
int LeadingInt(const QString& text);
