// The "Set Password" dialog: checks the old and new passwords, keeps the
// new one in memory and writes only whether one is set to the project file.
#include "properties/SetPwdDlg.h"

#include <QFile>
#include <QLineEdit>

#include "database/CBreloDB.h"
#include "platform/Profile.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

// The three edits carry the password style, so what is typed shows masked. The ids given here are
// the ones OnInitDialog, OnCommand and OnBnClickedOk use to find the controls.
brelo::DialogTemplate PwdTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2149;
    t.caption = u"Set Password";
    t.cx = 200;
    t.cy = 84;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Old Password :", 10, 10, 70, 8},
        {Ctl::Edit, CSetPwdDlg::IDC_OLD_PWD, u"", 84, 8, 106, 13, brelo::CTL_PASSWORD},
        {Ctl::Static, brelo::IDC_STATIC, u"New Password : ", 10, 27, 70, 8},
        {Ctl::Edit, CSetPwdDlg::IDC_NEW_PWD, u"", 84, 25, 106, 13, brelo::CTL_PASSWORD},
        {Ctl::Static, brelo::IDC_STATIC, u"Verify Password : ", 10, 44, 70, 8},
        {Ctl::Edit, CSetPwdDlg::IDC_VERIFY_PWD, u"", 84, 42, 106, 13, brelo::CTL_PASSWORD},
        {Ctl::Button, CSetPwdDlg::IDC_PWD_OK, u"OK", 84, 63, 50, 14, brelo::CTL_DEFAULT},
        {Ctl::Button, CSetPwdDlg::IDC_PWD_CANCEL, u"CANCEL", 140, 63, 50, 14},
    };
    return t;
}

// Records "TRUE" or "FALSE" under [DB] PWD in the project file. With no project path there is
// nothing to write to, so it returns quietly and the state lives in g_BreloDB alone.
void WritePwdFlag(const char16_t* value) {
    const QString path = g_BreloDB.m_cbp_path;
    if (path.isEmpty()) return;
    brelo::WritePrivateProfileString(u"DB", u"PWD", value, QFile::encodeName(path).toStdString(),
                                     brelo::ProfileEncoding::Utf16LE);
}

}  // namespace

CSetPwdDlg::CSetPwdDlg(QWidget* parent) : Dialog(PwdTemplate(), parent) {}

bool CSetPwdDlg::OnInitDialog() {
    // The same limit on the three fields lets the longest kept password, 511 characters, be typed
    // in full as the old one.
    for (int id : {IDC_OLD_PWD, IDC_NEW_PWD, IDC_VERIFY_PWD}) {
        if (auto* e = Item<QLineEdit>(id)) {
            e->clear();
            e->setReadOnly(false);
            e->setMaxLength(kMaxPassword);
        }
    }
    return true;
}

bool CSetPwdDlg::OnCommand(int id, int code) {
    if (code != brelo::BN_CLICKED) return false;
    if (id == IDC_PWD_OK) {
        OnBnClickedOk();
        return true;
    }
    if (id == IDC_PWD_CANCEL) {
        EndDialog(brelo::IDCANCEL);
        return true;
    }
    return false;
}

// Nothing in g_BreloDB or the file changes until both checks pass; a failed check returns early
// and leaves the dialog open.
void CSetPwdDlg::OnBnClickedOk() {
    WriteTraceLog(u"CSetPwdDlg::OnOK", u"START");
    const QString oldPwd = GetDlgItemText(IDC_OLD_PWD);
    const QString newPwd = GetDlgItemText(IDC_NEW_PWD);
    const QString verify = GetDlgItemText(IDC_VERIFY_PWD);
    // If the kept password is empty, the old field has to be empty too.
    if (oldPwd != g_BreloDB.m_password.str()) {
        ShowErrorMsgBox(LookupMsgText("M0020"));
        for (int id : {IDC_OLD_PWD, IDC_NEW_PWD, IDC_VERIFY_PWD}) SetDlgItemText(id, QString());
        return;
    }
    // Only two empty fields mean removal. "abc" with an empty verify field comes in here and fails
    // the comparison instead of removing the password.
    if (!newPwd.isEmpty() || !verify.isEmpty()) {
        if (newPwd != verify) {
            ShowErrorMsgBox(LookupMsgText("M0076"));
            // Old and new password stay in place, so the user retypes just the verification.
            SetDlgItemText(IDC_VERIFY_PWD, QString());
            return;
        }
        // Number, text and file entry describe one state and have to change together, here and in
        // the removal branch.
        g_BreloDB.m_pwd_flag = 1;
        g_BreloDB.m_pwd_text = QStringLiteral("TRUE");
        WritePwdFlag(u"TRUE");
        g_BreloDB.m_password = newPwd.left(kMaxPassword);
        WriteTraceLog(u"CSetPwdDlg::OnOK", u"password set");
    } else {
        g_BreloDB.m_pwd_flag = 0;
        g_BreloDB.m_pwd_text = QStringLiteral("FALSE");
        WritePwdFlag(u"FALSE");
        g_BreloDB.m_password.Clear();
        WriteTraceLog(u"CSetPwdDlg::OnOK", u"password removed");
    }
    // The typed texts leave the window with the dialog.
    for (int id : {IDC_OLD_PWD, IDC_NEW_PWD, IDC_VERIFY_PWD}) SetDlgItemText(id, QString());
    EndDialog(brelo::IDOK);
}
