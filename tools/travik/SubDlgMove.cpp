// The "Move" page: the source and target modules, sides and move options of
// a hand move through the module chain, and the current-module combo kept
// where the card is.
#include "SubDlgMove.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "StatusTexts.h"
#include "TravikDlg.h"
#include "TravikIds.h"
#include "platform/Clock.h"
#include "platform/FormatQt.h"
#include "printlib/ModuleTypes.h"
#include "platform/TextQt.h"

namespace travik {

using namespace brelo;
namespace mt = brelo::modules;

namespace {

constexpr std::uint8_t kOut = 0xFF;

std::uint8_t KindOf(std::uint32_t m) { return static_cast<std::uint8_t>((m & 0xFF) >> 4); }

DialogTemplate MoveTemplate() {
    DialogTemplate t;
    t.id = IDD_PAGE_MOVE;
    t.cx = 473;
    t.cy = 241;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Curr. Card Module :", 7, 9, 68, 10},
        {Ctl::DropDownList, IDC_MOVE_CURRENT, u"", 78, 7, 80, 100},
        {Ctl::DropDownList, IDC_MOVE_SOURCE_LINE, u"", 162, 7, 40, 100, CTL_HIDDEN},
        {Ctl::Button, IDC_MOVE_CARD_MOVE, u"Card Move", 7, 26, 64, 14},
        {Ctl::Static, IDC_STATIC, u"to", 75, 28, 10, 10},
        {Ctl::DropDownList, IDC_MOVE_TO, u"", 88, 26, 74, 100},
        {Ctl::Button, IDC_MOVE_CARD_EJECT, u"Card Eject", 7, 44, 64, 14},
        {Ctl::Static, IDC_STATIC, u"to", 75, 46, 10, 10},
        {Ctl::DropDownList, IDC_MOVE_EJECT_TO, u"", 88, 44, 74, 100},
        {Ctl::Static, IDC_MOVE_LINE_LABEL, u"Hop. Line", 168, 46, 34, 10, CTL_HIDDEN},
        {Ctl::DropDownList, IDC_MOVE_EJECT_LINE, u"", 204, 44, 34, 100, CTL_HIDDEN},
        {Ctl::Static, IDC_MOVE_SIDE_LABEL, u"Eject Dir", 244, 46, 32, 10, CTL_HIDDEN},
        {Ctl::DropDownList, IDC_MOVE_EJECT_SIDE, u"", 278, 44, 44, 100, CTL_HIDDEN},
        {Ctl::Button, IDC_MOVE_CARD_IN, u"Module Card In", 7, 62, 64, 14, CTL_HIDDEN | CTL_DISABLED},
        {Ctl::Static, IDC_STATIC, u"from", 75, 64, 16, 10, CTL_HIDDEN},
        {Ctl::DropDownList, IDC_MOVE_CARDIN_SIDE, u"", 93, 62, 44, 100, CTL_HIDDEN | CTL_DISABLED},
        {Ctl::Button, IDC_MOVE_CARD_OUT, u"Module Card Out", 150, 62, 66, 14, CTL_HIDDEN},
        {Ctl::Static, IDC_STATIC, u"to", 220, 64, 10, 10, CTL_HIDDEN},
        {Ctl::DropDownList, IDC_MOVE_CARDOUT_SIDE, u"", 232, 62, 44, 100, CTL_HIDDEN},
        {Ctl::Button, IDC_MOVE_CARD_FLIP, u"Card Flip", 7, 80, 64, 14},
        {Ctl::Static, IDC_STATIC, u"Flipper", 75, 82, 26, 10},
        {Ctl::DropDownList, IDC_MOVE_FLIPPER, u"", 103, 80, 60, 100},
        {Ctl::Button, IDC_MOVE_FLIP_MOVE, u"Card Flip Move", 7, 98, 64, 14},
        {Ctl::Static, IDC_STATIC, u"Flipper", 75, 100, 26, 10},
        {Ctl::DropDownList, IDC_MOVE_FLIP_FLIPPER, u"", 103, 98, 60, 100},
        {Ctl::Static, IDC_STATIC, u"Give to", 169, 100, 26, 10},
        {Ctl::DropDownList, IDC_MOVE_GIVE_TO, u"", 197, 98, 60, 100},
        {Ctl::Static, IDC_MOVE_OPTION_LABEL, u"Option", 75, 118, 26, 10},
        {Ctl::CheckBox, IDC_MOVE_OPT_ROTATE, u"Rotate Angle", 103, 116, 58, 10},
        {Ctl::CheckBox, IDC_MOVE_OPT_SCANMOVE, u"Scan Move", 163, 116, 50, 10},
        {Ctl::CheckBox, IDC_MOVE_OPT_VERT, u"Vert.", 215, 116, 32, 10},
        {Ctl::CheckBox, IDC_MOVE_OPT_HORZ, u"Horz.", 249, 116, 32, 10},
        {Ctl::CheckBox, IDC_MOVE_OPT_FIXED, u"Fixed Speed", 283, 116, 54, 10},
        {Ctl::CheckBox, IDC_MOVE_OPT_SCANSENSOR, u"Scan Sensor", 339, 116, 54, 10},
        {Ctl::CheckBox, IDC_MOVE_OPT_CENTERSENSOR, u"Center Sensor", 395, 116, 62, 10},
        {Ctl::Button, IDC_MOVE_ACTION, u"Module Action", 7, 134, 64, 14},
        {Ctl::Static, IDC_MOVE_SENSOR_LABEL, u"Sensor", 75, 136, 26, 10},
        {Ctl::DropDownList, IDC_MOVE_SENSOR, u"", 103, 134, 60, 100},
        {Ctl::Static, IDC_STATIC, u"dist/angle", 75, 154, 36, 10},
        {Ctl::Edit, IDC_MOVE_DISTANCE, u"0", 113, 152, 44, 13},
        {Ctl::Static, IDC_STATIC, u"Speed", 163, 154, 24, 10},
        {Ctl::Edit, IDC_MOVE_SPEED, u"3500", 189, 152, 44, 13},
        {Ctl::Button, IDC_MOVE_LOCK, u"(Key) Lock Printer", 7, 174, 84, 14},
        {Ctl::Button, IDC_MOVE_UNLOCK, u"(Key) Unlock Printer", 95, 174, 88, 14},
        {Ctl::Button, IDC_MOVE_TO_BIN, u"Move to Error Bin", 7, 192, 84, 14},
        {Ctl::Static, IDC_STATIC, u"Error. Bin", 95, 194, 36, 10},
        {Ctl::DropDownList, IDC_MOVE_ERROR_BIN, u"", 133, 192, 60, 100},
        {Ctl::Button, IDC_MOVE_POS_TEST, u"* START pos. move test *", 7, 218, 110, 14},
        {Ctl::Static, IDC_STATIC, u"distance", 121, 220, 30, 10},
        {Ctl::Edit, IDC_MOVE_POS_DISTANCE, u"", 153, 218, 50, 13},
    };
    return t;
}

constexpr int kOptionIds[] = {IDC_MOVE_OPT_ROTATE, IDC_MOVE_OPT_SCANMOVE, IDC_MOVE_OPT_VERT, IDC_MOVE_OPT_HORZ,
                              IDC_MOVE_OPT_FIXED, IDC_MOVE_OPT_SCANSENSOR, IDC_MOVE_OPT_CENTERSENSOR};
constexpr std::uint8_t kOptionBits[] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};

