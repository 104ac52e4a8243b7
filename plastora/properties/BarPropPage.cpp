// The barcode page of the object property dialog: the 1D or 2D symbology,
// shown digits, the fit to the frame's width and the options each
// symbology allows, compared across the selection and collected into the
// change mask.
#include <QComboBox>

#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CWObj.h"
#include "properties/ObjPropDlg.h"
#include "properties/PropPages.h"
#include "platform/TextQt.h"
#include "shell/SpinEdit.h"
#include "database/MsgTexts.h"

namespace {

using brelo::Ctl;

// The captions and help texts start empty because OnLinearTypeChange and ShowOptionHelp fill them
// from the chosen symbology.
brelo::DialogTemplate BarTemplate() {
    using B = CBarPropDlg;
    brelo::DialogTemplate t;
    t.id = 2157;
    t.cx = 250;
    t.cy = 160;
    t.style = brelo::DLG_CHILD;
    t.controls = {
        {Ctl::GroupBox, brelo::IDC_STATIC, u"1D Barcode", 6, 4, 238, 56},
        {Ctl::Static, brelo::IDC_STATIC, u"Type", 14, 18, 30, 8},
        {Ctl::DropDownList, B::IDC_TYPE_1D, u"", 46, 16, 90, 120},
        {Ctl::CheckBox, B::IDC_SHOW_DIGIT, u"Show Digit", 144, 15, 94, 10},
        {Ctl::CheckBox, B::IDC_FIT_WIDTH, u"Fit to Frame Width", 144, 27, 94, 10},
        {Ctl::Static, B::IDC_CAPTION1, u"", 14, 33, 100, 8, brelo::CTL_DISABLED},
        {Ctl::Static, B::IDC_CAPTION2, u"", 124, 33, 100, 8, brelo::CTL_DISABLED},
        {Ctl::Static, brelo::IDC_STATIC, u"Option 1", 14, 45, 30, 8},
        {Ctl::DropDownList, B::IDC_OPTION1_1D, u"", 46, 43, 60, 80},
        {Ctl::Static, brelo::IDC_STATIC, u"Option 2", 124, 45, 30, 8},
        {Ctl::DropDownList, B::IDC_OPTION2_1D, u"", 156, 43, 60, 80},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"2D Barcode", 6, 64, 238, 92},
        {Ctl::Static, brelo::IDC_STATIC, u"Type", 14, 78, 30, 8},
        {Ctl::DropDownList, B::IDC_TYPE_2D, u"", 46, 76, 90, 100},
        {Ctl::Static, brelo::IDC_STATIC, u"Option 1", 14, 94, 30, 8},
        {Ctl::Edit, B::IDC_OPTION1_2D, u"", 46, 92, 36, 12},
        {Ctl::Static, B::IDC_HELP1, u"", 100, 92, 140, 62, brelo::CTL_DISABLED},
        {Ctl::Static, brelo::IDC_STATIC, u"Option 2", 14, 112, 30, 8},
        {Ctl::Edit, B::IDC_OPTION2_2D, u"", 46, 110, 36, 12},
        {Ctl::Static, B::IDC_HELP2, u"", 14, 126, 84, 28, brelo::CTL_DISABLED},
    };
    return t;
}

// One row of what a 2D symbology accepts. The help texts are what the user reads and the two tests
// are what CheckOption enforces, so both must change together.
struct OptionRule {
    uint64_t code;
    const char16_t* help1;
    const char16_t* help2;
    bool (*allowed1)(int);
    bool (*allowed2)(int);
};

