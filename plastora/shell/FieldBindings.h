// After a data field was added or its value changed: every element of the
// card sides' element lists that is bound to the field re-reads it (a
// picture re-applies its adjustments), and the magnetic cells bound to the
// field take its value. Elements bound to other fields are left alone.
#pragma once

class CGFld;

int RefreshFieldBindings(const CGFld& field);
