// After a data field was added or its value changed: every element of the
// card sides' element lists re-reads its field, pictures re-apply their
// adjustments, and the magnetic cells bound to the field take its value.
#pragma once

class CGFld;

int RefreshFieldBindings(const CGFld& field);