void AddItem(QComboBox* c, const QString& text, std::uint32_t data) { c->addItem(text, QVariant::fromValue(data)); }

void AddSides(QComboBox* c, int selected) {
    AddItem(c, QStringLiteral("Left"), 0);
    AddItem(c, QStringLiteral("Right"), 1);
    c->setCurrentIndex(selected);
}

}  // namespace

CSubDlgMove::CSubDlgMove(CTravikDlg* owner) : CSubDlgBase(MoveTemplate(), owner, IDD_PAGE_MOVE, QStringLiteral("Move")) {}

CSubDlgMove::~CSubDlgMove() {
    // The test thread uses the main dialog's binding: it ends first.
    StopPositioningTest();
    DestroyHandle();
}

bool CSubDlgMove::OnInitDialog() {
    CSubDlgBase::OnInitDialog();
    m_pModuleCombo = Combo(IDC_MOVE_CURRENT);
    AddSides(Combo(IDC_MOVE_CARDIN_SIDE), 0);
    AddSides(Combo(IDC_MOVE_CARDOUT_SIDE), 1);
    AddSides(Combo(IDC_MOVE_EJECT_SIDE), 1);
    QComboBox* sensor = Combo(IDC_MOVE_SENSOR);
    AddItem(sensor, QStringLiteral("Left"), 0);
    AddItem(sensor, QStringLiteral("Center"), 1);
    AddItem(sensor, QStringLiteral("Right"), 3);
    sensor->setCurrentIndex(0);
    SetDlgItemText(IDC_MOVE_DISTANCE, QStringLiteral("0"));
    SetDlgItemText(IDC_MOVE_SPEED, QStringLiteral("3500"));
    // The option group takes the Sensor row; only one of the two shows.
    const int dy = GetDlgItem(IDC_MOVE_SENSOR_LABEL)->y() - GetDlgItem(IDC_MOVE_OPTION_LABEL)->y();
    GetDlgItem(IDC_MOVE_OPTION_LABEL)->move(GetDlgItem(IDC_MOVE_OPTION_LABEL)->pos() + QPoint(0, dy));
    for (int id : kOptionIds) GetDlgItem(id)->move(GetDlgItem(id)->pos() + QPoint(0, dy));
    UpdateControls();
    return true;
}

