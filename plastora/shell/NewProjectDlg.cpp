// The "New Project" dialog: takes a project name and folder, optionally a
// design file to import, makes the project's folder from the design in the
// view or that file and opens it; its keys are handled by a filter of its own.
#include "shell/NewProjectDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "core/MsgBoxes.h"
#include "core/TraceLog.h"
#include "core/Utils.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "framework/DialogServices.h"
#include "shell/BackupDlg.h"
#include "shell/MainFrame.h"
#include "shell/ProjectLocation.h"
#include "shell/RecentFiles.h"
#include "shell/TemplateWizard.h"

namespace {

enum : int {
    IDC_NAME = 1825,
    IDC_LOCATION = 1824,
    IDC_IMPORT_PATH = 1780,
    IDC_BTN_LOCATION = 1558,
    IDC_BTN_IMPORT = 1555,
    IDC_CHECK_IMPORT = 1653,
    IDC_BTN_CANCEL = 1530,
    IDC_BTN_CREATE = 1559,
};

brelo::DialogTemplate NewProjectTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2152;
    t.caption = u"New Project";
    t.cx = 328;
    t.cy = 76;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Name : ", 10, 11, 26, 8},
        {Ctl::Static, brelo::IDC_STATIC, u"Location : ", 10, 26, 34, 8},
        {Ctl::Static, brelo::IDC_STATIC, u"Import CBD : ", 10, 42, 44, 8},
        {Ctl::Edit, IDC_NAME, u"", 57, 8, 218, 14, brelo::CTL_BORDER},
        {Ctl::Edit, IDC_LOCATION, u"", 57, 24, 218, 14, brelo::CTL_READONLY},
        {Ctl::Edit, IDC_IMPORT_PATH, u"", 57, 40, 218, 14, brelo::CTL_READONLY},
        {Ctl::Button, IDC_BTN_LOCATION, u"...", 276, 24, 45, 14},
        {Ctl::Button, IDC_BTN_IMPORT, u"...", 276, 40, 45, 14},
        {Ctl::CheckBox, IDC_CHECK_IMPORT, u"Import CBD File", 58, 58, 65, 10},
        {Ctl::Button, IDC_BTN_CANCEL, u"Cancel", 276, 55, 45, 14},
        {Ctl::Button, IDC_BTN_CREATE, u"OK", 230, 55, 45, 14},
    };
    return t;
}

}  // namespace

// The dialog's keys: a click into the untouched name empties it, Enter acts
// by the focused control, Tab follows the dialog's order, Esc cancels.
class CNewProjectDlg::KeyFilter : public QObject {
public:
    explicit KeyFilter(CNewProjectDlg* dlg) : QObject(dlg->widget()), dlg_(dlg) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* name = dlg_->GetDlgItem(IDC_NAME);
        if (event->type() == QEvent::MouseButtonPress && watched == name &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            dlg_->GetDlgItemText(IDC_NAME) == QString::fromUtf16(kPlaceholderName)) {
            dlg_->SetDlgItemText(IDC_NAME, QString());
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            dlg_->OnCancel();
            return true;
        }
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        QWidget* focus = QApplication::focusWidget();
        if (focus == dlg_->GetDlgItem(IDC_BTN_CANCEL)) {
            dlg_->OnCancel();
        } else if (focus == dlg_->GetDlgItem(IDC_BTN_LOCATION)) {
            dlg_->OnBnClickedBtnLocation();
            if (QWidget* ok = dlg_->GetDlgItem(IDC_BTN_CREATE)) ok->setFocus();
        } else if (focus == dlg_->GetDlgItem(IDC_BTN_CREATE) || focus == name) {
            dlg_->OnBnClickedBtnSetProject();
            if (name && dlg_->widget() && dlg_->widget()->isVisible()) name->setFocus();
        } else if (focus == dlg_->GetDlgItem(IDC_BTN_IMPORT)) {
            dlg_->OnBnClickedCheckImport();
            dlg_->OnBnClickedBtnImportFile();
        }
        return true;
    }

private:
    CNewProjectDlg* dlg_;
};

CNewProjectDlg::CNewProjectDlg(CMainFrame* frame, QWidget* parent) : Dialog(NewProjectTemplate(), parent), frame_(frame) {}

bool CNewProjectDlg::OnInitDialog() {
    m_new_project_name = QString::fromUtf16(kPlaceholderName);
    m_new_project_dir = DefaultProjectLocation(false);
    if (auto* name = Item<QLineEdit>(IDC_NAME)) name->setMaxLength(255);
    SetDlgItemText(IDC_NAME, m_new_project_name);
    SetDlgItemText(IDC_LOCATION, m_new_project_dir);
    SetDlgItemText(IDC_IMPORT_PATH, QString());
    EnableDlgItem(IDC_IMPORT_PATH, false);
    EnableDlgItem(IDC_BTN_IMPORT, false);
    EnableDlgItem(IDC_CHECK_IMPORT, true);
    CheckDlgButton(IDC_CHECK_IMPORT, brelo::BST_UNCHECKED);
    // No button is the default: Enter acts by the focused control.
    for (int id : {IDC_BTN_LOCATION, IDC_BTN_IMPORT, IDC_BTN_CANCEL, IDC_BTN_CREATE})
        if (auto* b = Item<QPushButton>(id)) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    QWidget* order[] = {GetDlgItem(IDC_NAME), GetDlgItem(IDC_BTN_LOCATION), GetDlgItem(IDC_BTN_IMPORT),
                        GetDlgItem(IDC_BTN_CREATE), GetDlgItem(IDC_BTN_CANCEL)};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        if (order[i] && order[i + 1]) QWidget::setTabOrder(order[i], order[i + 1]);
    auto* filter = new KeyFilter(this);
    for (QWidget* w : order)
        if (w) w->installEventFilter(filter);
    return true;
}

