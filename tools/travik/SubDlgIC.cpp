// The "IC" page: the chip station's position, contact head and power with
// the answer to reset, step by step, and the hidden commands that chain
// the steps.
#include "SubDlgIC.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

#include "TravikDlg.h"
#include "TravikIds.h"
#include "platform/Clock.h"
#include "platform/FormatQt.h"
#include "platform/TextQt.h"

namespace travik {

using namespace brelo;

namespace {

constexpr std::uint64_t kChipStation = 0x800;
constexpr std::uint8_t kCommandRunning = 0x10;
constexpr std::int32_t kChipPosition = 2, kRestorePosition = 4;

DialogTemplate IcTemplate() {
    DialogTemplate t;
    t.id = IDD_PAGE_IC;
    t.cx = 473;
    t.cy = 241;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Curr. Card Module :", 7, 9, 68, 10},
        {Ctl::DropDownList, IDC_IC_MODULE, u"", 77, 7, 86, 100},
        {Ctl::Static, IDC_STATIC, u"Reader :", 175, 9, 30, 10},
        {Ctl::DropDownList, IDC_IC_READER, u"", 207, 7, 180, 100},
        {Ctl::Button, IDC_IC_MOVE_POSITION, u"Move IC Position", 7, 30, 100, 16},
        {Ctl::Button, IDC_IC_RESTORE_POSITION, u"Restore Position", 113, 30, 100, 16},
        {Ctl::Button, IDC_IC_HEAD_DOWN, u"IC Head Down (Contact)", 7, 54, 100, 16},
        {Ctl::Button, IDC_IC_HEAD_UP, u"IC Head Up (Release)", 113, 54, 100, 16},
        {Ctl::Button, IDC_IC_POWER_ON, u"Power ON", 7, 78, 100, 16},
        {Ctl::Button, IDC_IC_POWER_OFF, u"Power OFF", 113, 78, 100, 16},
        {Ctl::Static, IDC_STATIC, u"ATR :", 7, 103, 22, 10},
        {Ctl::Edit, IDC_IC_ATR, u"", 31, 101, 435, 13, CTL_READONLY},
        {Ctl::Static, IDC_STATIC, u"(debug) dist. :", 7, 124, 54, 10, CTL_HIDDEN},
        {Ctl::Edit, IDC_IC_DISTANCE, u"60", 63, 122, 30, 13, CTL_HIDDEN | CTL_DISABLED},
        {Ctl::Button, IDC_IC_BATCH_POWER_ON, u"Batch Power ON", 7, 142, 100, 16, CTL_HIDDEN},
        {Ctl::Button, IDC_IC_BATCH_ITERATION, u"Batch Iteration", 113, 142, 100, 16, CTL_HIDDEN},
        {Ctl::Edit, IDC_IC_FROM, u"50", 219, 143, 30, 13, CTL_NUMBER | CTL_HIDDEN},
        {Ctl::Static, IDC_STATIC, u"~", 252, 145, 8, 10, CTL_HIDDEN},
        {Ctl::Edit, IDC_IC_TO, u"90", 262, 143, 30, 13, CTL_NUMBER | CTL_HIDDEN},
        {Ctl::Slider, IDC_IC_SLIDER, u"", 7, 162, 285, 16, CTL_HIDDEN},
    };
    return t;
}


}  // namespace

CSubDlgIC::CSubDlgIC(CTravikDlg* owner) : CSubDlgBase(IcTemplate(), owner, IDD_PAGE_IC, QStringLiteral("IC")) {}

CSubDlgIC::~CSubDlgIC() { DestroyHandle(); }