void CSubDlgMove::OnDeviceOpened(const QString&) { UpdateControls(); }

void CSubDlgMove::OnDeviceClosing() {
    // The test thread calls the binding: it ends before the device closes.
    StopPositioningTest();
    UpdateControls();
    // No test can start until a device is open again.
    EnableDlgItem(IDC_MOVE_POS_TEST, false);
}

void CSubDlgMove::StopPositioningTest() {
    if (!m_PositionTest.Exists()) return;
    m_PositionTest.Stop();
    SetDlgItemText(IDC_MOVE_POS_TEST, QStringLiteral("* START pos. move test *"));
}

void CSubDlgMove::SetDeviceInfo(const BreloPModuleList& list) {
    CSubDlgBase::SetDeviceInfo(list);
    for (int id : {IDC_MOVE_CURRENT, IDC_MOVE_TO, IDC_MOVE_EJECT_TO, IDC_MOVE_EJECT_LINE, IDC_MOVE_FLIPPER,
                   IDC_MOVE_FLIP_FLIPPER, IDC_MOVE_GIVE_TO, IDC_MOVE_ERROR_BIN, IDC_MOVE_SOURCE_LINE})
        Combo(id)->clear();
    ShowDlgItem(IDC_MOVE_SOURCE_LINE, false);
    const QString out = QStringLiteral("out [FF]");
    AddItem(Combo(IDC_MOVE_CURRENT), out, kOut);
    AddItem(Combo(IDC_MOVE_EJECT_TO), out, kOut);
    const int count = std::clamp(m_ModuleList.count, 0, 32);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t m = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
        const QString label = QString::fromStdU16String(ModuleComboLabel(m));
        const std::uint8_t kind = KindOf(m);
        AddItem(Combo(IDC_MOVE_CURRENT), label, m);
        if (kind != mt::kKindInputHopper && kind != mt::kKindMultiInputHopper) AddItem(Combo(IDC_MOVE_TO), label, m);
        if (kind == mt::kKindMultiInputHopper) {
            ShowDlgItem(IDC_MOVE_SOURCE_LINE, true);
            AddItem(Combo(IDC_MOVE_EJECT_TO), label, m);
            std::uint64_t status = 0;
            if (Printer().GetStatus(m, &status) != 0) status = 0;
            AddItem(Combo(IDC_MOVE_SOURCE_LINE), QStringLiteral("Auto"), 0);
            for (int bit = 4; bit <= 9; ++bit) {
                if (!(status & (1ull << bit))) continue;
                const int line = bit - 3;
                AddItem(Combo(IDC_MOVE_SOURCE_LINE), QString::number(line), static_cast<std::uint32_t>(line * 0x10));
                if (line <= 4)
                    AddItem(Combo(IDC_MOVE_EJECT_LINE), QString::number(line), static_cast<std::uint32_t>(line * 0x10000));
            }
        } else if (kind == mt::kKindFlipper) {
            for (int id : {IDC_MOVE_EJECT_TO, IDC_MOVE_FLIPPER, IDC_MOVE_FLIP_FLIPPER, IDC_MOVE_ERROR_BIN})
                AddItem(Combo(id), label, m);
        } else {
            AddItem(Combo(IDC_MOVE_GIVE_TO), label, m);
        }
    }
    AddItem(Combo(IDC_MOVE_TO), out, kOut);
    for (int id : {IDC_MOVE_TO, IDC_MOVE_SOURCE_LINE, IDC_MOVE_EJECT_TO, IDC_MOVE_FLIPPER, IDC_MOVE_FLIP_FLIPPER,
                   IDC_MOVE_ERROR_BIN, IDC_MOVE_GIVE_TO})
        if (Combo(id)->count() > 0) Combo(id)->setCurrentIndex(0);
    if (QComboBox* lines = Combo(IDC_MOVE_EJECT_LINE); lines->count() > 0) lines->setCurrentIndex(lines->count() - 1);
    // A card left inside from before is where the page starts.
    const std::uint8_t holder = CardHolder();
    SetCurrentModule(holder != kOut ? holder : RestingModule());
    for (int id : {IDC_MOVE_LINE_LABEL, IDC_MOVE_EJECT_LINE, IDC_MOVE_SIDE_LABEL, IDC_MOVE_EJECT_SIDE})
        ShowDlgItem(id, false);
    UpdateControls();
}

