#include "properties/ObjPropertiesPane.h"

#include <initializer_list>
#include <utility>

#include "model/BarcodeTable.h"
#include "model/CGFld.h"

namespace {

using brelo::PropertyConstraint;
using List = std::vector<PropertyConstraint>;

List Of(std::initializer_list<std::pair<const char*, int>> items) {
    List out;
    for (const auto& [text, data] : items) out.push_back({QString::fromUtf8(text), data});
    return out;
}

List FieldConstraints(List head) {
    head.push_back({QString(), -1});
    for (const CGFld* f : GetFieldList()) head.push_back({f->GetName(), f->m_index});
    return head;
}

List Symbologies() {
    List out;
    for (int kind = 0; kind < 2; ++kind)
        for (int n = kind * 1000;; ++n) {
            const uint64_t code = BarcodeNumberToCode(n);
            if (!code || BarcodeKindByCode(code) != kind) break;
            out.push_back({QString::fromUtf16(BarcodeNameByNumber(n)), n});
        }
    return out;
}

const List kCodabar = Of({{"Not Use", 0}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
const List kYesNo = Of({{"False", 0}, {"True", 1}});

}  // namespace

std::vector<PropertyConstraint> CObjPropertiesPane::Constraints(int itemId) {
    switch (itemId) {
    case 1368: return Of({{"Front", 0}, {"Back", 1}});
    case 1369: return Of({{"Color", 1}, {"Black", 2}, {"Overlay", 4}, {"Fluorescent", 8}});
    case 2397: return Of({{"NOT USE", 0}, {"USE", 1}});
    case 1370: return Of({{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}});
    case 1360:
        return Of({{"No Border", 255}, {"Solid", 0}, {"Dash", 1}, {"Dot", 2}, {"Dash Dot", 3}, {"Dash Dot Dot", 4}});
    case 1355: case 1375: case 1376: return kYesNo;
    case 1380: return Of({{"Color", 0}, {"Grayscale", 1}});
    case 1390:
        return Of({{"Fit to Width of Frame", 0}, {"Fit to Height of Frame", 1}, {"Stretch Fit to Frame", 2},
                   {"User Set", 3}});
    case 1383: return Of({{"Left", 0}, {"Center", 1}, {"Right", 2}, {"No Align", 4}});
    case 1392: return Of({{"Top", 0}, {"Middle", 16}, {"Bottom", 32}, {"No Align", 48}});
    case 1400: return Of({{"Left", 0}, {"Center", 1}, {"Right", 2}, {"Justify", 3}});
    case 1406: return Of({{"Top", 0}, {"Middle", 16}, {"Bottom", 32}});
    case 1402: return Of({{"No Options", 0}, {"Auto Fit", 4}});
    case 1351: return Symbologies();
    case 1347: return Of({{"Not Show", 0}, {"Show", 1}});
    case 1346: return Of({{"Not Use", 0}, {"Use", 2}});
    case 1342: case 1341: return kCodabar;
    case 1379: case 1397: return FieldConstraints({});
    case 1345: return FieldConstraints(Of({{"Not Use", 1345}}));
    default: return {};
    }
}

std::intptr_t CObjPropertiesPane::GetConstraintData(int itemId, const QString& text) {
    for (const PropertyConstraint& c : Constraints(itemId))
        if (c.text == text) return c.data;
    return -1;
}

brelo::PropertyGridItem CObjPropertiesPane::MakeItem(int itemId, const QString& value) {
    brelo::PropertyGridItem item;
    item.id = itemId;
    item.value = value;
    item.constraints = Constraints(itemId);
    item.kind = item.constraints.empty() ? brelo::PropertyItemKind::Number : brelo::PropertyItemKind::Enumeration;
    return item;
}