// Each row accepts -1 for option 1 and 0 for option 2, the automatic settings. A help text ends
// its last line with a line break too, which ShowOptionHelp takes off again. The lambdas must stay
// without captures, or they no longer convert to the plain function pointers of OptionRule.
const OptionRule kOptionRules[] = {
    {BarcodeCode::Pdf417, u" -1 : Automatic\n 0~8 : Security\n", u" 0 : Automatic\n 1~30 : Columns\n",
     [](int v) { return v >= -1 && v <= 8; }, [](int v) { return v >= 0 && v <= 30; }},
    {BarcodeCode::MicroPdf417, u" -1 : Automatic\n", u" 0 : Automatic\n 1~4 : Columns\n",
     [](int v) { return v == -1; }, [](int v) { return v >= 0 && v <= 4; }},
    {BarcodeCode::DataMatrix, u" -1 : Automatic\n", u" 0 : Automatic\n", [](int v) { return v == -1; },
     [](int v) { return v == 0; }},
    {BarcodeCode::QrCode, u" -1 : Automatic\n 5 : Case insensitive\n 6 : Case sensitive\n", u" 0 : Automatic\n",
     [](int v) { return v == -1 || v == 5 || v == 6; }, [](int v) { return v == 0; }},
    {BarcodeCode::MaxiCode,
     u" -1 : Automatic\n 2 : Postal code (Num.)\n 3 : Postal code (Alpha.+Num.)\n 4 : Standard error correction\n"
     u" 5 : Enhanced error correction\n 6 : Used for programming\n     hardware device\n",
     u" 0 : Automatic\n", [](int v) { return v == -1 || (v >= 2 && v <= 6); }, [](int v) { return v == 0; }},
};

// Returns a pointer into the constant table, so it stays valid for the whole run. Null means that
// the symbology has no row, and callers take that as no restriction and no help.
const OptionRule* RuleOf(uint64_t code) {
    for (const OptionRule& r : kOptionRules)
        if (r.code == code) return &r;
    return nullptr;
}

// Joins the code from its low half in symbology[0] and its high half in symbology[1]. The step
// through uint32_t keeps a negative half from spreading its sign: the halves -1 and 0 give
// 0x00000000FFFFFFFF, while a direct widening would set all 64 bits.
uint64_t CodeOf(const BarPropValues& v) {
    return static_cast<uint64_t>(static_cast<uint32_t>(v.symbology[0])) |
           (static_cast<uint64_t>(static_cast<uint32_t>(v.symbology[1])) << 32);
}

// A list without a selection has an empty text and gives 0, so the callers need no separate test
// for it.
uint64_t CodeOfName(const QString& name) {
    if (name.isEmpty()) return 0;
    const std::u16string n = name.toStdU16String();
    return BarcodeNameToCode(n.c_str());
}

// Null covers a missing object, another object type and a graphic that is not a CGBar, which lets
// CompareObjects test one pointer only.
const CGBar* BarOf(const CWObj* e) {
    return e && e->GetType() == ET_BARCODE ? dynamic_cast<const CGBar*>(e->GetGraphic()) : nullptr;
}

}  // namespace

// A symbology without a rule accepts any value. For QrCode, option 1 takes 5 but refuses 4. An
// `option` other than 1 is tested as option 2.
bool IsAllowed2DOption(uint64_t code, int option, int value) {
    const OptionRule* r = RuleOf(code);
    if (!r) return true;
    return option == 1 ? r->allowed1(value) : r->allowed2(value);
}

CBarPropDlg::CBarPropDlg(CObjPropDlg* owner) : CPropPage(BarTemplate(), owner, 6) {}