std::uint8_t CSubDlgMove::RestingModule() const {
    const QComboBox* c = m_pModuleCombo;
    if (c != nullptr && c->count() >= 2) {
        const std::uint32_t second = c->itemData(1).toUInt();
        const std::uint8_t kind = KindOf(second);
        if (kind == mt::kKindInputHopper || kind == mt::kKindMultiInputHopper) return static_cast<std::uint8_t>(second);
    }
    return c != nullptr && c->count() >= 1 ? static_cast<std::uint8_t>(c->itemData(0).toUInt()) : kOut;
}

std::uint8_t CSubDlgMove::CardHolder() {
    if (!Connected()) return kOut;
    const int count = std::clamp(m_ModuleList.count, 0, 32);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t m = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
        std::uint8_t state = 0;
        if (Printer().GetModuleState(m, &state) == 0 && (state & mt::kStateDetectCard)) return m;
    }
    return kOut;
}

void CSubDlgMove::FollowCard() {
    // A failed move can still have carried the card on: the module that
    // reports it becomes the current one, else the selection stays.
    const std::uint8_t holder = CardHolder();
    if (holder != kOut) SetCurrentModule(holder);
}

void CSubDlgMove::SetCurrentModule(std::uint8_t module) {
    CTravikDlg::SelectComboItem(m_pModuleCombo, module);
    PostMessage(WM_COMMAND, MakeWParam(IDC_MOVE_CURRENT, CBN_SELCHANGE));
}

void CSubDlgMove::UpdateControls() {
    if (m_pModuleCombo == nullptr) return;
    const bool connected = Connected();
    const bool recording = m_pOwner->m_nMacroRecording != 0;
    const std::uint8_t m = GetSelectedModule();
    const std::uint8_t kind = KindOf(m);
    const bool haveModule = m != kOut;
    for (int id : {IDC_MOVE_CURRENT, IDC_MOVE_CARD_MOVE, IDC_MOVE_TO, IDC_MOVE_EJECT_TO}) EnableDlgItem(id, connected);
    EnableDlgItem(IDC_MOVE_CARD_EJECT, connected && haveModule);
    EnableDlgItem(IDC_MOVE_POS_TEST, connected);
    const bool acting = connected && haveModule && !recording;
    for (int id : {IDC_MOVE_CARD_OUT, IDC_MOVE_CARDOUT_SIDE, IDC_MOVE_CARD_FLIP, IDC_MOVE_FLIPPER, IDC_MOVE_FLIP_MOVE,
                   IDC_MOVE_FLIP_FLIPPER, IDC_MOVE_GIVE_TO, IDC_MOVE_ACTION, IDC_MOVE_SENSOR_LABEL, IDC_MOVE_SENSOR,
                   IDC_MOVE_OPTION_LABEL, IDC_MOVE_DISTANCE, IDC_MOVE_SPEED, IDC_MOVE_TO_BIN, IDC_MOVE_ERROR_BIN})
        EnableDlgItem(id, acting);
    for (int id : kOptionIds) EnableDlgItem(id, acting);
    const bool printer = connected && kind == mt::kKindPrinter && !recording;
    EnableDlgItem(IDC_MOVE_LOCK, printer);
    EnableDlgItem(IDC_MOVE_UNLOCK, printer);
    EnableDlgItem(IDC_MOVE_SOURCE_LINE, connected && kind == mt::kKindMultiInputHopper);
    const bool flipper = kind == mt::kKindFlipper && haveModule;
    ShowDlgItem(IDC_MOVE_SENSOR_LABEL, !flipper && !recording);
    ShowDlgItem(IDC_MOVE_SENSOR, !flipper && !recording);
    ShowDlgItem(IDC_MOVE_OPTION_LABEL, flipper && !recording);
    for (int id : kOptionIds) ShowDlgItem(id, flipper && !recording);
}

