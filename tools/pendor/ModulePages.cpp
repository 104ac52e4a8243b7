#include "ModulePages.h"

#include <cstring>

#include "PendorIds.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace pendor {

namespace {

using namespace brelo;

enum : int { IDC_EDIT_VERSION = 1201, IDC_EDIT_SERIAL = 1202 };

DialogTemplate PageTemplate(int id) {
    DialogTemplate t;
    t.id = id;
    t.cx = kPageCx;
    t.cy = kPageCy;
    t.style = DLG_CHILD;
    return t;
}

DialogTemplate SetupTemplate(int id) {
    DialogTemplate t = PageTemplate(id);
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Version :", 14, 32, 60, 8},
        {Ctl::Edit, IDC_EDIT_VERSION, u"", 80, 30, 100, 13, CTL_READONLY},
        {Ctl::Static, IDC_STATIC, u"Serial No. :", 14, 50, 60, 8},
        {Ctl::Edit, IDC_EDIT_SERIAL, u"", 80, 48, 100, 13, CTL_READONLY},
    };
    return t;
}

}  // namespace

CModulePage::CModulePage(DialogTemplate t, QWidget* parent, const char16_t* openFailFormat)
    : CSubDlgBase(std::move(t), parent), m_openFailFormat(openFailFormat) {}

int CModulePage::Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) {
    CSubDlgBase::Attach(entry, sharedSlot);
    if (sharedSlot) {
        // The container owns the link; this page works on it.
        m_Qelm.UseSharedSlot(sharedSlot);
        m_Qelm.SetNotify(MainWindow(), WM_QLM_PACKET);
        return 1;
    }
    const std::int32_t code = m_Qelm.Open(entry);
    if (code != QLM_OK) {
        MessageBox(Format(m_openFailFormat, entry.nIndex, static_cast<std::uint32_t>(code)), u"",
                   MB_OK | MB_ICONWARNING, widget());
        return 0;
    }
    m_Qelm.SetNotify(MainWindow(), WM_QLM_PACKET);
    return 1;
}

void CModulePage::GetLastEcho(std::uint8_t header[12]) {
    if (!m_Qelm.IsOpen()) {
        std::memset(header, 0, 12);
        return;
    }
    m_Qelm.GetLastEcho(header);
}

void CModulePage::Detach() {
    m_Qelm.ClearLastEcho();
    if (!SharesLink()) m_Qelm.Close();
}

bool CSetupPage::OnInitDialog() {
    ShowReadValues();
    return true;
}

void CSetupPage::ShowReadValues() {
    SetDlgItemText(IDC_EDIT_VERSION, m_strVersion);
    SetDlgItemText(IDC_EDIT_SERIAL, m_strSerial);
}

void CSetupPage::ReadAtAttach() {
    OnBnClickedVersion();
    OnBnClickedReadInfo();
}

void CSetupPage::OnBnClickedVersion() {
    char text[12] = {};
    m_nLastResult = m_Qelm.GetVersion(text);
    if (m_nLastResult == QLM_OK) m_strVersion = QString::fromLatin1(text, static_cast<int>(strnlen(text, 12)));
    ShowReadValues();
}

void CSetupPage::OnBnClickedReadInfo() {
    std::vector<std::uint32_t> words;
    int received = 0;
    m_nLastResult = m_Qelm.ReadBackupMemory(0, 4, words, received);
    if (m_nLastResult == QLM_OK) {
        std::uint8_t bytes[16] = {};
        std::memcpy(bytes, words.data(), static_cast<std::size_t>(std::min(received, 4)) * 4);
        m_strSerial = QString::fromStdU16String(DecodeWordText(bytes, std::min(received, 4) * 4));
    }
    ShowReadValues();
}

void CTestPage::StopRealTime() {
    KillTimer(TIMER_REALTIME_ECHO);
    KillTimer(TIMER_REALTIME_STATUS);
}

CDlgLaminator::CDlgLaminator(QWidget* parent)
    : CSetupPage(SetupTemplate(IDD_DLG_LAMINATOR), parent, u"[Laminator %X] Open Failed... (code:%08X)") {}

void CDlgLaminator::ReadAtAttach() {
    ReadLaminInfo();
    OnBnClickedGetConfig();
}

void CDlgLaminator::ReadLaminInfo() {
    char text[100] = {};
    m_nLastResult = m_Qelm.GetLaminInfo(text);
    if (m_nLastResult == QLM_OK) m_strLaminInfo = QString::fromLatin1(text, static_cast<int>(strnlen(text, 100)));
}

void CDlgLaminator::OnBnClickedGetConfig() {
    OnBnClickedVersion();
    OnBnClickedReadInfo();
}

CDlgDispenser::CDlgDispenser(QWidget* parent)
    : CSetupPage(SetupTemplate(IDD_DLG_DISPENSER), parent, u"[Dispenser %X] Open Failed... (code:%08X)") {}
CDlgDispenser_Test::CDlgDispenser_Test(QWidget* parent)
    : CTestPage(PageTemplate(IDD_DLG_DISPENSER_TEST), parent, u"[Dispenser %X] Open Failed... (code:%08X)") {}
CDlgFlipper::CDlgFlipper(QWidget* parent)
    : CSetupPage(SetupTemplate(IDD_DLG_FLIPPER), parent, u"[Flipper %X] Open Failed... (code:%08X)") {}
CDlgFlipper_Test::CDlgFlipper_Test(QWidget* parent)
    : CTestPage(PageTemplate(IDD_DLG_FLIPPER_TEST), parent, u"[Flipper %X] Open Failed... (code:%08X)") {}
CDlgLaminator_Test::CDlgLaminator_Test(QWidget* parent)
    : CTestPage(PageTemplate(IDD_DLG_LAMINATOR_TEST), parent, u"[Laminator %X] Open Failed... (code:%08X)") {}
CDlgStacker::CDlgStacker(QWidget* parent)
    : CSetupPage(SetupTemplate(IDD_DLG_STACKER), parent, u"[Stacker %X] Open Failed... (code:%08X)") {}
CDlgStacker_Test::CDlgStacker_Test(QWidget* parent)
    : CTestPage(PageTemplate(IDD_DLG_STACKER_TEST), parent, u"[Stacker %X] Open Failed... (code:%08X)") {}
CDlgMulti_Dispenser::CDlgMulti_Dispenser(QWidget* parent)
    : CSetupPage(SetupTemplate(IDD_DLG_MULTI_DISPENSER), parent, u"[Multi Dispenser %X] Open Failed... (code:%08X)") {}
CDlgMulti_Dispenser_Test::CDlgMulti_Dispenser_Test(QWidget* parent)
    : CTestPage(PageTemplate(IDD_DLG_MULTI_DISPENSER_TEST), parent,
                u"[Multi Dispenser %X] Open Failed... (code:%08X)") {}
CDlgMulti_Dispenser_Diag::CDlgMulti_Dispenser_Diag(QWidget* parent)
    : CModulePage(PageTemplate(IDD_DLG_MULTI_DISPENSER_DIAG), parent,
                  u"[Multi Dispenser %X] Open Failed... (code:%08X)") {}

unsigned CDlgMulti_Dispenser_Diag::TimerId() { return TIMER_DIAG_REFRESH; }

}  // namespace pendor
