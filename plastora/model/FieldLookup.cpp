// Finds the field of an index in the design's field list and gives new text
// objects their default text option.
#include "model/FieldLookup.h"

#include "model/FieldList.h"
#include "model/SelList.h"

bool LookupField(int index, QString* name, QString* value) {
    const CGFld* f = FindFieldByIndex(index);
    if (!f) return false;
    if (name) *name = f->GetName();
    if (value) *value = f->GetValue();
    return true;
}

int DefaultTextOption() { return GetTextOption(); }
