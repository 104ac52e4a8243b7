// The "Macro" page: quick recording of card moves, the script view, and the
// playback repeated a chosen number of times with its refresh timer.
#include "SubDlgMacro.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "SubDlgMove.h"
#include "TravikDlg.h"
#include "TravikIds.h"
#include "framework/Messages.h"
#include "platform/Clock.h"
#include "platform/FormatQt.h"
#include "platform/TextQt.h"

namespace travik {

using namespace brelo;

namespace {

constexpr int kRefreshMs = 100;
constexpr std::uint8_t kNone = 0xFF;

DialogTemplate MacroTemplate() {
    DialogTemplate t;
    t.id = IDD_PAGE_MACRO;
    t.cx = 473;
    t.cy = 241;
    t.controls = {
        {Ctl::Button, IDC_MACRO_START, u"Macro Record Start", 7, 7, 90, 16},
        {Ctl::Button, IDC_MACRO_STOP, u"Macro Record Stop", 103, 7, 90, 16},
        {Ctl::Button, IDC_MACRO_PLAY, u"Macro Play Start", 199, 7, 90, 16},
        {Ctl::Static, IDC_STATIC, u"Count :", 299, 10, 28, 10},
        {Ctl::Edit, IDC_MACRO_DONE, u"0", 329, 8, 50, 13, CTL_READONLY | CTL_NUMBER | CTL_RIGHT},
        {Ctl::Static, IDC_STATIC, u"/", 383, 10, 6, 10},
        {Ctl::Edit, IDC_MACRO_PASSES, u"1", 391, 8, 50, 13, CTL_NUMBER | CTL_RIGHT},
        {Ctl::Edit, IDC_MACRO_SCRIPT, u"", 7, 30, 459, 204, CTL_MULTILINE | CTL_READONLY},
    };
    return t;
}

}  // namespace

CSubDlgMacro::CSubDlgMacro(CTravikDlg* owner)
    : CSubDlgBase(MacroTemplate(), owner, IDD_PAGE_MACRO, QStringLiteral("Macro")) {
    m_RefreshTimer.setInterval(kRefreshMs);
    QObject::connect(&m_RefreshTimer, &QTimer::timeout, [this] { OnTimer(); });
}

CSubDlgMacro::~CSubDlgMacro() {
    m_RefreshTimer.stop();
    DestroyHandle();
    ClearMacro();
}

bool CSubDlgMacro::OnInitDialog() {
    CSubDlgBase::OnInitDialog();
    SetDlgItemText(IDC_MACRO_DONE, QStringLiteral("0"));
    SetDlgItemText(IDC_MACRO_PASSES, QStringLiteral("1"));
    if (auto* script = Item<QPlainTextEdit>(IDC_MACRO_SCRIPT)) script->setFont(MacroLineFont());
    // The recording window appends to this page's macro.
    if (m_pOwner != nullptr) m_pOwner->SetMacroRecorder(std::make_unique<CDlgMacroQuickRecord>(m_pOwner, &m_Macro));
    UpdateControls();
    return true;
}

void CSubDlgMacro::SetDeviceInfo(const BreloPModuleList& list) {
    CSubDlgBase::SetDeviceInfo(list);
    UpdateControls();
}

void CSubDlgMacro::UpdateControls() {
    if (GetSafeHwnd() == nullptr || m_pOwner == nullptr) return;
    const bool connected = Connected();
    const bool recording = m_pOwner->m_nMacroRecording != 0;
    EnableDlgItem(IDC_MACRO_START, connected && !recording && !m_bPlaying);
    EnableDlgItem(IDC_MACRO_STOP, connected && recording && !m_bPlaying);
    // A running playback keeps its button, so it can still be stopped.
    EnableDlgItem(IDC_MACRO_PLAY, (connected && !recording && !m_Macro.empty()) || m_bPlaying);
    EnableDlgItem(IDC_MACRO_PASSES, !m_bPlaying);
    SetDlgItemText(IDC_MACRO_PLAY, !m_bPlaying          ? QStringLiteral("Macro Play Start")
                                   : m_bStopRequested ? QStringLiteral("Macro Play Stoping ...")
                                                      : QStringLiteral("Macro Play Stop"));
}

bool CSubDlgMacro::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_MACRO_START: OnBnClickedRecordStart(); return true;
        case IDC_MACRO_STOP: OnBnClickedRecordStop(); return true;
        case IDC_MACRO_PLAY: OnBnClickedPlay(); return true;
        default: return false;
    }
}