bool CNewProjectDlg::OnCommand(int id, int code) {
    if (code != brelo::BN_CLICKED) return false;
    switch (id) {
    case IDC_BTN_LOCATION: OnBnClickedBtnLocation(); return true;
    case IDC_BTN_IMPORT: OnBnClickedBtnImportFile(); return true;
    case IDC_CHECK_IMPORT: OnBnClickedCheckImport(); return true;
    case IDC_BTN_CREATE: OnBnClickedBtnSetProject(); return true;
    case IDC_BTN_CANCEL: OnCancel(); return true;
    default: return false;
    }
}

void CNewProjectDlg::OnBnClickedBtnLocation() {
    const QString dir = ChooseProjectLocation();
    if (!dir.isEmpty()) SetDlgItemText(IDC_LOCATION, dir);
}

void CNewProjectDlg::OnBnClickedBtnImportFile() {
    brelo::FileDialogRequest req;
    req.defaultExt = QStringLiteral("cbd");
    req.initialPath = QStringLiteral("*.cbd");
    req.filter = QStringLiteral("Brelo Design Files (*.cbd)|*.cbd|");
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
    if (r.ok && !r.path().isEmpty()) SetDlgItemText(IDC_IMPORT_PATH, r.path());
}

void CNewProjectDlg::OnBnClickedCheckImport() {
    const bool on = IsDlgButtonChecked(IDC_CHECK_IMPORT) == brelo::BST_CHECKED;
    if (!on) SetDlgItemText(IDC_IMPORT_PATH, QString());
    EnableDlgItem(IDC_IMPORT_PATH, on);
    EnableDlgItem(IDC_BTN_IMPORT, on);
}

void CNewProjectDlg::Recover() {
    if (frame_) frame_->SetProjectModeDesignOnly();
    if (widget()) widget()->show();
}

void CNewProjectDlg::OnBnClickedBtnSetProject() {
    WriteTraceLog(u"CNewProjectDlg::OnBnClickedBtnSetProject", u"START");
    const FrameWaitCursor wait;
    m_new_project_name = GetDlgItemText(IDC_NAME).left(255);
    m_new_project_dir = GetDlgItemText(IDC_LOCATION).left(1023);
    WriteTraceLog(u"CNewProjectDlg::OnBnClickedBtnSetProject", u"m_new_project_name = %s",
                  m_new_project_name.toStdU16String());
    WriteTraceLog(u"CNewProjectDlg::OnBnClickedBtnSetProject", u"m_new_project_dir = %s",
                  m_new_project_dir.toStdU16String());
    // A refused name leaves the open project as it is: it is checked before
    // anything is saved or closed.
    if (!frame_ || frame_->CheckNewProjectFolder(m_new_project_name, m_new_project_dir).isEmpty()) {
        if (widget()) widget()->show();
        return;
    }
    // Cancel at the save question keeps the open project and this dialog.
    const int saved = frame_->SaveProjectIfOpen();
    if (saved < 0) return;
    // The open project is closed, but the design in the view stays: it
    // becomes the new project's design.
    if (saved > 0) {
        frame_->SetProjectModeDesignOnly();
        g_BreloDB.CloseDB();
    }
    if (widget()) widget()->hide();
    g_BreloDB.m_open_state = 2;
    g_BreloDB.m_open_type = 2;
    if (!frame_->CreateProjectFolder(m_new_project_name, m_new_project_dir)) {
        Recover();
        return;
    }
    const QString design = g_BreloDB.m_cbd_path;
    const QString import = GetDlgItemText(IDC_IMPORT_PATH);
    IDesignDocument* doc = frame_->DesignView() ? frame_->DesignView()->Document() : nullptr;
    if (!import.isEmpty()) {
        if (!QFileInfo::exists(design)) QFile::copy(import, design);
    } else if (doc) {
        doc->OnSaveDocument(design);
    }
    g_BreloDB.SaveCBPOrTell();
    frame_->SwitchView(2);
    RecentFiles().Add(g_BreloDB.m_cbp_path);
    RecentFiles().Save();
    if (!frame_->CheckCBDFile() || !frame_->CheckCBDInfo()) {
        Recover();
        return;
    }
    frame_->EnableRibbonTab(2356, true);
    frame_->OnProjectOpened();
    EndDialog(brelo::IDOK);
}

