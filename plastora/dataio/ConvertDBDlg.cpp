// The "MDB TO SQLite" dialog: asks, runs the conversion of the project's
// Access card database with its progress, and installs the offer that the
// project opening makes.
#include "dataio/ConvertDBDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "database/CBreloDB.h"

namespace {

enum : int { IDC_QUESTION = 1711, IDC_PROGRESS = 1712, IDC_STATUS = 1883, IDC_START = 1076, IDC_CONVERT_CANCEL = 1075 };

brelo::DialogTemplate ConvertTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2121;
    t.caption = u"MDB TO SQLite";
    t.cx = 250;
    t.cy = 96;
    t.controls = {
        {Ctl::Static, IDC_QUESTION,
         u"The default database has been changed to improve performance         Do you want to convert the database?",
         10, 8, 230, 24},
        {Ctl::Progress, IDC_PROGRESS, u"", 10, 38, 230, 12},
        {Ctl::Static, IDC_STATUS, u"", 10, 54, 230, 18},
        {Ctl::Button, IDC_START, u"Start", 136, 76, 50, 14},
        {Ctl::Button, IDC_CONVERT_CANCEL, u"Cancel", 190, 76, 50, 14},
    };
    return t;
}

}  // namespace

CConvertDBDlg::CConvertDBDlg(QWidget* parent) : Dialog(ConvertTemplate(), parent) {}

// Puts the bar and the flags into their starting state, so the result reads 0 until a conversion
// succeeds.
bool CConvertDBDlg::OnInitDialog() {
    if (auto* bar = Item<QProgressBar>(IDC_PROGRESS)) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    m_converted = 0;
    m_converting = m_abandon = false;
    return true;
}

void CConvertDBDlg::OnBnClickedBtnStart() {
    // The conversion pumps events while it runs, so a second start command could arrive in the
    // middle of the first.
    if (m_converting) return;
    EnableDlgItem(IDC_START, false);
    EnableDlgItem(IDC_CONVERT_CANCEL, false);
    // Draws the disabled buttons at once, before the conversion takes over this thread.
    if (widget()) widget()->repaint();
    const QString mdbPath = g_BreloDB.m_project_dir.str() + g_BreloDB.m_project_name.str() + QStringLiteral(".mdb");

    auto* bar = Item<QProgressBar>(IDC_PROGRESS);
    CBreloDB::ConversionProgress progress;
    progress.setRange = [bar](int n) {
        // The upper end is kept at 1 or more, because a QProgressBar with the range 0 to 0 shows a
        // busy indicator instead of progress.
        if (bar) bar->setRange(0, std::max(n, 1));
    };
    progress.setPosition = [bar](int n) {
        if (bar) bar->setValue(n);
    };
    progress.setStatus = [this](const QString& text) { SetDlgItemText(IDC_STATUS, text); };
    // Lets the dialog react during the conversion. A close handled inside processEvents sets
    // m_abandon, and the false returned right after it asks the conversion to stop.
    progress.pump = [this] {
        QCoreApplication::processEvents();
        return !m_abandon;
    };
    m_converting = true;
    QString why;
    const int ok = g_BreloDB.MDBConvertToSQLite_For32(mdbPath, g_BreloDB.m_db_path, progress, &why);
    // Must be cleared before WM_CLOSE is sent below; while it is set, WindowProc takes a close as
    // a request to abandon and does not end the dialog.
    m_converting = false;
    m_converted = ok ? 1 : 0;
    // An abandoned conversion closes without a message, since the user asked for it; m_converted
    // is 0 then.
    if (ok || m_abandon) {
        SendMessage(brelo::WM_CLOSE, 0, 0);
        EnableDlgItem(IDC_START, true);
        EnableDlgItem(IDC_CONVERT_CANCEL, true);
        return;
    }
    // Nothing was made: say why and let the user close the dialog.
    SetDlgItemText(IDC_STATUS, why);
    // Start stays disabled after a failure, so another attempt needs the dialog to be opened
    // again.
    EnableDlgItem(IDC_CONVERT_CANCEL, true);
}

// Its button is disabled while a conversion runs, so the WM_CLOSE sent here ends the dialog.
void CConvertDBDlg::OnBnClickedBtnCancel() {
    m_converted = 0;
    SendMessage(brelo::WM_CLOSE, 0, 0);
}

// Repeats the choice WindowProc makes for WM_CLOSE: abandon while converting, else end the dialog.
void CConvertDBDlg::OnCancel() {
    if (m_converting) m_abandon = true;
    else EndDialog(brelo::IDCANCEL);
}

bool CConvertDBDlg::OnCommand(int id, int code) {
    if (code != brelo::BN_CLICKED) return false;
    switch (id) {
    case IDC_START: OnBnClickedBtnStart(); return true;
    case IDC_CONVERT_CANCEL: OnBnClickedBtnCancel(); return true;
    default: return false;
    }
}

brelo::LRESULT CConvertDBDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == brelo::WM_CLOSE) {
        // The close box while converting stops the conversion, which then
        // leaves nothing behind and ends the dialog.
        if (m_converting) m_abandon = true;
        else EndDialog(brelo::IDCANCEL);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

// The flag is returned rather than DoModal's result, because the dialog ends with IDCANCEL after a
// successful conversion too.
int OfferAccessConversion() {
    CConvertDBDlg dlg(QApplication::activeWindow());
    dlg.DoModal();
    return dlg.IsConverted();
}