bool CSubDlgMove::OnCommand(int id, int code) {
    if (id == IDC_MOVE_CURRENT && code == CBN_SELCHANGE) {
        UpdateControls();
        return true;
    }
    if (id == IDC_MOVE_EJECT_TO && code == CBN_SELCHANGE) {
        OnEjectDestinationChanged();
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_MOVE_CARD_IN: OnCardIn(); return true;
        case IDC_MOVE_CARD_OUT: OnCardOut(); return true;
        case IDC_MOVE_CARD_MOVE: OnCardMove(); return true;
        case IDC_MOVE_CARD_EJECT: OnCardEject(); return true;
        case IDC_MOVE_CARD_FLIP: OnCardFlip(); return true;
        case IDC_MOVE_FLIP_MOVE: OnCardFlipMove(); return true;
        case IDC_MOVE_ACTION: OnModuleAction(); return true;
        case IDC_MOVE_TO_BIN: OnMoveToErrorBin(); return true;
        case IDC_MOVE_LOCK: OnLock(true); return true;
        case IDC_MOVE_UNLOCK: OnLock(false); return true;
        case IDC_MOVE_POS_TEST: OnPositioningTest(); return true;
        case IDC_MOVE_OPT_VERT:
        case IDC_MOVE_OPT_HORZ:
        case IDC_MOVE_OPT_SCANSENSOR:
        case IDC_MOVE_OPT_CENTERSENSOR: OnOptionClicked(id); return true;
        default: return false;
    }
}

void CSubDlgMove::OnEjectDestinationChanged() {
    const bool hopper = KindOf(SelectedData(Combo(IDC_MOVE_EJECT_TO))) == mt::kKindMultiInputHopper &&
                        SelectedData(Combo(IDC_MOVE_EJECT_TO)) != kOut;
    for (int id : {IDC_MOVE_LINE_LABEL, IDC_MOVE_EJECT_LINE, IDC_MOVE_SIDE_LABEL, IDC_MOVE_EJECT_SIDE})
        ShowDlgItem(id, hopper);
}

void CSubDlgMove::OnOptionClicked(int id) {
    // "Vert." and "Horz." exclude each other, as do the two sensors.
    if (IsDlgButtonChecked(id) != BST_CHECKED) return;
    const int other = id == IDC_MOVE_OPT_VERT          ? IDC_MOVE_OPT_HORZ
                      : id == IDC_MOVE_OPT_HORZ        ? IDC_MOVE_OPT_VERT
                      : id == IDC_MOVE_OPT_SCANSENSOR ? IDC_MOVE_OPT_CENTERSENSOR
                                                       : IDC_MOVE_OPT_SCANSENSOR;
    CheckDlgButton(other, BST_UNCHECKED);
}

std::uint8_t CSubDlgMove::OptionBits() const {
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < std::size(kOptionIds); ++i)
        if (IsDlgButtonChecked(kOptionIds[i]) == BST_CHECKED) bits |= kOptionBits[i];
    return bits;
}

void CSubDlgMove::Fail(const QString& text) { ShowFailure(text, MB_ICONWARNING); }