void CSubDlgMacro::OnBnClickedRecordStart() {
    if (!m_Macro.empty()) {
        if (ShowBox(QStringLiteral("Previous macro will be deleted.\n\nContinue Anyway?"), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        ClearMacro();
    }
    m_pOwner->m_nMacroRecording = 1;
    m_pOwner->ShowMacroRecorder(true);
    m_RefreshTimer.start();
    for (CSubDlgBase* page : m_pOwner->Pages()) page->UpdateControls();
}

void CSubDlgMacro::OnBnClickedRecordStop() {
    m_RefreshTimer.stop();
    m_pOwner->ShowMacroRecorder(false);
    m_pOwner->m_nMacroRecording = 0;
    for (CSubDlgBase* page : m_pOwner->Pages()) page->UpdateControls();
}

void CSubDlgMacro::OnTimer() {
    auto* script = Item<QPlainTextEdit>(IDC_MACRO_SCRIPT);
    if (script == nullptr) return;
    if (m_Macro.size() < m_nShown) {
        script->clear();  // the macro was cleared
    } else if (m_Macro.size() > m_nShown) {
        QString text;
        for (std::size_t i = m_nShown; i < m_Macro.size(); ++i) text += FormatMacroScriptLine(m_Macro[i]) + u'\n';
        script->setUpdatesEnabled(false);
        QTextCursor c = script->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(text);
        script->setTextCursor(c);
        script->ensureCursorVisible();
        script->setUpdatesEnabled(true);
    }
    m_nShown = m_Macro.size();
}

void CSubDlgMacro::OnBnClickedPlay() {
    const std::int32_t passes = brelo::LeadingInt(GetDlgItemText(IDC_MACRO_PASSES));
    if (passes < 0) {
        ShowBox(QStringLiteral("Iteration value is not valid!"), MB_OK | MB_ICONWARNING);
        if (auto* e = Item<QLineEdit>(IDC_MACRO_PASSES)) e->selectAll();
        return;
    }
    if (m_bPlaying) {
        m_bStopRequested = true;
        UpdateControls();
        return;
    }
    m_bPlaying = true;
    m_bStopRequested = false;
    UpdateControls();
    SetDlgItemText(IDC_MACRO_DONE, QStringLiteral("0"));
    // Items are copied per pass: nothing records while a playback runs,
    // but a pumped message must not invalidate what the loop walks.
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        const Macro items = m_Macro;
        for (const MacroItem& item : items) {
            WaitModulesIdle(item.fromModule, item.toModule, item.thirdModule);
            ApplyItemToMovePage(item);
            PressMovePageButton(item);
            WaitModulesIdle(item.fromModule, item.toModule, item.thirdModule);
        }
        if (m_bStopRequested) break;
        SetDlgItemText(IDC_MACRO_DONE, QString::number(pass + 1));
    }
    m_bPlaying = false;
    m_bStopRequested = false;
    UpdateControls();
    if (m_bCloseAfter) {
        m_bCloseAfter = false;
        m_pOwner->PostMessage(WM_CLOSE);
    }
}

bool CSubDlgMacro::CloseAfterPlayback() {
    if (!m_bPlaying) return false;
    m_bStopRequested = true;
    m_bCloseAfter = true;
    UpdateControls();
    return true;
}

std::int32_t CSubDlgMacro::WaitModulesIdle(std::uint8_t first, std::uint8_t second, std::uint8_t third) {
    const std::uint8_t modules[3] = {first, second, third};
    const std::uint64_t start = ScaledTickCount();
    std::int32_t result = 0;
    for (;;) {
        result = 0;
        bool busy = false;
        for (std::uint8_t m : modules) {
            if (m == kNone) continue;
            std::uint64_t status = 0;
            result = Printer().GetStatus(m, &status);
            busy = busy || (result == 0 && (status & MacroBusyMask(m)) != 0);
            Sleep(50);
        }
        if (result != 0 || !busy) break;
        // Bounded: a module that stays busy for a minute lets the playback go on.
        if (ScaledTickCount() - start > kMacroIdleWaitMs) break;
    }
    PumpMessages();
    return result;
}

void CSubDlgMacro::ApplyItemToMovePage(const MacroItem& item) {
    auto* move = dynamic_cast<CSubDlgMove*>(m_pOwner->FindPage(IDD_PAGE_MOVE));
    if (move == nullptr) return;
    move->SelectModule(item.fromModule);
    if (item.eject) {
        CTravikDlg::SelectComboItem(move->Item<QComboBox>(IDC_MOVE_EJECT_TO), item.toModule);
        CTravikDlg::SelectComboItem(move->Item<QComboBox>(IDC_MOVE_EJECT_LINE), item.toPosition & 0x70000);
        CTravikDlg::SelectComboItem(move->Item<QComboBox>(IDC_MOVE_EJECT_SIDE), item.toPosition & 1);
    } else {
        CTravikDlg::SelectComboItem(move->Item<QComboBox>(IDC_MOVE_TO), item.toModule);
    }
    PumpMessages();
}

void CSubDlgMacro::PressMovePageButton(const MacroItem& item) {
    if (CSubDlgBase* move = m_pOwner->FindPage(IDD_PAGE_MOVE))
        move->SendMessage(WM_COMMAND, MakeWParam(item.eject ? IDC_MOVE_CARD_EJECT : IDC_MOVE_CARD_MOVE, BN_CLICKED));
    PumpMessages();
}

}  // namespace travik
