// The data page of the object property dialog: a text's or barcode's
// content with the MaxiCode postal code, or a picture's file, compared
// across the selection and checked as the user types.
#include <QLineEdit>
#include <algorithm>

#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "properties/ObjPropDlg.h"
#include "properties/PropPages.h"
#include "platform/Text.h"

namespace {

using brelo::Ctl;

// The template starts in its picture form, with the content and zip controls hidden. InitPage
// swaps the picture controls for the content field on texts and barcodes, and UpdateZipControls
// shows the zip controls.
brelo::DialogTemplate DataTemplate() {
    using D = CDataPropDlg;
    brelo::DialogTemplate t;
    t.id = 2158;
    t.cx = 250;
    t.cy = 160;
    t.style = brelo::DLG_CHILD;
    t.controls = {
        {Ctl::GroupBox, D::IDC_FRAME, u"", 6, 4, 238, 100},
        {Ctl::Static, D::IDC_CONTENT_LABEL, u"Content : ", 14, 18, 40, 8, brelo::CTL_HIDDEN},
        {Ctl::Edit, D::IDC_CONTENT, u"", 56, 16, 166, 12, brelo::CTL_HIDDEN},
        {Ctl::Static, D::IDC_IMAGE_LABEL, u"Image : ", 14, 86, 40, 8},
        {Ctl::Edit, D::IDC_IMAGE_PATH, u"", 56, 84, 146, 12},
        {Ctl::Button, D::IDC_IMAGE_BROWSE, u"...", 204, 84, 18, 12},
        {Ctl::Static, D::IDC_ZIP_LABEL, u"Zip Code", 14, 36, 40, 8, brelo::CTL_HIDDEN},
        {Ctl::Edit, D::IDC_ZIP, u"", 56, 34, 80, 12, brelo::CTL_HIDDEN},
        {Ctl::Static, D::IDC_ZIP_NOTE1, u"Zip Code is used on MaxiCode.", 56, 50, 166, 8,
         brelo::CTL_HIDDEN | brelo::CTL_DISABLED},
        {Ctl::Static, D::IDC_ZIP_NOTE2, u"", 56, 60, 166, 8, brelo::CTL_HIDDEN | brelo::CTL_DISABLED},
    };
    return t;
}

// `capacity` includes the closing zero and must be at least 1: with 4, "ABCDE" is kept as "ABC".
// The whole array is cleared first, so the result is always terminated and nothing of a longer
// earlier text remains.
void CopyText(char16_t* dst, int capacity, const QString& text) {
    const std::u16string s = text.left(capacity - 1).toStdU16String();
    std::fill(dst, dst + capacity, u'\0');
    std::copy(s.begin(), s.end(), dst);
}

// Stops at the first zero or at the capacity, so an array filled to its last element is not read
// past its end.
QString TextOf(const char16_t* src, int capacity) {
    return QString::fromStdU16String(std::u16string(src, std::find(src, src + capacity, u'\0')));
}

}  // namespace

CDataPropDlg::CDataPropDlg(CObjPropDlg* owner) : CPropPage(DataTemplate(), owner, 1) {}

void CDataPropDlg::CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other) {
    const int bits[] = {34, 35, 53, 54, 55, 56, 67, 68, 69};
    auto clear = [&] {
        for (int b : bits) same.Set(b, false);
    };
    // Content is offered only when an object is compared with itself. Two different objects clear
    // all the bits, even if their texts are equal.
    if (other != ref) {
        clear();
        DataPageKind = 9;
        return;
    }
    DataPageKind = other->GetType();
    DataPropValues& c = GetCommonValues();
    if (auto* t = DataPageKind == ET_TEXT ? dynamic_cast<const CGTxt*>(other->GetGraphic()) : nullptr) {
        same.Set(PB_TEXTLENGTH);
        same.Set(PB_TEXT);
        // A length of 0 counts as empty text without asking the object for its content.
        const QString text = t->m_length ? t->GetText() : QString();
        CopyText(c.content, DataPropValues::kContentChars, text);
        // Capped to the number of UTF-16 units that CopyText keeps, so length and content agree
        // for a text that was cut.
        c.length = static_cast<int32_t>(std::min<qsizetype>(text.size(), DataPropValues::kContentChars - 1));
        return;
    }
    if (auto* b = DataPageKind == ET_BARCODE ? dynamic_cast<const CGBar*>(other->GetGraphic()) : nullptr) {
        same.Set(PB_DATALENGTH);
        same.Set(PB_DATA);
        same.Set(PB_ZIPCODE);
        const QString data = b->m_dataLength ? QString::fromStdU16String(b->GetData()) : QString();
        CopyText(c.content, DataPropValues::kContentChars, data);
        c.length = static_cast<int32_t>(std::min<qsizetype>(data.size(), DataPropValues::kContentChars - 1));
        CopyText(c.zip, DataPropValues::kZipChars, TextOf(b->m_zipCode, 100));
        return;
    }
    // Reached by other object types, and by a text or barcode whose graphic is not of the expected
    // class.
    clear();
}