// Narrows `same` and never sets a bit in it, so a property counts as shared only if its bit was
// set on entry and survives each comparison. The common values are rebuilt from `ref` on each
// call, and so follow the mask as it stands after the latest object.
void CBarPropDlg::CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other) {
    const CGBar* a = BarOf(ref);
    const CGBar* b = BarOf(other);
    const bool both = a && b;
    auto keep = [&](int bit, bool equal) {
        if (!both || !equal) same.Set(bit, false);
    };
    // The arguments are evaluated before `keep` runs, so each one needs its own `both &&` to avoid
    // reading through a null pointer.
    keep(PB_SYMBOLKIND, both && BarcodeKindByCode(a->m_code) == BarcodeKindByCode(b->m_code));
    keep(PB_SYMBOLOGY, both && a->m_code == b->m_code);
    keep(PB_BARSIZE, both && a->m_size == b->m_size);
    keep(PB_BARCOLOR, both && a->m_barColor == b->m_barColor);
    // m_options packs several settings: bit 0 shows the digits, bit 1 fits the width, bits 24 to
    // 27 hold the Codabar start and bits 28 to 31 the stop. 0x21000001 means digits shown, no fit,
    // start 1 and stop 2.
    keep(PB_SHOWDIGIT, both && (a->m_options & 1u) == (b->m_options & 1u));
    keep(PB_FITFRAME, both && (a->m_options & 2u) == (b->m_options & 2u));
    keep(PB_CODABARSTART, both && ((a->m_options >> 24) & 0xF) == ((b->m_options >> 24) & 0xF));
    keep(PB_CODABARSTOP, both && ((a->m_options >> 28) & 0xF) == ((b->m_options >> 28) & 0xF));
    keep(PB_OPTION1, both && a->m_option1 == b->m_option1);
    keep(PB_OPTION2, both && a->m_option2 == b->m_option2);
    BarPropValues& c = GetCommonValues();
    // Resetting first leaves defaults in whatever is not shared, and in everything when `ref` is
    // not a barcode.
    c.ResetToDefaults();
    if (!a) return;
    if (same.Test(PB_SYMBOLOGY)) {
        c.symbology[0] = static_cast<int32_t>(static_cast<uint32_t>(a->m_code));
        c.symbology[1] = static_cast<int32_t>(static_cast<uint32_t>(a->m_code >> 32));
    }
    // 2 marks a mixed selection, beside 0 for off and 1 for on; InitPage hands the number straight
    // to the box.
    c.showDigit = same.Test(PB_SHOWDIGIT) ? static_cast<int>(a->m_options & 1u) : 2;
    // The shift comes before the mask so that a set bit gives 1. Masking with 2 alone would give
    // 2, which means mixed here.
    c.fitWidth = same.Test(PB_FITFRAME) ? static_cast<int>((a->m_options >> 1) & 1u) : 2;
    // -1 means not shared, and is also the index of a list without a selection.
    c.option1Code = same.Test(PB_CODABARSTART) ? static_cast<int>((a->m_options >> 24) & 0xF) : -1;
    c.option2Code = same.Test(PB_CODABARSTOP) ? static_cast<int>((a->m_options >> 28) & 0xF) : -1;
    c.option1Value = same.Test(PB_OPTION1) ? a->m_option1 : -1;
    c.option2Value = same.Test(PB_OPTION2) ? a->m_option2 : -1;
}

// Needs the mask and the common values from CompareObjects. It fills the lists first, then locks
// what does not fit the selection's symbology, and sets the values last.
void CBarPropDlg::InitPage() {
    auto* opt1 = Item<QComboBox>(IDC_OPTION1_1D);
    auto* opt2 = Item<QComboBox>(IDC_OPTION2_1D);
    for (QComboBox* list : {opt1, opt2}) {
        // The resource text takes index 0 and the letters A to D take 1 to 4. The index is itself
        // the value kept in the four option bits, so the order of the entries must not change.
        list->addItem(LookupResText(2289));
        for (const char* letter : {"A", "B", "C", "D"}) list->addItem(QString::fromLatin1(letter));
        list->setCurrentIndex(-1);
    }
    for (int id : {IDC_OPTION1_2D, IDC_OPTION2_2D}) {
        CSpinEdit* e = AttachSpin(id);
        e->SetStep(1);
        e->SetDecimals(0);
        e->SetUnitKind(0);
    }
    auto* linear = Item<QComboBox>(IDC_TYPE_1D);
    auto* twoD = Item<QComboBox>(IDC_TYPE_2D);
    // Linear symbologies are numbered from 0 and 2D ones from 1000. Each run ends at the first
    // number whose code is 0, so a gap in the numbering would hide the entries after it.
    for (int n = 0; BarcodeNumberToCode(n) != 0; ++n)
        linear->addItem(QString::fromStdU16String(BarcodeNameByNumber(n)));
    for (int n = 1000; BarcodeNumberToCode(n) != 0; ++n)
        twoD->addItem(QString::fromStdU16String(BarcodeNameByNumber(n)));
    linear->setCurrentIndex(-1);
    twoD->setCurrentIndex(-1);
    CTriStateBox* digits = AttachBox(IDC_SHOW_DIGIT);
    CTriStateBox* fit = AttachBox(IDC_FIT_WIDTH);

    const PropMask& same = GetSameValueMask();
    BarPropValues& c = GetCommonValues();
    // The name is null when the selection mixes symbologies or the table does not know the code;
    // the lists then stay without a selection.
    const char16_t* name = same.Test(PB_SYMBOLOGY) ? BarcodeCodeToName(CodeOf(c)) : nullptr;
    if (name) {
        const QString n = QString::fromStdU16String(name);
        // Kind 0 is a linear symbology. The type list of the other kind is disabled, so a linear
        // barcode cannot be turned into a 2D one here, nor the reverse.
        if (BarcodeKindByName(name) == 0) {
            twoD->setEnabled(false);
            const bool codabar = CodeOf(c) == BarcodeCode::Codabar;
            opt1->setEnabled(codabar);
            opt2->setEnabled(codabar);
            Spin(IDC_OPTION1_2D)->EnableControl(false);
            Spin(IDC_OPTION2_2D)->EnableControl(false);
            linear->setCurrentIndex(linear->findText(n));
        } else {
            linear->setEnabled(false);
            digits->setEnabled(false);
            fit->setEnabled(false);
            opt1->setEnabled(false);
            opt2->setEnabled(false);
            Spin(IDC_OPTION1_2D)->EnableControl(true);
            Spin(IDC_OPTION2_2D)->EnableControl(true);
            twoD->setCurrentIndex(twoD->findText(n));
        }
    }
    // With linear and 2D barcodes selected together neither type list can be used, and
    // GetChangeMask then finds no symbology to apply.
    if (!same.Test(PB_SYMBOLKIND)) {
        linear->setEnabled(false);
        twoD->setEnabled(false);
    }
    digits->SetState(c.showDigit);
    fit->SetState(c.fitWidth);
    opt1->setCurrentIndex(same.Test(PB_CODABARSTART) ? c.option1Code : -1);
    opt2->setCurrentIndex(same.Test(PB_CODABARSTOP) ? c.option2Code : -1);
    // An option that differs across the selection is shown without a value, since showing one
    // would suggest that all objects have it.
    Spin(IDC_OPTION1_2D)->SetHasValue(same.Test(PB_OPTION1));
    if (same.Test(PB_OPTION1)) Spin(IDC_OPTION1_2D)->SetValue(c.option1Value);
    Spin(IDC_OPTION2_2D)->SetHasValue(same.Test(PB_OPTION2));
    if (same.Test(PB_OPTION2)) Spin(IDC_OPTION2_2D)->SetValue(c.option2Value);
    // These run after the lists have their selections, because captions, enabled options and help
    // texts are derived from the current list text.
    OnLinearTypeChange();
    ShowOptionHelp();
}

