// The "Add New Field" dialog: checks a typed field name and its stored
// form, then has its links add the field to the design, the project file
// and the card table, bound to the selected element.
#include "dataio/AddNewFieldDlg.h"

#include "database/CBreloDB.h"
#include "model/CGFld.h"
#include "shell/FieldBindings.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

namespace {

using brelo::Ctl;

constexpr int kStoredNameLength = 31;

brelo::DialogTemplate NewFieldTemplate() {
    brelo::DialogTemplate t;
    t.id = CAddNewFieldDlg::IDD;
    t.caption = u"Add New Field";
    t.cx = 200;
    t.cy = 58;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Input Field : ", 7, 12, 50, 10},
        {Ctl::Edit, CAddNewFieldDlg::IDC_NAME, u"", 60, 10, 133, 13},
        {Ctl::Button, CAddNewFieldDlg::IDC_OK, u"OK", 88, 36, 50, 15, brelo::CTL_DEFAULT},
        {Ctl::Button, CAddNewFieldDlg::IDC_CANCEL, u"CANCEL", 143, 36, 50, 15},
    };
    return t;
}

}  // namespace

QString CheckNewFieldName(const QString& typed, QString* stored) {
    if (typed.isEmpty()) return QStringLiteral("M0058");
    if (!CBreloDB::IsReservedFieldName(typed) || typed.contains(u' ')) return QStringLiteral("M0071");
    if (typed[0] >= u'0' && typed[0] <= u'9') return QStringLiteral("M0091");
    // Two long names that agree in what is kept would make two fields of
    // one name: the kept name is the one that must be new.
    const QString kept = typed.left(kStoredNameLength);
    if (stored) *stored = kept;
    const std::u16string name = kept.toStdU16String();
    if (FindFieldByName(name.c_str())) return QStringLiteral("M0042");
    return {};
}

CAddNewFieldDlg::CAddNewFieldDlg(INewFieldDesign& design, QWidget* parent)
    : Dialog(NewFieldTemplate(), parent), design_(design) {}

void CAddNewFieldDlg::OnBnClickedOk() {
    QString name;
    const QString refused = CheckNewFieldName(GetDlgItemText(IDC_NAME), &name);
    if (!refused.isEmpty()) {
        ShowErrorMsgBox(LookupMsgText(refused));
        return;
    }
    auto* field = new CGFld;
    field->m_index = GetFieldCount() + 1;
    IncFieldCount();
    GetFieldList().AddTail(field);
    const std::u16string stored = name.toStdU16String();
    field->SetName(stored.c_str());
    field->SetValue(u"");
    RefreshFieldBindings(*field);
    design_.RefreshAfterFieldChange();
    design_.BindFieldToSelection(name);

    CBreloDB& db = g_BreloDB;
    design_.SaveDesign();
    db.SaveCBPOrTell();
    if (!db.OpenDB()) return;
    SQLiteWrapper& sql = *db.m_card_db;
    if (sql.IsBeforeQueryEmpty())
        sql.DataSelect(SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ >= 0").arg(QuoteIdent(db.m_tbl_name))),
                       db.m_page_first, db.m_page_last);
    else
        sql.DataSelect(sql.GetBeforeQuery(), db.m_page_first, db.m_page_last);
    design_.CheckCBDInfo();
    EndDialog(brelo::IDOK);
}

bool CAddNewFieldDlg::OnCommand(int id, int code) {
    (void)code;
    switch (id) {
    case IDC_OK: OnBnClickedOk(); return true;
    case IDC_CANCEL: EndDialog(brelo::IDCANCEL); return true;
    default: return false;
    }
}
