#include "model/FieldLookup.h"

#if __has_include("model/FieldList.h")
#include "model/FieldList.h"
#define MODEL_HAS_FIELD_LIST 1
#endif
#if __has_include("model/SelList.h")
#include "model/SelList.h"
#define MODEL_HAS_SETTINGS 1
#endif

bool LookupField(int index, QString* name, QString* value) {
#ifdef MODEL_HAS_FIELD_LIST
    const CGFld* f = FindFieldByIndex(index);
    if (!f) return false;
    if (name) *name = f->GetName();
    if (value) *value = f->GetValue();
    return true;
#else
    (void)index;
    (void)name;
    (void)value;
    return false;
#endif
}

int DefaultTextOption() {
#ifdef MODEL_HAS_SETTINGS
    return GetTextOption();
#else
    return 0;
#endif
}
