// The data field bound to an element, looked up in the design's field list.
#pragma once
#include <QString>

// Name and value of the first field whose index is `index`; false when the
// list holds none.
bool LookupField(int index, QString* name, QString* value);
// The text option setting new text objects take.
int DefaultTextOption();