bool CSubDlgMove::HavePreemption() {
    if (m_pOwner->GetPreemptionId() != 0xFFFF) return true;
    ShowBox(QStringLiteral("Please, Preemption First..."), MB_ICONINFORMATION);
    return false;
}

void CSubDlgMove::OnCardMove() {
    const std::uint8_t m = GetSelectedModule();
    const std::uint8_t to = static_cast<std::uint8_t>(SelectedData(Combo(IDC_MOVE_TO)));
    const std::uint8_t line =
        KindOf(m) == mt::kKindMultiInputHopper && m != kOut
            ? static_cast<std::uint8_t>(SelectedData(Combo(IDC_MOVE_SOURCE_LINE), 0))
            : 0;
    if (m_pOwner->m_nMacroRecording) {
        m_pOwner->MacroRecorder()->AddMoveItem(m, line, to, 0, false);
        SetCurrentModule(to);
        return;
    }
    const std::int32_t r = Printer().CardMove2(m, line, to, std::uint8_t{0}, std::int32_t{0});
    m_nLastResult = r;
    if (r == 0) {
        SetCurrentModule(to);
        return;
    }
    FollowCard();
    Fail(QFormat(QStringLiteral("Error while CardMove... (error=0x%08X)"), r));
}

void CSubDlgMove::OnCardEject() {
    const std::uint8_t m = GetSelectedModule();
    const std::uint8_t dest = static_cast<std::uint8_t>(SelectedData(Combo(IDC_MOVE_EJECT_TO)));
    const bool recording = m_pOwner->m_nMacroRecording != 0;
    std::int32_t r = 0;
    if (KindOf(m) == mt::kKindFlipper && m != kOut && !recording) {
        // A flipper with its extended board turns the card into its eject
        // position first.
        std::uint64_t status = 0;
        r = Printer().GetStatus(m, &status);
        m_nLastResult = r;
        if (r == 0 && (status & (1ull << 21)) && !(status & (1ull << 8)) && (status & ((1ull << 9) | (1ull << 10)))) {
            if (m_pOwner->GetPreemptionId() == 0xFFFF) {
                ShowBox(QStringLiteral("Preemption, First..."), MB_ICONWARNING);
                return;
            }
            r = Printer().CardMoveSensor(m, std::int32_t{0x20}, std::int32_t{0}, std::int32_t{3500});
            if (r == 0) r = Printer().CardMovePosition(m, std::int32_t{4});
            m_nLastResult = r;
        }
    }
    std::int32_t param = 0;
    if (KindOf(dest) == mt::kKindMultiInputHopper && dest != kOut)
        param = static_cast<std::int32_t>(SelectedData(Combo(IDC_MOVE_EJECT_LINE), 0) |
                                          SelectedData(Combo(IDC_MOVE_EJECT_SIDE), 0));
    if (recording) {
        m_pOwner->MacroRecorder()->AddMoveItem(m, 0, dest, static_cast<std::uint32_t>(param), true);
        SetCurrentModule(RestingModule());
        return;
    }
    if (r == 0) {
        r = Printer().CardEject2(m, std::int32_t{0}, dest, param);
        m_nLastResult = r;
    }
    if (r == 0) {
        SetCurrentModule(RestingModule());
        return;
    }
    FollowCard();
    Fail(QFormat(QStringLiteral("Error while CardEject... (error=0x%08X)"), r));
}

void CSubDlgMove::OnCardIn() {
    const std::int32_t side = static_cast<std::int32_t>(SelectedData(Combo(IDC_MOVE_CARDIN_SIDE), 0));
    const std::int32_t r = Printer().CardIn(GetSelectedModule(), side, std::int32_t{0});
    m_nLastResult = r;
    if (r != 0) Fail(QFormat(QStringLiteral("Error while CardIn... (error=0x%08X)"), r));
}

