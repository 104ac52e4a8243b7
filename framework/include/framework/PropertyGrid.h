// The property grid's item model: what the grid control hands to the
// frame when the user changed a value (message 0x2ADF, notification code 3
// with a pointer to the item). A thin Qt view shows the items; the model
// alone is enough for the design view and for tests.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace brelo {

// Notification codes of message 0x2ADF.
enum : int { PGN_VALUE_CHANGED = 3 };

enum class PropertyItemKind { Header, Enumeration, YesNo, Number, Colour, Font, Text };

struct PropertyConstraint {
    QString text;
    std::intptr_t data = 0;
};

// The font item's value: a LOGFONT's fields (height in display pixels,
// negative for a character height; weight 400 normal, 700 bold).
struct GridFont {
    int32_t height = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    QString face;
};

struct PropertyGridItem {
    int id = 0;
    PropertyItemKind kind = PropertyItemKind::Text;
    QString value;  // the value as the grid shows it
    std::vector<PropertyConstraint> constraints;
    GridFont font;  // font items only
    bool readOnly = false;

    // The data of the constraint whose text equals `text`; -1 when none.
    std::intptr_t ConstraintData(const QString& text) const {
        for (const PropertyConstraint& c : constraints)
            if (c.text == text) return c.data;
        return -1;
    }
};

}  // namespace brelo
