// The docking property grid's catalogue: the constraint lists of its items
// (captions are the message database's texts by item id).
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/PropertyGrid.h"

class CObjPropertiesPane {
public:
    // The constraints of an item in display order; empty for items that
    // are not enumerations. Field items list "" (-1) and then the fields
    // of the design's field list; the symbology item the linear
    // symbologies by table number and the two-dimensional ones from 1000.
    static std::vector<brelo::PropertyConstraint> Constraints(int itemId);
    // The data of the item's constraint whose text is `text`; -1 when none.
    static std::intptr_t GetConstraintData(int itemId, const QString& text);
    // A grid item of the catalogue with a value text (tests and the pane).
    static brelo::PropertyGridItem MakeItem(int itemId, const QString& value);
};
