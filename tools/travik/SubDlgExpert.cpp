// The "Expert" page: the card move endurance test with its iteration count,
// the fan test and the test-mode switch of the printer modules.
#include "SubDlgExpert.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "TravikDlg.h"
#include "TravikIds.h"
#include "framework/Messages.h"
#include "platform/Clock.h"
#include "platform/FormatQt.h"
#include "platform/TextQt.h"

namespace travik {

using namespace brelo;

namespace {

DialogTemplate ExpertTemplate() {
    DialogTemplate t;
    t.id = IDD_PAGE_EXPERT;
    t.cx = 473;
    t.cy = 241;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Curr. Card Module :", 7, 9, 68, 10},
        {Ctl::DropDownList, IDC_EXPERT_MODULE, u"", 77, 7, 76, 100},
        {Ctl::GroupBox, IDC_STATIC, u"Iteration", 7, 28, 146, 34},
        {Ctl::Static, IDC_STATIC, u"Count :", 14, 43, 28, 10},
        {Ctl::Edit, IDC_EXPERT_COUNT, u"0", 44, 41, 40, 13, CTL_READONLY | CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u"/", 88, 43, 6, 10},
        {Ctl::Edit, IDC_EXPERT_TOTAL, u"1", 96, 41, 50, 13, CTL_NUMBER},
        {Ctl::Button, IDC_EXPERT_MOVE_TEST, u"[P#] Card Move Test", 161, 30, 100, 16},
        {Ctl::Button, IDC_EXPERT_FAN, u"[P0] Printer Fan Test", 161, 50, 100, 16},
        {Ctl::Button, IDC_EXPERT_TEST_MODE, u"[P0] Toggle Test Mode", 267, 50, 100, 16},
    };
    return t;
}

bool IsPrinter(std::uint8_t m) { return (m & 0xF0) == 0x40; }

}  // namespace

QString ExpertModuleLabel(std::uint8_t module) {
    static const char* const kLabels[16] = {nullptr,    "I  [%02X]", "MI [%02X]", "E  [%02X]",
                                            "P  [%02X]", "L  [%02X]", "F  [%02X]", "O  [%02X]",
                                            "MO [%02X]"};
    const char* label = kLabels[module >> 4];
    // Kinds without a label of their own show the bare address.
    return QFormat(QString::fromLatin1(label ? label : "?  [%02X]"), module);
}

CSubDlgExpert::CSubDlgExpert(CTravikDlg* owner)
    : CSubDlgBase(ExpertTemplate(), owner, IDD_PAGE_EXPERT, QStringLiteral("Expert")) {}

CSubDlgExpert::~CSubDlgExpert() { DestroyHandle(); }

bool CSubDlgExpert::OnInitDialog() {
    CSubDlgBase::OnInitDialog();
    SetDlgItemText(IDC_EXPERT_COUNT, QStringLiteral("0"));
    SetDlgItemText(IDC_EXPERT_TOTAL, QStringLiteral("1"));
    m_pModuleCombo = Combo(IDC_EXPERT_MODULE);
    UpdateControls();
    return true;
}

void CSubDlgExpert::SetDeviceInfo(const BreloPModuleList& list) {
    CSubDlgBase::SetDeviceInfo(list);
    QComboBox* modules = m_pModuleCombo;
    modules->clear();
    int selected = -1;
    for (int i = 0; i < std::clamp(m_ModuleList.count, 0, 32); ++i) {
        const std::uint8_t m = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
        modules->addItem(ExpertModuleLabel(m), QVariant::fromValue(std::uint32_t{m}));
        if (selected < 0 && (IsPrinter(m) || (m & 0xF0) == 0x50)) selected = modules->count() - 1;
    }
    modules->setCurrentIndex(selected);
    if (modules->count() > 0)
        PostMessage(WM_COMMAND, MakeWParam(IDC_EXPERT_MODULE, CBN_SELCHANGE), 0);
    UpdateControls();
}

