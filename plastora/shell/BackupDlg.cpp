// The "Backup" dialog: lists the design, project and database files that
// differ from their backup copies and, for each, keeps the current file or
// copies the backup back over it.
#include "shell/BackupDlg.h"

#include <QFileInfo>

#include "database/CBreloDB.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"

namespace {

// The restore id of each file is its keep id plus one. CompareFile and OnButtonOKClicked reach the
// second option as keepId + 1, so the two ids of a pair must stay adjacent.
enum : int {
    IDC_CBD_KEEP = 2390,
    IDC_CBD_RESTORE = 2391,
    IDC_CBP_KEEP = 2392,
    IDC_CBP_RESTORE = 2393,
    IDC_DB_KEEP = 2394,
    IDC_DB_RESTORE = 2395,
    IDC_BACKUP_OK = 1608,
};

// The radio captions start empty because CompareFile writes them once the files have been
// compared. The first radio of each pair carries CTL_GROUP, so the three choices are independent
// of each other.
brelo::DialogTemplate BackupTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2389;
    t.caption = u"Backup";
    t.cx = 250;
    t.cy = 170;
    t.controls = {
        {Ctl::GroupBox, brelo::IDC_STATIC, u"CBD File", 7, 5, 236, 44},
        {Ctl::Radio, IDC_CBD_KEEP, u"", 15, 17, 220, 10, brelo::CTL_GROUP},
        {Ctl::Radio, IDC_CBD_RESTORE, u"", 15, 32, 220, 10},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"CBP File", 7, 53, 236, 44},
        {Ctl::Radio, IDC_CBP_KEEP, u"", 15, 65, 220, 10, brelo::CTL_GROUP},
        {Ctl::Radio, IDC_CBP_RESTORE, u"", 15, 80, 220, 10},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"DB File", 7, 101, 236, 44},
        {Ctl::Radio, IDC_DB_KEEP, u"", 15, 113, 220, 10, brelo::CTL_GROUP},
        {Ctl::Radio, IDC_DB_RESTORE, u"", 15, 128, 220, 10},
        {Ctl::Button, IDC_BACKUP_OK, u"OK", 193, 150, 50, 14, brelo::CTL_DEFAULT},
    };
    return t;
}

// Holds the keep option's id only; the restore option is found at keepId + 1.
struct FilePair {
    const char16_t* diffTrace;
    const char16_t* copyTrace;
    int keepId;
    QString current;
    QString backup;
};

// The order is design, project, database, the same as in m_differs and in the array of
// CompareFile. OnButtonOKClicked also relies on index 2 being the database. The paths are read
// from g_BreloDB anew on each call.
std::array<FilePair, 3> Files() {
    return {{
        {u"CBD Diff", u"COPY CBD", IDC_CBD_KEEP, g_BreloDB.m_cbd_path.str(), g_BreloDB.m_backup_cbd.str()},
        {u"CBP Diff", u"COPY CBP", IDC_CBP_KEEP, g_BreloDB.m_cbp_path.str(), g_BreloDB.m_backup_cbp.str()},
        {u"DB Diff", u"COPY DB", IDC_DB_KEEP, g_BreloDB.m_db_path.str(), g_BreloDB.m_backup_db.str()},
    }};
}

}  // namespace

CBackupDlg::CBackupDlg(QWidget* parent) : Dialog(BackupTemplate(), parent) {}

// Every pair starts on its keep option, so pressing OK at once copies nothing.
bool CBackupDlg::OnInitDialog() {
    WriteTraceLog(u"CBackupDlg::OnInitDialog", u"OPEN BACKUP DLG");
    CompareFile();
    CheckRadioButton(IDC_CBD_KEEP, IDC_CBD_RESTORE, IDC_CBD_KEEP);
    CheckRadioButton(IDC_CBP_KEEP, IDC_CBP_RESTORE, IDC_CBP_KEEP);
    CheckRadioButton(IDC_DB_KEEP, IDC_DB_RESTORE, IDC_DB_KEEP);
    return true;
}

void CBackupDlg::CompareFile() {
    // Must follow the order of Files(), since both are read with the same index.
    const bool changed[3] = {g_BreloDB.IsCBDChanged(), g_BreloDB.IsCBPChanged(), g_BreloDB.IsDBChanged()};
    const auto files = Files();
    for (size_t i = 0; i < files.size(); ++i) {
        const FilePair& f = files[i];
        // OnButtonOKClicked goes by this stored result and does not compare the files again.
        m_differs[i] = changed[i];
        if (changed[i]) {
            WriteTraceLog(u"CBackupDlg::CompareFile", f.diffTrace);
            SetDlgItemText(f.keepId, QStringLiteral("Current Folder: ") + GetFileTimeText(f.current));
            SetDlgItemText(f.keepId + 1, QStringLiteral("Backup Folder: ") + GetFileTimeText(f.backup));
        } else {
            SetDlgItemText(f.keepId, QStringLiteral("Same File"));
            SetDlgItemText(f.keepId + 1, QStringLiteral("Same File"));
        }
        // A file equal to its copy offers no choice.
        EnableDlgItem(f.keepId, changed[i]);
        EnableDlgItem(f.keepId + 1, changed[i]);
    }
}

// Works through the files one by one, and a failure does not stop the loop: if the project copy
// fails, the database is still tried. An empty result from KeepBesideBackup skips the copy through
// the short-circuit and counts as a failure.
void CBackupDlg::OnButtonOKClicked() {
    bool failed = false;
    const auto files = Files();
    for (size_t i = 0; i < files.size(); ++i) {
        const FilePair& f = files[i];
        if (!m_differs[i] || IsDlgButtonChecked(f.keepId + 1) != brelo::BST_CHECKED) continue;
        // The card connection must not write into the file being replaced.
        if (i == 2) g_BreloDB.CloseDB();
        // The file being replaced may be the newer one: it is kept beside
        // the backup copies with its time, and without that copy nothing
        // replaces it.
        if (g_BreloDB.KeepBesideBackup(f.current).isEmpty() || !CopyFileOver(f.backup, f.current)) failed = true;
        WriteTraceLog(u"CBackupDlg::OnButtonOKClicked", f.copyTrace);
    }
    // Checked after the loop, so two failed files still give one message.
    if (failed) {
        ShowErrorMsgBox(LookupMsgText("M0124"));
        WriteTraceLog(u"CBackupDlg::OnButtonOKClicked", u"BACK UP COPY FAIL");
    }
    EndDialog(brelo::IDOK);
}

// Other ids, the radio buttons among them, return false; their state is read only when OK is
// pressed.
bool CBackupDlg::OnCommand(int id, int code) {
    (void)code;
    if (id == IDC_BACKUP_OK) {
        OnButtonOKClicked();
        return true;
    }
    return false;
}