// Works from the kind and the common values left by CompareObjects, which has to run first.
void CDataPropDlg::InitPage() {
    const DataPropValues& c = GetCommonValues();
    if (DataPageKind == ET_TEXT || DataPageKind == ET_BARCODE) {
        ShowDlgItem(IDC_CONTENT_LABEL, true);
        ShowDlgItem(IDC_CONTENT, true);
        for (int id : {IDC_IMAGE_LABEL, IDC_IMAGE_PATH, IDC_IMAGE_BROWSE}) ShowDlgItem(id, false);
        SetDlgItemText(IDC_CONTENT, TextOf(c.content, DataPropValues::kContentChars));
        SetDlgItemText(IDC_ZIP, TextOf(c.zip, DataPropValues::kZipChars));
    }
    if (auto* zip = Item<QLineEdit>(IDC_ZIP)) zip->setMaxLength(kZipLimit);
    for (int id : {IDC_CONTENT, IDC_ZIP, IDC_IMAGE_PATH}) {
        // Takes in the text the page has just set. The result is ignored here, unlike in
        // OnCommand, so that filling the fields is not reported as a change by the user.
        TakeText(id);
        WatchKeys(GetDlgItem(id));
    }
}

bool CDataPropDlg::OnCommand(int id, int code) {
    if (code == brelo::EN_CHANGE && (id == IDC_CONTENT || id == IDC_ZIP || id == IDC_IMAGE_PATH)) {
        if (TakeText(id)) NotifyChanged();
        return true;
    }
    return false;
}

// Takes in the three texts once more and notifies only for those that TakeText reports.
void CDataPropDlg::RunChecks() {
    for (int id : {IDC_CONTENT, IDC_ZIP, IDC_IMAGE_PATH})
        if (TakeText(id)) NotifyChanged();
}

void CDataPropDlg::UpdateZipControls() {
    if (!Owner()) return;
    QString name;
    // Page 6 is the barcode page, and its 2D type list decides here. If its text cannot be had,
    // the zip controls keep their present visibility.
    if (Owner()->GetPageItemText(6, CBarPropDlg::IDC_TYPE_2D, name, 64) != 0) return;
    const std::u16string n = name.toStdU16String();
    const bool maxi = !name.isEmpty() && BarcodeNameToCode(n.c_str()) == BarcodeCode::MaxiCode;
    for (int id : {IDC_ZIP_LABEL, IDC_ZIP, IDC_ZIP_NOTE1, IDC_ZIP_NOTE2}) ShowDlgItem(id, maxi);
}

// Only sets bits and never clears them, so the caller must pass a mask in which this page's bits
// are off. For other kinds it leaves mask and apply values untouched.
void CDataPropDlg::GetChangeMask(PropMask& mask) {
    const DataPropValues& c = GetCommonValues();
    DataPropValues& a = GetApplyValues();
    if (DataPageKind != ET_TEXT && DataPageKind != ET_BARCODE) return;
    // Cut to the stored length before comparing, since the common content was cut the same way.
    const QString content = GetDlgItemText(IDC_CONTENT).left(DataPropValues::kContentChars - 1);
    CopyText(a.content, DataPropValues::kContentChars, content);
    a.length = static_cast<int32_t>(content.size());
    const bool changed = content != TextOf(c.content, DataPropValues::kContentChars);
    if (DataPageKind == ET_TEXT) {
        // Length and text are marked together, because one without the other would leave them out
        // of step.
        if (changed) {
            mask.Set(PB_TEXTLENGTH);
            mask.Set(PB_TEXT);
        }
        return;
    }
    if (changed) {
        mask.Set(PB_DATALENGTH);
        mask.Set(PB_DATA);
    }
    const QString zip = GetDlgItemText(IDC_ZIP).left(DataPropValues::kZipChars - 1);
    CopyText(a.zip, DataPropValues::kZipChars, zip);
    // The zip code is compared on its own, so it can change while the barcode's data stays as it
    // is.
    if (zip != TextOf(c.zip, DataPropValues::kZipChars)) mask.Set(PB_ZIPCODE);
}