// Returns true for this page's controls even when the notification code is one it ignores; false
// means that the id belongs to no case here.
bool CBarPropDlg::OnCommand(int id, int code) {
    switch (id) {
    case IDC_TYPE_1D:
        if (code == brelo::CBN_SELCHANGE) OnLinearTypeChange();
        return true;
    case IDC_TYPE_2D:
        if (code == brelo::CBN_SELCHANGE) ShowOptionHelp();
        return true;
    case IDC_OPTION1_1D:
    case IDC_OPTION2_1D:
        if (code == brelo::CBN_SELCHANGE) NotifyChanged();
        return true;
    case IDC_SHOW_DIGIT:
    case IDC_FIT_WIDTH:
        if (code == brelo::BN_CLICKED) NotifyChanged();
        return true;
    case IDC_OPTION1_2D:
        // CheckOption notifies by itself, and only for an accepted value, so no NotifyChanged
        // stands here.
        if (code == brelo::EN_CHANGE) CheckOption(1);
        return true;
    case IDC_OPTION2_2D:
        if (code == brelo::EN_CHANGE) CheckOption(2);
        return true;
    default: return false;
    }
}

// Puts both 2D options through the same test as typing does. An option equal to its last accepted
// value causes no change and no notification.
void CBarPropDlg::RunChecks() {
    CheckOption(1);
    CheckOption(2);
}

// Only Codabar has start and stop codes, so any other type, or none, disables both option lists
// and empties their captions.
void CBarPropDlg::OnLinearTypeChange() {
    const uint64_t code = CodeOfName(Item<QComboBox>(IDC_TYPE_1D)->currentText());
    const bool codabar = code == BarcodeCode::Codabar;
    EnableDlgItem(IDC_OPTION1_1D, codabar);
    EnableDlgItem(IDC_OPTION2_1D, codabar);
    SetDlgItemText(IDC_CAPTION1, codabar ? QStringLiteral("Option 1 : Start Code") : QString());
    SetDlgItemText(IDC_CAPTION2, codabar ? QStringLiteral("Option 2 : Stop Code") : QString());
    NotifyChanged();
}

