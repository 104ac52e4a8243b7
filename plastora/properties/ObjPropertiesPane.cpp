// The docked object-properties pane: the grid's common and kind categories
// with their choice lists (fields, symbologies, styles), filled from the
// selection and each edit sent to the main frame.
#include "properties/ObjPropertiesPane.h"

#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "database/CBreloDB.h"
#include "framework/PropertyGridView.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGShapes.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/SelList.h"
#include "database/MsgTexts.h"

using brelo::PropertyConstraint;
using brelo::PropertyItemKind;

namespace {

using List = std::vector<PropertyConstraint>;

List Of(std::initializer_list<std::pair<const char*, int>> items) {
    List out;
    for (const auto& [text, data] : items) out.push_back({QString::fromUtf8(text), data});
    return out;
}

// The blank choice carries -1, the same number that fieldPass treats as not bound to a field.
// Entries in head stay in front of it.
List FieldConstraints(List head) {
    head.push_back({QString(), -1});
    for (const CGFld* f : GetFieldList()) head.push_back({f->GetName(), f->m_index});
    return head;
}

// Numbers come in two runs, one from 0 and one from 1000, and each run ends at the first number
// that has no code or belongs to the other kind. A gap in a run would therefore hide every number
// after it.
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

// Symbology number → type flag.
struct FlagRow { int number; int flag; };
// Each number has a bit of its own, so the flags of several barcodes can be combined with OR. The
// bits do not follow the numbers: 7 has 0x10000 while 8 has 0x80.
constexpr FlagRow kFlags[] = {
    {0, 0x1}, {1, 0x2}, {2, 0x4}, {3, 0x8}, {4, 0x10}, {5, 0x20}, {6, 0x40}, {7, 0x10000}, {8, 0x80},
    {9, 0x100}, {10, 0x200}, {11, 0x400}, {1000, 0x800}, {1001, 0x1000}, {1002, 0x2000}, {1003, 0x4000},
    {1004, 0x8000},
};
// The sum of the flags for numbers 0 to 11: 0x7FF for the low eleven bits plus 0x10000 for number
// 7. A new row in kFlags must also enter this mask or the one below, since the read-only rules
// test them.
constexpr int kLinearFlags = 0x107FF;
constexpr int kTwoDFlags = 0xF800;
constexpr int kCodabarFlag = 0x400;

// Only numbers listed in kFlags are found. A symbology without a row there reads as -1, which
// matches no choice, so the grid shows it blank.
int SymbologyNumber(uint64_t code) {
    for (const FlagRow& r : kFlags)
        if (BarcodeNumberToCode(r.number) == code) return r.number;
    return -1;
}

bool ProjectModeTwo() { return g_BreloDB.m_open_state == 2; }

// The result is null for a null element, for one without a graphic and for a graphic of another
// type.
template <class T>
const T* As(const CWObj* e) {
    return e ? dynamic_cast<const T*>(e->GetGraphic()) : nullptr;
}

// A steady clock keeps the repaint interval in Refresh unaffected by changes of the system time.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
int64_t g_lastRepaint = 0;

}  // namespace

namespace {
// The pane built last is the one that Instance and GetConstraintData use.
CObjPropertiesPane* g_pane = nullptr;
}  // namespace

// A property's value as the grid shows it.
struct CObjPropertiesPane::Value {
    // Holds plain numbers, choice data, hundredths of a percent and packed colours alike; the kind
    // of the grid row decides how SetItemValue reads it.
    int n = 0;
    QString text;
    bool hasText = false;
    brelo::GridFont font;
};