void CSubDlgExpert::UpdateControls() {
    if (m_pModuleCombo == nullptr) return;
    const bool usable = Connected() && m_pOwner->m_nMacroRecording == 0;
    const std::uint8_t m = GetSelectedModule();
    EnableDlgItem(IDC_EXPERT_MODULE, usable);
    EnableDlgItem(IDC_EXPERT_MOVE_TEST, usable && IsPrinter(m));
    EnableDlgItem(IDC_EXPERT_FAN, usable && m == 0x40);
    EnableDlgItem(IDC_EXPERT_TEST_MODE, usable && m == 0x40);
}

bool CSubDlgExpert::OnCommand(int id, int code) {
    if (id == IDC_EXPERT_MODULE && code == CBN_SELCHANGE) {
        OnModuleChanged();
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_EXPERT_MOVE_TEST: OnCardMoveTest(); return true;
        case IDC_EXPERT_FAN: OnFanTest(); return true;
        case IDC_EXPERT_TEST_MODE: OnToggleTestMode(); return true;
        default: return false;
    }
}

void CSubDlgExpert::OnModuleChanged() {
    const std::uint8_t m = GetSelectedModule();
    const QString tag = IsPrinter(m) ? QFormat(QStringLiteral("P%X"), m & 0x0F) : QStringLiteral("P#");
    SetDlgItemText(IDC_EXPERT_MOVE_TEST, QFormat(QStringLiteral("[%s] Card Move Test"), tag));
    UpdateControls();
}

void CSubDlgExpert::OnCardMoveTest() {
    if (m_ModuleList.count > 1) {
        ShowBox(QStringLiteral("Please, remove other devices."), MB_ICONWARNING);
        return;
    }
    if (GetDlgItemText(IDC_EXPERT_TOTAL).isEmpty()) {
        ShowBox(QStringLiteral("Please, insert a iteration count."), MB_ICONWARNING);
        if (auto* e = Item<QLineEdit>(IDC_EXPERT_TOTAL)) {
            e->setFocus();
            e->selectAll();
        }
        return;
    }
    bool ok = false;
    std::int32_t count = brelo::LeadingInt(GetDlgItemText(IDC_EXPERT_TOTAL), &ok);
    if (!ok) count = 1;
    SetDlgItemText(IDC_EXPERT_COUNT, QStringLiteral("0"));
    widget()->repaint();
    const std::uint8_t module = GetSelectedModule();
    std::int32_t r = Printer().CardIn(module, std::int32_t{0}, std::int32_t{0});
    if (r == 0) {
        for (std::int32_t i = 1; i <= count && r == 0; ++i) {
            SetDlgItemText(IDC_EXPERT_COUNT, QString::number(i));
            widget()->repaint();
            PumpMessages();
            r = Printer().CardMoveSensor(module, std::int32_t{3}, std::int32_t{430}, std::int32_t{0});
            if (r == 0) r = Printer().CardMoveSensor(module, std::int32_t{0}, std::int32_t{-430}, std::int32_t{0});
            PumpMessages();
            Sleep(50);
        }
        if (r == 0) r = Printer().CardMoveSensor(module, std::int32_t{0}, std::int32_t{-700}, std::int32_t{0});
    }
    ShowBox(r == 0 ? QStringLiteral("Success") : QFormat(QStringLiteral("Error - 0x%08X"), r), MB_OK);
}

void CSubDlgExpert::OnFanTest() {
    const std::uint8_t fan[3] = {0x40, 0x70, 0x01};
    Printer().ExCmdSend(fan, std::int32_t{3});
}

void CSubDlgExpert::OnToggleTestMode() {
    // Bounded: a printer that stays busy for a minute gets no toggle.
    const std::uint64_t start = ScaledTickCount();
    for (;;) {
        Sleep(50);
        std::uint64_t status = 0;
        if (Printer().GetStatus(std::uint8_t{0x40}, &status) != 0) return;
        if (!(status & kPrinterBusyMask)) break;
        if (ScaledTickCount() - start > kIdleWaitMs) return;
    }
    Printer().ExToggleTestMode();
}

}  // namespace travik