void CSubDlgMove::OnCardOut() {
    const std::uint8_t m = GetSelectedModule();
    const std::int32_t side = static_cast<std::int32_t>(SelectedData(Combo(IDC_MOVE_CARDOUT_SIDE), 0));
    const std::int32_t r = Printer().CardOut(m, side, std::int32_t{0});
    m_nLastResult = r;
    if (r != 0) {
        Fail(QFormat(QStringLiteral("Error while CardOut... (error=0x%08X)"), r));
        return;
    }
    // The module next to it on that side now holds the card.
    const BreloPModuleList& list = m_pOwner->ConnectedModules();
    const int count = std::clamp(list.count, 0, 32);
    std::uint8_t next = kOut;
    for (int i = 0; i < count; ++i) {
        if ((list.modules[i] & 0xFF) != m) continue;
        const int j = side == 1 ? i + 1 : i - 1;
        if (j >= 0 && j < count) next = static_cast<std::uint8_t>(list.modules[j] & 0xFF);
        break;
    }
    SetCurrentModule(next);
}

void CSubDlgMove::OnCardFlip() {
    const std::uint8_t m = GetSelectedModule();
    const std::uint8_t f = static_cast<std::uint8_t>(SelectedData(Combo(IDC_MOVE_FLIPPER)));
    // Which side of the flipper the card is on: the last match decides.
    std::uint8_t giveSide = 1, mode = 4;
    const BreloPModuleList& list = m_pOwner->ConnectedModules();
    for (int i = 0; i < std::clamp(list.count, 0, 32); ++i) {
        const std::uint8_t e = static_cast<std::uint8_t>(list.modules[i] & 0xFF);
        if (e == f) giveSide = 1, mode = 4;
        else if (e == m) giveSide = 0, mode = 7;
    }
    std::int32_t r = Printer().CardPass(f, mode, std::int32_t{1}, std::int32_t{0});
    m_nLastResult = r;
    if (r != 0) {
        Fail(QFormat(QStringLiteral("Failed to Flip Card [%02X]... (error=%08X)"), f, r));
        return;
    }
    r = Printer().CardMoveQuick(m, giveSide, std::int32_t{0}, std::int32_t{0});
    m_nLastResult = r;
    if (r != 0) Fail(QFormat(QStringLiteral("Failed to Give Card [%02X] to [%02X]... (error=%08X)"), m, f, r));
}

void CSubDlgMove::OnCardFlipMove() {
    const std::uint8_t m = GetSelectedModule();
    const std::uint8_t f = static_cast<std::uint8_t>(SelectedData(Combo(IDC_MOVE_FLIP_FLIPPER)));
    const std::uint8_t t = static_cast<std::uint8_t>(SelectedData(Combo(IDC_MOVE_GIVE_TO)));
    std::int32_t inSide = 0, outSide = 1;
    std::uint8_t mode = 4;
    const BreloPModuleList& list = m_pOwner->ConnectedModules();
    for (int i = 0; i < std::clamp(list.count, 0, 32); ++i) {
        const std::uint8_t e = static_cast<std::uint8_t>(list.modules[i] & 0xFF);
        if (e == t) inSide = 0, outSide = 1, mode = 6;
        else if (e == m) inSide = 1, outSide = 0, mode = 5;
    }
    std::int32_t r = Printer().CardIn(t, inSide, std::int32_t{1});
    m_nLastResult = r;
    if (r != 0) {
        Fail(QFormat(QStringLiteral("Failed to Flip Pass - Card In [%02X]... (error=%08X)"), t, r));
        return;
    }
    r = Printer().CardFlipPass(f, mode, std::int32_t{1});
    m_nLastResult = r;
    if (r != 0) {
        Fail(QFormat(QStringLiteral("Failed to Flip Pass - Flip [%02X]... (error=%08X)"), f, r));
        return;
    }
    r = Printer().CardOut(m, outSide, std::int32_t{1});
    m_nLastResult = r;
    if (r != 0) {
        Fail(QFormat(QStringLiteral("Failed to Flip Pass - Card Out [%02X]... (error=%08X)"), m, r));
        return;
    }
    // Watch the three modules until none runs the command any more; the
    // watch is bounded, so a module stuck in its command cannot hold the
    // window for ever.
    for (int poll = 0;; ++poll) {
        std::uint8_t sm = 0, sf = 0, st = 0;
        r = Printer().GetModuleState(m, &sm);
        if (r == 0) r = Printer().GetModuleState(f, &sf);
        if (r == 0) r = Printer().GetModuleState(t, &st);
        const std::uint8_t all = sm | sf | st;
        if (all & mt::kStateCommandFail) {
            r = BL_F_CARDMOVE;
            break;
        }
        if (!(all & mt::kStateCommandRunning) || r != 0) break;
        if (poll + 1 >= kFlipMoveWatchPolls) {
            r = BL_F_WAITTIMEOUT;
            break;
        }
        brelo::Sleep(20);
    }
    m_nLastResult = r;
    if (r == 0) SetCurrentModule(t);
    else Fail(QFormat(QStringLiteral("Failed to Flip Pass - ... (error=%08X)"), r));
}