// The data numbers are the values that ReadSelection and ReadKindValues fetch from the elements,
// so both sides must change together. An empty list also has a meaning: KindOf takes such a row as
// a number unless it names another kind.
std::vector<PropertyConstraint> CObjPropertiesPane::Constraints(int itemId) {
    switch (itemId) {
    case 1368: return Of({{"Front", 0}, {"Back", 1}});
    case 1369: return Of({{"Color", 1}, {"Black", 2}, {"Overlay", 4}, {"Fluorescent", 8}});
    case 2397: return Of({{"NOT USE", 0}, {"USE", 1}});
    case 1370: return Of({{"0", 0}, {"90", 90}, {"180", 180}, {"270", 270}});
    case 1360:
        return Of({{"No Border", 255}, {"Solid", 0}, {"Dash", 1}, {"Dot", 2}, {"Dash Dot", 3}, {"Dash Dot Dot", 4}});
    case 1355: case 1375: case 1376: return Of({{"False", 0}, {"True", 1}});
    case 1380: return Of({{"Color", 0}, {"Grayscale", 1}});
    case 1390:
        return Of({{"Fit to Width of Frame", 0}, {"Fit to Height of Frame", 1}, {"Stretch Fit to Frame", 2},
                   {"User Set", 3}});
    // The horizontal choice is the low four bits of the stored alignment and the vertical one in
    // the next case the high four. A stored 0x12 splits into 2, Right, and 16, Middle.
    case 1383: return Of({{"Left", 0}, {"Center", 1}, {"Right", 2}, {"No Align", 4}});
    case 1392: return Of({{"Top", 0}, {"Middle", 16}, {"Bottom", 32}, {"No Align", 48}});
    case 1400: return Of({{"Left", 0}, {"Center", 1}, {"Right", 2}, {"Justify", 3}});
    case 1406: return Of({{"Top", 0}, {"Middle", 16}, {"Bottom", 32}});
    case 1402: return Of({{"No Options", 0}, {"Auto Fit", 4}});
    case 1351: return Symbologies();
    case 1347: return Of({{"Not Show", 0}, {"Show", 1}});
    // The data of "Use" is 2, not 1, because the value is read as bit 2 of the barcode's options.
    case 1346: return Of({{"Not Use", 0}, {"Use", 2}});
    case 1342: case 1341: return Of({{"Not Use", 0}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    case 1379: case 1397: return FieldConstraints({});
    case 1345: return FieldConstraints(Of({{"Not Use", 1345}}));
    default: return {};
    }
}

PropertyItemKind CObjPropertiesPane::KindOf(int id) {
    // The yes/no rows also have a choice list, so they must be caught here before the default
    // would call them enumerations.
    switch (id) {
    case 1355: case 1375: case 1376: return PropertyItemKind::YesNo;
    case 1343: case 1354: case 1357: case 1399: return PropertyItemKind::Colour;
    case 1398: return PropertyItemKind::Font;
    case 1344: case 1352: case 1404: case 1393: case 1382: return PropertyItemKind::Text;
    default: return Constraints(id).empty() ? PropertyItemKind::Number : PropertyItemKind::Enumeration;
    }
}

QString CObjPropertiesPane::UnitOf(int itemId) {
    switch (itemId) {
    // Lengths as the design stores them: printer dots.
    case 1367: case 1371: case 1372: case 1362: case 1361: case 1394: case 1386: case 1391: case 1389:
    case 1401: case 1405: case 1403: case 1396:
        return QStringLiteral("dots");
    // The stored picture's own size.
    case 1385: case 1384: return QStringLiteral("px");
    // The same units as the property dialog's fields.
    case 1370: return QString(QChar(0x00B0));
    // Rows 1393 and 1382 are percentages too but get no unit, as SetItemValue writes the sign into
    // their text.
    case 1365: case 1388: return QStringLiteral("%");
    case 1366: return QStringLiteral("mm/s");
    default: return {};
    }
}

brelo::PropertyGridItem CObjPropertiesPane::MakeItem(int itemId, const QString& value) {
    brelo::PropertyGridItem item;
    item.id = itemId;
    item.value = value;
    item.unit = UnitOf(itemId);
    item.constraints = Constraints(itemId);
    item.kind = KindOf(itemId);
    return item;
}

std::intptr_t CObjPropertiesPane::GetConstraintData(int id, const QString& text) {
    // The live row is asked first because its list may have been shortened for the design, as
    // BuildCommonItems does for side and panel. Only without a pane or row does the full list
    // answer. A result of -1 means no match, but is also the data of the blank field choice.
    if (g_pane)
        if (const brelo::PropertyGridItem* item = g_pane->model_.FindItem(id)) {
            if (item->constraints.empty()) return -1;
            return item->ConstraintData(text);
        }
    for (const PropertyConstraint& c : Constraints(id))
        if (c.text == text) return c.data;
    return -1;
}

CObjPropertiesPane* CObjPropertiesPane::Instance() { return g_pane; }

int GetBarcodeTypeFlag(const CGBar* b) {
    if (!b) return 0;
    // An unlisted code gives -1 here, which matches no row, so the result is 0 as for a null
    // barcode.
    const int n = SymbologyNumber(b->m_code);
    for (const FlagRow& r : kFlags)
        if (r.number == n) return r.flag;
    return 0;
}

CObjPropertiesPane::CObjPropertiesPane(std::unique_ptr<IObjPaneDesign> design, QWidget* parent)
    : QWidget(parent), design_(std::move(design)) {
    g_pane = this;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    grid_ = new brelo::PropertyGridView(&model_, this);
    grid_->setObjectName(QStringLiteral("propertyGrid"));
    v->addWidget(grid_);
    setFocusProxy(grid_);
    // Each edit reported by the model goes to the main frame. The pane itself does not change the
    // elements.
    model_.edited = [this](const brelo::PropertyGridItem& item) { SendChange(item); };
    model_.BeginBatch();
    model_.RemoveCategory(1373);
    model_.RemoveCategory(1353);
    BuildCommonItems();
    model_.EndBatch();
}

CObjPropertiesPane::~CObjPropertiesPane() {
    // A newer pane may have taken the place already, so the pointer is cleared only when it is
    // still this one.
    if (g_pane == this) g_pane = nullptr;
    model_.edited = nullptr;
}

void CObjPropertiesPane::focusInEvent(QFocusEvent*) { grid_->setFocus(); }

void CObjPropertiesPane::SendChange(const brelo::PropertyGridItem& item) {
    const brelo::HWND owner = design_->Owner();
    // The receiver reads the item during the call; a copy keeps the model
    // free to change meanwhile.
    const brelo::PropertyGridItem copy = item;
    // SendMessage returns after the receiver has finished, so the address of the local copy is
    // valid for just that time and must not be kept.
    brelo::SendMessage(owner, kPropertyGridChange, brelo::PGN_VALUE_CHANGED, reinterpret_cast<brelo::LPARAM>(&copy));
}

QString CObjPropertiesPane::GetItemValue(int id) const {
    const brelo::PropertyGridItem* item = model_.FindItem(id);
    return item ? item->value : QString();
}

// ---------------------------------------------------------------- building

void CObjPropertiesPane::AddCategoryItem(int id) {
    // Zero means no open category. It is set before the caption lookup, so a missing caption turns
    // the AddHeader and AddItem calls that follow into no-ops instead of filling the previous
    // category.
    building_ = 0;
    const QString caption = LookupResText(id);
    if (caption.isEmpty()) return;
    model_.AddCategory(id, caption).expanded = true;
    building_ = id;
}

void CObjPropertiesPane::AddHeader(const char* caption) {
    if (building_) model_.AddHeader(building_, QString::fromUtf8(caption));
}

void CObjPropertiesPane::AddItem(int id, const QString& initial) {
    if (!building_) return;
    brelo::PropertyGridItem item = MakeItem(id, initial);
    if (item.kind == PropertyItemKind::Colour && initial.isEmpty()) item.value = QStringLiteral("0; 0; 0");
    else if ((item.kind == PropertyItemKind::Number) && initial.isEmpty()) item.value = QStringLiteral("0");
    else if (item.kind == PropertyItemKind::Font) {
        item.font.face = QStringLiteral("Tahoma");
        // The negative height stands for a character height in pixels: 12 points at 96 dots per
        // inch give -16.
        item.font.height = -int(std::lround(12.0 * brelo::DisplayDpiY() / 72.0));
    }
    if ((item.kind == PropertyItemKind::Enumeration || item.kind == PropertyItemKind::YesNo) && initial.isEmpty() &&
        !item.constraints.empty()) {
        // A new list row starts at the choice with data 0. The panel list has none, so it starts
        // at 1, Color; a list without the start value leaves the row blank.
        const std::intptr_t start = id == 1369 ? 1 : 0;
        for (const PropertyConstraint& c : item.constraints)
            if (c.data == start) item.value = c.text;
    }
    model_.AddItem(building_, LookupResText(id), std::move(item));
}

// The side and panel lists are cut to the state of the design at this moment. When that state
// changes but the selected kinds do not, only a forced Refresh brings the lists up to date.
void CObjPropertiesPane::BuildCommonItems() {
    AddCategoryItem(1353);
    if (!building_) return;
    AddItem(1368);
    // Shortening to one entry keeps "Front", which relies on it standing first in the list.
    if (brelo::PropertyGridItem* side = model_.FindItem(1368))
        if (!design_->DocUsesSide(1)) side->constraints.resize(1);
    AddItem(1369);
    if (brelo::PropertyGridItem* panel = model_.FindItem(1369)) {
        const int s = design_->CurrentSide();
        List keep;
        for (const PropertyConstraint& c : panel->constraints) {
            // Overlay and Fluorescent are not offered in frame mode, whatever the layer settings
            // say.
            if ((c.data == 4 || c.data == 8) && design_->FrameMode()) continue;
            if (design_->LayerEnabled(s, int(c.data))) keep.push_back(c);
        }
        panel->constraints = keep;
        // AddItem has preselected Color, which the filter may just have removed. The value is then
        // blanked so the row does not show a choice missing from its list.
        panel->value = panel->ConstraintData(panel->value) == -1 ? QString() : panel->value;
    }
    AddItem(2397);
    AddHeader("Position");
    for (int id : {1367, 1371, 1372, 1362, 1370}) AddItem(id);
    AddHeader("Border");
    for (int id : {1360, 1361, 1357}) AddItem(id);
    AddHeader("Background");
    for (int id : {1355, 1354}) AddItem(id);
    AddHeader("Laser");
    for (int id : {1365, 1366, 1363}) AddItem(id);
    model_.SetSelectedId(1367);
    building_ = 0;
}

// Only a mask of a single kind gets a category. Images with texts give 16 + 32 = 48, which matches
// no case, and the pane keeps just the common rows. The cases must stay in step with those of
// ReadKindValues.
void CObjPropertiesPane::BuildItemsByKind(int mask) {
    // The rows that bind an element to a field exist only in this state. The read pass does not
    // test it, since SetItemValue ignores a missing row.
    const bool project = ProjectModeTwo();
    switch (mask) {
    case 2:
        AddCategoryItem(1373);
        AddItem(1394);
        break;
    case 16:
        AddCategoryItem(1373);
        AddHeader("Size");
        for (int id : {1385, 1384}) AddItem(id);
        AddHeader("Effect");
        for (int id : {1375, 1378, 1377, 1388, 1380}) AddItem(id);
        AddHeader("Zoom & Position");
        for (int id : {1376, 1390, 1393, 1382, 1383, 1392, 1386, 1391}) AddItem(id);
        AddHeader("Etc.");
        AddItem(1389);
        if (project) AddItem(1379);
        break;
    case 32:
        AddCategoryItem(1373);
        AddHeader("Inner Space");
        for (int id : {1401, 1405, 1403, 1396}) AddItem(id);
        AddHeader("Align");
        for (int id : {1400, 1406}) AddItem(id);
        AddHeader("Option");
        AddItem(1402);
        AddHeader("Font");
        for (int id : {1398, 1399}) AddItem(id);
        AddHeader("Data");
        AddItem(1404);
        if (project) AddItem(1397);
        break;
    case 64:
        AddCategoryItem(1373);
        AddHeader("Barcode");
        for (int id : {1351, 1350, 1343}) AddItem(id);
        AddHeader("Parameter");
        for (int id : {1348, 1349}) AddItem(id);
        AddHeader("Option");
        for (int id : {1347, 1346, 1342, 1341}) AddItem(id);
        AddHeader("Data");
        for (int id : {1344, 1352}) AddItem(id);
        if (project) AddItem(1345);
        break;
    default: break;
    }
    building_ = 0;
}

// ---------------------------------------------------------------- reading

void CObjPropertiesPane::SetItemValue(int id, bool same, const Value& v) {
    // A missing row is normal here, for example the field row outside project mode. When same is
    // false the row is blanked, which is how the pane shows that the selected elements differ.
    brelo::PropertyGridItem* item = model_.FindItem(id);
    if (!item) return;
    switch (item->kind) {
    // A stored value with no matching choice shows blank, for instance a panel that
    // BuildCommonItems has filtered out.
    case PropertyItemKind::Enumeration: {
        QString text;
        if (same)
            for (const PropertyConstraint& c : item->constraints)
                if (c.data == v.n) { text = c.text; break; }
        model_.SetValue(id, text);
        return;
    }
    case PropertyItemKind::YesNo:
        // These words must equal the texts in Constraints, because ShownData looks the shown text
        // up again to get its number.
        model_.SetValue(id, same ? (v.n ? QStringLiteral("True") : QStringLiteral("False")) : QString());
        return;
    case PropertyItemKind::Colour:
        // Red sits in the lowest byte: 0x336699 is shown as 153; 102; 51.
        model_.SetValue(id, same ? QStringLiteral("%1; %2; %3").arg(v.n & 0xFF).arg((v.n >> 8) & 0xFF).arg((v.n >> 16) & 0xFF)
                                 : QString());
        return;
    case PropertyItemKind::Font:
        model_.SetFont(id, same ? v.font : brelo::GridFont{0, 0, 0, 0, 0, QString()});
        return;
    case PropertyItemKind::Text:
        if (id == 1393 || id == 1382) {
            // The scale is stored in hundredths of a percent: 10050 becomes "100.50 %". Padding to
            // two digits keeps 10005 at 100.05 instead of 100.5.
            model_.SetValue(id, same ? QStringLiteral("%1.%2 %").arg(v.n / 100).arg(std::abs(v.n % 100), 2, 10, QChar(u'0'))
                                     : QString());
            return;
        }
        model_.SetValue(id, same && v.hasText ? v.text : QString());
        return;
    default:
        model_.SetValue(id, same ? QString::number(v.n) : QString());
        return;
    }
}

namespace {

// One property of the read pass: its value and, where the default
// equality does not hold, its own comparison.
struct Prop {
    int id;
    std::function<int(const CWObj*)> num;
};

}  // namespace

const Selection& CObjPropertiesPane::Sel() const {
    // The empty selection stands in when there is no design or no selection, so callers need no
    // null test. Being static, it can be returned by reference.
    static const Selection none;
    const Selection* s = design_ ? design_->Selection() : nullptr;
    return s ? *s : none;
}

void CObjPropertiesPane::ReadSelection() {
    const SelectionList& sel = Sel().List();
    // The getters use the graphic without a test, so they may only be called for elements that
    // have one; the loop below skips the others.
    static const std::vector<Prop> common = {
        {1368, [](const CWObj* e) { return e->GetGraphic()->m_side & 1; }},
        {1369, [](const CWObj* e) { return e->GetGraphic()->GetLayer(); }},
        {2397, [](const CWObj* e) { return e->GetGraphic()->m_fixed; }},
        {1367, [](const CWObj* e) { return e->GetGraphic()->m_x; }},
        {1371, [](const CWObj* e) { return e->GetGraphic()->m_y; }},
        {1372, [](const CWObj* e) { return e->GetGraphic()->m_width; }},
        {1362, [](const CWObj* e) { return e->GetGraphic()->m_height; }},
        {1370, [](const CWObj* e) { return e->GetGraphic()->m_rotation; }},
        {1360, [](const CWObj* e) { return int(e->GetGraphic()->m_penStyle); }},
        {1361, [](const CWObj* e) { return int(e->GetGraphic()->m_penWidth); }},
        {1357, [](const CWObj* e) { return int(e->GetGraphic()->m_penColor); }},
        {1355, [](const CWObj* e) { return e->GetGraphic()->m_filled; }},
        {1354, [](const CWObj* e) { return int(e->GetGraphic()->m_fillColor); }},
        {1365, [](const CWObj* e) { return e->GetGraphic()->m_laserPower; }},
        {1366, [](const CWObj* e) { return e->GetGraphic()->m_laserSpeed; }},
        {1363, [](const CWObj* e) { return e->GetGraphic()->m_laserAngle; }},
    };
    // With nothing selected the common rows are blanked and their read-only states stay as they
    // were.
    if (sel.empty()) {
        Value none;
        none.n = -1;
        for (const Prop& p : common) SetItemValue(p.id, false, none);
        return;
    }
    // Comparing each element with the one before is enough, since equal neighbours mean that all
    // are equal. A row once found different is not written again: for x of 10, 20, 20 the second
    // element blanks the row, and without this flag the third would fill it with 20.
    std::vector<bool> differs(common.size(), false);
    const CWObj* prev = nullptr;
    for (const CWObj* e : sel) {
        if (!e->GetGraphic()) continue;
        // The first element is compared with itself, so its values are shown and a single
        // selection needs no case of its own.
        if (!prev) prev = e;
        for (size_t i = 0; i < common.size(); ++i) {
            if (differs[i]) continue;
            Value v;
            v.n = common[i].num(e);
            const bool same = common[i].num(prev) == v.n;
            SetItemValue(common[i].id, same, v);
            if (!same) differs[i] = true;
        }
        prev = e;
    }
    // This must follow the loop, because it decides from the values now shown in the grid.
    UpdateCommonReadOnly();
}

// The mask must be that of the current selection: the image, text and barcode cases use the cast
// graphic without testing it and rely on all elements being of that kind.
void CObjPropertiesPane::ReadKindValues(int mask) {
    // Cleared for every kind, so flags of barcodes selected earlier do not linger.
    barcodeFlags_ = 0;
    const SelectionList& sel = Sel().List();
    std::vector<const CWObj*> items;
    for (const CWObj* e : sel)
        if (e->GetGraphic()) items.push_back(e);
    if (items.empty()) return;

    // The general pass over numeric properties.
    auto pass = [&](const std::vector<Prop>& props) {
        // The scheme is that of ReadSelection, with elements lacking a graphic already left out of
        // items.
        std::vector<bool> differs(props.size(), false);
        const CWObj* prev = items.front();
        for (const CWObj* e : items) {
            for (size_t i = 0; i < props.size(); ++i) {
                if (differs[i]) continue;
                Value v;
                v.n = props[i].num(e);
                const bool same = props[i].num(prev) == v.n;
                SetItemValue(props[i].id, same, v);
                if (!same) differs[i] = true;
            }
            prev = e;
        }
    };
    // Field bindings agree only when both are bound to the same field.
    auto fieldPass = [&](int id) {
        bool differ = false;
        const CWObj* prev = items.front();
        for (const CWObj* e : items) {
            if (differ) break;
            const int a = prev->GetGraphic()->GetFieldIndex(), b = e->GetGraphic()->GetFieldIndex();
            Value v;
            v.n = b;
            // Indexes 3 and 3 show field 3, while 3 and -1 show blank. So does a single element
            // that is not bound, as it is compared with itself.
            const bool same = a == b && b != -1;
            SetItemValue(id, same, v);
            if (!same) differ = true;
            prev = e;
        }
    };
    // Texts agree only when both are present and equal.
    auto textPass = [&](int id, const std::function<QString(const CWObj*)>& get) {
        bool differ = false;
        const CWObj* prev = items.front();
        for (const CWObj* e : items) {
            if (differ) break;
            const QString a = get(prev), b = get(e);
            Value v;
            v.text = b;
            v.hasText = !b.isEmpty();
            // A single element with an empty text also fails this test, which leaves its row
            // blank.
            const bool same = !a.isEmpty() && !b.isEmpty() && a == b;
            SetItemValue(id, same, v);
            if (!same) differ = true;
            prev = e;
        }
    };

    switch (mask) {
    case 2:
        // An element of this mask that is no CGRRect counts as having radius 0.
        pass({{1394, [](const CWObj* e) { return As<CGRRect>(e) ? As<CGRRect>(e)->GetRadius() : 0; }}});
        return;
    case 16: {
        auto img = [](const CWObj* e) { return As<CGImg>(e); };
        pass({
            {1385, [img](const CWObj* e) { return img(e)->m_srcWidth; }},
            {1384, [img](const CWObj* e) { return img(e)->m_srcHeight; }},
            {1375, [img](const CWObj* e) { return img(e)->m_autoEffect; }},
            {1378, [img](const CWObj* e) { return int(img(e)->m_contrast); }},
            {1377, [img](const CWObj* e) { return int(img(e)->m_brightness); }},
            {1388, [img](const CWObj* e) { return int(img(e)->m_opacity); }},
            {1380, [img](const CWObj* e) { return img(e)->m_grayscale ? 1 : 0; }},
            {1376, [img](const CWObj* e) { return img(e)->m_findPortrait; }},
            {1390, [img](const CWObj* e) { return int(img(e)->m_zoomMethod); }},
            {1393, [img](const CWObj* e) { return int(img(e)->m_scaleX); }},
            {1382, [img](const CWObj* e) { return int(img(e)->m_scaleY); }},
            {1383, [img](const CWObj* e) { return int(img(e)->m_arrange & 0x0F); }},
            {1392, [img](const CWObj* e) { return int(img(e)->m_arrange & 0xF0); }},
            {1386, [img](const CWObj* e) { return img(e)->GetImageOffset().x(); }},
            {1391, [img](const CWObj* e) { return img(e)->GetImageOffset().y(); }},
            {1389, [img](const CWObj* e) { return img(e)->GetRadius(); }},
        });
        fieldPass(1379);
        UpdateImageReadOnly();
        return;
    }
    case 32: {
        auto txt = [](const CWObj* e) { return As<CGTxt>(e); };
        pass({
            {1401, [txt](const CWObj* e) { return int(txt(e)->m_marginLeft); }},
            {1405, [txt](const CWObj* e) { return int(txt(e)->m_marginTop); }},
            {1403, [txt](const CWObj* e) { return int(txt(e)->m_marginRight); }},
            {1396, [txt](const CWObj* e) { return int(txt(e)->m_marginBottom); }},
            {1400, [txt](const CWObj* e) { return int(txt(e)->m_align & 0x0F); }},
            {1406, [txt](const CWObj* e) { return int(txt(e)->m_align & 0xF0); }},
            {1402, [txt](const CWObj* e) { return txt(e)->m_textOption; }},
            {1399, [txt](const CWObj* e) { return int(txt(e)->m_textColor); }},
        });
        // The font: face (without regard to case), size and style together.
        {
            const CWObj* prev = items.front();
            for (const CWObj* e : items) {
                const CGTxt* a = txt(prev);
                const CGTxt* b = txt(e);
                // Style is compared as one number, so a difference in any style bit blanks the
                // whole font row, even when face and size agree.
                const bool same = a->m_style == b->m_style && a->m_size == b->m_size &&
                                  a->GetFace().compare(b->GetFace(), Qt::CaseInsensitive) == 0;
                Value v;
                v.font.face = b->GetFace();
                // Points become a negative pixel height: 9 points at 96 dots per inch give -12.
                v.font.height = -int(std::lround(double(b->m_size) * brelo::DisplayDpiY() / 72.0));
                // The style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. A style
                // of 5 is bold and underlined.
                v.font.weight = (b->m_style & 1) ? 700 : 400;
                v.font.italic = (b->m_style & 2) ? 1 : 0;
                v.font.underline = (b->m_style & 4) ? 1 : 0;
                v.font.strikeOut = (b->m_style & 8) ? 1 : 0;
                SetItemValue(1398, same, v);
                // Stopping here keeps the row blank. If the loop went on, two later neighbours
                // with equal fonts would fill it again.
                if (!same) break;
                prev = e;
            }
        }
        textPass(1404, [txt](const CWObj* e) { return txt(e)->GetText(); });
        fieldPass(1397);
        return;
    }
    case 64: {
        auto bar = [](const CWObj* e) { return As<CGBar>(e); };
        // The flags of all selected barcodes are collected before UpdateBarcodeReadOnly uses them
        // at the end of this case. Numbers 0 and 11 together give 0x401.
        for (const CWObj* e : items) barcodeFlags_ |= GetBarcodeTypeFlag(bar(e));
        pass({
            {1351, [bar](const CWObj* e) { return SymbologyNumber(bar(e)->m_code); }},
            {1350, [bar](const CWObj* e) { return bar(e)->m_size; }},
            {1343, [bar](const CWObj* e) { return int(bar(e)->m_barColor); }},
            {1348, [bar](const CWObj* e) { return int(bar(e)->m_option1); }},
            {1349, [bar](const CWObj* e) { return int(bar(e)->m_option2); }},
            {1347, [bar](const CWObj* e) { return int(bar(e)->m_options & 1); }},
            {1346, [bar](const CWObj* e) { return int(bar(e)->m_options & 2); }},
        });
        // Codabar characters: only Codabar barcodes are read; the nibble is
        // compared only against a Codabar predecessor.
        for (int id : {1342, 1341}) {
            // The two characters sit in the top byte of the options, one in each half. Options of
            // 0x21000000 give 1, A, for row 1342 and 2, B, for row 1341.
            const int shift = id == 1342 ? 24 : 28;
            const CWObj* prev = items.front();
            for (const CWObj* e : items) {
                const CGBar* b = bar(e);
                if (b->m_code == BarcodeCode::Codabar) {
                    Value v;
                    v.n = int((b->m_options >> shift) & 0xF);
                    const CGBar* p = bar(prev);
                    const bool same = p->m_code != BarcodeCode::Codabar || int((p->m_options >> shift) & 0xF) == v.n;
                    SetItemValue(id, same, v);
                    if (!same) break;
                }
                prev = e;
            }
        }
        textPass(1344, [bar](const CWObj* e) { return QString::fromStdU16String(bar(e)->GetData()); });
        // Postal codes compare as texts, an empty one included.
        {
            const CWObj* prev = items.front();
            for (const CWObj* e : items) {
                Value v;
                v.text = QString::fromStdU16String(bar(e)->GetZipCode());
                v.hasText = true;
                const bool same = QString::fromStdU16String(bar(prev)->GetZipCode()) == v.text;
                SetItemValue(1352, same, v);
                if (!same) break;
                prev = e;
            }
        }
        fieldPass(1345);
        // Last in the case, since it needs the symbology already shown as well as the collected
        // flags.
        UpdateBarcodeReadOnly();
        return;
    }
    default: return;
    }
}

// A missing row gives -1, and so does a row blanked because the elements differ, unless its list
// has a blank choice. The read-only rules below thus treat a mixed value as matching none of their
// numbers.
std::intptr_t CObjPropertiesPane::ShownData(int id) const {
    const brelo::PropertyGridItem* item = model_.FindItem(id);
    return item ? item->ConstraintData(item->value) : -1;
}

void CObjPropertiesPane::UpdateCommonReadOnly() {
    const bool frame = design_->FrameMode();
    model_.SetReadOnly(1368, true);
    // In frame mode position and size are shown but cannot be edited.
    for (int id : {1367, 1371, 1372, 1362}) model_.SetReadOnly(id, frame);
    // 255 is the "No Border" choice. Elements with differing borders give -1, so width and colour
    // stay open to editing.
    const bool noBorder = ShownData(1360) == 255;
    model_.SetReadOnly(1361, noBorder);
    model_.SetReadOnly(1357, noBorder);
    const bool pictures = Sel().TypeMask() == 16;
    model_.SetReadOnly(1355, pictures);
    // The fill colour is locked for pictures and where the shown fill is False. With mixed fills
    // the shown data is -1, not 0, and the colour can be set for all.
    model_.SetReadOnly(1354, pictures || ShownData(1355) == 0);
}

void CObjPropertiesPane::UpdateImageReadOnly() {
    // These two rows tell the size of the stored picture, not of the element on the card, and
    // serve as information only.
    model_.SetReadOnly(1385, true);
    model_.SetReadOnly(1384, true);
    model_.SetReadOnly(1379, design_->FrameMode());
}

void CObjPropertiesPane::UpdateBarcodeReadOnly() {
    const std::intptr_t symbology = ShownData(1351);
    // Two-dimensional symbologies are numbered from 1000. A mixed selection shows -1 and so counts
    // as not two-dimensional here.
    const bool twoD = symbology >= 1000;
    model_.SetReadOnly(1350, !twoD && ShownData(1346) == 2);
    // One barcode of the fitting kind is enough to open these rows, as the flags cover the whole
    // selection. With one linear and one two-dimensional barcode the rows of both kinds can be
    // edited.
    model_.SetReadOnly(1348, !(barcodeFlags_ & kTwoDFlags));
    model_.SetReadOnly(1349, !(barcodeFlags_ & kTwoDFlags));
    model_.SetReadOnly(1347, !(barcodeFlags_ & kLinearFlags));
    model_.SetReadOnly(1346, !(barcodeFlags_ & kLinearFlags));
    model_.SetReadOnly(1342, !(barcodeFlags_ & kCodabarFlag));
    model_.SetReadOnly(1341, !(barcodeFlags_ & kCodabarFlag));
    // Unlike the flag tests, this one needs every selected barcode to show symbology 1004, since a
    // mixed selection gives -1 and locks the row.
    model_.SetReadOnly(1352, symbology != 1004);
}

void CObjPropertiesPane::Refresh(int force) {
    ++refreshes_;
    const int mask = Sel().TypeMask();
    // Rebuilding and reading run in one batch of model changes, so BeginBatch and EndBatch must
    // stay paired around both.
    model_.BeginBatch();
    // While the selected kinds stay the same, the rows are kept and only their values are read
    // again. A forced call rebuilds them, which is needed when the design changes what the lists
    // or rows offer.
    if (mask != builtMask_ || force) {
        model_.RemoveCategory(1353);
        BuildCommonItems();
        model_.RemoveCategory(1373);
        BuildItemsByKind(mask);
        builtMask_ = mask;
    }
    // The values are read even after a rebuild, because new rows hold only their starting values.
    ReadSelection();
    ReadKindValues(mask);
    model_.EndBatch();
    const int64_t now = NowMs();
    // An immediate repaint runs only when more than 100 ms have passed since the last one, so a
    // quick series of refreshes does not paint each time. After a repaint at 1000, a refresh at
    // 1080 does not force one and a refresh at 1101 does. The model is up to date in both cases.
    if (now - g_lastRepaint > 100) {
        repaint();
        g_lastRepaint = now;
    }
}