bool CSubDlgIC::OnInitDialog() {
    CSubDlgBase::OnInitDialog();
    SetDlgItemText(IDC_IC_DISTANCE, QStringLiteral("60"));
    SetDlgItemText(IDC_IC_FROM, QStringLiteral("50"));
    SetDlgItemText(IDC_IC_TO, QStringLiteral("90"));
    for (int id : {IDC_IC_BATCH_POWER_ON, IDC_IC_BATCH_ITERATION, IDC_IC_FROM, IDC_IC_TO, IDC_IC_SLIDER})
        if (QWidget* w = GetDlgItem(id)) w->hide();
    m_pModuleCombo = Combo(IDC_IC_MODULE);
    return true;
}

void CSubDlgIC::OnDeviceOpened(const QString& deviceName) { FillReaders(Combo(IDC_IC_READER), deviceName, false); }

void CSubDlgIC::OnDeviceClosing() { Combo(IDC_IC_READER)->clear(); }

void CSubDlgIC::SetDeviceInfo(const BreloPModuleList& list) {
    CSubDlgBase::SetDeviceInfo(list);
    QComboBox* modules = m_pModuleCombo;
    modules->clear();
    for (int i = 0; i < std::clamp(m_ModuleList.count, 0, 32); ++i) {
        const std::uint8_t m = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
        if ((m & 0xF0) != 0x60) continue;
        std::uint64_t status = 0;
        Printer().GetStatus(m, &status);
        if (status & kChipStation) modules->addItem(QFormat(QStringLiteral("Flipper [%02X]"), m), QVariant::fromValue(std::uint32_t{m}));
    }
    if (modules->count() > 0) modules->setCurrentIndex(0);
    const bool any = modules->count() > 0;
    for (int id : {IDC_IC_HEAD_DOWN, IDC_IC_HEAD_UP, IDC_IC_POWER_ON, IDC_IC_POWER_OFF, IDC_IC_ATR}) EnableDlgItem(id, any);
}

bool CSubDlgIC::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_IC_MOVE_POSITION: OnMovePosition(false); return true;
        case IDC_IC_RESTORE_POSITION: OnMovePosition(true); return true;
        case IDC_IC_HEAD_DOWN: OnHead(true); return true;
        case IDC_IC_HEAD_UP: OnHead(false); return true;
        case IDC_IC_POWER_ON: OnPowerOn(); return true;
        case IDC_IC_POWER_OFF: OnPowerOff(); return true;
        case IDC_IC_BATCH_POWER_ON: OnBatchPowerOn(); return true;
        case IDC_IC_BATCH_ITERATION: OnBatchIteration(); return true;
        default: return false;
    }
}

void CSubDlgIC::WaitModule() {
    const std::uint64_t start = ScaledTickCount();
    while (ScaledTickCount() - start <= kIcModuleWaitMs) {
        Sleep(50);
        std::uint8_t state = 0;
        if (Printer().GetModuleState(Module(), &state) != 0 || !(state & kCommandRunning)) return;
    }
}

void CSubDlgIC::Failed(std::int32_t r) {
    AppendLog(MB_ICONWARNING, QFormat(QStringLiteral("Failed - error : 0x%08X"), r));
}

void CSubDlgIC::OnMovePosition(bool restore) {
    if (!CheckPreemption()) return;
    const std::int32_t r = Printer().CardMovePosition(Module(), restore ? kRestorePosition : kChipPosition);
    m_nLastResult = r;
    if (r != 0) Failed(r);
}

void CSubDlgIC::OnHead(bool down) {
    WaitModule();
    const std::int32_t r = down ? Printer().ICHContact(Module()) : Printer().ICHDiscontact(Module());
    m_nLastResult = r;
    if (r != 0) Failed(r);
}