// A symbology without a rule, or an empty selection, clears both help texts so that those of the
// previous type do not stay.
void CBarPropDlg::ShowOptionHelp() {
    const OptionRule* r = RuleOf(CodeOfName(Item<QComboBox>(IDC_TYPE_2D)->currentText()));
    // Each help line ends with a line break; the last one adds no line.
    auto shown = [](const char16_t* help) {
        QString text = QString::fromStdU16String(help);
        if (text.endsWith(u'\n')) text.chop(1);
        return text;
    };
    SetDlgItemText(IDC_HELP1, r ? shown(r->help1) : QString());
    SetDlgItemText(IDC_HELP2, r ? shown(r->help2) : QString());
    NotifyChanged();
}

// Accepts or takes back what was typed in a 2D option, with the common values holding the last
// accepted number. For QrCode with 5 accepted, typing 4 puts 5 back, while 6 is stored and
// notified.
void CBarPropDlg::CheckOption(int which) {
    CSpinEdit* e = Spin(which == 1 ? IDC_OPTION1_2D : IDC_OPTION2_2D);
    if (!e) return;
    BarPropValues& c = GetCommonValues();
    // A reference, so that the assignment below updates the common values themselves.
    int32_t& last = which == 1 ? c.option1Value : c.option2Value;
    const int value = brelo::LeadingInt(e->text());
    // Also ends the recursion if a SetValue below raises another change notification, since the
    // field then already matches `last`. That is why `last` is stored before the field is
    // rewritten.
    if (value == last) return;
    const uint64_t code = CodeOfName(Item<QComboBox>(IDC_TYPE_2D)->currentText());
    if (!IsAllowed2DOption(code, which, value)) {
        e->SetValue(last);
        return;
    }
    last = value;
    NotifyChanged();
    e->SetValue(value);
}

// Reads the controls into the apply values and marks what is to be applied. Values are copied even
// when their bit is off, so only the mask tells which of them count.
void CBarPropDlg::GetChangeMask(PropMask& mask) {
    for (int bit : {58, 60, 61, 62, 63, 64, 65, 66}) mask.Set(bit, false);
    BarPropValues& a = GetApplyValues();
    // Starts from the common values, so a field not overwritten below keeps what the comparison
    // found.
    a = GetCommonValues();
    auto* linear = Item<QComboBox>(IDC_TYPE_1D);
    auto* twoD = Item<QComboBox>(IDC_TYPE_2D);
    // Stays empty when both type lists are disabled; the symbology bit is then cleared and the
    // code written is 0.
    QString name;
    if (linear->isEnabled()) name = linear->currentText();
    else if (twoD->isEnabled()) name = twoD->currentText();
    const uint64_t code = CodeOfName(name);
    mask.Set(PB_SYMBOLOGY, !name.isEmpty());
    a.symbology[0] = static_cast<int32_t>(static_cast<uint32_t>(code));
    a.symbology[1] = static_cast<int32_t>(static_cast<uint32_t>(code >> 32));
    const int digits = Box(IDC_SHOW_DIGIT)->State();
    const int fit = Box(IDC_FIT_WIDTH)->State();
    // A box still in its mixed state is left out, so that each object keeps its own setting.
    mask.Set(PB_SHOWDIGIT, digits != brelo::BST_INDETERMINATE);
    mask.Set(PB_FITFRAME, fit != brelo::BST_INDETERMINATE);
    const int o1 = Item<QComboBox>(IDC_OPTION1_1D)->currentIndex();
    const int o2 = Item<QComboBox>(IDC_OPTION2_1D)->currentIndex();
    // Index -1 is a list without a selection. Index 0 is a real entry and must be applied, hence
    // the test for >= 0.
    mask.Set(PB_CODABARSTART, o1 >= 0);
    mask.Set(PB_CODABARSTOP, o2 >= 0);
    // An empty field means leave this option alone, which is how a mixed option passes through
    // unchanged.
    mask.Set(PB_OPTION1, !Spin(IDC_OPTION1_2D)->text().trimmed().isEmpty());
    mask.Set(PB_OPTION2, !Spin(IDC_OPTION2_2D)->text().trimmed().isEmpty());
    a.showDigit = digits;
    a.fitWidth = fit;
    a.option1Code = o1;
    a.option2Code = o2;
    a.option1Value = Spin(IDC_OPTION1_2D)->GetValue();
    a.option2Value = Spin(IDC_OPTION2_2D)->GetValue();
}
