// The data grid's two search dialogs: go to a record number and find the
// next record holding a text, and the leading-integer reading of the number.
#include "dataviews/SearchDlgs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "core/CommandIds.h"

#include "database/CBreloDB.h"
#include "dataviews/DialogSupport.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "platform/TextQt.h"

namespace {

using brelo::Ctl;

brelo::DialogTemplate PosTemplate() {
    brelo::DialogTemplate t;
    t.id = 2165;
    t.caption = u"Search Position";
    t.cx = 186;
    t.cy = 44;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Position :", 7, 9, 40, 8},
        {Ctl::Edit, CSearchPosDlg::IDC_POSITION, u"", 50, 7, 80, 13, brelo::CTL_RIGHT},
        {Ctl::Button, CSearchPosDlg::IDC_SEARCH, u"Search", 136, 6, 44, 14},
        {Ctl::Button, CSearchPosDlg::IDC_CLOSE, u"Close", 136, 24, 44, 14},
    };
    return t;
}

brelo::DialogTemplate StrTemplate() {
    brelo::DialogTemplate t;
    t.id = 2166;
    t.caption = u"Search String";
    t.cx = 226;
    t.cy = 44;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"String : ", 7, 9, 34, 8},
        {Ctl::Edit, CSearchStrDlg::IDC_TEXT, u"", 42, 7, 128, 13},
        {Ctl::Button, CSearchStrDlg::IDC_SEARCH, u"Search", 176, 6, 44, 14},
        {Ctl::Button, CSearchStrDlg::IDC_CLOSE, u"Close", 176, 24, 44, 14},
    };
    return t;
}

bool IsEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

}  // namespace

CSearchPosDlg::CSearchPosDlg(QWidget* parent) : Dialog(PosTemplate(), parent) {}

// One hook serves the edit, the dialog and its buttons, so Enter searches wherever the focus is.
// Returning true takes the key, which keeps Enter from also pressing the focused button.
bool CSearchPosDlg::OnInitDialog() {
    PlainButtons(*this);
    auto* edit = Item<QLineEdit>(IDC_POSITION);
    // Enter searches; only digits can be typed (a pasted text is read as it is).
    auto* filter = new KeyHook(widget(), [this](QKeyEvent* k) {
        if (IsEnter(k)) {
            OnSearch();
            return true;
        }
        const QString t = k->text();
        // Keys that carry no text, such as the arrows, pass through. Of the others only a single 0
        // to 9 reaches the edit: "7" passes, "a" is taken.
        if (t.isEmpty()) return false;
        return !(t.size() == 1 && t[0] >= u'0' && t[0] <= u'9');
    });
    if (edit) edit->installEventFilter(filter);
    widget()->installEventFilter(filter);
    for (QPushButton* b : widget()->findChildren<QPushButton*>()) b->installEventFilter(filter);
    return true;
}

void CSearchPosDlg::OnSearch() {
    const QString text = GetDlgItemText(IDC_POSITION);
    if (text.isEmpty()) return ShowErrorMsgBox(LookupMsgText("M0023"));
    // Pasted text can hold more than digits: "12abc" is read as 12.
    const int value = brelo::LeadingInt(text);
    if (value < 0) return ShowErrorMsgBox(LookupMsgText("M0023"));
    // Zero ends quietly, with neither a message nor a move, while a negative number is told with
    // M0023 like an empty edit.
    if (value == 0) return;
    g_BreloDB.GoToRecord(value);
}

bool CSearchPosDlg::OnCommand(int id, int code) {
    (void)code;
    if (id == IDC_SEARCH) {
        OnSearch();
        return true;
    }
    if (id == IDC_CLOSE) {
        // OnOK is empty in this class, so the Close button ends the dialog through OnCancel.
        // OnSearch never ends it.
        OnCancel();
        return true;
    }
    return false;
}

CSearchStrDlg::CSearchStrDlg(QWidget* parent) : Dialog(StrTemplate(), parent) {}

bool CSearchStrDlg::OnInitDialog() {
    PlainButtons(*this);
    // Enter searches and then goes on to the focused control.
    auto* filter = new KeyHook(widget(), [this](QKeyEvent* k) {
        if (IsEnter(k)) OnSearch();
        return false;
    });
    // Unlike the position dialog, the hook is not put on the dialog widget. It lets Enter through,
    // and a key that a child ignores travels on to its parent, so a hook there could run the same
    // search twice.
    if (auto* edit = Item<QLineEdit>(IDC_TEXT)) edit->installEventFilter(filter);
    for (QPushButton* b : widget()->findChildren<QPushButton*>()) b->installEventFilter(filter);
    return true;
}

void CSearchStrDlg::OnSearch() {
    const QString text = GetDlgItemText(IDC_TEXT);
    // Only a wholly empty text is refused. Nothing is trimmed, so a single space is searched for
    // as typed.
    if (text.isEmpty()) return ShowErrorMsgBox(LookupMsgText("M0022"));
    // The dialog keeps no search position of its own. Pressing Search again passes the same text,
    // and where to go on from is left to g_BreloDB.
    g_BreloDB.FindNextString(text);
}

bool CSearchStrDlg::OnCommand(int id, int code) {
    (void)code;
    if (id == IDC_SEARCH) {
        OnSearch();
        return true;
    }
    if (id == IDC_CLOSE) {
        OnCancel();
        return true;
    }
    return false;
}

int RunRecordSearch(int command) {
    // Other commands leave here before the database is touched.
    if (command != ID_GO_TO_RECORD && command != ID_FIND_RECORD_TEXT) return 0;
    // Only open type 2 is checked for records; with other types the dialog opens at once. OpenDB
    // must succeed before m_card_db is used, and when it fails the result is 0 with no message
    // from here.
    if (g_BreloDB.m_open_type == 2) {
        if (!g_BreloDB.OpenDB()) return 0;
        if (g_BreloDB.m_card_db->GetRecordCount(g_BreloDB.m_tbl_name) < 1) {
            ShowErrorMsgBox(LookupMsgText("M0059"));
            return 0;
        }
    }
    // Only two commands get this far, so whatever is not the go-to command is the text search.
    // Each dialog lives on the stack just for its modal run, so typed text does not carry over to
    // the next call.
    if (command == ID_GO_TO_RECORD) {
        CSearchPosDlg dlg;
        return dlg.DoModal();
    }
    CSearchStrDlg dlg;
    return dlg.DoModal();
}
