// The property grid's model: categories and their items by id, headers,
// and the values set and found by item id, with no widget involved.
#include <algorithm>
#include <cmath>

#include "framework/PropertyGrid.h"

namespace brelo {

PropertyGridCategory& PropertyGridModel::AddCategory(int id, const QString& caption) {
    RemoveCategory(id);
    categories_.push_back(PropertyGridCategory{id, caption, true, {}});
    NotifyStructure();
    return categories_.back();
}

bool PropertyGridModel::RemoveCategory(int id) {
    auto it = std::find_if(categories_.begin(), categories_.end(), [id](const auto& c) { return c.id == id; });
    if (it == categories_.end()) return false;
    categories_.erase(it);
    NotifyStructure();
    return true;
}

void PropertyGridModel::Clear() {
    categories_.clear();
    NotifyStructure();
}

PropertyGridCategory* PropertyGridModel::FindCategory(int id) {
    for (PropertyGridCategory& c : categories_)
        if (c.id == id) return &c;
    return nullptr;
}

void PropertyGridModel::AddHeader(int categoryId, const QString& caption) {
    if (PropertyGridCategory* c = FindCategory(categoryId)) {
        PropertyGridRow row;
        row.header = true;
        row.caption = caption;
        c->rows.push_back(std::move(row));
        NotifyStructure();
    }
}

PropertyGridItem* PropertyGridModel::AddItem(int categoryId, const QString& caption, PropertyGridItem item) {
    PropertyGridCategory* c = FindCategory(categoryId);
    if (!c) return nullptr;
    c->rows.push_back(PropertyGridRow{false, caption, std::move(item)});
    NotifyStructure();
    return &c->rows.back().item;
}

PropertyGridItem* PropertyGridModel::FindItem(int id) {
    for (PropertyGridCategory& c : categories_)
        for (PropertyGridRow& r : c.rows)
            if (!r.header && r.item.id == id) return &r.item;
    return nullptr;
}

const PropertyGridItem* PropertyGridModel::FindItem(int id) const {
    return const_cast<PropertyGridModel*>(this)->FindItem(id);
}

void PropertyGridModel::SetValue(int id, const QString& value) {
    PropertyGridItem* item = FindItem(id);
    if (!item || item->value == value) return;
    item->value = value;
    NotifyValue(id);
}

void PropertyGridModel::SetFont(int id, const GridFont& font) {
    PropertyGridItem* item = FindItem(id);
    if (!item) return;
    item->font = font;
    NotifyValue(id);
}

void PropertyGridModel::SetReadOnly(int id, bool readOnly) {
    PropertyGridItem* item = FindItem(id);
    if (!item || item->readOnly == readOnly) return;
    item->readOnly = readOnly;
    NotifyValue(id);
}

bool PropertyGridModel::UserEdit(int id, const QString& value) {
    PropertyGridItem* item = FindItem(id);
    if (!item || item->readOnly || item->value == value) return false;
    item->value = value;
    NotifyValue(id);
    if (edited) edited(*item);
    return true;
}

bool PropertyGridModel::UserEditFont(int id, const GridFont& font) {
    PropertyGridItem* item = FindItem(id);
    if (!item || item->readOnly) return false;
    const GridFont& f = item->font;
    if (f.height == font.height && f.weight == font.weight && f.italic == font.italic &&
        f.underline == font.underline && f.strikeOut == font.strikeOut && f.face == font.face)
        return false;
    item->font = font;
    NotifyValue(id);
    if (edited) edited(*item);
    return true;
}

QString GridFontText(const GridFont& font, int displayDpiY) {
    if (font.face.isEmpty() && font.height == 0) return QString();
    const int points = displayDpiY > 0 ? int(std::lround(std::abs(double(font.height)) * 72.0 / displayDpiY)) : 0;
    QString text = font.face + QStringLiteral(", %1 pt").arg(points);
    if (font.weight >= 600) text += QStringLiteral(", Bold");
    if (font.italic) text += QStringLiteral(", Italic");
    if (font.underline) text += QStringLiteral(", Underline");
    if (font.strikeOut) text += QStringLiteral(", Strikeout");
    return text;
}

}  // namespace brelo