void CSubDlgIC::OnPowerOn() {
    WaitModule();
    std::int32_t length = 32;
    std::uint8_t atr[32] = {};
    SetDlgItemText(IDC_IC_ATR, QString());
    widget()->repaint();
    const std::uint8_t module = Module();
    m_pOwner->AppendTestLog(QFormat(QStringLiteral("> IC_POWER_ON (mod:%02X) ... "), module));
    const std::int32_t r = Printer().ICPowerOn2(module, &length, atr);
    m_nLastResult = r;
    m_pOwner->AppendTestLog(r == 0 ? QStringLiteral("OK\n") : QFormat(QStringLiteral("Failed (0x%08X)\n"), r));
    if (r != 0) {
        Failed(r);
        return;
    }
    QString text;
    for (int i = 0; i < std::clamp(length, 0, 32); ++i) text += QFormat(QStringLiteral("%02X "), atr[i]);
    text = text.trimmed();
    SetDlgItemText(IDC_IC_ATR, text);
    m_pOwner->AppendTestLog(QFormat(QStringLiteral("      ATR : [ %s ]\n"), text));
}

void CSubDlgIC::OnPowerOff() {
    WaitModule();
    const std::uint8_t module = Module();
    m_pOwner->AppendTestLog(QFormat(QStringLiteral("> IC_POWER_OFF (mod:%02X) ... "), module));
    const std::int32_t r = Printer().ICPowerOff2(module);
    m_nLastResult = r;
    m_pOwner->AppendTestLog(r == 0 ? QStringLiteral("OK\n") : QFormat(QStringLiteral("Failed (0x%08X)\n"), r));
    if (r != 0) Failed(r);
}

void CSubDlgIC::OnBatchPowerOn() {
    const int savedBatch = m_bBatch.exchange(1);
    std::int32_t result = 0;
    auto step = [&](int id) {
        const std::int32_t r = RunCommand(id);
        if (r != 0) result = r;
        return r;
    };
    if (step(IDC_IC_MOVE_POSITION) == 0) {
        if (step(IDC_IC_HEAD_DOWN) == 0) {
            step(IDC_IC_POWER_ON);
            step(IDC_IC_POWER_OFF);
            step(IDC_IC_HEAD_UP);
        }
        step(IDC_IC_RESTORE_POSITION);
    }
    m_bBatch = savedBatch;
    m_nLastResult = result;
    if (result == 0) AppendLog(0, QStringLiteral("Success"));
    else if (result != -1) AppendLog(MB_ICONWARNING, QFormat(QStringLiteral("Failed and result is 0x%08X"), result));
}

void CSubDlgIC::OnBatchIteration() {
    bool okFrom = false, okTo = false;
    const QString fromText = GetDlgItemText(IDC_IC_FROM), toText = GetDlgItemText(IDC_IC_TO);
    const std::int32_t from = brelo::LeadingInt(fromText, &okFrom), to = brelo::LeadingInt(toText, &okTo);
    for (const auto& [text, id, message] :
         {std::tuple{fromText, IDC_IC_FROM, "Please, put the 'from' distance"},
          std::tuple{toText, IDC_IC_TO, "Please, put the 'to' distance"}}) {
        if (!text.isEmpty()) continue;
        ShowBox(QString::fromLatin1(message), MB_ICONWARNING);
        if (QWidget* w = GetDlgItem(id)) w->setFocus();
        m_nLastResult = -1;
        return;
    }
    const int savedBatch = m_bBatch.exchange(1);
    const QString savedDistance = GetDlgItemText(IDC_IC_DISTANCE);
    auto* slider = Item<QSlider>(IDC_IC_SLIDER);
    if (slider != nullptr) slider->setRange(from, std::max(from, to));
    QStringList successes;
    for (std::int32_t d = from; d <= to; ++d) {
        SetDlgItemText(IDC_IC_DISTANCE, QString::number(d));
        if (slider != nullptr) slider->setValue(d);
        widget()->repaint();
        const std::int32_t r = RunCommand(IDC_IC_BATCH_POWER_ON);
        if (r == 0) successes << QString::number(d);
        else if (r == -1) break;
    }
    SetDlgItemText(IDC_IC_DISTANCE, savedDistance);
    m_bBatch = savedBatch;
    ShowBox(QFormat(QStringLiteral(" Successed Distance is below\n\n{ %s }\n"), successes.join(u',')), MB_ICONWARNING);
}

}  // namespace travik
