// The property grid's item model: what the grid control hands to the
// frame when the user changed a value (message 0x2ADF, notification code 3
// with a pointer to the item). A thin Qt view shows the items; the model
// alone is enough for the design view and for tests.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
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
    QString unit;   // shown after a value, not part of it (empty: none)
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

// One row of a category: a section header (a literal caption, no item) or
// an item with its caption.
struct PropertyGridRow {
    bool header = false;
    QString caption;
    PropertyGridItem item;
};

// A top-level category (its id is also the code of its caption).
struct PropertyGridCategory {
    int id = 0;
    QString caption;
    bool expanded = true;
    std::vector<PropertyGridRow> rows;
};

// The grid's content: at most a few top-level categories holding header
// rows and items in display order. The view watches it through `changed`
// (structure) and `valueChanged` (one item's value or state); a value the
// user typed reaches `edited` only when it differs from the item's value.
class PropertyGridModel {
public:
    PropertyGridCategory& AddCategory(int id, const QString& caption);
    bool RemoveCategory(int id);
    void Clear();
    PropertyGridCategory* FindCategory(int id);
    void AddHeader(int categoryId, const QString& caption);
    // Null when the category does not exist.
    PropertyGridItem* AddItem(int categoryId, const QString& caption, PropertyGridItem item);
    PropertyGridItem* FindItem(int id);
    const PropertyGridItem* FindItem(int id) const;
    const std::vector<PropertyGridCategory>& Categories() const { return categories_; }

    // The program sets an item's shown value or read-only state.
    void SetValue(int id, const QString& value);
    void SetFont(int id, const GridFont& font);
    void SetReadOnly(int id, bool readOnly);

    // The user entered a value: stored and reported when it differs from
    // the shown one and the item is editable. Returns whether it was.
    bool UserEdit(int id, const QString& value);
    bool UserEditFont(int id, const GridFont& font);

    // While a batch is open structure changes are reported once, at its end.
    void BeginBatch() { ++batch_; }
    void EndBatch() {
        if (batch_ <= 0 || --batch_ != 0) return;
        std::vector<int> ids;
        ids.swap(pendingValues_);
        if (pending_) {
            pending_ = false;
            if (changed) changed();
        } else if (valueChanged) {
            for (int id : ids) valueChanged(id);
        }
    }

    int SelectedId() const { return selected_; }
    void SetSelectedId(int id) { selected_ = id; }

    std::function<void()> changed;
    std::function<void(int id)> valueChanged;
    std::function<void(const PropertyGridItem& item)> edited;

private:
    void NotifyValue(int id) {
        if (batch_) pendingValues_.push_back(id);
        else if (valueChanged) valueChanged(id);
    }
    void NotifyStructure() {
        if (batch_) pending_ = true;
        else if (changed) changed();
    }
    std::vector<PropertyGridCategory> categories_;
    int selected_ = 0;
    int batch_ = 0;
    bool pending_ = false;
    std::vector<int> pendingValues_;
};

// The font item's shown text: "Face, N pt" with the style words.
QString GridFontText(const GridFont& font, int displayDpiY);

}  // namespace brelo