void CSubDlgMove::OnModuleAction() {
    if (!HavePreemption()) return;
    const std::uint8_t m = GetSelectedModule();
    const std::int32_t option = KindOf(m) == mt::kKindFlipper && m != kOut
                                    ? OptionBits()
                                    : static_cast<std::int32_t>(SelectedData(Combo(IDC_MOVE_SENSOR), 0));
    const std::int32_t distance = brelo::LeadingInt(GetDlgItemText(IDC_MOVE_DISTANCE));
    const std::int32_t speed = brelo::LeadingInt(GetDlgItemText(IDC_MOVE_SPEED));
    m_nLastResult = Printer().CardMoveSensor(m, option, distance, speed);
}

void CSubDlgMove::OnMoveToErrorBin() {
    const std::uint8_t bin = static_cast<std::uint8_t>(SelectedData(Combo(IDC_MOVE_ERROR_BIN)));
    if (!HavePreemption()) return;
    const std::int32_t r = Printer().CardEjectBin(GetSelectedModule(), bin);
    m_nLastResult = r;
    if (r == 0) SetCurrentModule(RestingModule());
    else Fail(QFormat(QStringLiteral("Failed to Eject to Bin - ... (error=%08X)"), r));
}

void CSubDlgMove::OnLock(bool lock) {
    if (!HavePreemption()) return;
    mt::ModuleCommand c = mt::ModuleCommand::Extension(0x16, GetSelectedModule(), lock ? 1 : 2);
    c.SetPreemptionId(m_pOwner->GetPreemptionId());
    m_nLastResult = Printer().ExCmdSend(c.data(), std::int32_t{6});
}

void CSubDlgMove::OnPositioningTest() {
    if (GetDlgItemText(IDC_MOVE_POS_DISTANCE).isEmpty()) {
        ShowBox(QStringLiteral("Please insert valid distance value..."), MB_ICONWARNING);
        if (auto* e = Item<QLineEdit>(IDC_MOVE_POS_DISTANCE)) {
            e->setFocus();
            e->selectAll();
        }
        return;
    }
    const std::int32_t distance = brelo::LeadingInt(GetDlgItemText(IDC_MOVE_POS_DISTANCE));
    const std::uint8_t m = GetSelectedModule();
    if (m_pModuleCombo->currentIndex() < 0 || m == kOut) {
        ShowBox(QStringLiteral("Please select working module..."), MB_ICONWARNING);
        m_pModuleCombo->setFocus();
        return;
    }
    if (m_PositionTest.Exists()) {
        StopPositioningTest();
        return;
    }
    CBreloCommander& printer = Printer();
    m_PositionTest.Start([&printer, m, distance](const std::atomic<bool>& stop) {
        while (!stop.load()) {
            std::int32_t a, b;
            if (m == mt::kLaserUnit) {
                a = printer.CardMoveSensor(m, std::int32_t{0x40}, distance, std::int32_t{1368});
                b = printer.CardMoveSensor(m, std::int32_t{0x40}, -distance, std::int32_t{1368});
            } else {
                a = printer.CardMoveSensor(m, std::int32_t{0}, distance, std::int32_t{1368});
                b = printer.CardMoveSensor(m, std::int32_t{3}, distance, std::int32_t{1368});
            }
            // A round in which nothing moved (no device, no card) pauses
            // instead of spinning.
            if (a != 0 && b != 0) SleepUnlessStopped(100, stop);
        }
    });
    brelo::Sleep(500);
    SetDlgItemText(IDC_MOVE_POS_TEST, QStringLiteral("* STOP pos. move test *"));
}

}  // namespace travik
